#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Cash coupon batches (DJQ_ZB) and their coupons (DJQ_MX). Coupons are created with their
// batch, numbered first .. first + count - 1 as plain numbers left-padded with "0" to the width
// of the last number; the sales bills find a coupon by its number alone, so a number is unique
// over all batches.
namespace CashCoupons {

// HM column width (DJQ_MX.HM).
constexpr int kNumberWidth = 10;

// The last number: count + first - 1 as a plain number; "" when first is not a number.
QString lastNumber(const QString& first, qlonglong count);
// The coupon numbers of a batch.
QStringList couponNumbers(const QString& first, qlonglong count);

struct Batch {
    QString PH, MC, BZ;
    double MZ = 0;
    qlonglong SL = 0;
    QString QH;
    QDate RQ, QQ, ZQ;
};

// Saves a new batch and its coupons in one transaction; CZY is the operator. Throws DbError:
// a number longer than the column, a number another batch holds (named), or the database's
// error; then nothing is written.
void saveNewBatch(Connection& conn, const Batch& batch);
// Updates name, face value, dates and remark of a stored batch.
void updateBatch(Connection& conn, const Batch& batch);
// True when any coupon of the batch was used (ZT 1).
bool hasUsedCoupon(Connection& conn, const QString& batchNo);
// Deletes the coupons, then the batch, in one transaction; refuses (DbError
// "该代金券已有使用记录，不能删除！") when a coupon was used, checked inside it.
void deleteBatch(Connection& conn, const QString& batchNo);

// The coupon promotion options on the system options row GG_XTBL.
struct Options {
    bool DJQ_QY = false, DJQ_DZ = false, DJQ_HY = false, DJQ_JF = false, DJQ_BH = false;
    double DJQ_MZJE = 0, DJQ_DKJE = 0;
    bool operator==(const Options&) const = default;
};
Options readOptions(Connection& conn);
// Writes the seven columns on every options row. Throws DbError.
void saveOptions(Connection& conn, const Options& options);

// The summary label of a coupon list: "( 共50 张 ; 面值 1000 )".
QString summaryLabel(int count, double faceValue);

} // namespace CashCoupons
