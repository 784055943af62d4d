#include "platform/office/TablePrint.h"

#include "platform/db/Dataset.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QVector>
#include <algorithm>

namespace {

QFont styleFont(const QString& family, int pixels, bool bold = false) {
    QFont font;
    // The Simplified Chinese forms come first; the named face is used where it is installed.
    font.setFamilies({family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont scaled(const QFont& font, double scale) {
    QFont f = font;
    f.setPixelSize(std::max(1, int(font.pixelSize() * scale + 0.5)));
    return f;
}

} // namespace

TablePrint::TablePrint()
    : titleFont(styleFont(QStringLiteral("黑体"), 20, true)),
      headerFont(styleFont(QStringLiteral("宋体"), 14)),
      columnFont(styleFont(QStringLiteral("宋体"), 14)),
      bodyFont(styleFont(QStringLiteral("宋体"), 14)),
      footerFont(styleFont(QStringLiteral("Arial"), 13)) {}

Qt::Alignment TablePrint::alignmentOf(int code) {
    if (code == 0)
        return Qt::AlignLeft;
    if (code == 1)
        return Qt::AlignHCenter;
    return Qt::AlignRight;
}

QPageSize TablePrint::paperSizeOf(int code) {
    switch (code) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

void TablePrint::applyPageLayout(QPagedPaintDevice& device) const {
    device.setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0)));
}

int TablePrint::print(QPagedPaintDevice& device) const {
    applyPageLayout(device);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;

    const double scale = device.logicalDpiY() / 96.0;
    const QFont fTitle = scaled(titleFont, scale);
    const QFont fHeader = scaled(headerFont, scale);
    const QFont fColumn = scaled(columnFont, scale);
    const QFont fBody = scaled(bodyFont, scale);
    const QFont fFooter = scaled(footerFont, scale);
    const int pad = std::max(1, int(4 * scale));
    const QRect page(0, 0, device.width(), device.height());

    const QList<TableColumn> cols =
        columns.isEmpty() && dataSet ? TableColumn::fromDataset(*dataSet) : columns;
    const int n = int(cols.size());
    QVector<int> fieldOf(n, -1);
    const int rows = dataSet && dataSet->isOpen() ? dataSet->recordCount() : 0;
    if (dataSet)
        for (int c = 0; c < n; ++c)
            fieldOf[c] = dataSet->fieldIndex(cols[c].field);
    auto cellText = [&](int r, int c) {
        return fieldOf[c] < 0
                   ? QString()
                   : TableColumn::displayText(dataSet->valueAt(r, fieldOf[c]), cols[c].kind);
    };

    // Column widths fit the widest text; a table wider than the page is narrowed to fit.
    const QFontMetrics mColumn(fColumn, &device);
    const QFontMetrics mBody(fBody, &device);
    QVector<int> widths(n);
    for (int c = 0; c < n; ++c) {
        int w = mColumn.horizontalAdvance(cols[c].label);
        for (int r = 0; r < rows; ++r)
            w = std::max(w, mBody.horizontalAdvance(cellText(r, c)));
        // One pad of slack: the painter's glyph placement may round wider than the metrics.
        widths[c] = w + 3 * pad;
    }
    int total = 0;
    for (int w : widths)
        total += w;
    if (total > page.width() && total > 0) {
        for (int& w : widths)
            w = w * page.width() / total;
        total = 0;
        for (int w : widths)
            total += w;
    }
    const int left = std::max(0, (page.width() - total) / 2);
    const int columnHeight = mColumn.height() + 2 * pad;
    const int rowHeight = mBody.height() + 2 * pad;
    const int titleHeight = QFontMetrics(fTitle, &device).height() + 2 * pad;
    const int headerHeight = QFontMetrics(fHeader, &device).height() + 2 * pad;
    const int footerHeight = QFontMetrics(fFooter, &device).height() + 2 * pad;
    const QRect inner = page.adjusted(pad, 0, -pad, 0);

    auto drawRow = [&](int y, int height, const QFont& font, auto textOf) {
        painter.setFont(font);
        int x = left;
        for (int c = 0; c < n; ++c) {
            const QRect cell(x, y, widths[c], height);
            painter.drawRect(cell);
            const Qt::Alignment align =
                cols[c].kind == TableColumn::Float || cols[c].kind == TableColumn::Integer
                    ? Qt::AlignRight
                    : Qt::AlignLeft;
            const QRect textRect = cell.adjusted(pad, 0, -pad, 0);
            const QString text =
                QFontMetrics(font, &device).elidedText(textOf(c), Qt::ElideRight, textRect.width());
            painter.drawText(textRect, int(align | Qt::AlignVCenter), text);
            x += widths[c];
        }
    };

    int pageNo = 0;
    int r = 0;
    do {
        if (pageNo > 0)
            device.newPage();
        ++pageNo;
        int y = 0;
        if (pageNo == 1 && !title.isEmpty()) {
            painter.setFont(fTitle);
            painter.drawText(QRect(inner.left(), y, inner.width(), titleHeight),
                             int(titleAlign | Qt::AlignVCenter), title);
            y += titleHeight;
        }
        if (!pageHeader.isEmpty()) {
            painter.setFont(fHeader);
            painter.drawText(QRect(inner.left(), y, inner.width(), headerHeight),
                             int(headerAlign | Qt::AlignVCenter), pageHeader);
            y += headerHeight;
        }
        if (n > 0) {
            drawRow(y, columnHeight, fColumn, [&](int c) { return cols[c].label; });
            y += columnHeight;
        }
        const int bottom = page.height() - footerHeight;
        int onPage = 0;
        while (r < rows && (y + rowHeight <= bottom || onPage == 0)) {
            drawRow(y, rowHeight, fBody, [&](int c) { return cellText(r, c); });
            y += rowHeight;
            ++r;
            ++onPage;
        }
        QString footer = pageFooter;
        footer.replace(QStringLiteral("[PAGE#]"), QString::number(pageNo));
        painter.setFont(fFooter);
        painter.drawText(QRect(inner.left(), bottom, inner.width(), footerHeight),
                         int(Qt::AlignHCenter | Qt::AlignVCenter), footer);
    } while (r < rows);
    painter.end();
    return pageNo;
}
