/*
 * Analyses the sales of one supplier at a time. The list on the left is reloaded as the search
 * text changes, and a double-click there starts the frame's summary. That asks summaryAllowed
 * first, which stores the supplier of the list's current row; summarise then reads the stored
 * code, and afterSummary puts the quantity filter back on the new result. The stored name also
 * answers a print variable.
 */
#include "reports/ui/XS104Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/SalesAnalyses.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

ReportSpec XS104Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("供货商销售分析表");
    s.reportCode = QStringLiteral("XS104");
    s.departmentLabel = QStringLiteral("部    门：");
    s.condition = false;
    s.rankings = {{QStringLiteral("销售数量排行榜"), QStringLiteral("XSSL")},
                  {QStringLiteral("销售金额排行榜"), QStringLiteral("XSJE")},
                  {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                  {QStringLiteral("不使用排行榜功能"), QStringLiteral("SPBM")}};
    s.codeField = QStringLiteral("SPBM");
    s.timedTexts = true;
    s.pictures = true;
    s.headerWord = QStringLiteral("销售日期:");
    s.landscape = true;
    s.titleCentred = true;
    s.costColumns = QStringLiteral("[RKSL][RKJE]");
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期")};
    return s;
}

} // namespace

// The base constructor has to run first, since the main grid is used below without a null check.
// Both lookup datasets get the main connection here but are not opened before FormCreate.
TFormXS104::TFormXS104(QWidget* owner)
    : ReportForm(owner, XS104Spec()), SQL_BM_WLDW(&TFormDM::Instance().MainConnection),
      SQL_BM_JSFS(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormXS104"));
    DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例(片) "));

    addFilterWidget(new QLabel(QStringLiteral("结算方式："), this));
    DBLookupComboBox_JSFS = new QComboBox(this);
    DBLookupComboBox_JSFS->setObjectName(QStringLiteral("DBLookupComboBox_JSFS"));
    addFilterWidget(DBLookupComboBox_JSFS);
    CheckBox1 = new QCheckBox(QStringLiteral("不显示销售数量零的商品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormXS104::CheckBox1Click);
    addFilterWidget(CheckBox1);

    // The supplier list with its search.
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("过    滤："), left));
    ComboBox_FilterItems = new QComboBox(left);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    search->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(left);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    search->addWidget(Edit_FilterContent, 1);
    column->addLayout(search);
    DBGridEh_Left = new DBGrid(left);
    DBGridEh_Left->setObjectName(QStringLiteral("DBGridEh_Left"));
    // A double-click is the summary command in this list, so it must not start a cell editor.
    DBGridEh_Left->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_Left->setToolTip(QStringLiteral("双击汇总"));
    column->addWidget(DBGridEh_Left, 1);
    left->setMaximumWidth(300);
    addLeftPane(left);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormXS104::Edit_FilterContentChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            &TFormXS104::ComboBox_FilterItemsChange);
    connect(DBGridEh_Left, &QAbstractItemView::doubleClicked, this, &ReportForm::tbHZClick);
}

void TFormXS104::FormCreate() {
    ReportForm::FormCreate();
    // Set after the base call, so that a preset made there can't overwrite it. A server date in
    // August gives the first of January of that year.
    DateTimePicker1->setDate(QDate(ServerDate.year(), 1, 1));
    {
        // Filling the combo changes its index; unblocked, that would run
        // ComboBox_FilterItemsChange while the window is still being set up.
        const QSignalBlocker block(ComboBox_FilterItems);
        FillPartnerSearchFields(ComboBox_FilterItems, 1);
    }
    try {
        SQL_BM_JSFS.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));
        // Added only once the query has opened. If it fails, the combo stays empty and summarise
        // falls back to the same % that this entry carries.
        DBLookupComboBox_JSFS->addItem(QStringLiteral("全部"), QStringLiteral("%"));
        for (int r = 0; r < SQL_BM_JSFS.recordCount(); ++r)
            DBLookupComboBox_JSFS->addItem(SQL_BM_JSFS.valueAt(r, QStringLiteral("MC")).toString(),
                                           SQL_BM_JSFS.valueAt(r, QStringLiteral("BM")));
        DBLookupComboBox_JSFS->setCurrentIndex(0);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // The first load of the supplier list is asked for here, and it runs even when the lookup
    // above has failed.
    Edit_FilterContentChange();
}

void TFormXS104::FormClose() {
    SQL_BM_WLDW.close();
    SQL_BM_JSFS.close();
    ReportForm::FormClose();
}

// Runs at each change of the search text. On a database error it returns before the grid is
// touched, so the columns stay as they were.
void TFormXS104::Edit_FilterContentChange() {
    try {
        OpenPartnerList(ComboBox_FilterItems->currentText(), Edit_FilterContent->text(),
                        SQL_BM_WLDW, 1);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    DatasetFields& f = DatasetFields::of(SQL_BM_WLDW);
    DBGridEh_Left->beginUpdate();
    DBGridEh_Left->setDataset(&SQL_BM_WLDW);
    DBGridEh_Left->clearColumns();
    if (f.field(QStringLiteral("BM"))) {
        DBGridEh_Left->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 15 * 8);
        DBGridEh_Left->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 60 * 4);
    }
    DBGridEh_Left->endUpdate();
}

// Clearing a filled box emits textChanged and so reloads the list; a box that is already empty
// emits nothing.
void TFormXS104::ComboBox_FilterItemsChange() {
    // Another column starts a new search.
    Edit_FilterContent->clear();
}

// Filters the result already in memory, without a new query: when ticked, a product with XSSL 0
// disappears and one with 3 stays. Before the first summary there is nothing open to filter.
void TFormXS104::CheckBox1Click() {
    if (!ClientDataSet1.isOpen())
        return;
    if (CheckBox1->isChecked())
        ClientDataSet1.setFilter(QStringLiteral("XSSL>0"));
    else
        ClientDataSet1.clearFilter();
    ClientDataSet1.first();
}

bool TFormXS104::summaryAllowed() {
    // Emptied first, so that the supplier of an earlier run can't pass the check below when the
    // list is closed or empty.
    supplier_.clear();
    supplierName_.clear();
    if (SQL_BM_WLDW.isOpen() && !SQL_BM_WLDW.isEmpty()) {
        supplier_ = SQL_BM_WLDW.asString(QStringLiteral("BM"));
        supplierName_ = SQL_BM_WLDW.asString(QStringLiteral("MC"));
    }
    if (supplier_.isEmpty()) {
        MsgBox(this, QStringLiteral("请选择供货商！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
        return false;
    }
    return true;
}

// The box may have been ticked before this summary, so its filter is applied again to the fresh
// result.
void TFormXS104::afterSummary() {
    CheckBox1Click();
}

// The name was taken when the summary started, so moving to another row of the list doesn't change
// it.
std::optional<QString> TFormXS104::ownVariable(const QString& name) const {
    if (name == QStringLiteral("供货商"))
        return supplierName_;
    return std::nullopt;
}

QList<ReportSummary::Field> TFormXS104::fields() const {
    return SalesAnalyses::SupplierFields();
}

ReportSummary::Table TFormXS104::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    const QVariant method = DBLookupComboBox_JSFS->currentData();
    return SalesAnalyses::SupplierSales(conn, filter, supplier_,
                                        method.isValid() ? method.toString() : QStringLiteral("%"));
}
