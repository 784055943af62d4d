/*
 * Runs the income and expense windows as one form, with an IncomeExpenseKind supplying the titles,
 * captions, hot key and partner chooser. An edited line goes through lineChanged, which has the
 * bill fill in the chosen account or total the amounts again; an edited paid-now amount goes
 * through headerFieldChanged. The bill writes fields of its own while doing this, so choosing_ is
 * raised around those calls to keep its writes from being taken for the user's. keepStored_ makes
 * the first totalling after a load touch the footer alone.
 */
#include "settlement/ui/JS_SRDForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kKMBM = QStringLiteral("KMBM");
const QString kJE = QStringLiteral("JE");

// A header box that only shows its column.
void showOnly(QLineEdit* box) {
    box->setReadOnly(true);
    // Keeps the box out of the tab order, so the keyboard passes over a value that cannot be
    // edited.
    box->setFocusPolicy(Qt::NoFocus);
    box->setProperty("Tag", ControlTag::None);
}

} // namespace

// kind_ is a reference, so the kind passed in must outlive the window.
TIncomeExpenseForm::TIncomeExpenseForm(const IncomeExpenseKind& kind, QWidget* owner)
    : TMoneyBillForm(std::make_unique<IncomeExpenseBill>(kind, TFormDM::Instance().MainConnection),
                     kind.title, owner),
      kind_(kind) {
    BillTraits& t = editTraits();
    t.partnerChooser = kind.partnerChooser;
    t.lineNumberFields = {kJE};
    t.printTitle = kind.title;
    t.firstLineField = kKMBM;
    t.auditRightAfterSave = true;

    DBEdit_ZJE = addHeaderNumberEdit(QStringLiteral("DBEdit_ZJE"), QStringLiteral("ZJE"),
                                     kind.totalCaption + QStringLiteral("："), 3, 0);
    showOnly(DBEdit_ZJE);
    DBEdit_XJS = addHeaderNumberEdit(QStringLiteral("DBEdit_XJS"), QStringLiteral("XJS"),
                                     kind.paidCaption + QStringLiteral("："), 3, 2);
    // Counts characters, the decimal point included: 1234567.89 just fits.
    DBEdit_XJS->setMaxLength(10);
    headerLayout()->addLayout(balances.create(this), 4, 0, 1, 6);
    t.focusJumps = {{kind.paidHotKey, DBEdit_XJS}};
    // The paid-now hot key depends on the kind, so it is named both here and in the focus jumps
    // above.
    offeredActions = {101, 102, 111, 121, 161, kind.paidHotKey, 341, 352, 361, 401, 421,
                      501, 502, 701, 702, 801};
    typedColumn = kKMBM;

    addLineTools(true);
    hideTools({"tbSZBL"});

    SQL_MX().onFieldChange = [this](Dataset&, const QString& field) {
        changed();
        guarded([&] { lineChanged(field); });
    };
}

void TIncomeExpenseForm::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, false);
    grid->addColumn(kKMBM, kind_.itemCaption + QStringLiteral("|编码"), 170, true);
    grid->addColumn(QStringLiteral("KMQC"), kind_.itemCaption + QStringLiteral("|名称"), 220,
                    false);
    grid->addColumn(kJE, QStringLiteral("金额"), 100, true);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 200, true);
    grid->endUpdate();
}

void TIncomeExpenseForm::FormCreate() {
    // The list is read before the base step and handed to the grid after it, when the account
    // column is there to take it.
    guarded([this] { accounts = bill().accountList(); });
    TMoneyBillForm::FormCreate();
    setAccountChoices(DBGridEh1, kKMBM, accounts);
    showTotal(0);
}

void TIncomeExpenseForm::lineChanged(const QString& field) {
    if (!document().isOpen() || document().isAudited())
        return;
    if (field.compare(kKMBM, Qt::CaseInsensitive) == 0 && !choosing_) {
        const LedgerAccount* account = findAccount(accounts, SQL_MX().asString(kKMBM));
        // A code not in the list leaves the line as it stands, without a message.
        if (!account)
            return;
        // chooseAccount writes to the line, which calls this method again; the flag stops that
        // second call from choosing once more.
        choosing_ = true;
        // A copy, so the bill does not work through a pointer into the accounts list while fields
        // are changing.
        const LedgerAccount chosen = *account;
        try {
            bill().chooseAccount(chosen);
        } catch (...) {
            choosing_ = false;
            throw;
        }
        choosing_ = false;
    } else if (field.compare(kJE, Qt::CaseInsensitive) == 0) {
        CalcTotals();
    }
}

void TIncomeExpenseForm::showTotal(double sum) {
    setFooter(DBGridEh1, kKMBM, QStringLiteral("合  计"));
    setFooter(DBGridEh1, kJE, footerNumber(sum));
}

void TIncomeExpenseForm::CalcTotals() {
    if (!document().isOpen())
        return;
    // Used once: the next call totals through the bill again. Lines of 120 and 80 give a footer of
    // 200 here while the header's ZJE and XJS stay as saved.
    if (keepStored_) {
        // Right after a load: the stored amounts stay, the lines give the footer.
        keepStored_ = false;
        double sum = 0;
        for (int r = 0; r < SQL_MX().recordCount(); ++r)
            sum += SQL_MX().valueAt(r, kJE).toDouble();
        showTotal(sum);
        return;
    }
    // calcTotal may write XJS, which headerFieldChanged would otherwise treat as typed by the
    // user.
    choosing_ = true;
    double sum = 0;
    try {
        sum = bill().calcTotal();
    } catch (...) {
        choosing_ = false;
        throw;
    }
    choosing_ = false;
    showHeader();
    showTotal(sum);
}

void TIncomeExpenseForm::headerFieldChanged(const QString& field) {
    // The paid-now box typed: the open and settled parts and the settlement line follow.
    if (!choosing_ && field.compare(QLatin1String("XJS"), Qt::CaseInsensitive) == 0 &&
        isOpenUnaudited())
        guarded([this] { bill().paidChanged(); });
}

void TIncomeExpenseForm::settlementMethodChosen() {
    // locate also moves methodList to the matching row, and chooseMethod takes the method from
    // there; an unknown code changes nothing.
    if (methodList.locate(QStringLiteral("BM"), SQL_ZB().asString(QStringLiteral("JSFSBM"))))
        bill().chooseMethod(methodList);
}

void TIncomeExpenseForm::newBillShown() {
    // The preset method takes its settlement line as a chosen one does.
    if (!SQL_ZB().asString(QStringLiteral("JSFSBM")).isEmpty())
        settlementMethodChosen();
    // Closed before the balances are shown, so the previous bill's partner does not appear on the
    // new one.
    partnerRow.close();
    showTotal(0);
    ShowPartnerBalances();
}

void TIncomeExpenseForm::billShown() {
    // A saved bill keeps its total, paid-now and open amounts; the lines give the footer only.
    keepStored_ = !SQL_MX().isEmpty();
    // With no lines the footer shows 0 at once and the flag stays off, so the first amount entered
    // is totalled normally.
    if (!keepStored_)
        showTotal(0);
    ShowPartnerBalances();
}

bool TIncomeExpenseForm::kindCheckHeader() {
    if (document().isAudited())
        return true;
    const BillRefusal refusal = bill().checkHeader();
    if (!refusal)
        return true;
    showRefusal(refusal);
    // The field is matched by its caption, and any refusal not named here puts the focus on the
    // paid-now box.
    if (refusal.field == QStringLiteral("部门"))
        DBLookupComboboxEh_BM->setFocus();
    else if (refusal.field == QStringLiteral("经办人"))
        DBLookupComboboxEh_JBR->setFocus();
    else if (refusal.field == QStringLiteral("结算方式"))
        DBLookupComboboxEh_JSFS->setFocus();
    else
        DBEdit_XJS->setFocus();
    return false;
}

bool TIncomeExpenseForm::CheckLines() {
    if (document().isAudited())
        return true;
    // Stays 0 when the refusal concerns no single line; otherwise it is a record number counted
    // from 1.
    int row = 0;
    choosing_ = true;
    BillRefusal refusal;
    try {
        refusal = bill().checkLines(&row);
    } catch (...) {
        choosing_ = false;
        throw;
    }
    choosing_ = false;
    if (!refusal)
        return true;
    // The line at fault becomes current before the message appears, so the user sees which one is
    // meant.
    if (row > 0)
        SQL_MX().setRecNo(row);
    showRefusal(refusal);
    return false;
}

void TIncomeExpenseForm::btOKClick() {
    post(AuditStep::Audit);
}

void TIncomeExpenseForm::btNotOKClick() {
    post(AuditStep::Unaudit);
}

void TIncomeExpenseForm::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    if (!isOpenUnaudited())
        return;
    // An empty partner is allowed on this bill, so it is cleared here, code and name both to null,
    // without going through the base lookup.
    if (text.isEmpty()) {
        // No partner: the bill's open part becomes nobody's.
        SQL_ZB().setValue(QStringLiteral("DWBM"), QVariant());
        SQL_ZB().setValue(QStringLiteral("DWMC"), QVariant());
        partnerRow.close();
        showHeader();
        ShowPartnerBalances();
        return;
    }
    TMoneyBillForm::SQL_ZBDWBMSetText(text, typed);
}

void TIncomeExpenseForm::ShowPartnerBalances() {
    // All of these must hold: with the partner cleared or no bill open, the boxes are told there
    // is no known partner.
    const bool known = document().isOpen() && partnerRow.isOpen() && !partnerRow.isEmpty() &&
                       !SQL_ZB().asString(QStringLiteral("DWBM")).isEmpty();
    balances.show(partnerRow, known);
}

// The two windows differ only in the kind they pass and in their object name.
TFormJS_SRD::TFormJS_SRD(QWidget* owner) : TIncomeExpenseForm(IncomeExpenseKind::income(), owner) {
    setObjectName(QStringLiteral("FormJS_SRD"));
}

TFormJS_ZCD::TFormJS_ZCD(QWidget* owner) : TIncomeExpenseForm(IncomeExpenseKind::expense(), owner) {
    setObjectName(QStringLiteral("FormJS_ZCD"));
}
