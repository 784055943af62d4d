/*
 * Issues, edits and deletes coupon batches, and reads and writes the promotion options. A batch's
 * number range goes from its first number and count through couponNumbers to saveNewBatch, which
 * looks for clashes before it inserts anything. Changes to batches run inside a TransactionScope
 * that is committed last, so a throw on the way keeps nothing. hasUsedCoupon depends on the ZT
 * state that saveNewBatch sets to 0, and deleteBatch calls it under the batch's row lock.
 */
#include "frontdesk/CashCoupons.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QSet>

namespace CashCoupons {

namespace {

// Numbers per look-up statement.
constexpr int kChunk = 200;

// Negative numbers are refused and surrounding blanks ignored. Leading zeros are lost here (" 0012
// " gives 12), which is why couponNumbers has to pad again.
bool plainNumber(const QString& text, qlonglong& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0;
}

} // namespace

QString lastNumber(const QString& first, qlonglong count) {
    qlonglong start = 0;
    if (!plainNumber(first, start))
        return {};
    // The first number counts as one of the batch: first 1001 with count 50 ends at 1050, not
    // 1051.
    return QString::number(count + start - 1);
}

QStringList couponNumbers(const QString& first, qlonglong count) {
    qlonglong start = 0;
    if (!plainNumber(first, start) || count <= 0)
        return {};
    // The width comes from the last number, not from the typed text: first "98" with count 5 ends
    // at 102, so the numbers are 098, 099, 100, 101, 102.
    const int width = int(lastNumber(first, count).size());
    QStringList out;
    out.reserve(int(count));
    for (qlonglong i = 0; i < count; ++i)
        out << QString::number(start + i).rightJustified(width, QLatin1Char('0'));
    return out;
}

void saveNewBatch(Connection& conn, const Batch& b) {
    const QStringList numbers = couponNumbers(b.QH, b.SL);
    if (numbers.isEmpty())
        throw DbError(QStringLiteral("[起止号码]必须为数字！"));
    // All numbers of a batch are padded to the same width, so checking the last one covers the
    // rest.
    if (numbers.last().size() > kNumberWidth)
        throw DbError(QStringLiteral("[截止号码]的值[%1]超出允许范围！").arg(numbers.last()));
    // An empty batch number goes in as Null, so the database refuses it.
    const QVariant batchNo =
        b.PH.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(b.PH);
    // The clash look-ups, the batch row and the coupons share this one transaction.
    TransactionScope scope(conn);
    // Looking up in chunks bounds the number of placeholders in a statement: 450 numbers take
    // three look-ups of 200, 200 and 50.
    for (int i = 0; i < numbers.size(); i += kChunk) {
        const QStringList part = numbers.mid(i, kChunk);
        QVariantList binds;
        for (const QString& n : part)
            binds << n;
        const QString marks =
            QStringList(QList<QString>(part.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        Dataset clash(&conn);
        // Ordering by HM and taking one row makes the message name the lowest clashing number of
        // the chunk.
        clash.open(
            conn.dialect().limit(
                QStringLiteral("select PH,HM from DJQ_MX where HM in (%1) order by HM").arg(marks),
                1),
            binds);
        if (!clash.isEmpty())
            throw DbError(QStringLiteral("代金券编号[%1]已被批号[%2]使用，不能重复发行！")
                              .arg(clash.asString(QStringLiteral("HM")),
                                   clash.asString(QStringLiteral("PH"))));
    }
    conn.exec(QStringLiteral("insert into DJQ_ZB(PH,RQ,MC,MZ,SL,QH,ZH,QQ,ZQ,CZY,BZ) "
                             "values(?,?,?,?,?,?,?,?,?,?,?)"),
              {batchNo, b.RQ, b.MC, b.MZ, b.SL, b.QH, lastNumber(b.QH, b.SL), b.QQ, b.ZQ,
               OperatorName, b.BZ});
    // Every coupon starts with an empty ID and ZT 0; hasUsedCoupon counts only ZT 1 as used.
    for (const QString& n : numbers)
        conn.exec(QStringLiteral("insert into DJQ_MX(PH,HM,ID,ZT) values(?,?,'',0)"), {batchNo, n});
    scope.commit();
}

void updateBatch(Connection& conn, const Batch& b) {
    TransactionScope scope(conn);
    // The quantity and the number range are left alone, because the DJQ_MX rows were created from
    // them when the batch was issued.
    conn.exec(QStringLiteral("update DJQ_ZB set RQ=?,MC=?,MZ=?,QQ=?,ZQ=?,CZY=?,BZ=? where PH=?"),
              {b.RQ, b.MC, b.MZ, b.QQ, b.ZQ, OperatorName, b.BZ, b.PH});
    scope.commit();
}

bool hasUsedCoupon(Connection& conn, const QString& batchNo) {
    // With no matching row the scalar is an invalid QVariant, so validity alone answers the
    // question and the value 1 is never read.
    return conn
        .scalar(conn.dialect().limit(QStringLiteral("select 1 from DJQ_MX where PH=? and ZT=1"), 1),
                {batchNo})
        .isValid();
}

void deleteBatch(Connection& conn, const QString& batchNo) {
    TransactionScope scope(conn);
    // The lock comes before the check, so that the check and both deletes happen while this
    // transaction holds the batch row.
    conn.lockRow(QStringLiteral("DJQ_ZB"), QStringLiteral("PH"), batchNo);
    if (hasUsedCoupon(conn, batchNo))
        throw DbError(QStringLiteral("该代金券已有使用记录，不能删除！"));
    conn.exec(QStringLiteral("delete from DJQ_MX where PH=?"), {batchNo});
    conn.exec(QStringLiteral("delete from DJQ_ZB where PH=?"), {batchNo});
    scope.commit();
}

Options readOptions(Connection& conn) {
    Options o;
    Dataset q(&conn);
    q.open(
        QStringLiteral("select DJQ_QY,DJQ_DZ,DJQ_HY,DJQ_JF,DJQ_BH,DJQ_MZJE,DJQ_DKJE from GG_XTBL"));
    // Without an options row the defaults stand: every switch off and both amounts 0.
    if (q.isEmpty())
        return o;
    o.DJQ_QY = q.asBool(QStringLiteral("DJQ_QY"));
    o.DJQ_DZ = q.asBool(QStringLiteral("DJQ_DZ"));
    o.DJQ_HY = q.asBool(QStringLiteral("DJQ_HY"));
    o.DJQ_JF = q.asBool(QStringLiteral("DJQ_JF"));
    o.DJQ_BH = q.asBool(QStringLiteral("DJQ_BH"));
    o.DJQ_MZJE = q.asFloat(QStringLiteral("DJQ_MZJE"));
    o.DJQ_DKJE = q.asFloat(QStringLiteral("DJQ_DKJE"));
    return o;
}

void saveOptions(Connection& conn, const Options& o) {
    // The switches are stored as the letters "T" and "F", not as numbers.
    auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    conn.exec(QStringLiteral("update GG_XTBL set DJQ_QY=?,DJQ_DZ=?,DJQ_HY=?,DJQ_JF=?,DJQ_BH=?,"
                             "DJQ_MZJE=?,DJQ_DKJE=?"),
              {flag(o.DJQ_QY), flag(o.DJQ_DZ), flag(o.DJQ_HY), flag(o.DJQ_JF), flag(o.DJQ_BH),
               o.DJQ_MZJE, o.DJQ_DKJE});
}

QString summaryLabel(int count, double faceValue) {
    // Fifteen significant digits hide binary rounding noise: 3 coupons of 0.1 show 0.3, not
    // 0.30000000000000004.
    return QStringLiteral("( 共") + QString::number(count) + QStringLiteral(" 张 ; 面值 ") +
           QString::number(faceValue * count, 'g', 15) + QStringLiteral(" )");
}

} // namespace CashCoupons
