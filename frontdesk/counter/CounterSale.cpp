/*
 * Rings up a sale at the till and takes it from entry to audit. checks() dates the header, looks
 * for a missing party, tidies and tests the lines, then tests the settlement. Saving writes the
 * bill number on the prescription, and the audit adds the prescription's job states to the effects
 * of the base bill; both are left out when prescriptionId is empty. The ticked recheckPeriods
 * become the FCZQ text in checkHeader, and periodsOf turns such a text back into periods.
 */
#include "frontdesk/counter/CounterSale.h"

#include "frontdesk/counter/CounterParties.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <algorithm>

CounterSale::CounterSale(Connection& conn) : SalesBill(conn) {}

const QList<int>& CounterSale::recheckChoices() {
    static const QList<int> choices{1, 7, 15, 30, 80, 90, 160, 180, 330, 365};
    return choices;
}

QList<int> CounterSale::periodsOf(const QString& fczq) {
    QList<int> out;
    // "7, 30,45,7," gives 7 and 30: the last comma yields no part, 45 is not offered and the
    // second 7 is a repeat.
    for (const QString& part : fczq.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int days = part.trimmed().toInt(&ok);
        if (ok && recheckChoices().contains(days) && !out.contains(days))
            out << days;
    }
    return out;
}

int CounterSale::lensPeriod(const QString& sx01) {
    static const std::pair<const char*, int> terms[] = {
        {"日抛", 1}, {"周抛", 7}, {"月抛", 30}, {"季抛", 90}, {"半年抛", 180}, {"年抛", 365}};
    for (const auto& [term, days] : terms)
        if (sx01 == QString::fromUtf8(term))
            return days;
    return 0;
}

void CounterSale::newBillDefaults(Dataset& header) {
    salesType = QStringLiteral("零售");
    SalesBill::newBillDefaults(header);
    header.setValue(QStringLiteral("SH"), QStringLiteral("F"));
    header.setValue(QStringLiteral("HFZQ"), 0);
}

QString CounterSale::checkHeader() {
    Dataset& h = SQL_ZB;
    h.setValue(QStringLiteral("RQ"), TFormDM::GetServerDate());
    const QDate today = ServerDate;
    h.setValue(QStringLiteral("SKQZ"), today.addDays(h.asInteger(QStringLiteral("SKQX"))));
    h.setValue(QStringLiteral("PJLX"), 0);
    // The offered list is walked, not the ticked one, so the order of ticking does not matter.
    // Ticks on 30 and 7 give FCZQ "7,30,", FCCS 1 and an FCQZ seven days from today.
    QString fczq;
    int first = 0;
    for (int days : recheckChoices())
        if (recheckPeriods.contains(days)) {
            fczq += QString::number(days) + QLatin1Char(',');
            if (first == 0)
                first = days;
        }
    h.setValue(QStringLiteral("FCZQ"), fczq);
    h.setValue(QStringLiteral("FCCS"), first ? 1 : 0);
    // A null here, as for HFQZ below, removes the date an earlier check may have set before the
    // clerk took the period away.
    h.setValue(QStringLiteral("FCQZ"), first ? QVariant(today.addDays(first)) : QVariant());
    const int visit = h.asInteger(QStringLiteral("HFZQ"));
    h.setValue(QStringLiteral("HFQZ"), visit ? QVariant(today.addDays(visit)) : QVariant());
    return CounterParties::firstMissing(h, CounterParties::Blanks::Empty);
}

QString CounterSale::checkLines() {
    // Comes first, so that a bill holding nothing but empty lines is refused as empty.
    normaliseLines();
    if (SQL_MX.isEmpty())
        return QStringLiteral("还没有填写商品明细呢！");
    // A gift line may carry no quantity (an amount-off gift).
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        if (SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble() == 0 &&
            SQL_MX.valueAt(r, QStringLiteral("ZP")).toString() != QLatin1String("T")) {
            // valueAt counts rows from 0 and setRecNo from 1. The cursor stays on the refused
            // line, which the message calls the current one.
            SQL_MX.setRecNo(r + 1);
            return QStringLiteral("当前行的[数量]还没有填写呢！");
        }
    // Needs a first line for its SPMC, hence after the tests.
    TFormDM::SetSummaryFromBillName(QStringLiteral("XSD_POS"), SQL_ZB,
                                    SQL_MX.valueAt(0, QStringLiteral("SPMC")).toString());
    return {};
}

BillRefusal CounterSale::checks(bool skipChecks) {
    // Skipping also leaves out what these checks write, such as RQ, the due dates, FCZQ and the
    // summary. The settlement is tested either way.
    if (!skipChecks) {
        const QString missing = checkHeader();
        if (!missing.isEmpty())
            return BillRefusal::emptyField(missing);
        const QString lines = checkLines();
        if (!lines.isEmpty())
            return BillRefusal::because(lines);
    }
    return BillRefusal::because(checkSettlement());
}

void CounterSale::writeWithBill(Connection& conn, const QString& billNo) {
    if (!prescriptionId.isEmpty())
        conn.run(QStringLiteral("update YGD_ZB set ID_XSD=? where ID=?"), {billNo, prescriptionId});
}

CounterSale::Arrears CounterSale::arrears(bool allowArrears) const {
    // A rest of 0.004 rounds to zero and is no arrears; neither is a negative one.
    if (DecimalRounding::roundHalfAway(SQL_ZB.asFloat(QStringLiteral("WJS")), 2) <= 0)
        return Arrears::None;
    return allowArrears ? Arrears::Ask : Arrears::Refused;
}

void CounterSale::applyEffects(PostContext& ctx) {
    // The till's word for its audit, as the stock refusals name it.
    if (ctx.audit)
        ctx.action = QStringLiteral("落单");
    SalesBill::applyEffects(ctx);
    if (prescriptionId.isEmpty() || !ctx.audit)
        return;
    // sets and binds must grow in step because the placeholders are filled by position, with the
    // prescription's id last. With only flowStartProcessing set, the columns are XJZT and JGZT,
    // bound to "已选镜" and "加工中".
    QStringList sets{QStringLiteral("XJZT=?")};
    QVariantList binds{QStringLiteral("已选镜")};
    if (flowProcessingDone || flowStartProcessing) {
        sets << QStringLiteral("JGZT=?");
        // Finished processing wins when both flags are set.
        binds << (flowProcessingDone ? QStringLiteral("已完工") : QStringLiteral("加工中"));
    }
    // The glasses are marked as collected only when the bill is paid in full to the cent.
    if (flowCustomerPickup &&
        DecimalRounding::roundHalfAway(ctx.header.asFloat(QStringLiteral("WJS")), 2) == 0) {
        sets << QStringLiteral("QJZT=?") << QStringLiteral("QJRQ=?");
        binds << QStringLiteral("已取镜") << QVariant(ctx.date);
    }
    binds << prescriptionId;
    ctx.conn.run(QStringLiteral("update YGD_ZB set ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" where ID=?"),
                 binds);
}
