/*
 * Runs the chart of accounts window on top of a MasterEditorPanel: a tab per account class, a tree
 * of accounts loaded level by level, and a grid with the sub-accounts of the selected node. A tab
 * change rebuilds the tree and selects its root, and a node change lists that node's children.
 * Both first pass beginChange, which settles unsaved rows. parent_ describes the account whose
 * children are listed, and the editor's hooks read it when they run. listed_ keeps ID and QC as
 * last read, so that a save can carry changes down to deeper accounts.
 */
#include "masterdata/ui/AccountChart.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/ChoiceListDelegate.h"
#include "masterdata/ui/GuardedHandler.h"
#include "masterdata/ui/MasterEditorPanel.h"
#include "platform/db/Connection.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using namespace AccountRules;

constexpr int kNameRole = Qt::UserRole + 10;   // MC of an account node
constexpr int kLoadedRole = Qt::UserRole + 11; // its sub-accounts are in the tree

const QStringList kAccountTypes = {
    QStringLiteral("流动资产"), QStringLiteral("长期资产"),       QStringLiteral("流动负债"),
    QStringLiteral("长期负债"), QStringLiteral("所有者权益"),     QStringLiteral("成本"),
    QStringLiteral("营业收入"), QStringLiteral("营业成本及税金"), QStringLiteral("期间费用"),
    QStringLiteral("其它收益"), QStringLiteral("其它损失"),       QStringLiteral("所得税"),
    QStringLiteral("其它类型")};

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// DEFBUTTON2 puts the default on No, so pressing Enter without reading does not confirm.
bool askYesNo(QWidget* owner, const QString& text) {
    return Prompt::instance().message(owner, text, QStringLiteral("提示："),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

} // namespace

// Fills the panel's existing tree and grid and sets the editor's hooks. The hooks capture this and
// read parent_ at call time, so they are set once and follow the selection.
AccountChart::AccountChart(QWidget* window, MasterEditorPanel* panel, bool storesForCK)
    : QObject(window), window_(window), panel_(panel), storesForCK_(storesForCK) {
    const auto guarded = [this](void (AccountChart::*handler)()) {
        return guardedHandler(window_, this, handler);
    };

    TabControl1 = new QTabBar(panel);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    for (const AccountClass& c : classes())
        TabControl1->addTab(c.tab);
    // The cast relies on the panel's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(panel->layout())->insertWidget(1, TabControl1);
    // Connected after the tabs are added: a QTabBar emits currentChanged when it gets its first
    // tab, which would otherwise start a listing in the middle of construction.
    connect(TabControl1, &QTabBar::currentChanged, this, guarded(&AccountChart::TabControl1Change));

    QTreeWidget* tree = panel->tv;
    tree->setObjectName(QStringLiteral("tv_km"));
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* refresh = new QAction(QStringLiteral("刷新(&R)"), tree);
    tree->addAction(refresh);
    connect(refresh, &QAction::triggered, this, guarded(&AccountChart::RefreshClick));
    connect(panel, &MasterEditorPanel::treeChanged, this, &AccountChart::tv_kmChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, [this] { tv_kmClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 100);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160);
    const int fx = grid->addColumn(QStringLiteral("FX"), QStringLiteral("余额方向"), 70);
    grid->column(fx).lookup = {{QStringLiteral("借"), QStringLiteral("借")},
                               {QStringLiteral("贷"), QStringLiteral("贷")}};
    const int type = grid->addColumn(QStringLiteral("LX"), QStringLiteral("科目类型"), 110);
    const struct {
        const char* field;
        const char* title;
    } checks[] = {{"FZ_DW", "辅助核算|往来单位"},
                  {"FZ_BM", "辅助核算|部门"},
                  {"FZ_YG", "辅助核算|员工"},
                  {"QY_FLAG", "启用"}};
    for (const auto& c : checks)
        grid->column(grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), 76))
            .checkBox = true;
    grid->endUpdate();
    // A view does not take ownership of a column delegate, so the grid is passed as its parent to
    // free it.
    grid->setItemDelegateForColumn(
        type, new ChoiceListDelegate(ChoiceListDelegate::plain(kAccountTypes), true, grid));

    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto command = [&](const char* caption, void (AccountChart::*handler)()) {
        auto* a = new QAction(QString::fromUtf8(caption), grid);
        grid->addAction(a);
        connect(a, &QAction::triggered, this, guarded(handler));
        return a;
    };
    // TQ_CK is created in exactly one of two places, first in the menu for stores or after the
    // customers for departments. The handler is the same and picks its source by the same flag.
    if (storesForCK_)
        TQ_CK = command("提取仓库或库房(&C)", &AccountChart::TQ_CKClick);
    TQ_GHS = command("提取供货商(&G)", &AccountChart::TQ_GHSClick);
    TQ_KH = command("提取客户(&K)", &AccountChart::TQ_KHClick);
    if (!storesForCK_)
        TQ_CK = command("提取部门(&B)", &AccountChart::TQ_CKClick);
    TQ_YG = command("提取员工(&Y)", &AccountChart::TQ_YGClick);
    TQ_QK = command("清空科目(&Q)", &AccountChart::TQ_QKClick);

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_KM");
    e.seed = QStringLiteral("001");
    e.filterKind = QStringLiteral("fl");
    // Sub-accounts sit one level below parent_, so a parent already at MaxLevels can take none.
    e.insertRefusal = [this] { return parent_.depth >= MaxLevels ? TooDeep : QString(); };
    e.insertDefaults = [this](Dataset& r) {
        r.setValue(QStringLiteral("FL"), parent_.id);
        r.setValue(QStringLiteral("FX"), parent_.fx);
        for (const QString& flag : AuxFlags)
            r.setValue(flag, QStringLiteral("F"));
    };
    e.addRequired(QStringLiteral("FX"), QStringLiteral("余额方向"));
    e.addRowCheck([this](const Dataset& r) {
        return codeFinding(parent_, r.asString(QStringLiteral("BM")));
    });
    // ID, QC and CC follow from the parent and the row's own BM and MC, so they are worked out
    // again here instead of being typed. Each is written only when it differs, which leaves a
    // correct row untouched; a null CC counts as different.
    e.prepareRow = [this](Dataset& r) {
        const QString id = pathUnder(parent_, r.asString(QStringLiteral("BM")));
        const QString qc = fullNameUnder(parent_, r.asString(QStringLiteral("MC")));
        if (r.asString(QStringLiteral("ID")) != id)
            r.setValue(QStringLiteral("ID"), id);
        if (r.asString(QStringLiteral("QC")) != qc)
            r.setValue(QStringLiteral("QC"), qc);
        if (r.isNull(QStringLiteral("CC")) ||
            r.asInteger(QStringLiteral("CC")) != levelUnder(parent_))
            r.setValue(QStringLiteral("CC"), levelUnder(parent_));
    };
    e.deleteRefusal = [this](const QString& code) {
        return inUseRefusal(db(), rows().asString(QStringLiteral("ID")), code);
    };
    // Sub-accounts point to their parent's ID through FL, so a changed code must reach them in the
    // same save. The old ID and QC come from listed_, the new ones from the row. A written row
    // that is not in listed_, such as a newly added one, is skipped.
    e.beforeCommit = [this](Connection& conn, const QList<int>& written) {
        for (int bookmark : written) {
            const auto was = listed_.constFind(bookmark);
            if (was == listed_.constEnd() || !rows().gotoBookmark(bookmark))
                continue;
            carryToSubAccounts(conn, was->first, rows().asString(QStringLiteral("ID")), was->second,
                               rows().asString(QStringLiteral("QC")));
        }
    };
    // The saved ID and QC become the old values for the next save; without this a second save
    // would start from outdated paths. The selected node's children are then read again to show
    // new codes and names.
    e.afterSave = [this] {
        rememberListed();
        tv_kmClick(true);
    };
    e.fieldChanged = [this](Dataset& r, const QString& field) { flagChanged(r, field); };
}

Dataset& AccountChart::rows() {
    return panel_->rows();
}

MasterEditor& AccountChart::editor() {
    return panel_->editor();
}

QString AccountChart::keyOf(const QTreeWidgetItem* node) {
    return MasterEditorPanel::keyOf(node);
}

// Switches the column state, the navigator's buttons and the extraction commands together. Hiding
// the commands is backed by the editable_ test in ExtractSubAccounts and TQ_QKClick.
void AccountChart::setEditable(bool editable) {
    editable_ = editable;
    DBGrid* grid = panel_->DBGrid1;
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i).readOnly = !editable;
    grid->applyColumns();
    const QList<QAction*> nav = panel_->DBNavigator1->actions();
    for (int i = 4; i < nav.size(); ++i) // insert and delete
        nav.at(i)->setVisible(editable);
    for (QAction* a : {TQ_CK, TQ_GHS, TQ_KH, TQ_YG, TQ_QK})
        a->setVisible(editable);
    grid->setContextMenuPolicy(editable ? Qt::ActionsContextMenu : Qt::NoContextMenu);
}

// Settles the listed rows before the selection moves. The open cell editor is committed first, so
// that a value still being typed is part of what gets saved. False means the caller must stay
// where it is; after true the dataset is closed.
bool AccountChart::beginChange() {
    panel_->commitOpenEditor();
    if (!editor().offerSave(window_))
        return false;
    // Declined rows are dropped here, so the listing that follows does not ask again.
    rows().close();
    return true;
}

// Only moves the tab. With its signal blocked the tree is not refilled and shownTab_ keeps its
// value; TabControl1Change brings both up to date. An unknown class leaves the tab alone and
// returns false.
bool AccountChart::selectClass(const QString& classId) {
    for (int i = 0; i < classes().size(); ++i)
        if (classes().at(i).id == classId) {
            const QSignalBlocker quiet(TabControl1);
            TabControl1->setCurrentIndex(i);
            return true;
        }
    return false;
}

void AccountChart::TabControl1Change() {
    if (!beginChange()) {
        // The tab bar has already moved by now, so it is set back to the tab whose tree is still
        // shown. Blocking the signal keeps that from calling this handler again.
        const QSignalBlocker quiet(TabControl1);
        TabControl1->setCurrentIndex(shownTab_);
        return;
    }
    shownTab_ = TabControl1->currentIndex();
    const AccountClass& c = classes().at(shownTab_);
    QTreeWidget* tree = panel_->tv;
    // The Filling mark covers the clearing and rebuilding of the tree. It is taken off before
    // setCurrentItem, the step meant to start the listing of the new root.
    tree->setProperty("Tag", ControlTag::Filling);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("全部(") + c.name + QLatin1Char(')')});
    root->setData(0, Qt::UserRole, c.id);
    addNodes(root, c.id);
    root->setExpanded(true);
    tree->setProperty("Tag", ControlTag::None);
    tree->setCurrentItem(root);
}

// Adds one level only; deeper ones are read when their node is clicked. A node shows "BM.MC", so
// code 001 with name A reads "001.A", and it carries the ID, which is the FL value of its own
// children.
void AccountChart::addNodes(QTreeWidgetItem* under, const QString& parentId) {
    QSqlQuery q =
        db().exec(QStringLiteral("select BM,MC,ID from BM_KM where FL=? order by BM"), {parentId});
    while (q.next()) {
        auto* node = new QTreeWidgetItem(
            under, {q.value(0).toString() + QLatin1Char('.') + q.value(1).toString()});
        node->setData(0, Qt::UserRole, q.value(2).toString());
        node->setData(0, kNameRole, q.value(1).toString());
    }
    // Set even when no row was found, so an account without children is not queried on every
    // click.
    under->setData(0, kLoadedRole, true);
}

// A plain click reads a node's children once. With reload they are deleted and read again, which
// also drops deeper levels already opened below them.
void AccountChart::tv_kmClick(bool reload) {
    QTreeWidgetItem* node = panel_->selectedNode();
    if (!node)
        return;
    if (reload)
        qDeleteAll(node->takeChildren());
    else if (node->data(0, kLoadedRole).toBool())
        return;
    addNodes(node, keyOf(node));
    node->setExpanded(true);
}

void AccountChart::tv_kmChange() {
    QTreeWidgetItem* node = panel_->selectedNode();
    if (!node)
        return;
    // The rows must also be open: after a tab change beginChange has closed them, and the listing
    // has to be made even if the key is the same.
    if (keyOf(node) == parent_.id && rows().isOpen())
        return;
    if (!beginChange()) {
        // The rows that could not be saved stay listed under their own account.
        for (QTreeWidgetItemIterator it(panel_->tv); *it; ++it)
            if (keyOf(*it) == parent_.id) {
                panel_->selectQuietly(*it);
                break;
            }
        return;
    }
    listSubAccounts();
}

void AccountChart::listSubAccounts() {
    const QString key = keyOf(panel_->selectedNode());
    const int depth = panel_->selectedDepth();
    Parent read;
    // Read into a local first, so that a failed read leaves parent_ on the account it described
    // before.
    if (!readParent(db(), key, depth, &read)) {
        // Only the root, at depth 0, can fall back on the built-in class; a deeper account that
        // cannot be read ends the listing here.
        const AccountClass* c = depth == 0 ? classOf(key) : nullptr;
        if (!c)
            return;
        // A chart whose class rows were never created still lists its first level.
        read = {c->id, c->id, QString(), c->fx, 0};
    }
    parent_ = read;
    editor().selectedKey = parent_.code;
    Dataset& r = rows();
    r.close();
    r.setSql(QStringLiteral("select * from BM_KM where FL=:fl order by BM"));
    r.setParam(QStringLiteral("fl"), parent_.id);
    r.open();
    // Taken right after opening, before an edit can change ID or QC, since the save needs the
    // values as they were stored.
    rememberListed();
    showColumnsForLevel();
    panel_->syncGrid();
}

// Walks all rows to note ID and QC by bookmark, then returns to the row it started from, or to the
// first when that bookmark cannot be reached.
void AccountChart::rememberListed() {
    Dataset& r = rows();
    listed_.clear();
    const int current = r.bookmark();
    for (r.first(); !r.eof(); r.next())
        listed_.insert(r.bookmark(),
                       {r.asString(QStringLiteral("ID")), r.asString(QStringLiteral("QC"))});
    if (!r.gotoBookmark(current))
        r.first();
}

// The account type shows only for the first level under a class. FZ_DW, FZ_BM and QY_FLAG show
// while the parent is at depth 0 or 1 and disappear from depth 2 on.
void AccountChart::showColumnsForLevel() {
    DBGrid* grid = panel_->DBGrid1;
    const auto show = [grid](const char* field, bool visible) {
        grid->column(grid->indexOfField(QLatin1String(field))).visible = visible;
    };
    show("LX", parent_.isRoot());
    // Sub-accounts below the first level take their parent's partner, department and state.
    const bool upper = parent_.depth < 2;
    show("FZ_DW", upper);
    show("FZ_BM", upper);
    show("QY_FLAG", upper);
    grid->applyColumns();
}

// Keeps at most one auxiliary flag at "T": ticking one sets the others to "F". The changes this
// raises come back here with "F" and return at the first test, so the calls do not go round in
// circles.
void AccountChart::flagChanged(Dataset& r, const QString& field) {
    const int at = AuxFlags.indexOf(field.toUpper());
    if (at < 0 || r.asString(field) != QLatin1String("T"))
        return;
    for (int i = 0; i < AuxFlags.size(); ++i)
        if (i != at && r.asString(AuxFlags.at(i)) != QLatin1String("F"))
            r.setValue(AuxFlags.at(i), QStringLiteral("F"));
}

void AccountChart::TQ_CKClick() {
    ExtractSubAccounts(storesForCK_ ? Source::Stores : Source::Departments);
}

// Adds a sub-account for each store, department, partner or employee that planExtraction proposes.
// The new rows stay in the dataset, and nothing is saved here.
void AccountChart::ExtractSubAccounts(Source source) {
    Dataset& r = rows();
    if (!editable_ || !r.isOpen())
        return;
    if (!askYesNo(window_,
                  QStringLiteral("您确信要提取") + sourceWord(source) + QStringLiteral("吗?")))
        return;
    if (parent_.depth >= MaxLevels) {
        warnOwner(window_, TooDeep);
        return;
    }
    panel_->commitOpenEditor();
    r.post();
    // Includes rows added but not yet saved, which a query on the table would miss. The codes are
    // held in upper case.
    QSet<QString> listed;
    for (r.first(); !r.eof(); r.next())
        listed.insert(r.asString(QStringLiteral("BM")).toUpper());
    QList<NewAccount> planned;
    // The whole plan is made before the first append, so a refusal leaves the list as it was.
    const QString refusal = planExtraction(db(), source, parent_, listed, &planned);
    if (!refusal.isEmpty()) {
        warnOwner(window_, refusal);
        return;
    }
    // The codes come from the plan, so the rows are appended directly and given the parent's
    // values here. ID, QC and CC are not set, as prepareRow derives them from BM and MC.
    for (const NewAccount& a : std::as_const(planned)) {
        r.append();
        r.setValue(QStringLiteral("BM"), a.code);
        r.setValue(QStringLiteral("MC"), a.name);
        r.setValue(QStringLiteral("FL"), parent_.id);
        r.setValue(QStringLiteral("FX"), parent_.fx);
        for (const QString& flag : AuxFlags)
            r.setValue(flag, QStringLiteral("F"));
        r.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
        r.post();
    }
    r.first();
    panel_->syncGrid();
}

// Tests the current row and shows the reason itself, so a caller that gets true only has to stop.
bool AccountChart::AccountInUse() {
    Dataset& r = rows();
    const QString refusal =
        inUseRefusal(db(), r.asString(QStringLiteral("ID")), r.asString(QStringLiteral("BM")));
    if (refusal.isEmpty())
        return false;
    warnOwner(window_, refusal);
    return true;
}

void AccountChart::TQ_QKClick() {
    Dataset& r = rows();
    if (!editable_ || !r.isOpen())
        return;
    if (!askYesNo(window_, QStringLiteral("您确信要清空科目吗?")))
        return;
    panel_->commitOpenEditor();
    r.post();
    // All rows are checked before the first is removed, so one account in use leaves the list
    // whole, with the cursor on that account. Rows still marked Inserted are not in the table yet
    // and need no check. recNo counts from 1 while rowStatus takes an index from 0.
    for (r.first(); !r.eof(); r.next())
        if (r.rowStatus(r.recNo() - 1) != Dataset::Inserted && AccountInUse()) {
            panel_->syncGrid();
            return;
        }
    // Each pass removes the first row until none is left, so there is no position to keep while
    // the list shrinks.
    while (!r.isEmpty()) {
        r.first();
        r.remove();
    }
}

// Finds an account directly under the class root by its exact name, taking the first of equal
// names. It looks only at nodes already in the tree, and an empty tree gives false. Making the
// node current is not done quietly, so the listing follows the selection.
bool AccountChart::selectFirstLevel(const QString& name) {
    QTreeWidgetItem* root = panel_->tv->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->data(0, kNameRole).toString() == name) {
            panel_->tv->setCurrentItem(root->child(i));
            return true;
        }
    return false;
}
