/*
 * Parses the index list of a dictionary folder into table, column and name records, accepting only
 * plain identifiers for them. ReadIndexLines gives up the whole file at the first bad line, while
 * ContainsIndexName reads the shipped folder once, swallows that error and answers its look-ups
 * from the kept list.
 */
#include "shell/business/IndexLines.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlQuote.h"

#include <QDir>
#include <QFile>

QString DictionaryFolder() {
    return QDir(ProgramFolder::resourcesPath()).filePath(QStringLiteral("dictionary"));
}

QList<IndexLine> ReadIndexLines(const QString& folder) {
    QFile file(folder + QStringLiteral("/Indexes.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<IndexLine> out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        IndexLine index;
        if (parts.size() >= 2)
            index.columns = parts.at(1).split(QLatin1Char(','));
        // The fourth word sets the use: "contains" needs exactly one column, "prefix" takes a
        // list. Any other fourth word leaves both flags false, so the line fails the check below.
        index.contains = parts.size() == 4 && parts.at(3) == QLatin1String("contains") &&
                         index.columns.size() == 1;
        index.prefix = parts.size() == 4 && parts.at(3) == QLatin1String("prefix");
        bool ok = (parts.size() == 2 && index.columns.size() == 1) ||
                  ((parts.size() == 3 || index.contains || index.prefix) &&
                   isPlainIdentifier(parts.at(2)));
        ok = ok && isPlainIdentifier(parts.at(0));
        for (const QString& c : std::as_const(index.columns))
            ok = ok && isPlainIdentifier(c);
        // i counts blank and comment lines too, so i + 1 is the line number an editor shows.
        if (!ok)
            throw DbError(
                QStringLiteral("索引文件%1：第%2行的索引无效").arg(file.fileName()).arg(i + 1));
        index.table = parts.at(0);
        // With two words the check above has proved exactly one column, so first() exists.
        index.name = QStringLiteral("INDEX_%1_%2")
                         .arg(index.table, parts.size() >= 3 ? parts.at(2) : index.columns.first());
        out << index;
    }
    return out;
}

QString ContainsIndexName(const QString& table, const QString& column) {
    // Filled by the first call and kept while the program runs; a file changed later is not
    // noticed.
    static const QList<IndexLine> shipped = [] {
        QList<IndexLine> contains;
        try {
            for (const IndexLine& index : ReadIndexLines(DictionaryFolder()))
                if (index.contains)
                    contains << index;
        } catch (const DbError&) {
            // A damaged file makes no index either: the searches read the table.
        }
        return contains;
    }();
    for (const IndexLine& index : shipped)
        if (index.table.compare(table, Qt::CaseInsensitive) == 0 &&
            index.columns.first().compare(column, Qt::CaseInsensitive) == 0)
            return index.name;
    return QString();
}
