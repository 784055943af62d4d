#pragma once

#include <QString>

class Dataset;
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

// Registers the global format windows under "XT_DJGS" and "XT_BBGS".
void RegisterPrintFormatForms();
