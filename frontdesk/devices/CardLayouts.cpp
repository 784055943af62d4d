/*
 * These functions convert between a card number and the raw bytes or text a card or reader holds.
 * They keep no state, and each write layout pads the number so that its matching read function can
 * find where it ends.
 */
#include "frontdesk/devices/CardLayouts.h"

namespace CardLayouts {

QByteArray ic4442Bytes(const QString& number) {
    // Cutting to 20 characters leaves room for at least one zero byte: "12345" becomes 5
    // characters and 16 zeros.
    QByteArray bytes = number.toLatin1().left(kIc4442Length - 1);
    bytes.append(QByteArray(kIc4442Length - bytes.size(), '\0'));
    return bytes;
}

QString ic4442Number(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

QString rfBlockHex(const QString& number) {
    if (number.isEmpty() || number.size() > 32 ||
        number.endsWith(QLatin1Char('f'), Qt::CaseInsensitive))
        return {};
    for (const QChar c : number)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return {};
    return number + QString(32 - number.size(), QLatin1Char('f'));
}

QString rfNumber(const QString& blockHex) {
    // A block made up entirely of "f" gives an empty number.
    int end = int(blockHex.size());
    while (end > 0 && blockHex.at(end - 1).toLower() == QLatin1Char('f'))
        --end;
    return blockHex.left(end);
}

QString stripTrackSentinels(const QString& text) {
    if (text.size() >= 2 && text.startsWith(QLatin1Char(';')) && text.endsWith(QLatin1Char('?')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString identityNumber(const QByteArray& record) {
    QByteArray field = record.mid(148, 38);
    // trimmed() doesn't remove zero bytes, so they become blanks first.
    field.replace('\0', ' ');
    return QString::fromLatin1(field).trimmed();
}

QString clockMemberCode(const QByteArray& record) {
    return QString::fromLatin1(record.mid(19, 6));
}

} // namespace CardLayouts
