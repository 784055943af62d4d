/*
 * Adapts a general bill form to a member's header-only bill and puts it in its dialog, ready for
 * the caller to run.
 */
#include "frontdesk/ui/MemberBills.h"

#include "frontdesk/ui/BillDialog.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "trade/ui/BillForm.h"

#include <QLineEdit>
#include <QPushButton>

void PrepareMemberBill(TBillForm* form) {
    form->DBGridEh1->hide();
    form->btJSLC->hide();
    // DenyOther answers true when the user lacks the right, so the code box is closed in that case
    // only.
    if (TFormDM::DenyOther(form, QStringLiteral("HY_SG"), false)) {
        form->DBEdit_DWBM->setReadOnly(true);
        form->DBEdit_DWBM->setEnabled(false);
        form->DBEdit_DWBM->setFocusPolicy(Qt::NoFocus);
    }
}

BillDialog* OpenMemberBill(TBillForm* form, QWidget* owner, const QString& number,
                           const QString& memberCode) {
    auto* dialog = new BillDialog(owner, form);
    dialog->openBill(number);
    // The member can be set only after openBill, since it is written into the open document. A
    // caller that opens a stored bill passes an empty memberCode, which leaves the bill's own
    // member untouched.
    if (!memberCode.isEmpty() && form->document().isOpen())
        form->guarded([&] { form->SQL_ZBDWBMSetText(memberCode, false); });
    return dialog;
}
