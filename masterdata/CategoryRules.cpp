/*
 * Collects the codes of a category and everything below it from BM_SPLB and turns that set into a
 * SQL condition on a product's category column. The delete check and the push-down both select
 * products through this condition, so they agree on what belongs to a category. The set is read
 * from the database again on each call; nothing is cached here. pushDown builds all its statements
 * from the dataset first and only then runs them in one transaction.
 */
#include "masterdata/CategoryRules.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"

namespace CategoryRules {

// Walks the tree level by level with one query per level. If 01 has children 0101 and 0102, and
// 0101 has child 010101, three queries run (the last finds nothing) and the result is 01, 0101,
// 0102, 010101.
QStringList scope(Connection& db, const QString& code) {
    QStringList all{code};
    QStringList level{code};
    while (!level.isEmpty()) {
        // One placeholder per code, in step with binds. The loop condition guarantees at least
        // one, so the list in the brackets cannot be empty.
        QStringList marks(level.size(), QStringLiteral("?"));
        QVariantList binds;
        for (const QString& c : std::as_const(level))
            binds << c;
        QSqlQuery q = db.exec(QStringLiteral("select BM from BM_SPLB where FL in (") +
                                  marks.join(QLatin1Char(',')) + QStringLiteral(") order by BM"),
                              binds);
        level.clear();
        while (q.next()) {
            const QString child = q.value(0).toString();
            // A row that names itself or an ancestor as parent must not loop.
            if (!all.contains(child)) {
                all << child;
                level << child;
            }
        }
    }
    return all;
}

// The field name is joined into the SQL text, hence the identifier check. The scope includes the
// code itself, so the condition has at least one value.
QString scopeCondition(Connection& db, const QString& code, const QString& field) {
    requirePlainIdentifier(field);
    QStringList quoted;
    for (const QString& c : scope(db, code))
        quoted << sqlQuote(c);
    return field + QStringLiteral(" in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString deleteRefusal(Connection& db, const QString& code) {
    if (db.scalar(db.dialect().limit(QStringLiteral("select 1 from BM_SPLB where FL=?"), 1), {code})
            .isValid())
        return QStringLiteral("请先删除该类别的下级类别！");
    // Once the first query has found no child, the scope is just the code itself, so this looks at
    // products filed directly in the category.
    if (db.scalar(db.dialect().limit(QStringLiteral("select 1 from BM_SP where ") +
                                         scopeCondition(db, code, QStringLiteral("LB")),
                                     1))
            .isValid())
        return QStringLiteral("请先删除该商品类别所属的商品资料！");
    return QString();
}

const QStringList& pushedColumns() {
    static const QStringList columns = {
        QStringLiteral("FD_PFJ"), QStringLiteral("FD_LSJ"), QStringLiteral("FD_HYJ"),
        QStringLiteral("FD1"),    QStringLiteral("FD2"),    QStringLiteral("FD3"),
        QStringLiteral("FD4"),    QStringLiteral("FD5"),    QStringLiteral("TCL_LR"),
        QStringLiteral("TCL_JE"), QStringLiteral("TCL_SL"), QStringLiteral("JFGZ")};
    return columns;
}

void pushDown(Connection& db, Dataset& categories) {
    if (!categories.isOpen() || categories.isEmpty())
        return;
    const int here = categories.bookmark();
    struct Update {
        QString sql;
        QVariantList binds;
    };
    QList<Update> updates;
    // Order decides overlaps: the update of an earlier row runs later and wins. With row 1 = 01
    // (FD1 5) and row 2 = 0101 (FD1 7), products of 0101 get 7 first and end with 5.
    for (int recNo = categories.recordCount(); recNo >= 1; --recNo) {
        categories.setRecNo(recNo);
        QStringList sets;
        QVariantList binds;
        for (const QString& column : pushedColumns()) {
            const QVariant v = categories.value(column);
            // A blank column stays out of the statement, so products keep their own value; a 0 is
            // not blank and is pushed.
            if (v.isNull() || v.toString().trimmed().isEmpty())
                continue;
            sets << column + QStringLiteral("=?");
            binds << (column == QLatin1String("JFGZ") ? QVariant(v.toString())
                                                      : QVariant(v.toDouble()));
        }
        const QString code = categories.asString(QStringLiteral("BM"));
        // Without a column to set the statement would be invalid SQL.
        if (sets.isEmpty() || code.isEmpty())
            continue;
        // The scope condition carries its values as literals, so binds holds just the values of
        // the set list, in the same order.
        updates.append({QStringLiteral("update BM_SP set ") + sets.join(QLatin1Char(',')) +
                            QStringLiteral(" where ") +
                            scopeCondition(db, code, QStringLiteral("LB")),
                        binds});
    }
    // The cursor goes back before the first write, so a failing update also finds it restored.
    categories.gotoBookmark(here);
    TransactionScope transaction(db);
    for (const Update& u : std::as_const(updates))
        db.exec(u.sql, u.binds);
    transaction.commit();
}

} // namespace CategoryRules
