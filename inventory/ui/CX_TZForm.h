#pragma once

#include "inventory/StockLedger.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QDate>
#include <optional>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "商品进销存台帐": the stock ledger of one product in one department or all, from the audited
// bills, with the bill behind each row, and the two repairs "更新库存" (the balance into the
// stock row) and "重摊成本" (a new unit cost for one bill). MDI child with one instance.
class TFormCX_TZ : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormCX_TZ(QWidget* owner = nullptr);
    ~TFormCX_TZ() override;

    // Whether the login may open the ledger from another window: the menu item KC_TZ in
    // RightsMenu, an empty list, or the administrator.
    static bool LedgerAllowed();
    // What the stock list and the in/out summary do: the ledger window brought up (created when
    // absent), the department set unless "%", the dates when given, the product found by its
    // code, and the summary run. Nothing without the ledger's menu right.
    static TFormCX_TZ* OpenOnProduct(QWidget* owner, const QString& department,
                                     const QString& product, std::optional<QDate> from = {},
                                     std::optional<QDate> to = {});

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void DBGridEh1DblClick();
    void DBGridEh2DblClick();
    void tbUpdateKCClick();
    void tbUpdateCBClick();
    void tbPrintClick();
    void tbDCClick();
    void ComboBox_FilterItemsChange();
    void Edit_FilterContentChange();
    void Edit_FilterContentKeyDown();
    void tbExitClick();

    // The department lookup's key ("%" for all).
    QString departmentKey() const;
    void setDepartmentKey(const QString& code);
    const StockLedger::Ledger& ledger() const { return ledger_; }

    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    DBGrid* DBGridEh1 = nullptr; // the product list
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    DBGrid* DBGridEh2 = nullptr; // the ledger
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* tbHZ = nullptr;
    QPushButton* tbUpdateKC = nullptr;
    QPushButton* tbUpdateCB = nullptr;

    Dataset SQL_BM_SP;
    Dataset SQL_BM;
    Dataset ClientDataSet1; // the ledger rows

private:
    void buildLedgerTable();
    void fillLedger();
    void openProducts();
    // The row of the last summary behind the ledger grid's current row, nullptr for none.
    const StockLedger::Row* currentRow() const;
    QVariant proposal() const;

    StockLedger::Ledger ledger_;
    QList<int> shownRows_; // ledger row index of each shown row
};
