/*
 * Edits the employee rows of BM_YG in a grid, narrowed by the department tree on the left and by
 * an in-memory search. The constructor sets up columns and editor hooks, and the data comes when
 * FormCreate runs: it reads the positions, builds the tree and calls listStaff. A change of tree
 * node reaches listStaff again through tv_bmChange, once pending edits have been dealt with. Cell
 * edits come back through the editor's fieldChanged hook, which derives login names and keeps the
 * paired print-format boxes in step; syncing_ marks the form's own writes so that hook ignores
 * them.
 */
#include "masterdata/ui/ZL_YGForm.h"

#include "masterdata/StaffRules.h"
#include "masterdata/ui/ChoiceListDelegate.h"
#include "platform/db/Connection.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/MainForm.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Key of the tree's root node. listStaff adds no department condition while it is selected, and
// insertRefusal turns new rows away there, since an employee needs a real department.
const QString kAllDepartments = QStringLiteral("%");

// Check-box pairs that show one print-format column: "1" the operator's own, "2" the global.
struct FormatPair {
    // The stored column, holding "1" or "2". The other two names are not stored: listStaff adds
    // them to the dataset after each query as "T"/"F" columns for the grid.
    const char* field;
    const char* own;
    const char* global;
};
const FormatPair kFormatPairs[] = {{"PrintFormatDJ", "PrintFormatDJ_1", "PrintFormatDJ_2"},
                                   {"PrintFormatBB", "PrintFormatBB_1", "PrintFormatBB_2"}};

// The departments the operator may see, as a condition fragment starting with "and".
QString allowedDepartments() {
    // Filters on BM, the code column of BM_BM, so it suits department queries; listStaff filters
    // staff on BMBM instead. An empty result means the operator is not restricted, which
    // FormCreate tests for.
    return TFormDM::DeptFilter(QStringLiteral("BM"), QStringLiteral("and"));
}

} // namespace

TFormZL_YG::TFormZL_YG(QWidget* owner)
    : MasterEditorHost(owner, MasterEditorPanel::Tree),
      positions_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZL_YG"));
    setWindowTitle(QStringLiteral("员工资料"));
    addListTools();
    panel->addToolButton("tbQX", "权限[&Q]", [this] { tbQXClick(); });
    panel->addToolButton("tbFingerprint", "指纹[&F]", [this] { tbFingerprintClick(); });
    panel->addToolButton("tbSZBL", "表栏[&B]", [this] { tbSZBLClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    Edit_Filter = panel->addSearchBox();
    connect(Edit_Filter, &QLineEdit::textChanged, this, &TFormZL_YG::Edit_FilterContentChange);
    panel->tv->setObjectName(QStringLiteral("tv_bm"));

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"BM", "编码", 80},
                   {"ID", "标识", 50},
                   {"MC", "名称", 80},
                   {"DLMC", "登录名称", 80},
                   {"XB", "性别", 45},
                   {"SR", "生日", 85},
                   {"DH", "电话", 110},
                   {"DZ", "住址", 160},
                   {"XL", "学历", 60},
                   {"SFZH", "身份证号", 150},
                   {"SGSJ", "上岗时间", 85},
                   {"ZW", "职务", 70},
                   {"BMBM", "所属部门", 70},
                   {"MRKH", "默认客户", 90},
                   {"CSJE", "钱箱初始金额", 90},
                   {"TCL_LR", "提成率(额)|利润(%)", 70},
                   {"TCL_JE", "提成率(额)|销售额(%)", 80},
                   {"TCL_SL", "提成率(额)|数量", 60},
                   {"PrintFormatDJ_1", "单据格式|自定义", 55},
                   {"PrintFormatDJ_2", "单据格式|全局", 50},
                   {"PrintFormatBB_1", "业务报表格式|自定义", 55},
                   {"PrintFormatBB_2", "业务报表格式|全局", 50},
                   {"QY_FLAG", "启用", 45}};
    for (const auto& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    // These stay grid columns although hidden, so FormCreate can still find CSJE by its field name
    // and set its read-only state.
    for (const char* hidden : {"ID", "MRKH", "CSJE"})
        grid->column(grid->indexOfField(QLatin1String(hidden))).visible = false;
    for (const char* check :
         {"PrintFormatDJ_1", "PrintFormatDJ_2", "PrintFormatBB_1", "PrintFormatBB_2", "QY_FLAG"})
        grid->column(grid->indexOfField(QLatin1String(check))).checkBox = true;
    // Stored value and shown text are the same here, so the character itself is what the row
    // keeps.
    DBGridColumn& sex = grid->column(grid->indexOfField(QStringLiteral("XB")));
    sex.lookup = {{QStringLiteral("男"), QStringLiteral("男")},
                  {QStringLiteral("女"), QStringLiteral("女")}};
    grid->endUpdate();
    // Education: a list to pick from that also takes typed text.
    grid->setItemDelegateForColumn(
        grid->indexOfField(QStringLiteral("XL")),
        new ChoiceListDelegate(
            ChoiceListDelegate::plain({QStringLiteral("小学"), QStringLiteral("初中"),
                                       QStringLiteral("高中"), QStringLiteral("中专"),
                                       QStringLiteral("大专"), QStringLiteral("本科")}),
            true, grid));

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_YG");
    e.filterKind = QStringLiteral("bmbm");
    e.keyField = QStringLiteral("BMBM");
    e.selectedKey = kAllDepartments;
    e.usage.caption = QStringLiteral("员工");
    e.usage.columns = {QStringLiteral("JBRBM"), QStringLiteral("YGBM")};
    // The code first: a row without one is reported for it even when the login is missing too.
    e.addRowCheck([](const Dataset& rows) {
        if (rows.asString(QStringLiteral("BM")).trimmed().isEmpty())
            return QStringLiteral("当前行[编码]还没有填呢！");
        if (rows.asString(QStringLiteral("DLMC")).trimmed().isEmpty())
            return QStringLiteral("当前行[登录名称]还没有填呢！");
        return QString();
    });
    // Gives the reason why no employee can be added at the selected node, or an empty text when
    // one can. Staff are filed under lowest-level departments, so both the root and a department
    // with sub-departments are turned down.
    e.insertRefusal = [this]() -> QString {
        QTreeWidgetItem* node = panel->selectedNode();
        const QString key = MasterEditorPanel::keyOf(node);
        const QString caption = node ? node->text(0) : QString();
        if (!node || key == kAllDepartments)
            return QStringLiteral("请先在左侧窗口中选择具体的[") + caption + QStringLiteral("]！");
        Connection& db = TFormDM::Instance().MainConnection;
        // The tree alone can't tell whether a department has children, because tv_bmClick loads
        // them on demand. The database is asked as well, counting just enabled sub-departments the
        // operator may see.
        const QVariant child = db.scalar(
            db.dialect().limit(QStringLiteral("select 1 from BM_BM where FL=? and QY_FLAG='T'") +
                                   allowedDepartments(),
                               1),
            {key});
        if (node->childCount() > 0 || child.isValid())
            return QStringLiteral("请先在左侧窗口中选择[") + caption +
                   QStringLiteral("]的最下一级类别！");
        return QString();
    };
    // New rows start with the global format for both documents and reports. The boxes are derived
    // columns, so showPrintFormats has to run after the stored values are set.
    e.insertDefaults = [this](Dataset& rows) {
        rows.setValue(QStringLiteral("PrintFormatDJ"), QStringLiteral("2"));
        rows.setValue(QStringLiteral("PrintFormatBB"), QStringLiteral("2"));
        showPrintFormats(rows);
    };
    e.fieldChanged = [this](Dataset& rows, const QString& field) { fieldChanged(rows, field); };
    // Login names are checked for the written rows on the connection doing the save, before it is
    // committed.
    e.beforeCommit = [this](Connection& db, const QList<int>& written) {
        StaffRules::checkLoginNames(db, query(), written);
    };

    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormZL_YG::tv_bmChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormZL_YG::tv_bmClick);
    resize(1000, 600);
}

TFormZL_YG::~TFormZL_YG() = default;

void TFormZL_YG::FormCreate() {
    DBGrid* grid = panel->DBGrid1;
    // The right to change the drawer float is set on the grid column and on the dataset field
    // alike, so the two must be kept in agreement.
    const bool mayEditFloat = StaffRules::mayEditDrawerFloat(LoginName);
    grid->column(grid->indexOfField(QStringLiteral("CSJE"))).readOnly = !mayEditFloat;
    DatasetFields::of(query()).define(QStringLiteral("CSJE")).readOnly = !mayEditFloat;

    positions_.close();
    positions_.setSql(QStringLiteral("select BM,MC from BM_ZW where QY_FLAG='T' order by BM"));
    positions_.open();
    DBGridColumn& position = grid->column(grid->indexOfField(QStringLiteral("ZW")));
    // FormCreate fills this list from the start; without the clear, a second run would append each
    // position again.
    position.lookup.clear();
    for (positions_.first(); !positions_.eof(); positions_.next())
        position.lookup.append(
            {positions_.asString(QStringLiteral("BM")), positions_.asString(QStringLiteral("MC"))});
    // The saved layout is applied after the columns are complete. tbSZBLClick edits the layout
    // under the same object name and empty suffix, so both must change together.
    grid->applyColumns();
    DMWindows::ApplyGridLayout(grid, objectName(), QString());

    // A user limited to some departments sees them from the highest one down.
    QString top = allowedDepartments();
    QString parent = QStringLiteral("*");
    if (!top.isEmpty() && !RightsDept.isEmpty()) {
        // Keeps just the permitted departments whose parent is not permitted too, and clears the
        // parent so they can stand directly under the root. With rights to 0102 and 010201, where
        // FL of 010201 is 0102, the second is left out here and 0102 becomes the top node,
        // although its own parent 01 is not visible.
        top += QStringLiteral(" and (FL='*' or FL not in (") + RightsDept + QStringLiteral("))");
        parent.clear();
    }
    BuildCategoryTree(panel->tv, kAllDepartments, QStringLiteral("部门"), parent, true, false,
                      QStringLiteral("BM_BM"), top);
    listStaff();
}

void TFormZL_YG::FormClose() {
    positions_.close();
    MasterEditorHost::FormClose();
}

void TFormZL_YG::tv_bmChange() {
    if (!panel->selectedNode())
        return;
    // listStaff closes the dataset, which would lose unsaved edits. If the operator does not agree
    // to leave, the old rows stay listed.
    if (!panel->offerSaveBeforeLeaving())
        return;
    listStaff();
}

void TFormZL_YG::tv_bmClick() {
    ExpandCategory(panel->tv, panel->tv, QString(), true, QStringLiteral("BM_BM"),
                   allowedDepartments());
}

// Reloads the grid for the selected node, treating no selection as the root. It discards whatever
// the dataset held, so callers settle unsaved edits first.
void TFormZL_YG::listStaff() {
    const QString key = MasterEditorPanel::keyOf(panel->selectedNode());
    editor().selectedKey = key.isEmpty() ? kAllDepartments : key;
    QString condition = TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    const bool oneDepartment = editor().selectedKey != kAllDepartments;
    // Department codes extend their parent's code, so a prefix match covers the whole branch:
    // selecting 01 also lists staff filed under 0102. The condition carries a placeholder, so the
    // parameter below must be added under the same test.
    if (oneDepartment)
        condition += QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
    Dataset& rows = query();
    rows.close();
    rows.setSql(QStringLiteral("select ") + StaffRules::listedColumns() +
                QStringLiteral(" from BM_YG") + WhereClause(condition) +
                QStringLiteral(" order by BMBM,BM"));
    if (oneDepartment)
        rows.addParam(Dialect::likeValue(editor().selectedKey, Dialect::Match::Prefix));
    rows.open();
    // The query does not return the box columns, so they are added once the dataset is open and
    // then filled row by row.
    for (const FormatPair& p : kFormatPairs) {
        rows.addField(QLatin1String(p.own), QStringLiteral("F"));
        rows.addField(QLatin1String(p.global), QStringLiteral("F"));
    }
    syncing_ = true;
    for (rows.first(); !rows.eof(); rows.next())
        showPrintFormats(rows);
    syncing_ = false;
    rows.first();
    // Puts the current search text to work on the new rows, so a filter survives a change of
    // department.
    Edit_FilterContentChange();
    panel->syncGrid();
}

// Sets both boxes of each pair from the stored value of the current row: "1" ticks the own box,
// "2" the global one, and another value leaves both empty. The earlier syncing_ state is restored
// at the end, because listStaff holds it set across its whole loop.
void TFormZL_YG::showPrintFormats(Dataset& rows) {
    const bool was = syncing_;
    syncing_ = true;
    for (const FormatPair& p : kFormatPairs) {
        const QString v = rows.asString(QLatin1String(p.field));
        rows.setValue(QLatin1String(p.own),
                      v == QLatin1String("1") ? QStringLiteral("T") : QStringLiteral("F"));
        rows.setValue(QLatin1String(p.global),
                      v == QLatin1String("2") ? QStringLiteral("T") : QStringLiteral("F"));
    }
    // Completes the edit that the writes above began on an existing row. A row still being
    // inserted is not posted, so the operator can go on filling it in.
    if (rows.state() == Dataset::Edit)
        rows.post();
    syncing_ = was;
}

void TFormZL_YG::fieldChanged(Dataset& rows, const QString& field) {
    // Without this, the boxes written by showPrintFormats would be taken for clicks. A row whose
    // format is neither "1" nor "2" would have its own box set to "F", which reads as an untick
    // and would store "2".
    if (syncing_)
        return;
    // A changed name replaces the login name with its pinyin initials, even one typed by hand, so
    // a different login has to be entered after the name.
    if (field.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0) {
        rows.setValue(QStringLiteral("DLMC"), PinyinInitials(rows.asString(QStringLiteral("MC"))));
        return;
    }
    for (const FormatPair& p : kFormatPairs) {
        const bool own = field.compare(QLatin1String(p.own), Qt::CaseInsensitive) == 0;
        const bool global = field.compare(QLatin1String(p.global), Qt::CaseInsensitive) == 0;
        if (!own && !global)
            continue;
        // Two boxes, one value: ticking one unticks the other, unticking one ticks the other.
        const bool ticked = rows.asString(field) == QLatin1String("T");
        // The comparison covers the four cases: own ticked (true, true) and global unticked
        // (false, false) give "1", while own unticked (true, false) and global ticked (false,
        // true) give "2".
        rows.setValue(QLatin1String(p.field),
                      own == ticked ? QStringLiteral("1") : QStringLiteral("2"));
        syncing_ = true;
        showPrintFormats(rows);
        syncing_ = false;
        return;
    }
}

void TFormZL_YG::Edit_FilterContentChange() {
    const QString text = Edit_Filter->text();
    if (text.isEmpty()) {
        editor().setRowFilter({});
        return;
    }
    // The text is captured by value because the filter outlives this call.
    editor().setRowFilter([text](const Dataset& rows, int raw) {
        return StaffRules::matchesSearch(rows, raw, text);
    });
}

void TFormZL_YG::tbQXClick() {
    if (FormMain)
        FormMain->XT_QXClick();
}

void TFormZL_YG::tbFingerprintClick() {
    Dataset& rows = query();
    // A fingerprint needs an employee with a code. An empty capture below leaves the row, and a
    // print it already has, unchanged.
    if (!rows.isOpen() || rows.isEmpty() || rows.asString(QStringLiteral("BM")).isEmpty())
        return;
    const QString captured = ReadFingerprint();
    if (captured.isEmpty())
        return;
    rows.setValue(QStringLiteral("Fingerprint"), captured);
    rows.post();
}

void TFormZL_YG::tbSZBLClick() {
    DMWindows::EditGridLayout(panel->DBGrid1, objectName(), QString());
}
