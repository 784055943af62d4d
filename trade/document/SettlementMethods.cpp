/*
 * Loads the enabled settlement methods and derives from a method's kind what a bill may do with
 * it. openEnabled fills the dataset that kindOf and firstOfKind scan; the kind then goes to the
 * rule functions, which read no data and return a refusal text, a flag or an amount.
 */
#include "trade/document/SettlementMethods.h"

#include "platform/db/Dataset.h"

#include <QStringList>
#include <QVariantList>

namespace SettlementMethods {

void openEnabled(Dataset& rows, const QList<int>& kinds) {
    QString sql = QStringLiteral("select * from BM_JSFS where QY_FLAG='T'");
    QVariantList binds;
    if (!kinds.isEmpty()) {
        QStringList marks;
        // One mark is added per bound kind, so both counts agree: two kinds give "LX in (?,?)". An
        // empty list adds no condition on LX.
        for (const int kind : kinds) {
            marks << QStringLiteral("?");
            binds << kind;
        }
        sql += QStringLiteral(" and LX in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    rows.open(sql + QStringLiteral(" order by BM"), binds);
}

int kindOf(const Dataset& rows, const QString& code) {
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.valueAt(r, QStringLiteral("BM")).toString() == code)
            return rows.valueAt(r, QStringLiteral("LX")).toInt();
    return -1;
}

int firstOfKind(const Dataset& rows, int kind) {
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.valueAt(r, QStringLiteral("LX")).toInt() == kind)
            return r;
    return -1;
}

bool isSplit(int kind) {
    return kind == PaymentMethodRules::MultiAccount;
}

QString receivedTypingRefusal(int kind) {
    if (!isSplit(kind))
        return {};
    return QStringLiteral("使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！");
}

QString receivedRefusal(int kind, double received, double due) {
    if (kind == PaymentMethodRules::Cash || received <= due)
        return {};
    return QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！");
}

// With 100 due, 120 becomes 100 for a non-cash kind and stays 120 in cash; 80 stays 80 in both.
double receivedKept(int kind, double received, double due) {
    return kind != PaymentMethodRules::Cash && received > due ? due : received;
}

QString customerRefusal(int kind, bool member) {
    if (kind != PaymentMethodRules::StoredValueCard || member)
        return {};
    return QStringLiteral("普通客户不能使用[储值卡]结算方式！");
}

} // namespace SettlementMethods
