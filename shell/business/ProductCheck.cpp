/*
 * Builds a plain-text report from queries on one connection. The dictionary GG_TB_MX first names
 * the tables listed with an SPBM column; each is searched for codes that BM_SP lacks, and BM_SP
 * itself is then searched for shared barcodes. Both parts add to one list of lines that is joined
 * at the end, so no findings give an empty text.
 */
#include "shell/business/ProductCheck.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlQuote.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

bool hasColumn(const Connection& conn, const QString& table, const QString& column) {
    const QStringList columns = conn.columns(table);
    for (const QString& c : columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString ProductCheck::run(const Progress& progress) {
    QStringList lines;
    QStringList tables;
    {
        QSqlQuery q = conn_.exec(
            QStringLiteral("select distinct TableName from GG_TB_MX where MC=? order by TableName"),
            {QStringLiteral("SPBM")});
        while (q.next())
            tables << q.value(0).toString().trimmed();
    }
    if (progress)
        progress(0, int(tables.size()));
    int step = 0;
    for (const QString& table : tables) {
        // Counted before the name is judged, so a skipped table still moves the progress on and
        // the last call reports step n of n.
        ++step;
        // Names come from the dictionary; anything else never reaches the statement.
        if (isPlainIdentifier(table) && conn_.tableExists(table)) {
            // With the name column, distinct works on code and name together: code 100 stored
            // under two names gives two lines.
            const bool named = hasColumn(conn_, table, QStringLiteral("SPMC"));
            QSqlQuery q = conn_.exec(QStringLiteral("select distinct SPBM") +
                                     (named ? QStringLiteral(",SPMC") : QString()) +
                                     QStringLiteral(" from ") + table +
                                     QStringLiteral(" where SPBM not in (select BM from BM_SP)"));
            QStringList found;
            while (q.next()) {
                QString line = QStringLiteral("商品编码：") + q.value(0).toString();
                if (named)
                    line += QStringLiteral(" 商品名称：") + q.value(1).toString();
                found << line;
            }
            // Ends this result before the caption query runs on the same connection; the lines in
            // found are already copies.
            q.finish();
            if (!found.isEmpty()) {
                const QString caption =
                    conn_
                        .scalar(QStringLiteral("select DisplayName from GG_TB_ZB where "
                                               "TableName=?"),
                                {table})
                        .toString();
                // The empty string puts a blank line before each section, so a report with
                // findings begins with a line break.
                lines << QString()
                      << QStringLiteral("=>在[") + caption +
                             QStringLiteral("]有，在[商品编码表]不存在的商品：")
                      << found;
            }
        }
        if (progress)
            progress(step, int(tables.size()));
    }
    // An empty barcode is no barcode: such products do not share one.
    QSqlQuery q = conn_.exec(QStringLiteral(
        "select BM,MC,T.TM from BM_SP inner join (select TM,count(*) as SL from BM_SP "
        "where TM is not null and TM<>'' group by TM having(count(*))>1) T on BM_SP.TM=T.TM "
        "order by T.TM,BM"));
    // The inner select keeps barcodes carried by two or more rows and the join brings back their
    // products; sorting by barcode keeps the sharers together.
    bool first = true;
    while (q.next()) {
        if (first) {
            lines << QString() << QStringLiteral("=>在[商品编码表]中[条码]重复的商品：");
            first = false;
        }
        lines << QStringLiteral("商品编码：") + q.value(0).toString() +
                     QStringLiteral("  商品名称：") + q.value(1).toString() +
                     QStringLiteral("  商品条码：") + q.value(2).toString();
    }
    return lines.join(QLatin1Char('\n'));
}
