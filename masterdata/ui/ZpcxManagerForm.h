#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class ProductConditionBar;
class QComboBox;
class QPushButton;
class QTabBar;
class QTreeWidget;

// "赠品促销管理": the products of the chosen gift promotion scheme (tab 1) and the products that
// may be added to it (tab 2), moved in and out by double click or all at once. MDI child with
// one instance; the scheme editor opens from here.
class TFormZpcxManager : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormZpcxManager(QWidget* owner = nullptr);
    ~TFormZpcxManager() override;

    void FormCreate() override;
    void FormClose() override;

    Dataset& products() { return products_; }
    // The chosen scheme's code, "" for none.
    QString scheme() const;

    // Lists (only with a scheme and a node); no scheme closes the list.
    void btHZClick();
    void cbSchemeChange() { btHZClick(); }
    void TCChange();
    void tv_lbChange() { btHZClick(); }
    void tv_lbClick();
    // Moves the current product out of (tab 1) or into (tab 2) the scheme.
    void DBGridEh1DblClick();
    void btAddOrMoveAllClick();
    // The scheme editor, then the scheme list again.
    void btModifyClick();
    void btExitClick() { close(); }

    QComboBox* cbScheme = nullptr;
    QTabBar* TC = nullptr;
    QTreeWidget* tv_lb = nullptr;
    ProductConditionBar* conditions = nullptr;
    QPushButton* btAddOrMoveAll = nullptr;
    DBGrid* DBGridEh1 = nullptr;

private:
    void openSchemes();
    bool onTabAdd() const;
    // Changes the links of the products in one transaction and lists again.
    void relink(const QStringList& codes);

    Dataset schemes_;
    Dataset products_;
    bool building_ = false;
};
