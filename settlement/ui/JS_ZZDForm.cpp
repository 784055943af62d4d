/*
 * Runs the window for withdrawals, deposits and transfers, a bill of one header without lines. A
 * pick in either account combo goes through chooseAccount into the bill, and showAccounts then
 * redraws both combos and names from the header, so the screen follows the bill. kindCheckHeader
 * puts the bill's rules before the user and moves the focus to the box concerned. Audit and
 * un-audit go straight to the base's post, and CreateWithID wraps the window in a dialog with a
 * bill opened.
 */
#include "settlement/ui/JS_ZZDForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Both account combos are built here so that they share the HeaderEditor tag and the width; name
// must be plain Latin-1, as it becomes the object name.
QComboBox* accountCombo(QWidget* owner, const char* name) {
    auto* combo = new QComboBox(owner);
    combo->setObjectName(QLatin1String(name));
    combo->setProperty("Tag", ControlTag::HeaderEditor);
    combo->setMinimumWidth(180);
    return combo;
}

} // namespace

TFormJS_ZZD::TFormJS_ZZD(QWidget* owner)
    : TMoneyBillForm(std::make_unique<CashTransferBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("取现、存款、转帐单"), owner) {
    setObjectName(QStringLiteral("FormJS_ZZD"));
    BillTraits& t = editTraits();
    t.hasPartner = false;
    t.newBillLine = false;
    t.lineNumberFields = {};
    t.printTitle = QStringLiteral("取现.存款.转帐单");
    t.printAmountField = QStringLiteral("JE");
    t.auditRightAfterSave = true;

    QGridLayout* h = headerLayout();
    // The captions are Chinese and are therefore decoded as UTF-8; the Latin-1 wrapper used for
    // object names would garble them.
    auto label = [this, h](const char* text, int row, int column) {
        h->addWidget(new QLabel(QString::fromUtf8(text), this), row, column,
                     Qt::AlignRight | Qt::AlignVCenter);
    };
    label("付款帐户：", 3, 0);
    ComboBox_ZC = accountCombo(this, "ComboBox_ZC");
    h->addWidget(ComboBox_ZC, 3, 1);
    DBText_ZC_KMQC = new QLabel(this);
    DBText_ZC_KMQC->setObjectName(QStringLiteral("DBText_ZC_KMQC"));
    h->addWidget(DBText_ZC_KMQC, 3, 2, 1, 4);
    label("收款帐户：", 4, 0);
    ComboBox_ZR = accountCombo(this, "ComboBox_ZR");
    h->addWidget(ComboBox_ZR, 4, 1);
    DBText_ZR_KMQC = new QLabel(this);
    DBText_ZR_KMQC->setObjectName(QStringLiteral("DBText_ZR_KMQC"));
    h->addWidget(DBText_ZR_KMQC, 4, 2, 1, 4);
    DBEdit_JE = addHeaderNumberEdit(QStringLiteral("DBEdit_JE"), QStringLiteral("JE"),
                                    QStringLiteral("金额"), 5, 0);
    // Counts characters including the decimal point: 1234567.89 just fits.
    DBEdit_JE->setMaxLength(10);
    DBEdit_ZPH = addHeaderEdit(QStringLiteral("DBEdit_ZPH"), QStringLiteral("ZPH"),
                               QStringLiteral("支票号"), 5, 2);
    DBEdit_ZPH->setMaxLength(20);
    // activated reports user choices only, so showAccounts can set either combo without starting
    // another account change.
    connect(ComboBox_ZC, &QComboBox::activated, this,
            [this] { guarded([this] { SQL_ZBZC_KMBMChange(); }); });
    connect(ComboBox_ZR, &QComboBox::activated, this,
            [this] { guarded([this] { SQL_ZBZR_KMBMChange(); }); });

    // A header of its own: no lines, no export, no column layout.
    DBGridEh1->hide();
    btJSLC->hide();
    hideTools({"tbDC", "tbSZBL"});
    // The three jump actions are repeated in offeredActions, without which FormKeyDown would drop
    // them. 361 is absent because there is no line column to go to.
    t.focusJumps = {{151, DBLookupComboboxEh_BM}, {142, ComboBox_ZC}, {143, ComboBox_ZR}};
    offeredActions = {101, 102, 111, 142, 143, 151, 161, 352, 421, 501, 502, 701, 702};
    resize(720, 360);
}

BillDialog* TFormJS_ZZD::CreateWithID(QWidget* owner, const QString& billNo) {
    // The form is made without a parent and handed to the dialog. The bill is opened before the
    // dialog is returned, so the caller receives it filled.
    auto* dialog = new BillDialog(owner, new TFormJS_ZZD);
    dialog->openBill(billNo);
    return dialog;
}

void TFormJS_ZZD::FormCreate() {
    // One read serves both combos, and it comes before the base call so that a bill shown later
    // finds its codes in them.
    guarded([this] { accounts = bill().accountList(); });
    fillAccountCombo(ComboBox_ZC, accounts);
    fillAccountCombo(ComboBox_ZR, accounts);
    TMoneyBillForm::FormCreate();
}

// paying selects the combo to read and the side of the bill to set. An unknown code changes
// nothing in the bill, and showAccounts then takes the pick back on screen.
void TFormJS_ZZD::chooseAccount(bool paying) {
    if (!isOpenUnaudited())
        return;
    const LedgerAccount* account =
        findAccount(accounts, comboValue(paying ? ComboBox_ZC : ComboBox_ZR));
    if (account) {
        // A copy, because account points into accounts and would not survive a refill of that
        // list.
        const LedgerAccount chosen = *account;
        bill().chooseAccount(paying, chosen);
    }
    showAccounts();
}

void TFormJS_ZZD::SQL_ZBZC_KMBMChange() {
    chooseAccount(true);
}

void TFormJS_ZZD::SQL_ZBZR_KMBMChange() {
    chooseAccount(false);
}

// A closed bill blanks both sides. A stored code missing from the list leaves its combo empty
// while the label still names the account.
void TFormJS_ZZD::showAccounts() {
    const bool open = document().isOpen();
    showComboValue(ComboBox_ZC, open ? SQL_ZB().asString(QStringLiteral("ZC_KMBM")) : QString());
    showComboValue(ComboBox_ZR, open ? SQL_ZB().asString(QStringLiteral("ZR_KMBM")) : QString());
    DBText_ZC_KMQC->setText(open ? SQL_ZB().asString(QStringLiteral("ZC_KMQC")) : QString());
    DBText_ZR_KMQC->setText(open ? SQL_ZB().asString(QStringLiteral("ZR_KMQC")) : QString());
}

void TFormJS_ZZD::newBillShown() {
    // The handler's code is expected in the header already; only the name belonging to it is
    // looked up here.
    SQL_ZB().setValue(QStringLiteral("JBRMC"),
                      TFormDM::LookupName("BM_YG", SQL_ZB().asString(QStringLiteral("JBRBM"))));
    showAccounts();
}

void TFormJS_ZZD::billShown() {
    showAccounts();
}

bool TFormJS_ZZD::kindCheckHeader() {
    if (document().isAudited())
        return true;
    const BillRefusal refusal = bill().check();
    if (!refusal)
        return true;
    showRefusal(refusal);
    // A refusal for using one account on both sides is recognised by its message instead of a
    // field, and sends the user to the paying account.
    if (refusal.field == QStringLiteral("付款帐户") ||
        refusal.message == CashTransferBill::sameAccountText())
        ComboBox_ZC->setFocus();
    else if (refusal.field == QStringLiteral("收款帐户"))
        ComboBox_ZR->setFocus();
    else if (refusal.field == QStringLiteral("部门"))
        DBLookupComboboxEh_BM->setFocus();
    else if (refusal.field == QStringLiteral("经办人"))
        DBLookupComboboxEh_JBR->setFocus();
    else
        DBEdit_JE->setFocus();
    return false;
}

void TFormJS_ZZD::btOKClick() {
    // No checks are passed, so post goes directly to PostBill.
    post(AuditStep::Audit);
}

void TFormJS_ZZD::btNotOKClick() {
    post(AuditStep::Unaudit);
}

// Clears the accounts once no bill is open; for an open bill newBillShown and billShown have
// filled them.
void TFormJS_ZZD::kindAuditStateChanged(bool) {
    if (!document().isOpen())
        showAccounts();
}
