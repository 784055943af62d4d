/*
 * Shows and edits one member's top-up bill, with the bill's own rules kept in TopUpBill and only
 * the controls handled here. Choosing a type goes through applyTopUpType, after which the header
 * is shown again and the amount box is locked or freed. A changed amount or settlement method is
 * passed on to the document so that the settlement side follows. kindCheckHeader turns the
 * document's verdict into a message and a focus move, and afterPost sends the member's notice for
 * an audit.
 */
#include "frontdesk/ui/JS_CZDForm.h"

#include "frontdesk/sms/SMS.h"
#include "frontdesk/ui/BillDialog.h"
#include "frontdesk/ui/MemberBills.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormJS_CZD::TFormJS_CZD(QWidget* owner)
    : TBillForm(std::make_unique<TopUpBill>(TFormDM::Instance().MainConnection),
                QStringLiteral("充值单"), owner),
      typeList(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormJS_CZD"));
    setWindowTitle(QStringLiteral("充值单"));
    PrepareMemberBill(this);
    headerLayout()->addWidget(new QLabel(QStringLiteral("充值类型"), this), 3, 0,
                              Qt::AlignRight | Qt::AlignVCenter);
    DBLookupComboboxEh_LX = new QComboBox(this);
    DBLookupComboboxEh_LX->setObjectName(QStringLiteral("DBLookupComboboxEh_LX"));
    DBLookupComboboxEh_LX->setProperty("Tag", ControlTag::HeaderEditor);
    headerLayout()->addWidget(DBLookupComboboxEh_LX, 3, 1);
    DBEdit_JE = addHeaderNumberEdit(QStringLiteral("DBEdit_JE"), QStringLiteral("JE"),
                                    QStringLiteral("充值金额"), 3, 2);
    DBEdit_ZS = addHeaderNumberEdit(QStringLiteral("DBEdit_ZS"), QStringLiteral("ZS"),
                                    QStringLiteral("赠送金额"), 3, 4);
    // A gift comes only from a type.
    DBEdit_ZS->setReadOnly(true);
    DBEdit_ZS->setFocusPolicy(Qt::NoFocus);
    // The activated signal fires on a user's choice and not on setCurrentIndex, so showType can
    // move the box without applying the type again.
    connect(DBLookupComboboxEh_LX, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_LXKeyValueChanged(); }); });
    typeList.open(QStringLiteral("select BM,MC from BM_CZLX where QY_FLAG='T' order by BM"));
    // The item text is MC and the item data is BM; the code below reads and finds types by that
    // data, not by position.
    for (int r = 0; r < typeList.recordCount(); ++r)
        DBLookupComboboxEh_LX->addItem(typeList.valueAt(r, "MC").toString(),
                                       typeList.valueAt(r, "BM"));
    resize(760, 360);
}

TFormJS_CZD::~TFormJS_CZD() = default;

BillDialog* TFormJS_CZD::CreateForMember(QWidget* owner, const QString& memberCode) {
    return OpenMemberBill(new TFormJS_CZD, owner, QString(), memberCode);
}

BillDialog* TFormJS_CZD::CreateForBill(QWidget* owner, const QString& billNo) {
    return OpenMemberBill(new TFormJS_CZD, owner, billNo, QString());
}

void TFormJS_CZD::DBLookupComboboxEh_LXKeyValueChanged() {
    // The box may still take a choice while the bill is closed or audited; such a choice changes
    // nothing.
    if (!isOpenUnaudited() || DBLookupComboboxEh_LX->currentIndex() < 0)
        return;
    topUp().applyTopUpType(DBLookupComboboxEh_LX->currentData().toString());
    showHeader();
    showType();
}

// Brings the box in step with the bill. A bill with no type, or with one that is not among the
// enabled types in the list, shows a blank box, since findData gives -1 for it.
void TFormJS_CZD::showType() {
    const QString code =
        document().isOpen() ? SQL_ZB().asString(QStringLiteral("LXBM")) : QString();
    DBLookupComboboxEh_LX->setCurrentIndex(code.isEmpty() ? -1
                                                          : DBLookupComboboxEh_LX->findData(code));
    // The lock on the amount is worked out again here, because it may differ for the type just
    // shown.
    kindAuditStateChanged(document().isAudited());
}

// Either reason closes the amount box, so it can be locked on an unaudited bill too. Each property
// is set in both directions, because the same box has to open again when the lock ends.
void TFormJS_CZD::kindAuditStateChanged(bool audited) {
    const bool locked = audited || topUp().amountLocked();
    DBEdit_JE->setReadOnly(locked);
    DBEdit_JE->setEnabled(!locked);
    DBEdit_JE->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
}

void TFormJS_CZD::settlementMethodChosen() {
    document().mirrorSettlementMethod(methodList, SQL_ZB().asFloat(QStringLiteral("JE")));
}

void TFormJS_CZD::headerFieldChanged(const QString& field) {
    if (field.compare(QLatin1String("JE"), Qt::CaseInsensitive) == 0)
        topUp().copyAmountToSettlement();
}

bool TFormJS_CZD::kindCheckHeader() {
    const TopUpBill::Check check = topUp().checkHeader();
    if (!check.passed()) {
        // The document has already found the failure; the literal 0 and the empty text are passed
        // so that the shared checks report it under the caption.
        if (check.zero)
            CheckNotZero(this, check.caption, 0);
        else
            CheckFilled(this, QString(), check.caption);
        const std::pair<const char*, QWidget*> boxes[] = {{"DWBM", DBEdit_DWBM},
                                                          {"JE", DBEdit_JE},
                                                          {"JSFSBM", DBLookupComboboxEh_JSFS},
                                                          {"BMBM", DBLookupComboboxEh_BM},
                                                          {"JBRBM", DBLookupComboboxEh_JBR}};
        // Focus moves after the message, to the box of the field the check named; a field outside
        // the table leaves the focus where it was.
        for (const auto& [field, box] : boxes)
            if (check.field == QLatin1String(field))
                box->setFocus();
        return false;
    }
    // The summary is written only once the checks have passed, so a refused bill keeps the one it
    // had.
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB(), SQL_ZB().asString(QStringLiteral("DWMC")));
    return true;
}

// True tells the caller that the action was handled here; other action numbers are left to it.
bool TFormJS_CZD::kindHotKey(int action) {
    switch (action) {
    case 172:
        DBLookupComboboxEh_LX->setFocus();
        return true;
    case 333:
        DBEdit_JE->setFocus();
        return true;
    default:
        return false;
    }
}

void TFormJS_CZD::afterPost(bool audit) {
    // The notice goes after the commit; its failures never touch the audit.
    if (audit && partnerRow.isOpen() && !partnerRow.isEmpty())
        SendTopUpSMS(partnerRow, topUp().credited());
}
