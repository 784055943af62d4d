#pragma once

#include "shell/security/RightsEditing.h"
#include "shell/ui/MdiChildForm.h"

#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class TMyTreeView;

// "操作权限设置": the menu, bill, department and other rights of one employee or permission
// group at a time. Nothing is written until "保存[&S]"; moving to another employee or group drops
// unsaved changes. Closing reloads the operator's own rights and the main window's menu rights.
class TFormSetupQX : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormSetupQX(QWidget* owner = nullptr);
    ~TFormSetupQX() override;

    void FormCreate() override;
    void FormClose() override;

    // "设置员工权限" / "设置权限组权限" changed.
    void rgTypeClick();
    // A node of the left tree selected; a department loads its contents once.
    void tvChange(QTreeWidgetItem* node);
    void tvClick(QTreeWidgetItem* node);
    // A department opened by its arrow lists its sub-departments and staff, as a click does.
    void tvExpand(QTreeWidgetItem* node);
    // The user chose another entry of the group selector.
    void cbQXZChange(int index);
    void tbSaveClick();
    void tbQXZClick();
    void tbExitClick();
    // "更新当前权限组所属员工权限[&G]".
    void btUpdateGroupClick();
    // "全选" / "全撤" on the visible page.
    void btSelectAllClick();
    void btClearAllClick();
    // A bill right ticked or unticked in the grid (digit 1 to 7).
    void setBillRight(int row, int digit, bool on);
    // Refills the group selector (and in group mode the left tree), as after the group list.
    void reloadGroups();

    // The menu tree for a menu list: the main menu's visible items in menu order, then "前台".
    static QList<RightsNode> MenuRightsTree(const QString& menuRights);

    // State, for the tests.
    bool groupMode() const { return groupMode_; }
    bool holderSelected() const { return selected_; }
    QString holderCode() const { return code_; }
    const RightsLists& editBuffer() const { return lists_; }
    QString groupCode() const { return groupCode_; }
    const QList<BillRightsRow>& billRows() const { return bills_; }
    const QList<OtherRightRow>& otherRows() const { return others_; }
    // The node of the left tree with that code (departments are opened on the way).
    QTreeWidgetItem* findHolder(const QString& code);

    QRadioButton* rbEmployee = nullptr;
    QRadioButton* rbGroup = nullptr;
    QTreeWidget* tv = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TMyTreeView* tvMenu = nullptr;
    QTableWidget* gridBill = nullptr;
    TMyTreeView* tvDept = nullptr;
    QTableWidget* gridOther = nullptr;
    QLabel* lbQXZ = nullptr;
    QComboBox* cbQXZ = nullptr;
    QPushButton* btUpdateGroup = nullptr;
    QPushButton* btSelectAll = nullptr;
    QPushButton* btClearAll = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbQXZ = nullptr;
    QPushButton* tbExit = nullptr;

private:
    void buildControls();
    void fillLeftTree();
    void loadDepartment(QTreeWidgetItem* node);
    void loadHolder(const QString& code);
    void showPages();
    void clearPages();
    void showBills();
    void showBillRow(int row);
    void showOthers();
    void setGroupSelector(const QString& code);
    RightsLists listsFromPages();
    void setAllOnPage(bool on);
    void reportError(const std::exception& e);

    bool groupMode_ = false;
    bool selected_ = false;
    QString code_;
    RightsLists lists_;
    QString groupCode_;
    // The selected group's lists as last loaded or saved: what its members receive.
    RightsLists groupLists_;
    QList<BillRightsRow> bills_;
    QList<OtherRightRow> others_;
    bool filling_ = false;
};
