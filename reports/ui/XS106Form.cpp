/*
 * Lists products on the left and the sales flow of the chosen one in the inherited grid. Typing in
 * the filter box reopens SQL_BM_SP and rebuilds the product columns; a double-click there starts
 * the inherited summary. The product passes from list to query through product_: summaryAllowed
 * stores the current row's code and summarise uses it, so the first has to run before the second.
 */
#include "reports/ui/XS106Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/SalesAnalyses.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

ReportSpec XS106Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("商品销售流向表");
    s.condition = false;
    s.departmentFilter = false;
    s.codeField = QStringLiteral("ID");
    s.order = QStringLiteral("RQ desc,ID desc");
    s.timedTexts = true;
    s.pageHeader = false;
    s.landscape = true;
    s.titleCentred = true;
    return s;
}

} // namespace

// SQL_BM_SP is bound to the main connection for the form's whole life, independently of the
// connection that summarise is given.
TFormXS106::TFormXS106(QWidget* owner)
    : ReportForm(owner, XS106Spec()), SQL_BM_SP(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormXS106"));
    // The inherited grid gives up the object name "DBGridEh1" to the product list below. In code
    // the member DBGridEh1 still means the flow grid, so name and member differ here.
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh2"));
    addFilterWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    addFilterWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    addFilterWidget(Edit_FilterContent);

    ProductGrid = new DBGrid(this);
    ProductGrid->setObjectName(QStringLiteral("DBGridEh1"));
    ProductGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProductGrid->setToolTip(QStringLiteral("双击查询"));
    ProductGrid->setMaximumWidth(420);
    addLeftPane(ProductGrid);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormXS106::Edit_FilterContentChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            &TFormXS106::ComboBox_FilterItemsChange);
    connect(ProductGrid, &QAbstractItemView::doubleClicked, this, &ReportForm::tbHZClick);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // A title click before there is a result is ignored, as there are no rows to sort.
        if (ClientDataSet1.isOpen())
            DMWindows::SortQueryByColumn(ClientDataSet1, DBGridEh1, c, true);
    });
}

void TFormXS106::FormCreate() {
    ReportForm::FormCreate();
    // Set after the base call, so that 1 January of ServerDate's year is the start date that
    // stays; the end date is left as the base made it.
    DateTimePicker1->setDate(QDate(ServerDate.year(), 1, 1));
    {
        // Filling the box would emit currentIndexChanged and run ComboBox_FilterItemsChange. It is
        // blocked, and the list is opened once by the call below, when a search column is already
        // there.
        const QSignalBlocker block(ComboBox_FilterItems);
        FillProductSearchFields(ComboBox_FilterItems, false);
    }
    Edit_FilterContentChange();
}

void TFormXS106::FormClose() {
    SQL_BM_SP.close();
    ReportForm::FormClose();
}

void TFormXS106::Edit_FilterContentChange() {
    // Runs on every change of the filter text. A database error is shown and the method returns
    // before the grid is touched.
    try {
        OpenProductList(ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), SQL_BM_SP,
                        0);
        TFormDM::ApplyFieldFormats(SQL_BM_SP);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    DatasetFields& f = DatasetFields::of(SQL_BM_SP);
    ProductGrid->beginUpdate();
    ProductGrid->setDataset(&SQL_BM_SP);
    ProductGrid->clearColumns();
    // An empty caption means that the title comes from the field itself, as for SX01 to SX03. A
    // name the query did not return is skipped, so the grid can have fewer than seven columns.
    const QList<QPair<QString, QString>> columns{
        {QStringLiteral("BM"), QStringLiteral("商品编码")},
        {QStringLiteral("MC"), QStringLiteral("商品名称")},
        {QStringLiteral("SX01"), QString()},
        {QStringLiteral("SX02"), QString()},
        {QStringLiteral("SX03"), QString()},
        {QStringLiteral("JLDW"), QStringLiteral("单位")},
        {QStringLiteral("HWBH"), QStringLiteral("货位编号")}};
    for (const auto& [name, caption] : columns)
        if (f.field(name))
            ProductGrid->addColumn(name, caption.isEmpty() ? f.caption(name) : caption, 80);
    ProductGrid->endUpdate();
}

void TFormXS106::ComboBox_FilterItemsChange() {
    // Another column starts a new search.
    Edit_FilterContent->clear();
}

bool TFormXS106::summaryAllowed() {
    // A closed or empty list gives an empty code, and the summary is then refused.
    product_ = SQL_BM_SP.isOpen() && !SQL_BM_SP.isEmpty() ? SQL_BM_SP.asString(QStringLiteral("BM"))
                                                          : QString();
    return !product_.isEmpty();
}

QList<ReportSummary::Field> TFormXS106::fields() const {
    return SalesAnalyses::FlowFields();
}

ReportSummary::Table TFormXS106::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    return SalesAnalyses::ProductFlow(conn, filter, product_);
}
