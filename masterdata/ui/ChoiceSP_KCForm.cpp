/*
 * Shows one department's stock as a read-only product list and gives the chosen codes back through
 * the caller's list. The constructor takes its parameters out of that list, works out which
 * columns must stay hidden and builds the grid. FormCreate, run right after it by CreateWithList,
 * applies the layout, fills the search fields and the category tree and ends with tv_lbChange.
 * ShowGoodsInfo does the reading: it copies the category and the search into stock_, which already
 * holds department and bill kind, and has stock_ open the page in the shared dataset query().
 */
#include "masterdata/ui/ChoiceSP_KCForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const QString kSection = QStringLiteral("FormChoiceSP_KC");
// The price fields that get hidden when the bill names its own price column. The purchase price JJ
// is not among them; it starts hidden through the column table below.
const QStringList kPrices = {QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                             QStringLiteral("P1"),  QStringLiteral("P2"),  QStringLiteral("P3"),
                             QStringLiteral("P4"),  QStringLiteral("P5")};

} // namespace

TFormChoiceSP_KC* TFormChoiceSP_KC::CreateWithList(QWidget* owner, QStringList& list) {
    auto* form = new TFormChoiceSP_KC(owner, list);
    form->FormCreate();
    return form;
}

TFormChoiceSP_KC::TFormChoiceSP_KC(QWidget* owner, QStringList& list)
    : PagedPickList(owner, kSection, PageSize2, QStringLiteral("[F1过滤][F2明细][F3商品类别]")) {
    setObjectName(QStringLiteral("FormChoiceSP_KC"));
    setWindowTitle(QStringLiteral("<<商品资料>>选择"));
    // value() gives an empty string past the end, so a shorter list is allowed. All parameters
    // must be read before the clear below, because the same list takes the chosen codes.
    stock_.dept = list.value(0);
    priceColumn_ = list.value(1).trimmed();
    stock_.billKind = list.value(2).trimmed();
    const bool single = list.value(3) == QLatin1String("0");
    const QString initial = list.value(4);
    list.clear();
    setChoice(&list, single);
    stock_.allowNegative = AllowNegativeStock;

    panel->addToolButton("tbChoice", "选中[&O]", [this] { tbChoiceClick(); });
    panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbHotKey", "热键[&H]", [this] { tbHotKeyClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    // Read-only: the navigator only moves.
    const auto actions = panel->DBNavigator1->actions();
    // Relies on the order of the navigator's actions: indexes 0 to 3 stay visible, the rest are
    // hidden.
    for (int i = 4; i < actions.size(); ++i)
        actions.at(i)->setVisible(false);
    ckDoubleClick->setVisible(false);
    panel->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panel->DBGrid1->setToolTip(QStringLiteral("双击或+ => 选中"));

    // This assigns while the price block below appends, so it has to come first. For an XSD bill,
    // an operator refused POS_SEE_KCSL and price column PFJ, the result is
    // "[SL][LSJ][HYJ][P1][P2][P3][P4][P5]".
    if (stock_.billKind == QLatin1String("XSD") &&
        TFormDM::DenyOther(nullptr, QStringLiteral("POS_SEE_KCSL"), false))
        extraHidden_ = QStringLiteral("[SL]");
    if (!priceColumn_.isEmpty()) {
        QString prices;
        // A price column outside kPrices, such as CBJJ, matches nothing here, so all eight prices
        // are listed as hidden.
        for (const QString& p : kPrices)
            if (p != priceColumn_)
                prices += QLatin1Char('[') + p + QLatin1Char(']');
        extraHidden_ += prices;
    }

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
        bool hidden;
    } columns[] = {{"XZ", "选择", 40, false},      {"BM", "商品编码", 110, false},
                   {"TM", "商品条码", 110, true},  {"MC", "商品名称", 160, false},
                   {"SX01", nullptr, 90, false},   {"SX02", nullptr, 90, false},
                   {"SX04", nullptr, 90, false},   {"SX05", nullptr, 90, false},
                   {"SX06", nullptr, 90, false},   {"QGD", "屈光度", 60, false},
                   {"SGD", "散光度", 60, false},   {"ZSL", "折射率", 60, false},
                   {"JLDW", "单位", 45, false},    {"SL", "数量", 70, false},
                   {"JJ", "进价", 60, true},       {"PFJ", "批发价", 60, false},
                   {"LSJ", "零售价", 60, false},   {"HYJ", "会员价", 60, false},
                   {"P1", "售价一", 60, true},     {"P2", "售价二", 60, true},
                   {"P3", "售价三", 60, true},     {"P4", "售价四", 60, true},
                   {"P5", "售价五", 60, true},     {"ZP_FLAG", "赠品", 40, false},
                   {"DZ_FLAG", "打折", 40, false}, {"JF_FLAG", "积分", 40, false},
                   {"YD_FLAG", "定制", 40, false}, {"HWBH", "货位编号", 70, true},
                   {"JP", "简拼", 80, false}};
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3,
                               &AttrLabel4, &AttrLabel5, &AttrLabel6};
    for (const auto& c : columns) {
        const QString field = QLatin1String(c.field);
        // A null title takes the attribute label by the digits of the field name: SX04 gives 4,
        // index 3, AttrLabel4. So a null title is allowed only for fields named SX01 to SX06;
        // another name would index outside the array.
        const QString title =
            c.title ? QString::fromUtf8(c.title) : *labels[field.mid(2).toInt() - 1];
        DBGridColumn& col = grid->column(grid->addColumn(field, title, c.width));
        col.visible = !c.hidden;
        col.readOnly = true;
        col.checkBox = field.endsWith(QLatin1String("_FLAG")) || field == QLatin1String("XZ");
        if (field == QLatin1String("ZSL"))
            col.displayFormat = QStringLiteral("0.000");
        if (field == QLatin1String("SL"))
            col.displayFormat = QStringLiteral("0.00");
    }
    grid->endUpdate();

    PopupMenu1 = new ProductRowMenu(this, panel->DBGrid1, query());

    // The initial text filters the first read without starting one of its own.
    if (!initial.isEmpty()) {
        Edit_FilterContent->setText(initial);
        initialPending_ = true;
    }
    resize(1100, 650);
}

TFormChoiceSP_KC::~TFormChoiceSP_KC() = default;

void TFormChoiceSP_KC::applyColumns() {
    DBGrid* grid = panel->DBGrid1;
    // The order matters: the layout first, then the overrides that must win over it, and
    // applyColumns last, once the visible flags are set.
    DMWindows::ApplyGridLayout(grid, kSection, extraHidden_);
    if (extraHidden_.contains(QLatin1String("[SL]")))
        grid->column(grid->indexOfField(QStringLiteral("SL"))).visible = false;
    if (singleChoice())
        grid->column(grid->indexOfField(QStringLiteral("XZ"))).visible = false;
    // Only the bill's price column and the retail price; the cost price shows as retail.
    const QString column = priceColumn_ == QLatin1String("CBJJ") ? QString() : priceColumn_;
    // PFJ gives "PFJ,LSJ"; an empty column or CBJJ gives just "LSJ". LSJ may also stand in
    // extraHidden_, so this call has to follow the layout.
    DMWindows::ShowPriceColumns(grid, column.isEmpty() ? QStringLiteral("LSJ")
                                                       : column + QStringLiteral(",LSJ"));
    grid->applyColumns();
}

void TFormChoiceSP_KC::FormCreate() {
    applyColumns();
    // Page size and search fields are set up before tv_lbChange, since ShowGoodsInfo reads both.
    loadPageSize();
    FillProductSearchFields(ComboBox_FilterItems, false);
    BuildCategoryTree(panel->tv, QStringLiteral("%"), QStringLiteral("商品类别"),
                      QStringLiteral("*"), true, false, QStringLiteral("BM_SPLB"), QString());
    if (panel->tv->topLevelItemCount() > 0)
        panel->selectQuietly(panel->tv->topLevelItem(0));
    // Called outright, so it also runs when the tree came out empty.
    tv_lbChange();
}

void TFormChoiceSP_KC::ShowGoodsInfo() {
    initialPending_ = false;
    const WaitCursor wait;
    stock_.categoryKey = categoryKey;
    stock_.search = ProductFilter(ComboBox_FilterItems->currentText(), Edit_FilterContent->text(),
                                  QStringLiteral("S"), false);
    Dataset& rows = query();
    // Taken before the branch, so an unpaged read takes it too, though only openPageAt uses it.
    const PageStart start = takePageStart();
    if (PageSize > 0)
        stock_.openPageAt(rows, PageSize, PageNo, start);
    else
        stock_.openPage(rows, 0, 1, PageCount, RecordCount);
    DatasetFields::of(rows).define(QStringLiteral("SL"), FieldKind::BCD);
    // XZ is the tick column. It is added to the rows after every read, starting as F, and has to
    // exist before showTicks runs.
    rows.addField(QStringLiteral("XZ"), QStringLiteral("F"));
    showTicks();
    rows.first();
    pageShown(stock_.countStatement());
    panel->syncGrid();
}

void TFormChoiceSP_KC::tbBLClick() {
    DBGrid* grid = panel->DBGrid1;
    DMWindows::EditGridLayout(grid, kSection, extraHidden_);
    // XZ is not part of extraHidden_, so it is hidden again here in case the layout dialog brought
    // it back.
    if (singleChoice()) {
        grid->column(grid->indexOfField(QStringLiteral("XZ"))).visible = false;
        grid->applyColumns();
    }
}

void TFormChoiceSP_KC::tv_lbClick() {
    // The table and the empty last argument match those given to BuildCategoryTree in FormCreate;
    // change them together.
    ExpandCategory(panel->tv, panel->tv, QString(), true, QStringLiteral("BM_SPLB"), QString());
}
