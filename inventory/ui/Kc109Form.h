#pragma once

#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QDateEdit;

// "调拨商品明细表" (report KC109): the audited transfers of a date range summed by product,
// filtered by category, out and in department, with the total row "合  计"; printed with the
// report's format (variables "起始日期", "截止日期", "调出部门", "调入部门") or as a plain table,
// exported, and the format edited. Without the cost right only the quantities show.
class TFormKc109 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormKc109(QWidget* owner = nullptr);
    ~TFormKc109() override;

    void FormCreate() override;
    void FormClose() override;
    void tbHZClick();
    void ComboBox_sdChange();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbExitClick() { close(); }
    void DBGridEh1DblClick();
    // A layout variable: the dates and departments of the last summary.
    QString reportValue(const QString& name) const;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* ComboBox_LB = nullptr;
    QComboBox* ComboBox_DCBM = nullptr;
    QComboBox* ComboBox_DRBM = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    // The summary's in-memory table.
    Dataset ClientDataSet1;
    Dataset outDepts, inDepts, categories;
    QString reportFile;
    bool reportPreview = true;
    ReportLayout report;

private:
    void resolveFormat();

    QString from_, to_;
};
