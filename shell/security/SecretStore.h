#pragma once

#include <QString>

// Secrets that must be read back (remembered login passwords, server login passwords) are kept
// encrypted with a key of this installation: a 32-byte key file "data/zt.key" beside the registry,
// readable by its owner only (mode 0600), created on first use.
namespace SecretStore {

// The key file (ProgramFolder::file("data/zt.key")).
QString keyFilePath();
// "$sb1$" + base64 of nonce and sealed text; empty stays empty. Throws DbError when the key file
// cannot be read or written.
QString encrypt(const QString& plain);
// The plain text of an encrypt() value. A value without the "$sb1$" mark is an old clear value
// and comes back as it is; a sealed value that does not open (another installation's key, a
// damaged text) gives an empty text.
QString decrypt(const QString& stored);
bool isEncrypted(const QString& stored);
// Forgets the key read from disk (tests switch program folders).
void forgetKey();

} // namespace SecretStore
