#include "platform/print/PdfTextLayer.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <optional>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipSpaces(const QByteArray& s, qsizetype at) {
    while (at < s.size() && isSpace(s.at(at)))
        ++at;
    return at;
}

// The decimal number at at (after blanks); end is set past it.
std::optional<qint64> numberAt(const QByteArray& s, qsizetype at, qsizetype& end) {
    at = skipSpaces(s, at);
    end = at;
    while (end < s.size() && s.at(end) >= '0' && s.at(end) <= '9')
        ++end;
    if (end == at)
        return std::nullopt;
    return s.mid(at, end - at).toLongLong();
}

// ---- the fonts ----------------------------------------------------------------------------------

// How a Simplified Chinese text most likely printed a code: 0 a character of GB2312 (its
// symbols and its Chinese characters), 1 another unified ideograph, 2 anything else.
int rankOf(char32_t code) {
    static QStringEncoder gb("GB18030");
    if (code >= 0x80 && code <= 0xFFFF && gb.isValid()) {
        gb.resetState();
        const QByteArray bytes = gb.encode(QString::fromUcs4(&code, 1));
        if (bytes.size() == 2) {
            const auto lead = uchar(bytes.at(0)), trail = uchar(bytes.at(1));
            if (trail >= 0xA1 && trail <= 0xFE &&
                ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7)))
                return 0;
        }
    }
    return code >= 0x4E00 && code <= 0x9FFF ? 1 : 2;
}

// The glyphs of a font and, for each, the code a text most likely printed it with.
struct FontCodes {
    QRawFont font;
    QHash<quint32, std::pair<char32_t, int>> best; // glyph -> code and its rank

    quint32 glyphOf(char32_t code) const {
        const QString text = QString::fromUcs4(&code, 1);
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        if (!font.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) ||
            count != 1)
            return 0;
        return glyphs[0];
    }
};

// The installed font a PDF base font names ("NotoSansCJKsc-Bold", maybe after a subset tag
// "ABCDEF+"): the family whose name without blanks is the part before the hyphen, in the style
// after it.
QRawFont rawFontNamed(const QString& baseFont) {
    QString name = baseFont;
    if (name.size() > 7 && name.at(6) == QLatin1Char('+'))
        name = name.mid(7);
    const QString family = name.section(QLatin1Char('-'), 0, 0);
    const QString style = name.section(QLatin1Char('-'), 1);
    QString found;
    for (const QString& f : QFontDatabase::families()) {
        QString compact = f;
        compact.remove(QLatin1Char(' '));
        if (family.compare(compact, Qt::CaseInsensitive) == 0) {
            found = f;
            break;
        }
    }
    if (found.isEmpty())
        return {};
    QFont font(found);
    if (!style.isEmpty())
        font.setStyleName(style);
    font.setPixelSize(12);
    const QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() && raw.familyName() == found ? raw : QRawFont();
}

// Made once for each font the process prints with (printing runs on the GUI thread).
const FontCodes& fontCodes(const QString& baseFont) {
    static QHash<QString, FontCodes> cache;
    const auto known = cache.constFind(baseFont);
    if (known != cache.constEnd())
        return *known;
    FontCodes codes;
    codes.font = rawFontNamed(baseFont);
    if (codes.font.isValid()) {
        // Every code of the plane at once; the best code of a glyph is the lowest rank, then
        // the lowest code, as the writer would pick among equals.
        QString all;
        QList<char32_t> order;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c)
            if (c < 0xD800 || c > 0xDFFF) {
                all += QChar(char16_t(c));
                order << c;
            }
        QList<quint32> glyphs(all.size());
        int count = int(glyphs.size());
        if (codes.font.glyphIndexesForChars(all.constData(), int(all.size()), glyphs.data(),
                                            &count) &&
            count == int(all.size()))
            for (qsizetype i = 0; i < order.size(); ++i) {
                if (glyphs[i] == 0)
                    continue;
                const int rank = rankOf(order[i]);
                const auto best = codes.best.constFind(glyphs[i]);
                if (best == codes.best.constEnd() || rank < best->second)
                    codes.best.insert(glyphs[i], {order[i], rank});
            }
    }
    return *cache.insert(baseFont, codes);
}

// ---- the ToUnicode map -------------------------------------------------------------------------

// The UTF-16 code units a glyph code of a map names.
using Units = QList<char16_t>;

Units unitsOf(QStringView hex) {
    Units units;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        units << char16_t(hex.mid(i, 4).toUShort(nullptr, 16));
    return units;
}

QByteArray hexOf(const Units& units) {
    QByteArray out;
    for (char16_t u : units)
        out += QByteArray::number(uint(u), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The glyph codes (with the number of hex digits they are written with) and what they name.
struct Mappings {
    int width = 4;
    QMap<uint, Units> byCode;
    void add(uint code, const Units& units) {
        if (!byCode.contains(code))
            byCode.insert(code, units);
    }
};

// One line of a bfchar or bfrange section: "<code> <units>", "<lo> <hi> <units>" (the last unit
// counting up along the range) or "<lo> <hi> [<units> ...]". The writer starts every section
// after its hundredth range with as many unwritten bytes as the section before it held (a
// buffer grown past its end), on the first line: what comes before the line's last byte that no
// map writes is left out. A line that is none of them is passed over.
void readLine(QStringView line, Mappings& out) {
    static const QRegularExpression form(QStringLiteral(
        "^<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[((?:\\s*<[0-9A-"
        "Fa-f]+>)*)\\s*\\])?$"));
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        const char16_t c = line[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\r') || c > 0x7E) {
            line = line.mid(i + 1);
            break;
        }
    }
    const QRegularExpressionMatch m = form.match(line.trimmed());
    if (!m.hasMatch())
        return;
    const uint first = m.capturedView(1).toUInt(nullptr, 16);
    out.width = int(m.capturedView(1).size());
    if (!m.hasCaptured(3) && !m.hasCaptured(4)) {
        out.add(first, unitsOf(m.capturedView(2)));
        return;
    }
    const uint last = m.capturedView(2).toUInt(nullptr, 16);
    if (last < first || last - first > 0xFFFF)
        return;
    if (m.hasCaptured(3)) {
        const Units start = unitsOf(m.capturedView(3));
        for (uint code = first; code <= last; ++code) {
            Units u = start;
            if (!u.isEmpty())
                u.last() = char16_t(u.last() + (code - first));
            out.add(code, u);
        }
        return;
    }
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>"));
    QList<Units> listed;
    for (QRegularExpressionMatchIterator it = token.globalMatch(m.capturedView(4)); it.hasNext();)
        listed << unitsOf(it.next().capturedView(1));
    if (listed.size() != qsizetype(last - first + 1))
        return;
    for (uint code = first; code <= last; ++code)
        out.add(code, listed[code - first]);
}

// The map of a font with its glyphs named by searchedCode; nullopt when nothing changes or it
// cannot be read.
std::optional<QByteArray> mendedMap(const QByteArray& map, const QString& baseFont) {
    static const QRegularExpression section(
        QStringLiteral("(\\d+)\\s*begin(bfchar|bfrange)(.*?)end\\2"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromLatin1(map);
    qsizetype head = -1, tail = -1;
    Mappings mappings;
    for (QRegularExpressionMatchIterator it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (head < 0)
            head = m.capturedStart();
        tail = m.capturedEnd();
        for (QStringView line : m.capturedView(3).split(QLatin1Char('\n')))
            readLine(line, mappings);
    }
    if (head < 0 || mappings.byCode.isEmpty())
        return std::nullopt;
    bool changed = false;
    for (Units& units : mappings.byCode) {
        const QList<uint> codes = QString::fromUtf16(units.constData(), units.size()).toUcs4();
        if (codes.size() != 1)
            continue;
        const char32_t searched = PdfTextLayer::searchedCode(baseFont, codes.first());
        if (searched == codes.first())
            continue;
        const QString replaced = QString::fromUcs4(&searched, 1);
        units = Units(replaced.utf16(), replaced.utf16() + replaced.size());
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    // Written again as single codes, at most 100 to a section.
    QByteArray out = map.left(head);
    int inSection = 0;
    QByteArray lines;
    const auto flush = [&] {
        out += QByteArray::number(inSection) + " beginbfchar\n" + lines + "endbfchar\n";
        lines.clear();
        inSection = 0;
    };
    for (auto it = mappings.byCode.cbegin(); it != mappings.byCode.cend(); ++it) {
        lines += '<' +
                 QByteArray::number(it.key(), 16).rightJustified(mappings.width, '0').toUpper() +
                 "> <" + hexOf(it.value()) + ">\n";
        if (++inSection == 100)
            flush();
    }
    if (inSection > 0)
        flush();
    out.chop(1);
    out += map.mid(tail);
    return out;
}

// ---- the file ----------------------------------------------------------------------------------

struct CrossReference {
    qsizetype position = -1;  // of "xref"
    qsizetype trailer = -1;   // of "trailer"
    qsizetype startxref = -1; // of "startxref"
    QList<qint64> offsets;    // by object number; -1 for the free entry 0
};

// The one cross-reference section of the file with every object in use, as Qt writes it.
std::optional<CrossReference> crossReferenceOf(const QByteArray& pdf) {
    CrossReference x;
    x.startxref = pdf.lastIndexOf("startxref");
    if (x.startxref < 0)
        return std::nullopt;
    qsizetype end = 0;
    const std::optional<qint64> position = numberAt(pdf, x.startxref + 9, end);
    if (!position || *position <= 0 || *position >= x.startxref ||
        !pdf.mid(*position).startsWith("xref"))
        return std::nullopt;
    x.position = *position;
    const std::optional<qint64> first = numberAt(pdf, x.position + 4, end);
    const std::optional<qint64> count = numberAt(pdf, end, end);
    if (!first || *first != 0 || !count || *count < 2)
        return std::nullopt;
    qsizetype at = end;
    for (qint64 i = 0; i < *count; ++i) {
        const std::optional<qint64> offset = numberAt(pdf, at, end);
        const std::optional<qint64> generation = numberAt(pdf, end, end);
        const qsizetype kind = skipSpaces(pdf, end);
        if (!offset || !generation || kind >= pdf.size())
            return std::nullopt;
        const char k = pdf.at(kind);
        if (i == 0 ? k != 'f'
                   : (k != 'n' || *generation != 0 || *offset <= 0 || *offset >= x.position))
            return std::nullopt;
        x.offsets << (i == 0 ? -1 : *offset);
        at = kind + 1;
    }
    x.trailer = skipSpaces(pdf, at);
    if (!pdf.mid(x.trailer).startsWith("trailer") || x.trailer > x.startxref)
        return std::nullopt;
    // An incremental update chains further sections: left as it is.
    if (pdf.mid(x.trailer, x.startxref - x.trailer).contains("/Prev"))
        return std::nullopt;
    return x;
}

// The object with its map mended, or nullopt when it needs nothing or is not a plain map.
std::optional<QByteArray> mendedObject(const QByteArray& object, const QString& baseFont) {
    const qsizetype dict = object.indexOf("<<");
    const qsizetype stream = object.indexOf("stream");
    if (dict < 0 || stream < dict)
        return std::nullopt;
    const QByteArray head = object.mid(dict, stream - dict);
    if (head.contains("/Filter"))
        return std::nullopt;
    const qsizetype key = head.indexOf("/Length");
    if (key < 0)
        return std::nullopt;
    qsizetype numberEnd = 0;
    const qsizetype digits = skipSpaces(head, key + 7);
    const std::optional<qint64> length = numberAt(head, digits, numberEnd);
    // An indirect length ("/Length 9 0 R") is not rewritten here.
    const qsizetype after = skipSpaces(head, numberEnd);
    if (!length || (after < head.size() && head.at(after) >= '0' && head.at(after) <= '9'))
        return std::nullopt;
    qsizetype contentStart = stream + 6;
    if (contentStart < object.size() && object.at(contentStart) == '\r')
        ++contentStart;
    if (contentStart >= object.size() || object.at(contentStart) != '\n')
        return std::nullopt;
    ++contentStart;
    const qsizetype contentEnd = contentStart + *length;
    if (contentEnd > object.size() ||
        !object.mid(skipSpaces(object, contentEnd)).startsWith("endstream"))
        return std::nullopt;
    const QByteArray map = object.mid(contentStart, *length);
    if (!map.contains("begincmap"))
        return std::nullopt;
    const std::optional<QByteArray> mended = mendedMap(map, baseFont);
    if (!mended)
        return std::nullopt;
    return object.left(dict + digits) + QByteArray::number(mended->size()) +
           object.mid(dict + numberEnd, contentStart - (dict + numberEnd)) + *mended +
           object.mid(contentEnd);
}

} // namespace

char32_t PdfTextLayer::searchedCode(const QString& baseFont, char32_t code) {
    // Latin text is never renamed: its glyphs are its own.
    if (code < 0x80)
        return code;
    const FontCodes& codes = fontCodes(baseFont);
    if (!codes.font.isValid()) {
        if (code >= 0x2F00 && code <= 0x2FD5) {
            const QString decomposition = QChar(char16_t(code)).decomposition();
            if (decomposition.size() == 1)
                return decomposition.at(0).unicode();
        }
        return code;
    }
    const quint32 glyph = codes.glyphOf(code);
    const auto best = codes.best.constFind(glyph);
    if (glyph == 0 || best == codes.best.constEnd() || best->second >= rankOf(code))
        return code;
    return best->first;
}

QByteArray PdfTextLayer::mended(const QByteArray& pdf) {
    const std::optional<CrossReference> x = crossReferenceOf(pdf);
    if (!x)
        return pdf;
    // The objects in file order, each running to the next one (the last to the table).
    QList<std::pair<qint64, int>> order;
    for (int n = 1; n < x->offsets.size(); ++n)
        order.append({x->offsets[n], n});
    std::sort(order.begin(), order.end());
    for (int i = 1; i < order.size(); ++i)
        if (order[i].first == order[i - 1].first)
            return pdf;
    const auto sliceOf = [&](int i) {
        const qint64 to = i + 1 < order.size() ? order[i + 1].first : x->position;
        return pdf.mid(order[i].first, to - order[i].first);
    };

    // The font of each map: the font dictionary that names it.
    QHash<int, QString> maps;
    static const QRegularExpression reference(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));
    for (int i = 0; i < order.size(); ++i) {
        const QByteArray object = sliceOf(i);
        if (!object.contains("/ToUnicode"))
            continue;
        const qsizetype stream = object.indexOf("stream");
        const QString dict = QString::fromLatin1(stream < 0 ? object : object.left(stream));
        const QRegularExpressionMatch font = baseFont.match(dict);
        const QRegularExpressionMatch map = reference.match(dict);
        if (font.hasMatch() && map.hasMatch())
            maps.insert(map.captured(1).toInt(), font.captured(1));
    }

    QHash<int, QByteArray> replaced;
    for (int i = 0; i < order.size(); ++i) {
        const int n = order[i].second;
        if (!maps.contains(n))
            continue;
        const QByteArray object = sliceOf(i);
        if (!object.startsWith(QByteArray::number(n) + " 0 obj"))
            continue;
        if (const std::optional<QByteArray> mended = mendedObject(object, maps.value(n)))
            replaced.insert(n, *mended);
    }
    if (replaced.isEmpty())
        return pdf;

    QByteArray out = pdf.left(order.first().first);
    QList<qint64> offsets(x->offsets.size(), -1);
    for (int i = 0; i < order.size(); ++i) {
        const int n = order[i].second;
        offsets[n] = out.size();
        out += replaced.contains(n) ? replaced.value(n) : sliceOf(i);
    }
    const qsizetype table = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size()) + "\n0000000000 65535 f \n";
    for (int n = 1; n < offsets.size(); ++n)
        out += QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    out += pdf.mid(x->trailer, x->startxref - x->trailer);
    out += "startxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

bool PdfTextLayer::mendFile(const QString& fileName) {
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray fixed = mended(pdf);
    if (fixed == pdf)
        return true;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(fixed) != fixed.size())
        return false;
    return out.commit();
}
