/*
 * Wraps libsodium's password hashing for the login code. Each function that calls the library runs
 * ensureSodium() first, and passwords are handled as UTF-8, so a hash and its later check see the
 * same bytes.
 */
#include "shell/security/PasswordHash.h"

#include "platform/db/DbError.h"
#include "shell/security/SodiumInit.h"

#include <sodium.h>

namespace PasswordHash {

QString hash(const QString& password) {
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw DbError(QStringLiteral("密码加密失败(内存不足)"));
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$")) ||
           stored.startsWith(QLatin1String("$argon2i$"));
}

bool verify(const QString& stored, const QString& password) {
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray p = password.toUtf8();
    // Salt and cost settings are read from the hash text itself, so hashes made with other limits
    // still verify.
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

bool sameText(const QString& a, const QString& b) {
    ensureSodium();
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // sodium_memcmp() takes one length for both sides, so unequal sizes must be settled before it.
    if (x.size() != y.size())
        return false;
    return x.isEmpty() || sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

} // namespace PasswordHash
