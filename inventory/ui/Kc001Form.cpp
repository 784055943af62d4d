/*
 * Lists the stock of a department and category, with totals, and opens related windows for the
 * current row. FormCreate prepares grid, boxes and category tree; tbHZClick then turns the
 * selections into a request, loads SQL_KC and sets totals_ and printTitle_, which the footers and
 * the printout read later. Selecting a category, a saved stock correction and a deletion run the
 * same query again. Row commands first call readCurrent, which copies the row's product and
 * department into members for the window they open.
 */
#include "inventory/ui/Kc001Form.h"

#include "inventory/ui/CX_TZForm.h"
#include "inventory/ui/KC_KCTZForm.h"
#include "masterdata/ui/Kc006Form.h"
#include "masterdata/ui/ProductHistoryForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/BillDialog.h"
#include "trade/ui/XS_BHDForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kTip = QStringLiteral("提示：");

// An entry with an empty title gets its caption at run time from attributeTitle, numbered by the
// last digit of the field: SX03 asks for attribute 3.
struct Column {
    const char* field;
    const char* title; // "" for an attribute caption
    int width;
};
const Column kColumns[] = {
    {"BM", "商品编码", 100},  {"TM", "商品条码", 100},  {"MC", "商品名称", 150},
    {"SX01", "", 70},         {"SX02", "", 70},         {"SX03", "", 70},
    {"SX04", "", 70},         {"JLDW", "单位", 40},     {"KCSL", "库存数量", 80},
    {"CBJJ", "成本均价", 80}, {"KCJE", "库存金额", 90}, {"PFJ", "批发价", 90},
    {"LSJ", "零售价", 90},    {"HYJ", "会员价", 90},    {"BMMC", "部门", 90},
    {"HWBH", "货位编号", 80},
};

// A zero total gives blank text, so an empty list shows no row of zeros.
QString footerText(double value, int decimals) {
    return value == 0 ? QString() : TFormDM::FormatNumber(12, decimals, true, value).trimmed();
}

} // namespace

TFormKc001::TFormKc001(QWidget* owner)
    : MdiChildForm(owner), SQL_KC(FormDM ? &FormDM->MainConnection : nullptr),
      SQL_BM(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormKc001"));
    setWindowTitle(QStringLiteral("商品库存明细表"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    addToolButtons<TFormKc001>(this, tools,
                               {{"tbHZ", "汇总[&H]", &TFormKc001::tbHZClick},
                                {"tbTZ", "台帐[&T]", &TFormKc001::tbTZClick},
                                {"tbBH", "补货[&B]", &TFormKc001::tbBHClick},
                                {"tbDelete", "删除[&D]", &TFormKc001::tbDeleteClick},
                                {"tbDC", "导出[&O]", &TFormKc001::tbDCClick},
                                {"tbPrint", "打印[&P]", &TFormKc001::tbPrintClick},
                                {"tbPrintFormat", "格式[&G]", &TFormKc001::tbPrintFormatClick},
                                {"tbBL", "表栏[&B]", &TFormKc001::tbBLClick},
                                {"tbExit", "退出[&E]", &TFormKc001::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    bar->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    bar->addWidget(Edit_FilterContent);
    bar->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(120);
    bar->addWidget(DBLookupComboboxEh_BM);
    bar->addWidget(new QLabel(QStringLiteral("显示类型："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position in this list is sent as the request's displayType, so the order must follow the
    // values of StockList; NonZeroQuantity below is used directly as an index. Neither this box
    // nor the department box starts a query: a new choice counts at the next one.
    ComboBox1->addItems({QStringLiteral("显示全部商品"), QStringLiteral("不显示数量为零商品"),
                         QStringLiteral("仅显示数量为零商品"), QStringLiteral("仅显示数量为负商品"),
                         QStringLiteral("仅显示数量为零,金额不为零商品"),
                         QStringLiteral("仅显示金额为零,数量不为零商品")});
    ComboBox1->setCurrentIndex(StockList::NonZeroQuantity);
    bar->addWidget(ComboBox1);
    bar->addStretch();
    root->addLayout(bar);

    auto* split = new QSplitter(this);
    tv_lb = new QTreeWidget(split);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    split->addWidget(tv_lb);
    DBGridEh1 = new DBGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例(片) "));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 4);
    root->addWidget(split, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("采购记录(&J)"), this, &TFormKc001::RKJLClick);
    PopupMenu1->addAction(QStringLiteral("销售记录(&X)"), this, &TFormKc001::XSJLClick);
    PopupMenu1->addAction(QStringLiteral("库存分布(&F)"), this, &TFormKc001::KCFBClick);
    PopupMenu1->addAction(QStringLiteral("库存调整(&T)"), this, &TFormKc001::KCTZClick);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->mapToGlobal(at)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKc001::DBGridEh1DblClick);
    // Sorting needs an open dataset, and the header can be clicked before the first query.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (SQL_KC.isOpen())
            DMWindows::SortQueryByColumn(SQL_KC, DBGridEh1, c);
    });
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TFormKc001::tv_lbChange);
    connect(tv_lb, &QTreeWidget::itemClicked, this, &TFormKc001::tv_lbClick);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            &TFormKc001::ComboBox_FilterItemsChange);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormKc001::Edit_FilterContentChange);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The window is an MDI child, so the shortcut is limited to focus inside it; with a
    // window-wide context, Escape pressed in a sibling could reach it as well.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFormKc001::tbExitClick);
    setKeyPreview(true);
}

TFormKc001::~TFormKc001() {
    // Child widgets are deleted by the base destructor, after this class's datasets and other
    // members are gone. A signal sent by the tree or a box at that point would run a handler on
    // destroyed members.
    DisconnectChildren(this);
}

void TFormKc001::FormCreate() {
    // Held during the whole setup, because building the tree can change its current item and
    // tv_lbChange would then query at once. The list therefore stays closed until the operator
    // asks for it.
    building_ = true;
    DBGridEh1->beginUpdate();
    for (const Column& c : kColumns) {
        const QString field = QLatin1String(c.field);
        const QString title =
            *c.title ? QString::fromUtf8(c.title) : attributeTitle(field.right(1).toInt());
        const int i = DBGridEh1->addColumn(field, title, c.width);
        if (field == QLatin1String("TM"))
            DBGridEh1->column(i).visible = false;
        if (field == QLatin1String("JLDW"))
            DBGridEh1->column(i).titleAlignment = Qt::AlignCenter;
    }
    DBGridEh1->endUpdate();
    // Counts from the left of kColumns, so code and barcode are the frozen pair, although the
    // barcode starts hidden.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setDataset(&SQL_KC);
    // Applied once the columns exist and have their defaults, so the layout can override them.
    // tbBLClick edits under the same name.
    DMWindows::ApplyGridLayout(DBGridEh1, objectName(), QString());
    format_.resolve(QStringLiteral("KC001"));
    // A failed department list is reported but does not stop the window from opening.
    try {
        StockReportForm::FillDepartments(DBLookupComboboxEh_BM, SQL_BM);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    {
        // Keeps ComboBox_FilterItemsChange from running while the entries are being added.
        const QSignalBlocker block(ComboBox_FilterItems);
        FillProductSearchFields(ComboBox_FilterItems, true);
        ComboBox_FilterItems->setCurrentIndex(0);
    }
    BuildCategoryTree(tv_lb, QStringLiteral("%"), QStringLiteral("商品类别"), QStringLiteral("*"),
                      true, false, QStringLiteral("BM_SPLB"), QString());
    building_ = false;
}

void TFormKc001::FormClose() {
    SQL_KC.close();
    SQL_BM.close();
}

// Reads the controls as they stand now. No selected node and a node without a code both become
// "%", so the category is never sent empty.
StockList::Request TFormKc001::request() const {
    StockList::Request r;
    r.department = StockReportForm::KeyOf(DBLookupComboboxEh_BM);
    const QTreeWidgetItem* node = tv_lb->currentItem();
    r.category = node ? node->data(0, Qt::UserRole).toString() : QStringLiteral("%");
    if (r.category.isEmpty())
        r.category = QStringLiteral("%");
    r.displayType = ComboBox1->currentIndex();
    return r;
}

// Runs in a fixed order: load, add the department names, total, restore the filter, show the
// footers. Totals are taken before the filter text is applied again, and typing a filter later
// does not recompute them.
void TFormKc001::tbHZClick() {
    const StockList::Request r = request();
    try {
        WaitCursor wait;
        {
            // The inner block ends the freeze before the totals are made. It also ends on an
            // exception, as does the wait cursor, so both are gone when the warning appears.
            ControlsDisabled frozen(SQL_KC);
            StockList::Open(SQL_KC, r);
            TFormDM::ApplyFieldFormats(SQL_KC);
            DatasetFields& f = DatasetFields::of(SQL_KC);
            // The department's plain name beside its code.
            QHash<QString, QString> names;
            for (int i = 0; i < SQL_BM.recordCount(); ++i)
                names.insert(SQL_BM.valueAt(i, QStringLiteral("BM")).toString(),
                             SQL_BM.valueAt(i, QStringLiteral("MZ")).toString());
            f.define(QStringLiteral("BMMC"), FieldKind::String).displayLabel =
                QStringLiteral("部门");
            // The column is not part of the query result: its type and label are defined first,
            // then it is added, and only after that can its index be asked for.
            SQL_KC.addField(QStringLiteral("BMMC"));
            const int bm = SQL_KC.fieldIndex(QStringLiteral("BMBM"));
            const int mc = SQL_KC.fieldIndex(QStringLiteral("BMMC"));
            for (int i = 0; i < SQL_KC.recordCount(); ++i) {
                const QString code = SQL_KC.valueAt(i, bm).toString();
                SQL_KC.setValueAt(i, mc,
                                  names.contains(code) ? names.value(code)
                                                       : TFormDM::LookupName("BM_BM", code));
            }
            // Comes after the loop so that it takes in the names just written; the column is made
            // display-only last, when nothing more has to be stored in it.
            SQL_KC.acceptChanges();
            SQL_KC.setDisplayOnly(QStringLiteral("BMMC"));
        }
        shown_ = r;
        totals_ = StockList::Summarise(FormDM->MainConnection, SQL_KC, r, PriceDecimals);
        printTitle_ = StockList::PrintTitle(r, DBLookupComboboxEh_BM->currentText());
        SQL_KC.first();
    } catch (const DbError& e) {
        // A failed query leaves no half-prepared list: the dataset is closed and the totals reset,
        // so the footers go blank instead of showing the previous figures. Export and print then
        // return at once, since they test isOpen.
        SQL_KC.close();
        totals_ = StockList::Totals();
        Prompt::instance().warn(e.text());
    }
    // The filter box keeps its text across queries, but the fresh rows are unfiltered until it is
    // applied again. After a failure the handler returns by itself.
    if (!Edit_FilterContent->text().isEmpty())
        Edit_FilterContentChange();
    showFooters();
}

// Footers are fixed texts from totals_, not sums made by the grid. Under the price columns stand
// the wholesale, retail and member totals, not added-up unit prices. Columns are found by field
// name, so a changed column order does no harm, and a column not named here gets an empty footer.
void TFormKc001::showFooters() {
    DBGridEh1->beginUpdate();
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        DBGridColumn& c = DBGridEh1->column(i);
        c.footer = DBGridColumn::Footer::Text;
        c.footerText.clear();
        if (c.fieldName == QLatin1String("BM"))
            c.footerText = QStringLiteral("合  计");
        else if (c.fieldName == QLatin1String("MC"))
            c.footerText = StockList::ProductCountText(totals_.products);
        else if (c.fieldName == QLatin1String("KCSL"))
            c.footerText = footerText(totals_.quantity, QtyDecimals);
        else if (c.fieldName == QLatin1String("KCJE"))
            c.footerText = footerText(totals_.value, 2);
        else if (c.fieldName == QLatin1String("PFJ"))
            c.footerText = footerText(totals_.wholesale, 2);
        else if (c.fieldName == QLatin1String("LSJ"))
            c.footerText = footerText(totals_.retail, 2);
        else if (c.fieldName == QLatin1String("HYJ"))
            c.footerText = footerText(totals_.member, 2);
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

// Ignores selection changes made by code, during setup or while the tree is tagged as being
// filled; otherwise each could start a query.
void TFormKc001::tv_lbChange() {
    if (building_ || tv_lb->property("Tag").toInt() == ControlTag::Filling)
        return;
    tbHZClick();
}

void TFormKc001::tv_lbClick() {
    ExpandCategory(tv_lb, tv_lb, QString(), true, QStringLiteral("BM_SPLB"), QString());
}

void TFormKc001::ComboBox_FilterItemsChange() {
    // Clearing a non-empty box emits textChanged, so the old filter is lifted through
    // Edit_FilterContentChange; a box already empty emits nothing.
    Edit_FilterContent->clear();
}

void TFormKc001::Edit_FilterContentChange() {
    if (!SQL_KC.isOpen())
        return;
    OpenProductList(ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), SQL_KC, 1);
}

void TFormKc001::DBGridEh1DblClick() {
    if (SQL_KC.isOpen() && !SQL_KC.isEmpty())
        BillChoosers::instance().ShowPicture(SQL_KC.asString(QStringLiteral("BM")), QString());
}

// Returns false with no open list, no row or an empty product code, and callers must then stop,
// since the members may still hold an earlier row. The department name comes from the column that
// tbHZClick adds.
bool TFormKc001::readCurrent() {
    if (!SQL_KC.isOpen() || SQL_KC.isEmpty())
        return false;
    productCode_ = SQL_KC.asString(QStringLiteral("BM"));
    productName_ = SQL_KC.asString(QStringLiteral("MC"));
    deptCode_ = SQL_KC.asString(QStringLiteral("BMBM"));
    deptName_ = SQL_KC.asString(QStringLiteral("BMMC"));
    return !productCode_.isEmpty();
}

void TFormKc001::RKJLClick() {
    // Purchase records are closed to an operator who may not see costs; the sales records below
    // have no such test.
    if (HideCost || !readCurrent())
        return;
    TFormCX_RKJL w(this, productName_, productCode_, deptName_, deptCode_);
    Prompt::instance().runModal(&w);
}

void TFormKc001::XSJLClick() {
    if (!readCurrent())
        return;
    TFormCX_XSJL w(this, productName_, productCode_, deptName_, deptCode_);
    Prompt::instance().runModal(&w);
}

void TFormKc001::KCFBClick() {
    if (!readCurrent())
        return;
    TFormKc006 w(this, productCode_);
    Prompt::instance().runModal(&w);
}

void TFormKc001::KCTZClick() {
    // The row is tested before the right, so a click on an empty list ends silently without a
    // refusal message.
    if (!readCurrent() || TFormDM::DenyOther(this, QStringLiteral("KCTZ")))
        return;
    std::unique_ptr<TFormKC_KCTZ> dialog(
        TFormKC_KCTZ::CreateForStock(productName_, productCode_, deptName_, deptCode_));
    Prompt::instance().runModal(dialog.get());
    // The result has to be read before reset() destroys the dialog. The dialog is gone before the
    // list is loaded again.
    const bool saved = dialog->saved();
    dialog.reset();
    // The list never shows a row as it was before a saved correction.
    if (saved)
        tbHZClick();
}

void TFormKc001::tbTZClick() {
    // The right to the ledger is tested before the row is read. The window is not run modally and
    // its pointer is not kept, so this list stays usable beside it.
    if (!TFormCX_TZ::LedgerAllowed() || !readCurrent())
        return;
    TFormCX_TZ* ledger = TFormCX_TZ::OpenOnProduct(this, deptCode_, productCode_);
    Q_UNUSED(ledger);
}

void TFormKc001::tbBHClick() {
    const QString section = QStringLiteral("XSD");
    // The last replenishment order number is remembered between calls: read here, used to open the
    // form, and written back from lastNumber() after the dialog closes. Without a settings file
    // the number is empty and nothing is stored.
    const QString number =
        IniDefault ? IniDefault->readString(section, QStringLiteral("ID_BHD")) : QString();
    std::unique_ptr<BillDialog> dialog(TFormXS_BHD::CreateWithOrder(this, number, QString()));
    // No dialog means nothing was opened, and the remembered number stays as it was.
    if (!dialog)
        return;
    Prompt::instance().runModal(dialog.get());
    if (auto* bill = qobject_cast<TFormXS_BHD*>(dialog->form()); bill && IniDefault)
        IniDefault->writeString(section, QStringLiteral("ID_BHD"), bill->lastNumber());
}

void TFormKc001::tbDeleteClick() {
    // The same right as for a stock correction is asked for here.
    if (TFormDM::DenyOther(this, QStringLiteral("KCTZ")))
        return;
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (MsgBox(this, StockList::kDeleteQuestion, kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        // Only the department chosen in the box at this moment limits the deletion; category,
        // display type and filter text play no part.
        StockList::DeleteEmptyRows(FormDM->MainConnection,
                                   StockReportForm::KeyOf(DBLookupComboboxEh_BM));
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("删除成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    // No row that is gone stays on screen.
    if (SQL_KC.isOpen())
        tbHZClick();
}

void TFormKc001::tbDCClick() {
    if (!SQL_KC.isOpen())
        return;
    StockReportForm::Export(SQL_KC, windowTitle());
}

// Supplies values for names used in the print layout and gives nullopt for a name it does not
// know. Totals come from the last query with two decimals, so 1234.5 becomes "1234.50" and zero
// prints as "0.00", unlike the blank footers.
std::optional<QString> TFormKc001::reportValue(const QString& name) const {
    if (name == QStringLiteral("部门"))
        return DBLookupComboboxEh_BM->currentText().trimmed();
    if (name == QStringLiteral("截止日期"))
        return ServerDate.toString(QStringLiteral("yyyy-MM-dd"));
    const std::pair<const char*, double> totals[] = {{"库存合计", totals_.value},
                                                     {"批发合计", totals_.wholesale},
                                                     {"零售合计", totals_.retail},
                                                     {"会员合计", totals_.member}};
    for (const auto& [n, v] : totals)
        if (name == QString::fromUtf8(n))
            return QString::number(v, 'f', 2);
    return std::nullopt;
}

void TFormKc001::tbPrintClick() {
    if (!SQL_KC.isOpen())
        return;
    // The title was built when the list was loaded, so it describes the rows being printed even if
    // a box has changed since.
    StockReportForm::Print(
        this, format_, SQL_KC, [this](const QString& n) { return reportValue(n); }, printTitle_,
        QString(), QStringLiteral("制表日期:") + ServerDate.toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormKc001::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), QStringLiteral("KC001"));
    // The format is held in format_ since FormCreate, so it is resolved again for the next
    // printout to use the edited one.
    format_.resolve(QStringLiteral("KC001"));
}

void TFormKc001::tbBLClick() {
    DMWindows::EditGridLayout(DBGridEh1, objectName(), QString());
}

void TFormKc001::tbExitClick() {
    close();
}
