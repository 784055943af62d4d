#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/QtPrompt.h"
#include "shell/datamodule/DMForm.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

int main(int argc, char* argv[])
{
    // 1. The application object.
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    ProgramFolder::initFromArguments(args);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    // 2. Formats: dates are always written "yyyy-mm-dd", times "hh:nn:ss" (DateFormats).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QtPrompt prompt;
    Prompt::install(&prompt);

    // 3. Workstation settings and per-user print formats.
    OpenIniFiles();

    // 4. Product identity and the single-instance rule.
    const TFormDM::StartupResult started = TFormDM::ApplyStartupTitle(QStringLiteral("后台"));
    if (started != TFormDM::StartupOk)
        return 0;
    QApplication::setApplicationDisplayName(ProductTitle);

    // 5. The shared data module.
    FormDM = new TFormDM(&app);
    TFormDM::GetHostInfo();

    // 6. The skin.
    TFormDM::ApplySkin();

    // 7-9. The login dialog and the main window follow here; without them start-up ends
    // cleanly with the data module created.
    TFormDM::CloseAll();
    CloseIniFiles();
    TFormDM::ReleaseStartupLock();
    Prompt::install(nullptr);
    return 0;
}
