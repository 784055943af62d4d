/*
 * Keeps the discount and settlement figures of a purchase bill consistent with its header and
 * lines. The whole-bill discount ZDZK is pushed down to the lines, the line discounts are summed
 * back up into ZZK, and the amount paid now, XJS, goes to the first settlement line. The methods
 * work on the shared datasets SQL_ZB, SQL_MX and SQL_JS, and audited bills are not written by the
 * discount sum or the settlement methods.
 */
#include "trade/document/PurchaseBill.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/BillPaymentSplit.h"

using DecimalRounding::money;

PurchaseBill::PurchaseBill(const QString& kind, Connection& conn) : BusinessDocument(kind, conn) {}

void PurchaseBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("ZDZK"), 100);
}

// The hold is a Tag value on the settlement dataset itself, so whoever sets it keeps spreadPaidNow
// from overwriting amounts split by hand.
bool PurchaseBill::settlementHeld() const {
    return SQL_JS.property("Tag").toInt() == BillPaymentSplit::HeldTag;
}

double PurchaseBill::wholeDiscount() const {
    if (!isOpen() || SQL_ZB.isNull(QStringLiteral("ZDZK")))
        return 100;
    return SQL_ZB.asFloat(QStringLiteral("ZDZK"));
}

void PurchaseBill::setWholeDiscountText(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    SQL_ZB.setValue(QStringLiteral("ZDZK"),
                    ok ? TFormDM::RoundAmount(QStringLiteral("整单折扣"), v) : 100.0);
}

void PurchaseBill::applyWholeDiscount() {
    if (!SQL_MX.isOpen() || SQL_MX.isEmpty())
        return;
    const double discount = wholeDiscount();
    // The price rule works on the current record, so the loop has to move the cursor; the user's
    // line is restored afterwards.
    const int current = SQL_MX.recNo();
    for (int r = 1; r <= SQL_MX.recordCount(); ++r) {
        SQL_MX.setRecNo(r);
        SQL_MX.edit();
        SQL_MX.setValue(QStringLiteral("ZK"), discount);
        TFormDM::CalcRowByPriceRule(QStringLiteral("ZK"), SQL_MX, 0, discount, DefaultTaxRate);
        SQL_MX.post();
    }
    SQL_MX.setRecNo(current);
}

// A line with SL 3, YJ 10 and JE 27 has gross 30 and discount 3. A line whose JE reaches or
// exceeds the gross gets an empty ZKJE and adds nothing, so surcharges never reduce the sum. An
// audited bill still returns the sum but has nothing written.
double PurchaseBill::lineDiscounts() {
    double sum = 0;
    const bool editable = !isAudited();
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        const double gross = TFormDM::RoundAmount(
            QStringLiteral("折扣额"), SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble() *
                                          SQL_MX.valueAt(r, QStringLiteral("YJ")).toDouble());
        const double discount = money(gross - SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble());
        const QVariant value = discount > 0 ? QVariant(discount) : QVariant();
        if (editable) {
            const QVariant now = SQL_MX.valueAt(r, QStringLiteral("ZKJE"));
            // Nullness is compared separately because an empty value and 0 both convert to 0.
            // Unchanged lines are not written again.
            if (now.isNull() != value.isNull() || now.toDouble() != value.toDouble())
                SQL_MX.setValueAt(r, SQL_MX.fieldIndex(QStringLiteral("ZKJE")), value);
        }
        if (discount > 0)
            sum += discount;
    }
    if (editable) {
        SQL_MX.post();
        setIfChanged(SQL_ZB, QStringLiteral("ZZK"), money(sum));
    }
    return money(sum);
}

void PurchaseBill::settleTotals() {
    settleHeaderSums();
}

void PurchaseBill::spreadPaidNow() {
    if (!isOpen() || isAudited() || settlementHeld() || !SQL_JS.isOpen())
        return;
    const int jsje = SQL_JS.fieldIndex(QStringLiteral("JSJE"));
    const int ph = SQL_JS.fieldIndex(QStringLiteral("PH"));
    for (int r = 0; r < SQL_JS.recordCount(); ++r) {
        // Old amounts, and PH where the dataset has that field, are cleared on all lines first, so
        // only the first line carries XJS and the lines can't add up to more than was paid.
        if (!SQL_JS.valueAt(r, jsje).isNull())
            SQL_JS.setValueAt(r, jsje, QVariant());
        if (ph >= 0 && !SQL_JS.valueAt(r, ph).isNull())
            SQL_JS.setValueAt(r, ph, QVariant());
    }
    if (!SQL_JS.isEmpty()) {
        SQL_JS.first();
        SQL_JS.edit();
        SQL_JS.setValue(QStringLiteral("JSJE"), SQL_ZB.value(QStringLiteral("XJS")));
    }
    SQL_JS.post();
}

void PurchaseBill::rebuildSettlementLines(Dataset& methods) {
    if (!isOpen() || isAudited() || methods.isEmpty())
        return;
    // recNo counts from 1 and valueAt from 0.
    const int chosen = methods.recNo() - 1;
    while (!SQL_JS.isEmpty()) {
        SQL_JS.first();
        SQL_JS.remove();
    }
    QList<int> rows;
    // With four listed methods, one of them the multi-account kind, choosing that kind gives three
    // lines numbered XH 1 to 3; choosing another gives a single line.
    if (methods.valueAt(chosen, QStringLiteral("LX")).toInt() == kMultiAccountMethod) {
        for (int r = 0; r < methods.recordCount(); ++r)
            if (methods.valueAt(r, QStringLiteral("LX")).toInt() != kMultiAccountMethod)
                rows << r;
    } else {
        rows << chosen;
    }
    for (int i = 0; i < rows.size(); ++i) {
        SQL_JS.append();
        SQL_JS.setValue(QStringLiteral("ID"), billNo());
        SQL_JS.setValue(QStringLiteral("XH"), i + 1);
        CopySettlementMethod(SQL_JS, methods, rows.at(i));
        if (i == 0)
            SQL_JS.setValue(QStringLiteral("JSJE"), SQL_ZB.value(QStringLiteral("XJS")));
        SQL_JS.post();
    }
    if (!SQL_JS.isEmpty())
        SQL_JS.first();
}
