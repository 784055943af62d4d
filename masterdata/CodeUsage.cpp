/*
 * Tells whether a master code is still referred to, so that it must not be deleted. Plain code
 * columns are put to CodeInUse first; then, for each permission-list column, the dictionary names
 * the tables that have it and each one is searched for the quoted code. The first hit ends the
 * search.
 */
#include "masterdata/CodeUsage.h"

#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

namespace {

// LIKE pattern matching the quoted code anywhere in a list.
QString listPattern(const QString& code) {
    // The quotes are part of the pattern, so only a whole entry matches: '01' is not found in a
    // list holding just '0101'.
    return Dialect::likeValue(QLatin1Char('\'') + code + QLatin1Char('\''),
                              Dialect::Match::Contains);
}

} // namespace

bool CodeUsage::inUse(const QString& code) const {
    for (const QString& column : columns)
        if (CodeInUse(column, code, caption))
            return true;
    Connection& db = TFormDM::Instance().MainConnection;
    for (const QString& list : rightsLists) {
        requirePlainIdentifier(list);
        QSqlQuery tables = db.exec(
            QStringLiteral("select distinct GG_TB_MX.TableName, GG_TB_ZB.DisplayName from GG_TB_MX "
                           "left join GG_TB_ZB on GG_TB_ZB.TableName=GG_TB_MX.TableName "
                           "where upper(GG_TB_MX.MC)=upper(?) order by GG_TB_MX.TableName"),
            {list});
        // The table names are read out completely before the searches start on the same
        // connection.
        QList<QPair<QString, QString>> found;
        while (tables.next())
            found.append({tables.value(0).toString(), tables.value(1).toString()});
        for (const auto& [table, display] : found) {
            // The name comes from dictionary data and is joined into the SQL text, so it must be a
            // plain identifier; a listed table that does not exist is skipped.
            if (!isPlainIdentifier(table) || !db.tableExists(table))
                continue;
            const QVariant hit =
                db.scalar(db.dialect().limit(QStringLiteral("select 1 from ") + table +
                                                 QStringLiteral(" where ") + Dialect::like(list),
                                             1),
                          {listPattern(code)});
            if (!hit.isValid())
                continue;
            // The left join gives no display name for a table without a GG_TB_ZB row; the table
            // name then stands in.
            Prompt::instance().message(nullptr,
                                       QStringLiteral("该[") + caption + QStringLiteral("]在[") +
                                           (display.isEmpty() ? table : display) +
                                           QStringLiteral("]中已使用，不能删除！"),
                                       QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
            return true;
        }
    }
    return false;
}
