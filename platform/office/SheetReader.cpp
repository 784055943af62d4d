#include "platform/office/SheetReader.h"

#include "platform/office/TCovExcel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <freexl.h>
#include <zip.h>

namespace {

// ---- .xlsx ------------------------------------------------------------------------------------

QByteArray zipMember(zip_t* zip, const QString& name) {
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
    while (!book.atEnd() && !named) {
        book.readNext();
        if (!book.isStartElement() || book.name() != u"sheet")
            continue;
        QString id;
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
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QStringList sharedStrings(zip_t* zip) {
    QStringList out;
    QXmlStreamReader xml(zipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    int depthInRun = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == u"rPh") {
                ++depthInRun; // phonetic hints are not part of the text
            } else if (inItem && depthInRun == 0 && xml.name() == u"t") {
                current += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"si") {
                inItem = false;
                out << current;
            } else if (xml.name() == u"rPh") {
                --depthInRun;
            }
        }
    }
    return out;
}

int columnOfRef(QStringView ref) {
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
    return ref.mid(i).toInt() - 1;
}

// toLastRow: every row up to the last one that holds a cell, a missing row read as empty;
// otherwise the rows up to the first missing one.
QList<QVariantList> readXlsx(const QString& fileName, bool toLastRow, const QString& preferred) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!zip)
        throw OfficeError(QStringLiteral("无法识别的Excel文件格式"));
    const QStringList strings = sharedStrings(zip);
    const QByteArray sheet = zipMember(zip, sheetPart(zip, preferred));
    zip_close(zip);
    if (sheet.isEmpty())
        throw OfficeError(QStringLiteral("找不到第1个工作表"));
    QMap<int, QVariantList> rows;
    QXmlStreamReader xml(sheet);
    int row = -1;
    int col = -1;
    QString type;
    QVariant value;
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"row") {
                const QString r = xml.attributes().value(QStringLiteral("r")).toString();
                row = r.isEmpty() ? row + 1 : r.toInt() - 1;
                col = -1;
            } else if (xml.name() == u"c") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringView ref = attributes.value(QLatin1String("r"));
                col = ref.isEmpty() ? col + 1 : columnOfRef(ref);
                if (!ref.isEmpty())
                    row = rowOfRef(ref);
                type = attributes.value(QLatin1String("t")).toString();
                value = QVariant();
                inCell = true;
            } else if (inCell && xml.name() == u"v") {
                const QString v = xml.readElementText();
                if (type == QLatin1String("s"))
                    value = strings.value(v.toInt());
                else if (type == QLatin1String("str") || type == QLatin1String("e"))
                    value = v;
                else if (type == QLatin1String("b"))
                    value = v == QLatin1String("1") ? QStringLiteral("T") : QStringLiteral("F");
                else
                    value = v.toDouble();
            } else if (inCell && xml.name() == u"t") {
                value = value.toString() + xml.readElementText(); // inline text
            }
        } else if (xml.isEndElement() && xml.name() == u"c") {
            inCell = false;
            if (row >= 0 && col >= 0 && value.isValid()) {
                QVariantList& cells = rows[row];
                while (cells.size() <= col)
                    cells.append(QVariant());
                cells[col] = value;
            }
        }
    }
    if (xml.hasError())
        throw OfficeError(xml.errorString());
    QList<QVariantList> out;
    const int last = toLastRow && !rows.isEmpty() ? rows.lastKey() : -1;
    for (int r = 0; rows.contains(r) || r <= last; ++r)
        out.append(rows.value(r));
    return out;
}

// ---- .xls -------------------------------------------------------------------------------------

// The worksheet named preferred (letter case ignored), else the first: its index.
unsigned short xlsSheet(const void* handle, const QString& preferred) {
    unsigned int count = 0;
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
        throw OfficeError(QStringLiteral("无法识别的Excel文件格式"));
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, xlsSheet(handle, preferred)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        throw OfficeError(QStringLiteral("找不到第1个工作表"));
    QList<QVariantList> out;
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList cells;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            QVariant v;
            if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    v = double(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    v = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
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
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QVariantList> out;
    QVariantList row;
    QString cell;
    bool quoted = false;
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
            if (ch == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !cell.isEmpty()) {
                endCell();
                out.append(row);
            } else {
                out.append(QVariantList());
            }
            row.clear();
            any = false;
        } else {
            cell += ch;
        }
    }
    if (any || !cell.isEmpty()) {
        endCell();
        out.append(row);
    }
    return out;
}

bool emptyRow(const QVariantList& row) {
    for (const QVariant& v : row)
        if (v.isValid() && !v.toString().trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

int Sheet::column(const QString& title) const {
    const QString t = title.trimmed();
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
    while (!sheet.titles.isEmpty() && sheet.titles.last().isEmpty())
        sheet.titles.removeLast();
    int last = int(raw.size()) - 1;
    if (mode.keepEmptyRows)
        while (last > 0 && emptyRow(raw.at(last)))
            --last;
    for (int r = 1; r <= last; ++r) {
        if (emptyRow(raw.at(r)) && !mode.keepEmptyRows)
            break;
        QVariantList cells = raw.at(r);
        while (cells.size() < sheet.titles.size())
            cells.append(QVariant());
        sheet.rows.append(cells);
    }
    return sheet;
}
