/*
 * Runs the amortisation window, whose lines are listed from the open deferred expenses of a
 * department, and a dialog with the amortisation history of one expense line. A department set in
 * the header reaches headerFieldChanged, which calls LoadOpenLines and through it CalcTotals.
 * While loading_ is true, rows may be inserted and changes to XTX do not start a new sum;
 * listedDept_ holds the department last listed, so writing the same value again lists nothing. An
 * audit commits the open cell first, then checks the lines inside post, and only then posts.
 */
#include "settlement/ui/JS_TXDForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kXTX = QStringLiteral("XTX");
const QString kBMBM = QStringLiteral("BMBM");

} // namespace

TFormJS_TXD::TFormJS_TXD(QWidget* owner)
    : TMoneyBillForm(std::make_unique<AmortisationBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("待摊费用摊销单"), owner) {
    setObjectName(QStringLiteral("FormJS_TXD"));
    BillTraits& t = editTraits();
    t.hasPartner = false;
    t.newBillLine = false;
    t.lineNumberFields = {QStringLiteral("DTX"), QStringLiteral("ETX"), QStringLiteral("WTX"),
                          kXTX};
    t.printTitle = QStringLiteral("待摊费用摊销单");
    t.firstLineField = kXTX;

    headerLayout()->addWidget(new QLabel(QStringLiteral("摊销帐户："), this), 3, 0,
                              Qt::AlignRight | Qt::AlignVCenter);
    ComboBox_KM = new QComboBox(this);
    ComboBox_KM->setObjectName(QStringLiteral("ComboBox_KM"));
    ComboBox_KM->setProperty("Tag", ControlTag::HeaderEditor);
    headerLayout()->addWidget(ComboBox_KM, 3, 1);
    DBText_KMQC = new QLabel(this);
    DBText_KMQC->setObjectName(QStringLiteral("DBText_KMQC"));
    headerLayout()->addWidget(DBText_KMQC, 3, 2, 1, 2);
    // activated fires for a choice made by the user and not for an index set in code, so
    // showAccount can set the combo without coming back here.
    connect(ComboBox_KM, &QComboBox::activated, this,
            [this] { guarded([this] { ComboBox_KMChange(); }); });
    // Action 141 must also stand in offeredActions below, because FormKeyDown drops an action
    // missing from that set before the jump is looked at.
    t.focusJumps = {{141, ComboBox_KM}};
    offeredActions = {101, 102, 111, 141, 161, 352, 361, 421, 501, 502, 701, 702, 801};
    typedColumn = kXTX;
    // false leaves out the insert button, in step with beforeInsert below; a listed line can still
    // be deleted.
    addLineTools(false);
    hideTools({"tbDC"});

    Dataset& lines = SQL_MX();
    // Lines come from the listing only.
    lines.beforeInsert = [this](Dataset&) { return loading_ && !document().isAudited(); };
    // changed() runs for any field, also during a load. The sum follows XTX only outside a load,
    // as LoadOpenLines sums once after its last row.
    lines.onFieldChange = [this](Dataset&, const QString& field) {
        changed();
        if (!loading_ && field.compare(kXTX, Qt::CaseInsensitive) == 0)
            guarded([this] { CalcTotals(); });
    };
}

// XTX alone passes true as the last argument: it is the amount the clerk types, and typedColumn
// sends hot key 361 to it. The other columns show what the listing brought.
void TFormJS_TXD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, false);
    grid->addColumn(QStringLiteral("DJID"), QStringLiteral("单据编号"), 110, false);
    const int date = grid->addColumn(QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 80, false);
    grid->column(date).displayFormat = QStringLiteral("yyyy/MM/dd");
    grid->addColumn(QStringLiteral("ZY"), QStringLiteral("摘要"), 140, false);
    grid->addColumn(QStringLiteral("KMBM"), QStringLiteral("费用(科目)编码"), 90, false);
    grid->addColumn(QStringLiteral("KMQC"), QStringLiteral("费用(科目)全称"), 140, false);
    grid->addColumn(QStringLiteral("DTX"), QStringLiteral("待摊销金额"), 80, false);
    grid->addColumn(QStringLiteral("ETX"), QStringLiteral("已摊销金额"), 80, false);
    grid->addColumn(QStringLiteral("WTX"), QStringLiteral("未摊销金额"), 80, false);
    grid->addColumn(kXTX, QStringLiteral("本次摊销金额"), 90, true);
    grid->addColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 60, false);
    grid->addColumn(QStringLiteral("ZDR"), QStringLiteral("制单人"), 60, false);
    grid->addColumn(QStringLiteral("SHR"), QStringLiteral("审核人"), 60, false);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 120, false);
    grid->endUpdate();
}

void TFormJS_TXD::FormCreate() {
    // The accounts are read and put into the combo before the base runs, so a bill shown from then
    // on finds its code there; in an empty combo findData gives -1 and the account would stay
    // blank.
    guarded([this] { accounts = bill().accountList(); });
    fillAccountCombo(ComboBox_KM, accounts);
    TMoneyBillForm::FormCreate();
    setFooter(DBGridEh1, QStringLiteral("DJID"), QStringLiteral("合 计"));
}

// A code missing from accounts leaves the bill as it was, and showAccount then puts the combo back
// to the bill's own account.
void TFormJS_TXD::ComboBox_KMChange() {
    if (!isOpenUnaudited())
        return;
    if (const LedgerAccount* account = findAccount(accounts, comboValue(ComboBox_KM))) {
        // findAccount returns a pointer into accounts. The copy keeps the chosen account intact
        // even if that list is refilled while the bill takes it over.
        const LedgerAccount chosen = *account;
        bill().chooseAccount(chosen);
    }
    showAccount();
}

// Shows what the header holds, not what was picked. A closed bill gives an empty code and a blank
// name; a code no longer in the list leaves the combo blank while the label still shows the stored
// name.
void TFormJS_TXD::showAccount() {
    const bool open = document().isOpen();
    showComboValue(ComboBox_KM, open ? SQL_ZB().asString(QStringLiteral("KMBM")) : QString());
    DBText_KMQC->setText(open ? SQL_ZB().asString(QStringLiteral("KMQC")) : QString());
}

// Does not compare with listedDept_, so a direct call lists the same department again; the
// comparison is made in headerFieldChanged.
void TFormJS_TXD::LoadOpenLines() {
    if (!isOpenUnaudited())
        return;
    loading_ = true;
    // Set before the load, so that a write of the same department during it already counts as
    // listed.
    listedDept_ = SQL_ZB().asString(kBMBM);
    try {
        bill().loadOpenLines(listedDept_);
    } catch (...) {
        // The flag must fall on failure too: left true, it would let beforeInsert accept any row
        // and stop the total from following XTX.
        loading_ = false;
        throw;
    }
    loading_ = false;
    CalcTotals();
}

// With listedDept_ at 01, a header set to 02 lists the lines of 02 and remembers 02. When a save
// writes 02 back, the values are equal and the typed amounts are left alone. SQL_MX must be open,
// since the listing goes into it.
void TFormJS_TXD::headerFieldChanged(const QString& field) {
    // A department chosen on an open bill (or a new bill's default) lists its open lines; the
    // header written back after a save or posting leaves them.
    if (!loading_ && field.compare(kBMBM, Qt::CaseInsensitive) == 0 && isOpenUnaudited() &&
        SQL_MX().isOpen() && SQL_ZB().asString(kBMBM) != listedDept_)
        guarded([this] { LoadOpenLines(); });
}

void TFormJS_TXD::newBillShown() {
    Dataset& h = SQL_ZB();
    h.setValue(QStringLiteral("JBRBM"), UserCode);
    h.setValue(QStringLiteral("JBRMC"), TFormDM::LookupName("BM_YG", UserCode));
    // The default department lists its open lines.
    listedDept_.clear();
    // listedDept_ was cleared just before, so even the department of the previous bill differs
    // from it and is listed. An empty UserDept equals the cleared value and lists nothing.
    h.setValue(kBMBM, UserDept);
    showAccount();
    // Needed for a new bill without a default department, where no listing has summed and the
    // footer would still show the bill before.
    CalcTotals();
}

void TFormJS_TXD::billShown() {
    // A saved bill shows its saved lines.
    listedDept_ = SQL_ZB().asString(kBMBM);
    showAccount();
}

// showHeader comes after calcTotal, so anything that call sets in the header is on screen together
// with the new footer.
void TFormJS_TXD::CalcTotals() {
    if (!document().isOpen())
        return;
    const double sum = bill().calcTotal();
    showHeader();
    setFooter(DBGridEh1, QStringLiteral("DJID"), QStringLiteral("合 计"));
    setFooter(DBGridEh1, kXTX, footerNumber(sum));
}

// True lets the caller go on. An audited bill passes unchecked, as its header rules were applied
// before and its remark can still be edited.
bool TFormJS_TXD::kindCheckHeader() {
    if (document().isAudited())
        return true;
    const BillRefusal refusal = bill().checkHeader();
    if (!refusal)
        return true;
    showRefusal(refusal);
    // refusal.field carries a caption, not a dataset field name, so these texts must match the
    // ones AmortisationBill gives. A text that matches neither sends the focus to the handler box.
    if (refusal.field == QStringLiteral("摊销帐户"))
        ComboBox_KM->setFocus();
    else if (refusal.field == QStringLiteral("部门"))
        DBLookupComboboxEh_BM->setFocus();
    else
        DBLookupComboboxEh_JBR->setFocus();
    return false;
}

bool TFormJS_TXD::CheckLines() {
    // No line check at a save: a bill without lines or amounts saves; the lines are numbered.
    if (document().isAudited())
        return true;
    // A row still being edited is posted first, so the walk below reads its final values.
    if (SQL_MX().state() != Dataset::Browse)
        SQL_MX().post();
    const QString id = document().billNo();
    ControlsDisabled walk(SQL_MX());
    for (int r = 0; r < SQL_MX().recordCount(); ++r) {
        // Only a wrong number is written. After the second of three lines is deleted, XH reads 1,
        // 3; at r = 1 the 3 differs from 2 and is replaced.
        if (SQL_MX().valueAt(r, QStringLiteral("XH")).toInt() != r + 1)
            SQL_MX().setValueAt(r, SQL_MX().fieldIndex(QStringLiteral("XH")), r + 1);
        if (SQL_MX().valueAt(r, QStringLiteral("ID")).toString() != id)
            SQL_MX().setValueAt(r, SQL_MX().fieldIndex(QStringLiteral("ID")), id);
    }
    return true;
}

void TFormJS_TXD::btOKClick() {
    if (!isOpenUnaudited())
        return;
    // The checks read the dataset, so an amount still in the cell editor has to be committed
    // before they run.
    postCellEdit();
    // The checks run inside post's try block, so a database error in them is reported as a failed
    // audit; false ends it without posting and without a further message.
    post(AuditStep::Audit, [this] {
        if (TFormDM::DenyBill(kind(), QStringLiteral("OK")))
            return false;
        // Lines amortising nothing go; an amount below zero or above the listed open one stops.
        int row = 0;
        // Raised because checkLines may change the lines; the total is not recalculated in the
        // middle of its walk. Both ways out lower it again.
        loading_ = true;
        BillRefusal refusal;
        try {
            refusal = bill().checkLines(&row);
        } catch (...) {
            loading_ = false;
            throw;
        }
        loading_ = false;
        if (!refusal)
            return true;
        // row counts from 1 like the record number; 0 means that the refusal belongs to no single
        // line.
        if (row > 0)
            SQL_MX().setRecNo(row);
        showRefusal(refusal);
        return false;
    });
}

void TFormJS_TXD::btNotOKClick() {
    post(AuditStep::Unaudit);
}

void TFormJS_TXD::kindAuditStateChanged(bool audited) {
    // The account can be picked only while a bill is open and not audited.
    ComboBox_KM->setEnabled(document().isOpen() && !audited);
}

// Reads the keys from the current row of lines during construction and keeps no reference to it,
// so the caller may move or close that dataset afterwards.
TFormCX_TXLC::TFormCX_TXLC(QWidget* owner, const Dataset& lines)
    : QDialog(owner), SQL_MX(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormCX_TXLC"));
    setWindowTitle(QStringLiteral("摊销历程"));
    const QStringList levels = {lines.asString(QStringLiteral("KM1BM")),
                                lines.asString(QStringLiteral("KM2BM")),
                                lines.asString(QStringLiteral("KM3BM"))};
    const QString deferredBill = lines.asString(QStringLiteral("ID"));
    // The history is found by the bill number together with the three account codes. historyRows
    // reads the dataset this call opens, so the order of the two matters.
    AmortisationBill::openHistory(SQL_MX, deferredBill, levels);
    rows_ = AmortisationBill::historyRows(SQL_MX);
    auto* root = new QVBoxLayout(this);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&SQL_MX);
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    const int date = DBGridEh1->addColumn(QStringLiteral("RQ"), QStringLiteral("开单日期"), 90);
    DBGridEh1->column(date).displayFormat = QStringLiteral("yyyy/mm/dd");
    DBGridEh1->column(date).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(date).footerText = QStringLiteral("合 计");
    DBGridEh1->addColumn(QStringLiteral("ID"), QStringLiteral("单据编号"), 130);
    const int amount = DBGridEh1->addColumn(QStringLiteral("XTX"), QStringLiteral("本次摊销"), 90);
    DBGridEh1->column(amount).displayFormat = QStringLiteral("0.00");
    DBGridEh1->column(amount).footer = DBGridColumn::Footer::Sum;
    DBGridEh1->addColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 80);
    DBGridEh1->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 140);
    DBGridEh1->endUpdate();
    // The label and sum set on the columns above appear only with a footer row present and the sum
    // list active.
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
    root->addWidget(DBGridEh1, 1);
    resize(560, 320);
    // Runs after resize, since rect() must have its final size. With the owner's centre at (800,
    // 500), half of 560 by 320 is (279, 159) and the dialog goes to (521, 341). Without an owner
    // the placement is left to the system.
    if (owner)
        move(owner->window()->geometry().center() - rect().center());
}

// The dialog belongs to owner through Qt's parent link; with a null owner the caller has to delete
// it.
TFormCX_TXLC* TFormCX_TXLC::CreateForBill(QWidget* owner, const Dataset& lines) {
    return new TFormCX_TXLC(owner, lines);
}
