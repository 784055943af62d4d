/*
 * Reads how a bill was settled and which vouchers it was booked into, querying the database anew
 * on each call. Tables are probed before they are queried, so an absent one gives an empty result
 * instead of an SQL error. Settlement steps from the different tables are merged and sorted in
 * memory, then totalled. For voucher lines only the query text is returned; the caller binds the
 * voucher's ID to its placeholder and runs it.
 */
#include "trade/document/BillRecords.h"

#include <QSqlQuery>
#include <algorithm>

QList<SettlementStep> SettlementHistory(Connection& conn, const QString& kind,
                                        const QString& billNo, const QDate& billDate,
                                        double paidWithBill) {
    QList<SettlementStep> steps;
    // For the kinds in this list paidWithBill is ignored and also stays out of the total.
    if (!QStringLiteral("DHD,XDD,SKD,FKD").contains(kind))
        steps << SettlementStep{0,  billDate, QStringLiteral("现结算"), QString(), paidWithBill,
                                {}, {}};
    const struct {
        const char* table;
        int sort;
        const char* caption;
    } sources[] = {{"SKD", 1, "收款单"}, {"FKD", 2, "付款单"}, {"HXD", 3, "核销单"}};
    for (const auto& s : sources) {
        const QString t = QLatin1String(s.table);
        if (!conn.tableExists(t + QStringLiteral("_ZB")) ||
            !conn.tableExists(t + QStringLiteral("_MX")))
            continue;
        // The amount comes from the matching line, not the document's header, so a receipt that
        // covers several bills counts here only with the part for this one. Two lines for the same
        // bill give two steps.
        QSqlQuery q = conn.exec(
            QStringLiteral(
                "select Z.ID,Z.RQ,Z.JBRMC,Z.BZ,M.XJS from %1_ZB Z join %1_MX M on M.ID=Z.ID "
                "where Z.SH='T' and M.DJLX=? and M.DJID=?")
                .arg(t),
            {kind, billNo});
        while (q.next())
            steps << SettlementStep{s.sort,
                                    QDate::fromString(q.value(1).toString().left(10), Qt::ISODate),
                                    QString::fromUtf8(s.caption),
                                    q.value(0).toString(),
                                    q.value(4).toDouble(),
                                    q.value(2).toString(),
                                    q.value(3).toString()};
    }
    // Lines of one document tie on all three keys; the stable sort keeps them in the order the
    // query returned.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const SettlementStep& a, const SettlementStep& b) {
                         if (a.date != b.date)
                             return a.date < b.date;
                         if (a.sort != b.sort)
                             return a.sort < b.sort;
                         return a.id < b.id;
                     });
    double total = 0;
    for (const SettlementStep& s : std::as_const(steps))
        total += s.amount;
    // Appended after sorting, because its empty date and sort of -1 would otherwise carry it to
    // the top.
    steps << SettlementStep{-1, {}, QStringLiteral("合  计"), {}, total, {}, {}};
    return steps;
}

QStringList VoucherIds(Connection& conn, const QString& pzh) {
    QStringList ids;
    // A blank number is turned away before the query, which could otherwise match vouchers stored
    // with an empty PZH.
    if (pzh.trimmed().isEmpty() || !conn.tableExists(QStringLiteral("JZPZ_ZB")))
        return ids;
    QSqlQuery q = conn.exec(QStringLiteral("select ID from JZPZ_ZB where PZH=?"), {pzh});
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

QString VoucherLinesSql(Connection& conn) {
    if (!conn.tableExists(QStringLiteral("JZPZ_MX")))
        return {};
    return QStringLiteral("select ZY,KMBM,KMQC,JFJE,DFJE from JZPZ_MX where ID=? order by XH");
}
