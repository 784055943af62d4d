/*
 * Two lookups on the parties of a counter bill: the first empty code in the header, and the card
 * number to print, read from HY_CARD only when the bill carries none.
 */
#include "frontdesk/counter/CounterParties.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"

#include <utility>

namespace CounterParties {

QString firstMissing(const Dataset& header, Blanks blanks) {
    const std::pair<const char*, const char*> required[] = {
        {"DWBM", "客户"}, {"BMBM", "部门"}, {"JBRBM", "营业员"}};
    for (const auto& [field, caption] : required) {
        const QString code = header.asString(QLatin1String(field));
        // A code of two blanks is missing under Empty, which trims first, but counts as filled
        // under Fill.
        if ((blanks == Blanks::Empty ? code.trimmed() : code).isEmpty())
            return QString::fromUtf8(caption);
    }
    return {};
}

QString cardToPrint(Connection& conn, const QString& cardNumber, const QString& customer) {
    if (!cardNumber.isEmpty())
        return cardNumber;
    return conn
        .scalar(conn.dialect().limit(
                    QStringLiteral("select CARD from HY_CARD where KHBM=? order by CARD"), 1),
                {customer})
        .toString();
}

} // namespace CounterParties
