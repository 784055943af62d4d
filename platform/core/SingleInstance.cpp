/*
 * Takes a lock file without waiting and keeps it until destruction.
 */
#include "platform/core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& key) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    // Hashing turns any key into a short, valid file name, the same in each process.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    lock_ =
        std::make_unique<QLockFile>(dir + QStringLiteral("/optical-") +
                                    QString::fromLatin1(hash.left(16)) + QStringLiteral(".lock"));
    // Age never makes a lock stale, so a long-running holder keeps it.
    lock_->setStaleLockTime(0);
    acquired_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() {
    if (acquired_)
        lock_->unlock();
}
