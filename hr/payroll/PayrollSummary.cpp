/*
 * Sums the net pay SFGZ of one year's audited months with two read-only queries: one turns the
 * twelve months into columns per employee, the other lists the header total of each month, and
 * both round through DecimalRounding::money.
 */
#include "hr/payroll/PayrollSummary.h"

#include "shell/datamodule/DecimalRounding.h"

namespace PayrollSummary {

QList<EmployeeRow> PerEmployee(Connection& conn, const QString& year) {
    // Each month's sum compares the month text whole, so month 1 never takes 11 or 12.
    QString sql = QStringLiteral("select M.BM,M.MC");
    QVariantList binds;
    // Each pass adds one placeholder and one bind, so months 1 to 12 come first, then the year and
    // "T": 14 binds in the order of the question marks.
    for (int m = 1; m <= 12; ++m) {
        sql += QStringLiteral(",sum(case when M.YF=? then M.SFGZ else 0 end)");
        binds << QString::number(m);
    }
    sql += QStringLiteral(",sum(M.SFGZ) from GZ_ZB Z,GZ_MX M where Z.ND=M.ND and Z.YF=M.YF and "
                          "Z.ND=? and Z.SH=? group by M.BM,M.MC order by M.BM,M.MC");
    binds << year << QStringLiteral("T");
    QList<EmployeeRow> out;
    conn.query(sql, binds, [&](QSqlQuery& q) {
        while (q.next()) {
            EmployeeRow r;
            r.code = q.value(0).toString();
            r.name = q.value(1).toString();
            // Columns 0 and 1 are code and name, so index 0 reads column 2, index 11 column 13,
            // and the total follows in 14.
            for (int m = 0; m < 12; ++m)
                r.months[size_t(m)] = DecimalRounding::money(q.value(2 + m).toDouble());
            r.total = DecimalRounding::money(q.value(14).toDouble());
            out.append(r);
        }
    });
    return out;
}

QList<MonthRow> PerMonth(Connection& conn, const QString& year) {
    QList<MonthRow> out;
    conn.query(
        QStringLiteral("select YF,ZJE from GZ_ZB where ND=? and SH=? order by YF"),
        {year, QStringLiteral("T")}, [&](QSqlQuery& q) {
            while (q.next())
                out.append({q.value(0).toString(), DecimalRounding::money(q.value(1).toDouble())});
        });
    return out;
}

} // namespace PayrollSummary
