#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The first worksheet of a workbook as a list import reads it: row 1 holds the column titles,
// the data rows follow from row 2 up to the first empty row. Reads .xlsx (a zip of XML parts),
// the older binary .xls and .csv (UTF-8, else GB18030; comma separated, quotes doubled).
// Number cells of a workbook come back as doubles, everything else (and every cell of a .csv)
// as text.
struct Sheet {
    QStringList titles;
    QList<QVariantList> rows;

    // The position of a title (letter case and surrounding blanks ignored), -1 when missing.
    int column(const QString& title) const;
};

// How a workbook is read beyond the default (the first sheet, its data up to the first empty
// row).
struct SheetReadMode {
    // Every row up to the sheet's last used row: an empty row comes back as a row of empty
    // cells instead of ending the data (a stock-taking terminal's gaps).
    bool keepEmptyRows = false;
    // The worksheet of that name when the workbook has one (letter case ignored), else the
    // first; a .csv has one sheet.
    QString preferredSheet;
};

// Throws OfficeError with the reason when the file cannot be read.
Sheet readFirstSheet(const QString& fileName, const SheetReadMode& mode = {});
