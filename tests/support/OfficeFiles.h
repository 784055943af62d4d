#pragma once

#include <QString>

// Reading back the documents the programs write: a member of an .xlsx (a zip of XML parts),
// and the text of a PDF through pdftotext exactly as a reader's search sees it.
QString zipEntry(const QString& archive, const char* name);
QString pdfText(const QString& pdf);

// One cell of the first worksheet of an .xlsx as a reader sees it: "s" for shared text, "n"
// for a number (also a date, told apart by its format), the value with shared texts resolved,
// and the number format code of its style (backslash escapes removed).
struct XlsxCell {
    bool found = false;
    QString type;
    QString value;
    QString format;
};
XlsxCell xlsxCell(const QString& xlsx, const QString& ref);
// The height of a worksheet row in points, 0 when the row keeps the default.
double xlsxRowHeight(const QString& xlsx, int row);
