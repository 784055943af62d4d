#include "masterdata/ui/MasterDataForms.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/QtPrompt.h"
#include "shell/accountsets/EmbeddedDefault.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/ProgramStart.h"
#include "shell/ui/ShellForms.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

int main(int argc, char* argv[])
{
    // 1. The application object.
    QApplication app(argc, argv);
    PrepareApplication();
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

    // 5. The shared data module.
    FormDM = new TFormDM(&app);
    TFormDM::GetHostInfo();

    // A first start without any account set gets the embedded demo set to explore.
    EnsureDefaultAccountSet();

    // 6. The skin.
    TFormDM::ApplySkin();

    // 7. The login dialog: account set, user check, login state and options.
    bool loggedIn = false;
    {
        TFormLogin login;
        loggedIn = Prompt::instance().runModal(&login) == QDialog::Accepted;
    }

    // 8-9. After a successful login: the main window and the message loop.
    if (loggedIn) {
        RegisterShellForms();
        RegisterMasterDataForms();
        ShowMainWindow();
        // An error that escapes the loop is discarded; the program then ends.
        try {
            app.exec();
        } catch (...) {
        }
    }
    TFormDM::CloseAll();
    CloseIniFiles();
    TFormDM::ReleaseStartupLock();
    Prompt::install(nullptr);
    return 0;
}
