#include "apps/Brevan/BackOfficeForms.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/GuardedApplication.h"
#include "shell/accountsets/EmbeddedDefault.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/ProgramStart.h"

namespace {

// Steps 3 to 9 of the start-up; returns the exit code.
int runBackOffice(GuardedApplication& app) {
    // 3. Workstation settings and per-user print formats.
    OpenIniFiles();
    ReportResetIniFiles();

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

    // 8-9. After a successful login: the main window and the message loop, whose errors the
    // application object reports.
    if (loggedIn) {
        RegisterBackOfficeForms();
        ShowMainWindow();
        return app.exec();
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    return RunProgram(argc, argv, runBackOffice);
}
