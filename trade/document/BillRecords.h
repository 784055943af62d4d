#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What the record windows of a bill read: how its amount was settled and the vouchers it was
// booked into. Both read only.

// One row of the settlement history: SORT 0 paid with the bill, 1 receipt, 2 payment,
// 3 write-off; the total row has sort -1.
struct SettlementStep {
    int sort = 0;
    QDate date;
    QString kind; // "现结算", "收款单", "付款单", "核销单", "合  计"
    QString id;
    double amount = 0;
    QString handler;
    QString memo;
};

// The settlement history of a bill of kind (bill code) and number: "现结算" with XJS for kinds
// that settle at once, every line of an audited receipt, payment or write-off that settles it,
// ordered by date, sort and number, and the total row last. Settlement tables that the account
// set does not have yet list nothing.
QList<SettlementStep> SettlementHistory(Connection& conn, const QString& kind,
                                        const QString& billNo, const QDate& billDate,
                                        double paidWithBill);

// The identifiers of the vouchers booked under a voucher number; none for an empty number or
// while the account set has no ledger.
QStringList VoucherIds(Connection& conn, const QString& pzh);
// The ledger's voucher-line query of one voucher, "" without a ledger.
QString VoucherLinesSql(Connection& conn);
