/*
 * Keeps the sums of a deferred expense bill in step with its lines and guards its audit and
 * un-audit. An amount entered through setAmount reaches the header total in calcTotals, which
 * passes it on to the settlement line. applyEffects compares that total with the lines again at
 * posting, so calcTotals has to run after the last change of an amount.
 */
#include "settlement/DeferredExpenseBill.h"

#include "settlement/BillLines.h"

#include "shell/datamodule/DecimalRounding.h"

using DecimalRounding::money;

namespace {

const QString kDTX = QStringLiteral("DTX");
const QString kZJE = QStringLiteral("ZJE");

} // namespace

DeferredExpenseBill::DeferredExpenseBill(Connection& conn)
    : BusinessDocument(QStringLiteral("FSD"), conn, Tables::LinesAndSettlements) {}

QString DeferredExpenseBill::duplicateText() {
    return QStringLiteral("该单中有重复的[费用(科目)编码]！");
}

QString DeferredExpenseBill::amortisedText() {
    return QStringLiteral("该单已有其它相关摊销记录，不能取消审核！");
}

// Writing the same value to both columns keeps DTX = ETX + WTX while ETX is zero, as on a line not
// yet amortised.
void DeferredExpenseBill::setAmount(const QVariant& amount) {
    SQL_MX.setValue(kDTX, amount);
    SQL_MX.setValue(QStringLiteral("WTX"), amount);
}

DeferredExpenseBill::Sums DeferredExpenseBill::calcTotals() {
    Sums s;
    if (!isOpen())
        return s;
    // A line still being edited is posted first so that its amount is in the sums.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        s.due += SQL_MX.valueAt(r, kDTX).toDouble();
        s.amortised += SQL_MX.valueAt(r, QStringLiteral("ETX")).toDouble();
        s.open += SQL_MX.valueAt(r, QStringLiteral("WTX")).toDouble();
    }
    // An audited bill still gives its sums, but its header and settlement line are left alone.
    if (isAudited())
        return s;
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    setIfChanged(SQL_ZB, kZJE,
                 TFormDM::RoundAmount(QStringLiteral("结算金额[\"待摊销金额\"合计]"), s.due));
    if (!SQL_JS.isEmpty() && SQL_JS.value(QStringLiteral("JSJE")) != SQL_ZB.value(kZJE)) {
        SQL_JS.first();
        SQL_JS.edit();
        SQL_JS.setValue(QStringLiteral("JSJE"), SQL_ZB.value(kZJE));
        SQL_JS.post();
    }
    return s;
}

void DeferredExpenseBill::chooseMethod(const Dataset& method) {
    // The amount is ZJE as it stands in the header, not a fresh sum of the lines.
    BillLines::chooseMethod(*this, method, SQL_ZB.asFloat(kZJE));
}

BillRefusal DeferredExpenseBill::checkHeader() const {
    return BillLines::requireFilled(SQL_ZB, {{QStringLiteral("JSFSBM"), QStringLiteral("结算方式")},
                                             {QStringLiteral("BMBM"), QStringLiteral("部门")},
                                             {QStringLiteral("JBRBM"), QStringLiteral("经办人")}});
}

BillRefusal DeferredExpenseBill::checkLines(int* row) {
    return BillLines::checkAccountLines(*this, kDTX,
                                        QStringLiteral("当前行的[待摊销金额]还没有填写呢！"),
                                        QStringLiteral("还没有填写费用明细呢！"), row);
}

QString DeferredExpenseBill::kindUnauditRefusal(const Dataset& header) {
    // The stored lines under the header's lock: an amortisation of them waits for it.
    const double amortised = connection()
                                 .scalar(QStringLiteral("select sum(ETX) from FSD_MX where ID=?"),
                                         {header.asString(QStringLiteral("ID"))})
                                 .toDouble();
    // With no stored lines the SQL sum is NULL, which becomes 0 here and refuses nothing.
    return money(amortised) != 0 ? amortisedText() : QString();
}

// Changes no balance; it only throws when the bill does not hold together. The repeated account is
// looked for on audit alone, the total is compared both ways: lines of 60 and 40 pass with ZJE
// 100, lines of 60 and 30 throw.
void DeferredExpenseBill::applyEffects(PostContext& ctx) {
    double due = 0;
    QStringList accounts;
    for (int r = 0; r < ctx.lines.recordCount(); ++r) {
        due += ctx.lines.valueAt(r, kDTX).toDouble();
        const QString account = ctx.lines.valueAt(r, QStringLiteral("KMBM")).toString();
        if (ctx.audit && accounts.contains(account))
            throw DbError(duplicateText());
        accounts << account;
    }
    if (money(due - ctx.header.asFloat(kZJE)) != 0)
        throw DbError(QStringLiteral("[结算金额]与[待摊销金额]合计不平！"));
}
