/*
 * Reads the pay items and ties them to numbered sheet columns by their order within their kind.
 * Since stored months depend on those positions, ChangeRefusal() compares positions before and
 * after an edit, and MonthsHoldRows() supplies the flag that decides whether they matter.
 */
#include "hr/payroll/PayItems.h"

#include <QHash>

namespace PayItems {

QList<PayItem> Load(Connection& conn) {
    QList<PayItem> items;
    // KCXM must be exactly T to make a deduction, while a SHOW that is null or anything but F
    // leaves the item shown.
    conn.query(QStringLiteral("select XH,XM,KCXM,SHOW from GZ_XM order by XH"), {},
               [&](QSqlQuery& q) {
                   while (q.next())
                       items.append({q.value(0).toInt(), q.value(1).toString(),
                                     q.value(2).toString() == QLatin1String("T"),
                                     q.value(3).toString() != QLatin1String("F")});
               });
    return items;
}

QList<PayItem> OfKind(const QList<PayItem>& items, bool deduction) {
    QList<PayItem> out;
    for (const PayItem& i : items)
        if (i.deduction == deduction)
            out.append(i);
    return out;
}

QString Column(bool deduction, int position) {
    return (deduction ? QStringLiteral("K") : QStringLiteral("F")) + QString::number(position);
}

QString ChangeRefusal(const QList<PayItem>& stored, const QList<EditedItem>& edited,
                      bool monthsHoldRows) {
    int earnings = 0, deductions = 0;
    for (const EditedItem& e : edited)
        ++(e.deduction ? deductions : earnings);
    // The column limit holds even while no month has rows.
    if (earnings > kEarningsColumns || deductions > kDeductionColumns)
        return QStringLiteral("工资项目超出允许的数量！");
    if (!monthsHoldRows)
        return {};
    // Position of every item within its kind, stored and edited.
    QHash<int, QPair<bool, int>> was;
    // Stored items of kinds earning, deduction, earning become F1, K1 and F2.
    int f = 0, k = 0;
    for (const PayItem& s : stored)
        was.insert(s.xh, {s.deduction, s.deduction ? ++k : ++f});
    QHash<int, QPair<bool, int>> now;
    f = 0;
    k = 0;
    for (const EditedItem& e : edited) {
        // An added row takes up a position though it gets no entry in now; put first among the
        // earnings, it turns the old F1 into F2 and the comparison below refuses.
        const int position = e.deduction ? ++k : ++f;
        if (!e.originalXh.isNull())
            now.insert(e.originalXh.toInt(), {e.deduction, position});
    }
    // Positions start at 1, so the default position 0 of a deleted item matches no stored entry.
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (now.value(it.key(), {false, 0}) != it.value())
            return QStringLiteral("已有工资数据，不能删除工资项目或调整其顺序！");
    return {};
}

bool MonthsHoldRows(Connection& conn) {
    return conn.scalar(conn.dialect().limit(QStringLiteral("select 1 from GZ_MX"), 1)).isValid();
}

} // namespace PayItems
