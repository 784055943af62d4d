/*
 * Plays the user for code that asks through Prompt. Each call is first recorded in shown_, then
 * answered from a queue filled beforehand. When the queue is empty, messages and modal windows go
 * to a catch-all handler if one is set, and otherwise to a fixed default.
 */
#include "tests/support/ScriptedPrompt.h"

#include <QDialog>

namespace {
// The innermost live prompt; each one remembers the one before it, so they must be destroyed in
// reverse order of creation.
ScriptedPrompt* g_current = nullptr;
}

ScriptedPrompt::ScriptedPrompt() {
    previous_ = g_current;
    g_current = this;
    Prompt::install(this);
}

ScriptedPrompt::~ScriptedPrompt() {
    g_current = previous_;
    Prompt::install(previous_);
}

QStringList ScriptedPrompt::texts() const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

int ScriptedPrompt::message(QWidget*, const QString& text, const QString& caption, int flags) {
    shown_.push_back(Shown{QStringLiteral("message"), caption, text, iconOf(flags), flags});
    if (!answers_.isEmpty())
        return answers_.dequeue();
    if (everyMessage_)
        return everyMessage_(shown_.last());
    return defaultAnswerOf(flags);
}

// All three file dialogs draw on the one files_ queue, so paths must be queued in the order the
// dialogs appear. The recorded text is the folder or file name the dialog was offered.
QString ScriptedPrompt::openFileName(QWidget*, const QString& caption, const QString& folder,
                                     const QString& filter) {
    shown_.push_back(Shown{QStringLiteral("open"), caption, folder, PromptIcon::None, 0, filter});
    return files_.isEmpty() ? QString() : files_.dequeue();
}

QString ScriptedPrompt::saveFileName(QWidget*, const QString& caption, const QString& fileName,
                                     const QString& filter) {
    shown_.push_back(Shown{QStringLiteral("save"), caption, fileName, PromptIcon::None, 0, filter});
    return files_.isEmpty() ? QString() : files_.dequeue();
}

QString ScriptedPrompt::existingFolder(QWidget*, const QString& caption, const QString& folder) {
    shown_.push_back(Shown{QStringLiteral("folder"), caption, folder, PromptIcon::None, 0});
    return files_.isEmpty() ? QString() : files_.dequeue();
}

// The recorded text is the dialog's class name, which lets a test tell windows apart.
int ScriptedPrompt::runModal(QDialog* dialog) {
    shown_.push_back(
        Shown{QStringLiteral("modal"), dialog ? dialog->windowTitle() : QString(),
              dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QString(),
              PromptIcon::None, 0});
    // The handler leaves the queue before it runs, so a modal window opened from inside it gets
    // the next handler.
    if (!modals_.isEmpty())
        return modals_.dequeue()(dialog);
    if (everyModal_)
        return everyModal_(dialog);
    return 0;
}
