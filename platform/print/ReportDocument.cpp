/*
 * Fills a report layout with data, cuts it into pages and paints them on a preview, printer or
 * PDF. prepare() copies the layout into a document and runs ReportPager, which walks the master
 * dataset, stacks bands down the page and resolves texts at once, while the dataset stands on the
 * row being printed. The stored items index into the document's own copy of the layout. Painting
 * comes later and reads no dataset: paintPage() draws the items in tenths of a millimetre, and
 * finalText() puts in the page numbers, known once the pager has finished.
 */
#include "platform/print/ReportDocument.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Dataset.h"
#include "platform/print/BarcodePainter.h"
#include "platform/print/PdfTextLayer.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <exception>

namespace {

// Page numbers are known only once every page is cut: markers stand for them until painting.
const QString kPageMarker = QString(QChar(0x1));
const QString kTotalMarker = QString(QChar(0x2));

QString plainText(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.30000000000000004 prints as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return DateFormats::toText(v.toDate());
    case QMetaType::QDateTime:
        return DateFormats::toText(v.toDateTime());
    default:
        return v.toString();
    }
}

// One "0" or "#" anywhere makes a format numeric, so a date pattern must hold neither.
bool isNumberFormat(const QString& format) {
    return format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
}

// A value shown through the object's format: "0.00" and "#,##0.00" for numbers, Qt's date
// patterns for dates. A value that is not of the format's kind shows as it is.
QString formatted(const QVariant& value, const QString& format) {
    if (format.isEmpty())
        return plainText(value);
    if (isNumberFormat(format)) {
        bool ok = false;
        // The value goes through its text, so a numeric string such as "12.5" is formatted too,
        // while "1,234" does not parse and is shown unchanged.
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok || value.isNull())
            return plainText(value);
        // After the point "0" is a place always shown, "#" one shown when not zero.
        const int dot = int(format.indexOf(QLatin1Char('.')));
        // For "0.0##" places is "0##": one fixed place, three at most. 2.5 is first written 2.500,
        // then cut back to 2.5 below.
        const QString places = dot < 0 ? QString() : format.mid(dot + 1);
        const int fixed = int(places.count(QLatin1Char('0')));
        QString text = QString::number(d, 'f', fixed + int(places.count(QLatin1Char('#'))));
        // Without a point nothing is trimmed, or 100 would lose its zeros. With "0.##" the value 3
        // goes from "3.00" to "3." and then loses the bare point.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')) &&
                   text.size() - text.indexOf(QLatin1Char('.')) - 1 > fixed)
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        if (format.contains(QLatin1Char(','))) {
            // The sign comes off first, otherwise -123 would become "-,123". Commas go in from the
            // right, so an insertion does not shift the places still to come: 1234567.50 gets them
            // at 4 and then 1, giving 1,234,567.50.
            const bool negative = text.startsWith(QLatin1Char('-'));
            if (negative)
                text.remove(0, 1);
            int end = int(text.indexOf(QLatin1Char('.')));
            if (end < 0)
                end = int(text.size());
            for (int i = end - 3; i > 0; i -= 3)
                text.insert(i, QLatin1Char(','));
            if (negative)
                text.prepend(QLatin1Char('-'));
        }
        return text;
    }
    const QDateTime dt = DateFormats::fromDbValue(value);
    return dt.isValid() ? dt.toString(format) : plainText(value);
}

// Strips one pair of double quotes, so a quoted and a bare field name mean the same column. The
// size test keeps a lone quote from counting as both ends.
QString fieldOf(const QString& quotedField) {
    QString f = quotedField.trimmed();
    if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
        f = f.mid(1, f.size() - 2);
    return f.trimmed();
}

// One font pixel is one painter unit: 9 points are 3.175 mm, hence 32 pixels. The lower bound is
// there because Qt rejects a pixel size of 0.
QFont printFont(const ReportObject& o) {
    // Latin letters and digits need a Latin face to survive into a PDF's text layer.
    QFont font;
    font.setFamilies(
        {QStringLiteral("DejaVu Sans"), o.fontFamily, QStringLiteral("Noto Sans CJK SC")});
    // Painting runs in tenths of a millimetre.
    font.setPixelSize(std::max(1, int(std::lround(o.fontSize * 25.4 / 72.0 * 10.0))));
    font.setBold(o.bold);
    return font;
}

Qt::Alignment alignmentOf(const QString& align) {
    const Qt::Alignment h = align == QLatin1String("center")  ? Qt::AlignHCenter
                            : align == QLatin1String("right") ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}

QRectF tenths(const QRectF& mm) {
    return QRectF(mm.x() * 10, mm.y() * 10, mm.width() * 10, mm.height() * 10);
}

} // namespace

// Cuts a layout into pages over the master dataset.
class ReportPager {
public:
    // Reads the document's layout_ and paper_, which must be filled in already. Upright A4 with
    // margins of 10 leaves 297 - 10 - 10 = 277 mm usable.
    ReportPager(ReportDocument& doc, const ReportData& data) : doc_(doc), data_(data) {
        const ReportPageSetup& p = doc.layout_.page;
        usable_ = doc.paper_.height() - p.marginTop - p.marginBottom;
        const ReportBand* footer = doc.layout_.band(ReportBand::PageFooter);
        footerHeight_ = footer ? footer->height : 0;
    }

    // Groups are found by comparing a row's value with the current group's, so the rows must
    // arrive sorted by the group field: A, A, B, A makes three groups. Without a master band just
    // the title, page bands and summary are printed.
    void run() {
        const ReportLayout& layout = doc_.layout_;
        const int master = indexOf(ReportBand::MasterData);
        const int groupHeader = indexOf(ReportBand::GroupHeader);
        const int groupFooter = indexOf(ReportBand::GroupFooter);
        startPage();
        Dataset* rows = master >= 0 ? data_.dataset(layout.bands[master].dataset) : nullptr;
        // Without an open dataset the master band is still printed once, with the fields of that
        // dataset empty.
        if (master >= 0 && (!rows || !rows->isOpen())) {
            place(master);
        } else if (rows) {
            const int bookmark = rows->isEmpty() ? -1 : rows->bookmark();
            // The header's field is taken if there is a header band, the footer's otherwise. An
            // empty name, or a field the dataset lacks, turns grouping off.
            const QString groupField = groupHeader >= 0   ? layout.bands[groupHeader].groupField
                                       : groupFooter >= 0 ? layout.bands[groupFooter].groupField
                                                          : QString();
            const bool grouped = !groupField.isEmpty() && rows->hasField(groupField);
            QVariant groupValue;
            int onPage = 0;
            const int lines = layout.page.linesPerPage;
            for (int r = 1; r <= rows->recordCount(); ++r) {
                rows->setRecNo(r);
                line_ = r;
                if (grouped && (r == 1 || rows->value(groupField) != groupValue)) {
                    // A group's end shows at the first row of the next, so the dataset steps back
                    // one row and the footer's fields read the closing group's last row. If rows 1
                    // to 3 form a group, the change at r = 4 sums 1 to 3, and the next range
                    // starts at 4.
                    if (r > 1 && groupFooter >= 0) {
                        rows->setRecNo(r - 1);
                        sumTo_ = r - 1;
                        place(groupFooter);
                        rows->setRecNo(r);
                    }
                    groupValue = rows->value(groupField);
                    sumFrom_ = r;
                    sumTo_ = r;
                    if (groupHeader >= 0)
                        place(groupHeader);
                }
                // Checked before the row is placed, so 10 rows with a limit of 10 leave no empty
                // second page. Zero turns this cut off; place() still breaks pages by height.
                if (lines > 0 && onPage == lines) {
                    endPage();
                    startPage();
                    onPage = 0;
                }
                // The range grows with the row, so a SUM in the master band is a running total
                // within its group.
                sumTo_ = r;
                sumRows_ = rows;
                place(master);
                ++onPage;
            }
            // No change of value follows the last group, so its footer is placed here, while the
            // dataset still stands on its last row.
            if (grouped && groupFooter >= 0 && rows->recordCount() > 0)
                place(groupFooter);
            // Widens the sums to the whole dataset for the summary. The caller's row is restored
            // before the summary is placed, so a plain field there reads that row.
            sumFrom_ = 1;
            sumTo_ = rows->recordCount();
            if (bookmark >= 0)
                rows->gotoBookmark(bookmark);
        }
        const int summary = indexOf(ReportBand::Summary);
        if (summary >= 0)
            place(summary);
        endPage();
    }

private:
    // Finds the first band of a kind, or -1; a second band of the same kind is not placed.
    int indexOf(ReportBand::Kind kind) const {
        for (int i = 0; i < doc_.layout_.bands.size(); ++i)
            if (doc_.layout_.bands[i].kind == kind)
                return i;
        return -1;
    }

    // The title stands above the page header, on the first page alone. Both use put(), because
    // place() could call startPage() again. top_ records where the body begins.
    void startPage() {
        doc_.pages_.append(ReportDocument::Page());
        y_ = 0;
        if (first_) {
            first_ = false;
            const int title = indexOf(ReportBand::Title);
            if (title >= 0)
                put(title);
        }
        const int header = indexOf(ReportBand::PageHeader);
        if (header >= 0)
            put(header);
        top_ = y_;
    }

    // The footer is pinned to the bottom of the usable height, however far the body reached.
    void endPage() {
        const int footer = indexOf(ReportBand::PageFooter);
        if (footer >= 0) {
            y_ = usable_ - footerHeight_;
            put(footer);
        }
    }

    // A band that does not fit goes to the next page; one taller than a page prints anyway.
    void place(int band) {
        // With 277 mm usable and a footer of 10 the limit is 267: a band of 8 at y_ 260 would
        // reach 268 and moves on. The tolerance keeps rounding in the added heights from pushing
        // out a band that ends right at the limit. The test against top_ keeps an oversized band
        // from leaving a page without a body behind.
        const double h = doc_.layout_.bands[band].height;
        if (y_ + h > usable_ - footerHeight_ + 1e-6 && y_ > top_ + 1e-6) {
            endPage();
            startPage();
        }
        put(band);
    }

    // Places a band without checking for room. Texts must be resolved here, since the dataset
    // moves on afterwards.
    void put(int band) {
        const ReportLayout& layout = doc_.layout_;
        const ReportBand& b = layout.bands[band];
        const QPointF origin(layout.page.marginLeft, layout.page.marginTop + y_);
        for (int i = 0; i < b.objects.size(); ++i) {
            const ReportObject& o = b.objects[i];
            QString text;
            if (o.kind == ReportObject::Text || o.kind == ReportObject::Barcode)
                text = resolve(o);
            doc_.pages_.last().items.append({band, i, origin, text});
        }
        y_ += b.height;
    }

    // Replaces bracketed expressions and keeps the text between them. A page number marker passes
    // through a number format unchanged, because it does not parse as a number.
    QString resolve(const ReportObject& o) {
        const QString& t = o.text;
        // Every expression takes the object's format ("￥[LSJ]" with "0.00" prints "￥12.50");
        // a value not of the format's kind shows as it is.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
            t.indexOf(QLatin1Char('['), 1) < 0 && t.indexOf(QLatin1Char(']')) == t.size() - 1)
            return formatted(value(t.mid(1, t.size() - 2)), o.format);
        QString out;
        int i = 0;
        while (i < t.size()) {
            const int open = int(t.indexOf(QLatin1Char('['), i));
            const int close = open < 0 ? -1 : int(t.indexOf(QLatin1Char(']'), open + 1));
            // A "[" that is never closed prints as written, with all that follows. Brackets do not
            // nest: "[A[B]]" looks up "A[B" and leaves a "]" behind.
            if (open < 0 || close < 0) {
                out += t.mid(i);
                break;
            }
            out += t.mid(i, open - i);
            out += formatted(value(t.mid(open + 1, close - open - 1)), o.format);
            i = close + 1;
        }
        return out;
    }

    // The lookup order is built-in names, SUM, a dataset's field, then the caller's routine, so a
    // built-in name hides a variable of the same name.
    QVariant value(const QString& expression) {
        const QString e = expression.trimmed();
        const QString upper = e.toUpper();
        if (upper == QLatin1String("PAGE#"))
            return kPageMarker;
        if (upper == QLatin1String("TOTALPAGES"))
            return kTotalMarker;
        if (upper == QLatin1String("LINE#"))
            return line_;
        if (upper == QLatin1String("DATE"))
            return DateFormats::toText(QDate::currentDate());
        if (upper == QLatin1String("TIME"))
            return QTime::currentTime().toString(DateFormats::time());
        // A failing expression does not stop the report: the catch below records it and the value
        // stays null. It is recorded anew each time it fails, so possibly once per row.
        try {
            // "SUM(" takes 4 characters and the closing bracket 1: SUM(MX."JE") has 12, which
            // leaves the 7 of MX."JE".
            if (upper.startsWith(QLatin1String("SUM(")) && upper.endsWith(QLatin1Char(')')))
                return sum(e.mid(4, e.size() - 5));
            const int dot = int(e.indexOf(QLatin1Char('.')));
            if (dot > 0) {
                if (Dataset* ds = data_.dataset(e.left(dot))) {
                    const QString field = fieldOf(e.mid(dot + 1));
                    // A withheld field gives a null value, just as a closed or empty dataset does,
                    // and leaves no entry in the error list.
                    if (!ds->isOpen() || ds->isEmpty() || data_.isWithheld(e.left(dot), field))
                        return QVariant();
                    return ds->value(field);
                }
            }
            if (data_.variable) {
                if (const std::optional<QString> v = data_.variable(e))
                    return *v;
            }
        } catch (const std::exception& ex) {
            doc_.errors_ << QStringLiteral("[%1]：%2").arg(e, QString::fromUtf8(ex.what()));
        }
        return QVariant();
    }

    QVariant sum(const QString& argument) {
        const int dot = int(argument.indexOf(QLatin1Char('.')));
        Dataset* ds = dot > 0 ? data_.dataset(argument.left(dot)) : nullptr;
        if (!ds || !ds->isOpen())
            return QVariant();
        const QString field = fieldOf(argument.mid(dot + 1));
        if (data_.isWithheld(argument.left(dot), field))
            return QVariant();
        // An unknown column throws, and value() turns that into an error entry; an unknown or
        // closed dataset merely gives a null value.
        const int column = ds->fieldIndex(field);
        if (column < 0)
            throw LayoutError(QStringLiteral("没有字段%1").arg(field));
        // The current range applies to the dataset being walked; another one is summed whole. So
        // is the master before its first row, as in the title, since sumRows_ is still null then.
        const int from = ds == sumRows_ ? sumFrom_ : 1;
        const int to = ds == sumRows_ ? sumTo_ : ds->recordCount();
        double total = 0;
        // Row numbers start at 1, while valueAt() takes them from 0. A null or non-numeric value
        // adds 0.
        for (int r = from; r <= to && r <= ds->recordCount(); ++r)
            total += ds->valueAt(r - 1, column).toDouble();
        // Sums print as money does: no binary noise in the last places.
        return std::round(total * 1e8) / 1e8;
    }

    ReportDocument& doc_;
    const ReportData& data_;
    double usable_ = 0;
    double footerHeight_ = 0;
    // Where the next band starts, in millimetres below the top margin.
    double y_ = 0;
    double top_ = 0;
    bool first_ = true;
    int line_ = 0;
    Dataset* sumRows_ = nullptr;
    int sumFrom_ = 1;
    int sumTo_ = 0;
};

// layout_ and paper_ must be set before the pager is built, as its constructor reads them.
ReportDocument ReportDocument::prepare(const ReportLayout& layout, const ReportData& data) {
    ReportDocument doc;
    doc.layout_ = layout;
    doc.paper_ = layout.page.paperSize();
    doc.copies_ = std::max(1, layout.page.copies);
    ReportPager(doc, data).run();
    return doc;
}

// pageIndex counts from 0: on the third of five pages the markers become 3 and 5.
QString ReportDocument::finalText(const Item& item, int pageIndex) const {
    QString text = item.text;
    text.replace(kPageMarker, QString::number(pageIndex + 1));
    text.replace(kTotalMarker, QString::number(pages_.size()));
    return text;
}

// Texts come in the order they were placed, without barcode contents; an index out of range gives
// an empty list.
QStringList ReportDocument::pageTexts(int index) const {
    QStringList out;
    if (index < 0 || index >= pages_.size())
        return out;
    for (const Item& item : pages_[index].items)
        if (layout_.bands[item.band].objects[item.object].kind == ReportObject::Text)
            out << finalText(item, index);
    return out;
}

void ReportDocument::paintPage(QPainter& painter, int index, const QRectF& target) const {
    if (index < 0 || index >= pages_.size() || paper_.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // Maps tenths of a millimetre to the target: upright A4 is 2100 units wide, so a target 1050
    // pixels wide scales by 0.5. An empty paper size, refused above, would divide by zero here.
    painter.scale(target.width() / (paper_.width() * 10), target.height() / (paper_.height() * 10));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Item& item : pages_[index].items) {
        const ReportObject& o = layout_.bands[item.band].objects[item.object];
        const QRectF rect = tenths(o.rect.translated(item.origin));
        QPen pen(Qt::black);
        // A width of 0 would select Qt's cosmetic pen, one pixel wide at any scale.
        pen.setWidthF(std::max(0.1, o.lineWidth * 10));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (o.kind) {
        case ReportObject::Text:
            painter.setFont(printFont(o));
            // Half a millimetre inside, so a framed text never touches its frame.
            painter.drawText(rect.adjusted(5, 0, -5, 0),
                             int(alignmentOf(o.align)) | Qt::TextWordWrap, finalText(item, index));
            if (o.border)
                painter.drawRect(rect);
            break;
        case ReportObject::Line:
            // Draws the rectangle's diagonal, so a height of 0 gives a horizontal line.
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case ReportObject::Frame:
            painter.drawRect(rect);
            break;
        case ReportObject::Image: {
            // Bytes that Qt cannot decode draw nothing. The image keeps its proportions from the
            // top left corner: 200 by 100 pixels in a box of 400 by 400 units are drawn 400 by
            // 200.
            const QImage image = QImage::fromData(o.imageData);
            if (!image.isNull()) {
                const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(rect.topLeft(), size), image);
            }
            break;
        }
        case ReportObject::Barcode:
            painter.setFont(printFont(o));
            paintBarcode(painter, rect, o.symbology, finalText(item, index), o.showText);
            break;
        }
    }
    painter.restore();
}

// paper_ has the orientation applied already, so it is turned upright for QPageSize: 297 by 210
// goes in as 210 by 297 plus Landscape. The layout must be set before begin() to take effect on
// the first page.
void ReportDocument::print(QPagedPaintDevice& device, bool withCopies) const {
    const bool landscape = paper_.width() > paper_.height();
    const QSizeF portrait = landscape ? paper_.transposed() : paper_;
    device.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        throw LayoutError(QStringLiteral("无法开始打印"));
    // The whole sheet in device dots: 210 mm at 300 dpi make about 2480. The device gets no
    // margins, since the items' origins include the layout's.
    const QRectF target(0, 0, paper_.width() / 25.4 * device.logicalDpiX(),
                        paper_.height() / 25.4 * device.logicalDpiY());
    const int copies = withCopies ? copies_ : 1;
    bool firstPage = true;
    // Copies come out collated, pages 1 2 and again 1 2. begin() has opened the first page, so
    // newPage() is called just between pages.
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < pages_.size(); ++i) {
            if (!firstPage)
                device.newPage();
            firstPage = false;
            paintPage(painter, i, target);
        }
    painter.end();
}

void ReportDocument::savePdf(const QString& fileName) const {
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    try {
        print(writer, false);
    } catch (const LayoutError&) {
        throw LayoutError(QStringLiteral("无法写入文件%1").arg(fileName));
    }
    // print() has ended the painter by now, which completes the PDF. If mending fails the file
    // stays as Qt wrote it, so the result is not checked.
    PdfTextLayer::mendFile(fileName);
}
