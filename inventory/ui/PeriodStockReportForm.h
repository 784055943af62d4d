#pragma once

#include "inventory/ui/StockReportForm.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QVBoxLayout;

// What the in/out summary and the movement report share: the period with its chooser, the
// department and category boxes, the report table under a grid with two-level titles, the
// progress bar, and the print, export and format commands of their report code.
class PeriodStockReportForm : public MdiChildForm {
    Q_OBJECT
public:
    PeriodStockReportForm(QWidget* owner, const QString& objectName, const QString& caption,
                          const QString& reportCode);
    ~PeriodStockReportForm() override;

    void FormCreate() override;
    void FormClose() override;

    void ComboBox_sdChange();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbExitClick();
    void DBGridEh1DblClick();

    QString departmentKey() const;
    QString categoryKey() const;
    // "起始日期", "截止日期" and "部门"; the subclass adds its own.
    virtual std::optional<QString> reportValue(const QString& name) const;

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QComboBox* DBLookupComboboxEh_LB = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    Dataset SQL_BM;
    Dataset SQL_LB;
    Dataset ClientDataSet1; // the report

protected:
    struct Column {
        QString field, title;
        int kind, size, width;
        bool visible = true;
    };
    // The tool row (filled by the subclass before FormCreate) and the place under the top bar.
    QBoxLayout* tools() const { return tools_; }
    QBoxLayout* options() const { return options_; }
    // Makes the report table and the grid's columns.
    void createTable(const QList<Column>& columns);
    // The plain table's title.
    virtual QString printTitle() const { return windowTitle(); }
    // The period texts of the last computation.
    QString periodStart_, periodEnd_;

private:
    QString reportCode_;
    QBoxLayout* tools_ = nullptr;
    QBoxLayout* options_ = nullptr;
    StockReportForm::PrintFormat format_;
};
