/*
 * Decides whether a card may be used and checks, stores or clears its password. check stops at the
 * first rule that fails and returns its message. verifyPassword compares with MM and calls
 * setPassword to turn a matching plain value into a hash.
 */
#include "frontdesk/MemberCard.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Dataset.h"
#include "shell/security/PasswordHash.h"

namespace MemberCard {

Lookup check(Connection& conn, const QString& cardNo, const QDate& today) {
    Lookup out;
    Dataset q(&conn);
    q.open(QStringLiteral("select KHBM,YXQZ,STATE,MM from HY_CARD where CARD=?"), {cardNo});
    if (q.isEmpty()) {
        out.refusal = QStringLiteral("该会员卡号不存在！");
        return out;
    }
    const QDate until = DateFormats::fromDbValue(q.value(QStringLiteral("YXQZ"))).date();
    // The end date itself is still valid. A missing or unreadable date counts as expired, and the
    // message then shows no date.
    if (!until.isValid() || until < today) {
        out.refusal = QStringLiteral("该会员卡号已过期！\n\n有效期至：") +
                      until.toString(QStringLiteral("yyyy-MM-dd"));
        return out;
    }
    const QString state = q.asString(QStringLiteral("STATE"));
    if (state != QStringLiteral("在用")) {
        out.refusal = QStringLiteral("该会员卡号已") + state + QStringLiteral("！");
        return out;
    }
    out.usable = true;
    out.memberCode = q.asString(QStringLiteral("KHBM"));
    out.storedPassword = q.asString(QStringLiteral("MM"));
    return out;
}

bool verifyPassword(Connection& conn, const QString& cardNo, const QString& password) {
    const QString stored =
        conn.scalar(QStringLiteral("select MM from HY_CARD where CARD=?"), {cardNo}).toString();
    // Without a stored password only an empty entry matches.
    if (stored.isEmpty())
        return password.isEmpty();
    // Hashes are recognised first, so the stored hash text itself does not pass as a password.
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(stored, password);
    if (!PasswordHash::sameText(stored, password))
        return false;
    setPassword(conn, cardNo, password);
    return true;
}

void setPassword(Connection& conn, const QString& cardNo, const QString& password) {
    // An empty password is stored as empty, not hashed, because verifyPassword reads empty as no
    // password.
    conn.exec(QStringLiteral("update HY_CARD set MM=? where CARD=?"),
              {password.isEmpty() ? QString() : PasswordHash::hash(password), cardNo});
}

QDate validUntil(const QDate& issued, int days) {
    return issued.addDays(days);
}

int validityDays(const QDate& issued, const QDate& until) {
    return int(issued.daysTo(until));
}

} // namespace MemberCard
