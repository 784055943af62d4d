#pragma once

#include "platform/ui/Prompt.h"

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// A Prompt for tests: answers from a script in order and records every message it was shown.
// Installs itself on construction and restores the previous prompt when destroyed.
class ScriptedPrompt final : public Prompt {
public:
    struct Shown {
        QString kind; // "message", "open", "save", "folder", "modal"
        QString caption;
        QString text;
        PromptIcon icon = PromptIcon::None;
        int flags = 0;
        QString filter; // of a file dialog
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Answers for the next message boxes (ID::YES ...); a message without a scripted answer
    // takes its default button.
    void answer(int id) { answers_.enqueue(id); }
    // File names for the next file dialogs; empty means cancelled.
    void answerFile(const QString& path) { files_.enqueue(path); }
    // Handlers for the next modal windows; without one a modal window is rejected (0).
    void answerModal(std::function<int(QDialog*)> handler) { modals_.enqueue(std::move(handler)); }
    // What answers once the scripted answers and handlers are used up (instead of the default
    // button and the rejection): every later message box, every later modal window.
    void answerEveryMessage(std::function<int(const Shown&)> handler) {
        everyMessage_ = std::move(handler);
    }
    void answerEveryModal(std::function<int(QDialog*)> handler) {
        everyModal_ = std::move(handler);
    }

    const QVector<Shown>& shown() const { return shown_; }
    // Texts of the message boxes shown, in order.
    QStringList texts() const;
    const Shown& last() const { return shown_.last(); }
    int count() const { return int(shown_.size()); }
    void clear() { shown_.clear(); }

    int message(QWidget* owner, const QString& text, const QString& caption, int flags) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                         const QString& filter) override;
    QString existingFolder(QWidget* owner, const QString& caption, const QString& folder) override;
    int runModal(QDialog* dialog) override;

private:
    QQueue<int> answers_;
    QQueue<QString> files_;
    QQueue<std::function<int(QDialog*)>> modals_;
    std::function<int(const Shown&)> everyMessage_;
    std::function<int(QDialog*)> everyModal_;
    QVector<Shown> shown_;
    ScriptedPrompt* previous_ = nullptr;
};
