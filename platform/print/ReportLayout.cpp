/*
 * Reads and writes print layouts as line-based text. parse() checks the signature, then hands each
 * further line that is neither blank nor a # comment to a LineReader, which splits it into a word
 * and key=value pairs and offers range-checked access to them. A band line opens a band and the
 * object lines after it belong to that band, so the order of lines carries the structure. Bad
 * input throws a LayoutError with the source and line number instead of being repaired. toText()
 * writes the same grammar for parse() to read back.
 */
#include "platform/print/ReportLayout.h"

#include <QFile>
#include <QHash>
#include <QPageSize>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

namespace {

const QString kSignature = QStringLiteral("OPTICAL-LAYOUT 1");

struct BandName {
    ReportBand::Kind kind;
    const char* name;
};
// Serves both directions, kindFromName() for reading and kindName() for writing. A kind without a
// row here would be written with an empty name, which parse() rejects.
constexpr BandName kBandNames[] = {{ReportBand::Title, "title"},
                                   {ReportBand::PageHeader, "pageheader"},
                                   {ReportBand::GroupHeader, "groupheader"},
                                   {ReportBand::MasterData, "masterdata"},
                                   {ReportBand::GroupFooter, "groupfooter"},
                                   {ReportBand::PageFooter, "pagefooter"},
                                   {ReportBand::Summary, "summary"}};

struct ObjectName {
    ReportObject::Kind kind;
    const char* name;
};
// parse() and toText() both search this table, so a new object kind needs a row here to be read or
// written.
constexpr ObjectName kObjectNames[] = {{ReportObject::Text, "text"},
                                       {ReportObject::Line, "line"},
                                       {ReportObject::Frame, "frame"},
                                       {ReportObject::Image, "image"},
                                       {ReportObject::Barcode, "barcode"}};

// Keeps a text on one line, because parse() cuts the file at line breaks before it looks at
// quotes. The backslash is escaped as well: C:\new is written C:\\new, or reading would turn its
// \n into a line break.
QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Twelve significant digits drop binary noise, so 0.30000000000000004 is written 0.3. The decimal
// sign is a point in any locale and cannot clash with the commas of a list.
QString number(double v) {
    return QString::number(v, 'g', 12);
}

QString rectText(const QRectF& r) {
    return QStringList{number(r.x()), number(r.y()), number(r.width()), number(r.height())}.join(
        QLatin1Char(','));
}

// One line of the file: its word and its key=value pairs.
class LineReader {
public:
    // Splits the line in one pass: "band kind=title height=12" gives the word "band" and two
    // pairs. A syntax error throws from here, so a constructed reader holds a completely split
    // line.
    LineReader(const QString& line, int lineNo, const QString& source)
        : lineNo_(lineNo), source_(source) {
        int i = 0;
        const int n = int(line.size());
        auto skipBlanks = [&] {
            while (i < n && line.at(i).isSpace())
                ++i;
        };
        skipBlanks();
        while (i < n && !line.at(i).isSpace())
            word_ += line.at(i++);
        for (;;) {
            skipBlanks();
            if (i >= n)
                break;
            QString key;
            // The "=" must follow the key directly: "size=9" passes, "size =9" fails.
            while (i < n && line.at(i) != QLatin1Char('=') && !line.at(i).isSpace())
                key += line.at(i++);
            if (i >= n || line.at(i) != QLatin1Char('='))
                fail(QStringLiteral("“%1”后缺少“=”").arg(key));
            ++i;
            QString value;
            // A quoted value may hold blanks and escapes. A bare one runs to the next blank and
            // may be empty, as in "group=".
            if (i < n && line.at(i) == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = line.at(i++);
                    if (c == QLatin1Char('"')) {
                        closed = true;
                        break;
                    }
                    if (c != QLatin1Char('\\')) {
                        value += c;
                        continue;
                    }
                    // A backslash at the very end has nothing to escape; the value then counts as
                    // unclosed and fails below.
                    if (i >= n)
                        break;
                    const QChar e = line.at(i++);
                    // Reverses quoted(). A character other than n, r and t stands for itself,
                    // which covers the escaped quote and backslash.
                    value += e == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                             : e == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                             : e == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                                     : e;
                }
                if (!closed)
                    fail(QStringLiteral("“%1”的引号没有结束").arg(key));
            } else {
                while (i < n && !line.at(i).isSpace())
                    value += line.at(i++);
            }
            // Without this test insert() would silently replace the earlier value.
            if (values_.contains(key))
                fail(QStringLiteral("“%1”重复").arg(key));
            values_.insert(key, value);
        }
    }

    const QString& word() const { return word_; }

    // Callers rely on this not returning: parse(), for one, uses its table pointer right after
    // failing on null.
    [[noreturn]] void fail(const QString& why) const {
        throw LayoutError(
            QStringLiteral("打印格式文件%1第%2行有错：%3").arg(source_).arg(lineNo_).arg(why));
    }

    // Every key must be known: a misspelt key is damage, not something to skip.
    void allowOnly(const QStringList& keys) const {
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (!keys.contains(it.key()))
                fail(QStringLiteral("不认识的项目“%1”").arg(it.key()));
    }

    // The default stands in for a missing key alone: "font=" gives an empty name, not the default
    // font.
    QString text(const QString& key, const QString& def = {}) const {
        return values_.value(key, def);
    }
    bool has(const QString& key) const { return values_.contains(key); }

    // A missing key gives def without a range check; a given value must lie between min and max,
    // both included.
    double real(const QString& key, double def, double min, double max) const {
        if (!values_.contains(key))
            return def;
        bool ok = false;
        const double v = values_.value(key).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fail(QStringLiteral("“%1”的值“%2”不是%3到%4之间的数")
                     .arg(key, values_.value(key))
                     .arg(min)
                     .arg(max));
        return v;
    }
    // Reads through real(), so 2.0 is taken as 2 while 2.5 fails. The range is checked before the
    // cast, which therefore cannot overflow.
    int integer(const QString& key, int def, int min, int max) const {
        const double v = real(key, def, min, max);
        if (v != std::floor(v))
            fail(QStringLiteral("“%1”的值“%2”不是整数").arg(key, values_.value(key)));
        return int(v);
    }
    bool flag(const QString& key, bool def) const {
        if (!values_.contains(key))
            return def;
        const QString v = values_.value(key);
        if (v != QLatin1String("0") && v != QLatin1String("1"))
            fail(QStringLiteral("“%1”的值应为0或1").arg(key));
        return v == QLatin1String("1");
    }
    // A missing key fails as well, since an empty text splits into one empty part; a caller with
    // an optional list must ask has() first. Negative numbers pass, down to -10000.
    QList<double> reals(const QString& key, int count) const {
        const QStringList parts = values_.value(key).split(QLatin1Char(','));
        if (parts.size() != count)
            fail(QStringLiteral("“%1”应有%2个数").arg(key).arg(count));
        QList<double> out;
        for (const QString& p : parts) {
            bool ok = false;
            const double v = p.toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::fabs(v) > 10000)
                fail(QStringLiteral("“%1”的值“%2”不可识别").arg(key, values_.value(key)));
            out << v;
        }
        return out;
    }

private:
    QString word_;
    QHash<QString, QString> values_;
    int lineNo_;
    QString source_;
};

} // namespace

QString ReportBand::kindName(Kind kind) {
    for (const BandName& b : kBandNames)
        if (b.kind == kind)
            return QLatin1String(b.name);
    return {};
}

// The comparison is case-sensitive, and kind stays untouched when nothing matches.
bool ReportBand::kindFromName(const QString& name, Kind& kind) {
    for (const BandName& b : kBandNames)
        if (name == QLatin1String(b.name)) {
            kind = b.kind;
            return true;
        }
    return false;
}

// A paper name from the table, in upper or lower case, overrides width and height; another name
// leaves them in force. Landscape swaps the sides either way: A4 becomes 297 by 210, and a custom
// 100 by 200 becomes 200 by 100.
QSizeF ReportPageSetup::paperSize() const {
    QSizeF size(width, height);
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } named[] = {{"A4", QPageSize::A4},
                 {"A5", QPageSize::A5},
                 {"A3", QPageSize::A3},
                 {"B5", QPageSize::B5},
                 {"Letter", QPageSize::Letter}};
    for (const auto& n : named)
        if (paper.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            size = QPageSize(n.id).size(QPageSize::Millimeter);
    return landscape ? size.transposed() : size;
}

// Gives the first band of the kind, or null. The pointer leads into bands, so it must not be kept
// while that list changes.
const ReportBand* ReportLayout::band(ReportBand::Kind kind) const {
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

ReportBand* ReportLayout::band(ReportBand::Kind kind) {
    return const_cast<ReportBand*>(std::as_const(*this).band(kind));
}

ReportLayout ReportLayout::load(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutError(
            QStringLiteral("无法读取打印格式文件%1：%2").arg(fileName, file.errorString()));
    // The file name goes along as the source that parse errors show.
    return parse(file.readAll(), fileName);
}

ReportLayout ReportLayout::parse(const QByteArray& data, const QString& sourceName) {
    QString text = QString::fromUtf8(data);
    // A byte order mark left at the start would make the signature comparison fail, as trimmed()
    // does not remove it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Windows line ends leave a carriage return on the line; trimmed() removes it below, together
    // with the indent toText() puts before objects.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != kSignature)
        throw LayoutError(
            QStringLiteral("文件%1不是本系统的打印格式文件，或已损坏。").arg(sourceName));

    ReportLayout layout;
    bool pageSeen = false;
    // Index 0 is the signature. Error messages count lines from 1, hence i + 1 for the reader.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const LineReader r(line, i + 1, sourceName);
        const QString& word = r.word();
        if (word == QLatin1String("page")) {
            r.allowOnly({"paper", "width", "height", "orientation", "margins", "copies", "lines"});
            // The page line may be left out, but not repeated. Without it the page keeps the
            // defaults of ReportPageSetup.
            if (pageSeen)
                r.fail(QStringLiteral("页面设置重复"));
            pageSeen = true;
            ReportPageSetup& p = layout.page;
            p.paper = r.text(QStringLiteral("paper"), p.paper);
            p.width = r.real(QStringLiteral("width"), p.width, 10, 5000);
            p.height = r.real(QStringLiteral("height"), p.height, 10, 5000);
            const QString orientation = r.text(QStringLiteral("orientation"), "portrait");
            if (orientation != QLatin1String("portrait") &&
                orientation != QLatin1String("landscape"))
                r.fail(QStringLiteral("纸张方向应为portrait或landscape"));
            p.landscape = orientation == QLatin1String("landscape");
            if (r.has(QStringLiteral("margins"))) {
                // The order is left, top, right, bottom, the same as toText() writes.
                const QList<double> m = r.reals(QStringLiteral("margins"), 4);
                p.marginLeft = m[0];
                p.marginTop = m[1];
                p.marginRight = m[2];
                p.marginBottom = m[3];
            }
            p.copies = r.integer(QStringLiteral("copies"), 1, 1, 999);
            // 0 sets no fixed number of master rows per page, and pages then break by height.
            p.linesPerPage = r.integer(QStringLiteral("lines"), 0, 0, 10000);
            continue;
        }
        if (word == QLatin1String("band")) {
            r.allowOnly({"kind", "height", "dataset", "group"});
            ReportBand band;
            // kind has no default: a missing key gives an empty name, which matches no table row
            // and fails.
            if (!ReportBand::kindFromName(r.text(QStringLiteral("kind")), band.kind))
                r.fail(QStringLiteral("不认识的带区“%1”").arg(r.text(QStringLiteral("kind"))));
            band.height = r.real(QStringLiteral("height"), band.height, 0, 5000);
            band.dataset = r.text(QStringLiteral("dataset"));
            band.groupField = r.text(QStringLiteral("group"));
            // Object lines from here on go to this band, until the next band line.
            layout.bands << band;
            continue;
        }
        const ObjectName* kind = nullptr;
        for (const ObjectName& o : kObjectNames)
            if (word == QLatin1String(o.name))
                kind = &o;
        if (!kind)
            r.fail(QStringLiteral("不认识的内容“%1”").arg(word));
        // An object needs an open band, because last() below must not be called on an empty list.
        if (layout.bands.isEmpty())
            r.fail(QStringLiteral("“%1”不在任何带区中").arg(word));
        // The object kinds share one key list, since toText() writes font, size and the like for
        // lines and frames too.
        r.allowOnly({"rect", "value", "font", "size", "bold", "align", "format", "border", "line",
                     "data", "symbology", "hrt"});
        ReportObject o;
        o.kind = kind->kind;
        const QList<double> rect = r.reals(QStringLiteral("rect"), 4);
        o.rect = QRectF(rect[0], rect[1], rect[2], rect[3]);
        o.text = r.text(QStringLiteral("value"));
        o.fontFamily = r.text(QStringLiteral("font"), o.fontFamily);
        o.fontSize = r.real(QStringLiteral("size"), o.fontSize, 1, 200);
        o.bold = r.flag(QStringLiteral("bold"), false);
        o.align = r.text(QStringLiteral("align"), o.align);
        // Painting takes an unknown alignment for left, so without this test a misspelling would
        // go unnoticed.
        if (!QStringList{"left", "center", "right"}.contains(o.align))
            r.fail(QStringLiteral("对齐方式应为left、center或right"));
        o.format = r.text(QStringLiteral("format"));
        o.border = r.flag(QStringLiteral("border"), false);
        o.lineWidth = r.real(QStringLiteral("line"), o.lineWidth, 0, 20);
        if (r.has(QStringLiteral("data"))) {
            // Decoding is strict: by default Qt skips characters outside Base64, and a damaged
            // image would come through as wrong bytes.
            const auto decoded = QByteArray::fromBase64Encoding(
                r.text(QStringLiteral("data")).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                r.fail(QStringLiteral("图片数据已损坏"));
            o.imageData = *decoded;
        }
        o.symbology = r.text(QStringLiteral("symbology"), o.symbology);
        // A missing key means the text is shown, unlike bold and border, which are off unless
        // given.
        o.showText = r.flag(QStringLiteral("hrt"), true);
        layout.bands.last().objects << o;
    }
    return layout;
}

// Writes settings out even where they equal the defaults, so a saved layout does not shift when a
// default in the structs changes.
QByteArray ReportLayout::toText() const {
    QStringList out{kSignature};
    out << QStringLiteral("page paper=%1 width=%2 height=%3 orientation=%4 margins=%5,%6,%7,%8 "
                          "copies=%9 lines=%10")
               .arg(page.paper.isEmpty() ? QStringLiteral("A4") : page.paper, number(page.width),
                    number(page.height),
                    page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                    number(page.marginLeft), number(page.marginTop), number(page.marginRight),
                    number(page.marginBottom))
               .arg(page.copies)
               .arg(page.linesPerPage);
    for (const ReportBand& b : bands) {
        // This form of arg() fills its places in one go, so a "%1" inside a dataset name is not
        // taken for a place.
        out << QStringLiteral("band kind=%1 height=%2 dataset=%3 group=%4")
                   .arg(ReportBand::kindName(b.kind), number(b.height), quoted(b.dataset),
                        quoted(b.groupField));
        for (const ReportObject& o : b.objects) {
            QString word;
            for (const ObjectName& n : kObjectNames)
                if (n.kind == o.kind)
                    word = QLatin1String(n.name);
            QString line = QStringLiteral("  %1 rect=%2").arg(word, rectText(o.rect));
            // For the other kinds a text is not written and is gone after reading back.
            if (o.kind == ReportObject::Text || o.kind == ReportObject::Barcode)
                line += QStringLiteral(" value=") + quoted(o.text);
            line += QStringLiteral(" font=%1 size=%2 bold=%3 align=%4 format=%5 border=%6 line=%7")
                        .arg(quoted(o.fontFamily), number(o.fontSize),
                             o.bold ? QStringLiteral("1") : QStringLiteral("0"), o.align,
                             quoted(o.format), o.border ? QStringLiteral("1") : QStringLiteral("0"),
                             number(o.lineWidth));
            // Base64 has no blanks, so it can stand without quotes. Its closing "=" signs do no
            // harm, because a bare value ends at a blank and not at "=".
            if (!o.imageData.isEmpty())
                line += QStringLiteral(" data=") + QString::fromLatin1(o.imageData.toBase64());
            line += QStringLiteral(" symbology=%1 hrt=%2")
                        .arg(o.symbology, o.showText ? QStringLiteral("1") : QStringLiteral("0"));
            out << line;
        }
    }
    // The last line break gives parse() one empty line at the end, which it skips.
    return (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// QSaveFile writes to a temporary file and replaces the target in commit(), so a failure on the
// way leaves the old layout file as it was. The chain stops at the first failure, so commit() is
// not reached after a failed write.
void ReportLayout::save(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(toText()) < 0 || !file.commit())
        throw LayoutError(
            QStringLiteral("无法保存打印格式文件%1：%2").arg(fileName, file.errorString()));
}
