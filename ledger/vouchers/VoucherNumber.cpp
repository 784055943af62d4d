#include "ledger/vouchers/VoucherNumber.h"

#include "platform/db/DbError.h"

namespace {
constexpr int kSerialDigits = 5;
constexpr int kLastSerial = 99999;
} // namespace

QString VoucherSerial::prefix(const QDate& date, int series, const QString& userCode) {
    return date.toString(QStringLiteral("yyMMdd")) + userCode.right(4) + QString::number(series);
}

VoucherSerial::VoucherSerial(Connection& conn, const QDate& date, int series,
                             const QString& userCode)
    : prefix_(prefix(date, series, userCode)) {
    // Only numbers exactly five characters longer than the prefix count: operator codes of
    // different lengths give prefixes that begin one another ("000" + "9" starts "0009" + "9").
    // The range keeps the look-up on the PZH index on both engines.
    const QVariant max = conn.scalar(
        QStringLiteral("select max(PZH) from JZPZ_ZB where PZH between ? and ? and length(PZH)=?"),
        {prefix_ + QStringLiteral("00000"), prefix_ + QStringLiteral("99999"),
         int(prefix_.size()) + kSerialDigits});
    bool ok = false;
    const int serial = max.toString().right(kSerialDigits).toInt(&ok);
    last_ = ok ? serial : 0;
}

QString VoucherSerial::next() {
    if (last_ >= kLastSerial)
        throw DbError(QStringLiteral("今天的凭证号已经用完！"));
    ++last_;
    return prefix_ + QStringLiteral("%1").arg(last_, kSerialDigits, 10, QLatin1Char('0'));
}

QString VoucherNumber(Connection& conn, const QDate& date, int series, const QString& userCode) {
    return VoucherSerial(conn, date, series, userCode).next();
}
