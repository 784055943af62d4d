/*
 * Selects the sales bills due for a return visit or a re-check and records what was done about
 * them. ListQuery builds the statement, RecordVisit and CollectAndMark then change the loaded rows
 * in memory, and WriteRows stores them. For re-checks the marking is done by AdvanceRecheck, which
 * moves the due date on or ends the schedule, so a handled row leaves the due list.
 */
#include "frontdesk/Reminders.h"

#include "frontdesk/sms/SMS.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QDateTime>

namespace Reminders {

// FCCS is the index of the next period in FCZQ, and the trailing comma matters because its empty
// last part marks the end. With "7,30,90," FCCS 1 sets FCQZ to RQ plus 30 days and FCCS to 2; FCCS
// 3 meets the empty part and becomes 0. Periods count from the sale, not from the previous
// re-check.
bool AdvanceRecheck(Dataset& row) {
    const int k = row.value(QStringLiteral("FCCS")).toInt();
    if (k <= 0)
        return false;
    const QStringList periods = row.asString(QStringLiteral("FCZQ")).split(QLatin1Char(','));
    const int n = int(periods.size());
    if (n - 1 < k)
        return false;
    if (n == k + 1) {
        row.setValue(QStringLiteral("FCCS"), 0);
        return true;
    }
    bool ok = false;
    const int days = periods.at(k).trimmed().toInt(&ok);
    if (!ok)
        return false;
    const QDateTime sale = row.value(QStringLiteral("RQ")).toDateTime();
    row.setValue(QStringLiteral("FCCS"), k + 1);
    row.setValue(QStringLiteral("FCQZ"), QDateTime(sale.date().addDays(days), QTime(0, 0)));
    return true;
}

// Values must be added to binds in the order their question marks appear in the text; the list is
// emptied of earlier contents first.
QString ListQuery(Kind kind, const Filter& f, QVariantList& binds) {
    QString sql = QStringLiteral("select * from XSD_ZB where SH=?\n");
    binds = {QStringLiteral("T")};
    if (f.dept.isEmpty() || f.dept == QLatin1String("%")) {
        sql +=
            TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and")) + QLatin1Char('\n');
    } else {
        sql += QStringLiteral("and ") + Dialect::like(QStringLiteral("BMBM")) + QLatin1Char('\n');
        binds << Dialect::likeValue(f.dept, Dialect::Match::Prefix);
    }
    const QString endOfToday =
        f.today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    if (f.tab == 0) {
        if (kind == Kind::ReturnVisit) {
            sql += QStringLiteral("and HFZQ>0 and HFQZ<=? and (HFQK=? or HFQK is null)\n");
            binds << endOfToday << QString();
        } else {
            sql += QStringLiteral("and FCCS>0 and FCQZ<=?\n");
            binds << endOfToday;
        }
    } else {
        // A column name cannot be bound, so only these names may enter the statement; any other
        // falls back to RQ.
        static const QStringList allowed = {QStringLiteral("RQ"), QStringLiteral("HFQZ"),
                                            QStringLiteral("HFRQ"), QStringLiteral("FCQZ")};
        const QString column = allowed.contains(f.dateColumn) ? f.dateColumn : QStringLiteral("RQ");
        sql += QStringLiteral("and %1 between ? and ?\n").arg(column);
        binds << f.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
              << f.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    return sql + QStringLiteral("order by RQ desc,ID desc");
}

// The row is only posted to the dataset; WriteRows has to follow to store it.
void RecordVisit(Dataset& row, const QString& text, const QDate& today) {
    row.setValue(QStringLiteral("HFQK"), text);
    if (text.isEmpty())
        row.setValue(QStringLiteral("HFRQ"), QVariant());
    else if (row.value(QStringLiteral("HFRQ")).isNull() ||
             row.asString(QStringLiteral("HFRQ")).isEmpty())
        row.setValue(QStringLiteral("HFRQ"), QDateTime(today, QTime(0, 0)));
    row.post();
}

QStringList CollectAndMark(Kind kind, Dataset& rows, const QDate& today) {
    QStringList numbers;
    for (int r = 1; r <= rows.recordCount(); ++r) {
        rows.setRecNo(r);
        const QString mobile = FirstMobileNumber(rows.asString(QStringLiteral("LXDH")));
        if (mobile.isEmpty())
            continue;
        // Two bills with the same number give one message, yet both are marked. A row without a
        // mobile number is skipped and stays due.
        if (!numbers.contains(mobile))
            numbers << mobile;
        if (kind == Kind::ReturnVisit) {
            rows.setValue(QStringLiteral("HFQK"), QStringLiteral("已发回访短信"));
            rows.setValue(QStringLiteral("HFRQ"), QDateTime(today, QTime(0, 0)));
        } else {
            AdvanceRecheck(rows);
        }
        rows.post();
    }
    return numbers;
}

void WriteRows(Connection& conn, Dataset& rows) {
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    // The scope is inside the try block, so its rollback has already happened when the handler
    // drops the rows' changes.
    try {
        TransactionScope scope(conn);
        rows.applyUpdates();
        scope.commit();
    } catch (const DbError&) {
        rows.cancelUpdates();
        throw;
    }
}

} // namespace Reminders
