#pragma once

#include <QString>

// Staff and administrator login passwords are kept as Argon2id hashes (the "$argon2id$..."
// text of libsodium), never as the password itself.
namespace PasswordHash {

// A new hash of password (fresh salt each time). Throws DbError when the library cannot run.
QString hash(const QString& password);
// True when stored is a hash written by hash() (any Argon2 text of the library).
bool isHash(const QString& stored);
// True when password matches the stored hash; false for a value that is not a hash.
bool verify(const QString& stored, const QString& password);
// Constant-time comparison of two texts (for the values that are not hashes yet).
bool sameText(const QString& a, const QString& b);

} // namespace PasswordHash
