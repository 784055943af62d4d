#pragma once

#include "inventory/StockList.h"
#include "inventory/ui/StockReportForm.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QLineEdit;
class QMenu;
class QTreeWidget;

// "商品库存明细表": the stock rows of a department (and those below it) or of all the login may
// see, with the footers of quantity, value and price worths and the product count; the row's
// purchase and sales history, stock per department, ledger and correction; removing empty rows;
// the replenishment bill. MDI child with one instance; report code "KC001".
class TFormKc001 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormKc001(QWidget* owner = nullptr);
    ~TFormKc001() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbTZClick();
    void tbBHClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbBLClick();
    void tbExitClick();
    void RKJLClick();
    void XSJLClick();
    void KCFBClick();
    void KCTZClick();
    void tv_lbChange();
    void tv_lbClick();
    void ComboBox_FilterItemsChange();
    void Edit_FilterContentChange();
    void DBGridEh1DblClick();

    // The print layout's variables ("部门", "截止日期", "库存合计"...); nullopt for others.
    std::optional<QString> reportValue(const QString& name) const;
    const StockList::Totals& totals() const { return totals_; }
    const QString& printTitle() const { return printTitle_; }

    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QComboBox* ComboBox1 = nullptr; // display type
    QTreeWidget* tv_lb = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    Dataset SQL_KC; // the list
    Dataset SQL_BM; // the departments

private:
    // The current row's codes and names; false when there is none.
    bool readCurrent();
    void showFooters();
    StockList::Request request() const;

    StockList::Request shown_; // what the open list was read with
    StockList::Totals totals_;
    QString printTitle_ = QStringLiteral("库存商品明细表");
    StockReportForm::PrintFormat format_;
    QString productCode_, productName_, deptCode_, deptName_;
    bool building_ = false;
};
