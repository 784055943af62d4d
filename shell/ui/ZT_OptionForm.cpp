/*
 * Shows and edits the options of an account set together with the settings of this workstation.
 * Account-set options live in the datasets of options_: controls write a change into SQL_XTBL at
 * once through setOption, and three grids edit SQL_KM, SQL_XS and SQL_ZD. Workstation settings
 * stay in their controls until workstation() collects them. The constructor builds all controls
 * before FormCreate opens the data and fills them, with loading_ set so that filling does not
 * count as editing. tbSaveClick writes the workstation settings first and the datasets after them.
 */
#include "shell/ui/ZT_OptionForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString& kCaption = PromptCaption::kTip;

// The captions are UTF-8 literals with Chinese text, so they have to be decoded as UTF-8.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

QComboBox* combo(QWidget* parent, const QStringList& items, bool editable) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

// Shows a stored text even when the list lacks it: an editable box takes "13" as typed text beside
// the items 4 and 17, while a fixed list is left with no selection.
void showComboText(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
    else
        c->setCurrentIndex(-1);
}

// findData returns -1 for a value not in the list, which clears the selection instead of leaving
// an earlier one.
void showComboData(QComboBox* c, const QVariant& data) {
    c->setCurrentIndex(c->findData(data));
}

// The grids of the window: editable columns carry blue titles, and a column may route typed
// text through the window's own rule instead of straight into the dataset.
class OptionGridModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;

    // Works through columns(), so setColumns must have run before. Each call replaces the earlier
    // list, and columns outside it become read-only.
    void setEditable(const QStringList& fields) {
        editable_.clear();
        for (const QString& f : fields)
            editable_ << f.toLower();
        for (const QString& f : columns())
            setReadOnly(f, !editable_.contains(f.toLower()));
    }
    // The rule takes the typed text of field for the current row.
    void setTextRule(const QString& field, std::function<void(const QString&)> rule) {
        rules_.insert(field.toLower(), std::move(rule));
    }

    // Sends typed text to the column's rule if it has one. Such an edit always reports success,
    // even when the rule refuses the text; dataChanged then makes the cell read the dataset again,
    // so a refused entry falls back to the stored value.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        const QString f = fieldAt(index.column()).toLower();
        if (role == Qt::EditRole && rules_.contains(f) && dataset()) {
            // Rules write to the current record, so the edited row is made current first; rows
            // count from 0, records from 1.
            dataset()->setRecNo(index.row() + 1);
            rules_.value(f)(value.toString());
            Q_EMIT dataChanged(index, index);
            return true;
        }
        return DatasetModel::setData(index, value, role);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        // The title colour follows the same list that setEditable uses for read-only columns, so
        // the two cannot drift apart.
        if (role == Qt::ForegroundRole && o == Qt::Horizontal)
            return editable_.contains(fieldAt(section).toLower()) ? QVariant(QColor(Qt::blue))
                                                                  : QVariant();
        return DatasetModel::headerData(section, o, role);
    }

private:
    QStringList editable_;
    QHash<QString, std::function<void(const QString&)>> rules_;
};

} // namespace

// Without FormDM the options get no connection; FormCreate then returns before opening anything.
TFormZT_Option::TFormZT_Option(QWidget* parent)
    : SessionDialog(parent), options_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZT_Option"));
    setWindowTitle(QStringLiteral("帐套选项"));
    choosePartner = [](QWidget*, const QString& kind, QString* code, QString* name) {
        return TFormDM::ChoosePartner(*code, *name, kind);
    };
    // Used when a typed partner text has several matches. Both ways answer with an index into
    // rows, or a negative number when nothing was picked.
    pickPartnerRow = [this](QWidget*, const QList<SystemOptions::PartnerMatch>& rows) {
        return ChooserWindows::IsRegistered(QStringLiteral("TFormShowWLDW"))
                   ? pickMatchedPartner(rows)
                   : defaultPickRow(rows);
    };
    openCashDrawer = [] { TFormDM::OpenCashDrawer(); };
    choosePartner = [](QWidget*, const QString& kind, QString* code, QString* name) {
        return TFormDM::ChoosePartner(*code, *name, kind);
    };
    chooseAccountPath = [](QWidget*, const QString& start, QString* path) {
        QStringList ids;
        QString fullName;
        QString auxKind;
        if (!TFormDM::ChooseAccountPath(start, ids, fullName, auxKind))
            return false;
        *path = ids.join(QLatin1Char(','));
        return true;
    };
    // FormCreate fills the controls made here, so this order is fixed.
    buildControls();
    FormCreate();
}

TFormZT_Option::~TFormZT_Option() = default;

// ---- controls ----------------------------------------------------------------------------

void TFormZT_Option::buildControls() {
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    tbSave = button(QStringLiteral("保存[&S]"), QStringLiteral("tbSave"));
    tbExit = button(QStringLiteral("退出[&E]"), QStringLiteral("tbExit"));
    tbSave->setAutoDefault(false);
    tbExit->setAutoDefault(false);
    bar->addWidget(tbSave);
    bar->addWidget(tbExit);
    bar->addStretch();
    root->addLayout(bar);
    connect(tbSave, &QPushButton::clicked, this, &TFormZT_Option::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are created without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    tsGeneral = buildGeneralPage();
    tsPos = buildPosPage();
    tsAccounts = buildGridPage(&DBGridEh2, &kmModel_);
    tsDecimals = buildGridPage(&DBGridEh1, &xsModel_);
    tsFields = buildGridPage(&DBGridEh3, &zdModel_);
    tsPages = buildPagesPage();
    tsOther = buildOtherPage();
    PageControl1->addTab(tsGeneral, QStringLiteral("常规"));
    PageControl1->addTab(tsPos, QStringLiteral("前台"));
    PageControl1->addTab(tsAccounts, QStringLiteral("会计科目"));
    PageControl1->addTab(tsDecimals, QStringLiteral("小数位"));
    PageControl1->addTab(tsFields, QStringLiteral("自定义字段"));
    PageControl1->addTab(tsPages, QStringLiteral("分页"));
    PageControl1->addTab(tsOther, QStringLiteral("其它"));
    root->addWidget(PageControl1, 1);

    // The account of a role is chosen from the account list.
    btAccount = new QPushButton(QStringLiteral("选择科目..."), tsAccounts);
    btAccount->setObjectName(QStringLiteral("btAccount"));
    btAccount->setAutoDefault(false);
    tsAccounts->layout()->addWidget(btAccount);
    connect(btAccount, &QPushButton::clicked, this,
            &TFormZT_Option::DBGridEh2Columns1EditButtonClick);

    auto* note = new QLabel(QStringLiteral("用于重新定义入库单、销售订货单、销售出库单明细表及库"
                                           "存动态表中的自定义字段"),
                            tsFields);
    note->setWordWrap(true);
    // The cast relies on buildGridPage giving its page a QVBoxLayout; another layout type there
    // would break this line. Position 0 puts the note above the grid.
    static_cast<QVBoxLayout*>(tsFields->layout())->insertWidget(0, note);

    // buildGridPage creates the models without a dataset, so each gets its own here.
    kmModel_->setDataset(&options_.SQL_KM);
    xsModel_->setDataset(&options_.SQL_XS);
    zdModel_->setDataset(&options_.SQL_ZD);

    watchChildren();
    resize(720, 560);
}

QWidget* TFormZT_Option::buildGeneralPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* company = new QGroupBox(QStringLiteral("本单位"), page);
    auto* cf = new QFormLayout(company);
    // One entry per box: where to store the pointer, the caption, the SQL_XTBL field and the
    // longest text accepted. A further company field needs an entry here and a line in
    // showOptions.
    const struct {
        QLineEdit** edit;
        const char* label;
        const char* field;
        int width;
    } edits[] = {{&edDWMC, "全称：", "DWMC", 60},
                 {&edDWJC, "简称：", "DWJC", 30},
                 {&edDZ, "地址：", "DZ", 60},
                 {&edDH, "电话：", "DH", 20}};
    for (const auto& e : edits) {
        *e.edit = new QLineEdit(company);
        (*e.edit)->setMaxLength(e.width);
        cf->addRow(QString::fromUtf8(e.label), *e.edit);
        const QString field = QString::fromLatin1(e.field);
        // textEdited fires for typing but not for setText, so showing the stored values does not
        // write them back.
        connect(*e.edit, &QLineEdit::textEdited, this,
                [this, field](const QString& t) { setOption(field, t); });
    }
    layout->addWidget(company);

    auto* defaults = new QGroupBox(QStringLiteral("默认值"), page);
    auto* dg = new QGridLayout(defaults);
    // Supplier and customer differ only in these values; the two member pointers choose the
    // handler for the button and the one for typed text.
    const struct {
        QLineEdit** edit;
        QToolButton** button;
        QLabel** name;
        const char* label;
        void (TFormZT_Option::*click)();
        void (TFormZT_Option::*setText)(const QString&);
    } partners[] = {{&edGHS, &btGHS, &lbGHS, "供货商：", &TFormZT_Option::btGHSClick,
                     &TFormZT_Option::SQL_XTBLDEFAULT_GHSSetText},
                    {&edKH, &btKH, &lbKH, "客  户：", &TFormZT_Option::btKHClick,
                     &TFormZT_Option::SQL_XTBLDEFAULT_KHSetText}};
    int row = 0;
    for (const auto& p : partners) {
        *p.edit = new QLineEdit(defaults);
        (*p.edit)->setMaxLength(15);
        *p.button = new QToolButton(defaults);
        (*p.button)->setText(QStringLiteral("..."));
        *p.name = new QLabel(defaults);
        dg->addWidget(new QLabel(QString::fromUtf8(p.label), defaults), row, 0);
        dg->addWidget(*p.edit, row, 1);
        dg->addWidget(*p.button, row, 2);
        dg->addWidget(*p.name, row, 3);
        connect(*p.button, &QToolButton::clicked, this, p.click);
        QLineEdit* edit = *p.edit;
        const auto setText = p.setText;
        // editingFinished also fires when the focus merely leaves the box. The modified flag is
        // set by typing and cleared by setText, so tabbing through starts no lookup.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, setText] {
            if (!edit->isModified())
                return;
            // Cleared before the lookup because a message or pick list opened there takes the
            // focus, which can fire editingFinished again and run the same lookup twice.
            edit->setModified(false);
            (this->*setText)(edit->text().trimmed());
        });
        ++row;
    }
    dg->setColumnStretch(3, 1);
    layout->addWidget(defaults);

    auto* station = new QGroupBox(QStringLiteral("本机设置"), page);
    auto* sf = new QFormLayout(station);
    // For these three boxes the position of the entry is the stored value, for example 1 for "角"
    // in cbJD. Reordering the items would change the meaning of settings already saved.
    cbTC = combo(station,
                 texts({"根据员工资料中设置的提成比率计算", "根据商品资料中设置的提成比率计算"}),
                 false);
    cbJD = combo(station, texts({"元", "角", "分"}), false);
    cbFS = combo(station, texts({"数据库(二进制形式)", "硬  盘(文件形式)"}), false);
    sf->addRow(QStringLiteral("员工提成计算方法"), cbTC);
    sf->addRow(QStringLiteral("销售额精度"), cbJD);
    sf->addRow(QStringLiteral("商品图例(片)存放方式"), cbFS);
    auto* codeBar = new QHBoxLayout;
    edCodeBar = new QLineEdit(station);
    Image1 = new QToolButton(station);
    Image1->setText(QStringLiteral("..."));
    codeBar->addWidget(edCodeBar, 1);
    codeBar->addWidget(Image1);
    sf->addRow(QStringLiteral("商品条码库文件："), codeBar);
    connect(Image1, &QToolButton::clicked, this, &TFormZT_Option::Image1Click);
    layout->addWidget(station);
    layout->addStretch();
    return page;
}

QWidget* TFormZT_Option::buildPosPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* own = new QGroupBox(QStringLiteral("个性配置"), page);
    auto* of = new QFormLayout(own);
    // The input controls of this page belong to the workstation settings: none of them calls
    // setOption, and their values are read by workstation() when saving.
    ckDH = new QCheckBox(QStringLiteral("自动新增单号"), own);
    ckQX = new QCheckBox(QStringLiteral("自动弹出钱箱"), own);
    ckDY = new QCheckBox(QStringLiteral("自动打印小票"), own);
    ckLJ = new QCheckBox(QStringLiteral("相同商品自动累加"), own);
    ckBX = new QCheckBox(QStringLiteral("营业员必选"), own);
    for (QCheckBox* c : {ckDH, ckQX, ckDY, ckLJ, ckBX})
        of->addRow(c);
    cbSRF = combo(own, {}, true);
    of->addRow(QStringLiteral("汉字输入法："), cbSRF);
    auto* jsfs = new QHBoxLayout;
    DBLookupComboboxEh_JSFS = combo(own, {}, false);
    lbJSFS = new QLabel(own);
    jsfs->addWidget(DBLookupComboboxEh_JSFS, 1);
    jsfs->addWidget(lbJSFS);
    of->addRow(QStringLiteral("结算方式："), jsfs);
    // Keeps the label beside the box in step with the selection. The signal also fires while
    // FormCreate fills the list.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this,
            [this] { DBLookupComboboxEh_JSFSKeyValueChanged(); });
    layout->addWidget(own, 0, 0);

    auto* drawer = new QGroupBox(QStringLiteral("钱箱配置"), page);
    auto* df = new QFormLayout(drawer);
    cbQXFS = combo(drawer, WorkstationOptions::DrawerPorts(), true);
    cbQXBTL = combo(drawer, WorkstationOptions::DrawerBaudRates(), true);
    cbQXSTR = combo(drawer, WorkstationOptions::DrawerCommands(), true);
    df->addRow(QStringLiteral("弹出方式(端口)："), cbQXFS);
    df->addRow(QStringLiteral("波特率："), cbQXBTL);
    df->addRow(QStringLiteral("控 制 符(指令)："), cbQXSTR);
    BitBtn1 = new QPushButton(QStringLiteral("测试钱箱"), drawer);
    BitBtn1->setAutoDefault(false);
    df->addRow(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_Option::BitBtn1Click);
    layout->addWidget(drawer, 0, 1);

    auto* display = new QGroupBox(QStringLiteral("顾显配置"), page);
    auto* gf = new QFormLayout(display);
    cbGXType = combo(display, WorkstationOptions::DisplayModels(), true);
    cbGXPort = combo(display, WorkstationOptions::DisplayPorts(), true);
    gf->addRow(QStringLiteral("型号："), cbGXType);
    gf->addRow(QStringLiteral("端口："), cbGXPort);
    layout->addWidget(display, 1, 0);

    auto* card = new QGroupBox(QStringLiteral("磁卡.IC卡读写器配置"), page);
    auto* kf = new QFormLayout(card);
    cbCardType = combo(card, WorkstationOptions::CardReaderModels(), true);
    cbCardPort = combo(card, WorkstationOptions::CardReaderPorts(), true);
    kf->addRow(QStringLiteral("型号："), cbCardType);
    kf->addRow(QStringLiteral("端口："), cbCardPort);
    layout->addWidget(card, 1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

// Returns the page and hands the grid and its model back through the two pointers. The model is a
// child of the grid and is an OptionGridModel, which the casts in FormCreate depend on.
QWidget* TFormZT_Option::buildGridPage(QTableView** grid, DatasetModel** model) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    *grid = new QTableView(page);
    *model = new OptionGridModel(nullptr, *grid);
    (*grid)->setModel(*model);
    (*grid)->horizontalHeader()->setStretchLastSection(true);
    (*grid)->verticalHeader()->hide();
    (*grid)->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(*grid, 1);
    return page;
}

QWidget* TFormZT_Option::buildPagesPage() {
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    ckForcePage = new QCheckBox(QStringLiteral("强制分页"), page);
    connect(ckForcePage, &QCheckBox::toggled, this, [this](bool on) {
        setOption(QStringLiteral("ForcePage"), on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    layout->addRow(ckForcePage);
    layout->addRow(new QLabel(QStringLiteral("每页显示行数"), page));
    // The position decides the field: the first window is stored in PageSize1, the seventh in
    // PageSize7. Inserting a window in the middle would shift the fields of those after it.
    const QStringList windows =
        texts({"商品资料输入窗口：", "商品资料选择窗口：", "往来单位输入窗口：",
               "往来单位选择窗口：", "会员管理窗口：", "会员卡清单窗口：", "短信群发窗口："});
    for (int i = 0; i < windows.size(); ++i) {
        auto* spin = new QSpinBox(page);
        spin->setRange(0, 100000);
        spPageSize << spin;
        layout->addRow(windows.at(i), spin);
        const QString field = QStringLiteral("PageSize%1").arg(i + 1);
        // valueChanged also fires when showOptions sets the stored value; setOption ignores it
        // then because loading_ is set.
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) { setOption(field, v); });
    }
    return page;
}

QWidget* TFormZT_Option::buildOtherPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* periods = new QGroupBox(QStringLiteral("框架眼镜复查周期(天)"), page);
    auto* pl = new QHBoxLayout(periods);
    // ckPeriods gets its boxes in the order of RecheckPeriods, and tickedPeriods and
    // setPeriodTicked match the two lists by index.
    for (int days : SystemOptions::RecheckPeriods()) {
        auto* c = new QCheckBox(QString::number(days), periods);
        ckPeriods << c;
        pl->addWidget(c);
    }
    pl->addStretch();
    layout->addWidget(periods);

    auto* form = new QFormLayout;
    cbRT = combo(page, {QString(), QStringLiteral("4"), QStringLiteral("17")}, true);
    // Text that is empty or not a number stores null, so no rate stays distinct from a rate of 0;
    // " 17 " is trimmed and stored as 17.
    connect(cbRT, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        double v = 0;
        const bool ok = DecimalRounding::parseNumber(t.trimmed(), &v);
        setOption(QStringLiteral("RT"), ok ? QVariant(v) : QVariant());
    });
    form->addRow(QStringLiteral("税率(%)："), cbRT);

    // Makes a spin box with two decimals that is already tied to its field. The field name is
    // captured by value because the connection outlives this call.
    const auto money = [this, page](const QString& field) {
        auto* spin = new QDoubleSpinBox(page);
        spin->setRange(0, 9999999999.99);
        spin->setDecimals(2);
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                [this, field](double v) { setOption(field, v); });
        return spin;
    };
    const auto pair = [page](const QString& before, QWidget* w, const QString& after) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(before, page));
        row->addWidget(w);
        row->addWidget(new QLabel(after, page));
        row->addStretch();
        return row;
    };
    edJF = money(QStringLiteral("JF"));
    edDX = money(QStringLiteral("DX"));
    form->addRow(pair(QStringLiteral("会员每累计消费："), edJF, QStringLiteral("元,积1分")));
    form->addRow(pair(QStringLiteral("会员每消耗积分："), edDX, QStringLiteral("分,兑现金1元")));

    cbJJ_GZFS = combo(page, {}, false);
    cbSJ_GZFS = combo(page, {}, false);
    // The loop's two names are structured bindings, which C++17 does not let a lambda capture,
    // hence the plain copies box and f.
    for (auto [c, field] : {std::pair{cbJJ_GZFS, "JJ_GZFS"}, std::pair{cbSJ_GZFS, "SJ_GZFS"}}) {
        QComboBox* box = c;
        const QString f = QString::fromLatin1(field);
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box, f] { setOption(f, box->currentData()); });
    }
    form->addRow(QStringLiteral("进价跟踪方式："), cbJJ_GZFS);
    form->addRow(QStringLiteral("售价跟踪方式："), cbSJ_GZFS);
    cbDJ_PDD = combo(page, PriceKindNames(true).split(QLatin1Char(',')), false);
    // This box stores the shown text itself, not an index or code, and showOptions finds the entry
    // again by that text.
    connect(cbDJ_PDD, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { setOption(QStringLiteral("DJ_PDD"), t); });
    form->addRow(QStringLiteral("在盘点单中[单价]取值于："), cbDJ_PDD);

    // Created ahead of the other check boxes because it shares a row with its rate. Its entry in
    // the table below has no caption and so only gets connected.
    ckQCDZ_QY = new QCheckBox(QStringLiteral("启用全场打折，全场打折率(%)："), page);
    edQCDZ_BL = money(QStringLiteral("QCDZ_BL"));
    auto* discount = new QHBoxLayout;
    discount->addWidget(ckQCDZ_QY);
    discount->addWidget(edQCDZ_BL);
    discount->addStretch();
    form->addRow(discount);
    layout->addLayout(form);

    const struct {
        QCheckBox** box;
        const char* caption;
        const char* field;
    } flags[] = {{&ckQCDZ_QY, nullptr, "QCDZ_QY"},
                 {&ckALLOW_FKC, "允许负库存", "ALLOW_FKC"},
                 {&ckTS_AUTO, "低于成本均价销售时提示", "TS_AUTO"},
                 {&ckLIMIT_GHS, "通过供货商限制订货时商品的选择", "LIMIT_GHS"},
                 {&ckJG_AUTO, "入库时根据进价跟踪方式自动生成售价", "JG_AUTO"},
                 {&ckQR_DBD, "调拨单需经调入仓库确认才能增加库存", "QR_DBD"},
                 {&ckLIMIT_YG, "根据员工部门限制其在业务单据中是否显示", "LIMIT_YG"}};
    // Entries with a caption are created and placed here; the connection is made for each entry,
    // so ckQCDZ_QY must already exist.
    for (const auto& f : flags) {
        if (f.caption) {
            *f.box = new QCheckBox(QString::fromUtf8(f.caption), page);
            layout->addWidget(*f.box);
        }
        const QString field = QString::fromLatin1(f.field);
        connect(*f.box, &QCheckBox::toggled, this, [this, field](bool on) {
            // Flags are stored as "T" and "F"; showOptions ticks a box only for "T".
            setOption(field, on ? QStringLiteral("T") : QStringLiteral("F"));
        });
    }
    layout->addStretch();
    return page;
}

// ---- opening -------------------------------------------------------------------------------

void TFormZT_Option::FormCreate() {
    // With no data module or a failed open, the method ends before any list or value is filled in.
    // The window itself still comes up, after a message in the second case.
    if (!FormDM)
        return;
    try {
        options_.open();
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        return;
    }
    // Filling the controls fires their change signals. While this is set, setOption ignores them;
    // otherwise showing the options would already mark them as changed.
    loading_ = true;

    // The look-up lists of the controls.
    Dataset& methods = options_.SQL_JSFS;
    for (methods.first(); !methods.eof(); methods.next())
        DBLookupComboboxEh_JSFS->addItem(methods.asString(QStringLiteral("BM")) + QLatin1Char(' ') +
                                             methods.asString(QStringLiteral("MC")),
                                         methods.asString(QStringLiteral("BM")));
    Dataset& rules = options_.SQL_JGGZFS;
    // Both price-tracking boxes get the same rules: SM is the text shown, ZD the value stored.
    for (rules.first(); !rules.eof(); rules.next())
        for (QComboBox* c : {cbJJ_GZFS, cbSJ_GZFS})
            c->addItem(rules.asString(QStringLiteral("SM")), rules.asString(QStringLiteral("ZD")));

    // Columns come first in each of the three grids, because setEditable only marks columns that
    // are already there.
    static_cast<OptionGridModel*>(kmModel_)->setColumns(
        {QStringLiteral("KMMC"), QStringLiteral("KMBM")});
    kmModel_->setCaption(QStringLiteral("KMMC"), QStringLiteral("科目用途"));
    kmModel_->setCaption(QStringLiteral("KMBM"), QStringLiteral("科目编码"));
    static_cast<OptionGridModel*>(kmModel_)->setEditable({QStringLiteral("KMBM")});

    auto* xs = static_cast<OptionGridModel*>(xsModel_);
    xs->setColumns({QStringLiteral("XM"), QStringLiteral("XSW"), QStringLiteral("FW")});
    xs->setCaption(QStringLiteral("XM"), QStringLiteral("项目"));
    xs->setCaption(QStringLiteral("XSW"), QStringLiteral("保留小数位位数"));
    xs->setCaption(QStringLiteral("FW"), QStringLiteral("范围"));
    xs->setEditable({QStringLiteral("XSW")});
    // Typed decimals go through SQL_XSXSWSetText, so an unfit entry never reaches the dataset.
    xs->setTextRule(QStringLiteral("XSW"), [this](const QString& t) { SQL_XSXSWSetText(t); });

    auto* zd = static_cast<OptionGridModel*>(zdModel_);
    const QStringList zdFields = {QStringLiteral("XH"), QStringLiteral("MC"),
                                  QStringLiteral("SM"), QStringLiteral("LX"),
                                  QStringLiteral("KD"), QStringLiteral("XSW")};
    const QStringList zdCaptions = texts({"序号", "字段名", "说明", "类型", "宽度", "小数"});
    zd->setColumns(zdFields);
    for (int i = 0; i < zdFields.size(); ++i)
        zd->setCaption(zdFields.at(i), zdCaptions.at(i));
    zd->setEditable(
        {QStringLiteral("SM"), QStringLiteral("LX"), QStringLiteral("KD"), QStringLiteral("XSW")});
    // Only a change of LX leads to further work; changes of other fields, including those that
    // ApplyFieldType may make, end at this comparison.
    options_.SQL_ZD.onFieldChange = [this](Dataset&, const QString& field) {
        if (field.compare(QLatin1String("LX"), Qt::CaseInsensitive) == 0)
            SQL_ZDLXChange();
    };

    showOptions();
    const QList<int> ticked =
        SystemOptions::TickedPeriods(options_.SQL_XTBL.asString(QStringLiteral("DEFAULT_FCZQ")));
    // Sets each box both ways, so a period missing from the stored text is unticked as well.
    for (int days : SystemOptions::RecheckPeriods())
        setPeriodTicked(days, ticked.contains(days));

    // The only entry this list gets. The box is editable, so another saved method is still shown
    // as plain text.
    if (!InputMethod.isEmpty())
        cbSRF->addItem(InputMethod);
    showWorkstation(WorkstationOptions::read(IniDefault));
    loading_ = false;

    PageControl1->setCurrentIndex(0);
    // The accounts page is hidden, not removed, when account sets are off, so its grid and dataset
    // stay connected.
    PageControl1->setTabVisible(PageControl1->indexOf(tsAccounts), AccountSetEnabled);
}

// Copies the options record into the controls; with no record they keep their initial state. The
// check boxes, spin boxes and lists fire signals on the way, so the caller has to hold loading_
// set.
void TFormZT_Option::showOptions() {
    Dataset& x = options_.SQL_XTBL;
    if (x.isEmpty())
        return;
    const auto s = [&x](const char* f) { return x.asString(QString::fromLatin1(f)); };
    const auto on = [&x](const char* f) {
        return x.asString(QString::fromLatin1(f)) == QLatin1String("T");
    };
    edDWMC->setText(s("DWMC"));
    edDWJC->setText(s("DWJC"));
    edDZ->setText(s("DZ"));
    edDH->setText(s("DH"));
    edGHS->setText(s("DEFAULT_GHS"));
    edKH->setText(s("DEFAULT_KH"));
    showPartnerName(QStringLiteral("DEFAULT_GHS"));
    showPartnerName(QStringLiteral("DEFAULT_KH"));
    // A null rate becomes empty text and selects the blank first entry, while a stored 0 is shown
    // as "0". A stored 17 turns into "17" and matches the list entry.
    const QString rt = x.isNull(QStringLiteral("RT"))
                           ? QString()
                           : QString::number(x.asFloat(QStringLiteral("RT")));
    showComboText(cbRT, rt);
    edJF->setValue(x.asFloat(QStringLiteral("JF")));
    edDX->setValue(x.asFloat(QStringLiteral("DX")));
    showComboData(cbJJ_GZFS, s("JJ_GZFS"));
    showComboData(cbSJ_GZFS, s("SJ_GZFS"));
    showComboText(cbDJ_PDD, s("DJ_PDD"));
    ckQCDZ_QY->setChecked(on("QCDZ_QY"));
    edQCDZ_BL->setValue(x.asFloat(QStringLiteral("QCDZ_BL")));
    ckALLOW_FKC->setChecked(on("ALLOW_FKC"));
    ckTS_AUTO->setChecked(on("TS_AUTO"));
    ckLIMIT_GHS->setChecked(on("LIMIT_GHS"));
    ckJG_AUTO->setChecked(on("JG_AUTO"));
    ckQR_DBD->setChecked(on("QR_DBD"));
    ckLIMIT_YG->setChecked(on("LIMIT_YG"));
    ckForcePage->setChecked(on("ForcePage"));
    // Uses the same numbering as buildPagesPage: index 0 shows PageSize1.
    for (int i = 0; i < spPageSize.size(); ++i)
        spPageSize.at(i)->setValue(x.asInteger(QStringLiteral("PageSize%1").arg(i + 1)));
}

// The counterpart of workstation(): a new setting needs a line in both, or it would be lost on the
// next save.
void TFormZT_Option::showWorkstation(const WorkstationOptions& o) {
    // Values out of range fall back to the first entry, so a JD of 5 shows entry 0 instead of an
    // empty box.
    cbTC->setCurrentIndex(o.TC == 1 ? 1 : 0);
    cbJD->setCurrentIndex(o.JD >= 0 && o.JD <= 2 ? o.JD : 0);
    cbFS->setCurrentIndex(o.FS == 1 ? 1 : 0);
    edCodeBar->setText(o.CodeBarStorage);
    showComboText(cbSRF, o.SRF);
    showComboData(DBLookupComboboxEh_JSFS, o.JSFS);
    // Called directly because the signal stays silent when the selection does not change, and the
    // label must be right in that case too.
    DBLookupComboboxEh_JSFSKeyValueChanged();
    showComboText(cbQXFS, o.QXFS);
    showComboText(cbQXBTL, o.QXBTL);
    showComboText(cbQXSTR, o.QXSTR);
    showComboText(cbGXType, o.GXType);
    showComboText(cbGXPort, o.GXPort);
    showComboText(cbCardType, o.CardType);
    showComboText(cbCardPort, o.CardPort);
    ckDH->setChecked(o.DH);
    ckQX->setChecked(o.QX);
    ckDY->setChecked(o.DY);
    ckLJ->setChecked(o.LJ);
    ckBX->setChecked(o.BX);
}

WorkstationOptions TFormZT_Option::workstation() const {
    WorkstationOptions o;
    o.TC = cbTC->currentIndex() == 1 ? 1 : 0;
    // A box with no selection has index -1, which is saved as 0.
    o.JD = std::max(0, cbJD->currentIndex());
    o.FS = cbFS->currentIndex() == 1 ? 1 : 0;
    o.CodeBarStorage = edCodeBar->text();
    o.SRF = cbSRF->currentText();
    // The code is saved, not the text shown; without a selection there is no data and the result
    // is an empty string.
    o.JSFS = DBLookupComboboxEh_JSFS->currentData().toString();
    o.QXFS = cbQXFS->currentText();
    o.QXBTL = cbQXBTL->currentText();
    o.QXSTR = cbQXSTR->currentText();
    o.GXType = cbGXType->currentText();
    o.GXPort = cbGXPort->currentText();
    o.CardType = cbCardType->currentText();
    o.CardPort = cbCardPort->currentText();
    o.DH = ckDH->isChecked();
    o.QX = ckQX->isChecked();
    o.DY = ckDY->isChecked();
    o.LJ = ckLJ->isChecked();
    o.BX = ckBX->isChecked();
    return o;
}

// Returns the ticked periods in the order of RecheckPeriods, whatever order they were ticked in.
// The loop stops at the shorter of the two lists.
QList<int> TFormZT_Option::tickedPeriods() const {
    QList<int> out;
    const QList<int>& all = SystemOptions::RecheckPeriods();
    for (int i = 0; i < all.size() && i < ckPeriods.size(); ++i)
        if (ckPeriods.at(i)->isChecked())
            out << all.at(i);
    return out;
}

void TFormZT_Option::setPeriodTicked(int days, bool ticked) {
    // indexOf gives -1 for a period that is not offered, and the call then does nothing.
    const int i = int(SystemOptions::RecheckPeriods().indexOf(days));
    if (i >= 0 && i < ckPeriods.size())
        ckPeriods.at(i)->setChecked(ticked);
}

// The common way from a control to the options record. It changes the dataset in memory only; the
// database is written by tbSaveClick. Calls during loading, or without an open record to take the
// value, are ignored.
void TFormZT_Option::setOption(const QString& field, const QVariant& value) {
    Dataset& x = options_.SQL_XTBL;
    if (loading_ || !x.isOpen() || x.isEmpty())
        return;
    x.setValue(field, value);
}

// ---- default partners ------------------------------------------------------------------------

void TFormZT_Option::showPartnerName(const QString& field) {
    // Any field other than DEFAULT_GHS is taken as the customer.
    QLabel* label = field == QLatin1String("DEFAULT_GHS") ? lbGHS : lbKH;
    const QString code =
        options_.SQL_XTBL.isEmpty() ? QString() : options_.SQL_XTBL.asString(field);
    // Without a code the label is cleared and the name lookup is skipped.
    label->setText(code.isEmpty() ? QString()
                                  : TFormDM::LookupName(QStringLiteral("BM_WLDW"), code));
}

// Lets the registered partner window choose among the matches. rows must not be empty, since the
// query would end up with an empty "in ()"; setDefaultPartner calls this only for two or more.
int TFormZT_Option::pickMatchedPartner(const QList<SystemOptions::PartnerMatch>& rows) {
    QStringList marks;
    QVariantList codes;
    for (const SystemOptions::PartnerMatch& r : rows) {
        // One placeholder per match, so three matches give "in (?,?,?)" and the codes travel as
        // parameters, outside the SQL text.
        marks << QStringLiteral("?");
        codes << r.code;
    }
    Dataset found(&FormDM->MainConnection);
    found.open(QStringLiteral("select * from BM_WLDW where BM in (") +
                   marks.join(QLatin1Char(',')) + QStringLiteral(") order by BM"),
               codes);
    if (!TFormDM::PickPartnerRow(found) || found.isEmpty())
        return -1;
    // After the pick the current record of found is the chosen one. The query sorts by BM and rows
    // may not, so the choice is carried back by code and not by position.
    const QString chosen = found.asString(QStringLiteral("BM"));
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).code == chosen)
            return i;
    return -1;
}

// A plain list for when the partner window is not registered. Entries are added in the order of
// rows, so the list row is already the index to return; cancelling gives -1.
int TFormZT_Option::defaultPickRow(const QList<SystemOptions::PartnerMatch>& rows) {
    QDialog pick(this);
    pick.setWindowTitle(QStringLiteral("请选择"));
    auto* layout = new QVBoxLayout(&pick);
    auto* list = new QListWidget(&pick);
    for (const SystemOptions::PartnerMatch& r : rows)
        list->addItem(r.code + QStringLiteral("  ") + r.name);
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &pick);
    layout->addWidget(list);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &pick, &QDialog::accept);
    if (Prompt::instance().runModal(&pick) != QDialog::Accepted)
        return -1;
    return list->currentRow();
}

// Turns typed text into a partner code. No match clears the field, one match is taken at once, and
// several go to pickPartnerRow. For example, a text matching three partners with the second picked
// gives index 1, and that partner's code is stored.
void TFormZT_Option::setDefaultPartner(const QString& field, const QString& text,
                                       const QString& notFound) {
    if (options_.SQL_XTBL.isEmpty() || !FormDM)
        return;
    QList<SystemOptions::PartnerMatch> rows;
    try {
        rows = SystemOptions::FindPartners(FormDM->MainConnection, text);
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        return;
    }
    // The message does not end the method: the code below still clears the field, the box and the
    // label. Empty text gives no message, as it is the way to remove the default.
    if (rows.isEmpty() && !text.isEmpty())
        Prompt::instance().message(this, notFound, kCaption, MB::OK | MB::ICONWARNING);
    int chosen = 0;
    if (rows.size() >= 2 && pickPartnerRow) {
        // A cancelled pick leaves the first row current, as the list was read.
        chosen = std::max(0, pickPartnerRow(this, rows));
    }
    const QString code = rows.isEmpty() ? QString() : rows.at(chosen).code;
    options_.SQL_XTBL.setValue(field, code);
    QLineEdit* edit = field == QLatin1String("DEFAULT_GHS") ? edGHS : edKH;
    // The box now shows the code in place of the text typed for the search. setText also clears
    // the modified flag, so leaving the box does not search again.
    edit->setText(code);
    (field == QLatin1String("DEFAULT_GHS") ? lbGHS : lbKH)
        ->setText(rows.isEmpty() ? QString() : rows.at(chosen).name);
}

void TFormZT_Option::SQL_XTBLDEFAULT_GHSSetText(const QString& text) {
    setDefaultPartner(QStringLiteral("DEFAULT_GHS"), text, QStringLiteral("无符合条件的供货商！"));
}

void TFormZT_Option::SQL_XTBLDEFAULT_KHSetText(const QString& text) {
    setDefaultPartner(QStringLiteral("DEFAULT_KH"), text, QStringLiteral("无符合条件的客户！"));
}

// Serves both "..." buttons; a cancelled choice leaves the field, the box and the label as they
// were. "GHS" means the supplier, any other kind the customer.
void TFormZT_Option::choosePartnerFor(const QString& kind) {
    QString code, name;
    if (!choosePartner || !choosePartner(this, kind, &code, &name))
        return;
    const bool supplier = kind == QLatin1String("GHS");
    setOption(supplier ? QStringLiteral("DEFAULT_GHS") : QStringLiteral("DEFAULT_KH"), code);
    (supplier ? edGHS : edKH)->setText(code);
    (supplier ? lbGHS : lbKH)->setText(name);
}

void TFormZT_Option::btGHSClick() {
    choosePartnerFor(QStringLiteral("GHS"));
}

void TFormZT_Option::btKHClick() {
    choosePartnerFor(QStringLiteral("KH"));
}

// ---- other controls --------------------------------------------------------------------------

void TFormZT_Option::DBLookupComboboxEh_JSFSKeyValueChanged() {
    const QString code = DBLookupComboboxEh_JSFS->currentData().toString();
    QString name;
    Dataset& methods = options_.SQL_JSFS;
    // locate moves the current record of SQL_JSFS. With no code, a closed dataset or no match, the
    // name stays empty and the label is cleared.
    if (!code.isEmpty() && methods.isOpen() && methods.locate(QStringLiteral("BM"), code))
        name = methods.asString(QStringLiteral("MC"));
    lbJSFS->setText(name);
}

void TFormZT_Option::Image1Click() {
    // "DATA" is appended directly, so this relies on the program folder ending with a separator.
    const QString path = Prompt::instance().openFileName(
        this, QStringLiteral("选择条码库文件"), ProgramFolder::path() + QStringLiteral("DATA"),
        QStringLiteral("Access 数据库 (*.mdb)"));
    if (path.isEmpty())
        return;
    edCodeBar->setText(path);
}

void TFormZT_Option::BitBtn1Click() {
    // The drawer is tried with what the boxes show now, so nothing has to be saved first. The
    // three variables keep the tried values afterwards, as nothing here restores the earlier ones.
    DrawerPort = cbQXFS->currentText();
    DrawerCommand = cbQXSTR->currentText();
    DrawerBaudRate = cbQXBTL->currentText();
    if (openCashDrawer)
        openCashDrawer();
}

void TFormZT_Option::DBGridEh2Columns1EditButtonClick() {
    Dataset& km = options_.SQL_KM;
    if (!chooseAccountPath || km.isEmpty())
        return;
    // Without a selected grid row the record number is left alone, and the account goes to the
    // dataset's current record.
    const int row = DBGridEh2->currentIndex().isValid() ? DBGridEh2->currentIndex().row() : -1;
    if (row >= 0)
        km.setRecNo(row + 1);
    QString path;
    if (!chooseAccountPath(this, QStringLiteral("1"), &path))
        return;
    // The path names every level; the role takes the chosen leaf.
    const QString leaf =
        path.split(QLatin1Char(','), Qt::SkipEmptyParts)
            .value(int(path.split(QLatin1Char(','), Qt::SkipEmptyParts).size()) - 1);
    // A path "1,12,1203" gives "1203". An empty path has no parts, so value(-1) returns an empty
    // string and the role's account is cleared.
    km.setValue(QStringLiteral("KMBM"), leaf);
}

// The rule behind the XSW column of the decimals grid. Refused text gets a message and leaves the
// stored value alone; accepted text is stored as the value CheckDecimals returned, not as typed.
void TFormZT_Option::SQL_XSXSWSetText(const QString& text) {
    Dataset& xs = options_.SQL_XS;
    if (xs.isEmpty())
        return;
    QVariant value;
    const SystemOptions::DecimalsCheck check = SystemOptions::CheckDecimals(text, &value);
    if (check != SystemOptions::DecimalsCheck::Ok) {
        Prompt::instance().message(this, SystemOptions::DecimalsMessage(check, text), kCaption,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    xs.setValue(QStringLiteral("XSW"), value);
}

void TFormZT_Option::SQL_ZDLXChange() {
    SystemOptions::ApplyFieldType(options_.SQL_ZD);
}

// ---- saving and closing ----------------------------------------------------------------------

void TFormZT_Option::tbSaveClick() {
    // The workstation settings go to their own store before the database is touched, so they are
    // already written when the save below fails.
    if (IniDefault)
        workstation().write(*IniDefault);
    Dataset& x = options_.SQL_XTBL;
    if (x.isOpen() && !x.isEmpty()) {
        const QString periods = SystemOptions::PeriodsText(tickedPeriods());
        // Written only when the text differs, so that saving without a change of periods does not
        // mark the record as edited.
        if (x.asString(QStringLiteral("DEFAULT_FCZQ")) != periods)
            x.setValue(QStringLiteral("DEFAULT_FCZQ"), periods);
    }
    try {
        // On failure the window stays open with the edits still in the datasets, so the user can
        // correct them and save again.
        options_.save();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kCaption,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kCaption,
                               MB::OK | MB::ICONWARNING);
}

void TFormZT_Option::FormClose() {}

void TFormZT_Option::FormKeyDown(int key) {
    if (key == Qt::Key_Escape)
        reject();
}

// key is passed on by reference, so the helper can change it for the caller, as when it uses up an
// Enter.
void TFormZT_Option::FormKeyPress(int& key) {
    DMWindows::EnterToTab(this, focusWidget(), key, 0);
}

// QDialog's accept and reject both end here, so FormClose runs before the window closes whether by
// the exit button, Escape or the title bar.
void TFormZT_Option::done(int result) {
    FormClose();
    SessionDialog::done(result);
}
