#include "platform/office/TablePrint.h"

#include "platform/db/Dataset.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>
#include <QVector>
#include <algorithm>

namespace {

// Below this body height (pixels at 96 dots per inch) a table continues on further pages.
constexpr int kMinimumBodyPixels = 10;

QFont styleFont(const QString& family, int pixels, bool bold = false) {
    // Latin letters and digits take a Latin face: the CJK faces' forms of them do not survive
    // into the text layer of a PDF. A Latin named face comes first, a Chinese one after.
    const QStringList latin{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")};
    bool latinName = true;
    for (const QChar ch : family)
        latinName = latinName && ch.unicode() < 0x100;
    QStringList families = latinName ? QStringList{family} + latin : latin + QStringList{family};
    families << QStringLiteral("Noto Sans CJK SC");
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont scaled(const QFont& font, double scale) {
    QFont f = font;
    f.setPixelSize(std::max(1, int(font.pixelSize() * scale + 0.5)));
    return f;
}

bool rightAligned(TableColumn::Kind kind) {
    return kind == TableColumn::Float || kind == TableColumn::Integer;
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
    // Margins 0 are the edge of what the printer can print: a printer works out its printable
    // area for the paper, and the margins are set to exactly that (0 on a PDF).
    device.setPageSize(pageSize);
    device.setPageOrientation(orientation);
    const QPageLayout layout = device.pageLayout();
    device.setPageMargins(layout.minimumMargins(), layout.units());
}

int TablePrint::print(QPagedPaintDevice& device) const {
    applyPageLayout(device);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;

    const double scale = device.logicalDpiY() / 96.0;
    const QFont fTitle = scaled(titleFont, scale);
    const QFont fHeader = scaled(headerFont, scale);
    const QFont fFooter = scaled(footerFont, scale);
    const int pad = std::max(1, int(4 * scale));
    const QRect page(0, 0, device.width(), device.height());
    const QRect inner = page.adjusted(pad, 0, -pad, 0);

    const QList<TableColumn> cols =
        columns.isEmpty() && dataSet ? TableColumn::fromDataset(*dataSet) : columns;
    const int n = int(cols.size());
    const int rows = dataSet && dataSet->isOpen() ? dataSet->recordCount() : 0;
    QVector<QString> cells(qsizetype(rows) * n);
    for (int c = 0; c < n; ++c) {
        const int f = dataSet ? dataSet->fieldIndex(cols[c].field) : -1;
        for (int r = 0; f >= 0 && r < rows; ++r)
            cells[qsizetype(r) * n + c] =
                TableColumn::displayText(dataSet->valueAt(r, f), cols[c].kind, cols[c].format);
    }
    auto cellText = [&](int r, int c) -> const QString& { return cells[qsizetype(r) * n + c]; };

    // Every column is as wide as its widest text (with a pad of slack: the painter may place
    // glyphs a little wider than the metrics say). A table wider than the page first shrinks
    // its column-title and body fonts, down to a readable size.
    QFont fColumn;
    QFont fBody;
    QVector<int> widths(n);
    int total = 0;
    auto measure = [&](int bodyPixels) {
        const double ratio = double(bodyPixels) / std::max(1, bodyFont.pixelSize());
        fColumn = scaled(columnFont, scale * ratio);
        fBody = scaled(bodyFont, scale * ratio);
        const QFontMetrics mColumn(fColumn, &device);
        const QFontMetrics mBody(fBody, &device);
        total = 0;
        for (int c = 0; c < n; ++c) {
            int w = mColumn.horizontalAdvance(cols[c].label);
            for (int r = 0; r < rows; ++r)
                w = std::max(w, mBody.horizontalAdvance(cellText(r, c)));
            widths[c] = w + 3 * pad;
            total += widths[c];
        }
    };
    int bodyPixels = bodyFont.pixelSize();
    measure(bodyPixels);
    if (total > page.width() && bodyPixels > kMinimumBodyPixels) {
        bodyPixels = std::max(kMinimumBodyPixels, int(bodyPixels * double(page.width()) / total));
        measure(bodyPixels);
        // Metrics and pads do not shrink in proportion: step down until the table fits.
        while (total > page.width() && bodyPixels > kMinimumBodyPixels)
            measure(--bodyPixels);
    }

    // Still too wide: the columns continue on a following page. A column wider than the page
    // alone wraps its text inside the page width.
    QVector<bool> wraps(n, false);
    for (int c = 0; c < n; ++c)
        if (widths[c] > page.width()) {
            widths[c] = page.width();
            wraps[c] = true;
        }
    struct Band {
        int from;
        int to; // one past the last column
        int width;
    };
    QVector<Band> bands;
    for (int c = 0; c < n; ++c) {
        if (bands.isEmpty() || bands.last().width + widths[c] > page.width())
            bands.push_back({c, c, 0});
        bands.last().to = c + 1;
        bands.last().width += widths[c];
    }
    if (bands.isEmpty())
        bands.push_back({0, 0, 0});

    const int cellFlags = int(Qt::TextDontClip);
    const int wrapFlags = int(Qt::TextWordWrap | Qt::TextWrapAnywhere);
    auto heightOf = [&](const QFont& font, auto textOf) {
        const QFontMetrics m(font, &device);
        int h = m.height();
        for (int c = 0; c < n; ++c)
            if (wraps[c])
                h = std::max(h, m.boundingRect(QRect(0, 0, widths[c] - 2 * pad, page.height()),
                                               wrapFlags, textOf(c))
                                    .height());
        return h + 2 * pad;
    };
    const int columnHeight = heightOf(fColumn, [&](int c) { return cols[c].label; });
    QVector<int> rowHeights(rows);
    for (int r = 0; r < rows; ++r)
        rowHeights[r] = heightOf(fBody, [&](int c) { return cellText(r, c); });
    const int titleHeight = QFontMetrics(fTitle, &device).height() + 2 * pad;
    const int headerHeight = QFontMetrics(fHeader, &device).height() + 2 * pad;
    const int footerHeight = QFontMetrics(fFooter, &device).height() + 2 * pad;
    const int bottom = page.height() - footerHeight;

    auto drawRow = [&](const Band& band, int y, int height, const QFont& font, auto textOf) {
        painter.setFont(font);
        int x = std::max(0, (page.width() - band.width) / 2);
        for (int c = band.from; c < band.to; ++c) {
            const QRect cell(x, y, widths[c], height);
            painter.drawRect(cell);
            const Qt::Alignment align = rightAligned(cols[c].kind) ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                             int(align | Qt::AlignVCenter) | (wraps[c] ? wrapFlags : cellFlags),
                             textOf(c));
            x += widths[c];
        }
    };

    // Rows go down the pages; each run of rows is printed once per band of columns.
    int pageNo = 0;
    int r = 0;
    do {
        const int first = r;
        int last = r;
        for (int b = 0; b < bands.size(); ++b) {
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
                drawRow(bands[b], y, columnHeight, fColumn, [&](int c) { return cols[c].label; });
                y += columnHeight;
            }
            // The first band decides which rows fit; the others print the same rows.
            int row = first;
            while (row < rows &&
                   (b == 0 ? (y + rowHeights[row] <= bottom || row == first) : row < last)) {
                drawRow(bands[b], y, rowHeights[row], fBody,
                        [&](int c) { return cellText(row, c); });
                y += rowHeights[row];
                ++row;
            }
            if (b == 0)
                last = row;
            QString footer = pageFooter;
            footer.replace(QStringLiteral("[PAGE#]"), QString::number(pageNo));
            painter.setFont(fFooter);
            painter.drawText(QRect(inner.left(), bottom, inner.width(), footerHeight),
                             int(Qt::AlignHCenter | Qt::AlignVCenter), footer);
        }
        r = last;
    } while (r < rows);
    painter.end();
    return pageNo;
}
