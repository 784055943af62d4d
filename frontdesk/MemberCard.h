#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

// Member cards (HY_CARD): the usability rule and the card password. MM holds an Argon2id hash
// (the login's hashing routine); a value that is not a hash (typed into older data) verifies
// as it stands once and is replaced by its hash; an empty MM means no password.
namespace MemberCard {

struct Lookup {
    bool usable = false;
    QString refusal; // the message when not usable
    QString memberCode;
    QString storedPassword;
};
// The card rule: the row exists, YXQZ is on or after today, STATE is "在用".
Lookup check(Connection& conn, const QString& cardNo, const QDate& today);

// True when password matches the card's stored value (empty matches an empty value); a
// matching plain value is replaced by its hash. Throws DbError.
bool verifyPassword(Connection& conn, const QString& cardNo, const QString& password);
// Stores the hash of password on the card (an empty password clears it). Throws DbError.
void setPassword(Connection& conn, const QString& cardNo, const QString& password);

// The validity end of a new card and the span an edited end gives back.
QDate validUntil(const QDate& issued, int days);
int validityDays(const QDate& issued, const QDate& until);

} // namespace MemberCard
