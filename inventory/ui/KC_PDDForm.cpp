/*
 * Builds the stock-taking bill window and turns its clicks, cell edits and keys into calls on
 * StocktakingBill, which does the arithmetic. Lines arrive by generation from the preparation
 * sheet, by generation from book stock, or one product at a time through EnterProduct. A typed
 * count or selection then passes through the line dataset's change handler to CalcTotals, which
 * redraws the footers. The flag ready is lowered while code writes lines itself, so that handler
 * ignores those writes and the caller refreshes the totals once afterwards. The flag auditing_ is
 * up only while btOKClick runs and decides whether CheckLines drops unselected lines.
 */
#include "inventory/ui/KC_PDDForm.h"

#include "inventory/StocktakingSheet.h"
#include "inventory/ui/KC_LPMXForm.h"
#include "inventory/ui/KC_PdzbbForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// Section and key of the one setting this window keeps, shared by readSettings and writeSettings
// so that both address the same entry.
const QString kSection = QStringLiteral("PDD");
const QString kShowNegative = QStringLiteral("Show_FKC");
// Windows virtual-key codes; EnterProduct sends them together as Shift+Tab when a typed product is
// not accepted.
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

// Auto-default is switched off because Qt makes push buttons in a dialog auto-default, and Enter
// in an edit could then press one.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The document handed to the base is a StocktakingBill, and the static_cast in countBill() relies
// on that. The rows built here are inserted into the layout the base has already made, and the
// line handlers are wrapped around those it has set.
TFormKC_PDD::TFormKC_PDD(QWidget* owner)
    : TStockBillForm(std::make_unique<StocktakingBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("盘点单"), owner) {
    setObjectName(QStringLiteral("FormKC_PDD"));
    BillTraits& t = editTraits();
    t.lineNumberFields = {QStringLiteral("SPSL"), QStringLiteral("DJ"), QStringLiteral("JE")};
    t.productNeedsDepartment = true;

    auto* methods = new QHBoxLayout;
    auto* one = new QGroupBox(QStringLiteral("盘点方式一"), this);
    auto* oneRow = new QHBoxLayout(one);
    btPdzbb = button(one, "btPdzbb", "<1> 登记盘点准备表");
    btGenerate1 = button(one, "btGenerate1", "<2> 根据盘点准备表生成盘点单明细");
    oneRow->addWidget(btPdzbb);
    oneRow->addWidget(btGenerate1);
    methods->addWidget(one);
    auto* two = new QGroupBox(QStringLiteral("盘点方式二"), this);
    auto* twoRow = new QHBoxLayout(two);
    twoRow->addWidget(new QLabel(QStringLiteral("<1> 商品类别："), two));
    cbLB = new QComboBox(two);
    cbLB->setObjectName(QStringLiteral("cbLB"));
    twoRow->addWidget(cbLB, 1);
    twoRow->addWidget(new QLabel(QStringLiteral("货位编号："), two));
    edHWBH = new QLineEdit(two);
    edHWBH->setObjectName(QStringLiteral("edHWBH"));
    edHWBH->setMaxLength(10);
    twoRow->addWidget(edHWBH);
    cbFKC = new QCheckBox(QStringLiteral("含负库存商品"), two);
    cbFKC->setObjectName(QStringLiteral("cbFKC"));
    twoRow->addWidget(cbFKC);
    btGenerate2 = button(two, "btGenerate2", "<2> 根据库存帐面数据生成盘点单明细");
    twoRow->addWidget(btGenerate2);
    methods->addWidget(two, 1);
    // Below the header editors, above the lines: the header's columns keep their widths.
    auto* root = qobject_cast<QVBoxLayout*>(layout());
    // indexOf gives -1 when the header is not an item of this layout, so the groups then go to the
    // top at 0. With the header at 1, the groups take position 2 and the selection row below takes
    // 3.
    const int below = root ? root->indexOf(headerLayout()) + 1 : 0;
    if (root)
        root->insertLayout(below, methods);

    auto* choice = new QHBoxLayout;
    BitBtn1 = button(this, "BitBtn1", "全选");
    BitBtn2 = button(this, "BitBtn2", "全撤");
    cbRecheck = new QCheckBox(QStringLiteral("[审核通过]时先验证[帐面数量]是否变化"), this);
    cbRecheck->setObjectName(QStringLiteral("cbRecheck"));
    // The box starts checked in each window, since readSettings restores only cbFKC. btOKClick
    // reads it at the moment of the audit.
    cbRecheck->setChecked(true);
    sbLPSP = button(this, "sbLPSP", "漏盘商品[&L]");
    choice->addWidget(BitBtn1);
    choice->addWidget(BitBtn2);
    choice->addWidget(cbRecheck);
    choice->addStretch(1);
    choice->addWidget(sbLPSP);
    if (root)
        root->insertLayout(below + 1, choice);

    // Pairs each button with its method so that one loop can connect them all, every click passing
    // through guarded.
    const struct {
        QPushButton* b;
        void (TFormKC_PDD::*handler)();
    } handlers[] = {{btPdzbb, &TFormKC_PDD::btPdzbbClick},
                    {btGenerate1, &TFormKC_PDD::btGenerate1Click},
                    {btGenerate2, &TFormKC_PDD::btGenerate2Click},
                    {BitBtn1, &TFormKC_PDD::BitBtn1Click},
                    {BitBtn2, &TFormKC_PDD::BitBtn2Click},
                    {sbLPSP, &TFormKC_PDD::sbLPSPClick}};
    for (const auto& h : handlers)
        connect(h.b, &QPushButton::clicked, this,
                [this, run = h.handler] { guarded([&] { (this->*run)(); }); });
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { guarded([&] { DBGridEh1TitleClick(section); }); });

    // A typed count selects its line and gives the difference; a changed selection the totals.
    Dataset& lines = SQL_MX();
    // The handler already set is kept and called first, so this window adds to its work instead of
    // replacing it.
    auto fieldChanged = lines.onFieldChange;
    lines.onFieldChange = [this, fieldChanged](Dataset& ds, const QString& field) {
        if (fieldChanged)
            fieldChanged(ds, field);
        // Code that fills lines lowers ready; its writes stop here, after the earlier handler has
        // seen them.
        if (!ready)
            return;
        if (field.compare(QLatin1String("SPSL"), Qt::CaseInsensitive) == 0) {
            // countChanged writes other fields of the same line, which would come back into this
            // handler; with ready down they pass through and the totals are computed once, below.
            ready = false;
            countBill().countChanged();
            ready = true;
            CalcTotals();
        } else if (field.compare(QLatin1String("FLAG"), Qt::CaseInsensitive) == 0) {
            CalcTotals();
        }
    };
    auto mayInsert = lines.beforeInsert;
    // Refuses each insert while a new bill is being started. Otherwise the earlier handler
    // decides, and where there was none the insert is allowed.
    lines.beforeInsert = [this, mayInsert](Dataset& ds) {
        return !startingBill_ && (!mayInsert || mayInsert(ds));
    };
    // A new line is numbered only: it waits for its product.
    lines.afterInsert = [this](Dataset& ds) {
        // The number comes from the record count, and ID ties the line to its bill. Unlike the two
        // handlers above, this one replaces any earlier one without calling it.
        ds.setValue(QStringLiteral("XH"), ds.recordCount());
        ds.setValue(QStringLiteral("ID"), document().billNo());
    };
}

TFormKC_PDD::~TFormKC_PDD() = default;

void TFormKC_PDD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    grid->addColumn(QStringLiteral("ZMSL"), QStringLiteral("帐面数量"), 70, false);
    grid->addColumn(QStringLiteral("SPSL"), QStringLiteral("实盘数量"), 70, true);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("盈亏数量"), 70, false);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 70, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("盈亏金额"), 80, true);
    grid->addColumn(QStringLiteral("KCJE"), QStringLiteral("库存金额"), 80, false);
    grid->addColumn(QStringLiteral("HWBH"), QStringLiteral("货位编号"), 70, false);
    // addColumn returns the new column's index, which is needed here to turn the selection column
    // into check boxes.
    const int flag = grid->addColumn(QStringLiteral("FLAG"), QStringLiteral("选择"), 40, true);
    grid->column(flag).checkBox = true;
    grid->endUpdate();
}

// The base runs first, then the display formats are set: prices show three decimals, quantities
// and the stock amount two.
void TFormKC_PDD::FormCreate() {
    TStockBillForm::FormCreate();
    DatasetFields& fields = DatasetFields::of(SQL_MX());
    fields.define(QStringLiteral("DJ"), FieldKind::BCD).displayFormat = QStringLiteral("0.000");
    for (const char* f : {"ZMSL", "SL", "KCJE"})
        fields.define(QLatin1String(f), FieldKind::BCD).displayFormat = QStringLiteral("0.00");
    guarded([this] {
        // EnterProduct depends on the price column read here, so this has to happen before a
        // product is entered.
        countBill().readPriceColumn();
        FillCategoryCombo(cbLB, document().connection());
    });
}

// Without an ini file the box keeps its state; with a file that lacks the key it is unchecked.
void TFormKC_PDD::readSettings() {
    if (IniDefault)
        cbFKC->setChecked(IniDefault->readBool(kSection, kShowNegative, false));
}

void TFormKC_PDD::writeSettings() {
    if (IniDefault)
        IniDefault->writeBool(kSection, kShowNegative, cbFKC->isChecked());
}

void TFormKC_PDD::newBillShown() {
    TStockBillForm::newBillShown();
    // Raised after the base has shown the bill. From here beforeInsert refuses lines until
    // kindAuditStateChanged lowers the flag.
    startingBill_ = true;
}

void TFormKC_PDD::kindAuditStateChanged(bool audited) {
    TStockBillForm::kindAuditStateChanged(audited);
    startingBill_ = false;
}

// Handles a changed price only. A changed count is dealt with by the change handler set in the
// constructor, so it must not be calculated a second time here.
void TFormKC_PDD::recalcRow(const QString& field) {
    if (field != QLatin1String("DJ"))
        return;
    ready = false;
    countBill().priceChanged();
    ready = true;
}

// Takes the sums of the selected lines from the document and writes them into the footers as plain
// text. The grid's own column sums would include unselected lines, so they are not used.
void TFormKC_PDD::CalcTotals() {
    // Callers do not check first, so a closed bill or closed lines simply leave the footers as
    // they are.
    if (!document().isOpen() || !SQL_MX().isOpen())
        return;
    const StocktakingBill::Sums sums = countBill().selectedSums();
    const struct {
        const char* field;
        QString text;
    } footers[] = {{"SPBM", QStringLiteral("合计")},
                   {"SL", TFormDM::FormatNumber(12, QtyDecimals, false, sums.quantity)},
                   {"JE", TFormDM::FormatNumber(12, 2, false, sums.amount)}};
    DBGridEh1->beginUpdate();
    for (const auto& f : footers) {
        const int c = DBGridEh1->indexOfField(QLatin1String(f.field));
        // A column that is not in the grid is passed over, and the other footers are still
        // written.
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = f.text;
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

// Refuses nothing: the header check is used as the moment to bring the line sums into the header.
bool TFormKC_PDD::kindCheckHeader() {
    countBill().sumIntoHeader();
    return true;
}

// Has three courses. An audited bill passes untouched, a plain save tidies the lines and passes,
// and an audit keeps only the selected lines and refuses when none remain.
bool TFormKC_PDD::CheckLines() {
    StocktakingBill& b = countBill();
    if (b.isAudited())
        return true;
    ready = false;
    // Raises ready on each way out, including an exception from the document.
    const auto arithmetic = qScopeGuard([this] { ready = true; });
    if (!auditing_) {
        // Unselected lines stay; only lines without product go.
        b.normaliseLines();
        return true;
    }
    if (b.keepSelectedLines() == 0) {
        // Raised by hand because the scope guard would act only after the message box has been
        // closed.
        ready = true;
        CalcTotals();
        MsgBox(this, QStringLiteral("还没有填写盘点商品明细呢！"), kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    // asString reads the current row, so the cursor goes to the first remaining line, whose
    // product name is used for the summary.
    SQL_MX().first();
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB(), SQL_MX().asString(QStringLiteral("SPMC")));
    ready = true;
    CalcTotals();
    return true;
}

// Passes the recheck choice to the document and marks the base handler's run as an audit, which
// CheckLines looks at. The scope guard lowers the mark even after an exception; left up, the next
// plain save would drop the unselected lines.
void TFormKC_PDD::btOKClick() {
    countBill().recheckBookQuantity = cbRecheck->isChecked();
    auditing_ = true;
    const auto done = qScopeGuard([this] { auditing_ = false; });
    TStockBillForm::btOKClick();
}

// CheckCompanyInfo answers true when the action must stop, as in CheckCanGenerate, hence the
// negation.
bool TFormKC_PDD::kindPrintChecks() {
    return !TFormDM::CheckCompanyInfo(false);
}

void TFormKC_PDD::headerFieldChanged(const QString& field) {
    if (field.compare(QLatin1String("BMBM"), Qt::CaseInsensitive) != 0 || !isOpenUnaudited() ||
        !SQL_MX().isOpen() || SQL_MX().isEmpty())
        return;
    // Lines counted for one store mean nothing for another.
    ready = false;
    {
        // The inner block ends before CalcTotals, so ready is up again when the emptied bill's
        // totals are drawn.
        const auto arithmetic = qScopeGuard([this] { ready = true; });
        RemoveEveryRow(SQL_MX());
    }
    CalcTotals();
}

// Gate for the sheet window and both generations. The checks run from the cheapest refusal to the
// question, so the user is asked only when everything else allows the work.
bool TFormKC_PDD::CheckCanGenerate(bool regenerating) {
    if (TFormDM::CheckCompanyInfo(false))
        return false;
    if (!document().isOpen() || document().isAudited())
        return false;
    // CheckFilled answers true when the value is missing; the focus then goes to the department
    // box.
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    // The question comes only when there are lines to lose, and its default button is the second
    // one, so a stray Enter does not replace them.
    if (regenerating && !SQL_MX().isEmpty() &&
        MsgBox(this, QStringLiteral("您确信要重新生成该盘点单明细吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return false;
    return true;
}

void TFormKC_PDD::btPdzbbClick() {
    postCellEdit();
    if (!CheckCanGenerate(false))
        return;
    // The dialog also has this window as its Qt parent, but the unique_ptr deletes it when the
    // method ends, so closed sheets do not pile up until the window goes.
    std::unique_ptr<TFormKC_Pdzbb> sheet(
        TFormKC_Pdzbb::CreateForDept(this, SQL_ZB().asString(QStringLiteral("BMMC")), storeCode()));
    Prompt::instance().runModal(sheet.get());
}

// Posts the open cell, passes the gate, then lets the document build the lines with ready down.
// The totals and the change notice are given once, after the block.
void TFormKC_PDD::btGenerate1Click() {
    postCellEdit();
    if (!CheckCanGenerate(true))
        return;
    int made = 0;
    {
        WaitCursor wait;
        ready = false;
        const auto arithmetic = qScopeGuard([this] { ready = true; });
        made = countBill().generateFromSheet(storeCode());
    }
    changed();
    CalcTotals();
    // Only products whose count differs become lines, so 0 means that the sheet and the books
    // agree.
    if (made == 0)
        MsgBox(
            this,
            QStringLiteral("盘点准备表中所有商品的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！"),
            kTip, MB::OK);
}

void TFormKC_PDD::btGenerate2Click() {
    postCellEdit();
    if (!CheckCanGenerate(true))
        return;
    {
        WaitCursor wait;
        ready = false;
        const auto arithmetic = qScopeGuard([this] { ready = true; });
        // The category is the code stored with the combo entry, not its caption; for the first
        // entry that is "%", meaning all categories. Blanks around the shelf code are removed, so
        // " A01 " filters as "A01".
        countBill().generateFromStock(storeCode(), {.category = cbLB->currentData().toString(),
                                                    .shelf = edHWBH->text().trimmed(),
                                                    .withNegative = cbFKC->isChecked()});
    }
    changed();
    CalcTotals();
}

// Selects or deselects all lines of an open, unaudited bill. With ready down, changes to FLAG do
// not each recompute the totals; for 200 lines they are computed once, at the end.
void TFormKC_PDD::Choice(bool selected) {
    postCellEdit();
    if (!isOpenUnaudited())
        return;
    ready = false;
    {
        const auto arithmetic = qScopeGuard([this] { ready = true; });
        countBill().selectAll(selected);
    }
    changed();
    CalcTotals();
}

void TFormKC_PDD::BitBtn1Click() {
    Choice(true);
}

void TFormKC_PDD::BitBtn2Click() {
    Choice(false);
}

void TFormKC_PDD::sbLPSPClick() {
    postCellEdit();
    if (!document().isOpen())
        return;
    // The list compares with the stored lines of the bill, and a new bill has none stored yet.
    if (document().isNew()) {
        MsgBox(this, QStringLiteral("该先保存盘点单！"), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    std::unique_ptr<TFormKC_LPMX> list(
        TFormKC_LPMX::CreateForCount(this, TFormKC_LPMX::Bill, storeCode(), document().billNo()));
    Prompt::instance().runModal(list.get());
}

void TFormKC_PDD::DBGridEh1TitleClick(int column) {
    postCellEdit();
    if (SQL_MX().isOpen())
        DMWindows::SortQueryByColumn(SQL_MX(), DBGridEh1, column);
}

// Looks the key up among the hot keys and handles action 404, the product search, itself. Other
// keys, and a failed lookup that leaves action at 0, go to the base.
int TFormKC_PDD::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action != 404)
        return TStockBillForm::FormKeyDown(event);
    postCellEdit();
    if (!document().isOpen() || !SQL_MX().isOpen())
        return 0;
    // An audited bill is only searched; the steps below, which move to the count cell for typing,
    // are for a bill still open to change.
    if (document().isAudited()) {
        TFormDM::SearchProduct(SQL_MX(), 0);
        return action;
    }
    TFormDM::SearchProduct(SQL_MX(), 1);
    DBGridEh1->setFocus();
    const int count = DBGridEh1->indexOfField(QStringLiteral("SPSL"));
    // recNo counts from 1 and model rows from 0, so record 5 is row 4. The cursor lands on the
    // count of the line found, ready for typing.
    if (count >= 0 && !SQL_MX().isEmpty())
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(SQL_MX().recNo() - 1, count));
    return action;
}

void TFormKC_PDD::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    // Checked before the chooser opens, so that nobody picks products that EnterProduct would then
    // refuse for want of a department.
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    QStringList list;
    if (BillChoosers::instance().ChooseProduct(list))
        enterChosenProducts(list);
}

// Finds the product for the store, lets the user pick when several match, and fills the current
// line. It returns false, with the lines untouched, when nothing is found or picked.
bool TFormKC_PDD::EnterProduct(const QString& code, ProductEntry how) {
    if (!isOpenUnaudited())
        return false;
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    const InventoryBill::Match match =
        how == ProductEntry::ByCode ? InventoryBill::Match::Code : InventoryBill::Match::Typed;
    Dataset product(&document().connection());
    countBill().findProducts(product, code, match, storeCode());
    const bool typed = how == ProductEntry::Typed;
    if (product.isEmpty()) {
        MsgBox(this, QStringLiteral("无符合条件的商品！"), kTip, MB::OK | MB::ICONWARNING);
        // Only a typed entry gets the Shift+Tab, which steps the focus back; products from the
        // chooser have no cell to return to.
        if (typed)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    // The chooser needs a column of the product rows: for CBJJ it is given KC_CBJJ, and any other
    // price column goes under its own name.
    const QString price = countBill().priceColumn() == QLatin1String("CBJJ")
                              ? QStringLiteral("KC_CBJJ")
                              : countBill().priceColumn();
    // With a single match the chooser is skipped. A true answer from it means that no row was
    // picked.
    if (product.recordCount() > 1 && BillChoosers::instance().PickProductRow(product, price)) {
        if (typed)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    Dataset& line = SQL_MX();
    // fillFromProduct needs a current line, and an empty bill has none. The append runs the insert
    // handlers, which number the line and give it the bill's ID.
    if (line.isEmpty())
        line.append();
    ready = false;
    {
        const auto arithmetic = qScopeGuard([this] { ready = true; });
        countBill().fillFromProduct(product, storeCode());
    }
    CalcTotals();
    changed();
    return true;
}
