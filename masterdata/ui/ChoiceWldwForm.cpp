/*
 * Lists the partners of one kind under its category tree, lets the operator edit them in place and
 * hands back the code and name of one. kind_, a digit from 1 to 4 kept as text, steers most of it:
 * RB1Click sets it, goes back to page 1, rebuilds the tree and calls tv_lbChange, while
 * ShowGoodsInfo, the insert and delete rules and the visible columns read it. Until a kind is set,
 * no rows are read. Pending edits are dealt with before a new read and before the current row is
 * taken as the choice.
 */
#include "masterdata/ui/ChoiceWldwForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

const QString kSection = QStringLiteral("FormChoiceWldw");
// Indexed by kind minus 1: kind 3, the VIP member, is at index 2. RB[] follows the same order, and
// its buttons pass i + 1 to RB1Click.
const char* const kKindCaptions[] = {"供货商", "经销商", "VIP会员", "普通客户"};

} // namespace

TFormChoiceWldw* TFormChoiceWldw::CreateForKind(QWidget* owner, const QString& kindWord) {
    auto* form = new TFormChoiceWldw(owner);
    form->FormCreate(kindWord);
    return form;
}

TFormChoiceWldw::TFormChoiceWldw(QWidget* owner)
    : PagedPickList(owner, kSection, PageSize4, QStringLiteral("[F1过滤][F2明细][F3单位类别]")) {
    setObjectName(QStringLiteral("FormChoiceWldw"));
    setWindowTitle(QStringLiteral("<<往来单位>>选择"));
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // No list and a single choice: the result goes out through code_ and name_, so the two buttons
    // for all rows are hidden.
    setChoice(nullptr, true);
    spChoiceAll->hide();
    spRemoveALL->hide();
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbChoice", "选中[&O]", [this] { tbChoiceClick(); });
    panel->addToolButton("tbJP", "简拼[&J]", [this] { tbJPClick(); });
    panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbHotKey", "热键[&H]", [this] { tbHotKeyClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    panel->DBGrid1->setToolTip(QStringLiteral("Ctrl+C 复制 ；Ctrl+V 粘贴"));

    auto* kinds = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        RB[i] = new QRadioButton(QString::fromUtf8(kKindCaptions[i]), this);
        RB[i]->setObjectName(QStringLiteral("RB%1").arg(i + 1));
        kinds->addWidget(RB[i]);
        // clicked is sent for the operator's clicks but not for setChecked, which is why
        // FormCreate calls RB1Click itself.
        connect(RB[i], &QRadioButton::clicked, this, [this, i] { RB1Click(i + 1); });
    }
    kinds->addStretch(1);
    // Index 1 puts the kind buttons second in the window. The cast is unchecked and relies on the
    // base window using a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, kinds);

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"BM", "编码", 100},      {"MC", "名称", 180},      {"XB", "性别", 40},
                   {"SR", "生日", 85},       {"DZ", "地址", 200},      {"DH", "电话", 110},
                   {"SJ", "手机", 110},      {"CZ", "传真", 100},      {"EMAIL", "邮箱", 120},
                   {"XYTS", "信用天数", 60}, {"XYJE", "信用金额", 70}, {"DJRQ", "登记日期", 85},
                   {"DWLX", "单位类型", 50}, {"JP", "简拼", 80},       {"LB", "类别", 60},
                   {"QY_FLAG", "启用", 40}};
    for (const auto& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    for (const char* hidden : {"DJRQ", "DWLX"})
        grid->column(grid->indexOfField(QLatin1String(hidden))).visible = false;
    grid->column(grid->indexOfField(QStringLiteral("QY_FLAG"))).checkBox = true;
    grid->column(grid->indexOfField(QStringLiteral("XB"))).lookup = {
        {QStringLiteral("男"), QStringLiteral("男")}, {QStringLiteral("女"), QStringLiteral("女")}};
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_WLDW");
    e.seed = QStringLiteral("0001");
    e.filterKind = QStringLiteral("lb");
    e.keyField = QStringLiteral("LB");
    e.shortCodeField = QStringLiteral("JP");
    e.usage.caption = QStringLiteral("往来单位");
    e.addRequired(QStringLiteral("LB"), QStringLiteral("类别"), QStringLiteral("当前行的"));
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"), QStringLiteral("当前行的"));
    // Returns the reason an insert is refused, or an empty string to allow it. New partners go
    // only into a lowest-level category: a node must be selected whose key is not % (the whole
    // tree), and it may have no subcategories.
    e.insertRefusal = [this]() -> QString {
        QTreeWidgetItem* node = panel->selectedNode();
        const QString caption = node ? node->text(0) : QString();
        if (!node || categoryKey == QLatin1String("%"))
            return QStringLiteral("请先在左侧窗口中选择具体的[") + caption + QStringLiteral("]！");
        Connection& db = TFormDM::Instance().MainConnection;
        // The tree alone does not settle it, since it may not show all subcategories yet. One
        // enabled BM_DWLB row under this key and for this kind is enough to refuse; no row leaves
        // child invalid.
        const QVariant child = db.scalar(
            db.dialect().limit(
                QStringLiteral("select 1 from BM_DWLB where FL=? and LX=? and QY_FLAG='T'"), 1),
            {categoryKey, kind_.toInt()});
        if (node->childCount() > 0 || child.isValid())
            return QStringLiteral("请先在左侧窗口中选择[") + caption +
                   QStringLiteral("]的最下一级类别！");
        return QString();
    };
    e.insertDefaults = [this](Dataset& rows) {
        rows.setValue(QStringLiteral("DH"), QString());
        rows.setValue(QStringLiteral("SJ"), QString());
        rows.setValue(QStringLiteral("DWLX"), kind_.toInt());
        rows.setValue(QStringLiteral("XYTS"), 360);
        rows.setValue(QStringLiteral("DJRQ"), ServerDate);
        // A VIP member starts with the default level's values, which FormCreate loads before the
        // first insert can happen. The other kinds get both flags as F; ordinary customers also
        // get discount 100 and the retail price, while suppliers and dealers get no price terms
        // here.
        if (kind_ == QLatin1String("3")) {
            rows.setValue(QStringLiteral("HYJB"), levelCode_);
            rows.setValue(QStringLiteral("SYJG"), priceKind_);
            rows.setValue(QStringLiteral("SYZK"), discount_);
            rows.setValue(QStringLiteral("SB_FLAG"), doublePoints_);
            rows.setValue(QStringLiteral("SJ_FLAG"), autoUpgrade_);
        } else {
            rows.setValue(QStringLiteral("SB_FLAG"), QStringLiteral("F"));
            rows.setValue(QStringLiteral("SJ_FLAG"), QStringLiteral("F"));
            if (kind_ == QLatin1String("4")) {
                rows.setValue(QStringLiteral("SYZK"), QStringLiteral("100"));
                rows.setValue(QStringLiteral("SYJG"), QStringLiteral("零售价"));
            }
        }
    };
    // Dealers and members are deleted only with HY_Delete; the others when used nowhere.
    query().beforeDelete = [this](Dataset&) {
        // True lets the deletion go on. Kinds 1 and 4 pass without a question; their rule is the
        // usage column set in RB1Click.
        return !memberKind() || !TFormDM::DenyOther(this, QStringLiteral("HY_Delete"));
    };
    resize(1000, 600);
}

TFormChoiceWldw::~TFormChoiceWldw() = default;

bool TFormChoiceWldw::memberKind() const {
    // Dealers and members share their rights: HY_SEE to open the kind, HY_BJ to edit, HY_Delete to
    // delete.
    return kind_ == QLatin1String("2") || kind_ == QLatin1String("3");
}

bool TFormChoiceWldw::mayEditMembers() const {
    return !TFormDM::DenyOther(nullptr, QStringLiteral("HY_BJ"), false);
}

void TFormChoiceWldw::FormCreate(const QString& kindWord) {
    DMWindows::ApplyGridLayout(panel->DBGrid1, kSection, QString());
    loadPageSize();
    FillPartnerSearchFields(ComboBox_FilterItems, 0);
    GetDefaultMemberLevel(levelCode_, priceKind_, doublePoints_, autoUpgrade_, discount_);
    const bool seeSuppliers = !TFormDM::DenyOther(nullptr, QStringLiteral("SEE_GHS"), false);
    const bool seeMembers = !TFormDM::DenyOther(nullptr, QStringLiteral("HY_SEE"), false);
    RB[0]->setEnabled(seeSuppliers);
    RB[1]->setEnabled(seeMembers);
    RB[2]->setEnabled(seeMembers);
    // GHS without the right to see suppliers falls back to members (3), and without that right too
    // to ordinary customers (4), whose button is not disabled here. KH starts at 3 and falls back
    // to 4. Another word leaves 0: no button is checked and the list stays empty until the
    // operator picks a kind.
    int kind = 0;
    if (kindWord == QLatin1String("GHS"))
        kind = seeSuppliers ? 1 : seeMembers ? 3 : 4;
    else if (kindWord == QLatin1String("KH"))
        kind = seeMembers ? 3 : 4;
    if (kind > 0) {
        RB[kind - 1]->setChecked(true);
        RB1Click(kind);
    }
}

void TFormChoiceWldw::showPersonColumns() {
    DBGrid* grid = panel->DBGrid1;
    const bool person = kind_ == QLatin1String("3") || kind_ == QLatin1String("4");
    // Sex and birthday apply to people, so only kinds 3 and 4 show them. This overrides the layout
    // and is therefore repeated after the layout dialog.
    for (const char* field : {"XB", "SR"})
        grid->column(grid->indexOfField(QLatin1String(field))).visible = person;
    grid->applyColumns();
}

void TFormChoiceWldw::RB1Click(int kind) {
    // Set first, because memberKind and all that follows depend on it.
    kind_ = QString::number(kind);
    editor().guardRight = memberKind() ? QStringLiteral("HY_BJ") : QString();
    // DWBM is the column by which suppliers and ordinary customers are looked up as used; dealers
    // and members get no such column.
    editor().usage.columns = memberKind() ? QStringList() : QStringList{QStringLiteral("DWBM")};
    PageNo = 1;
    BuildPartnerCategoryTree(
        panel->tv, QString::fromUtf8(kKindCaptions[kind - 1]) + QStringLiteral("类别"), kind, 2);
    if (panel->tv->topLevelItemCount() > 0)
        panel->selectQuietly(panel->tv->topLevelItem(0));
    tv_lbChange();
}

void TFormChoiceWldw::tv_lbClick() {
    if (!kind_.isEmpty())
        ExpandPartnerCategory(panel->tv, panel->tv, kind_.toInt(), QString(), true);
}

void TFormChoiceWldw::ShowGoodsInfo() {
    if (kind_.isEmpty())
        return;
    // A cell still being typed has to reach the dataset first, or the question about saving would
    // miss it.
    panel->commitOpenEditor();
    // Dealers and members that may not be edited here are dropped without a question.
    if (!memberKind() || mayEditMembers()) {
        // A false result ends the method before the query is reopened, so the unsaved rows stay in
        // the grid.
        if (!editor().offerSave(this))
            return;
    }
    const WaitCursor wait;
    showPersonColumns();
    OpenPagedQuery(query(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), QStringLiteral("*"),
                   PickLists::partnerCondition(kind_, categoryKey,
                                               ComboBox_FilterItems->currentText(),
                                               Edit_FilterContent->text()),
                   PageSize, PageNo, PageCount, RecordCount);
    showPageInfo();
    query().first();
    panel->syncGrid();
}

void TFormChoiceWldw::tbSaveClick() {
    MasterEditorHost::tbSaveClick();
}

void TFormChoiceWldw::tbChoiceClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    panel->commitOpenEditor();
    if (editor().hasPendingChanges()) {
        // Saving may move the current row, so the position is kept and restored; otherwise the
        // code and name could come from another partner.
        const int at = rows.bookmark();
        if (!editor().save(this, false))
            return;
        rows.gotoBookmark(at);
    }
    code_ = rows.asString(QStringLiteral("BM"));
    name_ = rows.asString(QStringLiteral("MC"));
    // A row without a code cannot be chosen; the window stays open.
    if (!code_.isEmpty())
        accept();
}

void TFormChoiceWldw::tbJPClick() {
    // Committed first, so that a name still being typed is there when the short codes are filled
    // from MC. The save follows only when fillShortCodes returns true.
    panel->commitOpenEditor();
    if (PickLists::fillShortCodes(query(), {QStringLiteral("MC")}, QStringLiteral("JP")))
        tbSaveClick();
}

void TFormChoiceWldw::tbBLClick() {
    DMWindows::EditGridLayout(panel->DBGrid1, kSection, QString());
    showPersonColumns();
}
