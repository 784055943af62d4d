#include "frontdesk/ui/MemberForms.h"

#include "frontdesk/ui/BillDialog.h"
#include "frontdesk/ui/HY_DFDForm.h"
#include "frontdesk/ui/HY_DxjfForm.h"
#include "frontdesk/ui/InputCardForm.h"
#include "frontdesk/ui/JS_CZDForm.h"
#include "frontdesk/ui/MemberWindows.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

#include <memory>

namespace MemberWindows {
MemberWindow issueCards;
MemberWindow topUp;
MemberWindow redeemPoints;
} // namespace MemberWindows

namespace {

void runAndFree(QDialog* dialog) {
    std::unique_ptr<QDialog> owned(dialog);
    Prompt::instance().runModal(dialog);
}

} // namespace

void RegisterMemberForms() {
    BillWindows::registerModal(QStringLiteral("TFormJS_CZD"), &TFormJS_CZD::CreateForBill);
    MemberWindows::topUp = [](QWidget* owner, const QString& member) {
        runAndFree(TFormJS_CZD::CreateForMember(owner, member));
    };
    BillWindows::registerModal(QStringLiteral("TFormHY_DFD"), &TFormHY_DFD::CreateForBill);
    MemberWindows::redeemPoints = [](QWidget* owner, const QString& member) {
        runAndFree(TFormHY_DFD::CreateForMember(owner, member));
    };
    TFormHY_DFD::historyWindow = [](QWidget* owner, const QString& name, const QString& code) {
        TFormHY_Dxjf history(owner, name, code);
        Prompt::instance().runModal(&history);
    };
    ChooserWindows::Register(QStringLiteral("TFormInputCard"), [](ChooserCall& call) {
        TFormInputCard dialog(FormWindows::mainWindow());
        if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
            return false;
        call.code = dialog.memberCode();
        call.name = dialog.cardNo();
        return true;
    });
}
