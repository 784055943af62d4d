#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/GuardedApplication.h"
#include "platform/ui/qt/QtPrompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ProgramStart.h"

#include <QFont>
#include <QLocale>

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    PrepareApplication();
    QStringList args = app.arguments();
    ProgramFolder::initFromArguments(args);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QtPrompt prompt;
    Prompt::install(&prompt);
    int exitCode = 0;
    try {
        OpenIniFiles();
        if (TFormDM::ApplyStartupTitle(QStringLiteral("前台")) == TFormDM::StartupOk) {
            FormDM = new TFormDM(&app);
            TFormDM::GetHostInfo();
            TFormDM::ApplySkin();
        }
    } catch (...) {
        // A failed start-up is told, never swallowed.
        GuardedApplication::reportCurrentError(QStringLiteral("start-up"));
        exitCode = 1;
    }
    TFormDM::CloseAll();
    CloseIniFiles();
    TFormDM::ReleaseStartupLock();
    Prompt::install(nullptr);
    return exitCode;
}
