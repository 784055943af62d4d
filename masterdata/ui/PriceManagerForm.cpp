/*
 * Lists products by category, powers, price conditions and department, and lets their prices be
 * changed by percentage and saved. The constructor builds the controls, FormCreate fills them from
 * the database and the ini file, and FormClose writes the settings back. Selecting a category or
 * department leads to btSumClick, which packs the inputs into a Listing for manager_. The grid,
 * the search, repricing and saving all work on the one dataset manager_ owns. While building_ is
 * set, signals from filling the controls start no listing.
 */
#include "masterdata/ui/PriceManagerForm.h"

#include "masterdata/ui/GridTools.h"
#include "masterdata/ui/ProductConditionBar.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shared by FormCreate and FormClose: the percentages and the department come back only if both
// use the same section and keys.
const QString kSection = QStringLiteral("PriceManager");

} // namespace

// Without a data module both datasets get a null connection, so the controls can still be built.
// The lists stay empty until FormCreate runs.
TFormPriceManager::TFormPriceManager(QWidget* owner)
    : MdiChildForm(owner), manager_(FormDM ? &FormDM->MainConnection : nullptr),
      departments_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormPriceManager"));
    setWindowTitle(QStringLiteral("定价管理"));
    auto* split = new QSplitter(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(split);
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

    auto* top = new QHBoxLayout;
    auto* left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("部    门："), right), 0, 0);
    cbDept = new QComboBox(right);
    cbDept->setObjectName(QStringLiteral("cbDept"));
    left->addWidget(cbDept, 0, 1, 1, 3);
    left->addWidget(new QLabel(QStringLiteral("屈光度："), right), 1, 0);
    left->addWidget(new QLabel(QStringLiteral("散光度："), right), 2, 0);
    // Addresses of the members, so the loops can create all four boxes. Rows are the two powers;
    // the lower bound goes to grid column 1 and the upper to column 3, with "至" between them.
    QLineEdit** powers[2][2] = {{&edQGD1, &edQGD2}, {&edSGD1, &edSGD2}};
    const char* names[2][2] = {{"edQGD1", "edQGD2"}, {"edSGD1", "edSGD2"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            *powers[r][c] = new QLineEdit(right);
            (*powers[r][c])->setObjectName(QLatin1String(names[r][c]));
            left->addWidget(*powers[r][c], r + 1, c == 0 ? 1 : 3);
        }
        left->addWidget(new QLabel(QStringLiteral("至"), right), r + 1, 2);
    }
    top->addLayout(left);
    conditions = new ProductConditionBar(this);
    top->addWidget(conditions);

    auto* adjust = new QGroupBox(QStringLiteral("在[基准价格]基础上的调价幅度(%)"), right);
    auto* adjustGrid = new QGridLayout(adjust);
    adjustGrid->addWidget(new QLabel(QStringLiteral("基准价格："), adjust), 0, 0);
    cbBase = new QComboBox(adjust);
    cbBase->setObjectName(QStringLiteral("cbBase"));
    cbBase->addItems(ProductPriceList::kindCaptions());
    cbBase->setCurrentText(QStringLiteral("进价"));
    adjustGrid->addWidget(cbBase, 0, 1);
    // The first kind gets no percentage box, so box i takes caption i + 1 but column name i. The
    // same offset is used for the grid columns below, and the two lists have to stay in step.
    const QStringList kinds = ProductPriceList::kindCaptions();
    const QStringList columns = PriceManager::percentageColumns();
    // Four boxes to a row, each with its label to the left: box 5 goes to row 1 + 5 / 4 = 2, its
    // label to column (5 % 4) * 2 = 2 and its edit to column 3.
    for (int i = 0; i < 8; ++i) {
        adjustGrid->addWidget(new QLabel(kinds.value(i + 1) + QStringLiteral("："), adjust),
                              1 + i / 4, (i % 4) * 2);
        edPercent[i] = new QLineEdit(adjust);
        edPercent[i]->setObjectName(QStringLiteral("edFD_") + columns.value(i));
        adjustGrid->addWidget(edPercent[i], 1 + i / 4, (i % 4) * 2 + 1);
    }
    auto* clear = new QPushButton(QStringLiteral("清空幅度[&C]"), adjust);
    clear->setObjectName(QStringLiteral("btClear"));
    adjustGrid->addWidget(clear, 0, 7);
    connect(clear, &QPushButton::clicked, this, &TFormPriceManager::btClearClick);
    top->addWidget(adjust);
    rightLayout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (TFormPriceManager::*handler)();
    } list[] = {{"btSum", "汇总[&H]", &TFormPriceManager::btSumClick},
                {"btAdjust", "调价[&T]", &TFormPriceManager::btAdjustClick},
                {"btSave", "保存[&S]", &TFormPriceManager::btSaveClick},
                {"btExit", "退出[&E]", &TFormPriceManager::btExitClick}};
    // The handler is copied into the lambda, because b and list are gone once the constructor
    // returns.
    for (const auto& b : list)
        buttons->addWidget(guardedPushButton(this, right, b.name, b.caption,
                                             [this, h = b.handler] { (this->*h)(); }));
    buttons->addStretch(1);
    rightLayout->addLayout(buttons);

    DBGrid1 = new DBGrid(right);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&products());
    if (!InputMethod.isEmpty())
        DBGrid1->setProperty("InputMethod", InputMethod);
    DBGrid1->beginUpdate();
    DBGrid1->addColumn(QStringLiteral("BM"), QStringLiteral("商品编码"), 90, false);
    DBGrid1->addColumn(QStringLiteral("MC"), QStringLiteral("商品名称"), 140, false);
    // The attribute captions are read once, here; a later change of the labels does not reach a
    // window already open.
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3, &AttrLabel4};
    for (int i = 0; i < 4; ++i)
        DBGrid1->addColumn(QStringLiteral("SX0%1").arg(i + 1), *labels[i], 80, false);
    DBGrid1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 45, false);
    DBGrid1->addColumn(QStringLiteral("JJ"), QStringLiteral("进价"), 70, true);
    for (int i = 0; i < 8; ++i) {
        const int c = DBGrid1->addColumn(columns[i], kinds.value(i + 1), 70, true);
        DBGrid1->column(c).visible = i < 3; // 售价一 .. 售价五 through the column layout
    }
    const int tracking =
        DBGrid1->addColumn(QStringLiteral("GZJ"), QStringLiteral("跟踪价"), 70, false);
    DBGrid1->column(tracking).visible = false;
    for (const auto& [field, title] : {std::pair{"ZP_FLAG", "赠品"}, std::pair{"DZ_FLAG", "打折"},
                                       std::pair{"JF_FLAG", "积分"}}) {
        const int c = DBGrid1->addColumn(QLatin1String(field), QString::fromUtf8(title), 40, true);
        DBGrid1->column(c).checkBox = true;
    }
    DBGrid1->endUpdate();
    rightLayout->addWidget(DBGrid1, 1);

    // Filling the tree can move the current item, and without these tests each move would start a
    // listing. The Tag covers fillings that happen after FormCreate, when building_ is already
    // down.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this] {
        if (!building_ && tv_lb->property("Tag").toInt() != ControlTag::Filling)
            runGuarded(this, [this] { tv_lbChange(); });
    });
    // Clicking a new node first changes the current item, which lists its products, and then
    // arrives here to load its children. Clicking the current node again only does the latter.
    connect(tv_lb, &QTreeWidget::itemClicked, this,
            [this] { runGuarded(this, [this] { tv_lbClick(); }); });
    // Adding the first item to an empty combo box already changes its index, so the flag is needed
    // while FormCreate fills it.
    connect(cbDept, &QComboBox::currentIndexChanged, this, [this] {
        if (!building_)
            runGuarded(this, [this] { cbDeptChange(); });
    });
    connect(conditions, &ProductConditionBar::searchChanged, this,
            [this] { runGuarded(this, [this] { Edit_FilterChange(); }); });
    resize(1100, 640);
}

TFormPriceManager::~TFormPriceManager() = default;

void TFormPriceManager::FormCreate() {
    building_ = true;
    DMWindows::ApplyGridLayout(DBGrid1, QString(), QString());
    TFormDM::OpenDeptList(departments_, true, true, QStringLiteral("ALL"));
    const QString chosen =
        IniDefault ? IniDefault->readString(kSection, QStringLiteral("MRBM"), QStringLiteral("%"))
                   : QStringLiteral("%");
    // The name is shown and the code is kept as item data. When no code equals the stored one, the
    // first department stays selected.
    for (departments_.first(); !departments_.eof(); departments_.next()) {
        cbDept->addItem(departments_.asString(QStringLiteral("MC")),
                        departments_.asString(QStringLiteral("BM")));
        if (departments_.asString(QStringLiteral("BM")) == chosen)
            cbDept->setCurrentIndex(cbDept->count() - 1);
    }
    const QStringList columns = PriceManager::percentageColumns();
    if (IniDefault)
        for (int i = 0; i < 8; ++i)
            edPercent[i]->setText(IniDefault->readString(kSection, columns[i]));
    BuildCategoryTree(tv_lb, QStringLiteral("%"), QStringLiteral("商品类别"), QStringLiteral("*"),
                      true, false, QStringLiteral("BM_SPLB"), QString());
    // The flag drops only after both the departments and the tree are filled; from here on a
    // selection lists at once.
    building_ = false;
}

QString TFormPriceManager::chosenDepartment() const {
    // An empty box or an entry without a code counts as "%", the same value FormCreate falls back
    // to, so neither a listing nor the ini file gets an empty department.
    const QString code = cbDept->currentData().toString();
    return code.isEmpty() ? QStringLiteral("%") : code;
}

void TFormPriceManager::btSumClick() {
    QTreeWidgetItem* node = tv_lb->currentItem();
    if (!node)
        return;
    // The order of the tests matters: save runs only after a Yes, and the method stops only when
    // that save returns false, which keeps the unsaved rows on screen. A No goes on to the new
    // listing without saving.
    if (manager_.hasPendingChanges() &&
        Prompt::instance().message(this, QStringLiteral("数据没有保存，现在保存吗？"),
                                   QStringLiteral("提示"),
                                   MB::YESNO | MB::ICONQUESTION) == ID::YES &&
        !manager_.save(this))
        return;
    PriceManager::Listing listing;
    listing.categoryKey = node->data(0, Qt::UserRole).toString();
    listing.conditions = conditions->conditions();
    listing.sphere = {edQGD1->text(), edQGD2->text()};
    listing.cylinder = {edSGD1->text(), edSGD2->text()};
    listing.department = chosenDepartment();
    Dataset& rows = products();
    // The filter of the previous rows is cleared before reading, and applySearch runs again once
    // the new rows are in, so the search follows what the bar shows now.
    rows.setFilter(QString());
    manager_.list(listing);
    // Formats and the text hook are set after each listing, on the fields just read. The hook
    // sends typed text through SetDecimalFieldText along with the field's caption.
    TFormDM::ApplyFieldFormats(rows);
    TFormDM::HookBCDSetText(rows, [](Dataset& ds, const QString& field, const QString& text) {
        TFormDM::SetDecimalFieldText(ds, field, text, DatasetFields::of(ds).caption(field));
    });
    conditions->applySearch(rows);
    rows.first();
}

void TFormPriceManager::tv_lbClick() {
    // Has to name the same category table as BuildCategoryTree in FormCreate, or the children
    // would not belong to the nodes above them.
    ExpandCategory(tv_lb, tv_lb, QString(), true, QStringLiteral("BM_SPLB"), QString());
}

void TFormPriceManager::Edit_FilterChange() {
    // Runs on each change of the search text. It does not pass through btSumClick, so typing never
    // brings up the question about unsaved prices.
    conditions->applySearch(products());
}

void TFormPriceManager::btAdjustClick() {
    // The texts go over as typed, blanks included, in the order of percentageColumns; reprice has
    // to match them by position.
    QStringList percentages;
    for (QLineEdit* e : edPercent)
        percentages << e->text();
    manager_.reprice(this, cbBase->currentText(), percentages);
}

void TFormPriceManager::btSaveClick() {
    manager_.save(this);
}

void TFormPriceManager::btClearClick() {
    // Clears only the boxes; prices already changed in the rows stay. FormClose will then store
    // the blanks.
    for (QLineEdit* e : edPercent)
        e->clear();
}

bool TFormPriceManager::FormCloseQuery() {
    if (!manager_.hasPendingChanges())
        return true;
    // Yes leaves without saving, so "No" is made the default button, unlike the question in
    // btSumClick.
    return Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void TFormPriceManager::FormClose() {
    // The percentages are stored as they stand in the boxes, whether or not they were used to
    // reprice.
    if (IniDefault) {
        const QStringList columns = PriceManager::percentageColumns();
        for (int i = 0; i < 8; ++i)
            IniDefault->writeString(kSection, columns[i], edPercent[i]->text());
        IniDefault->writeString(kSection, QStringLiteral("MRBM"), chosenDepartment());
    }
    products().close();
    departments_.close();
}
