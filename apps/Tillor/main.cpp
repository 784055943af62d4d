#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/QtPrompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ProgramStart.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    PrepareApplication();
    QStringList args = app.arguments();
    ProgramFolder::initFromArguments(args);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QtPrompt prompt;
    Prompt::install(&prompt);
    OpenIniFiles();
    if (TFormDM::ApplyStartupTitle(QStringLiteral("前台")) != TFormDM::StartupOk)
        return 0;
    FormDM = new TFormDM(&app);
    TFormDM::GetHostInfo();
    TFormDM::ApplySkin();

    TFormDM::CloseAll();
    CloseIniFiles();
    TFormDM::ReleaseStartupLock();
    Prompt::install(nullptr);
    return 0;
}
