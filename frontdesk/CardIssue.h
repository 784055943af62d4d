#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Issuing member cards: a member row and its HY_CARD rows, saved together.
namespace CardIssue {

// Who holds a typed card number: "" when nobody; "code-name" of the existing member holding
// it (the number is refused); stray is set when a card row holds it for a member that no
// longer exists (the number is free once that row goes).
QString holderOf(Connection& conn, const QString& cardNo, const QString& memberCode, bool& stray);

// The defaults of a new card row of member: number, issue date, validity, state, operator.
void newCardDefaults(Dataset& cards, const QString& cardNo, const QString& memberCode,
                     const QDate& today, int validityDays);

// Drops card rows without a number, stamps the others with the member's code and name, then in
// one transaction deletes the stray rows, writes the cards and the member. Throws DbError; then
// nothing is written.
void save(Connection& conn, Dataset& member, Dataset& cards, const QStringList& strayCards);

// The card list's deletions in one transaction. Throws DbError.
void saveDeletions(Connection& conn, Dataset& cards);

} // namespace CardIssue
