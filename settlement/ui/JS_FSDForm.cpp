/*
 * Edits and posts a bill of deferred expenses, one account per line with its amount and its
 * amortised and open parts. A change in a line goes through lineChanged to the bill object, which
 * fills the dependent fields, and an amount goes on to CalcTotals for the header and footers.
 * busy_ is the shared guard: it is set while the bill object works on the lines, so that the
 * resulting field changes do not start the handler again. It must be cleared on every way out,
 * exceptions included.
 */
#include "settlement/ui/JS_FSDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "settlement/ui/JS_TXDForm.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

using PromptCaption::kTip;

const QString kKMBM = QStringLiteral("KMBM");
const QString kDTX = QStringLiteral("DTX");

} // namespace

TFormJS_FSD::TFormJS_FSD(QWidget* owner)
    : TMoneyBillForm(std::make_unique<DeferredExpenseBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("待摊费用发生单"), owner) {
    setObjectName(QStringLiteral("FormJS_FSD"));
    BillTraits& t = editTraits();
    t.lineNumberFields = {kDTX, QStringLiteral("ETX"), QStringLiteral("WTX")};
    t.printTitle = QStringLiteral("待摊费用发生单");
    t.firstLineField = kKMBM;
    t.auditRightAfterSave = true;
    // No partner: the method stays.
    for (QWidget* w : {static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("lbPartner"))),
                       static_cast<QWidget*>(DBEdit_DWBM), static_cast<QWidget*>(btTS),
                       static_cast<QWidget*>(DBText_DWMC)})
        w->hide();
    DBEdit_ZJE = addHeaderNumberEdit(QStringLiteral("DBEdit_ZJE"), QStringLiteral("ZJE"),
                                     QStringLiteral("结算金额"), 3, 0);
    // ZJE is shown but cannot be typed or focused; kindAuditChecks compares it with the sum of the
    // lines' DTX.
    DBEdit_ZJE->setReadOnly(true);
    DBEdit_ZJE->setFocusPolicy(Qt::NoFocus);
    DBEdit_ZJE->setProperty("Tag", ControlTag::None);
    btJSLC->setText(QStringLiteral("摊销历程(&C)"));
    // The inherited click handler has to go first, otherwise one click would run both it and
    // btTXLCClick. The null receiver drops every connection of this signal.
    disconnect(btJSLC, &QPushButton::clicked, nullptr, nullptr);
    connect(btJSLC, &QPushButton::clicked, this, [this] { guarded([this] { btTXLCClick(); }); });
    offeredActions = {101, 102, 111, 161, 341, 352, 361, 421, 501, 502, 701, 702, 801};
    typedColumn = kKMBM;
    addLineTools(true);
    hideTools({"tbSZBL"});
    // changed() runs for each field change, also those made while busy_ is set; only the follow-up
    // work in lineChanged is held back by the guard.
    SQL_MX().onFieldChange = [this](Dataset&, const QString& field) {
        changed();
        guarded([&] { lineChanged(field); });
    };
}

void TFormJS_FSD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, false);
    grid->addColumn(kKMBM, QStringLiteral("费用(科目)编码"), 170, true);
    grid->addColumn(QStringLiteral("KMQC"), QStringLiteral("费用(科目)全称"), 200, false);
    grid->addColumn(kDTX, QStringLiteral("待摊销金额"), 90, true);
    grid->addColumn(QStringLiteral("ETX"), QStringLiteral("已摊销金额"), 90, false);
    grid->addColumn(QStringLiteral("WTX"), QStringLiteral("未摊销金额"), 90, false);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 160, true);
    grid->endUpdate();
}

void TFormJS_FSD::FormCreate() {
    // One list serves both the choices of the KMBM column and the lookup in lineChanged, so a code
    // offered in the grid can also be found there.
    guarded([this] { accounts = bill().accountList(); });
    TMoneyBillForm::FormCreate();
    setAccountChoices(DBGridEh1, kKMBM, accounts);
    setFooter(DBGridEh1, kKMBM, QStringLiteral("合  计"));
}

void TFormJS_FSD::lineChanged(const QString& field) {
    if (busy_ || !isOpenUnaudited())
        return;
    busy_ = true;
    try {
        if (field.compare(kKMBM, Qt::CaseInsensitive) == 0) {
            // A code that is not in the list calls nothing on the bill. The account is copied
            // before the call, so the bill does not work on a pointer into accounts.
            if (const LedgerAccount* account = findAccount(accounts, SQL_MX().asString(kKMBM))) {
                const LedgerAccount chosen = *account;
                bill().chooseAccount(chosen);
            }
        } else if (field.compare(kDTX, Qt::CaseInsensitive) == 0) {
            // Typed anew, the whole amount is open again.
            bill().setAmount(SQL_MX().value(kDTX));
            // busy_ must be cleared before CalcTotals, which returns at once while it is set and
            // would leave header and footers at the old sums.
            busy_ = false;
            CalcTotals();
        }
    } catch (...) {
        // Without this reset one failed change would make the window ignore all later ones.
        busy_ = false;
        throw;
    }
    busy_ = false;
}

// Runs for audited bills too, since only an open document is required. The header is shown after
// the bill has computed its sums, and the footers take the same Sums, so the three columns agree
// with each other.
void TFormJS_FSD::CalcTotals() {
    if (!document().isOpen() || busy_)
        return;
    busy_ = true;
    DeferredExpenseBill::Sums sums;
    try {
        sums = bill().calcTotals();
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    showHeader();
    setFooter(DBGridEh1, kKMBM, QStringLiteral("合  计"));
    setFooter(DBGridEh1, kDTX, footerNumber(sums.due));
    setFooter(DBGridEh1, QStringLiteral("ETX"), footerNumber(sums.amortised));
    setFooter(DBGridEh1, QStringLiteral("WTX"), footerNumber(sums.open));
}

void TFormJS_FSD::settlementMethodChosen() {
    // locate also moves methodList to the method's row, which chooseMethod then reads; a code that
    // is not found leaves the bill as it is.
    if (methodList.locate(QStringLiteral("BM"), SQL_ZB().asString(QStringLiteral("JSFSBM"))))
        bill().chooseMethod(methodList);
}

void TFormJS_FSD::newBillShown() {
    Dataset& h = SQL_ZB();
    h.setValue(QStringLiteral("BMBM"), UserDept);
    h.setValue(QStringLiteral("JBRBM"), UserCode);
    h.setValue(QStringLiteral("JBRMC"), TFormDM::LookupName("BM_YG", UserCode));
    // A method already present on the new bill is applied as if the operator had picked it, so its
    // dependent fields are filled as well.
    if (!h.asString(QStringLiteral("JSFSBM")).isEmpty())
        settlementMethodChosen();
    // Clears the sums in the footers, so a new bill does not show those of the bill displayed
    // before.
    for (const char* f : {"DTX", "ETX", "WTX"})
        setFooter(DBGridEh1, QLatin1String(f), QString());
}

bool TFormJS_FSD::kindCheckHeader() {
    if (document().isAudited())
        return true;
    const BillRefusal refusal = bill().checkHeader();
    if (!refusal)
        return true;
    showRefusal(refusal);
    // The refusal names its field by caption, and the focus follows from that text: a caption
    // changed in the bill's check must be changed here too. Any other field leads to the JBR box.
    if (refusal.field == QStringLiteral("结算方式"))
        DBLookupComboboxEh_JSFS->setFocus();
    else if (refusal.field == QStringLiteral("部门"))
        DBLookupComboboxEh_BM->setFocus();
    else
        DBLookupComboboxEh_JBR->setFocus();
    return false;
}

bool TFormJS_FSD::CheckLines() {
    if (document().isAudited())
        return true;
    int row = 0;
    // Guarded because changes the check makes to the lines must not come back through lineChanged.
    busy_ = true;
    BillRefusal refusal;
    try {
        refusal = bill().checkLines(&row);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    if (!refusal)
        return true;
    // row counts from 1, as setRecNo does; 0 means the refusal concerns no single line and the
    // cursor stays.
    if (row > 0)
        SQL_MX().setRecNo(row);
    showRefusal(refusal);
    return false;
}

bool TFormJS_FSD::kindAuditChecks() {
    // The lines as just saved: one account twice, or a total that is not the lines' sum.
    QSet<QString> seen;
    double due = 0;
    for (int r = 0; r < SQL_MX().recordCount(); ++r) {
        const QString account = SQL_MX().valueAt(r, kKMBM).toString();
        // Codes are compared as exact text, so two lines without an account also count as a
        // duplicate.
        if (seen.contains(account)) {
            MsgBox(this, DeferredExpenseBill::duplicateText(), kTip, MB::OK | MB::ICONWARNING);
            return false;
        }
        seen.insert(account);
        due += SQL_MX().valueAt(r, kDTX).toDouble();
    }
    // The difference is rounded before the test: lines of 0.1 and 0.2 against a ZJE of 0.3 leave a
    // tiny binary remainder that must not refuse the audit.
    if (DecimalRounding::money(due - SQL_ZB().asFloat(QStringLiteral("ZJE"))) != 0) {
        MsgBox(this, QStringLiteral("[结算金额]与[待摊销金额]合计不平！"), kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    }
    return true;
}

void TFormJS_FSD::btOKClick() {
    post(AuditStep::Audit);
}

void TFormJS_FSD::btNotOKClick() {
    post(AuditStep::Unaudit);
}

void TFormJS_FSD::kindAuditStateChanged(bool) {
    // The history acts on an audited bill only but stays enabled.
    btJSLC->setEnabled(true);
}

void TFormJS_FSD::btTXLCClick() {
    // The button stays enabled, so this is where an unaudited bill is turned away, silently. The
    // history window is built from the bill's lines and therefore needs at least one.
    if (!document().isOpen() || !document().isAudited() || SQL_MX().isEmpty())
        return;
    FormRegistry::runAndFree(TFormCX_TXLC::CreateForBill(this, SQL_MX()));
}
