#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Cash coupons: a batch DJQ_ZB (face value MZ, validity QQ..ZQ) and one DJQ_MX row per coupon
// (HM, state ZT 0 unused / 1 used, ID the sales bill that used it). Numbers are always bound
// values and compared whole.
namespace CashCoupon {

struct Coupon {
    bool exists = false;
    int ZT = 0;
    QString ID;
    double MZ = 0;
    QDate QQ, ZQ;
};

// The coupon of that number joined with its batch.
Coupon find(Connection& conn, const QString& number);
// Why the coupon may not pay on date: ")不存在！", ")已使用！", ")尚未到使用期！", ")已过期！"
// after "代金券编号(" + number; "" when it may.
QString refusal(const Coupon& coupon, const QString& number, const QDate& date);
// The numbers of a PH text: split at ",", blanks trimmed, empty parts dropped.
QStringList numbers(const QString& ph);
// True when number is one of the numbers of ph (whole numbers, never a part of one).
bool holds(const QString& ph, const QString& number);

// Inside the caller's transaction: every number is locked, checked (exists, unused, valid on
// date) and marked used by billNo. Throws DbError with the refusal; the caller rolls back.
void use(Connection& conn, const QStringList& numbers, const QString& billNo, const QDate& date);
// Inside the caller's transaction: the coupons billNo used become unused again.
void release(Connection& conn, const QStringList& numbers, const QString& billNo);

} // namespace CashCoupon
