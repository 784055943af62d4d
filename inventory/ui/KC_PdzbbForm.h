#pragma once

#include "inventory/StocktakingSheet.h"

#include <QDialog>

class DBGrid;
class QLineEdit;
class QPushButton;
class QToolBar;

// "登记盘点准备表": the modal window over a store's preparation sheet, thin over
// StocktakingSheet. Scans into the barcode box count 1 each, the quantity box corrects the
// count of the row just scanned, products are typed or picked into a row, a terminal's
// workbook or the list import fills the sheet; nothing is stored before "保存[&S]".
class TFormKC_Pdzbb : public QDialog {
    Q_OBJECT
public:
    // The sheet of store, the caption naming the department.
    TFormKC_Pdzbb(QWidget* owner, const QString& deptName, const QString& store);
    ~TFormKC_Pdzbb() override;
    static TFormKC_Pdzbb* CreateForDept(QWidget* owner, const QString& deptName,
                                        const QString& store);

    StocktakingSheet& sheet() { return sheet_; }
    Dataset& SQL_FB() { return sheet_.SQL_FB; }

    // A product into the sheet: mode 1 a picked code, 2 a code typed into the cell, 3 a scan.
    bool FillSheetRow(const QString& text, InventoryBill::Match mode);
    void Edit_CodebarEnter();
    void Edit_SLExit();
    void ChooseProducts();
    void tbSaveClick();
    void tbImportClick();
    void tbExportClick();
    void tbPrintClick();
    void btClearClick();
    void btTerminalClick();
    void btMissedClick();
    bool FormCloseQuery();

    DBGrid* DBGridEh1 = nullptr;
    QToolBar* DBNavigator1 = nullptr;
    QLineEdit* Edit_Codebar = nullptr;
    QLineEdit* Edit_SL = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Fn> void guarded(Fn&& fn);
    void focusCodeColumn();

    StocktakingSheet sheet_;
    // The quantity box's number when it was entered; a correction is pending while it is set.
    double remembered_ = 0;
    bool correcting_ = false;
};
