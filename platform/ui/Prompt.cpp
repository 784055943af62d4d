/*
 * Holds the process-wide pointer to the installed prompt and builds the short message forms on top
 * of the virtual message(). While nothing is installed, calls land in a built-in prompt that shows
 * nothing, returns empty paths from the file dialogs and answers a box with its default button,
 * looked up in a table from the flag bits.
 */
#include "platform/ui/Prompt.h"

namespace {

// Used when no prompt is installed (a command-line tool): says nothing, takes the default.
class SilentPrompt final : public Prompt {
public:
    int message(QWidget*, const QString&, const QString&, int flags) override {
        return defaultAnswerOf(flags);
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return {}; }
    int runModal(QDialog*) override { return 0; }
};

SilentPrompt g_silent;
Prompt* g_prompt = nullptr;

} // namespace

Prompt& Prompt::instance() {
    return g_prompt ? *g_prompt : static_cast<Prompt&>(g_silent);
}

void Prompt::install(Prompt* prompt) {
    // Only the pointer is kept, so a prompt must stay alive until another one or nullptr replaces
    // it.
    g_prompt = prompt;
}

void Prompt::warn(const QString& text, const QString& caption) {
    message(nullptr, text, caption, MB::OK | MB::ICONWARNING);
}

void Prompt::inform(const QString& text, const QString& caption) {
    message(nullptr, text, caption, MB::OK | MB::ICONINFORMATION);
}

bool Prompt::askYesNo(const QString& text, const QString& caption, bool defaultNo,
                      PromptIcon icon) {
    int flags = MB::YESNO | (defaultNo ? MB::DEFBUTTON2 : MB::DEFBUTTON1);
    switch (icon) {
    case PromptIcon::Warning:
        flags |= MB::ICONWARNING;
        break;
    case PromptIcon::Information:
        flags |= MB::ICONINFORMATION;
        break;
    case PromptIcon::Error:
        flags |= MB::ICONERROR;
        break;
    case PromptIcon::Question:
        flags |= MB::ICONQUESTION;
        break;
    case PromptIcon::None:
        break;
    }
    return message(nullptr, text, caption, flags) == ID::YES;
}

PromptIcon Prompt::iconOf(int flags) {
    switch (flags & 0xF0) {
    case MB::ICONERROR:
        return PromptIcon::Error;
    case MB::ICONQUESTION:
        return PromptIcon::Question;
    case MB::ICONWARNING:
        return PromptIcon::Warning;
    case MB::ICONINFORMATION:
        return PromptIcon::Information;
    default:
        return PromptIcon::None;
    }
}

int Prompt::defaultAnswerOf(int flags) {
    // Rows follow the button value 0 to 5, columns the default button. Sets with fewer than three
    // buttons repeat their last one, so a default button they lack still gets a valid answer.
    static const int answers[6][3] = {
        {ID::OK, ID::OK, ID::OK},           {ID::OK, ID::CANCEL, ID::CANCEL},
        {ID::ABORT, ID::RETRY, ID::IGNORE}, {ID::YES, ID::NO, ID::CANCEL},
        {ID::YES, ID::NO, ID::NO},          {ID::RETRY, ID::CANCEL, ID::CANCEL},
    };
    const int b = buttonsOf(flags);
    // MB::YESNO | MB::DEFBUTTON2 is 0x104: b is 4 and d is 1, which gives ID::NO.
    const int d = (flags & 0xF00) >> 8;
    if (b < 0 || b > 5)
        return ID::OK;
    // A default button beyond the third counts as the first.
    return answers[b][d > 2 ? 0 : d];
}
