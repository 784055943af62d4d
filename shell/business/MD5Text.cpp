/*
 * Hashes a text's GBK bytes; without a GBK converter it takes the system's local encoding, which
 * can change the digest of text beyond ASCII.
 */
#include "shell/business/MD5Text.h"

#include <QCryptographicHash>
#include <QStringEncoder>

QString MD5Text(const QString& text, const QString& mode) {
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.isValid() ? QByteArray(gbk.encode(text)) : text.toLocal8Bit();
    const QString digits = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    if (mode == QLatin1String("Q"))
        return QLatin1Char('\'') + digits + QLatin1Char('\'');
    return digits;
}
