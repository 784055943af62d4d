/*
 * Spreads a bill's payment over one line per settlement method and keeps the header sums in step.
 * The caller sets the public inputs and calls show(), which builds missing lines and works out
 * which panels are usable. Typing, points, coupons and barcode payment then each put an amount in
 * SK of one line and end in recompute(), which derives change, settled amounts and header totals
 * from the SK values. confirm() closes the split by dropping unused lines and, in counter mode,
 * naming the method in the header; discard() empties it.
 */
#include "trade/document/SettlementSplit.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/CashCoupon.h"
#include "trade/document/SalesPricing.h"

#include <QDir>
#include <QFile>
#include <cmath>

using DecimalRounding::money;

// The options are copied, but the connection and datasets are held by reference and must outlive
// this object.
SettlementSplit::SettlementSplit(Connection& conn, Dataset& header, Dataset& lines,
                                 const Dataset& methods, const CouponOptions* counterOptions)
    : conn_(conn), header_(header), lines_(lines), methods_(methods),
      counter_(counterOptions != nullptr) {
    if (counterOptions)
        options_ = *counterOptions;
}

bool SettlementSplit::audited() const {
    return header_.asString(QStringLiteral("SH")) == QLatin1String("T");
}

double SettlementSplit::due() const {
    return header_.asFloat(QStringLiteral("YJS"));
}

// An equal value is not written again, so recompute() can run over all lines without touching the
// ones that stay the same.
void SettlementSplit::setLine(int row, const char* field, const QVariant& value) {
    const int c = lines_.fieldIndex(QLatin1String(field));
    if (c >= 0 && lines_.valueAt(row, c) != value)
        lines_.setValueAt(row, c, value);
}

// Appends without clearing, so the lines must be empty on entry: show() tests for that and reset()
// removes them first.
void SettlementSplit::buildLines() {
    int xh = 0;
    for (int r = 0; r < methods_.recordCount(); ++r) {
        if (methods_.valueAt(r, QStringLiteral("LX")).toInt() == 9)
            continue;
        lines_.append();
        lines_.setValue(QStringLiteral("ID"), header_.value(QStringLiteral("ID")));
        lines_.setValue(QStringLiteral("XH"), ++xh);
        CopySettlementMethod(lines_, methods_, r);
        lines_.post();
    }
    QString method = header_.asString(QStringLiteral("JSFSBM"));
    // The multi-account method has no line of its own, so the cursor goes to the default method's
    // line instead, or to the first line if that is not found.
    if (method == multiCode_)
        method = DefaultSettlementMethod;
    if (!lines_.locate(QStringLiteral("BM"), method))
        lines_.first();
}

void SettlementSplit::show() {
    // Must run before buildLines(), which compares the header's method with multiCode_; confirm()
    // needs both values too.
    for (int r = 0; r < methods_.recordCount(); ++r)
        if (methods_.valueAt(r, QStringLiteral("LX")).toInt() == 9) {
            multiCode_ = methods_.valueAt(r, QStringLiteral("BM")).toString();
            multiName_ = methods_.valueAt(r, QStringLiteral("MC")).toString();
            break;
        }
    if (audited()) {
        recompute();
        return;
    }
    if (lines_.isEmpty())
        buildLines();
    recompute();
    message.clear();
    if (remainingPoints > 0) {
        message = QStringLiteral("剩余积分：") + DecimalRounding::decimalText(remainingPoints);
        // A positive rate is required because pointsForCash() divides by it.
        pointsEnabled = PointsPerCashYuan > 0 && due() > 0;
    }
    if (counter_ && options_.DJQ_QY) {
        couponsOn = true;
        double base = header_.asFloat(QStringLiteral("ZJE"));
        if (options_.DJQ_DZ)
            base -= nonDiscountableAmount;
        base = money(base);
        if (!options_.DJQ_HY || member) {
            const SalesPricing::CouponAllowance a =
                SalesPricing::couponAllowance(base, options_.DJQ_MZJE, options_.DJQ_DKJE);
            if (a.applies) {
                couponEnabled = !options_.DJQ_BH;
                allowedCoupon = a.allowed;
                message += a.hint;
            }
        }
    }
}

// Change is taken from cash lines only, starting at the last. With 100 due, 80 by card and 50 in
// cash, received is 130 and change 30; the cash line gets ZL 30 and JSJE 20, the card line keeps
// JSJE 80, and settled comes to 100 with WJS 0.
void SettlementSplit::recompute() {
    const double yjs = due();
    received = 0;
    for (int r = 0; r < lines_.recordCount(); ++r)
        received += lines_.valueAt(r, QStringLiteral("SK")).toDouble();
    received = money(received);
    double changeLeft = received > yjs ? money(received - yjs) : 0;
    change = 0;
    settled = 0;
    nonCash = 0;
    for (int r = lines_.recordCount() - 1; r >= 0; --r) {
        const double sk = lines_.valueAt(r, QStringLiteral("SK")).toDouble();
        double jsje = sk;
        if (lines_.valueAt(r, QStringLiteral("LX")).toInt() != 0) {
            nonCash += sk;
        } else {
            const double c = qMin(changeLeft, sk);
            // Zero is stored as null, here and in JSJE, which also wipes a value left by an
            // earlier run.
            setLine(r, "ZL", c > 0 ? QVariant(c) : QVariant());
            changeLeft = money(changeLeft - c);
            change += c;
            jsje = money(sk - c);
        }
        setLine(r, "JSJE", jsje != 0 ? QVariant(jsje) : QVariant());
        settled += jsje;
    }
    if (!lines_.isEmpty())
        lines_.post();
    settled = money(settled);
    header_.setValue(QStringLiteral("SK"), received);
    header_.setValue(QStringLiteral("ZL"), money(change));
    header_.setValue(QStringLiteral("XJS"), settled);
    header_.setValue(QStringLiteral("EJS"), settled);
    header_.setValue(QStringLiteral("WJS"), money(yjs - settled));
    if (display)
        display(3, received);
}

// All checks come before the first write, so a refused value leaves the line and the sums as they
// were.
QString SettlementSplit::enterReceived(int row, double value) {
    const int kind = lines_.valueAt(row, QStringLiteral("LX")).toInt();
    if (kind != 0 && money(value) > money(due()))
        return QStringLiteral("当前结算方式的[收款]不能大于[应收金额]！");
    if (kind == 4 && couponsOn) {
        if (!options_.DJQ_BH)
            return QStringLiteral("当前结算方式不能直接输入[收款]！");
        if (money(value) > money(allowedCoupon))
            return QStringLiteral("当前结算方式的[收款]不能大于可抵扣代金券金额(") +
                   DecimalRounding::decimalText(allowedCoupon) + QStringLiteral(")！");
    }
    // At the counter these two kinds get their amount from barcodePay(), after the payment has
    // gone through.
    if (counter_ && (kind == 5 || kind == 6))
        return QStringLiteral("当前结算方式不能直接输入[收款]！");
    // Points stored by pointsForCash() belong to the old amount. Once cleared, checkSettlement
    // works them out again from the amount on a kind 8 line.
    setLine(row, "DXJF", QVariant());
    // Provisional: recompute() sets JSJE again from SK, less any change.
    setLine(row, "JSJE", value);
    setLine(row, "SK", value);
    recompute();
    return {};
}

// While coupon numbers matter, they enter PH through addCoupon(), which checks each one.
QString SettlementSplit::enterNote(int row, const QString& text) {
    if (lines_.valueAt(row, QStringLiteral("LX")).toInt() == 4 && couponsOn && !options_.DJQ_BH)
        return QStringLiteral("不能在[票据号码]中直接填写代金券的号码！");
    setLine(row, "PH", text);
    lines_.post();
    return {};
}

QString SettlementSplit::confirm() {
    if (audited())
        return {};
    if (lines_.state() != Dataset::Browse)
        lines_.post();
    recompute();
    // enterReceived() compares each line alone with the amount due. Two card lines of 60 on a bill
    // of 100 pass there, but their sum of 120 is refused here.
    if (due() > 0 && money(nonCash) > money(due()))
        return QStringLiteral("所有非现金的[结算方式]，其[实收]合计不能大于[应收金额]！");
    int position = 0;
    // After a removal the next line moves into the same position, so position advances only past a
    // kept line. setRecNo counts from 1, the rows here from 0.
    while (position < lines_.recordCount()) {
        if (lines_.valueAt(position, QStringLiteral("SK")).toDouble() == 0) {
            lines_.setRecNo(position + 1);
            lines_.remove();
            continue;
        }
        setLine(position, "XH", position + 1);
        ++position;
    }
    if (!lines_.isEmpty())
        lines_.post();
    if (counter_) {
        // A single remaining line makes its own method the bill's method, no line clears it, and
        // several lines make it the multi-account method.
        if (lines_.recordCount() <= 1) {
            header_.setValue(QStringLiteral("JSFSBM"),
                             lines_.isEmpty() ? QVariant()
                                              : lines_.valueAt(0, QStringLiteral("BM")));
            header_.setValue(QStringLiteral("JSFSMC"),
                             lines_.isEmpty() ? QVariant()
                                              : lines_.valueAt(0, QStringLiteral("MC")));
        } else {
            header_.setValue(QStringLiteral("JSFSBM"), multiCode_);
            header_.setValue(QStringLiteral("JSFSMC"), multiName_);
        }
    }
    return {};
}

void SettlementSplit::discard() {
    if (audited())
        return;
    // Counted, so a refusing delete handler cannot keep the loop going.
    for (int n = lines_.recordCount(); n > 0; --n) {
        lines_.first();
        lines_.remove();
    }
    // With no lines left this sets the header's received, change and settled sums to 0 and WJS to
    // the full amount due.
    recompute();
}

void SettlementSplit::reset() {
    // Counted, so a refusing delete handler cannot keep the loop going.
    for (int n = lines_.recordCount(); n > 0; --n) {
        lines_.first();
        lines_.remove();
    }
    buildLines();
    recompute();
}

int SettlementSplit::lineOfKind(int kind) const {
    for (int r = 0; r < lines_.recordCount(); ++r)
        if (lines_.valueAt(r, QStringLiteral("LX")).toInt() == kind)
            return r;
    return -1;
}

// Needs a nonzero PointsPerCashYuan; show() enables the button only for a positive one.
QString SettlementSplit::pointsForCash(bool& ok) {
    ok = false;
    const int row = lineOfKind(8);
    if (row < 0)
        return QStringLiteral("没有找到与[积分兑现金]相对应的结算方式！");
    const double value = TFormDM::RoundTo(2, QString(), remainingPoints / PointsPerCashYuan);
    double points = 0, amount = 0;
    // At 100 points per yuan, 1000 points are worth 10. A bill of 25 takes all 1000 points and
    // settles 10; a bill of 8.50 takes 850 points and is settled in full.
    if (due() > value) {
        points = remainingPoints;
        amount = value;
    } else {
        points = std::trunc(money(due() * PointsPerCashYuan));
        amount = due();
    }
    setLine(row, "DXJF", points);
    setLine(row, "JSJE", amount);
    setLine(row, "SK", amount);
    recompute();
    ok = true;
    return QStringLiteral("本次共消耗") + DecimalRounding::decimalText(points) +
           QStringLiteral("点积分，剩余") + DecimalRounding::decimalText(remainingPoints - points) +
           QStringLiteral("点积分。");
}

QString SettlementSplit::addCoupon(const QString& typed, bool& ok) {
    ok = false;
    const int row = lineOfKind(4);
    if (row < 0)
        return QStringLiteral("没有找到与[代金券]相对应的结算方式！");
    const QString number = typed.trimmed();
    const QString ph = lines_.valueAt(row, QStringLiteral("PH")).toString();
    const CashCoupon::Coupon coupon = CashCoupon::find(conn_, number);
    QString why = CashCoupon::refusal(coupon, number, ServerDate);
    // The number is also looked for among those already on the line, so the same coupon cannot
    // count twice in this bill.
    if (why.isEmpty() && CashCoupon::holds(ph, number))
        why = QStringLiteral("代金券编号(") + number + QStringLiteral(")已使用！");
    if (!why.isEmpty())
        return why;
    double next = money(lines_.valueAt(row, QStringLiteral("SK")).toDouble() + coupon.MZ);
    // A coupon may exceed the allowance in part, but not wholly. With 50 allowed and 40 on the
    // line, a coupon of 20 is 10 over and the line is capped at 50. With 50 already there, the
    // same coupon is 20 over, adds nothing and is refused.
    if (next > money(allowedCoupon)) {
        if (coupon.MZ <= money(next - allowedCoupon))
            return QStringLiteral("[代金券]用多了！");
        next = allowedCoupon;
    }
    // Numbers are joined with commas in PH, the field checkSettlement later passes to
    // CashCoupon::numbers.
    setLine(row, "PH", ph.isEmpty() ? number : ph + QLatin1Char(',') + number);
    setLine(row, "DXJF", QVariant());
    setLine(row, "JSJE", next);
    setLine(row, "SK", next);
    recompute();
    ok = true;
    return {};
}

QString SettlementSplit::payName(BarcodePayBridge::Kind kind) {
    return kind == BarcodePayBridge::Alipay ? QStringLiteral("支付宝支付")
                                            : QStringLiteral("微信支付");
}

QString SettlementSplit::barcodeRefusal(BarcodePayBridge::Kind kind) const {
    const QString name = payName(kind);
    if (lineOfKind(kind == BarcodePayBridge::Alipay ? 5 : 6) < 0)
        return QStringLiteral("没有找到与[") + name + QStringLiteral("]相对应的结算方式！");
    if (!QDir(BarcodePayBridge::folder()).exists())
        return QStringLiteral("请先配置[") + name + QStringLiteral("]的相关参数！");
    return {};
}

// Charges the whole amount due, whatever the other lines hold. The request file is written and the
// program looked for before the payment starts, and each failure returns with ok false and the
// lines unchanged.
QString SettlementSplit::barcodePay(BarcodePayBridge::Kind kind, const QString& authCode,
                                    bool& ok) {
    ok = false;
    const int row = lineOfKind(kind == BarcodePayBridge::Alipay ? 5 : 6);
    const QString name = payName(kind);
    if (row < 0)
        return QStringLiteral("没有找到与[") + name + QStringLiteral("]相对应的结算方式！");
    BarcodePayBridge::Request request;
    request.tradeNo = header_.asString(QStringLiteral("ID"));
    request.authCode = authCode;
    request.amount = money(due());
    request.body = header_.asString(QStringLiteral("ZY"));
    request.operatorId = UserCode;
    request.storeId = header_.asString(QStringLiteral("BMBM"));
    if (!BarcodePayBridge::writeRequest(kind, request))
        return QStringLiteral("[") + BarcodePayBridge::requestFile(kind) +
               QStringLiteral("]文件无法写入！");
    if (!QFile::exists(BarcodePayBridge::program()))
        return QStringLiteral("[") + BarcodePayBridge::program() + QStringLiteral("]文件不存在！");
    const BarcodePayBridge::Outcome outcome = BarcodePayBridge::pay(kind, request);
    if (!outcome.paid)
        return outcome.message;
    // Reached only once the payment is reported as paid. The amount replaces what the line held
    // and is not added to it.
    setLine(row, "DXJF", QVariant());
    setLine(row, "JSJE", due());
    setLine(row, "SK", due());
    recompute();
    ok = true;
    return QStringLiteral("[") + name + QStringLiteral("]成功！");
}
