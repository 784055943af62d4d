/*
 * Reads one sheet of an .xlsx, .xls or text file into titles and rows of QVariants. readFirstSheet
 * picks a reader by the file suffix; the reader returns raw rows in which an invalid QVariant is
 * an empty cell, and the first raw row becomes the titles. For .xlsx the zip members are loaded
 * whole and scanned by XmlScan, the shared strings before the sheet whose cells refer to them. The
 * .xls reader goes through FreeXL, and csv and txt files through a quote-aware parser. Damaged
 * workbooks are reported as OfficeError.
 */
#include "platform/office/SheetReader.h"

#include "platform/office/TCovExcel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <charconv>
#include <freexl.h>
#include <memory>
#include <string_view>
#include <vector>
#include <zip.h>

namespace {

// ---- .xlsx ------------------------------------------------------------------------------------

QByteArray zipMember(zip_t* zip, const QString& name) {
    // Loads the whole member. A missing member and one that yields fewer bytes than its listed
    // size both give an empty array, so callers see no difference between them.
    zip_stat_t st;
    const QByteArray n = name.toUtf8();
    if (zip_stat(zip, n.constData(), 0, &st) != 0)
        return {};
    zip_file_t* f = zip_fopen(zip, n.constData(), 0);
    if (!f)
        return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return got == zip_int64_t(st.size) ? data : QByteArray();
}

// The part of the workbook's sheet named preferred (letter case ignored), else of its first
// sheet, by the workbook and its relations.
QString sheetPart(zip_t* zip, const QString& preferred) {
    QString relId;
    QXmlStreamReader book(zipMember(zip, QStringLiteral("xl/workbook.xml")));
    bool named = false;
    // relId takes the first id found and is replaced only by a sheet with the preferred name.
    // Without a match the loop runs to the end and the first sheet is used.
    while (!book.atEnd() && !named) {
        book.readNext();
        if (!book.isStartElement() || book.name() != u"sheet")
            continue;
        QString id;
        // name() leaves out the prefix, so r:id is found whatever prefix the file uses for it.
        for (const QXmlStreamAttribute& a : book.attributes())
            if (a.name() == u"id")
                id = a.value().toString();
        named = !preferred.isEmpty() && book.attributes()
                                                .value(QStringLiteral("name"))
                                                .compare(preferred, Qt::CaseInsensitive) == 0;
        if (relId.isEmpty() || named)
            relId = id;
        if (preferred.isEmpty())
            break;
    }
    QXmlStreamReader rels(zipMember(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd() && !relId.isEmpty()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship" &&
            rels.attributes().value(QStringLiteral("Id")) == relId) {
            QString target = rels.attributes().value(QStringLiteral("Target")).toString();
            // A target is absolute within the package or relative to xl/:
            // /xl/worksheets/sheet2.xml and worksheets/sheet2.xml both lead to the member
            // xl/worksheets/sheet2.xml.
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    // The customary name of the first sheet, tried when the workbook or its relations give no
    // answer. If that member is missing too, readXlsx reports it.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// A pull scanner for the workbook's own XML parts: elements by local name, attributes by their
// name as written, text with the predefined entities and character references decoded, the
// nesting checked. A sheet of many thousand cells reads several times faster than through a
// general reader; no DTD is read, so no entity of the file is ever expanded.
class XmlScan {
public:
    // Eof also follows a failure, so a caller must ask failed() after its loop before it uses the
    // result.
    enum Token { Start, End, Text, Eof };

    explicit XmlScan(QByteArray data) : data_(std::move(data)) {
        // UTF-16 is converted to UTF-8 so that the scanner can compare single bytes.
        if (data_.startsWith("\xFF\xFE") || data_.startsWith("\xFE\xFF")) {
            QStringDecoder decoder(QStringDecoder::Utf16);
            data_ = QString(decoder(data_)).toUtf8();
        } else if (data_.startsWith("\xEF\xBB\xBF")) {
            data_.remove(0, 3);
        }
        // Set after the conversion, which replaces the buffer. The views kept by the scanner point
        // into data_, so it must not change from here on.
        p_ = data_.constData();
        end_ = p_ + data_.size();
    }

    bool failed() const { return failed_; }

    // The local name of the element just started or ended.
    bool is(std::string_view localName) const { return name_ == localName; }

    Token next() {
        // A self-closing element is reported as Start and then, here, as End, so callers see the
        // same pair as for separate tags.
        if (pendingEnd_) {
            pendingEnd_ = false;
            return End;
        }
        while (!failed_ && p_ < end_) {
            // Text runs to the next tag or the end of the data. It is kept raw and decoded only if
            // elementText wants it, so blanks between elements cost no decoding.
            if (*p_ != '<') {
                const char* start = p_;
                p_ = find(p_, "<");
                text_ = {start, size_t(p_ - start)};
                cdata_ = false;
                return Text;
            }
            const std::string_view rest(p_, size_t(end_ - p_));
            if (rest.starts_with("<?")) {
                skipPast("?>");
            } else if (rest.starts_with("<!--")) {
                skipPast("-->");
            } else if (rest.starts_with("<![CDATA[")) {
                // CDATA content is literal: cdata_ makes elementText leave an ampersand as it
                // stands. The 9 skips the opening mark, and find answers end_ when the closing one
                // is missing.
                const char* start = p_ + 9;
                const char* close = find(start, "]]>");
                text_ = {start, size_t(close - start)};
                cdata_ = true;
                p_ = close == end_ ? fail() : close + 3;
                return failed_ ? Eof : Text;
            } else if (rest.starts_with("<!")) {
                skipPast(">");
            } else if (rest.starts_with("</")) {
                const char* close = find(p_, ">");
                if (close == end_)
                    return fail(), Eof;
                setName(p_ + 2, close);
                p_ = close + 1;
                // Nesting is checked with the name as written, so an element opened as x:c cannot
                // be closed as c.
                if (open_.empty() || open_.back() != qualified_)
                    return fail(), Eof;
                open_.pop_back();
                return End;
            } else {
                return startTag();
            }
        }
        if (!open_.empty())
            fail(); // the document ends inside an element
        return Eof;
    }

    // The value of the current start tag's attribute of that name, decoded; empty when missing.
    QString attribute(std::string_view name) const {
        // Walks the raw attribute text at each call and decodes only the matching value. attrs_
        // belongs to the latest start tag, so attributes must be read before the scan moves on to
        // another one. Names include their prefix: r does not match x:r.
        const char* p = attrs_.data();
        const char* end = p + attrs_.size();
        while (p < end) {
            while (p < end && isSpace(*p))
                ++p;
            const char* n = p;
            while (p < end && *p != '=' && !isSpace(*p))
                ++p;
            const std::string_view attrName(n, size_t(p - n));
            while (p < end && *p != '"' && *p != '\'')
                ++p;
            if (p >= end)
                break;
            const char quote = *p++;
            const char* v = p;
            while (p < end && *p != quote)
                ++p;
            if (attrName == name)
                return decode({v, size_t(p - v)});
            ++p;
        }
        return {};
    }

    // The text of the element just started, up to its end; an element inside it is an error.
    QString elementText() {
        QString out;
        // Joins text and CDATA pieces; comments between them are passed over by next(). The
        // closing End is consumed here, so the caller's own loop never sees it.
        for (;;) {
            switch (next()) {
            case Text:
                out += cdata_ ? QString::fromUtf8(text_.data(), qsizetype(text_.size()))
                              : decode(text_);
                break;
            case End:
                return out;
            default:
                fail();
                return out;
            }
        }
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    const char* find(const char* from, std::string_view what) const {
        const std::string_view hay(from, size_t(end_ - from));
        const size_t at = hay.find(what);
        return at == std::string_view::npos ? end_ : from + at;
    }

    const char* fail() {
        // Moving p_ to end_ leaves nothing to scan. The returned end_ lets callers assign the
        // result to p_ in a conditional expression.
        failed_ = true;
        p_ = end_;
        return end_;
    }

    void skipPast(std::string_view close) {
        const char* at = find(p_, close);
        p_ = at == end_ ? fail() : at + close.size();
    }

    void setName(const char* from, const char* to) {
        // From x:row, qualified_ becomes x:row for the nesting check and name_ becomes row for
        // is().
        const char* e = from;
        while (e < to && !isSpace(*e) && *e != '/' && *e != '>')
            ++e;
        qualified_ = {from, size_t(e - from)};
        const size_t colon = qualified_.find(':');
        name_ = colon == std::string_view::npos ? qualified_ : qualified_.substr(colon + 1);
    }

    Token startTag() {
        const char* p = p_ + 1;
        char quote = 0;
        // An attribute value may contain the closing angle bracket, so the tag ends at the first
        // one outside quotes. quote holds the quote character that is open, or 0.
        while (p < end_ && (quote || *p != '>')) {
            if (quote && *p == quote)
                quote = 0;
            else if (!quote && (*p == '"' || *p == '\''))
                quote = *p;
            ++p;
        }
        if (p >= end_)
            return fail(), Eof;
        // p stands on the closing bracket, so the character before it tells whether the element
        // closes itself; attrs_ then leaves that slash out.
        const bool empty = p[-1] == '/';
        setName(p_ + 1, p);
        if (qualified_.empty())
            return fail(), Eof;
        const char* attrs = qualified_.data() + qualified_.size();
        attrs_ = {attrs, size_t((empty ? p - 1 : p) - attrs)};
        p_ = p + 1;
        if (empty)
            pendingEnd_ = true;
        else
            open_.push_back(qualified_);
        return Start;
    }

    // Text with its references replaced and its line ends made single newlines.
    QString decode(std::string_view raw) const {
        // Without an ampersand or carriage return there is nothing to replace, and the bytes are
        // converted directly.
        if (raw.find_first_of("&\r") == std::string_view::npos)
            return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        QByteArray out;
        out.reserve(qsizetype(raw.size()));
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\r') {
                out += '\n';
                if (i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
                continue;
            }
            if (c != '&') {
                out += c;
                continue;
            }
            const size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos) {
                failed_ = true;
                break;
            }
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            i = semi;
            if (ref == "lt")
                out += '<';
            else if (ref == "gt")
                out += '>';
            else if (ref == "amp")
                out += '&';
            else if (ref == "quot")
                out += '"';
            else if (ref == "apos")
                out += '\'';
            else if (ref.starts_with('#')) {
                // Both #65 and #x41 give code 65, the letter A; the offset of 1 or 2 skips the
                // mark in front of the digits.
                const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
                bool ok = false;
                const uint code =
                    QByteArray(ref.data() + (hex ? 2 : 1), qsizetype(ref.size() - (hex ? 2 : 1)))
                        .toUInt(&ok, hex ? 16 : 10);
                // 0x10FFFF is the last Unicode code point. Zero, larger codes and digits that do
                // not parse make the whole part fail.
                if (!ok || code == 0 || code > 0x10FFFF) {
                    failed_ = true;
                    break;
                }
                const char32_t ch = code;
                out += QString::fromUcs4(&ch, 1).toUtf8();
            } else {
                failed_ = true; // an entity no DTD of ours declares
                break;
            }
        }
        return QString::fromUtf8(out);
    }

    QByteArray data_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::string_view qualified_, name_, attrs_, text_;
    // Qualified names of the elements still open, innermost last. Anything left at the end of the
    // data means a truncated part.
    std::vector<std::string_view> open_;
    bool cdata_ = false;
    bool pendingEnd_ = false;
    // Mutable because the const decode must be able to report a bad reference. It leaves p_ alone;
    // next() stops when it sees the flag.
    mutable bool failed_ = false;
};

const QString kUnreadable = QStringLiteral("无法识别的Excel文件格式");

// Cells refer to these strings by position, so each si adds one entry, even when it is empty. A
// formatted string has several t elements, which are joined. A workbook without this member gives
// an empty list and no error.
QStringList sharedStrings(zip_t* zip) {
    QStringList out;
    XmlScan xml(zipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    int depthInRun = 0;
    for (XmlScan::Token t = xml.next(); t != XmlScan::Eof; t = xml.next()) {
        if (t == XmlScan::Start) {
            if (xml.is("si")) {
                inItem = true;
                current.clear();
            } else if (xml.is("rPh")) {
                ++depthInRun; // phonetic hints are not part of the text
            } else if (inItem && depthInRun == 0 && xml.is("t")) {
                current += xml.elementText();
            }
        } else if (t == XmlScan::End) {
            if (xml.is("si")) {
                inItem = false;
                out << current;
            } else if (xml.is("rPh")) {
                --depthInRun;
            }
        }
    }
    if (xml.failed())
        throw OfficeError(kUnreadable);
    return out;
}

// A number cell's text: plain ASCII digits parsed directly, anything else as Qt reads it.
double cellNumber(const QString& text) {
    char buf[64];
    if (text.size() < qsizetype(sizeof buf)) {
        qsizetype n = 0;
        for (const QChar c : text) {
            if (c.unicode() > 127)
                return text.toDouble();
            buf[n++] = char(c.unicode());
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(buf, buf + n, value);
        // Requires the whole text to be consumed; otherwise 12abc would be read as 12.
        if (ec == std::errc() && end == buf + n)
            return value;
    }
    return text.toDouble();
}

int columnOfRef(QStringView ref) {
    // Reads the letters as a base 26 number with A as 1, then makes it zero-based: AB12 gives 1 *
    // 26 + 2 - 1 = 27. Without letters the result is -1, and readXlsx drops such a cell.
    int col = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

int rowOfRef(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    // AB12 gives row 11. Without a valid number toInt answers 0, so the result is -1.
    return ref.mid(i).toInt() - 1;
}

// toLastRow: every row up to the last one that holds a cell, a missing row read as empty;
// otherwise the rows up to the first missing one.
QList<QVariantList> readXlsx(const QString& fileName, bool toLastRow, const QString& preferred) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!zip)
        throw OfficeError(kUnreadable);
    QStringList strings;
    QByteArray sheet;
    {
        // Closed however the reading ends: a damaged part throws.
        const std::unique_ptr<zip_t, decltype(&zip_close)> open(zip, &zip_close);
        // The strings and the sheet are copied into memory here, so the archive can be closed
        // before the sheet is scanned.
        strings = sharedStrings(zip);
        sheet = zipMember(zip, sheetPart(zip, preferred));
    }
    if (sheet.isEmpty())
        throw OfficeError(QStringLiteral("找不到第1个工作表"));
    // Keyed by zero-based row number because a sheet may leave rows out. An entry appears only
    // once a cell of that row has a value.
    QMap<int, QVariantList> rows;
    XmlScan xml(sheet);
    int row = -1;
    int col = -1;
    QString type;
    QVariant value;
    bool inCell = false;
    for (XmlScan::Token t = xml.next(); t != XmlScan::Eof; t = xml.next()) {
        if (t == XmlScan::Start) {
            if (xml.is("row")) {
                const QString r = xml.attribute("r");
                // References are optional. Without one, a row follows the previous row and a cell
                // the previous cell; resetting col to -1 puts the first such cell in column 0.
                row = r.isEmpty() ? row + 1 : r.toInt() - 1;
                col = -1;
            } else if (xml.is("c")) {
                const QString ref = xml.attribute("r");
                col = ref.isEmpty() ? col + 1 : columnOfRef(ref);
                // A cell's own reference overrides the number taken from its row element.
                if (!ref.isEmpty())
                    row = rowOfRef(ref);
                type = xml.attribute("t");
                // Stays invalid unless a v or t element follows, so a cell that carries only
                // formatting is skipped at its end.
                value = QVariant();
                inCell = true;
            } else if (inCell && xml.is("v")) {
                const QString v = xml.elementText();
                // Type s is an index into the shared strings, and one outside the list gives an
                // empty string. Types str and e keep their text as written, b becomes T or F, and
                // everything else, including a missing type, is read as a number.
                if (type == QLatin1String("s"))
                    value = strings.value(v.toInt());
                else if (type == QLatin1String("str") || type == QLatin1String("e"))
                    value = v;
                else if (type == QLatin1String("b"))
                    value = v == QLatin1String("1") ? QStringLiteral("T") : QStringLiteral("F");
                else
                    value = cellNumber(v);
            } else if (inCell && xml.is("t")) {
                value = value.toString() + xml.elementText(); // inline text
            }
        } else if (t == XmlScan::End && xml.is("c")) {
            inCell = false;
            if (row >= 0 && col >= 0 && value.isValid()) {
                QVariantList& cells = rows[row];
                // Columns may be skipped, so gaps are filled with invalid values: a first value in
                // column 3 makes a list of four entries.
                while (cells.size() <= col)
                    cells.append(QVariant());
                cells[col] = value;
            }
        }
    }
    if (xml.failed())
        throw OfficeError(kUnreadable);
    QList<QVariantList> out;
    // With rows 0, 1 and 4 present, toLastRow gives five rows, 2 and 3 being empty; otherwise last
    // is -1 and the loop stops after two. In that second case a missing row 0 means no rows at
    // all.
    const int last = toLastRow && !rows.isEmpty() ? rows.lastKey() : -1;
    for (int r = 0; rows.contains(r) || r <= last; ++r)
        out.append(rows.value(r));
    return out;
}

// ---- .xls -------------------------------------------------------------------------------------

// The worksheet named preferred (letter case ignored), else the first: its index.
unsigned short xlsSheet(const void* handle, const QString& preferred) {
    unsigned int count = 0;
    // Index 0 is the answer whenever there is no match: no name asked for, no sheet count
    // available, or no sheet of that name.
    if (preferred.isEmpty() ||
        freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return 0;
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK && name &&
            QString::fromUtf8(name).compare(preferred, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

QList<QVariantList> readXls(const QString& fileName, const QString& preferred) {
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK)
        throw OfficeError(kUnreadable);
    // Closes the handle on each way out after a successful open, including the exception below.
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int rows = 0;
    unsigned short cols = 0;
    // FreeXL reads dimensions and cells from the active worksheet, so the selection has to come
    // first.
    if (freexl_select_active_worksheet(handle, xlsSheet(handle, preferred)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        throw OfficeError(QStringLiteral("找不到第1个工作表"));
    QList<QVariantList> out;
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList cells;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            // Stays invalid for an empty cell or one that cannot be read, but is still appended,
            // so each row has cols entries.
            QVariant v;
            if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    // Made a double so that whole numbers have the same type here as those
                    // cellNumber returns for .xlsx.
                    v = double(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    v = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // FreeXL delivers dates and times as formatted text, so they are read from
                // text_value like strings.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    v = QString::fromUtf8(cell.value.text_value);
                    break;
                default:
                    break;
                }
            }
            cells.append(v);
        }
        out.append(cells);
    }
    return out;
}

// ---- .csv -------------------------------------------------------------------------------------

QString decodeText(const QByteArray& bytes) {
    // UTF-8 goes first because its byte rules are strict and Chinese text in GB18030 seldom
    // satisfies them. hasError is meaningful only after the bytes have been decoded.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid())
        return gbk(bytes);
    return QString::fromLocal8Bit(bytes);
}

QList<QVariantList> readCsv(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw OfficeError(f.errorString());
    QString text = decodeText(f.readAll());
    // A mark left in place would become part of the first title, and a search for that title would
    // miss it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QVariantList> out;
    QVariantList row;
    QString cell;
    // True inside quotes, where commas and line ends belong to the cell.
    bool quoted = false;
    // Set by a quote or a comma, so a line holding just an empty pair of quotes is a row with one
    // empty cell and not a blank line.
    bool any = false;
    // Every cell stays text: "010001" is a code, not the number 10001.
    const auto endCell = [&] {
        row.append(cell.isEmpty() ? QVariant() : QVariant(cell));
        cell.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted cell stand for one; a single quote ends the
                // quoted part.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            endCell();
            any = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // CR LF is one line end; if the LF were not skipped, it would add an empty row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !cell.isEmpty()) {
                endCell();
                out.append(row);
            } else {
                // Blank lines are kept as empty rows so that readFirstSheet can decide whether
                // they end the data.
                out.append(QVariantList());
            }
            row.clear();
            any = false;
        } else {
            cell += ch;
        }
    }
    // Picks up a last line without a line end. After a final line end nothing is pending, and no
    // extra row appears.
    if (any || !cell.isEmpty()) {
        endCell();
        out.append(row);
    }
    return out;
}

bool emptyRow(const QVariantList& row) {
    // Text made of blanks counts as empty, and so does a row without cells.
    for (const QVariant& v : row)
        if (v.isValid() && !v.toString().trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

int Sheet::column(const QString& title) const {
    const QString t = title.trimmed();
    // Of several equal titles the first one wins.
    for (int i = 0; i < titles.size(); ++i)
        if (titles.at(i).trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Sheet readFirstSheet(const QString& fileName, const SheetReadMode& mode) {
    if (!QFileInfo(fileName).isFile())
        throw OfficeError(QStringLiteral("[数据源文件]不存在！"));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QList<QVariantList> raw;
    // Suffixes other than csv, txt and xls are tried as .xlsx, so a file of another kind fails
    // there with OfficeError.
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        raw = readCsv(fileName);
    else if (suffix == QLatin1String("xls"))
        raw = readXls(fileName, mode.preferredSheet);
    else
        raw = readXlsx(fileName, mode.keepEmptyRows, mode.preferredSheet);
    Sheet sheet;
    if (raw.isEmpty())
        return sheet;
    for (const QVariant& v : raw.first())
        sheet.titles << v.toString().trimmed();
    // Only trailing empty titles go. One between others must stay, because a title and its cells
    // share the same index.
    while (!sheet.titles.isEmpty() && sheet.titles.last().isEmpty())
        sheet.titles.removeLast();
    int last = int(raw.size()) - 1;
    // Suppose row 1 is filled, 2 blank, 3 filled and 4 blank. With keepEmptyRows the result is
    // rows 1 to 3; without it reading stops at the first blank row and gives row 1 alone. Row 0
    // holds the titles and is never cut.
    if (mode.keepEmptyRows)
        while (last > 0 && emptyRow(raw.at(last)))
            --last;
    for (int r = 1; r <= last; ++r) {
        if (emptyRow(raw.at(r)) && !mode.keepEmptyRows)
            break;
        QVariantList cells = raw.at(r);
        // Short rows are filled up so that an index from Sheet::column is valid in each row.
        // Longer rows keep their extra cells.
        while (cells.size() < sheet.titles.size())
            cells.append(QVariant());
        sheet.rows.append(cells);
    }
    return sheet;
}
