/*
 * Runs the counter's window for goods taken back, where one button does the whole job. btOKClick
 * calls audit, which checks the bill, has the refund split, saves and then books; when that
 * succeeds it prints if wanted and starts the next bill. The bill object behind counter() holds
 * header, lines and settlement rows, and the methods here change those and then redraw with
 * showHeader. Customer, product and header changes pass through the base window's methods, with
 * the counter's own rules added before or after.
 */
#include "frontdesk/counter/ui/XS_THD_POSForm.h"

#include "frontdesk/counter/CounterParties.h"
#include "frontdesk/ui/BillDialog.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatDesign.h"
#include "trade/ui/AssignJE1Form.h"
#include "trade/ui/CX_CKDJForm.h"
#include "trade/ui/CustomerRecordForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using PromptCaption::kTip;
const QString kSettings = QStringLiteral("XTD_POS");
const QString kPos = QStringLiteral("POS");

// Read-only, disabled and out of the tab order, so neither mouse nor keyboard can reach the box.
// Code can still set its text.
void readOnlyBox(QLineEdit* box) {
    box->setReadOnly(true);
    box->setEnabled(false);
    box->setFocusPolicy(Qt::NoFocus);
}

} // namespace

TFormXS_THD_POS::TFormXS_THD_POS(QWidget* owner)
    : TCounterBillWindow(std::make_unique<CounterReturn>(TFormDM::Instance().MainConnection),
                         QStringLiteral("前台退货"), owner) {
    setObjectName(QStringLiteral("FormXS_THD_POS"));
    // One button audits: no separate save, delete, export, un-audit or method box.
    for (const char* name : {"tbADD", "tbSave", "tbDelete", "tbDC"})
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            b->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{btNotOK, btJSLC, btDYPZ,
                                                      DBLookupComboboxEh_JSFS, DBEdit_FKQX})
        w->hide();
    // The labels are matched by their visible text, so a changed caption in the base window would
    // slip past this loop.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("结算方式") || l->text() == QStringLiteral("付款期限"))
            l->hide();
        else if (l->text() == QStringLiteral("经办人"))
            l->setText(QStringLiteral("营业员"));
    }
    if (auto* print = findChild<QPushButton*>(QStringLiteral("tbPrint")))
        print->setText(QStringLiteral("打印(&P)"));
    // The refund comes from the split only.
    readOnlyBox(DBEdit_XJS);
    tbYG = new QPushButton(QStringLiteral("验光[&Y]"), this);
    tbYG->setObjectName(QStringLiteral("tbYG"));
    toolRow()->insertWidget(9, tbYG);
    btAssignJE = new QPushButton(QStringLiteral("结算(&J)"), this);
    btAssignJE->setObjectName(QStringLiteral("btAssignJE"));
    btAssignJE->setAutoDefault(false);
    CheckBox_Print = new QCheckBox(QStringLiteral("审核通过后打印单据"), this);
    CheckBox_Print->setObjectName(QStringLiteral("CheckBox_Print"));
    // Beside the audit button.
    for (QHBoxLayout* row : findChildren<QHBoxLayout*>()) {
        // Both widgets go in at the index btOK had, each pushing the rest right. With btOK at 4
        // the row ends as check box 4, settlement button 5, btOK 6.
        const int at = row->indexOf(btOK);
        if (at < 0)
            continue;
        row->insertWidget(at, btAssignJE);
        row->insertWidget(at, CheckBox_Print);
        break;
    }
    // The copy and the consumption record work as the counter has them.
    disconnect(tbCK, &QPushButton::clicked, this, nullptr);
    disconnect(tbXF, &QPushButton::clicked, this, nullptr);
    connect(tbCK, &QPushButton::clicked, this, [this] { guarded([this] { tbCKClick(); }); });
    connect(tbXF, &QPushButton::clicked, this, [this] { guarded([this] { tbXFClick(); }); });
    connect(tbYG, &QPushButton::clicked, this, [this] { guarded([this] { tbYGClick(); }); });
    connect(btAssignJE, &QPushButton::clicked, this,
            [this] { guarded([this] { btAssignJEClick(); }); });
    // activated is sent for a choice by the user, not for a value set by code, so chosenDept
    // records what the clerk picked.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { counter().chosenDept = counter().SQL_ZB.asString(QStringLiteral("BMBM")); });
    // Where a salesperson must be named, choosing one moves on to the audit button.
    connect(DBLookupComboboxEh_JBR, &QComboBox::activated, this, [this] {
        if (salespersonRequired && btOK->isEnabled())
            btOK->setFocus();
    });
    Dataset& lines = counter().SQL_MX;
    // Returning false keeps the line. Lines of an audited bill stay, a line without a product may
    // go freely, and any other needs the right POS_DeleteSP.
    lines.beforeDelete = [this](Dataset& ds) {
        if (document().isAudited())
            return false;
        return ds.asString(QStringLiteral("SPBM")).isEmpty() ||
               !TFormDM::DenyOther(this, QStringLiteral("POS_DeleteSP"));
    };
}

// The bill belongs to the base window and outlives this part of the object. The handler captures
// this, so it is removed before the base is torn down.
TFormXS_THD_POS::~TFormXS_THD_POS() {
    counter().SQL_MX.beforeDelete = nullptr;
}

// The form is placed in its dialog before the bill starts, so a failure in NewBill still leaves
// the caller a dialog to free.
BillDialog* TFormXS_THD_POS::Create(QWidget* owner) {
    auto* form = new TFormXS_THD_POS;
    auto* dialog = new BillDialog(owner, form);
    form->guarded([form] { form->NewBill(); });
    return dialog;
}

BillDialog* TFormXS_THD_POS::CreateForBill(QWidget* owner, const QString& billNo) {
    auto* form = new TFormXS_THD_POS;
    auto* dialog = new BillDialog(owner, form);
    dialog->openBill(billNo);
    return dialog;
}

// Locks what the operator has no right to change. It follows the base call because the grid
// columns have to exist by then.
void TFormXS_THD_POS::FormCreate() {
    TFormXS_THD::FormCreate();
    const bool prices = !TFormDM::DenyOther(nullptr, QStringLiteral("SJTZ"), false);
    if (!prices)
        for (const char* f :
             {"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "JE", "RT", "SE", "HJ", "ZP", "DZ", "JF"}) {
            // The grid need not have every one of these columns; a missing one is skipped.
            const int c = DBGridEh1->indexOfField(QLatin1String(f));
            if (c >= 0)
                DBGridEh1->column(c).readOnly = true;
        }
    if (TFormDM::DenyOther(nullptr, QStringLiteral("HY_SG"), false))
        readOnlyBox(DBEdit_DWBM);
    if (TFormDM::DenyOther(nullptr, QStringLiteral("JETJ"), false))
        readOnlyBox(DBEdit_TJE);
}

// Without a settings file the members keep the values they have. In a file that lacks the keys,
// automatic numbering counts as on and the other three as off.
void TFormXS_THD_POS::readSettings() {
    if (!IniDefault)
        return;
    autoNumber = IniDefault->readBool(kPos, QStringLiteral("DH"), true);
    addToLine = IniDefault->readBool(kPos, QStringLiteral("LJ"), false);
    salespersonRequired = IniDefault->readBool(kPos, QStringLiteral("BX"), false);
    CheckBox_Print->setChecked(IniDefault->readBool(kSettings, QStringLiteral("PrintDJ"), false));
}

void TFormXS_THD_POS::writeSettings() {
    if (IniDefault)
        IniDefault->writeBool(kSettings, QStringLiteral("PrintDJ"), CheckBox_Print->isChecked());
}

// ---- bills ------------------------------------------------------------------------------------

void TFormXS_THD_POS::NewBill() {
    // Set before the bill is started, so that the new bill already knows whether the salesperson
    // has to be chosen.
    counter().salespersonChosen = salespersonRequired;
    newCounterBill(autoNumber);
}

// Nobody has picked a department or salesperson on a fresh bill, so both steps are run here with
// the values the header starts with.
void TFormXS_THD_POS::newBillShown() {
    TFormXS_THD::newBillShown();
    deptSelected(counter().SQL_ZB.asString(QStringLiteral("BMBM")));
    DBLookupComboboxEh_JBRKeyValueChanged();
}

void TFormXS_THD_POS::kindAuditStateChanged(bool audited) {
    TFormXS_THD::kindAuditStateChanged(audited);
    // Before the audit the split is part of audit(), so its own button opens just for a booked
    // bill.
    btAssignJE->setEnabled(document().isOpen() && audited);
}

void TFormXS_THD_POS::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    if (text.isEmpty() || !document().isOpen())
        return;
    // The clerk's department and salesperson stay.
    Dataset& h = counter().SQL_ZB;
    // Copied before the base call, which may replace them with the customer's own department and
    // salesperson. keepCounterStaff puts them back afterwards.
    const QVariant dept = h.value(QStringLiteral("BMBM"));
    const QVariant salesperson = h.value(QStringLiteral("JBRBM"));
    TFormXS_THD::SQL_ZBDWBMSetText(text, typed);
    keepCounterStaff(dept, salesperson, counter().storeCode);
    // Comes after the staff is restored, so the bill handles the new customer with the clerk's
    // department in place.
    counter().customerEntered();
    showHeader();
}

bool TFormXS_THD_POS::EnterProduct(const QString& code, int mode) {
    CounterReturn& b = counter();
    // Only mode 3 on an open, unaudited bill may add to an existing line, and only if the setting
    // is on. The code must match exactly one product; several matches go to the base method.
    if (mode == 3 && addToLine && isOpenUnaudited()) {
        // A product scanned again adds one to its line.
        Dataset found(&b.connection());
        b.findProducts(found, code, mode);
        if (found.recordCount() == 1) {
            Dataset& line = b.SQL_MX;
            const QString product = found.asString(QStringLiteral("BM"));
            // Record numbers start at 1. The first line with the product gets the extra piece, so
            // a line with SL 2 becomes 3 and no line is added.
            for (int r = 1; r <= line.recordCount(); ++r) {
                line.setRecNo(r);
                if (line.asString(QStringLiteral("SPBM")) != product)
                    continue;
                line.setValue(QStringLiteral("SL"), line.asFloat(QStringLiteral("SL")) + 1);
                line.post();
                return true;
            }
        }
        // The search has moved the current row, so it is put on the last line before the base
        // method enters the product.
        if (!b.SQL_MX.isEmpty())
            b.SQL_MX.last();
    }
    return TFormXS_THD::EnterProduct(code, mode);
}

// Passes header edits to the base window, except XJS: handling that here would disturb the
// settlement lines made by the split.
void TFormXS_THD_POS::headerFieldChanged(const QString& field) {
    // XJS comes from the split, which keeps the settlement lines itself.
    if (field.compare(QLatin1String("XJS"), Qt::CaseInsensitive) == 0)
        return;
    TFormXS_THD::headerFieldChanged(field);
    if (field.compare(QLatin1String("ZDZK"), Qt::CaseInsensitive) == 0) {
        // The discount touches many fields, and ready is off meanwhile so their events do not each
        // start a recalculation. It returns to its earlier value, not simply to true, and the
        // totals are then worked out once.
        const bool was = ready;
        ready = false;
        counter().wholeBillDiscountChanged();
        ready = was;
        TFormXS_THD::CalcTotals();
    }
}

// ---- audit ------------------------------------------------------------------------------------

void TFormXS_THD_POS::btOKClick() {
    // A failed or cancelled audit leaves the bill on screen for another try.
    if (!isOpenUnaudited())
        return;
    if (!audit())
        return;
    // Printing has to come before NewBill, which replaces the bill being printed.
    if (CheckBox_Print->isChecked())
        tbPrintClick();
    NewBill();
}

bool TFormXS_THD_POS::kindCheckHeader() {
    // An audited bill prints as it is stored.
    if (document().isAudited())
        return true;
    // checkHeader returns the name of the missing entry, or nothing when the header is complete;
    // the name tells focusMissingParty where to put the cursor.
    const QString missing = counter().checkHeader();
    if (missing.isEmpty())
        return true;
    focusMissingParty(missing);
    return false;
}

bool TFormXS_THD_POS::audit() {
    // Goes from cheap checks to lasting steps: right, header and lines, split, settlement, save,
    // questions, booking. A stop before the save stores nothing, and one after it leaves a stored
    // bill that is not audited.
    CounterReturn& b = counter();
    if (TFormDM::DenyBill(kind(), QStringLiteral("OK")))
        return false;
    if (!kindCheckHeader() || !CheckLines())
        return false;
    {
        // The dialog works directly on the bill's header and settlement rows. The block ends its
        // life before the header is redrawn from them.
        TFormAssignJE1 split(this, b.SQL_ZB, b.SQL_JS, methodList, kSettings);
        if (Prompt::instance().runModal(&split) != QDialog::Accepted)
            return false;
    }
    showHeader();
    if (!accepted(b.checkSettlement()))
        return false;
    try {
        b.save();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    // Shows the number under which the bill has just been stored.
    setNumberBox(b.billNo());
    // No is the default button, so a hasty Enter does not book a refund of zero. The bill is
    // already saved at this point and can be audited later.
    if (b.nothingPaidBack() &&
        MsgBox(this, QStringLiteral("您确信[本次现付]为零吗？"), QStringLiteral("提示"),
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return false;
    if (!kindAuditChecks())
        return false;
    try {
        // The wait cursor ends with the try block, so an error box below appears with the normal
        // cursor.
        const WaitCursor wait;
        b.audit();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("审核失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    // The partner is read again because booking can change the balances that ShowPartnerBalances
    // displays below.
    partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                    {b.SQL_ZB.asString(QStringLiteral("DWBM"))});
    showHeader();
    UpdateAuditState();
    ShowPartnerBalances();
    MsgBox(this, QStringLiteral("审核成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    return true;
}

// Shows the split of a booked bill again. The dialog's result is ignored, and nothing is saved or
// booked from here.
void TFormXS_THD_POS::btAssignJEClick() {
    if (!document().isOpen() || !document().isAudited())
        return;
    TFormAssignJE1 split(this, counter().SQL_ZB, counter().SQL_JS, methodList, kSettings);
    Prompt::instance().runModal(&split);
}

double TFormXS_THD_POS::printAmount() const {
    // SQL_ZB() is not const, hence the cast; the header is only read.
    return const_cast<TFormXS_THD_POS*>(this)->SQL_ZB().asFloat(QStringLiteral("YJS"));
}

// HYKH is worked out from the card number kept with the bill and the customer in the header. Other
// names go to the base window.
void TFormXS_THD_POS::frReport1GetValue(const QString& name, QString& value) {
    if (name == QLatin1String("HYKH")) {
        CounterReturn& b = counter();
        value = CounterParties::cardToPrint(b.connection(), b.cardNumber,
                                            b.SQL_ZB.asString(QStringLiteral("DWBM")));
        return;
    }
    TFormXS_THD::frReport1GetValue(name, value);
}

// ---- other windows ----------------------------------------------------------------------------

void TFormXS_THD_POS::tbCKClick() {
    if (!isOpenUnaudited())
        return;
    // CheckFilled returns true when the value is missing, and the copy then waits for a
    // department.
    if (CheckFilled(this, counter().SQL_ZB.asString(QStringLiteral("BMBM")),
                    QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    // The number row only; the picker keeps to audited sales of the operator's departments.
    const QString table = QStringLiteral("XSD_ZB");
    TFormCX_CKDJ picker(this, counter().storeCode,
                        counter().SQL_ZB.asString(QStringLiteral("DWBM")), table,
                        QStringLiteral("销售出库单"), CX_CKDJColumns(table), 2);
    // The dialog result 1 is QDialog::Accepted. The copied sale can bring another customer, so
    // customerEntered runs here as it does after a typed one.
    if (Prompt::instance().runModal(&picker) == 1 && !picker.chosenNumber().isEmpty()) {
        copySale(picker.chosenNumber());
        counter().customerEntered();
        showHeader();
    }
}

void TFormXS_THD_POS::tbXFClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("POS_SEE_XFJL")))
        return;
    TFormXS_THD::tbXFClick();
}

void TFormXS_THD_POS::tbYGClick() {
    const QString customer =
        document().isOpen() ? counter().SQL_ZB.asString(QStringLiteral("DWBM")) : QString();
    if (customer.isEmpty())
        return;
    TFormCX_YGJL record(this, customer);
    Prompt::instance().runModal(&record);
}

// ---- hot keys ---------------------------------------------------------------------------------

int TFormXS_THD_POS::FormKeyDown(QKeyEvent* event) {
    // Stays 0 if the hot keys are not loaded or the lookup fails, and the key then goes to the
    // base window.
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    switch (action) {
    case 421:
        guarded([this] {
            DMWindows::EditPrintFormat(QStringLiteral("DJ"), kSettings);
            // The format is loaded again at once, so the next print uses the edited layout without
            // reopening the window.
            printFormatLoaded = LoadBillFormat(kSettings, printLayout, previewFormat);
        });
        return action;
    case 491:
        guarded([] { TFormDM::OpenCashDrawer(); });
        return action;
    default:
        return TFormXS_THD::FormKeyDown(event);
    }
}

// Returning true marks the key as handled. For 311 that holds even when FormCreate has disabled
// the amount box, where Qt ignores the request for focus.
bool TFormXS_THD_POS::kindHotKey(int action) {
    switch (action) {
    case 162:
        DBLookupComboboxEh_JBR->setFocus();
        return true;
    case 301:
        Edit_Codebar->setFocus();
        return true;
    case 311:
        DBEdit_TJE->setFocus();
        return true;
    case 408:
        memberCard();
        return true;
    case 409:
        wholeBillDiscount();
        return true;
    default:
        return false;
    }
}

void TFormXS_THD_POS::memberCard() {
    QString member, card;
    if (!TFormDM::InputMemberCard(member, card))
        return;
    SQL_ZBDWBMSetText(member, false);
    // The card is kept only if the header really took this member. Otherwise a refused member's
    // card would stand beside another customer and could be printed as HYKH.
    if (counter().SQL_ZB.asString(QStringLiteral("DWBM")) == member)
        counter().cardNumber = card;
}

void TFormXS_THD_POS::wholeBillDiscount() {
    if (askWholeBillDiscount())
        showHeader();
}
