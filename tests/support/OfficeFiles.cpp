/*
 * Reads back .xlsx and PDF files so that tests can check their content. The worksheet functions
 * unpack one XML part with zipEntry and stream through it until the wanted cell or row turns up. A
 * cell holds just indexes into two other parts, so xlsxCell resolves its text through
 * sharedStrings and its number format through styleFormats. Nothing is cached: each call opens the
 * archive again.
 */
#include "tests/support/OfficeFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <zip.h>

// Gives an empty string when the archive can't be opened or has no such entry. The XML readers
// built on it then meet no elements, and their callers see a cell not found or a height of 0.
QString zipEntry(const QString& archive, const char* name) {
    int error = 0;
    zip_t* zip = zip_open(archive.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(zip, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(zip, name, 0)) {
            // The size in the entry's stat is the unpacked one, so the buffer takes the whole
            // content in one read.
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return QString::fromUtf8(data);
}

QString pdfText(const QString& pdf) {
    QProcess p;
    // The final "-" sends the text to standard output instead of a file, and -layout keeps columns
    // side by side as on the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {

// Keeps one string per si element, empty ones too, because cells refer to these texts by position.
QStringList sharedStrings(const QString& xlsx) {
    QStringList out;
    QXmlStreamReader xml(zipEntry(xlsx, "xl/sharedStrings.xml"));
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (xml.isEndElement() && xml.name() == u"si") {
            inItem = false;
            out << current;
        } else if (inItem && xml.isStartElement() && xml.name() == u"t") {
            // Text with mixed formatting is split over several t elements in one si, so "ab" and
            // "cd" are joined to "abcd".
            current += xml.readElementText();
        }
    }
    return out;
}

// The format code of each cell style (cellXfs), in order.
QStringList styleFormats(const QString& xlsx) {
    // Built-in formats are known by number alone and have no numFmt element in the file, so the
    // codes looked up here have to be listed.
    static const QHash<int, QString> builtIn{
        {0, QStringLiteral("General")},  {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},     {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")}, {49, QStringLiteral("@")}};
    QHash<int, QString> custom;
    QStringList out;
    QXmlStreamReader xml(zipEntry(xlsx, "xl/styles.xml"));
    // Other parts of the style sheet, such as cellStyleXfs, hold xf elements too. Counting them
    // would shift the positions that a cell's style number refers to.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt") {
            // A code stored as yyyy\-mm\-dd becomes yyyy-mm-dd.
            QString code = xml.attributes().value(QLatin1String("formatCode")).toString();
            custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                          code.remove(u'\\'));
        } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf") {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // The file's own formats come first, then the built-in ones. An id in neither comes
            // out as its number, so 14 gives "14".
            out << custom.value(id, builtIn.value(id, QString::number(id)));
        }
    }
    return out;
}

} // namespace

XlsxCell xlsxCell(const QString& xlsx, const QString& ref) {
    XlsxCell cell;
    QXmlStreamReader xml(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"c" ||
            xml.attributes().value(QLatin1String("r")) != ref)
            continue;
        cell.found = true;
        cell.type = xml.attributes().value(QLatin1String("t")).toString();
        // The t attribute is optional and its default is a number.
        if (cell.type.isEmpty())
            cell.type = QStringLiteral("n");
        // A cell without an s attribute gives 0 here, which is the first style.
        const int style = xml.attributes().value(QLatin1String("s")).toInt();
        // Walks just the children of this cell and ends at its closing tag. Others, such as a
        // formula, are skipped whole so that their content isn't taken for the value.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                cell.value = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        // For shared text the value read so far is a zero-based index: "3" stands for the fourth
        // string. An index past the end gives an empty text.
        if (cell.type == u"s")
            cell.value = sharedStrings(xlsx).value(cell.value.toInt());
        cell.format = styleFormats(xlsx).value(style);
        break;
    }
    return cell;
}

// A row that is absent and a row without an ht attribute both give 0.
double xlsxRowHeight(const QString& xlsx, int row) {
    QXmlStreamReader xml(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row" &&
            xml.attributes().value(QLatin1String("r")).toInt() == row)
            return xml.attributes().value(QLatin1String("ht")).toDouble();
    }
    return 0;
}
