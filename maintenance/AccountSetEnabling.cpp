/*
 * Validates the typed period and switches the set between its opening state and use by writing one
 * row of GG_XTBL. The row changes first and the options in memory follow, so the program never
 * runs on a state the database did not accept.
 */
#include "maintenance/AccountSetEnabling.h"

#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

namespace AccountSetEnabling {

QString RightCode(bool enable) {
    return enable ? QStringLiteral("ZTQY") : QStringLiteral("ZTQXQY");
}

bool Allowed(bool enable) {
    return !TFormDM::DenyOther(nullptr, RightCode(enable), false);
}

QString ActionCaption(bool enable) {
    return enable ? QStringLiteral("帐套启用") : QStringLiteral("帐套取消启用");
}

QString CheckPeriod(const QString& year, const QString& month) {
    const QString y = year.trimmed();
    // Comparing with '0' to '9' refuses full-width digits, which QChar::isDigit would accept. With
    // the leading-zero test below, 1000 to 9999 remain.
    bool ok = y.size() == 4;
    for (const QChar c : y)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok || y.startsWith(QLatin1Char('0')))
        return QStringLiteral("[启用年度]必须是四位数的年份！");
    bool isNumber = false;
    // Blanks and a leading zero pass: " 07 " is read as 7.
    const int m = month.trimmed().toInt(&isNumber);
    if (!isNumber || m < 1 || m > 12)
        return QStringLiteral("[启用月份]必须是1至12之间的数字！");
    return {};
}

void Change(Connection& conn, bool enable, int year, int month, LoginOptions& options) {
    // The key is read before the transaction: on the embedded engine the lock must be its first
    // statement.
    const QVariant id =
        conn.scalar(conn.dialect().limit(QStringLiteral("select ID from GG_XTBL"), 1));
    if (!id.isValid())
        throw DbError(QStringLiteral("读取帐套选项失败！"));
    {
        TransactionScope tx(conn);
        conn.lockRow(QStringLiteral("GG_XTBL"), QStringLiteral("ID"), id);
        // The month is bound twice: 2024 and 3 give QYND 2024, QYYF 3 and DQYF 3. Cancelling
        // writes the period as well, not just QYBJ.
        conn.run(QStringLiteral("update GG_XTBL set QYBJ=?,QYND=?,QYYF=?,DQYF=? where ID=?"),
                 {enable ? QStringLiteral("T") : QStringLiteral("F"), year, month, month, id});
        tx.commit();
    }
    // Reached only once the commit has returned; a throw above skips these assignments.
    options.AccountSetEnabled = enable;
    options.StartYear = year;
    options.StartMonth = month;
    options.CurrentMonth = month;
}

} // namespace AccountSetEnabling
