/*
 * Translates port names into device paths. A process-wide table of overrides is consulted first,
 * then the LPT, COM and USB defaults; a name that matches none comes back unchanged.
 */
#include "platform/devices/PortMap.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QHash<QString, QString>& overrides() {
    static QHash<QString, QString> map;
    return map;
}

} // namespace

int PortMap::portNumber(const QString& portName, const QString& kind) {
    // The whole trimmed name must match, so COM3X gives 0, as does a number too large for int.
    // kind enters the pattern unescaped.
    const QRegularExpression re(QStringLiteral("^%1(\\d+)$").arg(kind),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(portName.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString PortMap::devicePath(const QString& portName) {
    // setDevicePath builds its key the same way, so com3 and COM3 share one mapping.
    const QString key = portName.trimmed().toUpper();
    const auto it = overrides().constFind(key);
    if (it != overrides().constEnd())
        return it.value();
    if (const int n = portNumber(key, QStringLiteral("LPT")); n > 0)
        return QStringLiteral("/dev/lp%1").arg(n - 1);
    if (const int n = portNumber(key, QStringLiteral("COM")); n > 0)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    if (const int n = portNumber(key, QStringLiteral("USB")); n > 0)
        return QStringLiteral("/dev/usb/lp%1").arg(n - 1);
    return portName;
}

void PortMap::setDevicePath(const QString& portName, const QString& path) {
    const QString key = portName.trimmed().toUpper();
    if (path.isEmpty())
        overrides().remove(key);
    else
        overrides().insert(key, path);
}

void PortMap::clear() {
    overrides().clear();
}
