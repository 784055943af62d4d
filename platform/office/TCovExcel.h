#pragma once

#include "platform/office/TableColumn.h"

#include <QFont>
#include <QList>
#include <QString>
#include <stdexcept>

class Dataset;

// A failure of an office document: the workbook could not be started or saved.
class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Writes the shown columns of a dataset into a new .xlsx workbook: row 1 the title merged over
// all columns, row 2 the column titles, then one row per record with a number format by the
// column's kind, all framed from the title row down. The title row is as tall as its font
// needs. The dataset is left on its first record.
class TCovExcel {
public:
    TCovExcel() = default;

    QString FileName;
    Dataset* DataSet = nullptr;
    QString Title;
    // Empty: every field of the dataset (TableColumn::fromDataset).
    QList<TableColumn> Columns;

    const QFont& TitleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font) { titleFont_ = font; }

    // Throws OfficeError: "打开Excel失败！" when no workbook can be started, a cell the workbook
    // refuses (past Excel's rows or columns, a text over 32767 characters; no file is left
    // then), else the save error.
    void Export();

    // The number format a column gets in the workbook.
    static QString numberFormat(TableColumn::Kind kind);

private:
    QFont titleFont_;
};
