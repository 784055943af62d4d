/*
 * Writes data of the open set into an exchange file, either whole base tables or a period's
 * audited documents with their lines. Both exports follow one path: refuse a bad path, read the
 * data dictionary, open the writer, create each table from its dictionary definition, append the
 * rows and finish the file. A table has to be created before rows go in, and finish comes last, so
 * an error on the way leaves without reaching it.
 */
#include "maintenance/ExchangeExport.h"

#include "maintenance/ExchangeFile.h"
#include "maintenance/ExchangeRows.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/accountsets/DataDictionary.h"
#include "shell/datamodule/DMForm.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

namespace ExchangeExport {

namespace {

// Brings its leading space and two placeholders, so it follows directly after "where" and each use
// binds the start and then the end of the period.
const QString kAudited = QStringLiteral(" RQ between ? and ? and SH='T'");

void counted(const Log& log, const QString& name, int n) {
    if (n > 0 && log) {
        log(name + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 条"));
        log(QString());
    }
}

// The file's tables are built from the set's dictionary, so a table without an entry there stops
// the export with its name in the message.
const DictionaryTable& tableOf(const DataDictionary& dict, const QString& name) {
    const DictionaryTable* t = dict.table(name);
    if (!t)
        throw DbError(QStringLiteral("创建") + name +
                      QStringLiteral("失败！原因：数据字典中没有该表。"));
    return *t;
}

// A table already in the file is left as it is, so callers need not track what they have created.
void create(ExchangeFile::Writer& file, const DataDictionary& dict, const QString& name) {
    if (!file.hasTable(name))
        file.createTable(tableOf(dict, name));
}

// Rows of table whose ID is one of ids, appended to the file's table of the same name.
int copyById(Connection& set, ExchangeFile::Writer& file, const QString& table,
             const QStringList& ids) {
    // The name becomes part of the SQL text, where it cannot be bound, so it is checked before the
    // first read.
    requirePlainIdentifier(table);
    int n = 0;
    // The IDs are bound in runs of 500 and the rows of each run are appended at once, so memory
    // holds one run rather than all the lines.
    ForEachBoundRun(ids, 500, [&](const QString& marks, const QVariantList& binds) {
        n += ExchangeRows::read(
                 set, QStringLiteral("select * from %1 where ID in (%2)").arg(table, marks), binds)
                 .appendAll(file.db(), table);
    });
    return n;
}

// Keeps the order of rows, one ID for each, with duplicates left in.
QStringList idsOf(const ExchangeRows& rows) {
    QStringList ids;
    for (int r = 0; r < rows.size(); ++r)
        ids << rows.text(r, QStringLiteral("ID"));
    return ids;
}

} // namespace

void baseData(Connection& set, const QString& path, const QList<ExchangeTable>& tables,
              bool withPriceAdjustments, const QDate& today, const Log& log) {
    // Tested before the dictionary is read and the writer opened, so a refused path costs no work.
    const QString refusal = ExchangeFile::exportPathRefusal(path);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    const DataDictionary dict =
        DataDictionary::readFrom(set, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    ExchangeFile::Writer file(path, ExchangeFile::BaseData, AccountSetName);
    // Base tables are copied whole, without a date or department condition.
    for (const ExchangeTable& t : tables) {
        requirePlainIdentifier(t.TableName);
        create(file, dict, t.TableName);
        counted(log, t.DisplayName,
                ExchangeRows::read(set, QStringLiteral("select * from %1").arg(t.TableName))
                    .appendAll(file.db(), t.TableName));
    }
    if (withPriceAdjustments) {
        create(file, dict, QStringLiteral("TJD_ZB"));
        create(file, dict, QStringLiteral("TJD_MX"));
        // Audited bills from seven days before today up to the last second of today: for 10 May, 3
        // May 00:00:00 to 10 May 23:59:59.
        const ExchangeRows bills =
            ExchangeRows::read(set,
                               QStringLiteral("select * from TJD_ZB where") + kAudited +
                                   QStringLiteral(" order by ID"),
                               {today.addDays(-7), QDateTime(today, QTime(23, 59, 59))});
        bills.appendAll(file.db(), QStringLiteral("TJD_ZB"));
        // The lines are looked up by the IDs just read rather than by a second date query, so they
        // belong to exactly the bills copied above.
        copyById(set, file, QStringLiteral("TJD_MX"), idsOf(bills));
        // Counts bills, not their lines.
        counted(log, QStringLiteral("调价(促销)单"), bills.size());
    }
    file.finish();
}

void storeData(Connection& set, const QString& path, const QList<ExchangeTable>& tables,
               const QDate& from, const QDate& to, bool withPartners, double fraction,
               const Log& log) {
    const QString refusal = ExchangeFile::exportPathRefusal(path);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    const DataDictionary dict =
        DataDictionary::readFrom(set, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    ExchangeFile::Writer file(path, ExchangeFile::StoreData, AccountSetName);
    // One pair of bounds serves every query below, whichever date column it tests. The end is the
    // last second of to, so the whole day belongs to the period.
    const QVariantList range{from, QDateTime(to, QTime(23, 59, 59))};
    for (const ExchangeTable& t : tables) {
        const QString& T = t.TableName;
        requirePlainIdentifier(T);
        create(file, dict, T);
        // Line and settlement tables are created even when no document is chosen, so the file then
        // holds them empty.
        if (t.linesTravel())
            create(file, dict, t.lineTable());
        if (t.settlementTravels())
            create(file, dict, t.settlementTable());
        int n = 0; // the first n headers by date and number; 0 takes all
        if (fraction < 1) {
            // The count uses the same condition and bounds as the selection below, so the fraction
            // applies to audited documents of the period only.
            const int all =
                set.scalar(QStringLiteral("select count(*) from %1 where").arg(T) + kAudited, range)
                    .toInt();
            // Cut down, not rounded: a fraction of 0.5 of 7 documents gives 3.5 and so 3. A
            // fraction of 1 or more skips the count and leaves n at 0.
            n = int(std::trunc(fraction * all));
        }
        // Builds the selection for the headers and again for the line subquery, so both must pick
        // the same documents. When n limits the rows the order is therefore forced, with ID
        // settling equal dates; otherwise the subquery could take other documents than the
        // headers. Without a limit the order has no effect inside "in (...)" and is left out.
        auto chosen = [&](const QString& what, bool ordered) {
            const QString select =
                QStringLiteral("select %1 from %2 where").arg(what, T) + kAudited +
                (ordered || n > 0 ? QStringLiteral(" order by RQ,ID") : QString());
            return n > 0 ? set.dialect().limit(select, n) : select;
        };
        // The headers are asked for in order in either case, so they are appended by date and
        // number.
        const ExchangeRows headers =
            ExchangeRows::read(set, chosen(QStringLiteral("*"), true), range);
        headers.appendAll(file.db(), T);
        // Each line table in one read, its rows found through the headers' own index.
        QStringList lineTables;
        if (t.linesTravel())
            lineTables << t.lineTable();
        if (t.settlementTravels())
            lineTables << t.settlementTable();
        for (const QString& lines : lineTables) {
            // These names come from the table's own methods, not from the name checked above, so
            // they need their own check.
            requirePlainIdentifier(lines);
            // The two placeholders lie inside the subquery and the outer select has none, so range
            // fits here unchanged.
            ExchangeRows::read(set,
                               QStringLiteral("select * from %1 where ID in (").arg(lines) +
                                   chosen(QStringLiteral("ID"), false) + QLatin1Char(')'),
                               range)
                .appendAll(file.db(), lines);
        }
        counted(log, t.DisplayName, headers.size());
    }
    // Partners are chosen by DJRQ and cards by FKRQ within the same period. Neither the audit flag
    // nor the fraction applies to them.
    if (withPartners) {
        create(file, dict, QStringLiteral("BM_WLDW"));
        counted(log, QStringLiteral("往来单位"),
                ExchangeRows::read(set,
                                   QStringLiteral("select * from BM_WLDW where DJRQ between "
                                                  "? and ?"),
                                   range)
                    .appendAll(file.db(), QStringLiteral("BM_WLDW")));
        create(file, dict, QStringLiteral("HY_CARD"));
        counted(log, QStringLiteral("会员卡"),
                ExchangeRows::read(set,
                                   QStringLiteral("select * from HY_CARD where FKRQ between "
                                                  "? and ?"),
                                   range)
                    .appendAll(file.db(), QStringLiteral("HY_CARD")));
    }
    file.finish();
}

} // namespace ExchangeExport
