/*
 * Seals short texts such as passwords with one secret key per installation, using libsodium's
 * secretbox. encrypt() and decrypt() both get the key from loadKey(), which creates the key file
 * on first use and then serves it from memory. They differ on failure: encrypt() lets a key file
 * error through as DbError, while decrypt() answers with an empty text.
 */
#include "shell/security/SecretStore.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "shell/security/SodiumInit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SecretStore {

namespace {

// This prefix is all that tells a sealed value from a clear one; if it changed, decrypt() would
// hand back existing sealed values unopened.
const QLatin1String kMark("$sb1$");

// Guards the cached key and its path, which loadKey() and forgetKey() both change.
QMutex g_mutex;
QString g_keyPath;
QByteArray g_key;

bool readAll(int fd, unsigned char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        // read() may deliver fewer bytes than asked, hence the loop; end of file counts as
        // failure, so a key file that is too short is rejected.
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// Reads the key, creating it (exclusively, mode 0600) when there is none.
QByteArray loadKey() {
    const QString path = keyFilePath();
    QMutexLocker lock(&g_mutex);
    // The cached key counts only for the path it was read from; another path loads its own key.
    if (g_keyPath == path && g_key.size() == crypto_secretbox_KEYBYTES)
        return g_key;
    ensureSodium();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    unsigned char key[crypto_secretbox_KEYBYTES];
    // O_EXCL makes this fail if the file exists, so an existing key is not overwritten and two
    // programs starting together cannot both create one. Any failure here falls through to
    // reading.
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        crypto_secretbox_keygen(key);
        const bool ok = ::write(fd, key, sizeof key) == ssize_t(sizeof key);
        ::close(fd);
        // A partly written file is removed, or the next call would find it and report a damaged
        // key.
        if (!ok) {
            ::unlink(native.constData());
            throw DbError(QStringLiteral("无法写入密钥文件%1").arg(path));
        }
    } else {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw DbError(QStringLiteral("无法读取密钥文件%1").arg(path));
        // A key left readable by others is closed again to its owner.
        struct stat st;
        // The mask 077 covers group and others: mode 0644 leaves 044 and is tightened, 0600 leaves
        // 0.
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077))
            ::fchmod(fd, 0600);
        const bool ok = readAll(fd, key, sizeof key);
        ::close(fd);
        if (!ok)
            throw DbError(QStringLiteral("密钥文件%1已损坏").arg(path));
    }
    g_key = QByteArray(reinterpret_cast<const char*>(key), sizeof key);
    sodium_memzero(key, sizeof key);
    g_keyPath = path;
    return g_key;
}

} // namespace

QString keyFilePath() {
    return ProgramFolder::file(QStringLiteral("data/zt.key"));
}

bool isEncrypted(const QString& stored) {
    return stored.startsWith(kMark);
}

QString encrypt(const QString& plain) {
    // Empty stays empty, so a missing password needs no key and is not marked as sealed.
    if (plain.isEmpty())
        return QString();
    const QByteArray key = loadKey();
    const QByteArray msg = plain.toUtf8();
    // The layout is nonce (24 bytes), authentication tag (16), then the encrypted text. A 10-byte
    // password makes 50 bytes, which is 68 Base64 characters, or 73 with the mark.
    QByteArray out(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + msg.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh nonce makes each sealing of the same text different, so stored values cannot be
    // compared for equality.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(msg.constData()),
                          quint64(msg.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kMark + QString::fromLatin1(out.toBase64());
}

QString decrypt(const QString& stored) {
    if (!isEncrypted(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kMark.size()).toLatin1());
    const int head = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (raw.size() < head)
        return QString();
    QByteArray key;
    // If the key file is gone, loadKey() creates a new key here; the old value then fails to open
    // and reads as empty.
    try {
        key = loadKey();
    } catch (const DbError&) {
        return QString();
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    QByteArray plain(raw.size() - head, Qt::Uninitialized);
    // The tag is checked during opening, so a wrong key or altered bytes give an empty text, not
    // garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(raw.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return QString();
    return QString::fromUtf8(plain);
}

void forgetKey() {
    QMutexLocker lock(&g_mutex);
    // The bytes are overwritten before the array is released; the next use reads the key file
    // again.
    sodium_memzero(g_key.data(), size_t(g_key.size()));
    g_key.clear();
    g_keyPath.clear();
}

} // namespace SecretStore
