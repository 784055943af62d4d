/*
 * Builds the SQL text and the bind list for picking audited bills from one header table. Both
 * public queries start from common, which adds the department and partner limits, and then append
 * their own condition and the sort order. Placeholders and binds match by position, so a new
 * condition must add both at the same point.
 */
#include "trade/document/ReferenceBills.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"

namespace {

ReferenceQuery common(const ReferenceFilter& f) {
    // The table name is joined into the SQL text, where no bind can stand, so anything but a plain
    // identifier is refused first.
    if (!isPlainIdentifier(f.headerTable))
        throw DbError(QStringLiteral("无效的表名：") + f.headerTable);
    ReferenceQuery q;
    q.sql = QStringLiteral("select * from ") + f.headerTable + QStringLiteral(" where SH='T'");
    const QString dept = ReferenceDepartmentColumn(f.headerTable);
    if (f.department.isEmpty() || f.department == QLatin1String("%")) {
        q.sql += TFormDM::DeptFilter(dept, QStringLiteral("and"));
    } else {
        q.sql += QStringLiteral(" and ") + Dialect::like(dept);
        q.binds << Dialect::likeValue(f.department, Dialect::Match::Prefix);
    }
    if (!f.partner.isEmpty()) {
        q.sql += QStringLiteral(" and DWBM=?");
        q.binds << f.partner;
    }
    return q;
}

} // namespace

QString ReferenceDepartmentColumn(const QString& headerTable) {
    return headerTable.compare(QLatin1String("DBD_ZB"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("DCBMBM")
               : QStringLiteral("BMBM");
}

ReferenceQuery ReferenceListing(const ReferenceFilter& filter, const QDate& from, const QDate& to) {
    ReferenceQuery q = common(filter);
    // The end bind carries 23:59:59 so that bills with a time on the last day still fall inside
    // the range.
    q.sql += QStringLiteral(" and RQ between ? and ? order by RQ,ID");
    // The day alone starts the range: the embedded engine keeps a bill date as the day's text,
    // which sorts before that day's "00:00:00".
    q.binds << from.toString(QStringLiteral("yyyy-MM-dd"))
            << to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    return q;
}

ReferenceQuery ReferenceByNumber(const ReferenceFilter& filter, const QString& numberStart) {
    ReferenceQuery q = common(filter);
    q.sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("ID")) +
             QStringLiteral(" order by RQ,ID");
    q.binds << Dialect::likeValue(numberStart, Dialect::Match::Prefix);
    return q;
}
