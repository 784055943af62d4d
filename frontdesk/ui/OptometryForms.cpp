#include "frontdesk/ui/OptometryForms.h"

#include "frontdesk/sms/SMS.h"
#include "frontdesk/ui/PrintLabelForms.h"
#include "frontdesk/ui/ReminderForms.h"
#include "frontdesk/ui/SendSMSForms.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

void RegisterOptometryForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
    registry.registerChild(QStringLiteral("FZ_HFTX"),
                           [](QWidget* owner) { return new TFormXS_HFTX(owner); });
    registry.registerChild(QStringLiteral("FZ_FCTX"),
                           [](QWidget* owner) { return new TFormXS_FCTX(owner); });
    registry.registerChild(QStringLiteral("FZ_SendSMS"),
                           [](QWidget* owner) { return new TFormSendSMS(owner); });
    registry.registerChild(QStringLiteral("FZ_PrintTM"),
                           [](QWidget* owner) { return new TFormPrintTM(owner); });
    registry.registerChild(QStringLiteral("FZ_PrintJQ"),
                           [](QWidget* owner) { return new TFormPrintJQ(owner); });
    SMSWindowHooks.options = [] {
        TFormSendSMS_Option dialog(FormWindows::mainWindow());
        Prompt::instance().runModal(&dialog);
    };
    SMSWindowHooks.askPassword = [](QString& newPassword) {
        newPassword.clear();
        return DMWindows::InputQuery(QStringLiteral("修改密码"), QStringLiteral("新密码："), 1,
                                     newPassword);
    };
}
