/*
 * Builds one select over JZPZ_ZB and opens it on the caller's dataset; each optional filter
 * appends its condition and its bind together, so placeholders and values stay in the same order.
 */
#include "ledger/vouchers/VoucherList.h"

namespace VoucherList {

void open(Connection& conn, Dataset& list, const QDate& from, const QDate& to, const QString& word,
          AuditState state) {
    QString sql = QStringLiteral("select * from JZPZ_ZB where RQ between ? and ?");
    QVariantList binds{from, to};
    if (!word.isEmpty()) {
        sql += QStringLiteral(" and PZZ=?");
        binds << word;
    }
    if (state != AuditState::All) {
        sql += QStringLiteral(" and SH=?");
        binds << (state == AuditState::Audited ? QStringLiteral("T") : QStringLiteral("F"));
    }
    list.setConnection(&conn);
    list.open(sql + QStringLiteral(" order by RQ,ID"), binds);
}

} // namespace VoucherList
