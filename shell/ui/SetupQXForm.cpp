/*
 * Edits the rights of one employee or one rights group at a time. Choosing a node in the left tree
 * makes tvChange load that holder's four right lists, and showPages spreads them over the four
 * tabs. Ticks change only rows and tree nodes in memory until tbSaveClick collects them with
 * listsFromPages and writes them. groupMode_ says which kind of holder code_ names, and selected_
 * says whether there is one to save. filling_ marks the code's own cell changes so that they are
 * not taken for ticks by the user.
 */
#include "shell/ui/SetupQXForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MyTreeView.h"
#include "shell/ui/ZL_QXZForm.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

namespace {

// These roles are stored in column 0 of the left tree's items. holderItem leaves LoadedRole unset,
// which reads as false.
enum NodeRole { CodeRole = Qt::UserRole, KindRole, LoadedRole };
enum NodeKind { Department = 0, Employee = 1, Group = 2 };

// The values are tab positions and must match the order of the addTab calls in buildControls,
// because setAllOnPage compares them with the current tab index.
enum Page { MenuPage = 0, BillPage = 1, DeptPage = 2, OtherPage = 3 };

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

QTreeWidgetItem* holderItem(const RightsHolderNode& n, NodeKind kind) {
    auto* item = new QTreeWidgetItem(QStringList{n.caption});
    item->setData(0, CodeRole, n.code);
    item->setData(0, KindRole, kind);
    // A department shows its arrow before anything is known about its contents; loadDepartment
    // reads them on demand and removes the arrow if there are none.
    if (kind == Department)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// An item of the main menu is shown unless the live main window hides it.
bool menuItemVisible(const MainMenuItem& def) {
    if (!FormMain)
        return true;
    const QString code = QString::fromLatin1(def.code);
    if (def.how == MainMenuItem::TopMenu) {
        QMenu* menu = FormMain->topMenu(code);
        // An entry the main window does not know counts as visible, so its right can still be set.
        return !menu || menu->menuAction()->isVisible();
    }
    QAction* action = FormMain->menuItem(code);
    return !action || action->isVisible();
}

// Collects the entries under parent in table order and calls itself for each menu to fill the
// children. A hidden menu is left out together with everything below it.
QList<RightsNode> menuLevel(const char* parent, const QString& rights) {
    QList<RightsNode> out;
    for (const MainMenuItem& def : mainMenuItems()) {
        // An entry without a code has no right to look up, and using its empty code as the parent
        // would start again at the top level.
        if (std::strcmp(def.parent, parent) != 0 || def.how == MainMenuItem::Separator ||
            !*def.code || !menuItemVisible(def))
            continue;
        RightsNode n;
        n.code = QString::fromLatin1(def.code);
        n.caption = RightsEditing::menuCaption(QString::fromUtf8(def.caption));
        n.checked = TFormDM::RightsContain(rights, n.code);
        if (def.how == MainMenuItem::TopMenu || def.how == MainMenuItem::SubMenu)
            n.children = menuLevel(def.code, rights);
        out << n;
    }
    return out;
}

QTableWidgetItem* checkItem(bool on) {
    auto* item = new QTableWidgetItem;
    // These flags replace the defaults. Without the editable flag the cell can be ticked but not
    // typed in.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem* textItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TFormSetupQX::TFormSetupQX(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("FormSetupQX"));
    setWindowTitle(QStringLiteral("操作权限设置"));
    buildControls();
}

TFormSetupQX::~TFormSetupQX() = default;

void TFormSetupQX::buildControls() {
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    // Each entry joins a button member with its name, caption and handler. The member's address is
    // kept so that the loop can store the new button in it.
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        void (TFormSetupQX::*handler)();
    } buttons[] = {{&tbSave, "tbSave", "保存[&S]", &TFormSetupQX::tbSaveClick},
                   {&tbQXZ, "tbQXZ", "权限组", &TFormSetupQX::tbQXZClick},
                   {&tbExit, "tbExit", "退出[&E]", &TFormSetupQX::tbExitClick}};
    for (const auto& b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.text), this);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setAutoDefault(false);
        connect(*b.button, &QPushButton::clicked, this, b.handler);
        tools->addWidget(*b.button);
    }
    tools->addStretch(1);
    root->addLayout(tools);

    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto* type = new QGroupBox(QStringLiteral("操作类型"), left);
    auto* typeColumn = new QVBoxLayout(type);
    rbEmployee = new QRadioButton(QStringLiteral("设置员工权限"), type);
    rbGroup = new QRadioButton(QStringLiteral("设置权限组权限"), type);
    // Checked before the signal is connected, because rgTypeClick uses pages that do not exist
    // yet. FormCreate makes the first call.
    rbEmployee->setChecked(true);
    typeColumn->addWidget(rbEmployee);
    typeColumn->addWidget(rbGroup);
    leftColumn->addWidget(type);
    tv = new QTreeWidget(left);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    leftColumn->addWidget(tv, 1);
    // The two radio buttons exclude each other, so listening to one of them runs rgTypeClick
    // exactly once per switch.
    connect(rbEmployee, &QRadioButton::toggled, this, [this](bool) { rgTypeClick(); });
    connect(tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now) { tvChange(now); });
    connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvClick(node); });
    connect(tv, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { tvExpand(node); });

    auto* right = new QWidget(splitter);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto* groupRow = new QHBoxLayout;
    lbQXZ = new QLabel(QStringLiteral("当前员工所属权限组："), right);
    cbQXZ = new QComboBox(right);
    cbQXZ->setObjectName(QStringLiteral("cbQXZ"));
    btUpdateGroup = new QPushButton(QStringLiteral("更新当前权限组所属员工权限[&G]"), right);
    btUpdateGroup->setObjectName(QStringLiteral("btUpdateGroup"));
    groupRow->addWidget(lbQXZ);
    groupRow->addWidget(cbQXZ, 1);
    groupRow->addWidget(btUpdateGroup);
    rightColumn->addLayout(groupRow);
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not load a group's rights.
    connect(cbQXZ, &QComboBox::activated, this, &TFormSetupQX::cbQXZChange);
    connect(btUpdateGroup, &QPushButton::clicked, this, &TFormSetupQX::btUpdateGroupClick);

    PageControl1 = new QTabWidget(right);
    tvMenu = new TMyTreeView(PageControl1);
    tvMenu->setObjectName(QStringLiteral("tvMenu"));
    gridBill = new QTableWidget(PageControl1);
    gridBill->setObjectName(QStringLiteral("gridBill"));
    tvDept = new TMyTreeView(PageControl1);
    tvDept->setObjectName(QStringLiteral("tvDept"));
    gridOther = new QTableWidget(PageControl1);
    gridOther->setObjectName(QStringLiteral("gridOther"));
    PageControl1->addTab(tvMenu, QStringLiteral("菜单"));
    PageControl1->addTab(gridBill, QStringLiteral("单据"));
    PageControl1->addTab(tvDept, QStringLiteral("部门"));
    PageControl1->addTab(gridOther, QStringLiteral("其它"));
    rightColumn->addWidget(PageControl1, 1);

    // Column 0 holds the bill name and the actions follow it, which lets showBills and
    // setBillRight use an action's digit directly as its column number.
    QStringList billTitles{QStringLiteral("单据类型")};
    for (const TFormDM::BillAction& a : TFormDM::BillActions())
        billTitles << a.editorName;
    gridBill->setColumnCount(int(billTitles.size()));
    gridBill->setHorizontalHeaderLabels(billTitles);
    gridBill->verticalHeader()->hide();
    // itemChanged also fires when code sets a check state. Without the filling_ test, redrawing a
    // row would call setBillRight again from inside itself.
    connect(gridBill, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() < 1)
            return;
        setBillRight(item->row(), item->column(), item->checkState() == Qt::Checked);
    });
    gridOther->setColumnCount(2);
    gridOther->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("权限名称")});
    gridOther->verticalHeader()->hide();
    gridOther->horizontalHeader()->setStretchLastSection(true);
    // Each of these rights stands alone, so storing the flag is enough and no other cell needs a
    // redraw.
    connect(gridOther, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != 0 || item->row() >= others_.size())
            return;
        others_[item->row()].XZ = item->checkState() == Qt::Checked;
    });

    auto* allRow = new QHBoxLayout;
    btSelectAll = new QPushButton(QStringLiteral("全选"), right);
    btClearAll = new QPushButton(QStringLiteral("全撤"), right);
    allRow->addStretch(1);
    allRow->addWidget(btSelectAll);
    allRow->addWidget(btClearAll);
    rightColumn->addLayout(allRow);
    connect(btSelectAll, &QPushButton::clicked, this, &TFormSetupQX::btSelectAllClick);
    connect(btClearAll, &QPushButton::clicked, this, &TFormSetupQX::btClearAllClick);
    for (QPushButton* b : {btUpdateGroup, btSelectAll, btClearAll})
        b->setAutoDefault(false);

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    root->addWidget(splitter, 1);
    resize(900, 600);
}

// The extra node from posNode becomes the last root. Its ticks are gathered with those of the main
// menu and so land in the same list, QX_CD.
QList<RightsNode> TFormSetupQX::MenuRightsTree(const QString& menuRights) {
    QList<RightsNode> out = menuLevel("", menuRights);
    out << RightsEditing::posNode(menuRights);
    return out;
}

void TFormSetupQX::FormCreate() {
    try {
        // The rows are made once here; later loads only change their flags. If otherRights fails,
        // bills_ is not filled either and both grids stay empty.
        others_ = RightsEditing::otherRights(db(), QString());
        bills_ = RightsEditing::billRows(QString());
    } catch (const DbError& e) {
        reportError(e);
    }
    showBills();
    showOthers();
    PageControl1->setCurrentIndex(MenuPage);
    reloadGroups();
    // Comes last because it clears the pages and fills the left tree, which needs the rows and the
    // group box to be ready.
    rgTypeClick();
}

void TFormSetupQX::FormClose() {
    try {
        // The operator may have changed their own rights here, so these are read again before the
        // main menu is adjusted. The menu is adjusted even if the reading fails.
        RightsEditing::reloadOwnRights(db());
    } catch (const DbError& e) {
        reportError(e);
    }
    if (FormMain)
        FormMain->ApplyMenuRights();
}

void TFormSetupQX::reportError(const std::exception& e) {
    // A DbError carries its text as a QString; any other exception offers only what(), taken as
    // text in the local encoding.
    const auto* dbError = dynamic_cast<const DbError*>(&e);
    Prompt::instance().message(this, dbError ? dbError->text() : QString::fromLocal8Bit(e.what()),
                               ProductTitle, MB::OK | MB::ICONERROR);
}

// ---- left tree -----------------------------------------------------------------------------

void TFormSetupQX::rgTypeClick() {
    // Set before the calls below, since setGroupSelector and fillLeftTree read it. Switching the
    // mode drops unsaved ticks without asking.
    groupMode_ = rbGroup->isChecked();
    lbQXZ->setEnabled(!groupMode_);
    cbQXZ->setEnabled(!groupMode_);
    btUpdateGroup->setVisible(groupMode_);
    clearPages();
    fillLeftTree();
}

void TFormSetupQX::fillLeftTree() {
    // Clearing and refilling the tree can change its current item. With its signals blocked this
    // does not reach tvChange, so no holder is loaded until the user picks one.
    const QSignalBlocker quiet(tv);
    tv->clear();
    // The old item is gone, so saving is disabled until a new holder has been loaded.
    selected_ = false;
    code_.clear();
    try {
        if (groupMode_) {
            for (const RightsHolderNode& g : RightsEditing::enabledGroups(db()))
                tv->addTopLevelItem(holderItem(g, Group));
        } else {
            for (const RightsHolderNode& d : RightsEditing::rootDepartments(db()))
                tv->addTopLevelItem(holderItem(d, Department));
        }
    } catch (const DbError& e) {
        reportError(e);
    }
}

void TFormSetupQX::loadDepartment(QTreeWidgetItem* node) {
    // Selecting, expanding and searching all come through here, and the mark lets only the first
    // of them read. Counting children would not be enough, since an empty department has none
    // after reading either.
    if (node->data(0, LoadedRole).toBool() || node->childCount() > 0)
        return;
    node->setData(0, LoadedRole, true);
    for (const RightsHolderNode& n :
         RightsEditing::departmentContents(db(), node->data(0, CodeRole).toString()))
        node->addChild(holderItem(n, n.employee ? Employee : Department));
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// The current item is null once the tree is empty. A department has no rights of its own, so
// choosing it loads its contents and empties the pages.
void TFormSetupQX::tvChange(QTreeWidgetItem* node) {
    if (!node)
        return;
    try {
        if (node->data(0, KindRole).toInt() == Department) {
            loadDepartment(node);
            clearPages();
            return;
        }
        loadHolder(node->data(0, CodeRole).toString());
    } catch (const DbError& e) {
        reportError(e);
    }
}

// The arrow can open a department without selecting it, so its contents are loaded here too, while
// the pages keep the current holder.
void TFormSetupQX::tvExpand(QTreeWidgetItem* node) {
    if (!node || node->data(0, KindRole).toInt() != Department)
        return;
    try {
        loadDepartment(node);
    } catch (const DbError& e) {
        reportError(e);
    }
}

// A click opens a node but does not close one. Opening a department may lead to tvExpand, where
// the loaded mark prevents a second read.
void TFormSetupQX::tvClick(QTreeWidgetItem* node) {
    if (node)
        node->setExpanded(true);
}

// Searches level by level and loads each department it meets, so a code that is not found costs a
// read of the whole tree. Departments are never returned, even if one has the same code. Database
// errors are not caught here and reach the caller.
QTreeWidgetItem* TFormSetupQX::findHolder(const QString& code) {
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        pending << tv->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        const int kind = item->data(0, KindRole).toInt();
        if (kind != Department && item->data(0, CodeRole).toString() == code)
            return item;
        if (kind == Department) {
            loadDepartment(item);
            for (int i = 0; i < item->childCount(); ++i)
                pending << item->child(i);
        }
    }
    return nullptr;
}

// ---- one employee or group ---------------------------------------------------------------

void TFormSetupQX::loadHolder(const QString& code) {
    RightsLists lists;
    QString group;
    // Reads into local variables, so the members change only after a successful read. If the
    // holder is not found, the pages are emptied and there is nothing to save.
    if (!RightsEditing::readHolder(db(), groupMode_, code, &lists, &group)) {
        clearPages();
        return;
    }
    selected_ = true;
    code_ = code;
    lists_ = lists;
    groupCode_ = group;
    // Keeps the group's rights as read or saved, apart from the ticks on screen.
    // btUpdateGroupClick passes these on, so unsaved ticks do not reach the employees.
    if (groupMode_)
        groupLists_ = lists;
    setGroupSelector(groupMode_ ? QString() : group);
    showPages();
}

// A group belongs to no other group, so the box is blank in group mode. For an employee an empty
// code finds the first entry, whose data is empty; a code that is not in the list gives -1 and
// also leaves the box blank.
void TFormSetupQX::setGroupSelector(const QString& code) {
    const QSignalBlocker quiet(cbQXZ);
    if (groupMode_) {
        cbQXZ->setCurrentIndex(-1);
        return;
    }
    cbQXZ->setCurrentIndex(cbQXZ->findData(code));
}

void TFormSetupQX::reloadGroups() {
    {
        const QSignalBlocker quiet(cbQXZ);
        cbQXZ->clear();
        cbQXZ->addItem(QStringLiteral("未分配权限组"), QString());
        try {
            for (const RightsHolderNode& g : RightsEditing::enabledGroups(db()))
                cbQXZ->addItem(g.caption, g.code);
        } catch (const DbError& e) {
            reportError(e);
        }
    }
    // Refilling the box lost its choice. It is set again to the loaded employee's group, or to the
    // empty code if no employee is loaded.
    setGroupSelector(selected_ && !groupMode_ ? groupCode_ : QString());
    // In group mode the left tree lists the same groups, so it is refilled too and the current
    // group is dropped.
    if (groupMode_) {
        clearPages();
        fillLeftTree();
    }
}

void TFormSetupQX::cbQXZChange(int index) {
    if (groupMode_ || !selected_ || index < 0)
        return;
    const QString group = cbQXZ->itemData(index).toString();
    // The new group is only remembered here and is written with the next save. Choosing a group
    // also replaces the ticks on all pages with that group's rights, while the unassigned entry
    // leaves them as they are.
    groupCode_ = group;
    if (group.isEmpty())
        return;
    try {
        RightsLists lists;
        if (RightsEditing::readHolder(db(), true, group, &lists, nullptr)) {
            lists_ = lists;
            showPages();
        }
    } catch (const DbError& e) {
        reportError(e);
    }
}

// ---- pages ---------------------------------------------------------------------------------

void TFormSetupQX::showPages() {
    tvMenu->setNodes(MenuRightsTree(lists_.QX_CD));
    tvMenu->expandAll();
    // A bill right is looked up as the bill type followed by the action digit. For a DJLX of 05,
    // digit 3 asks for 053 in QX_DJ and the answer goes into QX[2], as the array starts at 0.
    for (BillRightsRow& row : bills_)
        for (int digit = 1; digit <= 7; ++digit)
            row.QX[digit - 1] =
                TFormDM::RightsContain(lists_.QX_DJ, row.DJLX + QString::number(digit));
    showBills();
    tvDept->setNodes(RightsEditing::departmentTree(db(), lists_.QX_BM));
    tvDept->expandAll();
    for (OtherRightRow& row : others_)
        row.XZ = TFormDM::RightsContain(lists_.QX_QT, row.ZJF);
    showOthers();
}

// Empties the pages and forgets the holder. lists_ and groupCode_ keep their old values, but with
// selected_ false they are neither saved nor shown.
void TFormSetupQX::clearPages() {
    selected_ = false;
    code_.clear();
    tvMenu->clear();
    tvDept->clear();
    for (BillRightsRow& row : bills_)
        RightsEditing::setBillRight(row, 1, false);
    for (OtherRightRow& row : others_)
        row.XZ = false;
    showBills();
    showOthers();
    setGroupSelector(QString());
}

// Builds all cells anew from bills_. The grid row equals the index in bills_, which the
// itemChanged handler relies on, so the rows must not be sorted or moved.
void TFormSetupQX::showBills() {
    filling_ = true;
    gridBill->setRowCount(int(bills_.size()));
    for (int r = 0; r < bills_.size(); ++r) {
        QTableWidgetItem* name = textItem(bills_.at(r).DJMC);
        name->setData(Qt::UserRole, bills_.at(r).DJLX);
        gridBill->setItem(r, 0, name);
        for (int digit = 1; digit <= 7; ++digit)
            gridBill->setItem(r, digit, checkItem(bills_.at(r).QX[digit - 1]));
    }
    filling_ = false;
}

// Changes the existing cells instead of setting new ones. It runs inside the itemChanged signal of
// one of them, and setItem would delete that cell while it is in use.
void TFormSetupQX::showBillRow(int row) {
    filling_ = true;
    for (int digit = 1; digit <= 7; ++digit)
        if (QTableWidgetItem* item = gridBill->item(row, digit))
            item->setCheckState(bills_.at(row).QX[digit - 1] ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

void TFormSetupQX::showOthers() {
    filling_ = true;
    gridOther->setRowCount(int(others_.size()));
    for (int r = 0; r < others_.size(); ++r) {
        gridOther->setItem(r, 0, checkItem(others_.at(r).XZ));
        gridOther->setItem(r, 1, textItem(others_.at(r).MC));
    }
    filling_ = false;
}

void TFormSetupQX::setBillRight(int row, int digit, bool on) {
    if (row < 0 || row >= bills_.size())
        return;
    // The helper receives the whole row and may change more than the ticked digit, so the whole
    // row is redrawn.
    RightsEditing::setBillRight(bills_[row], digit, on);
    showBillRow(row);
}

// Works on the visible tab only and writes nothing to the database.
void TFormSetupQX::setAllOnPage(bool on) {
    switch (PageControl1->currentIndex()) {
    case MenuPage:
        tvMenu->setAllChecked(on);
        break;
    case DeptPage:
        tvDept->setAllChecked(on);
        break;
    case BillPage:
        // Only digit 1 is passed; what follows for the other actions of the row is decided in
        // RightsEditing::setBillRight.
        for (BillRightsRow& row : bills_)
            RightsEditing::setBillRight(row, 1, on);
        showBills();
        break;
    case OtherPage:
        for (OtherRightRow& row : others_)
            row.XZ = on;
        showOthers();
        break;
    default:
        break;
    }
}

void TFormSetupQX::btSelectAllClick() {
    setAllOnPage(true);
}

void TFormSetupQX::btClearAllClick() {
    setAllOnPage(false);
}

// The reverse of showPages: menu and department rights come from the tree nodes, bill and other
// rights from the rows that the ticks keep up to date.
RightsLists TFormSetupQX::listsFromPages() {
    RightsLists out;
    out.QX_CD = TFormDM::JoinRights(RightsEditing::checkedCodes(tvMenu->nodes()));
    out.QX_DJ = RightsEditing::billList(bills_);
    out.QX_BM = TFormDM::JoinRights(RightsEditing::checkedCodes(tvDept->nodes()));
    out.QX_QT = RightsEditing::otherList(others_);
    return out;
}

// ---- saving --------------------------------------------------------------------------------

void TFormSetupQX::tbSaveClick() {
    if (!selected_)
        return;
    // Collected once, so that the lists written and the lists kept afterwards are the same.
    const RightsLists lists = listsFromPages();
    try {
        RightsEditing::saveHolder(db(), groupMode_, code_, lists, groupCode_);
    } catch (const DbError& e) {
        reportError(e);
        return;
    }
    // Reached only after a successful save. For a group this also renews the lists that
    // btUpdateGroupClick hands on, so a changed group is saved first and then passed to its
    // employees.
    lists_ = lists;
    if (groupMode_)
        groupLists_ = lists;
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONINFORMATION);
}

void TFormSetupQX::btUpdateGroupClick() {
    if (!groupMode_ || !selected_)
        return;
    try {
        RightsEditing::pushGroup(db(), code_, groupLists_);
    } catch (const DbError& e) {
        reportError(e);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("更新成功！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONINFORMATION);
}

void TFormSetupQX::tbQXZClick() {
    TFormZL_QXZ::open(this);
    // Groups may have been changed in that window, so the box is filled again and, in group mode,
    // the left tree as well.
    reloadGroups();
}

void TFormSetupQX::tbExitClick() {
    close();
}
