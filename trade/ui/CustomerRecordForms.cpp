/*
 * Shows what is on record for one customer in three read-only windows: overdue items, consumption
 * and optometry bills. Each constructor builds its grid, queries through CustomerRecords on the
 * main connection and fills the cells, so a window is complete before it is run. The overdue
 * window also serves as a gate for a sale, through its static Check. The consumption window keeps
 * its loaded rows in record_, because moving through the upper grid looks up the bill whose lines
 * go in the lower one.
 */
#include "trade/ui/CustomerRecordForms.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* makeGrid(QWidget* owner, const QString& name, const QStringList& titles) {
    auto* grid = new QTableWidget(owner);
    grid->setObjectName(name);
    // The columns must exist before the labels are set, since labels are applied only to columns
    // the table already has.
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// Null gives an empty cell while zero is written out: 0 becomes \"0.00\" and 12.5 becomes
// \"12.50\".
QString amount(const QVariant& v) {
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

// The table takes ownership of the new item. The cell must already exist, so callers set the row
// count first.
void put(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

// ---- overdue items ----------------------------------------------------------------------------

TFormCX_CQWFKJL::TFormCX_CQWFKJL(QWidget* owner, const QString& customerName,
                                 const QString& customerCode)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FormCX_CQWFKJL"));
    setWindowTitle(QStringLiteral("客户超期未付款记录-") + customerName);
    DBGridEh1 =
        makeGrid(this, QStringLiteral("DBGridEh1"),
                 {QStringLiteral("单据日期"), QStringLiteral("单据类型"),
                  QStringLiteral("单据编号"), QStringLiteral("摘要"), QStringLiteral("应结算"),
                  QStringLiteral("已结算"), QStringLiteral("未结算"), QStringLiteral("结算期至"),
                  QStringLiteral("部门"), QStringLiteral("经办人"), QStringLiteral("备注")});
    btOK = new QPushButton(QStringLiteral("继续销售(&O)"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("停止销售(&C)"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The rows are kept in the member so that Check can tell through hasRows() whether there is
    // anything to show.
    rows_ = CustomerRecords::overdueItems(TFormDM::Instance().MainConnection, customerCode);
    if (rows_.isEmpty())
        return;
    // With the continue button hidden the user can only stop the sale or close the window, and
    // both count as a rejection.
    if (TFormDM::DenyOther(nullptr, QStringLiteral("CQWFKKHXS"), false))
        btOK->hide();
    const int n = int(rows_.size());
    // One row more than there are items, for the sums: three items fill rows 0 to 2, and row 3
    // holds the totals. With open amounts of 100, 50 and 25.5 its column 6 reads \"175.50\".
    DBGridEh1->setRowCount(n + 1);
    double yjs = 0, ejs = 0, wjs = 0;
    for (int r = 0; r < n; ++r) {
        const CustomerRecords::OverdueRow& row = rows_[r];
        // The order has to follow the titles given to makeGrid, as cells are placed by position
        // alone.
        const QStringList cells{row.RQ,          row.LX,          row.ID,          row.ZY,
                                amount(row.YJS), amount(row.EJS), amount(row.WJS), row.JSQZ,
                                row.BMMC,        row.JBRMC,       row.BZ};
        for (int c = 0; c < cells.size(); ++c)
            put(DBGridEh1, r, c, cells[c]);
        yjs += row.YJS;
        ejs += row.EJS;
        wjs += row.WJS;
    }
    // The footer: the row count under the number and the three sums.
    put(DBGridEh1, n, 2, QString::number(n));
    put(DBGridEh1, n, 4, amount(yjs));
    put(DBGridEh1, n, 5, amount(ejs));
    put(DBGridEh1, n, 6, amount(wjs));
    DBGridEh1->selectRow(0);
}

// True means the sale may go on. A customer with nothing overdue gets true without seeing a
// window; otherwise only the continue button gives true, and closing the window counts as
// stopping.
bool TFormCX_CQWFKJL::Check(QWidget* owner, const QString& customerName,
                            const QString& customerCode) {
    TFormCX_CQWFKJL form(owner, customerName, customerCode);
    if (!form.hasRows())
        return true;
    return Prompt::instance().runModal(&form) == QDialog::Accepted;
}

// ---- consumption record -----------------------------------------------------------------------

TFormCX_XFJL::TFormCX_XFJL(QWidget* owner, const QString& customerCode) : QDialog(owner) {
    setObjectName(QStringLiteral("FormCX_XFJL"));
    setWindowTitle(QStringLiteral("客户消费记录"));
    Label_XF = new QLabel(this);
    Label_XF->setObjectName(QStringLiteral("Label_XF"));
    DBGridEh1 = makeGrid(this, QStringLiteral("DBGridEh1"),
                         {QStringLiteral("单据日期"), QStringLiteral("单据类型"),
                          QStringLiteral("单据编号"), QStringLiteral("消费情况|总数量"),
                          QStringLiteral("消费情况|应结算"), QStringLiteral("消费情况|已结算"),
                          QStringLiteral("消费情况|未结算"), QStringLiteral("积分情况|本次积分"),
                          QStringLiteral("积分情况|兑现积分"), QStringLiteral("充值情况|充值金额"),
                          QStringLiteral("充值情况|消费金额"), QStringLiteral("部门"),
                          QStringLiteral("经办人"), QStringLiteral("备注")});
    // These fourteen titles pair by position with the field list in ClientDataSet1AfterScroll, so
    // a column added or moved here must change there too.
    DBGridEh2 = makeGrid(this, QStringLiteral("DBGridEh2"),
                         {QStringLiteral("序号"), QStringLiteral("商品编码"),
                          QStringLiteral("商品名称"), AttrLabel1, AttrLabel2, AttrLabel3,
                          QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("原价"),
                          QStringLiteral("折扣(%)"), QStringLiteral("单价"), QStringLiteral("金额"),
                          QStringLiteral("税额"), QStringLiteral("价税合计")});
    Label_JF = new QLabel(this);
    Label_JF->setObjectName(QStringLiteral("Label_JF"));
    Label_CZ = new QLabel(this);
    Label_CZ->setObjectName(QStringLiteral("Label_CZ"));
    QFont fixed(QStringLiteral("monospace"));
    for (QLabel* l : {Label_XF, Label_JF, Label_CZ})
        l->setFont(fixed);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(Label_JF);
    boxes->addWidget(Label_CZ);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_XF);
    layout->addWidget(DBGridEh1, 2);
    layout->addWidget(DBGridEh2, 1);
    layout->addLayout(boxes);

    // The table row number serves later as the index into record_.rows, so the grid must keep the
    // order of the loaded rows; sorting it would show another bill's lines.
    record_ = CustomerRecords::consumption(TFormDM::Instance().MainConnection, customerCode);
    DBGridEh1->setRowCount(int(record_.rows.size()));
    for (int r = 0; r < record_.rows.size(); ++r) {
        const CustomerRecords::ConsumptionRow& row = record_.rows[r];
        const QStringList cells{row.RQ,           row.LX,
                                row.ID,           amount(row.ZSL),
                                amount(row.YJS),  amount(row.EJS),
                                amount(row.WJS),  amount(row.BCJF),
                                amount(row.DXJF), amount(row.CZJE),
                                amount(row.CZXF), row.BMMC,
                                row.JBRMC,        row.BZ};
        for (int c = 0; c < cells.size(); ++c) {
            // The item must be put in place before it can be coloured, because item() gives null
            // for a cell that has none. An open row turns red across all its cells.
            put(DBGridEh1, r, c, cells[c]);
            if (row.open())
                DBGridEh1->item(r, c)->setForeground(Qt::red);
        }
    }
    Label_XF->setText(record_.spending);
    Label_JF->setText(record_.points.join(QLatin1Char('\n')));
    Label_CZ->setText(record_.storedValue.join(QLatin1Char('\n')));
    // Connected only after the upper grid is filled, so filling it sets off no line queries.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this,
            [this] { ClientDataSet1AfterScroll(); });
    DBGridEh1->selectRow(0);
    // With no rows, selecting row 0 changes no current cell and sends no signal, so the handler is
    // also called directly. A second run for the same row does no harm, as it rebuilds the lower
    // grid from nothing.
    ClientDataSet1AfterScroll();
}

// Loads the lines of the bill in the current upper row. The lower grid is emptied first, so every
// early exit leaves it blank and not with the previous bill's lines.
void TFormCX_XFJL::ClientDataSet1AfterScroll() {
    DBGridEh2->setRowCount(0);
    const int r = DBGridEh1->currentRow();
    // Covers both an empty record, where the current row is -1, and a row index beyond the loaded
    // rows.
    if (r < 0 || r >= record_.rows.size())
        return;
    // The query depends on the bill type in LX; a type that yields no SQL has no lines to show,
    // and the grid stays empty.
    const QString sql = CustomerRecords::linesSql(record_.rows[r].LX);
    if (sql.isEmpty())
        return;
    try {
        Dataset lines(&TFormDM::Instance().MainConnection);
        lines.open(sql, {record_.rows[r].ID});
        // The row count is set only after the query has opened, so a failing query leaves the grid
        // without rows.
        DBGridEh2->setRowCount(lines.recordCount());
        static const char* const fields[] = {"XH", "SPBM", "SPMC", "SX01", "SX02", "SX03", "JLDW",
                                             "SL", "YJ",   "ZK",   "DJ",   "JE",   "SE",   "HJ"};
        for (int l = 0; l < lines.recordCount(); ++l)
            for (int c = 0; c < int(std::size(fields)); ++c)
                put(DBGridEh2, l, c, lines.valueAt(l, QLatin1String(fields[c])).toString());
    } catch (const DbError&) {
        // A record window shows what it can read.
    }
}

// ---- optometry record -------------------------------------------------------------------------

TFormCX_YGJL::TFormCX_YGJL(QWidget* owner, const QString& customerCode) : QDialog(owner) {
    setObjectName(QStringLiteral("FormCX_YGJL"));
    setWindowTitle(QStringLiteral("客户验光制镜记录"));
    // One table drives both the titles and the cell lookup, so a column is added or moved by
    // changing a single entry.
    static const std::pair<const char*, const char*> columns[] = {
        {"RQ", "单据日期"},  {"ID", "单据编号"},   {"LX", "眼镜类型"},   {"YGSMC", "验光师"},
        {"ZJSMC", "制镜师"}, {"JGZT", "加工状态"}, {"QJZT", "取镜状态"}, {"BMMC", "部门"},
        {"ZDR", "制单人"},   {"SHR", "审核人"},    {"BZ", "备注"}};
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromUtf8(c.second);
    DBGridEh1 = makeGrid(this, QStringLiteral("DBGridEh1"), titles);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    Connection& conn = TFormDM::Instance().MainConnection;
    // Asked before the query is run; when the answer is no, the window still opens, with its
    // titles and no rows.
    if (!CustomerRecords::hasOptometryBills(conn))
        return;
    Dataset bills(&conn);
    bills.open(CustomerRecords::optometrySql(), {customerCode});
    DBGridEh1->setRowCount(bills.recordCount());
    // A field that the result lacks is passed over, which leaves its column blank under its title
    // while the other columns fill as usual.
    for (int r = 0; r < bills.recordCount(); ++r)
        for (int c = 0; c < int(std::size(columns)); ++c)
            if (bills.hasField(QLatin1String(columns[c].first)))
                put(DBGridEh1, r, c, bills.valueAt(r, QLatin1String(columns[c].first)).toString());
}
