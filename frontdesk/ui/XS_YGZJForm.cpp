/*
 * Shows spectacle jobs as a list that can be filtered and moves the selected job through lens
 * selection and payment, processing, completion and pick-up. The tab and the filter panel become a
 * query in refresh(), which reopens SQL_ZB, totals it and returns to the earlier row. Moving to a
 * row runs SQL_ZBAfterScroll(), which stores the job and sale numbers in id_ and saleId_ and
 * enables the button for the job's stage. The button, popup and key handlers read those two
 * members or the current row, run a modal dialog, and then usually refresh. Database errors are
 * shown as messages, either by guarded() or by a handler's own catch.
 */
#include "frontdesk/ui/XS_YGZJForm.h"

#include "frontdesk/SpectacleJobs.h"
#include "frontdesk/ui/XS_InputForms.h"
#include "frontdesk/ui/XS_YGDForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>

namespace {

using PromptCaption::kTip;
// The settings section shared by the constructor, StoredFlows() and FormClose(); what one writes
// the others read back, so section and key names must stay the same in all three.
const QString kSection = QStringLiteral("YGZJ");
// These three strings are keys into the BillWindows registry, not captions. One that does not
// match a registered class gives the "窗口不可用" message instead of a window.
const QString kSaleWindow = QStringLiteral("TFormXS_XSD_POS");
const QString kReturnWindow = QStringLiteral("TFormXS_THD_POS");
const QString kReceiptWindow = QStringLiteral("TFormJS_SKD_POS");

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

struct Column {
    const char* field;
    const char* title;
    int width;
};

// The order here is the order in which the columns are added to the grid. The field names are
// looked up again later: RQ, XFJE and SKJE carry the footers, and XFJE and SKJE can be hidden by
// right.
const Column kColumns[] = {
    {"ID", "验光单号", 110},  {"RQ", "登记日期", 140},  {"SHMC", "单据状态", 64},
    {"DWMC", "姓名", 70},     {"KHXB", "性别", 40},     {"KHNL", "年龄", 40},
    {"LXDH", "电话", 110},    {"DWZY", "单位职业", 70}, {"LX", "眼镜类型", 64},
    {"YGSMC", "验光师", 60},  {"ZJSMC", "制镜师", 60},  {"XJZT", "选镜状态", 64},
    {"JGZT", "加工状态", 64}, {"QJZT", "取镜状态", 64}, {"QJRQ", "取镜日期", 80},
    {"XFJE", "消费金额", 80}, {"SKJE", "收款金额", 80}, {"BMMC", "部门", 80},
    {"ZDR", "制单人", 60},    {"SHR", "审核人", 60},    {"ID_XSD", "销售单号", 110},
    {"BZ", "备注", 120}};

// The quick filter's items and the columns they compare.
const std::pair<const char*, const char*> kQuickFilter[] = {
    {"姓名", "DWMC"}, {"性别", "KHXB"},   {"电话", "LXDH"},
    {"职业", "DWZY"}, {"验光单号", "ID"}, {"销售单号", "ID_XSD"}};

const QString kAll = QStringLiteral("全  部");

// A radio group of a state: "全  部" (id 0), then the state's values.
QButtonGroup* stateGroup(QWidget* owner, QHBoxLayout* row, const QString& caption,
                         const QString& column) {
    auto* box = new QGroupBox(caption, owner);
    box->setObjectName(QStringLiteral("RadioGroup_") + column);
    auto* layout = new QHBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    QStringList items = {kAll};
    // The button ids follow this list, with 0 for "全  部" and the state values from 1 on. The
    // button text is the state value itself, so chosenState() can hand it to the query unchanged.
    items << SpectacleJobs::StateValues(column);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    row->addWidget(box);
    return group;
}

// Gives an empty string when the state does not matter. checkedId() is -1 when nothing is checked,
// so the test for <= 0 covers both that and "全  部", and checkedButton() is not dereferenced when
// it is null.
QString chosenState(QButtonGroup* group) {
    return group->checkedId() <= 0 ? QString() : group->checkedButton()->text();
}

} // namespace

// Turns a DbError into a warning box so that it does not leave a Qt slot. The rest of fn is
// skipped, including a refresh at its end; handlers that must refresh after a failed save catch
// the error themselves. Other exception types pass through.
template <class Fn> void TFormXS_YGZJ::guarded(Fn&& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
    }
}

// The order matters towards the end: the controls and columns are built first, then the stored
// settings are put back, then the lists and the first query are loaded, and the tab, period and
// department signals are connected last. All three datasets use the main connection.
TFormXS_YGZJ::TFormXS_YGZJ(QWidget* owner)
    : QDialog(owner), SQL_ZB(&db()), deptList(&db()), staffList(&db()) {
    setObjectName(QStringLiteral("FormXS_YGZJ"));
    setWindowTitle(QStringLiteral("验光制镜 － 前台销售 － ") + CompanyName +
                   QStringLiteral("专用"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    // The member pointer is captured by value because the click comes long after this lambda has
    // returned. The inner lambda may capture by reference, as guarded() calls it at once.
    auto button = [this, tools](const char* name, const char* caption, void (TFormXS_YGZJ::*fn)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // An auto-default button in a QDialog takes Enter as a click. With this off, Enter on a
        // focused button reaches keyPressEvent() and moves the focus on instead of starting a
        // stage.
        b->setAutoDefault(false);
        tools->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
        return b;
    };
    btYGDJ = button("btYGDJ", "验光登记(F1)", &TFormXS_YGZJ::btYGDJClick);
    btXJSK = button("btXJSK", "选镜收款(F2)", &TFormXS_YGZJ::btXJSKClick);
    btKSJG = button("btKSJG", "开始加工(F3)", &TFormXS_YGZJ::btKSJGClick);
    btJGWC = button("btJGWC", "加工完成(F4)", &TFormXS_YGZJ::btJGWCClick);
    btGKQJ = button("btGKQJ", "顾客取镜(F5)", &TFormXS_YGZJ::btGKQJClick);
    btQTXS = button("btQTXS", "前台销售(F6)", &TFormXS_YGZJ::btQTXSClick);
    btQTTH = button("btQTTH", "前台退货(F7)", &TFormXS_YGZJ::btQTTHClick);
    btRefresh = button("btRefresh", "刷    新(F8)", &TFormXS_YGZJ::btRefreshClick);
    tools->addStretch(1);
    btExit = new QPushButton(QStringLiteral("退    出(F9)"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btExit->setAutoDefault(false);
    tools->addWidget(btExit);
    // Goes straight to reject(), so the button asks the same question as Escape does.
    connect(btExit, &QPushButton::clicked, this, &TFormXS_YGZJ::reject);
    root->addLayout(tools);

    auto* flows = new QGroupBox(QStringLiteral("[选镜收款]同时完成"), this);
    auto* flowRow = new QHBoxLayout(flows);
    CheckBox_KSJG = new QCheckBox(QStringLiteral("[开始加工]流程"), flows);
    CheckBox_JGWC = new QCheckBox(QStringLiteral("[加工完成]流程"), flows);
    CheckBox_GKQJ = new QCheckBox(QStringLiteral("[顾客取镜]流程"), flows);
    CheckBox_KSJG->setObjectName(QStringLiteral("CheckBox_KSJG"));
    CheckBox_JGWC->setObjectName(QStringLiteral("CheckBox_JGWC"));
    CheckBox_GKQJ->setObjectName(QStringLiteral("CheckBox_GKQJ"));
    for (QCheckBox* box : {CheckBox_KSJG, CheckBox_JGWC, CheckBox_GKQJ})
        flowRow->addWidget(box);
    flowRow->addStretch(1);
    // A later step takes the earlier ones with it; unticking takes nothing off.
    connect(CheckBox_JGWC, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBox_KSJG->setChecked(true);
    });
    connect(CheckBox_GKQJ, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            // setChecked() does not emit clicked, so ticking [顾客取镜] does not run the handler of
            // [加工完成]. Both earlier steps are therefore set here. For the same reason, putting back
            // the stored ticks later in the constructor changes no other box.
            CheckBox_JGWC->setChecked(true);
            CheckBox_KSJG->setChecked(true);
        }
    });
    flowRow->addWidget(new QLabel(QStringLiteral("过滤(F10)"), this));
    ComboBox_Filter = new QComboBox(this);
    ComboBox_Filter->setObjectName(QStringLiteral("ComboBox_Filter"));
    // This item carries no data. Edit_FilterChange() reads that as an empty field name and
    // searches all the quick filter's columns.
    ComboBox_Filter->addItem(QStringLiteral("全部"));
    for (const auto& [caption, field] : kQuickFilter)
        ComboBox_Filter->addItem(QString::fromUtf8(caption), QLatin1String(field));
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    // Needed for eventFilter() to see Up and Down while the typing focus stays in the text box.
    Edit_Filter->installEventFilter(this);
    flowRow->addWidget(ComboBox_Filter);
    flowRow->addWidget(Edit_Filter);
    root->addWidget(flows);
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] { Edit_FilterChange(); });
    connect(ComboBox_Filter, &QComboBox::activated, this, [this] { Edit_FilterChange(); });

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    for (const char* tab : {"&1.待选镜", "&2.待加工", "&3.加工中", "&4.待取镜", "&5.综合查询"})
        TabControl1->addTab(QString::fromUtf8(tab));
    root->addWidget(TabControl1);

    Panel_Filter = new QWidget(this);
    Panel_Filter->setObjectName(QStringLiteral("Panel_Filter"));
    auto* panel = new QVBoxLayout(Panel_Filter);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DMWindows::FillPeriodCombo(ComboBox_sd);
    DateTimePicker1 = new QDateEdit(ServerDate, this);
    DateTimePicker2 = new QDateEdit(ServerDate, this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    ComboBox_YGS = new QComboBox(this);
    ComboBox_YGS->setObjectName(QStringLiteral("ComboBox_YGS"));
    ComboBox_ZJS = new QComboBox(this);
    ComboBox_ZJS->setObjectName(QStringLiteral("ComboBox_ZJS"));
    for (QComboBox* box : {DBLookupComboboxEh_BM, ComboBox_YGS, ComboBox_ZJS})
        box->setMinimumWidth(100);
    first->addWidget(new QLabel(QStringLiteral("登记日期"), this));
    first->addWidget(ComboBox_sd);
    first->addWidget(DateTimePicker1);
    first->addWidget(new QLabel(QStringLiteral("至"), this));
    first->addWidget(DateTimePicker2);
    first->addWidget(new QLabel(QStringLiteral("部门"), this));
    first->addWidget(DBLookupComboboxEh_BM);
    first->addWidget(new QLabel(QStringLiteral("验光师"), this));
    first->addWidget(ComboBox_YGS);
    first->addWidget(new QLabel(QStringLiteral("制镜师"), this));
    first->addWidget(ComboBox_ZJS);
    first->addStretch(1);
    panel->addLayout(first);
    auto* states = new QHBoxLayout;
    RadioGroup_XJZT = stateGroup(this, states, QStringLiteral("选镜状态"), QStringLiteral("XJZT"));
    RadioGroup_JGZT = stateGroup(this, states, QStringLiteral("加工状态"), QStringLiteral("JGZT"));
    RadioGroup_QJZT = stateGroup(this, states, QStringLiteral("取镜状态"), QStringLiteral("QJZT"));
    states->addStretch(1);
    panel->addLayout(states);
    root->addWidget(Panel_Filter);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // With editing off, a double click is free to open the sale or the bill, and cell values
    // cannot be changed past the stage handlers.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&SQL_ZB);
    DBGridEh1->beginUpdate();
    for (const Column& c : kColumns) {
        const int at =
            DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        const QString field = QLatin1String(c.field);
        // The grid formats write months as mm and minutes as nn, unlike the Qt format of the date
        // pickers above, where months are MM. The two notations cannot be swapped.
        if (field == QLatin1String("RQ"))
            DBGridEh1->column(at).displayFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");
        else if (field == QLatin1String("QJRQ"))
            DBGridEh1->column(at).displayFormat = QStringLiteral("yyyy-mm-dd");
        else if (field == QLatin1String("XFJE") || field == QLatin1String("SKJE"))
            DBGridEh1->column(at).displayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->endUpdate();
    // Qt emits customContextMenuRequested only under this policy; without it the popup below would
    // not appear.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(DBGridEh1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Popup entries go through guarded() like the buttons. The function is copied into the
    // connection, since the parameter is gone when the entry is chosen.
    auto item = [this](const char* text, std::function<void()> fn) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, [this, fn] { guarded(fn); });
    };
    item("[&1]打开验光制镜单", [this] { OpenBillClick(); });
    item("[&2]打开销售出库单", [this] { OpenSaleClick(); });
    PopupMenu1->addSeparator();
    item("[&3]修改[选镜状态]", [this] { EditStateClick(QStringLiteral("XJZT")); });
    item("[&4]修改[加工状态]", [this] { EditStateClick(QStringLiteral("JGZT")); });
    item("[&5]修改[取镜状态]", [this] { EditStateClick(QStringLiteral("QJZT")); });
    PopupMenu1->addSeparator();
    item("[&6]修改[终检结果]", [this] { EditInspectionClick(); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at));
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { DBGridEh1DblClick(); }); });
    // Connected before the first refresh() so that the stage buttons and the stored numbers follow
    // the row from the start.
    connect(&SQL_ZB, &Dataset::currentChanged, this, [this] { SQL_ZBAfterScroll(); });

    // Opening: the grid layout, the period, the amounts by right, the settings, the lists.
    DMWindows::ApplyGridLayout(DBGridEh1, QStringLiteral("XS_YGZJ"), QString());
    // Without the right to see amounts the two columns are hidden, not removed, because refresh()
    // still looks them up by name to write their footers.
    if (TFormDM::DenyOther(nullptr, QStringLiteral("POS_SEE_XFJE"), false)) {
        DBGridEh1->beginUpdate();
        for (const char* field : {"XFJE", "SKJE"})
            DBGridEh1->column(DBGridEh1->indexOfField(QLatin1String(field))).visible = false;
        DBGridEh1->endUpdate();
    }
    const int tab =
        IniDefault ? IniDefault->readInteger(kSection, QStringLiteral("TabIndex"), 1) : 1;
    // Clamps a stored index to the existing tabs: 9 becomes 4 and -1 becomes 0. With no stored
    // value the index is 1, the "待加工" tab.
    TabControl1->setCurrentIndex(qBound(0, tab, TabControl1->count() - 1));
    Panel_Filter->setVisible(TabControl1->currentIndex() == 4);
    const Flows stored = StoredFlows();
    CheckBox_KSJG->setChecked(stored.startProcessing);
    CheckBox_JGWC->setChecked(stored.processingDone);
    CheckBox_GKQJ->setChecked(stored.customerPickup);
    // A database error here shows a message and leaves the window usable with what was loaded so
    // far. F8 can then run the query again, as refresh() copes with an empty department box.
    guarded([this] {
        TFormDM::OpenDeptList(deptList, false, true, QStringLiteral("ALL"));
        for (deptList.first(); !deptList.eof(); deptList.next())
            DBLookupComboboxEh_BM->addItem(deptList.asString(QStringLiteral("MC")),
                                           deptList.asString(QStringLiteral("BM")));
        // "%" stands for all departments. It is added at the top only when the loaded list does
        // not already have it, so that the selection below finds an entry.
        if (DBLookupComboboxEh_BM->findData(QStringLiteral("%")) < 0)
            DBLookupComboboxEh_BM->insertItem(0, QStringLiteral("全部"), QStringLiteral("%"));
        DBLookupComboboxEh_BM->setCurrentIndex(
            DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
        fillStaffBoxes(QStringLiteral("%"));
        refresh();
    });

    // Connected after the stored tab was set; otherwise setting it would start a query before the
    // department and staff boxes are filled. Index 4 is "综合查询", the tab that shows the filter
    // panel.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
        Panel_Filter->setVisible(index == 4);
        guarded([this] { refresh(); });
    });
    // Choosing a period sets the two dates, and choosing a department reloads the staff boxes.
    // Neither runs the query; the new values take effect at the next refresh().
    connect(ComboBox_sd, &QComboBox::activated, this, [this] { ComboBox_sdChange(); });
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_BMKeyValueChanged(); }); });
    resize(1100, 640);
}

TFormXS_YGZJ::~TFormXS_YGZJ() = default;

// ---- the list ---------------------------------------------------------------------------------

void TFormXS_YGZJ::fillStaffBoxes(const QString& dept) {
    // Refilling drops the earlier choice in both boxes: after clear() the first item added, the
    // blank one, becomes current. Its empty text goes into the query filter as no name chosen.
    // Both boxes offer the same staff of the department.
    TFormDM::OpenEmployeeList(staffList, dept, QString());
    for (QComboBox* box : {ComboBox_YGS, ComboBox_ZJS}) {
        box->clear();
        box->addItem(QString());
        for (int r = 0; r < staffList.recordCount(); ++r)
            box->addItem(staffList.valueAt(r, "MC").toString());
    }
}

void TFormXS_YGZJ::DBLookupComboboxEh_BMKeyValueChanged() {
    fillStaffBoxes(DBLookupComboboxEh_BM->currentData().toString());
}

void TFormXS_YGZJ::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void TFormXS_YGZJ::btRefreshClick() {
    refresh();
}

void TFormXS_YGZJ::refresh() {
    // Cleared before the query, so that if open() throws, the totals of the previous list do not
    // stay under the grid.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->column(c).footerText.clear();
    SpectacleJobs::Filter f;
    f.tab = TabControl1->currentIndex();
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    // The index is -1 while the department list is empty, for instance after a failed load; the
    // query then gets "%" for all departments.
    f.dept = DBLookupComboboxEh_BM->currentIndex() < 0
                 ? QStringLiteral("%")
                 : DBLookupComboboxEh_BM->currentData().toString();
    f.optometrist = ComboBox_YGS->currentText();
    f.lensMaker = ComboBox_ZJS->currentText();
    f.xjzt = chosenState(RadioGroup_XJZT);
    f.jgzt = chosenState(RadioGroup_JGZT);
    f.qjzt = chosenState(RadioGroup_QJZT);
    QVariantList binds;
    const QString sql = SpectacleJobs::ListQuery(f, binds);
    double spent = 0, paid = 0;
    {
        // The guard lives to the end of this block, covering the open, the filter, the sums and
        // the return to the row. It is released before the footers and buttons are set.
        const ControlsDisabled walk(SQL_ZB);
        SQL_ZB.open(sql, binds);
        // The filter keeps column positions looked up in the open dataset, so it is built anew
        // after each open, before the rows are walked.
        Edit_FilterChange();
        // Only jobs in state "已选镜" count towards the amounts. With two such rows of 300 and 200
        // spent and 300 and 50 paid, plus one row in another state, spent is 500 and paid is 350.
        for (int r = 0; r < SQL_ZB.recordCount(); ++r)
            if (SQL_ZB.valueAt(r, "XJZT").toString() == QStringLiteral("已选镜")) {
                spent += SQL_ZB.valueAt(r, "XFJE").toDouble();
                paid += SQL_ZB.valueAt(r, "SKJE").toDouble();
            }
        // Goes back to the job last selected or just registered. If it is not in the new list, the
        // first row becomes current.
        if (!SQL_ZB.isEmpty() && !SQL_ZB.locate(QStringLiteral("ID"), id_))
            SQL_ZB.first();
    }
    DBGridEh1->beginUpdate();
    // The record count stands under the date column, for example "共12条记录", and stays blank for an
    // empty list.
    const std::pair<const char*, QString> footers[] = {
        {"RQ",
         SQL_ZB.isEmpty() ? QString() : QStringLiteral("共%1条记录").arg(SQL_ZB.recordCount())},
        {"XFJE", TFormDM::FormatNumber(12, 2, false, spent)},
        {"SKJE", TFormDM::FormatNumber(12, 2, false, paid)}};
    for (const auto& [field, text] : footers) {
        DBGridColumn& c = DBGridEh1->column(DBGridEh1->indexOfField(QLatin1String(field)));
        c.footer = DBGridColumn::Footer::Text;
        c.footerText = text;
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
    // Called directly so that the buttons are right even when the reopened list is empty or the
    // current row did not change.
    SQL_ZBAfterScroll();
}

void TFormXS_YGZJ::SQL_ZBAfterScroll() {
    // A closed dataset is treated like an empty one: the stage stays 0 and all four stage buttons
    // are disabled. id_ and saleId_ keep their last values in that case, which is why handlers
    // working on the row test SQL_ZB.isEmpty() first.
    const bool any = SQL_ZB.isOpen() && !SQL_ZB.isEmpty();
    int stage = 0;
    if (any) {
        id_ = SQL_ZB.asString(QStringLiteral("ID"));
        saleId_ = SQL_ZB.asString(QStringLiteral("ID_XSD"));
        stage = SpectacleJobs::Stage(SQL_ZB.asString(QStringLiteral("XJZT")),
                                     SQL_ZB.asString(QStringLiteral("JGZT")),
                                     SQL_ZB.asString(QStringLiteral("QJZT")));
    }
    // At most one of these four is enabled. A job at stage 2, for example, can start processing,
    // while selection, completion and pick-up are off.
    btXJSK->setEnabled(stage == 1);
    btKSJG->setEnabled(stage == 2);
    btJGWC->setEnabled(stage == 3);
    btGKQJ->setEnabled(stage == 4);
}

void TFormXS_YGZJ::Edit_FilterChange() {
    const QString text = Edit_Filter->text();
    // An empty text shows all fetched rows again. The filter works on rows already loaded and
    // sends no query.
    if (text.isEmpty() || !SQL_ZB.isOpen()) {
        SQL_ZB.clearFilter();
        return;
    }
    QList<int> columns;
    const QString chosen = ComboBox_Filter->currentData().toString();
    for (const auto& [caption, field] : kQuickFilter)
        if (chosen.isEmpty() || chosen == QLatin1String(field))
            columns << SQL_ZB.fieldIndex(QLatin1String(field));
    // A row stays when any searched column contains the text, ignoring case. With "全部" chosen,
    // "138" keeps a row that has it in the phone number or in the bill number. The columns and
    // text are captured by value because the dataset uses the function after this call has ended.
    // A negative column index is passed over.
    SQL_ZB.setFilterFunction([columns, text](const Dataset& rows, int raw) {
        for (int c : columns)
            if (c >= 0 && rows.rawValue(raw, c).toString().contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    });
}

// ---- stages -----------------------------------------------------------------------------------

namespace {

// True when the counter window of that class is registered; else says so.
bool counterWindowAvailable(QWidget* owner, const QString& windowClass, const QString& caption) {
    if (BillWindows::contains(windowClass))
        return true;
    MsgBox(owner, QStringLiteral("[") + caption + QStringLiteral("]窗口不可用！"), kTip,
           MB::OK | MB::ICONWARNING);
    return false;
}

// Runs a counter window made for a number (empty: a new bill) and frees it.
void runCounterWindow(QWidget* owner, const QString& windowClass, const QString& number,
                      const QString& caption) {
    if (!counterWindowAvailable(owner, windowClass, caption))
        return;
    // createDialog() may give null; then nothing is run. Otherwise runAndFree() takes over the
    // window, so it must not be used afterwards.
    if (QDialog* window = BillWindows::createDialog(windowClass, owner, number))
        FormRegistry::runAndFree(window);
}

} // namespace

TFormXS_YGZJ::Flows TFormXS_YGZJ::StoredFlows() {
    // Each flow is on unless the settings say otherwise, including when there is no settings file
    // at all.
    Flows flows{true, true, true};
    if (IniDefault) {
        flows.startProcessing = IniDefault->readBool(kSection, QStringLiteral("KSJG"), true);
        flows.processingDone = IniDefault->readBool(kSection, QStringLiteral("JGWC"), true);
        flows.customerPickup = IniDefault->readBool(kSection, QStringLiteral("GKQJ"), true);
    }
    return flows;
}

bool TFormXS_YGZJ::OpenPrescriptionSale(QWidget* owner, const QString& caption,
                                        const QString& jobId, const QString& saleId,
                                        const Flows& flows) {
    // saleWindow is a callable that has to be set before a sale can be opened. Unset, the user
    // gets a message; set but returning null, the result is false without one. True means that the
    // window ran, not that a sale was saved.
    if (!saleWindow) {
        MsgBox(owner, QStringLiteral("[前台销售]窗口不可用！"), kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    QDialog* sale = saleWindow(owner, caption, jobId, saleId, flows);
    if (!sale)
        return false;
    FormRegistry::runAndFree(sale);
    return true;
}

void TFormXS_YGZJ::openSale(const QString& caption, bool flows) {
    // Without flows a default-made Flows is passed, so the ticked boxes affect the sale only on
    // the select-and-pay path.
    Flows f;
    if (flows)
        f = {CheckBox_KSJG->isChecked(), CheckBox_JGWC->isChecked(), CheckBox_GKQJ->isChecked()};
    OpenPrescriptionSale(this, caption, id_, saleId_, f);
}

void TFormXS_YGZJ::btYGDJClick() {
    // The dialog owns the bill form, so the captured numbers are read before reset() frees both.
    // Accepted leads directly into selection and payment for the new job; any other result forgets
    // the selected job and reloads the list.
    std::unique_ptr<BillDialog> dialog(TFormXS_YGD::Create(this));
    const int result = Prompt::instance().runModal(dialog.get());
    auto* bill = static_cast<TFormXS_YGD*>(dialog->form());
    if (result == QDialog::Accepted) {
        id_ = bill->capturedId();
        saleId_ = bill->capturedSaleId();
        dialog.reset();
        // A direct call, not a click: the button may be disabled, because it reflects the row that
        // was current before the new job was registered.
        btXJSKClick();
        return;
    }
    id_.clear();
    saleId_.clear();
    dialog.reset();
    refresh();
}

void TFormXS_YGZJ::btXJSKClick() {
    // Tests id_ and not the current row, since btYGDJClick() comes here with a job that the list
    // has not loaded yet.
    if (id_.isEmpty())
        return;
    openSale(QStringLiteral("选镜收款"), true);
    refresh();
}

void TFormXS_YGZJ::btKSJGClick() {
    if (SQL_ZB.isEmpty())
        return;
    std::unique_ptr<QDialog> dialog(TFormXS_InputZJS::CreateForJob(this, SQL_ZB));
    Prompt::instance().runModal(dialog.get());
    // The dialog was given SQL_ZB, so it is freed before refresh() reopens that dataset. The list
    // is reloaded whether or not the dialog was accepted.
    dialog.reset();
    refresh();
}

void TFormXS_YGZJ::btJGWCClick() {
    if (SQL_ZB.isEmpty())
        return;
    // The same dialog serves two callers: 0 is passed when processing is completed, 1 when the
    // popup changes the inspection result of a job.
    std::unique_ptr<QDialog> dialog(TFormXS_InputZJJG::CreateForJob(this, 0, SQL_ZB));
    Prompt::instance().runModal(dialog.get());
    dialog.reset();
    refresh();
}

void TFormXS_YGZJ::EditInspectionClick() {
    if (SQL_ZB.isEmpty())
        return;
    std::unique_ptr<QDialog> dialog(TFormXS_InputZJJG::CreateForJob(this, 1, SQL_ZB));
    Prompt::instance().runModal(dialog.get());
    dialog.reset();
    refresh();
}

void TFormXS_YGZJ::btGKQJClick() {
    if (SQL_ZB.isEmpty())
        return;
    Connection& conn = db();
    // The counter receipt for that sale; the pick-up goes on only when it was paid.
    if (SpectacleJobs::OpenAmount(conn, saleId_) > 0)
        runCounterWindow(this, kReceiptWindow, saleId_, QStringLiteral("前台收款"));
    // Asked again after the receipt window, because closing that window does not prove that
    // payment was made. An empty text means the pick-up may go on; otherwise the text is the
    // reason shown.
    const QString refusal = SpectacleJobs::PickUpRefusal(conn, saleId_);
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        refresh();
        return;
    }
    std::unique_ptr<TFormXS_InputDate> ask(
        TFormXS_InputDate::CreateWithCaption(this, QStringLiteral("取镜日期")));
    if (Prompt::instance().runModal(ask.get()) != QDialog::Accepted)
        return;
    // Caught here and not in guarded(), so that the message says the save failed and the refresh
    // below still runs.
    try {
        SpectacleJobs::PickUp(conn, id_, ask->date());
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
    }
    refresh();
}

void TFormXS_YGZJ::btQTXSClick() {
    runCounterWindow(this, kSaleWindow, QString(), QStringLiteral("前台销售"));
    refresh();
}

void TFormXS_YGZJ::btQTTHClick() {
    runCounterWindow(this, kReturnWindow, QString(), QStringLiteral("前台退货"));
    refresh();
}

// ---- popup ------------------------------------------------------------------------------------

void TFormXS_YGZJ::OpenBillClick() {
    if (SQL_ZB.isEmpty())
        return;
    std::unique_ptr<BillDialog> dialog(TFormXS_YGD::CreateForBill(this, id_));
    Prompt::instance().runModal(dialog.get());
    dialog.reset();
    refresh();
}

void TFormXS_YGZJ::OpenSaleClick() {
    // A job without a sale number has no sale to open. The double click handler makes the same
    // distinction and opens the examination bill instead.
    if (SQL_ZB.isEmpty() || saleId_.isEmpty())
        return;
    openSale(QStringLiteral("销售出库单"), false);
    refresh();
}

void TFormXS_YGZJ::DBGridEh1DblClick() {
    if (SQL_ZB.isEmpty())
        return;
    if (!saleId_.isEmpty())
        OpenSaleClick();
    else
        OpenBillClick();
}

void TFormXS_YGZJ::EditStateClick(const QString& column) {
    if (SQL_ZB.isEmpty())
        return;
    const QString current = SQL_ZB.asString(column);
    // A job whose state is still empty cannot be corrected here, and the user needs the right to
    // add YGD bills. Both cases end without opening the dialog.
    if (current.isEmpty() || TFormDM::DenyBill(QStringLiteral("YGD"), QStringLiteral("Add")))
        return;
    const QString item = column == QLatin1String("XJZT")   ? QStringLiteral("选镜状态")
                         : column == QLatin1String("JGZT") ? QStringLiteral("加工状态")
                                                           : QStringLiteral("取镜状态");
    // The choices travel as one comma-separated string, so a state value must not contain a comma
    // itself.
    std::unique_ptr<TFormXS_InputState> ask(TFormXS_InputState::CreateWithItems(
        this, current, SpectacleJobs::StateValues(column).join(QLatin1Char(',')), item));
    if (Prompt::instance().runModal(ask.get()) != QDialog::Accepted)
        return;
    try {
        SpectacleJobs::CorrectState(db(), id_, column, ask->value(), ServerDate);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
    }
    refresh();
}

// ---- keys and closing -------------------------------------------------------------------------

bool TFormXS_YGZJ::FormKeyDown(int key) {
    if (key == Qt::Key_F10) {
        Edit_Filter->setFocus();
        return true;
    }
    // The order must match the F1 to F9 captions, since the key's distance from F1 is the index:
    // F4 gives 3, which is btJGWC. Letters fall below 0 and F11 gives 10, so both are left to the
    // caller.
    QPushButton* const keys[] = {btYGDJ, btXJSK, btKSJG,    btJGWC, btGKQJ,
                                 btQTXS, btQTTH, btRefresh, btExit};
    const int n = key - Qt::Key_F1;
    if (n < 0 || n >= int(std::size(keys)))
        return false;
    // A disabled stage button is not clicked, but its key still counts as handled.
    if (keys[n]->isEnabled())
        keys[n]->click();
    return true;
}

void TFormXS_YGZJ::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event->key()))
        return;
    // Enter moves to the next control, as in a data entry form, and does not reach QDialog. Escape
    // does, and ends up in reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormXS_YGZJ::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down in the filter text move the grid's row.
    if (watched == Edit_Filter && event->type() == QEvent::KeyPress && SQL_ZB.isOpen()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // A single-line edit has no use for these keys, so the user can type a filter and walk
            // the rows without leaving it. Returning true keeps the event from the edit.
            if (key == Qt::Key_Up)
                SQL_ZB.prior();
            else
                SQL_ZB.next();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormXS_YGZJ::reject() {
    // Once the user has agreed, further calls return here, so the question is not asked twice and
    // FormClose() does not run again. "No" is the default answer.
    if (closing_)
        return;
    if (MsgBox(this, QStringLiteral("您确信要退出吗？"), QStringLiteral("提示"),
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    closing_ = true;
    FormClose();
    QDialog::reject();
}

// Stores the tab and the three flow ticks for the next opening, then closes the datasets. The
// period, the filter text and the other choices are not kept. SQL_ZBAfterScroll() tests isOpen(),
// so it can also be called once the list is closed.
void TFormXS_YGZJ::FormClose() {
    if (IniDefault) {
        IniDefault->writeInteger(kSection, QStringLiteral("TabIndex"), TabControl1->currentIndex());
        IniDefault->writeBool(kSection, QStringLiteral("KSJG"), CheckBox_KSJG->isChecked());
        IniDefault->writeBool(kSection, QStringLiteral("JGWC"), CheckBox_JGWC->isChecked());
        IniDefault->writeBool(kSection, QStringLiteral("GKQJ"), CheckBox_GKQJ->isChecked());
    }
    SQL_ZB.close();
    deptList.close();
    staffList.close();
}
