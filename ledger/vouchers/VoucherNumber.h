#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

// Numbers of the vouchers the makers write (generation 9, month-end 8, payroll 3, asset change
// 4, depreciation 5): yymmdd of the date, the last four characters of the operator code, the
// series digit and a five-digit serial after the highest PZH of that prefix. A maker that books
// several vouchers in one run reads the highest once and counts on from it.
class VoucherSerial {
public:
    // Reads the highest serial of the prefix on conn (inside the maker's transaction).
    VoucherSerial(Connection& conn, const QDate& date, int series, const QString& userCode);

    static QString prefix(const QDate& date, int series, const QString& userCode);
    const QString& prefix() const { return prefix_; }
    // The next number; DbError once the prefix's 99,999 numbers are used.
    QString next();

private:
    QString prefix_;
    int last_ = 0;
};

// The one number of a maker that books one voucher.
QString VoucherNumber(Connection& conn, const QDate& date, int series, const QString& userCode);
