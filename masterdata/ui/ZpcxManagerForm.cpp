/*
 * Shows the products linked to one gift promotion scheme, or those outside it, and moves them
 * across. The scheme combo, the tab, the category node and the condition bar together shape one
 * query, which btHZClick alone builds and opens. Double click and the all button both gather
 * product codes and pass them to relink, which saves the links and lists again. onTabAdd decides
 * the direction throughout: the rows listed, the questions asked and the scheme written follow the
 * same tab. While code fills the combo or the tree, building_ keeps their signals from starting a
 * query.
 */
#include "masterdata/ui/ZpcxManagerForm.h"

#include "masterdata/GiftSchemeLinks.h"
#include "masterdata/ProductPriceList.h"
#include "masterdata/ui/GridTools.h"
#include "masterdata/ui/ProductConditionBar.h"
#include "masterdata/ui/ZL_ZPCXForm.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Asks a yes/no question with No as the default button, so a stray Enter changes nothing. Any
// answer other than Yes counts as a refusal.
bool ask(QWidget* owner, const QString& text) {
    return Prompt::instance().message(owner, text, QStringLiteral("提示："),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

} // namespace

// Builds the widgets and wires them up but loads no data; FormCreate fills the combo and the tree
// later. Without FormDM both datasets start with no connection.
TFormZpcxManager::TFormZpcxManager(QWidget* owner)
    : MdiChildForm(owner), schemes_(FormDM ? &FormDM->MainConnection : nullptr),
      products_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZpcxManager"));
    setWindowTitle(QStringLiteral("赠品促销管理"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("当前赠品促销方案："), this));
    cbScheme = new QComboBox(this);
    cbScheme->setObjectName(QStringLiteral("cbScheme"));
    cbScheme->setMinimumWidth(220);
    top->addWidget(cbScheme);
    const struct {
        const char* name;
        const char* caption;
        void (TFormZpcxManager::*handler)();
    } buttons[] = {{"btModify", "编辑赠品促销方案[&B]", &TFormZpcxManager::btModifyClick},
                   {"btExit", "退出[&E]", &TFormZpcxManager::btExitClick}};
    // The handler is copied into the lambda as h, because b and the local table are gone by the
    // time a button is clicked.
    for (const auto& b : buttons)
        top->addWidget(guardedPushButton(this, this, b.name, b.caption,
                                         [this, h = b.handler] { (this->*h)(); }));
    top->addStretch(1);
    root->addLayout(top);
    TC = new QTabBar(this);
    TC->setObjectName(QStringLiteral("TC"));
    TC->addTab(QStringLiteral("&1.当前方案适用商品"));
    TC->addTab(QStringLiteral("&2.待添加商品"));
    root->addWidget(TC);

    auto* split = new QSplitter(this);
    root->addWidget(split, 1);
    tv_lb = new QTreeWidget(split);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    auto* right = new QWidget(split);
    split->addWidget(tv_lb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    conditions = new ProductConditionBar(this);
    bar->addWidget(conditions);
    auto* sum = new QPushButton(QStringLiteral("汇总[&H]"), right);
    sum->setObjectName(QStringLiteral("btHZ"));
    sum->setAutoDefault(false);
    // Gets no caption here, as its text depends on the tab and is set by TCChange.
    btAddOrMoveAll = new QPushButton(right);
    btAddOrMoveAll->setObjectName(QStringLiteral("btAddOrMoveAll"));
    btAddOrMoveAll->setAutoDefault(false);
    bar->addWidget(sum, 0, Qt::AlignBottom);
    bar->addWidget(btAddOrMoveAll, 0, Qt::AlignBottom);
    bar->addStretch(1);
    rightLayout->addLayout(bar);

    DBGridEh1 = new DBGrid(right);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&products_);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->beginUpdate();
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"BM", "商品编码"},  {"MC", "商品名称"}, {"SX01", ""},      {"SX02", ""},
                   {"SX03", ""},        {"SX04", ""},       {"JLDW", "单位"},  {"JJ", "进价"},
                   {"PFJ", "批发价"},   {"LSJ", "零售价"},  {"HYJ", "会员价"}, {"ZP_FLAG", "赠品"},
                   {"DZ_FLAG", "打折"}, {"JF_FLAG", "积分"}};
    // Titles for the four SX columns, whose entries in the table above are blank. They are read
    // once here, so the labels must be loaded before the form is created.
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3, &AttrLabel4};
    // The positions in the table matter: indexes 2 to 5 take the attribute labels (SX01 at 2 gets
    // labels[0], SX04 at 5 gets labels[3]), and indexes from 11 on, ZP_FLAG to JF_FLAG, are shown
    // as check boxes. Inserting or moving a column means adjusting these bounds.
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const QString title =
            i >= 2 && i <= 5 ? *labels[i - 2] : QString::fromUtf8(columns[i].title);
        const int c = DBGridEh1->addColumn(QLatin1String(columns[i].field), title, 80, false);
        DBGridEh1->column(c).checkBox = i >= 11;
    }
    DBGridEh1->endUpdate();
    rightLayout->addWidget(DBGridEh1, 1);

    // Connected after the tabs were added, so building the form fires none of these handlers. The
    // combo also reports each change made while openSchemes refills it, and building_ filters
    // those out.
    connect(cbScheme, &QComboBox::currentIndexChanged, this, [this] {
        if (!building_)
            runGuarded(this, [this] { cbSchemeChange(); });
    });
    connect(TC, &QTabBar::currentChanged, this,
            [this] { runGuarded(this, [this] { TCChange(); }); });
    // Moving to another node lists its products, by mouse or keyboard. Changes made while the form
    // builds, or while the tree carries the Filling tag, are not the user's choice and are
    // skipped.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this] {
        if (!building_ && tv_lb->property("Tag").toInt() != ControlTag::Filling)
            runGuarded(this, [this] { tv_lbChange(); });
    });
    // Separate from the node change above, since a click on the node that is already current
    // changes nothing there but still has to reach ExpandCategory.
    connect(tv_lb, &QTreeWidget::itemClicked, this,
            [this] { runGuarded(this, [this] { tv_lbClick(); }); });
    connect(sum, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { btHZClick(); }); });
    connect(btAddOrMoveAll, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { btAddOrMoveAllClick(); }); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded(this, [this] { DBGridEh1DblClick(); }); });
    // A search works on the rows already loaded; no new query is run for it.
    connect(conditions, &ProductConditionBar::searchChanged, this,
            [this] { runGuarded(this, [this] { conditions->applySearch(products_); }); });
    // Sets the button caption and the tool tip for the first tab. The combo is still empty at this
    // point, so the btHZClick inside it merely closes the product list.
    TCChange();
    resize(1100, 640);
}

TFormZpcxManager::~TFormZpcxManager() = default;

// Loads the layout, the schemes and the category tree with building_ set throughout, so nothing is
// listed until the user picks a scheme.
void TFormZpcxManager::FormCreate() {
    building_ = true;
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
    openSchemes();
    BuildCategoryTree(tv_lb, QStringLiteral("%"), QStringLiteral("商品类别"), QStringLiteral("*"),
                      true, false, QStringLiteral("BM_SPLB"), QString());
    building_ = false;
}

void TFormZpcxManager::FormClose() {
    products_.close();
    schemes_.close();
}

// Refills the combo from the schemes whose QY_FLAG is 'T' and keeps the previous choice if it is
// still among them. It lists no products itself; the caller does that afterwards.
void TFormZpcxManager::openSchemes() {
    // Read before the combo is cleared, which would lose it.
    const QString chosen = scheme();
    // The old value is restored at the end rather than set to false, because FormCreate calls this
    // with building_ already true and still has the tree to fill.
    const bool was = building_;
    building_ = true;
    schemes_.close();
    schemes_.open(QStringLiteral("select * from BM_ZPCX where QY_FLAG='T' order by BM"));
    cbScheme->clear();
    // The blank entry stands for no scheme. As the first item of an empty combo it becomes current
    // by itself, so a scheme that has vanished or been switched off falls back to it.
    cbScheme->addItem(QString(), QString());
    for (schemes_.first(); !schemes_.eof(); schemes_.next()) {
        const QString code = schemes_.asString(QStringLiteral("BM"));
        // The text shows code and name, but the code alone is kept as item data, which is what
        // scheme() reads.
        cbScheme->addItem(code + QLatin1Char(' ') + schemes_.asString(QStringLiteral("MC")), code);
        if (code == chosen)
            cbScheme->setCurrentIndex(cbScheme->count() - 1);
    }
    building_ = was;
}

QString TFormZpcxManager::scheme() const {
    return cbScheme->currentData().toString();
}

bool TFormZpcxManager::onTabAdd() const {
    return TC->currentIndex() == 1;
}

// Adjusts the wording to the tab and lists again, since the two tabs show opposite sets of
// products.
void TFormZpcxManager::TCChange() {
    btAddOrMoveAll->setText(onTabAdd() ? QStringLiteral("全部添加[&T]")
                                       : QStringLiteral("全部移出[&Y]"));
    DBGridEh1->setToolTip(onTabAdd() ? QStringLiteral("双击=>将本品添加到当前方案")
                                     : QStringLiteral("双击=>将本品移出当前方案"));
    btHZClick();
}

void TFormZpcxManager::tv_lbClick() {
    ExpandCategory(tv_lb, tv_lb, QString(), true, QStringLiteral("BM_SPLB"), QString());
}

// Lists the products for the chosen scheme, tab, node and conditions. No scheme empties the grid,
// whereas a missing node leaves the present list as it is.
void TFormZpcxManager::btHZClick() {
    if (scheme().isEmpty()) {
        products_.close();
        return;
    }
    QTreeWidgetItem* node = tv_lb->currentItem();
    if (!node)
        return;
    // The scheme code is the value for the single "?" in extra.
    QVariantList binds{scheme()};
    // The null test is needed on the adding tab: in SQL, null<>'01' is not true, so products
    // without any scheme would otherwise be left out.
    const QString extra =
        onTabAdd() ? QStringLiteral("and (ZPCX is null or ZPCX<>?)") : QStringLiteral("and ZPCX=?");
    const QString sql = ProductPriceList::sql(node->data(0, Qt::UserRole).toString(),
                                              conditions->conditions(), extra, binds);
    products_.close();
    // The old filter is dropped before the new rows arrive, and the search is applied again once
    // they are open.
    products_.setFilter(QString());
    products_.open(sql, binds);
    TFormDM::ApplyFieldFormats(products_);
    conditions->applySearch(products_);
    products_.first();
}

// Links the given products to the chosen scheme on the adding tab, or passes an empty scheme code
// on the other tab to release them. An empty list does nothing, not even a reload.
void TFormZpcxManager::relink(const QStringList& codes) {
    if (codes.isEmpty())
        return;
    // The position is remembered because the reload below goes back to the first row.
    const int row = products_.recNo();
    try {
        GiftSchemeLinks::setScheme(products_.connection() ? *products_.connection()
                                                          : TFormDM::Instance().MainConnection,
                                   codes, onTabAdd() ? scheme() : QString());
    } catch (const DbError& e) {
        // After a failed save the list is not reloaded, so the user keeps both the rows and the
        // place in them.
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return;
    }
    // The moved products leave the current tab with this reload. The old position is then cut to
    // the new count: moving the last of 8 rows leaves 7, so the cursor goes to 7.
    btHZClick();
    if (products_.isOpen() && !products_.isEmpty())
        products_.setRecNo(std::min(row, products_.recordCount()));
}

// Moves the current product after a question. A product that already belongs to another scheme
// gets a question naming that scheme, because adding it here takes it away from there.
void TFormZpcxManager::DBGridEh1DblClick() {
    if (!products_.isOpen() || products_.isEmpty() || scheme().isEmpty())
        return;
    const QString code = products_.asString(QStringLiteral("BM"));
    if (code.isEmpty())
        return;
    QString question = onTabAdd() ? QStringLiteral("您确信要将本品添加到当前方案吗?")
                                  : QStringLiteral("您确信要将本品移出当前方案吗?");
    const QString current = products_.asString(QStringLiteral("ZPCX"));
    if (onTabAdd() && !current.isEmpty())
        question = QStringLiteral("本品已属于赠品促销方案[") + current + QLatin1Char(' ') +
                   TFormDM::LookupName(QStringLiteral("BM_ZPCX"), current) +
                   QStringLiteral("]，您确信要将本品移到当前方案吗?");
    // When the answer is no, neither the link nor the list changes.
    if (ask(this, question))
        relink({code});
}

// Moves all listed products, in up to two questions. Of 10 rows on the adding tab with 3 in other
// schemes, a second yes moves 10 and a second no moves 7.
void TFormZpcxManager::btAddOrMoveAllClick() {
    if (!products_.isOpen() || products_.isEmpty() || scheme().isEmpty())
        return;
    if (!ask(this, onTabAdd() ? QStringLiteral("您确信要将全部商品添加到当前方案吗?")
                              : QStringLiteral("您确信要将全部商品移出当前方案吗?")))
        return;
    QStringList free;
    QStringList others;
    // Rows are read by index from 0, without stepping the grid's current row through the list.
    for (int r = products_.recordCount() - 1; r >= 0; --r) {
        const QString code = products_.valueAt(r, QStringLiteral("BM")).toString();
        // The adding tab's query leaves out the chosen scheme, so a ZPCX value found here belongs
        // to a different one. On the removing tab every row goes into free.
        if (onTabAdd() && !products_.valueAt(r, QStringLiteral("ZPCX")).toString().isEmpty())
            others << code;
        else
            free << code;
    }
    // Products of other schemes move only when the user says so.
    if (!others.isEmpty() &&
        ask(this,
            QStringLiteral("其中有[%1]个商品已属于其它赠品促销方案，您确信要将它们移到当前方案吗?")
                .arg(others.size())))
        free += others;
    // If every product belonged to other schemes and the user refused, free is empty and relink
    // returns at once.
    relink(free);
}

// The editor may have added, renamed or switched off schemes, so the combo is refilled after it
// closes. That refill is silent, hence the explicit listing afterwards.
void TFormZpcxManager::btModifyClick() {
    FormRegistry::runAndFree(new TFormZL_ZPCX(this));
    openSchemes();
    btHZClick();
}
