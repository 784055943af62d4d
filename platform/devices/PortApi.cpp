/*
 * Finds USB printers as device files and writes to them. load records whether the device folder
 * exists; until it succeeds, getUsbPorts returns an empty list, and isConnect and sendData return
 * false. All three get their path from pathOf, which combines the PortMap mappings with a folder
 * setting shared by all objects. The COM and LPT counts look in /dev and need no load.
 */
#include "platform/devices/PortApi.h"

#include "platform/devices/DeviceFile.h"
#include "platform/devices/PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString& folderSetting() {
    static QString folder = QStringLiteral("/dev/usb");
    return folder;
}

int countDevices(const QString& folder, const QString& pattern) {
    // Device nodes are not regular files, so QDir::System is needed to list them.
    return int(QDir(folder).entryList({pattern}, QDir::System | QDir::Files).size());
}

} // namespace

QString PortApi::deviceFolder() {
    return folderSetting();
}

void PortApi::setDeviceFolder(const QString& folder) {
    folderSetting() = folder;
}

bool PortApi::load() {
    loaded_ = QFileInfo(deviceFolder()).isDir();
    return loaded_;
}

QString PortApi::pathOf(const QString& portName) const {
    const int n = PortMap::portNumber(portName, QStringLiteral("USB"));
    if (n <= 0)
        return {};
    // PortMap answers its default path when nothing is mapped, so a different answer reveals a
    // mapping. For USB2 that default is /dev/usb/lp1.
    const QString mapped = PortMap::devicePath(portName);
    // A mapping of our own wins; otherwise the printer is looked for in the library's folder.
    if (mapped != QStringLiteral("/dev/usb/lp%1").arg(n - 1))
        return mapped;
    return deviceFolder() + QStringLiteral("/lp%1").arg(n - 1);
}

QStringList PortApi::getUsbPorts() const {
    QStringList ports;
    if (!loaded_)
        return ports;
    for (int n = 1; n <= 9; ++n) {
        const QString name = QStringLiteral("USB%1").arg(n);
        if (QFileInfo::exists(pathOf(name)))
            ports << name;
    }
    return ports;
}

bool PortApi::isConnect(const QString& portName) const {
    if (!loaded_)
        return false;
    const QString path = pathOf(portName);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QFile probe(path);
    // Append keeps the content if the path is a regular file; WriteOnly alone would truncate it.
    return probe.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool PortApi::sendData(const QString& portName, const QByteArray& bytes) const {
    if (!loaded_)
        return false;
    const QString path = pathOf(portName);
    return !path.isEmpty() && DeviceFile::writeAll(path, bytes);
}

int PortApi::getComMax() const {
    return countDevices(QStringLiteral("/dev"), QStringLiteral("ttyS*"));
}

int PortApi::getLptMax() const {
    return countDevices(QStringLiteral("/dev"), QStringLiteral("lp*"));
}
