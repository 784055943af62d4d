#pragma once

#include "masterdata/AccountRules.h"

#include <QHash>
#include <QObject>
#include <QString>

class Dataset;
class MasterEditor;
class MasterEditorPanel;
class QAction;
class QTabBar;
class QTreeWidgetItem;
class QWidget;

// The chart of accounts as the account window and the account pick-list both edit it: the
// class tabs, the tree of one class's accounts and the grid of the selected account's direct
// sub-accounts, on the shared editor cycle of the window's panel. The handlers carry the names
// the windows give them.
class AccountChart : public QObject {
    Q_OBJECT
public:
    // storesForCK: "提取仓库或库房(&C)" takes the stores instead of "提取部门(&B)" departments.
    AccountChart(QWidget* window, MasterEditorPanel* panel, bool storesForCK);

    // Read-only: the chart is only chosen from, never changed.
    void setEditable(bool editable);
    bool editable() const { return editable_; }

    // Builds the tree of the selected class and selects its root.
    void TabControl1Change();
    // Lists the sub-accounts of the selected node (after offering to save pending rows).
    void tv_kmChange();
    // Loads the sub-accounts of the selected node into the tree; without a sender the loaded
    // ones are dropped and read again.
    void tv_kmClick(bool reload = false);
    void RefreshClick() { TabControl1Change(); }
    void TQ_GHSClick() { ExtractSubAccounts(AccountRules::Source::Suppliers); }
    void TQ_KHClick() { ExtractSubAccounts(AccountRules::Source::Customers); }
    void TQ_CKClick();
    void TQ_YGClick() { ExtractSubAccounts(AccountRules::Source::Staff); }
    void TQ_QKClick();
    void ExtractSubAccounts(AccountRules::Source source);
    // True, after its message, when the current row's account may not be deleted.
    bool AccountInUse();

    // Selects the tab of a class number ("1".."5"); false for any other text.
    bool selectClass(const QString& classId);
    // Selects the first-level node of the class whose name is name; false when none has it.
    bool selectFirstLevel(const QString& name);
    const AccountRules::Parent& parent() const { return parent_; }
    // The node key (an account's ID, or the class number for a root).
    static QString keyOf(const QTreeWidgetItem* node);

    QTabBar* TabControl1 = nullptr;
    QAction* TQ_CK = nullptr;
    QAction* TQ_GHS = nullptr;
    QAction* TQ_KH = nullptr;
    QAction* TQ_YG = nullptr;
    QAction* TQ_QK = nullptr;

private:
    Dataset& rows();
    MasterEditor& editor();
    void listSubAccounts();
    void showColumnsForLevel();
    void rememberListed();
    void addNodes(QTreeWidgetItem* under, const QString& parentId);
    void flagChanged(Dataset& rows, const QString& field);
    bool beginChange();

    QWidget* window_;
    MasterEditorPanel* panel_;
    bool storesForCK_;
    bool editable_ = true;
    int shownTab_ = 0;
    AccountRules::Parent parent_;
    // Path and full name of each listed row as read, by bookmark: a save that changes them
    // carries the change to the row's sub-accounts.
    QHash<int, QPair<QString, QString>> listed_;
};
