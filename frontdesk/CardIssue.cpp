/*
 * Checks who holds a card number, fills in a new card and saves a member together with the cards.
 * holderOf reports numbers whose holder no longer exists, and save takes such numbers as
 * strayCards and deletes their old rows before it writes the new ones.
 */
#include "frontdesk/CardIssue.h"

#include "frontdesk/MemberCard.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

namespace CardIssue {

// Returns "code-name" when another partner holds the card. An empty result means the number is
// unknown, is the member's own, or is stray: the left join found the card but no partner.
QString holderOf(Connection& conn, const QString& cardNo, const QString& memberCode, bool& stray) {
    stray = false;
    Dataset q(&conn);
    q.open(
        QStringLiteral("select C.KHBM,B.BM,B.MC from HY_CARD C left join BM_WLDW B on B.BM=C.KHBM "
                       "where C.CARD=?"),
        {cardNo});
    if (q.isEmpty())
        return {};
    if (q.asString(QStringLiteral("BM")).isEmpty()) {
        stray = true;
        return {};
    }
    if (q.asString(QStringLiteral("BM")) == memberCode)
        return {};
    return q.asString(QStringLiteral("BM")) + QLatin1Char('-') + q.asString(QStringLiteral("MC"));
}

void newCardDefaults(Dataset& cards, const QString& cardNo, const QString& memberCode,
                     const QDate& today, int validityDays) {
    cards.setValue(QStringLiteral("CARD"), cardNo);
    cards.setValue(QStringLiteral("KHBM"), memberCode);
    cards.setValue(QStringLiteral("FKRQ"), today);
    cards.setValue(QStringLiteral("YXQZ"), MemberCard::validUntil(today, validityDays));
    cards.setValue(QStringLiteral("STATE"), QStringLiteral("在用"));
    cards.setValue(QStringLiteral("CZY"), OperatorName);
}

void save(Connection& conn, Dataset& member, Dataset& cards, const QStringList& strayCards) {
    member.post();
    cards.post();
    const QString code = member.asString(QStringLiteral("BM"));
    const QString name = member.asString(QStringLiteral("MC"));
    // Runs from the last row to the first, so removing a row with a blank number doesn't shift
    // those still to be visited.
    for (int r = cards.recordCount(); r >= 1; --r) {
        cards.setRecNo(r);
        if (cards.asString(QStringLiteral("CARD")).trimmed().isEmpty()) {
            cards.remove();
            continue;
        }
        if (cards.asString(QStringLiteral("KHBM")) != code)
            cards.setValue(QStringLiteral("KHBM"), code);
        if (cards.asString(QStringLiteral("KHMC")) != name)
            cards.setValue(QStringLiteral("KHMC"), name);
        cards.post();
    }
    TransactionScope scope(conn);
    // Must run before the cards are written: a new member's row is written last, so until then the
    // new cards too have no holder in BM_WLDW and this delete would take them.
    for (const QString& card : strayCards)
        conn.exec(QStringLiteral(
                      "delete from HY_CARD where CARD=? and KHBM not in (select BM from BM_WLDW)"),
                  {card});
    cards.applyUpdates();
    member.applyUpdates();
    scope.commit();
}

void saveDeletions(Connection& conn, Dataset& cards) {
    TransactionScope scope(conn);
    cards.applyUpdates();
    scope.commit();
}

} // namespace CardIssue
