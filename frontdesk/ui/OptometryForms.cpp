/*
 * Registers the optometry, reminder, SMS and label windows under their menu codes and fills the
 * hooks through which the SMS code opens its dialogs. Child windows are only created here, while
 * modal ones are returned as dialogs for the registry to run. The prescription bill started from
 * the menu also leads on to the counter sale once it is accepted.
 */
#include "frontdesk/ui/OptometryForms.h"

#include "frontdesk/sms/SMS.h"
#include "frontdesk/ui/PrintLabelForms.h"
#include "frontdesk/ui/ReminderForms.h"
#include "frontdesk/ui/SendSMSForms.h"
#include "frontdesk/ui/XS_YGDForm.h"
#include "frontdesk/ui/XS_YGZJForm.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

void RegisterOptometryForms() {
    FormRegistry& registry = FormRegistry::instance();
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
        // The edit starts blank, so an old value in the caller's string is not shown.
        newPassword.clear();
        return DMWindows::InputQuery(QStringLiteral("修改密码"), QStringLiteral("新密码："), 1,
                                     newPassword);
    };
    registry.registerModal(QStringLiteral("XS_YGD"), [](QWidget* owner) {
        BillDialog* dialog = TFormXS_YGD::Create(owner);
        // Audited with select-and-pay: the counter sale on the prescription follows.
        QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, owner] {
            auto* bill = static_cast<TFormXS_YGD*>(dialog->form());
            TFormXS_YGZJ::OpenPrescriptionSale(owner, QStringLiteral("选镜收款"),
                                               bill->capturedId(), bill->capturedSaleId(),
                                               TFormXS_YGZJ::StoredFlows());
        });
        return dialog;
    });
    // A prescription opened by its number comes through here and gets no follow-on sale from the
    // handler above.
    BillWindows::registerModal(QStringLiteral("TFormXS_YGD"), &TFormXS_YGD::CreateForBill);
    registry.registerModal(QStringLiteral("FZ_YGZJ"),
                           [](QWidget* owner) { return new TFormXS_YGZJ(owner); });
}
