#include "settlement/DeferredExpenseBill.h"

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

void DeferredExpenseBill::setAmount(const QVariant& amount) {
    SQL_MX.setValue(kDTX, amount);
    SQL_MX.setValue(QStringLiteral("WTX"), amount);
}

DeferredExpenseBill::Sums DeferredExpenseBill::calcTotals() {
    Sums s;
    if (!isOpen())
        return s;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        s.due += SQL_MX.valueAt(r, kDTX).toDouble();
        s.amortised += SQL_MX.valueAt(r, QStringLiteral("ETX")).toDouble();
        s.open += SQL_MX.valueAt(r, QStringLiteral("WTX")).toDouble();
    }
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
    if (!isOpen() || isAudited())
        return;
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    SQL_ZB.setValue(QStringLiteral("JSFSBM"), method.value(QStringLiteral("BM")));
    SQL_ZB.setValue(QStringLiteral("JSFSMC"), method.value(QStringLiteral("MC")));
    mirrorSettlementMethod(method, SQL_ZB.asFloat(kZJE));
}

BillRefusal DeferredExpenseBill::checkHeader() const {
    const std::pair<const char*, QString> required[] = {{"JSFSBM", QStringLiteral("结算方式")},
                                                        {"BMBM", QStringLiteral("部门")},
                                                        {"JBRBM", QStringLiteral("经办人")}};
    for (const auto& [field, caption] : required)
        if (SQL_ZB.asString(QLatin1String(field)).trimmed().isEmpty())
            return BillRefusal::emptyField(caption);
    return {};
}

BillRefusal DeferredExpenseBill::checkLines(int* row) {
    if (row)
        *row = 0;
    if (!isOpen() || isAudited())
        return {};
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const QString id = billNo();
    const int xh = SQL_MX.fieldIndex(QStringLiteral("XH"));
    const int idColumn = SQL_MX.fieldIndex(QStringLiteral("ID"));
    ControlsDisabled walk(SQL_MX);
    int r = 0;
    while (r < SQL_MX.recordCount()) {
        if (SQL_MX.valueAt(r, QStringLiteral("KMBM")).toString().trimmed().isEmpty()) {
            SQL_MX.setRecNo(r + 1);
            SQL_MX.remove();
            continue;
        }
        if (money(SQL_MX.valueAt(r, kDTX).toDouble()) == 0) {
            if (row)
                *row = r + 1;
            return BillRefusal::because(QStringLiteral("当前行的[待摊销金额]还没有填写呢！"));
        }
        if (SQL_MX.valueAt(r, xh).toInt() != r + 1)
            SQL_MX.setValueAt(r, xh, r + 1);
        if (SQL_MX.valueAt(r, idColumn).toString() != id)
            SQL_MX.setValueAt(r, idColumn, id);
        ++r;
    }
    SQL_MX.post();
    if (SQL_MX.isEmpty())
        return BillRefusal::because(QStringLiteral("还没有填写费用明细呢！"));
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB,
                                    SQL_MX.valueAt(0, QStringLiteral("KMQC")).toString());
    return {};
}

QString DeferredExpenseBill::kindUnauditRefusal(const Dataset& header) {
    // The stored lines under the header's lock: an amortisation of them waits for it.
    const double amortised = connection()
                                 .scalar(QStringLiteral("select sum(ETX) from FSD_MX where ID=?"),
                                         {header.asString(QStringLiteral("ID"))})
                                 .toDouble();
    return money(amortised) != 0 ? amortisedText() : QString();
}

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
