#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Message-box flags and answers, with the numeric values the system has always used for them.
namespace MB {
enum : int {
    OK = 0x0,
    OKCANCEL = 0x1,
    ABORTRETRYIGNORE = 0x2,
    YESNOCANCEL = 0x3,
    YESNO = 0x4,
    RETRYCANCEL = 0x5,
    ICONERROR = 0x10,
    ICONQUESTION = 0x20,
    ICONWARNING = 0x30,
    ICONINFORMATION = 0x40,
    DEFBUTTON1 = 0x000,
    DEFBUTTON2 = 0x100,
    DEFBUTTON3 = 0x200,
};
} // namespace MB

namespace ID {
enum : int { OK = 1, CANCEL = 2, ABORT = 3, RETRY = 4, IGNORE = 5, YES = 6, NO = 7 };
} // namespace ID

enum class PromptIcon { None, Information, Warning, Error, Question };

namespace PromptCaption {
// The caption of the system's notes, warnings and questions.
inline const QString kTip = QStringLiteral("提示：");
} // namespace PromptCaption

// The one seam for message boxes, questions, file dialogs and modal windows. Nothing else shows
// them; tests install a scripted Prompt that answers in order and records what was asked.
class Prompt {
public:
    virtual ~Prompt() = default;

    // The installed prompt (a Qt one in the programs, a scripted one in tests).
    static Prompt& instance();
    // Takes no ownership; nullptr restores the silent default.
    static void install(Prompt* prompt);

    // A message box with Windows-style flags (buttons | icon | default button); returns the
    // answer (ID::OK, ID::YES ...).
    virtual int message(QWidget* owner, const QString& text, const QString& caption, int flags) = 0;
    // File dialogs: the chosen path, or empty when cancelled.
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                                 const QString& filter) = 0;
    virtual QString existingFolder(QWidget* owner, const QString& caption,
                                   const QString& folder) = 0;
    // Runs a modal window; returns its result (QDialog::Accepted is 1).
    virtual int runModal(QDialog* dialog) = 0;

    // Short forms over message().
    void warn(const QString& text, const QString& caption = PromptCaption::kTip);
    void inform(const QString& text, const QString& caption = PromptCaption::kTip);
    // Yes/No question; true for Yes.
    bool askYesNo(const QString& text, const QString& caption = PromptCaption::kTip,
                  bool defaultNo = false, PromptIcon icon = PromptIcon::Question);

    static PromptIcon iconOf(int flags);
    static int buttonsOf(int flags) { return flags & 0xF; }
    static int defaultAnswerOf(int flags);
};
