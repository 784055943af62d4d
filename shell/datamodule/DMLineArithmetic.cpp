// Bill-line arithmetic of the purchase, sale and counter bills, and the one rounding routine
// the whole program rounds money, costs and quantities with.
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include "platform/ui/Prompt.h"

#include <cmath>

namespace {

// Captions of the line fields in range messages.
const QString kYJ = QStringLiteral("原价");
const QString kYJ_HS = QStringLiteral("含税原价");
const QString kZK = QStringLiteral("折扣");
const QString kDJ = QStringLiteral("单价");
const QString kDJ_HS = QStringLiteral("含税单价");
const QString kJE = QStringLiteral("金额");
const QString kSE = QStringLiteral("税额");
const QString kHJ = QStringLiteral("价税合计");

// The limit is on the length of the text, so a minus sign or point uses up a place: 1234567890
// passes with 10 characters, 12345678901 does not, and 123456789.12 just fits in 12.
bool outOfRange(const QString& text) {
    return text.contains(QLatin1Char('.')) ? text.size() > 12 : text.size() > 10;
}

// The fields of one line, read once and written back field by field in the order of the rules.
class Line {
public:
    explicit Line(Dataset& row) : row_(row) {}

    // Reads go to the row every time, so a step sees the rounded value an earlier step has just
    // set. That makes the order of the set calls part of the result.
    double get(const char* field) const { return row_.asFloat(QLatin1String(field)); }
    void set(const char* field, double value) { row_.setValue(QLatin1String(field), value); }

    double P(double x, const QString& caption) const {
        return TFormDM::RoundTo(PriceDecimals, caption, x);
    }
    static double A(double x, const QString& caption) { return TFormDM::RoundAmount(caption, x); }
    // A price divided by the tax factor; a tax rate of -100 makes the factor 0, and then the
    // price keeps its value.
    void setPriceWithoutTax(const char* field, double price, double t, const QString& caption) {
        if (t != 0)
            set(field, P(price / t, caption));
    }

    bool isGift() const {
        if (!row_.hasField(QStringLiteral("ZP")))
            return false;
        const QVariant v = row_.value(QStringLiteral("ZP"));
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // The text match is exact apart from "true": "T" counts as a gift, a lower-case "t" does
        // not.
        const QString s = v.toString().trimmed();
        return s == QLatin1String("T") || s == QLatin1String("1") ||
               s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               s == QStringLiteral("是");
    }

    // Prices from the driving price; shared by the price-source recompute and the edit table.
    void fromYJ(double zk, double t) {
        set("YJ_HS", P(get("YJ") * t, kYJ_HS));
        set("DJ", P(zk * get("YJ") / 100, kDJ));
        set("DJ_HS", P(t * get("DJ"), kDJ_HS));
    }
    // Keeps the typed DJ and fits the discount to it: DJ 80 with YJ 100 gives ZK 80. Without a YJ
    // the discount is kept and YJ follows from it, so DJ 80 at ZK 80 gives YJ 100. If both are 0,
    // YJ stays 0, which avoids a division by zero.
    void fromDJ(double zk, double t) {
        set("DJ_HS", P(t * get("DJ"), kDJ_HS));
        if (get("YJ") != 0)
            set("ZK", A(get("DJ") / get("YJ") * 100, kZK));
        else if (zk > 0)
            set("YJ", P(get("DJ") / zk * 100, kYJ));
        set("YJ_HS", P(t * get("YJ"), kYJ_HS));
    }
    // The edit of YJ_HS keeps DJ_HS when there is no discount; the price rule always sets it.
    void fromYJ_HS(double zk, double t, bool onlyWithDiscount) {
        setPriceWithoutTax("YJ", get("YJ_HS"), t, kYJ);
        if (!onlyWithDiscount || zk != 0)
            set("DJ_HS", P(zk * get("YJ_HS") / 100, kDJ_HS));
        setPriceWithoutTax("DJ", get("DJ_HS"), t, kDJ);
    }
    void fromZK(double zk, double t) {
        set("DJ", P(zk * get("YJ") / 100, kDJ));
        set("DJ_HS", P(t * get("DJ"), kDJ_HS));
    }
    // The mirror of fromDJ on the tax-inclusive pair. YJ comes last because YJ_HS may only have
    // been filled in the step before.
    void fromDJ_HS(double zk, double t) {
        setPriceWithoutTax("DJ", get("DJ_HS"), t, kDJ);
        if (get("YJ_HS") != 0)
            set("ZK", A(get("DJ_HS") / get("YJ_HS") * 100, kZK));
        else if (zk > 0)
            set("YJ_HS", P(get("DJ_HS") / zk * 100, kYJ_HS));
        setPriceWithoutTax("YJ", get("YJ_HS"), t, kYJ);
    }

    // JE, HJ and SE from the prices and the quantity.
    void amounts(bool purchase) {
        // Purchase lines round JE and HJ to 2 decimals and ignore the gift mark; sale lines use
        // AmountDecimals, and a gift gets zero amounts while its prices stay.
        if (purchase) {
            set("JE", A(get("DJ") * get("SL"), kJE));
            set("HJ", A(get("DJ_HS") * get("SL"), kHJ));
        } else if (isGift()) {
            set("JE", 0);
            set("SE", 0);
            set("HJ", 0);
            return;
        } else {
            set("JE", TFormDM::RoundTo(AmountDecimals, kJE, get("SL") * get("DJ")));
            set("HJ", TFormDM::RoundTo(AmountDecimals, kHJ, get("SL") * get("DJ_HS")));
        }
        set("SE", A(get("HJ") - get("JE"), kSE));
    }

private:
    Dataset& row_;
};

} // namespace

namespace {

// A result that is not finite or is too long is replaced by 0, with or without the message, so
// callers store 0 and not the old value.
double roundChecked(int decimals, const QString& caption, double value, bool showMessage) {
    const double r = DecimalRounding::roundHalfAway(value, decimals);
    const QString text = DecimalRounding::decimalText(r);
    if (std::isfinite(r) && !outOfRange(text))
        return r;
    if (showMessage)
        Prompt::instance().message(nullptr,
                                   QStringLiteral("[%1]的值[%2]超出允许范围！").arg(caption, text),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
    return 0;
}

} // namespace

// An empty caption turns the range message off; the value still becomes 0.
double TFormDM::RoundTo(int decimals, const QString& caption, double value) {
    return roundChecked(decimals, caption, value, !caption.isEmpty());
}

double TFormDM::RoundAmount(const QString& caption, double value) {
    return roundChecked(2, caption, value, true);
}

void TFormDM::CalcRowByPriceRule(const QString& side, Dataset& row, int mode,
                                 double defaultDiscount, double defaultTaxRate) {
    Line line(row);
    // Mode 1 must write the defaults before ZK and RT are read below, since both factors are taken
    // from the row. A default tax rate of 0 or less leaves the row's RT alone.
    if (mode == 1) {
        line.set("ZK", defaultDiscount);
        if (defaultTaxRate > 0)
            line.set("RT", defaultTaxRate);
    }
    const double zk = line.get("ZK");
    const double t = 1 + line.get("RT") / 100;

    // The rule stays empty for sides other than JJ and SJ; those lines take the last branch, which
    // derives DJ from YJ and the discount, or keeps the prices when ZK is 0.
    QString rule;
    if (side == QLatin1String("JJ"))
        rule = PurchasePriceRule;
    else if (side == QLatin1String("SJ"))
        rule = SalePriceRule;

    if (rule == QLatin1String("YJ")) {
        line.fromYJ(zk, t);
    } else if (rule == QLatin1String("DJ")) {
        line.fromDJ(zk, t);
    } else if (rule == QLatin1String("YJ_HS")) {
        line.fromYJ_HS(zk, t, false);
    } else if (rule == QLatin1String("DJ_HS")) {
        line.fromDJ_HS(zk, t);
    } else if (zk != 0) {
        line.fromZK(zk, t);
    }

    const bool sale = side == QLatin1String("SJ") || side == QLatin1String("ZK_XS");
    line.amounts(!sale);
}

void TFormDM::RecalcRowAfterChange(const QString& fieldName, Dataset& row, bool& ready,
                                   bool purchaseSide) {
    if (!ready)
        return;
    // The caller's flag is down while fields are written, so a nested call with the same flag
    // returns at once and does not recompute over half-written values.
    ready = false;
    Line line(row);
    const double zk = line.get("ZK");
    const double t = 1 + line.get("RT") / 100;
    const QString& f = fieldName;

    if (f == QLatin1String("YJ")) {
        line.fromYJ(zk, t);
    } else if (f == QLatin1String("DJ")) {
        line.fromDJ(zk, t);
    } else if (f == QLatin1String("YJ_HS")) {
        line.fromYJ_HS(zk, t, true);
    } else if (f == QLatin1String("DJ_HS")) {
        line.fromDJ_HS(zk, t);
    } else if (f == QLatin1String("ZK")) {
        line.fromZK(zk, t);
    } else if (f == QLatin1String("RT")) {
        // A new tax rate keeps YJ and DJ and moves only the tax-inclusive prices.
        line.set("YJ_HS", line.P(t * line.get("YJ"), kYJ_HS));
        line.set("DJ_HS", line.P(t * line.get("DJ"), kDJ_HS));
    } else if (f == QLatin1String("HJ")) {
        // Works backwards from the typed total: HJ 226, SL 2, RT 13 and ZK 80 give DJ_HS 113, DJ
        // 100, YJ_HS 141.25 and YJ 125, then JE 200 and SE 26. With SL 0 the existing DJ_HS is the
        // starting point.
        if (line.get("SL") != 0)
            line.set("DJ_HS", line.P(line.get("HJ") / line.get("SL"), kDJ_HS));
        line.setPriceWithoutTax("DJ", line.get("DJ_HS"), t, kDJ);
        if (zk != 0)
            line.set("YJ_HS", line.P(line.get("DJ_HS") / zk * 100, kYJ_HS));
        line.setPriceWithoutTax("YJ", line.get("YJ_HS"), t, kYJ);
        if (t != 0) {
            const double je = line.get("HJ") / t;
            line.set("JE", purchaseSide ? Line::A(je, kJE) : RoundTo(AmountDecimals, kJE, je));
        }
        line.set("SE", Line::A(line.get("HJ") - line.get("JE"), kSE));
    } else if (f == QLatin1String("SL_DH")) {
        line.set("WDSL", line.get("SL") - line.get("YDSL"));
    }

    // Editing JE or SE changes only their sum HJ, not the prices. HJ itself is left out of amounts
    // because the rounded price would overwrite the typed total: 100 over 3 pieces at 33.33 would
    // come back as 99.99. Other fields, SL included, end in amounts.
    if (f == QLatin1String("JE") || f == QLatin1String("SE"))
        line.set("HJ", Line::A(line.get("JE") + line.get("SE"), kHJ));
    else if (f != QLatin1String("HJ"))
        line.amounts(purchaseSide);
    ready = true;
}

void TFormDM::SplitPackQty(Dataset& row, double& packs, double& rest) {
    const double sl = row.asFloat(QStringLiteral("SL"));
    double perPack = 0;
    if (FormDM) {
        Dataset q(&FormDM->MainConnection);
        q.setSql(QStringLiteral("select MJSL from BM_SP where BM=?"));
        q.addParam(row.asString(QStringLiteral("SPBM")));
        q.open();
        if (!q.isEmpty())
            perPack = q.asFloat(QStringLiteral("MJSL"));
        q.close();
    }
    // Truncation goes toward zero, so both parts keep the sign of SL: 25 at 12 per pack is 2 packs
    // and 1 left, -25 is -2 and -1. Without a positive pack size the whole quantity is the rest.
    if (perPack > 0) {
        packs = std::trunc(sl / perPack);
        rest = sl - perPack * packs;
    } else {
        packs = 0;
        rest = sl;
    }
}
