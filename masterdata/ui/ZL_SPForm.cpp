/*
 * Drives a product list screen: a category tree on the left picks which BM_SP rows are listed, and
 * the grid and the detail tabs edit the same dataset in a batch that reaches the database on save.
 * The constructor builds the widgets and hooks the field handlers; FormCreate then restores
 * settings, fills the tree and runs the first listing. Tree, search, paging and the
 * disabled-product switch all set their own state and then call ShowGoodsInfo, which rebuilds the
 * condition and reloads the dataset. Typed text goes through the SQL_ZB handlers, which look codes
 * up before storing. Batch add, copy, import and short-code rebuild work on the loaded rows, so
 * they first commit the open cell editor.
 */
#include "masterdata/ui/ZL_SPForm.h"

#include "masterdata/CategoryRules.h"
#include "masterdata/ui/CX_GHSForm.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "masterdata/ui/FieldEdit.h"
#include "masterdata/ui/GuardedButton.h"
#include "masterdata/ui/ImportDataForm.h"
#include "masterdata/ui/SPAssembleForm.h"
#include "masterdata/ui/SPSplitForm.h"
#include "masterdata/ui/ZL_BatchAddForm.h"
#include "masterdata/ui/ZL_InputDeptForm.h"
#include "platform/db/Connection.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/CheckErrorForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Section of the settings store that FormCreate reads and FormClose writes for the page size and
// the detail switch.
const QString kSection = QStringLiteral("FormZL_SP");
// Key of the tree's root node, for which ShowGoodsInfo adds no category condition. The same text
// is also the literal LB value compared with "=" for the percent node, so it is not a wildcard
// there.
const QString kAll = QStringLiteral("%");

QStringList indexChoices() {
    return {QStringLiteral("1.490"), QStringLiteral("1.500"), QStringLiteral("1.550"),
            QStringLiteral("1.553"), QStringLiteral("1.560"), QStringLiteral("1.610"),
            QStringLiteral("1.670"), QStringLiteral("1.740"), QStringLiteral("1.800"),
            QStringLiteral("1.900"), QStringLiteral("2.000"), QString()};
}

// Marker nodes sit in the tree beside real categories but have no category code of their own.
// insertRefusal uses this to refuse new products on them, and tv_lbClick uses it to leave them
// unexpanded.
bool isPseudoNode(const QString& key) {
    return key == CategoryMarker::NoCategory || key == CategoryMarker::PercentCategory ||
           key == CategoryMarker::AddNewCode || key == CategoryMarker::RefreshTreeView;
}

} // namespace

// Builds the widgets and installs the rules but lists nothing itself; the first query waits for
// FormCreate, when the saved page size and the search fields are known.
TFormZL_SP::TFormZL_SP(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    // The object name is also the key under which the grid layout is applied in FormCreate and
    // edited in tbBLClick, so renaming the form would separate it from layouts already stored.
    setObjectName(QStringLiteral("FormZL_SP"));
    setWindowTitle(QStringLiteral("商品资料"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbImport", "导入[&I]", [this] { tbImportClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { panel->printRows(8); });
    panel->addToolButton("tbJP", "简拼[&J]", [this] { tbJPClick(); });
    panel->addToolButton("tbSplit", "拆零[&L]", [this] { tbSplitClick(); });
    panel->addToolButton("tbAssemble", "组装[&Z]", [this] { tbAssembleClick(); });
    panel->addToolButton("rbJC", "检测[&C]", [this] { rbJCClick(); });
    panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    // addSearchBox also hands back the field selector through cbFields, so it must run before the
    // connect to cbFields below.
    Edit_Filter = panel->addSearchBox(&cbFields);
    connect(Edit_Filter, &QLineEdit::textEdited, this, &TFormZL_SP::Edit_FilterChange);
    connect(Edit_Filter, &QLineEdit::returnPressed, this, &TFormZL_SP::Edit_FilterEnter);
    connect(cbFields, &QComboBox::activated, this, &TFormZL_SP::cbFieldsChange);

    // The cast relies on the host having already installed a vertical box layout; the button row,
    // detail tabs and paging row are appended to it in that order.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* actions = new QHBoxLayout;
    auto* batch =
        guardedButton(this, nullptr, "spBatchAdd", "批量添加(&T)", [this] { spBatchAddClick(); });
    auto* copy = guardedButton(this, nullptr, "sbCopy", "整行复制(&F)", [this] { sbCopyClick(); });
    sbPaste = guardedButton(this, nullptr, "sbPaste", "整行粘贴(&N)", [this] { sbPasteClick(); });
    // Stays disabled until sbCopyClick has filled copied_.
    sbPaste->setEnabled(false);
    auto* suppliers = guardedButton(this, nullptr, "spGHS", "供货商(&G)", [this] { spGHSClick(); });
    cbMoreProperty = new QCheckBox(QStringLiteral("显示更多属性"), this);
    cbHideDisabled = new QCheckBox(QStringLiteral("不显示停用商品"), this);
    cbHideDisabled->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{batch, copy, sbPaste, suppliers})
        actions->addWidget(w);
    actions->addStretch(1);
    actions->addWidget(cbMoreProperty);
    actions->addWidget(cbHideDisabled);
    outer->addLayout(actions);
    connect(cbMoreProperty, &QCheckBox::clicked, this, &TFormZL_SP::cbMorePropertyClick);
    // Re-listing queries the database, and an exception must not travel out through Qt's signal
    // delivery, so a DbError ends here as a warning.
    connect(cbHideDisabled, &QCheckBox::clicked, this, [this] {
        try {
            cbHideDisabledClick();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });

    // Detail pages below the grid.
    Dataset& rows = query();
    pcDetail = new QTabWidget(this);
    pcDetail->setObjectName(QStringLiteral("pcDetail"));
    // Makes a box bound to one field of the current row and records it in detailEdits, the list
    // FormCreate walks to lock the commission boxes.
    const auto edit = [this, &rows](QWidget* page, const char* field) {
        auto* e = new FieldEdit(page, rows, QLatin1String(field));
        detailEdits << e;
        return e;
    };
    auto* margins = new QWidget(pcDetail);
    auto* marginGrid = new QGridLayout(margins);
    const struct {
        const char* field;
        const char* label;
    } fd[] = {{"FD_PFJ", "批发价："}, {"FD_HYJ", "会员价："}, {"FD2", "售价二："},
              {"FD4", "售价四："},    {"FD_LSJ", "零售价："}, {"FD1", "售价一："},
              {"FD3", "售价三："},    {"FD5", "售价五："}};
    // Two rows of four label and box pairs. For i = 5 (FD1) the row is 5 / 4 = 1, the label goes
    // in column (5 % 4) * 2 = 2 and the box in column 3, right under FD_HYJ.
    for (int i = 0; i < 8; ++i) {
        marginGrid->addWidget(new QLabel(QString::fromUtf8(fd[i].label), margins), i / 4,
                              (i % 4) * 2);
        marginGrid->addWidget(edit(margins, fd[i].field), i / 4, (i % 4) * 2 + 1);
    }
    pcDetail->addTab(margins, QStringLiteral("价格生成幅度(%)"));
    auto* commission = new QWidget(pcDetail);
    auto* commissionGrid = new QGridLayout(commission);
    const struct {
        const char* before;
        const char* field;
        const char* after;
    } tc[] = {{"1.按商品销售毛利的", "TCL_LR", "% 提成"},
              {"2.按商品销售金额的", "TCL_JE", "% 提成"},
              {"3.每销售一件(以实际计量单位为准)商品提", "TCL_SL", "元"}};
    for (int i = 0; i < 3; ++i) {
        commissionGrid->addWidget(new QLabel(QString::fromUtf8(tc[i].before), commission), i, 0);
        commissionGrid->addWidget(edit(commission, tc[i].field), i, 1);
        commissionGrid->addWidget(new QLabel(QString::fromUtf8(tc[i].after), commission), i, 2);
    }
    pcDetail->addTab(commission, QStringLiteral("提成率(额)"));
    auto* more = new QWidget(pcDetail);
    auto* moreGrid = new QGridLayout(more);
    moreGrid->addWidget(new QLabel(QStringLiteral("赠品促销方案："), more), 0, 0);
    moreGrid->addWidget(edit(more, "ZPCX"), 0, 1);
    auto* pickScheme = guardedButton(this, nullptr, "sbZPCX", "...", [this] { sbZPCXClick(); });
    moreGrid->addWidget(pickScheme, 0, 2);
    lbZPCXName = new QLabel(more);
    lbZPCXName->setObjectName(QStringLiteral("lbZPCXName"));
    moreGrid->addWidget(lbZPCXName, 0, 3);
    moreGrid->addWidget(new QLabel(QStringLiteral("最近一次供货商："), more), 1, 0);
    moreGrid->addWidget(edit(more, "GHSBM"), 1, 1);
    auto* pickSupplier = guardedButton(this, nullptr, "sbGHS", "...", [this] { sbGHSClick(); });
    moreGrid->addWidget(pickSupplier, 1, 2);
    // Read-only because the name follows the supplier code: SQL_ZBGHSBMSetText and sbGHSClick
    // write GHSBM and GHSMC together.
    FieldEdit* supplierName = edit(more, "GHSMC");
    supplierName->setReadOnly(true);
    moreGrid->addWidget(supplierName, 1, 3);
    auto* settings = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (TFormZL_SP::*handler)();
    } bt[] = {{"btPrice", "&1.商品售价设置", &TFormZL_SP::btPriceClick},
              {"btHWBH", "&2.货位编号设置", &TFormZL_SP::btHWBHClick},
              {"btKCYJ", "&3.库存预警设置", &TFormZL_SP::btKCYJClick},
              {"btPicture", "&4.商品图片设置", &TFormZL_SP::btPictureClick}};
    // The member pointer is copied into the lambda, since the bt table is gone once the
    // constructor returns while the buttons live on.
    for (const auto& b : bt)
        guardedButton(this, settings, b.name, b.caption, [this, h = b.handler] { (this->*h)(); });
    moreGrid->addLayout(settings, 2, 0, 1, 4);
    pcDetail->addTab(more, QStringLiteral("增强属性"));
    auto* help = new QPlainTextEdit(pcDetail);
    help->setReadOnly(true);
    help->setPlainText(QStringLiteral(
        "1.在左侧选择最下一级商品类别后，点击[+]增加商品；\n"
        "2.镜片可先输入一行(名称、型号规格及价格等)，再点击[批量添加]按度数范围生成；\n"
        "3.[整行复制]后选择另一行，点击[整行粘贴]可复制除编码外的全部内容；\n"
        "4.所有修改在点击[保存]后才写入数据库。"));
    pcDetail->addTab(help, QStringLiteral("操作方法"));
    // Index 2 is the third tab, the extended properties. The whole tab widget stays hidden until
    // FormCreate or the check box shows it.
    pcDetail->setCurrentIndex(2);
    pcDetail->setMaximumHeight(170);
    pcDetail->setVisible(false);
    outer->addWidget(pcDetail);

    auto* paging = new QHBoxLayout;
    paging->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    Edit_PageSize = new QLineEdit(this);
    Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    Edit_PageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
    Edit_PageSize->setMaximumWidth(60);
    paging->addWidget(Edit_PageSize);
    sbFirst = guardedButton(this, paging, "sbFirst", "首页", [this] { sbFirstClick(); });
    sbPrior = guardedButton(this, paging, "sbPrior", "上页", [this] { sbPriorClick(); });
    sbNext = guardedButton(this, paging, "sbNext", "下页", [this] { sbNextClick(); });
    sbLast = guardedButton(this, paging, "sbLast", "尾页", [this] { sbLastClick(); });
    lbPageInfo = new QLabel(this);
    lbPageInfo->setObjectName(QStringLiteral("lbPageInfo"));
    paging->addWidget(lbPageInfo);
    paging->addStretch(1);
    outer->addLayout(paging);
    // editingFinished fires on Enter and again on loss of focus, so the same number can arrive
    // twice; Edit_PageSizeExit ignores a size that has not changed.
    connect(Edit_PageSize, &QLineEdit::editingFinished, this, [this] {
        try {
            Edit_PageSizeExit();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });

    DBGrid* grid = panel->DBGrid1;
    grid->setToolTip(QStringLiteral("Ctrl+C 复制 ；Ctrl+V 粘贴 "));
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
        bool visible;
    } columns[] = {{"BM", "商品编码", 90, true},
                   {"TM", "商品条码", 100, false},
                   {"MC", "商品名称", 140, true},
                   {"SX01", "", 90, true},
                   {"SX02", "", 70, true},
                   {"SX04", "", 70, true},
                   {"SX05", "", 70, true},
                   {"SX06", "", 70, true},
                   {"QGD", "屈光度", 60, true},
                   {"SGD", "散光度", 60, true},
                   {"ZSL", "折射率", 60, true},
                   {"JLDW", "单位", 45, true},
                   {"MJSL", "每件数量", 60, false},
                   {"MIN_KC", "最低库存", 60, false},
                   {"MAX_KC", "最高库存", 60, false},
                   {"JJ", "进价", 70, true},
                   {"PFJ", "批发价", 70, true},
                   {"LSJ", "零售价", 70, true},
                   {"HYJ", "会员价", 70, true},
                   {"P1", "售价一", 70, false},
                   {"P2", "售价二", 70, false},
                   {"P3", "售价三", 70, false},
                   {"P4", "售价四", 70, false},
                   {"P5", "售价五", 70, false},
                   {"ZDJ", "最低价", 70, true},
                   {"GZJ", "跟踪价", 70, false},
                   {"ZP_FLAG", "赠品", 40, true},
                   {"DZ_FLAG", "打折", 40, true},
                   {"YD_FLAG", "定制", 40, true},
                   {"JF_FLAG", "积分", 40, true},
                   {"JFGZ", "积分规则", 70, false},
                   {"HWBH", "货位编号", 70, false},
                   {"JP", "简拼", 90, true},
                   {"LB", "类别", 60, true},
                   {"QY_FLAG", "启用", 40, true}};
    // Titles for the columns left untitled in the table above, taken in table order: SX01 gets
    // AttrLabel1, SX02 AttrLabel2, SX04 AttrLabel4, SX05 AttrLabel5 and SX06 AttrLabel6. Adding,
    // removing or moving an untitled column needs the same change here, otherwise titles shift or
    // the index runs past the five entries.
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel4, &AttrLabel5, &AttrLabel6};
    int attr = 0;
    for (const auto& c : columns) {
        QString title = QString::fromUtf8(c.title);
        if (title.isEmpty())
            title = *labels[attr++];
        const int i = grid->addColumn(QLatin1String(c.field), title, c.width);
        grid->column(i).visible = c.visible;
    }
    for (const char* check : {"ZP_FLAG", "DZ_FLAG", "YD_FLAG", "JF_FLAG", "QY_FLAG"})
        grid->column(grid->indexOfField(QLatin1String(check))).checkBox = true;
    // The index keeps three decimals whatever the account set's decimals.
    grid->column(grid->indexOfField(QStringLiteral("ZSL"))).tag = 2;
    grid->endUpdate();
    grid->setItemDelegateForColumn(grid->indexOfField(QStringLiteral("ZSL")),
                                   new ChoiceDelegate(grid, indexChoices()));
    // These cells open a pick list through ListButtonClick. The field name is captured by value
    // because each delegate outlives the loop pass that made it, and a failed lookup is shown as a
    // warning instead of escaping from the delegate.
    for (const char* listed : {"SX02", "SX04", "SX05", "SX06", "JLDW"}) {
        const QString field = QLatin1String(listed);
        grid->setItemDelegateForColumn(grid->indexOfField(field),
                                       new ChoiceDelegate(grid, [this, field] {
                                           try {
                                               ListButtonClick(field);
                                           } catch (const DbError& e) {
                                               warnOwner(this, e.text());
                                           }
                                       }));
    }

    MasterEditor& e = editor();
    // configure has to come first: the lines below take the fieldChanged and insertDefaults
    // callbacks it leaves in the editor and wrap them. Run later, it could replace the wrappers.
    ProductRules::configure(e);
    e.selectedKey = kAll;
    // Keeps the shared product rule so that the form's own fieldChanged can call it before adding
    // its label update.
    productRules_ = e.fieldChanged;
    e.fieldChanged = [this](Dataset& r, const QString& field) { fieldChanged(r, field); };
    const auto flags = e.insertDefaults;
    // Runs the earlier defaults first, then pre-fills the unit last seen on a visited row, so a
    // run of similar products needs the unit typed once.
    e.insertDefaults = [this, flags](Dataset& r) {
        flags(r);
        if (!lastUnit_.isEmpty())
            r.setValue(QStringLiteral("JLDW"), lastUnit_);
    };
    // The editor asks this before it inserts; an empty answer allows the new row, other text is
    // the reason for refusing.
    e.insertRefusal = [this] { return insertRefusal(); };

    // From here typed text for these fields goes to the SQL_ZB handlers, which write the dataset
    // themselves. Where a handler returns without setValue, as after a cancelled pick list, it has
    // stored nothing.
    DatasetFields& fields = DatasetFields::of(rows);
    fields.define(QStringLiteral("TM")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { SQL_ZBTMSetText(text); };
    for (const char* power : {"QGD", "SGD"})
        fields.define(QLatin1String(power)).onSetText = [this](Dataset&, const QString& field,
                                                               const QString& text) {
            SQL_ZBPowerSetText(field, text);
        };
    for (const char* a : {"SX02", "SX04", "SX05", "SX06"})
        fields.define(QLatin1String(a)).onSetText = [this](Dataset&, const QString& field,
                                                           const QString& text) {
            SQL_ZBAttributeSetText(field, text);
        };
    fields.define(QStringLiteral("JLDW")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { SQL_ZBJLDWSetText(text); };
    fields.define(QStringLiteral("ZPCX")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { SQL_ZBZPCXSetText(text); };
    fields.define(QStringLiteral("GHSBM")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { SQL_ZBGHSBMSetText(text); };

    // Follows the move from row to row. Closed and empty datasets are skipped because there is no
    // current row to read.
    connect(&rows, &Dataset::currentChanged, this, [this] {
        Dataset& r = query();
        if (!r.isOpen() || r.isEmpty())
            return;
        // Rows without a unit do not clear lastUnit_. After a row with 片 and then one with a blank
        // unit, an inserted row still starts with 片.
        if (!r.asString(QStringLiteral("JLDW")).isEmpty())
            lastUnit_ = r.asString(QStringLiteral("JLDW"));
        // The row stores only the scheme's code, so the name beside the box has to be looked up
        // again for each row.
        lbZPCXName->setText(
            TFormDM::LookupName(QStringLiteral("BM_ZPCX"), r.value(QStringLiteral("ZPCX"))));
    });
    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormZL_SP::tv_lbChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormZL_SP::tv_lbClick);
    resize(1100, 680);
}

TFormZL_SP::~TFormZL_SP() = default;

// Order matters here: field declarations and formats come first, then the saved settings, then the
// tree, and the listing last because it reads the search field, page size and selected key set up
// before it.
void TFormZL_SP::FormCreate() {
    editor().declareFields();
    Dataset& rows = query();
    TFormDM::ApplyFieldFormats(rows);
    DatasetFields& fields = DatasetFields::of(rows);
    TFormDM::HookBCDSetText(rows, [](Dataset& ds, const QString& field, const QString& text) {
        TFormDM::SetDecimalFieldText(ds, field, text, QString());
    });
    // Comes after ApplyFieldFormats so that the general decimal format does not replace the three
    // decimals of the index; 1.5 is shown as 1.500.
    FieldDef& index = fields.define(QStringLiteral("ZSL"));
    index.displayFormat = QStringLiteral("0.000");
    index.editFormat = QStringLiteral("0.000");
    DMWindows::ApplyGridLayout(panel->DBGrid1, objectName(), QString());
    // Set once more after the grid layout has been applied, so three decimals hold even if that
    // step touches the field's display format.
    fields.define(QStringLiteral("ZSL")).displayFormat = QStringLiteral("0.000");

    // ShowGoodsInfo passes the selected search field to ProductFilter, so the selector is filled
    // before the first listing.
    FillProductSearchFields(cbFields, false);
    pageSize_ = PageSizeOf(kSection, PageSize1);
    Edit_PageSize->setText(QString::number(pageSize_));
    // Without a settings store the detail tabs start hidden.
    const bool more =
        IniDefault && IniDefault->readBool(kSection, QStringLiteral("MoreProperty"), false);
    cbMoreProperty->setChecked(more);
    // setChecked does not emit clicked, so cbMorePropertyClick does not run and the visibility is
    // set here.
    pcDetail->setVisible(more);
    // Without the commission right the three commission boxes are read-only and grey.
    const bool commission = !TFormDM::DenyOther(nullptr, QStringLiteral("TCTZ"), false);
    // Picks the boxes by field name, which covers TCL_LR, TCL_JE and TCL_SL; a new commission box
    // whose field starts with TCL_ is locked without further code.
    for (FieldEdit* e : std::as_const(detailEdits))
        if (e->fieldName().startsWith(QLatin1String("TCL_"))) {
            e->setReadOnly(!commission);
            e->setEnabled(commission);
        }
    BuildCategoryTree(panel->tv, kAll, QStringLiteral("商品类别"), CategoryRules::Root, true, true,
                      QStringLiteral("BM_SPLB"), QString());
    // Building the tree may move the selection, so key and page are put back to "all products,
    // page 1" before listing.
    editor().selectedKey = kAll;
    pageNo_ = 1;
    ShowGoodsInfo();
}

// Saves the page size and the detail switch before the host closes the form. The switch for
// disabled products is not saved and starts checked each time.
void TFormZL_SP::FormClose() {
    if (IniDefault) {
        IniDefault->writeInteger(kSection, QStringLiteral("PageSize"), pageSize_);
        IniDefault->writeBool(kSection, QStringLiteral("MoreProperty"),
                              cbMoreProperty->isChecked());
    }
    MasterEditorHost::FormClose();
}

// The single place that loads the list. It joins the category, enabled and search conditions with
// "and", then fetches one page. With the root selected, the hide box checked and no search
// condition, the filter is just QY_FLAG='T'.
void TFormZL_SP::ShowGoodsInfo() {
    // The open cell is committed first so that its text counts as a change when offerSave looks
    // for unsaved edits.
    panel->commitOpenEditor();
    // Reloading would drop the pending batch, so a refusal here keeps the current rows and their
    // edits on screen.
    if (!editor().offerSave(this))
        return;
    Connection& db = TFormDM::Instance().MainConnection;
    const QString key = editor().selectedKey;
    QStringList conditions;
    if (key == CategoryMarker::NoCategory)
        conditions << QStringLiteral("(LB is null or LB='')");
    else if (key == CategoryMarker::PercentCategory)
        conditions << QStringLiteral("LB=") + sqlQuote(kAll);
    else if (key == CategoryMarker::AddNewCode || key == CategoryMarker::RefreshTreeView)
        conditions << QStringLiteral("1=2");
    else if (key != kAll)
        conditions << CategoryRules::scopeCondition(db, key, QStringLiteral("LB"));
    if (cbHideDisabled->isChecked())
        conditions << QStringLiteral("QY_FLAG='T'");
    // The search is wrapped in parentheses below, so that an "or" inside it cannot bypass the
    // category and enabled conditions joined with "and".
    const QString search =
        ProductFilter(cbFields->currentText(), Edit_Filter->text(), QString(), false);
    if (!search.isEmpty())
        conditions << QLatin1Char('(') + search + QLatin1Char(')');
    // Fills pageCount_ and recordCount_, which the class sets nowhere else after construction;
    // sbNextClick and sbLastClick depend on the values from the last listing.
    OpenPagedQuery(query(), QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                   conditions.join(QStringLiteral(" and ")), pageSize_, pageNo_, pageCount_,
                   recordCount_);
    ShowPageInfo(sbFirst, sbPrior, sbNext, sbLast, lbPageInfo, pageSize_, pageNo_, pageCount_,
                 recordCount_);
    // Starts on the first row before the grid is brought in line with the reloaded dataset.
    query().first();
    panel->syncGrid();
}

// Handles a changed selection. When the key is the one already listed and the query is open, it
// returns without reloading, which also avoids a needless save question.
void TFormZL_SP::tv_lbChange() {
    QTreeWidgetItem* node = panel->selectedNode();
    if (!node)
        return;
    const QString previous = editor().selectedKey;
    editor().selectedKey = MasterEditorPanel::keyOf(node);
    pageNo_ = 1;
    if (editor().selectedKey == previous && query().isOpen())
        return;
    ShowGoodsInfo();
}

// Handles clicks, where two of the marker nodes act as commands rather than categories. Both ask
// first, with No as the default button; selecting them lists nothing, because ShowGoodsInfo uses
// the condition 1=2 for them.
void TFormZL_SP::tv_lbClick() {
    const QString key = MasterEditorPanel::keyOf(panel->selectedNode());
    Prompt& prompt = Prompt::instance();
    if (key == CategoryMarker::AddNewCode) {
        if (prompt.message(this, QStringLiteral("您确信要新增类别吗?"), QStringLiteral("提示："),
                           MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES)
            FormRegistry::instance().openChild(QStringLiteral("ZL_SPLB"), window());
        return;
    }
    if (key == CategoryMarker::RefreshTreeView) {
        if (prompt.message(this, QStringLiteral("您确信要刷新列表吗?"), QStringLiteral("提示："),
                           MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES) {
            // The rebuilt tree no longer holds the old selection, so the list goes back to all
            // products on page 1.
            BuildCategoryTree(panel->tv, kAll, QStringLiteral("商品类别"), CategoryRules::Root,
                              true, true, QStringLiteral("BM_SPLB"), QString());
            editor().selectedKey = kAll;
            pageNo_ = 1;
            ShowGoodsInfo();
        }
        return;
    }
    // The two command nodes have returned above; this also keeps out the root and the other two
    // markers, so only a real category is expanded.
    if (!isPseudoNode(key) && key != kAll)
        ExpandCategory(panel->tv, panel->tv, QString(), true, QStringLiteral("BM_SPLB"), QString());
}

// Returns an empty string when a product may be added to the selected node, otherwise the message
// to show. Both the editor's insert and spBatchAddClick use it, so the two ways of adding follow
// one rule.
QString TFormZL_SP::insertRefusal() {
    QTreeWidgetItem* node = panel->selectedNode();
    const QString key = editor().selectedKey;
    const QString caption = node ? node->text(0) : QStringLiteral("商品类别");
    if (!node || key == kAll || isPseudoNode(key))
        return QStringLiteral("请先在左侧窗口中选择具体的[") + caption + QStringLiteral("]！");
    Connection& db = TFormDM::Instance().MainConnection;
    // A category is refused while an enabled category names it as parent in FL. If 01 has an
    // enabled child 0101, 01 is refused and 0101 is accepted as long as it has no enabled child
    // itself. Disabled children do not count, and one matching row is enough, hence the limit.
    if (db.scalar(db.dialect().limit(
                      QStringLiteral("select 1 from BM_SPLB where FL=? and QY_FLAG='T'"), 1),
                  {key})
            .isValid())
        return QStringLiteral("请先在左侧窗口中选择[") + caption +
               QStringLiteral("]的最下一级类别！");
    return QString();
}

// A page size of 0 means no paging, and then each keystroke lists again. With paging on, typing
// waits for Enter.
void TFormZL_SP::Edit_FilterChange() {
    if (pageSize_ != 0)
        return;
    pageNo_ = 1;
    ShowGoodsInfo();
}

void TFormZL_SP::Edit_FilterEnter() {
    pageNo_ = 1;
    ShowGoodsInfo();
}

// clear does not emit textEdited, so Edit_FilterChange is not triggered and the unpaged list has
// to be refreshed here. With paging on, the old list stays until Enter.
void TFormZL_SP::cbFieldsChange() {
    Edit_Filter->clear();
    if (pageSize_ == 0) {
        pageNo_ = 1;
        ShowGoodsInfo();
    }
}

void TFormZL_SP::sbFirstClick() {
    pageNo_ = 1;
    ShowGoodsInfo();
}

void TFormZL_SP::sbPriorClick() {
    if (pageNo_ > 1)
        --pageNo_;
    ShowGoodsInfo();
}

// After an empty result pageCount_ can be 0; the comparison then leaves the page number alone.
void TFormZL_SP::sbNextClick() {
    if (pageNo_ < pageCount_)
        ++pageNo_;
    ShowGoodsInfo();
}

void TFormZL_SP::sbLastClick() {
    // qMax keeps the page at 1 when the last listing reported no pages.
    pageNo_ = qMax(1, pageCount_);
    ShowGoodsInfo();
}

void TFormZL_SP::Edit_PageSizeExit() {
    // Negative input becomes 0, which turns paging off: -5 is written back to the box as 0. The
    // corrected number is shown even when the size has not changed.
    const int size = qMax(0, TFormDM::StrToIntOrZero(Edit_PageSize->text()));
    Edit_PageSize->setText(QString::number(size));
    if (size == pageSize_)
        return;
    pageSize_ = size;
    // The old page number means nothing under another page size, so listing restarts at page 1.
    pageNo_ = 1;
    ShowGoodsInfo();
}

void TFormZL_SP::cbMorePropertyClick() {
    pcDetail->setVisible(cbMoreProperty->isChecked());
}

void TFormZL_SP::cbHideDisabledClick() {
    // Hiding or showing disabled products changes the number of pages, so the old page number is
    // dropped.
    pageNo_ = 1;
    ShowGoodsInfo();
}

// Runs the shared product rules first, then refreshes the scheme name. The currentChanged handler
// covers moves between rows; this covers a new code set on the row that stays current.
void TFormZL_SP::fieldChanged(Dataset& rows, const QString& field) {
    productRules_(rows, field);
    if (field.compare(QLatin1String("ZPCX"), Qt::CaseInsensitive) == 0)
        lbZPCXName->setText(
            TFormDM::LookupName(QStringLiteral("BM_ZPCX"), rows.value(QStringLiteral("ZPCX"))));
}

// ---- typed text --------------------------------------------------------------------------

void TFormZL_SP::SQL_ZBTMSetText(const QString& text) {
    Dataset& rows = query();
    if (text.isEmpty()) {
        rows.setValue(QStringLiteral("TM"), QVariant());
        return;
    }
    // A true result from CheckBarcode means the code is not accepted, and nothing is stored here.
    if (!CheckBarcode(rows, QStringLiteral("BM_SP"), text))
        rows.setValue(QStringLiteral("TM"), text);
}

void TFormZL_SP::SQL_ZBPowerSetText(const QString& field, const QString& text) {
    TFormDM::NormaliseSignedValue(query(), field, text);
}

void TFormZL_SP::SQL_ZBAttributeSetText(const QString& field, const QString& text) {
    Dataset& rows = query();
    if (text.isEmpty()) {
        rows.setValue(field, QVariant());
        return;
    }
    // Attributes are looked up but not restricted to the list. No match stores the typed text as
    // it is, one match stores that entry's name, and several open the pick list, where cancelling
    // stores nothing.
    const QString table = ProductRules::attributeList(field);
    const auto matches = ProductRules::listMatches(TFormDM::Instance().MainConnection, table, text);
    if (matches.isEmpty()) {
        rows.setValue(field, text);
    } else if (matches.size() == 1) {
        rows.setValue(field, matches.first().second);
    } else {
        QString code, name;
        if (TFormDM::ChooseCode(code, name, DatasetFields::of(rows).caption(field), table, text))
            rows.setValue(field, name);
    }
}

void TFormZL_SP::SQL_ZBJLDWSetText(const QString& text) {
    // Clearing the cell is ignored, so a product keeps the unit it has.
    if (text.isEmpty())
        return;
    const auto matches = ProductRules::listMatches(TFormDM::Instance().MainConnection,
                                                   QStringLiteral("BM_JLDW"), text);
    // Unlike the attributes, a unit must come from the list: no match opens the pick list just as
    // several matches do, and the typed text itself is not stored.
    if (matches.size() == 1) {
        query().setValue(QStringLiteral("JLDW"), matches.first().second);
        return;
    }
    QString code, name;
    if (TFormDM::ChooseCode(code, name, QStringLiteral("计量单位"), QStringLiteral("BM_JLDW"),
                            text))
        query().setValue(QStringLiteral("JLDW"), name);
}

void TFormZL_SP::SQL_ZBZPCXSetText(const QString& text) {
    Dataset& rows = query();
    if (text.isEmpty()) {
        rows.setValue(QStringLiteral("ZPCX"), QVariant());
        return;
    }
    const auto matches = ProductRules::listMatches(TFormDM::Instance().MainConnection,
                                                   QStringLiteral("BM_ZPCX"), text);
    // Stores the first part of the match, the code, where attributes and units store the name;
    // fieldChanged then shows the name beside the box.
    if (matches.size() == 1) {
        rows.setValue(QStringLiteral("ZPCX"), matches.first().first);
        return;
    }
    QString code, name;
    if (TFormDM::ChooseCode(code, name, QStringLiteral("赠品促销方案"), QStringLiteral("BM_ZPCX"),
                            text))
        rows.setValue(QStringLiteral("ZPCX"), code);
}

void TFormZL_SP::SQL_ZBGHSBMSetText(const QString& text) {
    // An empty entry leaves the current supplier in place.
    if (text.isEmpty())
        return;
    Dataset& rows = query();
    // Only suppliers: the code itself, or the short codes that contain the text.
    Dataset found(&TFormDM::Instance().MainConnection);
    // Only the short-code comparison is a "contains" match; BM must equal the text. Typing ab
    // finds the supplier coded ab and those whose JP contains ab, such as xaby. The like
    // expression replaces %1 in the statement, while both search values are bound as parameters.
    found.open(QStringLiteral("select * from BM_WLDW where DWLX=1 and (BM=? or %1) order by BM")
                   .arg(Dialect::like(QStringLiteral("JP"))),
               {text, Dialect::likeValue(text, Dialect::Match::Contains)});
    if (found.isEmpty()) {
        // Code and name are cleared together, so an unknown code cannot leave the former
        // supplier's name on display.
        warnOwner(this, QStringLiteral("无符合条件的供货商！"));
        rows.setValue(QStringLiteral("GHSBM"), QVariant());
        rows.setValue(QStringLiteral("GHSMC"), QVariant());
        return;
    }
    // Leaving the choice without a pick keeps the supplier already stored.
    if (!TFormDM::PickPartnerRow(found) || found.isEmpty())
        return;
    rows.setValue(QStringLiteral("GHSBM"), found.asString(QStringLiteral("BM")));
    rows.setValue(QStringLiteral("GHSMC"), found.asString(QStringLiteral("MC")));
}

void TFormZL_SP::ListButtonClick(const QString& field) {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // Units have their own list and caption, so they are told apart here; the other fields get
    // both from the product rules and the field definitions.
    const bool unit = field.compare(QLatin1String("JLDW"), Qt::CaseInsensitive) == 0;
    QString code, name;
    if (TFormDM::ChooseCode(
            code, name, unit ? QStringLiteral("计量单位") : DatasetFields::of(rows).caption(field),
            unit ? QStringLiteral("BM_JLDW") : ProductRules::attributeList(field), QString()))
        rows.setValue(field, name);
}

void TFormZL_SP::sbZPCXClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    QString code, name;
    if (TFormDM::ChooseCode(code, name, QStringLiteral("赠品促销方案"), QStringLiteral("BM_ZPCX"),
                            QString()))
        rows.setValue(QStringLiteral("ZPCX"), code);
}

void TFormZL_SP::sbGHSClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    QString code, name;
    if (TFormDM::ChoosePartner(code, name, QStringLiteral("GHS"))) {
        rows.setValue(QStringLiteral("GHSBM"), code);
        rows.setValue(QStringLiteral("GHSMC"), name);
    }
}

// ---- buttons -------------------------------------------------------------------------------

void TFormZL_SP::spBatchAddClick() {
    // Commits the cell being edited so that the check on the name below, and the rows generated
    // from it, see what was just typed.
    panel->commitOpenEditor();
    const QString refusal = insertRefusal();
    if (!refusal.isEmpty()) {
        warnOwner(this, refusal);
        return;
    }
    Dataset& rows = query();
    // The current row is the model for the generated ones, so it has to exist and carry a name
    // that is not just blanks.
    if (!rows.isOpen() || rows.isEmpty() ||
        rows.asString(QStringLiteral("MC")).trimmed().isEmpty()) {
        warnOwner(this, QStringLiteral("请先在当前行输入新增商品的名称、型号规格及价格等信息！"));
        return;
    }
    TFormZL_BatchAdd dialog(this);
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return;
    // Generates the rows for the chosen power range through the editor; they join the same batch
    // and wait for the save.
    ProductRules::buildPowerGrid(editor(), dialog.range());
    panel->syncGrid();
}

void TFormZL_SP::sbCopyClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // Without this commit the copy would miss the text still in the open cell.
    panel->commitOpenEditor();
    copied_.clear();
    // Leaves out the product code, so a later paste keeps the target row's own BM. The values are
    // copied, so editing the source row afterwards does not change what is pasted.
    for (const QString& field : rows.fieldNames())
        if (field.compare(QLatin1String("BM"), Qt::CaseInsensitive) != 0)
            copied_.append({field, rows.value(field)});
    sbPaste->setEnabled(true);
}

void TFormZL_SP::sbPasteClick() {
    Dataset& rows = query();
    if (copied_.isEmpty() || !rows.isOpen() || rows.isEmpty())
        return;
    // One edit and one post wrap all the fields, so the paste enters the batch as one changed row.
    rows.edit();
    for (const auto& [field, value] : std::as_const(copied_))
        rows.setValue(field, value);
    rows.post();
}

void TFormZL_SP::spGHSClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    TFormCX_GHS dialog(this, rows.asString(QStringLiteral("MC")),
                       rows.asString(QStringLiteral("BM")));
    Prompt::instance().runModal(&dialog);
}

void TFormZL_SP::tbSplitClick() {
    // A closed query yields an empty code, and without a code there is no product to split, so
    // nothing opens.
    const QString code = query().isOpen() ? query().asString(QStringLiteral("BM")) : QString();
    if (!code.isEmpty())
        TFormSPSplit::open(this, code);
}

void TFormZL_SP::tbAssembleClick() {
    const QString code = query().isOpen() ? query().asString(QStringLiteral("BM")) : QString();
    if (!code.isEmpty())
        TFormSPAssemble::open(this, code);
}

void TFormZL_SP::tbImportClick() {
    panel->commitOpenEditor();
    // Marks the editor as importing for as long as the dialog runs. The flag is cleared on both
    // ways out; left set after an error, it would put later manual edits in import mode. The error
    // itself is passed on to the caller.
    editor().importing = true;
    try {
        TFormImportData dialog(this, QStringLiteral("ZL_SP"), panel->DBGrid1);
        Prompt::instance().runModal(&dialog);
    } catch (...) {
        editor().importing = false;
        throw;
    }
    editor().importing = false;
    panel->syncGrid();
}

// Regenerates the short code of the rows now loaded, not of the whole table: with a page size of
// 50 only the 50 rows of the current page are redone.
void TFormZL_SP::tbJPClick() {
    Dataset& rows = query();
    if (!rows.isOpen())
        return;
    panel->commitOpenEditor();
    if (Prompt::instance().message(this, QStringLiteral("您确信要重新生成简拼吗？"),
                                   QStringLiteral("提示"),
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // The walk below ends past the last row, so the position is kept and restored afterwards.
    const int here = rows.bookmark();
    {
        // Keeps the bound controls from following each step. The inner block ends before
        // gotoBookmark, so they are active again when the old row is restored.
        const ControlsDisabled walk(rows);
        for (rows.first(); !rows.eof(); rows.next()) {
            ProductRules::refreshShortCode(rows);
            rows.post();
        }
    }
    rows.gotoBookmark(here);
    // The new codes are pending rows; only an operator who may save writes them, by the save.
    if (!TFormDM::DenyOther(nullptr, QStringLiteral("SPTZ"), false))
        editor().save(this);
    panel->syncGrid();
}

void TFormZL_SP::rbJCClick() {
    TFormCheckError dialog(this);
    Prompt::instance().runModal(&dialog);
}

void TFormZL_SP::tbBLClick() {
    // Edits the layout under the same object name that FormCreate passes to ApplyGridLayout, so
    // the two calls must keep using one name.
    DMWindows::EditGridLayout(panel->DBGrid1, objectName(), QString());
}

// Shared by the price, shelf and stock alarm buttons, which differ only in kind. The kind travels
// as an int, so the header does not need the dialog's type, and is cast back here. A new row
// without a product code is skipped.
void TFormZL_SP::perDepartment(int kind) {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty() || rows.asString(QStringLiteral("BM")).isEmpty())
        return;
    TFormZL_InputDept dialog(this, TFormZL_InputDept::Kind(kind), rows);
    Prompt::instance().runModal(&dialog);
}

void TFormZL_SP::btPriceClick() {
    perDepartment(TFormZL_InputDept::Price);
}

void TFormZL_SP::btHWBHClick() {
    perDepartment(TFormZL_InputDept::ShelfCode);
}

void TFormZL_SP::btKCYJClick() {
    perDepartment(TFormZL_InputDept::StockAlarm);
}

void TFormZL_SP::btPictureClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    TFormDM::ShowPicture(rows.asString(QStringLiteral("BM")), QString());
}
