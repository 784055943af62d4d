/*
 * Builds the select statements of the asset list and the change list, and reads the department
 * names. Both builders add a condition and its value in the same step, so the binds stand in the
 * order of their question marks; a new condition has to keep that pairing. textFilter has no
 * binds, so it quotes its value into the filter text itself.
 */
#include "hr/assets/AssetLists.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"

#include <QStringList>

namespace AssetLists {

Statement assetList(const AssetFilter& f) {
    QStringList where;
    Statement s;
    if (f.typeCode != QLatin1String("%")) {
        where << QStringLiteral("TypeCode=?");
        s.binds << f.typeCode;
    }
    if (f.useState != QStringLiteral("全部")) {
        where << QStringLiteral("UseState=?");
        s.binds << f.useState;
    }
    if (f.useDept != QStringLiteral("全部")) {
        where << QStringLiteral("UseDept=?");
        s.binds << f.useDept;
    }
    if (f.inRegister != f.retired) {
        where << QStringLiteral("InState=?");
        s.binds << (f.inRegister ? QStringLiteral("在册") : QStringLiteral("退役"));
    }
    s.sql = QStringLiteral("select * from FA_Info ");
    if (!where.isEmpty())
        s.sql += QStringLiteral("where ") + where.join(QStringLiteral(" and "));
    s.sql += QStringLiteral(" order by Code");
    return s;
}

Statement changeList(const ChangeFilter& f) {
    Statement s;
    // Whole days: a record dated on the last day is listed whatever time it carries.
    s.sql = QStringLiteral("select * from FA_Change where ChangeDate>=? and ChangeDate<?");
    // The end is exclusive: for 1 to 31 March the values are 1 March and 1 April, so a record of
    // 31 March at 23:59 still falls below the upper bound.
    s.binds << DateFormats::toText(f.from) << DateFormats::toText(f.to.addDays(1));
    if (f.typeCode != QLatin1String("%")) {
        s.sql += QStringLiteral(" and TypeCode=?");
        s.binds << f.typeCode;
    }
    if (f.unbooked)
        s.sql += QStringLiteral(" and (VoucherNumber='' or VoucherNumber is null)");
    s.sql += QStringLiteral(" order by ChangeDate,FaCode");
    return s;
}

QStringList topDepartments(Connection& conn) {
    QStringList names;
    conn.query(QStringLiteral("select MC from BM_BM where QY_FLAG=? and CC=0 order by BM"),
               {QStringLiteral("T")}, [&](QSqlQuery& q) {
                   while (q.next())
                       names << q.value(0).toString();
               });
    return names;
}

QString textFilter(const QString& text, const QStringList& fields) {
    if (text.isEmpty())
        return {};
    // The value is turned into a contains pattern first and quoted last, so the finished literal
    // can go into every field's condition.
    const QString pattern = sqlQuote(Dialect::likeValue(text, Dialect::Match::Contains));
    QStringList parts;
    for (const QString& f : fields)
        parts << Dialect::like(f, pattern);
    // Joined with "or", a row stays when one field matches; an empty field list gives an empty
    // filter.
    return parts.join(QStringLiteral(" or "));
}

} // namespace AssetLists
