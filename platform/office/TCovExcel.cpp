/*
 * Builds a one-sheet .xlsx from a dataset in a single pass and removes the file again if anything
 * fails before the save. Columns are settled first, with their field positions and cell formats,
 * then the title, the labels and the records are written while the widest text of each column is
 * tracked, and the widths are set last. Cell writes go through check, which turns a library error
 * into an OfficeError naming the cell. Two scope guards undo the side effects on an exception: one
 * gives up the workbook, the other puts the dataset back.
 */
#include "platform/office/TCovExcel.h"

#include "platform/db/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <utility>
#include <xlsxwriter.h>

namespace {

// Column width in Excel's character units: Han characters count twice.
int textWidth(const QString& text) {
    // Two Han characters followed by "AB" give 2 + 2 + 1 + 1 = 6.
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

// Converts a field value to the library's date structure, and returns false when it holds no
// usable date or time, so that the caller can write the plain text instead. The result must be
// checked before out is used, because out may be filled even when false is returned. Fractions of
// a second are dropped.
bool toDateTime(const QVariant& value, TableColumn::Kind kind, lxw_datetime& out) {
    QDateTime at;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (kind == TableColumn::Time) {
            // The last eight characters are taken, so both "14:07:09" and "2024-03-05 14:07:09"
            // yield 14:07:09. The zero year, month and day leave only the time part in the cell.
            const QTime t = QTime::fromString(text.right(8), QStringLiteral("hh:mm:ss"));
            if (!t.isValid())
                return false;
            out = lxw_datetime{0, 0, 0, t.hour(), t.minute(), double(t.second())};
            return true;
        }
        // Cutting at 19 characters drops a trailing fraction of a second. Text such as
        // "2024-03-05" fails this pattern and is read below as that day at midnight; if that fails
        // too, at stays invalid and false is returned.
        at = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!at.isValid())
            at = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    } else if (value.typeId() == QMetaType::QDate) {
        at = QDateTime(value.toDate(), QTime(0, 0));
    } else if (value.typeId() == QMetaType::QTime) {
        const QTime t = value.toTime();
        out = lxw_datetime{0, 0, 0, t.hour(), t.minute(), double(t.second())};
        return t.isValid();
    } else {
        at = value.toDateTime();
    }
    if (!at.isValid())
        return false;
    const QDate d = at.date();
    const QTime t = at.time();
    if (kind == TableColumn::Time)
        out = lxw_datetime{0, 0, 0, t.hour(), t.minute(), double(t.second())};
    else if (kind == TableColumn::Date)
        out = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
    else // an untagged date-time only shows its date; the cell still holds the time
        out = lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
    return true;
}

// A write the workbook refused, with the cell (1-based, as Excel counts) and the reason.
OfficeError refused(lxw_error error, lxw_row_t row, lxw_col_t col) {
    // The library counts rows and columns from 0, so row 2, column 0 is reported as row 3, column
    // 1. The reason is appended after the placeholders are filled, so nothing inside it can be
    // taken for one.
    QString reason;
    switch (error) {
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        reason =
            QStringLiteral("超出Excel工作表的上限（%1行，%2列）").arg(LXW_ROW_MAX).arg(LXW_COL_MAX);
        break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        reason = QStringLiteral("文本超过Excel单元格的上限（32767个字符）");
        break;
    default:
        reason = QString::fromUtf8(lxw_strerror(error));
    }
    return OfficeError(QStringLiteral("导出Excel失败（第%1行第%2列）：")
                           .arg(qulonglong(row) + 1)
                           .arg(qulonglong(col) + 1) +
                       reason);
}

void check(lxw_error error, lxw_row_t row, lxw_col_t col) {
    if (error != LXW_NO_ERROR)
        throw refused(error, row, col);
}

// Closes the workbook however the export ends; a workbook given up is not left behind.
class OpenWorkbook {
public:
    // Takes over the workbook, which may be null; the destructor then does nothing and leaves a
    // file of that name alone.
    OpenWorkbook(lxw_workbook* book, const QString& fileName) : book_(book), fileName_(fileName) {}
    ~OpenWorkbook() {
        if (book_) {
            // Closing is what frees the workbook, but it also writes the file, so the removal has
            // to come after it.
            workbook_close(book_);
            QFile::remove(fileName_);
        }
    }
    // Writes the file; the workbook is gone afterwards whatever the result.
    lxw_error close() { return workbook_close(std::exchange(book_, nullptr)); }

private:
    lxw_workbook* book_;
    QString fileName_;
};

} // namespace

// DateTime shares the date-only code, while DateTimeSeconds shows the time as well. In the integer
// code, "_ " leaves a gap as wide as a space after the number; "@" marks the cell as text.
QString TCovExcel::numberFormat(TableColumn::Kind kind) {
    switch (kind) {
    case TableColumn::Date:
    case TableColumn::DateTime:
        return QStringLiteral("yyyy-mm-dd");
    case TableColumn::DateTimeSeconds:
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    case TableColumn::Time:
        return QStringLiteral("hh:mm:ss");
    case TableColumn::Float:
        return QStringLiteral("0.00");
    case TableColumn::Integer:
        return QStringLiteral("0_ ");
    case TableColumn::Text:
        break;
    }
    return QStringLiteral("@");
}

void TCovExcel::Export() {
    const QByteArray path = FileName.toLocal8Bit();
    lxw_workbook* book = path.isEmpty() ? nullptr : workbook_new(path.constData());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    // The guard stands before the first throw, so a workbook without a sheet is released too.
    OpenWorkbook open(book, FileName);
    if (!sheet)
        throw OfficeError(QStringLiteral("打开Excel失败！"));
    if (!DataSet) {
        // Nothing to write: the workbook is still closed cleanly.
        open.close();
        return;
    }

    const QList<TableColumn> columns =
        Columns.isEmpty() ? TableColumn::fromDataset(*DataSet) : Columns;
    const int n = int(columns.size());
    QVector<int> fieldOf(n);
    // Positions are looked up once per column instead of once per cell. A negative one marks a
    // field the dataset lacks; its cells are later treated as null and stay blank.
    for (int c = 0; c < n; ++c)
        fieldOf[c] = DataSet->fieldIndex(columns[c].field);

    // Formats belong to the workbook and are freed when it is closed, so they must not be used
    // after that.
    lxw_format* titleFormat = workbook_add_format(book);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    const QByteArray fontName = titleFont_.family().toUtf8();
    if (!fontName.isEmpty())
        format_set_font_name(titleFormat, fontName.constData());
    // QFont reports a point size of -1 when the size was set in pixels, so the pixel size stands
    // in. At size 11 the row height becomes 11 * 1.6 = 17.6, rounded up to 18.
    const double fontSize =
        titleFont_.pointSizeF() > 0 ? titleFont_.pointSizeF() : double(titleFont_.pixelSize());
    if (fontSize > 0) {
        format_set_font_size(titleFormat, fontSize);
        // Readers keep the default height of a row unless told: room for the CJK line height.
        worksheet_set_row(sheet, 0, std::ceil(fontSize * 1.6), nullptr);
    }

    lxw_format* labelFormat = workbook_add_format(book);
    format_set_border(labelFormat, LXW_BORDER_THIN);
    QVector<lxw_format*> cellFormats(n);
    QVector<QByteArray> formatCodes(n);
    for (int c = 0; c < n; ++c) {
        cellFormats[c] = workbook_add_format(book);
        format_set_border(cellFormats[c], LXW_BORDER_THIN);
        formatCodes[c] = numberFormat(columns[c].kind).toUtf8();
        format_set_num_format(cellFormats[c], formatCodes[c].constData());
    }

    const QByteArray title = Title.toUtf8();
    // The library refuses to merge a single cell, so one column, or none, gets a plain title cell.
    if (n > 1)
        check(
            worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(n - 1), title.constData(), titleFormat),
            0, lxw_col_t(n - 1));
    else
        check(worksheet_write_string(sheet, 0, 0, title.constData(), titleFormat), 0, 0);
    // The rows are known up front: no need to write a million of them before the refusal.
    if (qint64(DataSet->recordCount()) + 2 > qint64(LXW_ROW_MAX))
        throw refused(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, LXW_ROW_MAX, 0);

    QVector<int> widths(n, 0);
    for (int c = 0; c < n; ++c) {
        const QByteArray label = columns[c].label.toUtf8();
        check(worksheet_write_string(sheet, 1, lxw_col_t(c), label.constData(), labelFormat), 1,
              lxw_col_t(c));
        widths[c] = textWidth(columns[c].label);
    }

    // Restores the dataset on every way out from here on, including a refused cell. A dataset that
    // is no longer open is not moved, but its controls are still enabled again.
    struct ControlsOff {
        Dataset& dataSet;
        explicit ControlsOff(Dataset& d) : dataSet(d) { dataSet.disableControls(); }
        ~ControlsOff() {
            if (dataSet.isOpen())
                dataSet.first();
            dataSet.enableControls();
        }
    } controlsOff(*DataSet);
    lxw_row_t row = 2;
    for (int r = 0; r < DataSet->recordCount(); ++r, ++row) {
        for (int c = 0; c < n; ++c) {
            const QVariant value = fieldOf[c] >= 0 ? DataSet->valueAt(r, fieldOf[c]) : QVariant();
            const lxw_col_t col = lxw_col_t(c);
            const TableColumn::Kind kind = columns[c].kind;
            // Measured on the display text, since the raw value of a date or a floating number can
            // be longer or shorter than what is shown.
            widths[c] = std::max(
                widths[c], textWidth(TableColumn::displayText(value, kind, columns[c].format)));
            if (value.isNull() ||
                (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
                // A blank cell is still written because it carries the border; a skipped one would
                // leave a gap in the frame.
                check(worksheet_write_blank(sheet, row, col, cellFormats[c]), row, col);
                continue;
            }
            // Stays false when the value does not fit the column's kind, such as "n/a" in a Float
            // column. The value is then written as text below rather than lost.
            bool written = false;
            switch (kind) {
            case TableColumn::Float:
            case TableColumn::Integer: {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok) {
                    check(worksheet_write_number(sheet, row, col, d, cellFormats[c]), row, col);
                    written = true;
                }
                break;
            }
            case TableColumn::Date:
            case TableColumn::DateTime:
            case TableColumn::DateTimeSeconds:
            case TableColumn::Time: {
                lxw_datetime at{};
                if (toDateTime(value, kind, at)) {
                    check(worksheet_write_datetime(sheet, row, col, &at, cellFormats[c]), row, col);
                    written = true;
                }
                break;
            }
            case TableColumn::Text:
                break;
            }
            if (!written) {
                const QByteArray text = value.toString().toUtf8();
                check(worksheet_write_string(sheet, row, col, text.constData(), cellFormats[c]),
                      row, col);
            }
        }
    }

    // Runs after the rows because the widths are only final then. A widest text of 1 is raised to
    // 4 and gets a width of 6.0; one of 10 gets 12.0.
    for (int c = 0; c < n; ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(widths[c], 4) + 2.0,
                                   nullptr),
              1, lxw_col_t(c));

    // Closed explicitly, since the file is written here and the destructor could not report an
    // error.
    const lxw_error error = open.close();
    if (error != LXW_NO_ERROR)
        throw OfficeError(QStringLiteral("保存文件失败：") +
                          QString::fromUtf8(lxw_strerror(error)) + QStringLiteral(" ") + FileName);
}
