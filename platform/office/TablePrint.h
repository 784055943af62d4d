#pragma once

#include "platform/office/TableColumn.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class Dataset;
class QPagedPaintDevice;

// A plain printed table of a dataset without a designed layout: the title on the first page,
// the page header, the framed column titles and the framed rows on every page, and the page
// footer with "[PAGE#]" replaced by the page number. The styles stay between prints.
// No text is ever cut: every column is as wide as its widest text; a table wider than the page
// prints smaller, down to a readable size, and past that its further columns continue on the
// following pages.
class TablePrint {
public:
    TablePrint();

    QString title;
    Qt::Alignment titleAlign = Qt::AlignHCenter;
    QString pageHeader;
    Qt::Alignment headerAlign = Qt::AlignLeft;
    QString pageFooter;
    Dataset* dataSet = nullptr;
    // Empty: every field of the dataset.
    QList<TableColumn> columns;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // Heights in pixels at 96 dots per inch, scaled to the device.
    QFont titleFont;
    QFont headerFont;
    QFont columnFont;
    QFont bodyFont;
    QFont footerFont;

    // 0 left, 1 centred, anything else right.
    static Qt::Alignment alignmentOf(int code);
    // A Windows paper code (9 A4, 8 A3 ...); unknown codes give A4.
    static QPageSize paperSizeOf(int code);

    // Paper, orientation and zero margins (the printer's printable area) onto the device.
    void applyPageLayout(QPagedPaintDevice& device) const;
    // Lays the device out and paints every page; returns the number of pages.
    int print(QPagedPaintDevice& device) const;
};
