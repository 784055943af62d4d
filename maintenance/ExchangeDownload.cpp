/*
 * Copies rows from a source connection into a target by reading them into ExchangeRows first and
 * writing them in a target transaction afterwards. Base tables are replaced whole, while price
 * adjustments are merged by ID so that bills the target holds stay untouched. The download runs
 * the tables one by one and then the adjustments, and each stage treats failure differently: skip
 * the table, stop the download, or only warn.
 */
#include "maintenance/ExchangeDownload.h"

#include "maintenance/ExchangeRows.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QDateTime>
#include <QSet>

namespace ExchangeDownload {

namespace {

void counted(const Log& log, const QString& name, int n) {
    // An empty std::function throws when called, so log is tested first. A count of zero writes no
    // line.
    if (n > 0 && log) {
        log(name + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 条"));
        log(QString());
    }
}

// The rows are in memory before the delete, so a failing source read cannot leave the table empty.
// Zero rows read do empty it.
int replaceRows(Connection& target, const QString& table, const ExchangeRows& rows) {
    TransactionScope tx(target);
    target.run(QStringLiteral("delete from %1").arg(table));
    const int n = rows.appendAll(target, table);
    tx.commit();
    return n;
}

} // namespace

int replaceTable(Connection& source, Connection& target, const QString& table,
                 const QString& condition) {
    // The name is spliced into the SQL and so is checked first. condition is appended directly and
    // must bring its own leading space and "where".
    requirePlainIdentifier(table);
    return replaceRows(
        target, table,
        ExchangeRows::read(source, QStringLiteral("select * from %1").arg(table) + condition));
}

int addPriceAdjustments(Connection& source, Connection& target, const QDate& from,
                        const QDate& to) {
    QString sql = QStringLiteral("select * from TJD_ZB where SH='T'");
    QVariantList binds;
    // Without a valid from, bills of any date are taken and to is not looked at.
    if (from.isValid()) {
        sql += QStringLiteral(" and RQ between ? and ?");
        // The end is the last second of the day, so with to = 10 May a bill stamped 10 May 16:20
        // is still included.
        binds << from << QDateTime(to, QTime(23, 59, 59));
    }
    const ExchangeRows bills =
        ExchangeRows::read(source, sql + QStringLiteral(" order by ID"), binds);
    TransactionScope tx(target);
    // The embedded engine's write lock first, so the reads below are not overtaken.
    WriteFirst(target, QStringLiteral("TJD_ZB"));
    QStringList ids;
    for (int r = 0; r < bills.size(); ++r)
        ids << bills.text(r, QStringLiteral("ID"));
    // IDs the target already has. Those bills are neither updated nor given lines again.
    QSet<QString> held;
    // The IDs are bound in runs of 500, which keeps the number of parameters in one statement
    // bounded.
    ForEachBoundRun(ids, 500, [&](const QString& marks, const QVariantList& b) {
        const ExchangeRows found = ExchangeRows::read(
            target, QStringLiteral("select ID from TJD_ZB where ID in (%1)").arg(marks), b);
        for (int r = 0; r < found.size(); ++r)
            held.insert(found.text(r, QStringLiteral("ID")));
    });
    QList<int> fresh;
    QStringList freshIds;
    for (int r = 0; r < bills.size(); ++r)
        if (!held.contains(ids.at(r))) {
            fresh << r;
            freshIds << ids.at(r);
        }
    bills.appendTo(target, QStringLiteral("TJD_ZB"), fresh);
    // Lines are fetched only for the bills just added and are written in the same transaction, so
    // a failure here also takes back the headers.
    ForEachBoundRun(freshIds, 500, [&](const QString& marks, const QVariantList& b) {
        ExchangeRows::read(source,
                           QStringLiteral("select * from TJD_MX where ID in (%1)").arg(marks), b)
            .appendAll(target, QStringLiteral("TJD_MX"));
    });
    tx.commit();
    return int(fresh.size());
}

void download(Connection& headOffice, Connection& store, const QList<ExchangeTable>& tables,
              bool withPriceAdjustments, const QDate& today, const Log& log,
              QStringList* warnings) {
    for (const ExchangeTable& t : tables) {
        requirePlainIdentifier(t.TableName);
        ExchangeRows rows;
        try {
            QString condition;
            // The column is looked up in head office's dictionary because the filter is applied to
            // head office's table.
            if (headOffice
                    .scalar(QStringLiteral("select count(*) from GG_TB_MX where TableName=? and "
                                           "MC='BMBM'"),
                            {t.TableName})
                    .toInt() > 0) {
                condition = TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("where"));
                // This condition matches no row. Going on would read zero rows and replaceRows
                // would then empty the store's table, so the table is skipped instead.
                if (condition.contains(QLatin1String(" 1=2 "))) {
                    if (log) {
                        log(t.DisplayName + QStringLiteral(": 当前操作员没有部门权限，未下载"));
                        log(QString());
                    }
                    continue;
                }
            }
            rows = ExchangeRows::read(
                headOffice, QStringLiteral("select * from %1").arg(t.TableName) + condition);
        } catch (const DbError& e) {
            if (log) {
                log(t.DisplayName + QStringLiteral(": 读取总店数据失败，未下载。原因：") +
                    e.text());
                log(QString());
            }
            continue;
        }
        // Kept apart from the read above: a failed read skips one table, but a failed write to the
        // store ends the whole download.
        try {
            counted(log, t.DisplayName, replaceRows(store, t.TableName, rows));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("下载") + t.DisplayName + QStringLiteral("失败！原因：") +
                          e.text());
        }
    }
    if (!withPriceAdjustments)
        return;
    try {
        // With today = 10 May this covers 3 May through 10 May, both days included.
        counted(log, QStringLiteral("调价(促销)单"),
                addPriceAdjustments(headOffice, store, today.addDays(-7), today));
    } catch (const DbError& e) {
        if (warnings)
            *warnings << QStringLiteral("下载调价(促销)单失败！原因：") + e.text();
    }
}

} // namespace ExchangeDownload
