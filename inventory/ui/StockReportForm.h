#pragma once

#include "platform/print/ReportLayout.h"

#include <QString>
#include <functional>
#include <optional>

class Dataset;
class QComboBox;
class QWidget;

// What the stock report windows share: their department and category boxes, their in-memory
// report tables and the print of a report code's format or of the plain table.
namespace StockReportForm {

// The enabled departments that are not sections and that the login may see, with "%" "全部"
// first, in box (text MC, data BM), on "%". list keeps the rows.
void FillDepartments(QComboBox* box, Dataset& list);
// The enabled categories indented by level, with "%" "全部" first, on "%".
void FillCategories(QComboBox* box, Dataset& list);
// The data of the current item, "%" when none.
QString KeyOf(const QComboBox* box);
void SetKey(QComboBox* box, const QString& key);

// An empty in-memory table for fields made with TFormDM::AddField afterwards.
void OpenEmptyTable(Dataset& table);
// Removes every row of the table (its controls held).
void ClearTable(Dataset& table);

// A report code's resolved print format.
struct PrintFormat {
    QString file;
    bool preview = true;
    ReportLayout layout;
    void resolve(const QString& code);
};

// With a format: the layout over data (bound as "SQL_BB") and the window's variables, in
// preview or printed at once followed by "打印完成！"; without one, the plain table.
void Print(QWidget* owner, const PrintFormat& format, Dataset& data,
           const std::function<std::optional<QString>(const QString&)>& variables,
           const QString& title, const QString& pageHeader, const QString& pageFooter);
// The export every stock report makes: the window caption in "黑体" 18; failures shown.
void Export(Dataset& data, const QString& caption);

} // namespace StockReportForm
