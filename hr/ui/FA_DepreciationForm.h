#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>
#include <functional>

class DBGrid;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What the depreciation window and the workload window share: the year, month and filter
// controls over the month's rows.
class AssetPeriodControls {
public:
    QLineEdit* Edit_Year = nullptr;
    QLineEdit* Edit_Month = nullptr;
    QSpinBox* UpDown_Month = nullptr;
    QLineEdit* Edit_Filter = nullptr;

    // Builds the controls into a row of parent (year and month from ServerDate); leaving the
    // year or the month runs onPeriod, a change of the filter text onFilter, both guarded.
    QWidget* build(QWidget* parent, std::function<void()> onPeriod, std::function<void()> onFilter);
    // The period shown, "" after the warning of an empty year or month.
    QString period(QWidget* window) const;
    QString year() const;
    QString month() const;
    // The year + "年" + month + "月" + what.
    QString title(const QString& what) const;
    // The filter box's text over the rows' codes and names.
    void applyFilter(Dataset& rows) const;
    // Excel export of the grid and the plain table print of its rows under title.
    static void exportRows(DBGrid* grid, const QString& title);
    static void printRows(Dataset& rows, const QString& title);
};

// The monthly depreciation window "固定资产折旧": generates, audits, un-audits and removes a
// month's rows and books the month's voucher.
class TFormFA_Depreciation : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormFA_Depreciation(QWidget* owner = nullptr);
    ~TFormFA_Depreciation() override;

    void FormCreate() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;

    // Leaving the year or month edit.
    void PeriodChanged();
    void tbMakeClick();
    void tbDeleteAllClick();
    void tbOKClick();
    void tbNotOKClick();
    void tbVoucherClick();
    void tbDCClick();
    void tbPrintClick();
    void tbBLClick();
    void navDeleteClick();
    void ShowVoucher();
    void FilterChange();

    AssetPeriodControls periodControls;
    Dataset SQL_1;
    DBGrid* DBGridEh1 = nullptr;

private:
    // The step's failure text with the reason; false when it failed.
    bool step(const QString& failure, const std::function<void()>& fn);
    // The period shown again after a step; a failed read is shown, never thrown on.
    void refresh();
    QString shown_;
};
