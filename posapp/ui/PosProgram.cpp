/*
 * Starts the front-desk program and runs it to its end. RunFrontDesk prepares settings, data
 * module and skin, lets the operator log in, registers the windows and then shows the main window
 * modally; a failed startup check or a login that is not accepted ends it early. Each of these
 * ways out returns 0, so the exit code does not tell them apart.
 */
#include "posapp/ui/PosProgram.h"

#include "frontdesk/counter/ui/CounterForms.h"
#include "frontdesk/ui/MemberForms.h"
#include "frontdesk/ui/OptometryForms.h"
#include "masterdata/ui/MasterDataForms.h"
#include "platform/ui/Prompt.h"
#include "posapp/ui/PosMainForm.h"
#include "posapp/ui/ZT_Up_DownDataForm.h"
#include "shell/accountsets/EmbeddedDefault.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/ShellForms.h"
#include "trade/ui/TradeForms.h"

#include <QApplication>
#include <memory>

void RegisterPosForms() {
    RegisterShellForms();
    RegisterMasterDataForms();
    RegisterTradeForms();
    RegisterMemberForms();
    RegisterOptometryForms();
    RegisterCounterForms();
    // The main window opens this form by the same string, so the two spellings must match.
    FormRegistry::instance().registerModal(
        QStringLiteral("TFormZT_Up_DownData"),
        [](QWidget* owner) -> QDialog* { return new TFormZT_Up_DownData(owner); });
}

int RunFrontDesk(QApplication& app) {
    OpenIniFiles();
    ReportResetIniFiles();
    if (TFormDM::ApplyStartupTitle(QStringLiteral("前台")) != TFormDM::StartupOk)
        return 0;
    // The application object is the parent, so the data module outlives both the login and the
    // main window.
    FormDM = new TFormDM(&app);
    TFormDM::GetHostInfo();
    // A first start without any account set gets the embedded demo set, as the back office does.
    EnsureDefaultAccountSet();
    TFormDM::ApplySkin();

    bool loggedIn = false;
    {
        // The inner block destroys the login window before the main window is built.
        std::unique_ptr<TFormLogin> login(TFormLogin::CreateForFrontDesk(nullptr));
        loggedIn = Prompt::instance().runModal(login.get()) == QDialog::Accepted;
    }
    if (!loggedIn)
        return 0;
    // Registration must come before the main window runs, because its functions look windows up by
    // name.
    RegisterPosForms();
    // Modal execution supplies the event loop here, so app.exec() is not called; the function
    // returns once this window closes.
    TFormPosMain main;
    Prompt::instance().runModal(&main);
    return 0;
}
