/*
 * Connects the member windows to the places that open them. Main-menu items go to the form
 * registry, bills that are reopened by number go to BillWindows, and the links between windows are
 * function objects filled in here. RegisterMemberForms must run before those links are used,
 * because until then they are empty. Most modal windows pass through runAndFree, which owns the
 * dialog for the length of its run. Audited sales reach the SMS client through the installed
 * SaleNotice.
 */
#include "frontdesk/ui/MemberForms.h"

#include "frontdesk/sms/SMS.h"
#include "frontdesk/ui/BillDialog.h"
#include "frontdesk/ui/DJQForms.h"
#include "frontdesk/ui/HYForm.h"
#include "frontdesk/ui/HY_CardForms.h"
#include "frontdesk/ui/HY_DFDForm.h"
#include "frontdesk/ui/HY_DxjfForm.h"
#include "frontdesk/ui/InputCardForm.h"
#include "frontdesk/ui/JS_CZDForm.h"
#include "frontdesk/ui/MemberWindows.h"
#include "frontdesk/ui/ShiftRecordForms.h"
#include "frontdesk/ui/XS_JBDForm.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/document/SaleNotice.h"

#include <memory>

namespace MemberWindows {
MemberWindow issueCards;
MemberWindow topUp;
MemberWindow redeemPoints;
std::function<void(QWidget* owner, const QString& condition)> cardList;
} // namespace MemberWindows

namespace {

// Takes ownership before the run, so the dialog is deleted on return and also when runModal
// throws.
void runAndFree(QDialog* dialog) {
    std::unique_ptr<QDialog> owned(dialog);
    Prompt::instance().runModal(dialog);
}

// The member's notice after an audited sale goes out through the gateway client.
class GatewaySaleNotice : public SaleNotice {
public:
    // The leading :: in the body is needed: without it the name would find this method and call
    // itself without end.
    void SendSaleSMS(const Dataset& partner, const QString& cardNumber, double amount,
                     double points) override {
        ::SendSaleSMS(partner, cardNumber, amount, points);
    }
};

} // namespace

void RegisterMemberForms() {
    // Static, because install keeps working with the address after this function has returned.
    static GatewaySaleNotice saleNotice;
    SaleNotice::install(&saleNotice);
    FormRegistry& registry = FormRegistry::instance();
    registry.registerChild(QStringLiteral("FZ_HY"),
                           [](QWidget* owner) { return new TFormHY(owner); });
    registry.registerChild(QStringLiteral("FZ_DJQ"),
                           [](QWidget* owner) { return new TFormDJQ_Main(owner); });
    registry.registerModal(QStringLiteral("FZ_JB"), [](QWidget* owner) {
        return TFormXS_JBD::CreateForProgram(owner, QStringLiteral("后台"));
    });
    // The array position selects the record window, so these three entries must keep their order.
    TFormXS_JBD::recordWindows[0] = [](QWidget* owner) { runAndFree(new TFormXS201(owner)); };
    TFormXS_JBD::recordWindows[1] = [](QWidget* owner) { runAndFree(new TFormXS202(owner)); };
    TFormXS_JBD::recordWindows[2] = [](QWidget* owner) { runAndFree(new TFormXS203(owner)); };
    BillWindows::registerModal(QStringLiteral("TFormXS204"), &TFormXS204::CreateForBill);
    // Sales and returns reopen in their counter windows once those are registered.
    TFormXS202::billWindow = [](QWidget* owner, int kind, const QString& id) {
        // The kind is the index into this table: 0 is a sale, 1 a return and 2 a top-up, so kind 2
        // opens TFormJS_CZD. The name is looked up when the window is asked for, so it may be
        // registered later than this line.
        static const char* const windows[] = {"TFormXS_XSD_POS", "TFormXS_THD_POS", "TFormJS_CZD"};
        // The range test has to come first, since it protects the array access in the last
        // condition. A kind whose window is not registered does nothing.
        if (kind < 0 || kind > 2 || !BillWindows::contains(QLatin1String(windows[kind])))
            return;
        runAndFree(BillWindows::createDialog(QLatin1String(windows[kind]), owner, id));
    };
    BillWindows::registerModal(QStringLiteral("TFormJS_CZD"), &TFormJS_CZD::CreateForBill);
    MemberWindows::issueCards = [](QWidget* owner, const QString& member) {
        runAndFree(TFormHY_Card_Sale::CreateForMember(owner, member));
    };
    MemberWindows::cardList = [](QWidget* owner, const QString& condition) {
        runAndFree(TFormHY_Card_List::CreateWithFilter(owner, condition));
    };
    MemberWindows::topUp = [](QWidget* owner, const QString& member) {
        runAndFree(TFormJS_CZD::CreateForMember(owner, member));
    };
    BillWindows::registerModal(QStringLiteral("TFormHY_DFD"), &TFormHY_DFD::CreateForBill);
    MemberWindows::redeemPoints = [](QWidget* owner, const QString& member) {
        runAndFree(TFormHY_DFD::CreateForMember(owner, member));
    };
    // This dialog lives on the stack and is gone when the lambda returns, so it must not go
    // through runAndFree, which would delete it.
    TFormHY_DFD::historyWindow = [](QWidget* owner, const QString& name, const QString& code) {
        TFormHY_Dxjf history(owner, name, code);
        Prompt::instance().runModal(&history);
    };
    // On OK the member code travels in call.code and the card number in call.name. On cancel the
    // call is left unchanged and false is returned.
    ChooserWindows::Register(QStringLiteral("TFormInputCard"), [](ChooserCall& call) {
        TFormInputCard dialog(FormWindows::mainWindow());
        if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
            return false;
        call.code = dialog.memberCode();
        call.name = dialog.cardNo();
        return true;
    });
}
