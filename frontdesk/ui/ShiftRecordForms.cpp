/*
 * Dialogs that list shift handovers, one handover's settlement lines, the bills of a shift and its
 * products. Each constructor builds its widgets in code and binds a member dataset to the main
 * connection. The 汇总 handler then reads the filters, has ShiftRecords supply the data and
 * refreshes the grid. Printing and export work from that same dataset, not from the grid, so they
 * do nothing until a list has been opened. The helpers in the anonymous namespace keep the grids,
 * period choice, printing and export alike across the dialogs.
 */
#include "frontdesk/ui/ShiftRecordForms.h"

#include "frontdesk/ShiftRecords.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns a reference to the connection held by the TFormDM singleton, so every dataset built here
// shares it and none of them owns it.
Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// Attaches the dataset while it is still closed; the dialogs set the columns next and open the
// rows afterwards. The grid becomes a Qt child of owner, which deletes it. Only editing is
// switched off, so double clicks still reach the dialogs that connect to them.
DBGrid* readOnlyGrid(QWidget* owner, Dataset* rows) {
    auto* grid = new DBGrid(owner);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setDataset(rows);
    return grid;
}

// One grid column as written in the tables below. format may be left out; the null default then
// leaves the column's display format untouched.
struct Column {
    const char* field;
    const char* title;
    const char* format = nullptr;
};

// Amounts: whole ones come back from the embedded engine as integers, so the column formats them.
constexpr const char* kMoney = "0.00";

// Replaces whatever columns the grid had, so it can be called again on the same grid, as
// TFormXS202 does at each change of bill type. Field names are plain ASCII and go through
// QLatin1String, but captions are Chinese and need fromUtf8, or they would come out garbled.
void setColumns(DBGrid* grid, std::initializer_list<Column> columns) {
    grid->beginUpdate();
    grid->clearColumns();
    for (const Column& c : columns) {
        const int i = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), 80);
        if (c.format)
            grid->column(i).displayFormat = QLatin1String(c.format);
    }
    grid->endUpdate();
}

// Takes the date from ServerDate rather than the workstation's clock, as the date filters of
// TFormXS201 do.
QString tableFooter() {
    return QStringLiteral("制表日期：") + ServerDate.toString(QStringLiteral("yyyy-MM-dd"));
}

// A closed dataset makes this a silent no-op, which is what happens when 打印 is pressed before the
// first 汇总. An open list with no rows still goes to the printing window. The window title doubles
// as the table's title, so a change to a dialog's caption also changes its printout.
void printList(QWidget* window, Dataset& rows, bool landscape, const QString& header = {}) {
    if (!rows.isOpen())
        return;
    DMWindows::PrintDataSetTable(window->windowTitle(), header, tableFooter(), rows, 9, landscape,
                                 1, 0);
}

// Follows the same rule as printList: nothing happens while the dataset is closed, and the window
// title is passed on as the heading.
void exportList(QWidget* window, Dataset& rows) {
    if (!rows.isOpen())
        return;
    DMWindows::ExportToExcel(rows, window->windowTitle(), QStringLiteral("黑体"), 18);
}

// The product list's columns: six texts, then the figures. The attribute columns take their
// captions from the attribute labels.
struct ProductColumn {
    const char* field;
    const char* title;
    const char* format;
};
// The order is relied on in three places: the first kProductTexts entries are the texts, KCSL has
// to stay last because the stock column is found as size minus one (16 - 1 = 15), and the values
// array in TFormXS203::tbHZClick lists its members in this same sequence.
const ProductColumn kProductColumns[] = {{"SPBM", "商品编码", nullptr},
                                         {"SPMC", "商品名称", nullptr},
                                         {"SX01", nullptr, nullptr},
                                         {"SX02", nullptr, nullptr},
                                         {"SX03", nullptr, nullptr},
                                         {"JLDW", "单位", nullptr},
                                         {"XSSL", "销售|数量", "0.00"},
                                         {"XSJE", "销售|金额", "0.00"},
                                         {"THSL", "退货|数量", "0.00"},
                                         {"THJE", "退货|金额", "0.00"},
                                         {"SXSL", "实际销售|数量", "0.00"},
                                         {"SXJE", "实际销售|金额", "0.00"},
                                         {"XSCB", "实际销售|成本", "0.00"},
                                         {"XSML", "实际销售|毛利", "0.00"},
                                         {"XSMLL", "实际销售|毛利率(%)", "0.00"},
                                         {"KCSL", "库存数量", nullptr}};
// Splits kProductColumns by index: 0 to 5 (SPBM to JLDW) are defined as strings, 6 (XSSL) onwards
// as floats. Adding a text column means raising this and placing the entry before XSSL.
constexpr int kProductTexts = 6;

// A fixed title wins; a null one falls through to the attribute labels. Anything untitled that is
// neither SX01 nor SX02 gets AttrLabel3, so a new column needs its own title unless it is meant to
// carry that label.
QString productTitle(const ProductColumn& c) {
    if (c.title)
        return QString::fromUtf8(c.title);
    const QString field = QLatin1String(c.field);
    return field == QLatin1String("SX01")   ? AttrLabel1
           : field == QLatin1String("SX02") ? AttrLabel2
                                            : AttrLabel3;
}

// The item order is a contract with the callers: they test currentIndex() == 1 for 今日单据 and treat
// any other index as 未交班单据.
QComboBox* periodChoice(QWidget* owner) {
    auto* box = new QComboBox(owner);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    box->addItems({QStringLiteral("未交班单据"), QStringLiteral("今日单据")});
    return box;
}

// A busy cursor for the length of a list.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope keeps them matched even if loading the list leaves by an exception.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- settlement of one handover ---------------------------------------------------------------

TFormXS204* TFormXS204::CreateForBill(QWidget* owner, const QString& billNo) {
    // The returned dialog is already loaded but not yet shown. It belongs to owner through Qt's
    // parent link; with a null owner the caller has to delete it.
    return new TFormXS204(owner, billNo);
}

// Loads once for the given bill number and offers no way to reload; another handover takes another
// dialog. The object name is set first because it is later passed to ApplyGridLayout, and the
// columns exist before that call so there is something for the layout to act on.
TFormXS204::TFormXS204(QWidget* owner, const QString& billNo) : QDialog(owner), SQL_MX(&db()) {
    setObjectName(QStringLiteral("FormXS204"));
    setWindowTitle(QStringLiteral("交(接)班单结算情况  单号：") + billNo);
    auto* layout = new QVBoxLayout(this);
    DBGridEh1 = readOnlyGrid(this, &SQL_MX);
    setColumns(DBGridEh1, {{"BM", "结算方式|编码"},
                           {"MC", "结算方式|名称"},
                           {"SK", "收款"},
                           {"TK", "退款"},
                           {"YE", "余额"}});
    layout->addWidget(DBGridEh1);
    ShiftRecords::openHandoverLines(SQL_MX, billNo);
    DMWindows::ApplyGridLayout(DBGridEh1, objectName(), QString());
    resize(520, 320);
}

TFormXS204::~TFormXS204() = default;

// ---- handover records -------------------------------------------------------------------------

TFormXS201::TFormXS201(QWidget* owner) : QDialog(owner), SQL_ZB(&db()) {
    setObjectName(QStringLiteral("FormXS201"));
    setWindowTitle(QStringLiteral("交(接)班记录"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "tbHZ", "汇总[&H]", [this] { tbHZClick(); });
    guardedButton(this, tools, "tbOpen", "打开[&D]", [this] { tbOpenClick(); });
    guardedButton(this, tools, "tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    guardedButton(this, tools, "tbDC", "导出[&O]", [this] { tbDCClick(); });
    guardedButton(this, tools, "tbExit", "退出[&E]", [this] { reject(); });
    root->addLayout(tools);
    auto* filter = new QHBoxLayout;
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    // The combo's texts matter beyond display: the chosen text itself is what ApplyPeriod receives
    // further down.
    DMWindows::FillPeriodCombo(ComboBox_sd);
    DateFrom = new QDateEdit(ServerDate, this);
    DateTo = new QDateEdit(ServerDate, this);
    for (QDateEdit* d : {DateFrom, DateTo})
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox_BM = new QComboBox(this);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    Dataset depts(&db());
    TFormDM::OpenDeptList(depts, false, true, QStringLiteral("ALL"));
    for (depts.first(); !depts.eof(); depts.next())
        ComboBox_BM->addItem(depts.asString(QStringLiteral("MC")),
                             depts.asString(QStringLiteral("BM")));
    // The value "%" is the choice for all departments. If the department list did not bring such
    // an entry, one is put at index 0, so the findData below cannot return -1 and the combo always
    // starts with a valid selection.
    if (ComboBox_BM->findData(QStringLiteral("%")) < 0)
        ComboBox_BM->insertItem(0, QStringLiteral("全部"), QStringLiteral("%"));
    ComboBox_BM->setCurrentIndex(ComboBox_BM->findData(QStringLiteral("%")));
    filter->addWidget(ComboBox_sd);
    filter->addWidget(DateFrom);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(DateTo);
    filter->addWidget(new QLabel(QStringLiteral("部门"), this));
    filter->addWidget(ComboBox_BM);
    root->addLayout(filter);
    DBGridEh1 = readOnlyGrid(this, &SQL_ZB);
    setColumns(DBGridEh1, {{"ID", "单据编号"},
                           {"SJ", "交班时间"},
                           {"JBR", "交班人"},
                           {"GBR", "接班人"},
                           {"SL1", "销售出库单|数量"},
                           {"XJ1", "销售出库单|收现金"},
                           {"SL2", "销售退货单|数量"},
                           {"XJ2", "销售退货单|退现金"},
                           {"SL3", "会员充值单|数量"},
                           {"XJ3", "会员充值单|充现金"},
                           {"SL4", "收款单|数量"},
                           {"XJ4", "收款单|收现金"},
                           {"CSJE", "初始现金"},
                           {"YYJE", "营业现金"},
                           {"QXJE", "现金合计"},
                           {"BBYE", "留存现金"},
                           {"BZ", "备注"}});
    root->addWidget(DBGridEh1);
    // The activated signal comes from the user's choice only, not from code that sets the index.
    // Choosing a period touches just the two date fields; the list stays as it was until 汇总 is
    // pressed.
    connect(ComboBox_sd, &QComboBox::activated, this,
            [this] { DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateFrom, DateTo); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { tbOpenClick(); });
    resize(900, 480);
    // Has to stay last: it reads both dates and the department and sets the footer of the grid, so
    // all of them must exist by now.
    tbHZClick();
}

TFormXS201::~TFormXS201() = default;

// Reloads from the current filters; the constructor and the 汇总 button both come through here. The
// footer is set after the rows are opened. It totals the cash columns XJ1 to XJ4 and YYJE; CSJE,
// QXJE and BBYE are not in the list and get no total.
void TFormXS201::tbHZClick() {
    BusyCursor busy;
    ShiftRecords::openHandovers(SQL_ZB, DateFrom->date(), DateTo->date(),
                                ComboBox_BM->currentData().toString());
    DMWindows::SetGridFooter(DBGridEh1, QStringLiteral("ID"),
                             QStringLiteral("XJ1,XJ2,XJ3,XJ4,YYJE"));
}

// Serves both the 打开 button and a double click. The checks run in this order so that the ID is
// read only when there is a current row; a row with a blank ID is ignored too.
void TFormXS201::tbOpenClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty() || SQL_ZB.asString(QStringLiteral("ID")).isEmpty())
        return;
    // The dialog lives on the stack because runModal returns only after it is closed; it is
    // destroyed here, before its parent could delete it.
    TFormXS204 breakdown(this, SQL_ZB.asString(QStringLiteral("ID")));
    Prompt::instance().runModal(&breakdown);
}

void TFormXS201::tbPrintClick() {
    printList(this, SQL_ZB, true,
              QStringLiteral("日期:") + DateFrom->date().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral("至") + DateTo->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormXS201::tbDCClick() {
    exportList(this, SQL_ZB);
}

// ---- shift bills ------------------------------------------------------------------------------

TFormXS202::TFormXS202(QWidget* owner) : QDialog(owner), SQL_ZB(&db()) {
    setObjectName(QStringLiteral("FormXS202"));
    setWindowTitle(QStringLiteral("单据明细表-") + OperatorName);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "tbHZ", "汇总[&H]", [this] { tbHZClick(); });
    guardedButton(this, tools, "tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    guardedButton(this, tools, "tbDC", "导出[&O]", [this] { tbDCClick(); });
    guardedButton(this, tools, "tbExit", "退出[&E]", [this] { reject(); });
    root->addLayout(tools);
    auto* filter = new QHBoxLayout;
    RadioGroup2 = new QComboBox(this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    // The index of each item is the bill kind used everywhere in this dialog: 0 sale, 1 sales
    // return, 2 recharge, 3 receipt. It selects the columns and is passed on to openShiftBills and
    // billWindow, so reordering the items changes what those receive.
    RadioGroup2->addItems({QStringLiteral("销售单"), QStringLiteral("销售退货单"),
                           QStringLiteral("充值单"), QStringLiteral("收款单")});
    RadioGroup1 = periodChoice(this);
    CheckBox_WJS = new QCheckBox(QStringLiteral("未结算大于零(即欠帐)"), this);
    CheckBox_WJS->setObjectName(QStringLiteral("CheckBox_WJS"));
    filter->addWidget(new QLabel(QStringLiteral("单据类型"), this));
    filter->addWidget(RadioGroup2);
    filter->addWidget(new QLabel(QStringLiteral("汇总类型"), this));
    filter->addWidget(RadioGroup1);
    filter->addWidget(CheckBox_WJS);
    root->addLayout(filter);
    DBGridEh1 = readOnlyGrid(this, &SQL_ZB);
    root->addWidget(DBGridEh1);
    // Qt emits activated even when the user picks the entry that is already selected, so doing
    // that also empties the list.
    connect(RadioGroup2, &QComboBox::activated, this, [this] { RadioGroup2Click(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { DBGridEh1DblClick(); });
    RadioGroup2Click();
    resize(960, 480);
}

TFormXS202::~TFormXS202() = default;

// Switches the grid to the columns of the chosen kind. The dataset is closed first, since its rows
// were fetched for the previous kind and would not fit the new columns. This also keeps the combo
// in step with the loaded rows, which DBGridEh1DblClick relies on when it passes the current index
// along with the row's ID.
void TFormXS202::RadioGroup2Click() {
    SQL_ZB.close();
    const int kind = RadioGroup2->currentIndex();
    // The unsettled filter applies to sales and returns only. Hiding the box does not clear its
    // tick, so tbHZClick has to check visibility as well.
    CheckBox_WJS->setVisible(kind < 2);
    switch (kind) {
    case 0:
    case 1:
        // Kinds 0 and 1 share this table except for one column near the end: a sale shows SKQZ as
        // 收款期至, a return shows FKQZ as 付款期至.
        setColumns(DBGridEh1, {{"RQ", "单据日期"},
                               {"ID", "单据编号"},
                               {"ZY", "摘要"},
                               {"BMMC", "部门"},
                               {"DWMC", "客户"},
                               {"ZSL", "总数量"},
                               {"ZJE", "总金额", kMoney},
                               {"ZSE", "总税额", kMoney},
                               {"ZHJ", "总合计", kMoney},
                               {"TJE", "调减额", kMoney},
                               {"YJS", "应结算", kMoney},
                               {"XJS", "本次现付", kMoney},
                               {"EJS", "已结算", kMoney},
                               {"WJS", "未结算", kMoney},
                               {"ZZK", "总折扣", kMoney},
                               {"JSFSMC", "结算方式"},
                               {"JBRMC", "经办人"},
                               {"ZDR", "制单人"},
                               {"SHR", "审核人"},
                               {"ZDZK", "整单折扣"},
                               {kind == 0 ? "SKQZ" : "FKQZ", kind == 0 ? "收款期至" : "付款期至"},
                               {"BZ", "备注"}});
        break;
    case 2:
        setColumns(DBGridEh1, {{"RQ", "单据日期"},
                               {"ID", "单据编号"},
                               {"ZY", "摘要"},
                               {"BMMC", "部门"},
                               {"DWMC", "客户"},
                               {"JE", "充值金额", kMoney},
                               {"ZS", "赠送金额", kMoney},
                               {"HJ", "合计", kMoney},
                               {"JSFSMC", "结算方式"},
                               {"JBRMC", "经办人"},
                               {"ZDR", "制单人"},
                               {"SHR", "审核人"},
                               {"BZ", "备注"}});
        break;
    default:
        // Kind 3, the receipts, ends up here.
        setColumns(DBGridEh1, {{"RQ", "单据日期"},
                               {"ID", "单据编号"},
                               {"ZY", "摘要"},
                               {"BMMC", "部门"},
                               {"DWMC", "客户"},
                               {"ZJE", "收款金额", kMoney},
                               {"JSFSMC", "结算方式"},
                               {"JBRMC", "经办人"},
                               {"ZDR", "制单人"},
                               {"SHR", "审核人"},
                               {"BZ", "备注"}});
    }
}

// Opens the bills of the selected kind and period, then works out which columns can be totalled.
void TFormXS202::tbHZClick() {
    BusyCursor busy;
    const int kind = RadioGroup2->currentIndex();
    // The tick counts only while the box is visible. For example, ticking it under 销售单 and then
    // switching to 充值单 passes false; after switching back to 销售单 the old tick applies again.
    ShiftRecords::openShiftBills(SQL_ZB, kind, RadioGroup1->currentIndex() == 1,
                                 CheckBox_WJS->isVisible() && CheckBox_WJS->isChecked());
    QStringList sums;
    // One candidate list serves all four kinds. A name is kept only if the opened dataset has that
    // field, so this has to follow openShiftBills. If only ZJE and ZS were present, the footer
    // would be given "ZJE,ZS".
    for (const char* f : {"ZSL", "ZJE", "ZSE", "ZHJ", "TJE", "YJS", "EJS", "WJS", "ZZK", "ZS"})
        if (SQL_ZB.hasField(QLatin1String(f)))
            sums << QLatin1String(f);
    DMWindows::SetGridFooter(DBGridEh1, QStringLiteral("ID"), sums.join(QLatin1Char(',')));
}

// Does nothing while the list is closed or empty, or when no billWindow has been set. The callback
// gets the bill kind with the ID, as the number alone does not say which sort of bill to open.
void TFormXS202::DBGridEh1DblClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty() || !billWindow)
        return;
    const QString id = SQL_ZB.asString(QStringLiteral("ID"));
    if (!id.isEmpty())
        billWindow(this, RadioGroup2->currentIndex(), id);
}

void TFormXS202::tbPrintClick() {
    printList(this, SQL_ZB, false);
}

void TFormXS202::tbDCClick() {
    exportList(this, SQL_ZB);
}

// ---- shift products ---------------------------------------------------------------------------

TFormXS203::TFormXS203(QWidget* owner) : QDialog(owner), ClientDataSet1(&db()) {
    setObjectName(QStringLiteral("FormXS203"));
    setWindowTitle(QStringLiteral("商品明细表-") + OperatorName);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "tbHZ", "汇总[&H]", [this] { tbHZClick(); });
    guardedButton(this, tools, "tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    guardedButton(this, tools, "tbDC", "导出[&O]", [this] { tbDCClick(); });
    guardedButton(this, tools, "tbExit", "退出[&E]", [this] { reject(); });
    root->addLayout(tools);
    auto* filter = new QHBoxLayout;
    RadioGroup1 = periodChoice(this);
    ComboBox_LB = new QComboBox(this);
    ComboBox_LB->setObjectName(QStringLiteral("ComboBox_LB"));
    Dataset categories(&db());
    categories.setSql(QStringLiteral("select BM,MC,CC from BM_SPLB where QY_FLAG='T' order by BM"));
    TFormDM::IndentLookup(categories, QStringLiteral("ALL"));
    for (categories.first(); !categories.eof(); categories.next())
        ComboBox_LB->addItem(categories.asString(QStringLiteral("MC")),
                             categories.asString(QStringLiteral("BM")));
    // Works as in the department filter of TFormXS201: "%" means all categories, and adding it
    // when absent guarantees that the selection below finds an entry.
    if (ComboBox_LB->findData(QStringLiteral("%")) < 0)
        ComboBox_LB->insertItem(0, QStringLiteral("全部"), QStringLiteral("%"));
    ComboBox_LB->setCurrentIndex(ComboBox_LB->findData(QStringLiteral("%")));
    filter->addWidget(new QLabel(QStringLiteral("汇总类型"), this));
    filter->addWidget(RadioGroup1);
    filter->addWidget(new QLabel(QStringLiteral("商品类别"), this));
    filter->addWidget(ComboBox_LB);
    root->addLayout(filter);
    // Captions are resolved when the dialog is built, so attribute labels changed later show up in
    // the table header only in a new dialog.
    QStringList titles;
    for (const ProductColumn& c : kProductColumns)
        titles << productTitle(c);
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setColumnCount(int(titles.size()));
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->verticalHeader()->hide();
    // The stock column is hidden when DenyOther returns true for POS_SEE_KCSL. This is asked once
    // per dialog; tbHZClick later reads the answer back from the column's hidden state.
    const bool hideStock = TFormDM::DenyOther(this, QStringLiteral("POS_SEE_KCSL"), false);
    DBGridEh1->setColumnHidden(int(std::size(kProductColumns)) - 1, hideStock);
    root->addWidget(DBGridEh1);
    resize(1000, 480);
}

TFormXS203::~TFormXS203() = default;

// Runs in three stages: fetch the rows from ShiftRecords, copy them into ClientDataSet1, then fill
// the table from that dataset. The detour gives print and export a dataset to work on and lets the
// table take its texts from the same field definitions.
void TFormXS203::tbHZClick() {
    BusyCursor busy;
    const QList<ShiftRecords::ProductRow> rows = ShiftRecords::shiftProducts(
        db(), RadioGroup1->currentIndex() == 1, ComboBox_LB->currentData().toString());
    // The in-memory table: the product columns of BM_SP, no row, then the figures beside them.
    ClientDataSet1.open(QStringLiteral("select BM as SPBM,MC as SPMC,SX01,SX02,SX03,JLDW from "
                                       "BM_SP where 1=0"));
    DatasetFields& fields = DatasetFields::of(ClientDataSet1);
    // The dataset has to be open before this loop, which gives each column its type, caption and
    // format and adds it to the dataset. Captions come from productTitle, as in the table header,
    // so both stay the same.
    for (int i = 0; i < int(std::size(kProductColumns)); ++i) {
        const ProductColumn& c = kProductColumns[i];
        FieldDef& f = fields.define(QLatin1String(c.field),
                                    i < kProductTexts ? FieldKind::String : FieldKind::Float);
        f.displayLabel = productTitle(c);
        f.displayFormat = c.format ? QLatin1String(c.format) : QString();
        ClientDataSet1.addField(QLatin1String(c.field));
    }
    // Print and export receive the dataset, not the table, so hiding the table column alone would
    // tell them nothing; the field carries the flag too.
    fields.define(QStringLiteral("KCSL")).visible =
        !DBGridEh1->isColumnHidden(int(std::size(kProductColumns)) - 1);
    // A zero shows empty.
    auto n = [](double v) { return v == 0 ? QVariant() : QVariant(v); };
    for (const ShiftRecords::ProductRow& p : rows) {
        ClientDataSet1.append();
        // Must match kProductColumns position by position, as the loop below pairs them by index:
        // values[6] is XSSL and goes to the field XSSL. The sums pass through n, so 0 becomes a
        // null value while 12.5 stays and is shown as 12.50. XSMLL and KCSL are stored as they
        // come, so their zeros are not blanked.
        const QVariant values[] = {p.SPBM,    p.SPMC,    p.SX01,    p.SX02,    p.SX03,    p.JLDW,
                                   n(p.XSSL), n(p.XSJE), n(p.THSL), n(p.THJE), n(p.SXSL), n(p.SXJE),
                                   n(p.XSCB), n(p.XSML), p.XSMLL,   p.KCSL};
        for (int c = 0; c < int(std::size(values)); ++c)
            ClientDataSet1.setValue(QLatin1String(kProductColumns[c].field), values[c]);
        ClientDataSet1.post();
    }
    ClientDataSet1.acceptChanges();

    // Painting is held back while the cells are replaced and switched on again after the loop.
    DBGridEh1->setUpdatesEnabled(false);
    // The rows must exist before setItem can place anything in them. A shorter result than last
    // time also drops the surplus rows here.
    DBGridEh1->setRowCount(ClientDataSet1.recordCount());
    for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next())
        for (int c = 0; c < int(std::size(kProductColumns)); ++c) {
            const QString field = QLatin1String(kProductColumns[c].field);
            // recNo() counts from 1 and table rows from 0, so the first record lands in row 0. The
            // table takes ownership of each new item and deletes the one it replaces, so repeated
            // 汇总 runs do not pile up items.
            DBGridEh1->setItem(
                ClientDataSet1.recNo() - 1, c,
                new QTableWidgetItem(fields.displayText(field, ClientDataSet1.value(field))));
        }
    // The loop leaves the dataset past its last record; this puts it back on the first, in line
    // with the cell selected below.
    ClientDataSet1.first();
    DBGridEh1->setUpdatesEnabled(true);
    DBGridEh1->setCurrentCell(0, 0);
}

// Prints in landscape, as the handover list does; the bill list of TFormXS202 goes out in
// portrait.
void TFormXS203::tbPrintClick() {
    printList(this, ClientDataSet1, true);
}

void TFormXS203::tbDCClick() {
    exportList(this, ClientDataSet1);
}
