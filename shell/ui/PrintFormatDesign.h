#pragma once

#include "platform/print/ReportDocument.h"

#include <QString>
#include <functional>

class Dataset;
class QPrinter;
class QWidget;

// Opens a layout file for editing by its extension: ".frf" and ".rmf" in the report designer
// (with the fields of the kind's bill tables and the bill variables), anything else in the
// receipt layout editor. A missing file gives FullName + "格式文件(" + path + ")不存在！".
// reportKind "DJ" names ShortName's bill tables; "BB" forces the report designer.
void DesignLayoutFile(QWidget* owner, const QString& kind, const QString& shortName,
                      const QString& fullName, const QString& path);

// Prints a bill with the layout its kind resolves to: the preview first when the format says
// so. False when the kind has no format (nothing is shown; the caller decides).
bool PrintBill(QWidget* owner, const QString& shortName, const QString& titleSuffix,
               const Dataset* header, Dataset* detail, double amount);

// The report layout a bill kind resolves to, with the format's lines per page and copies
// applied. False when the kind has none or only a receipt layout (a damaged file is shown).
bool LoadBillFormat(const QString& shortName, ReportLayout& layout, bool& preview);

// Fills a bill layout and shows it in preview or prints it once. False when the print could
// not start (shown).
bool PrintBillReport(QWidget* owner, const ReportLayout& layout, const ReportData& data,
                     bool preview, const QString& title);

// Runs on the printer of every direct bill print before it starts (tests send it to a file).
inline std::function<void(QPrinter&)> BillPrinterSetup;

// Registers the global format windows under "XT_DJGS" and "XT_BBGS".
void RegisterPrintFormatForms();
