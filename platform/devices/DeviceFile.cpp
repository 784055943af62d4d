/*
 * Writes raw bytes to a device or file through one QFile; a failed open is reported as false and a
 * failed write as an exception, and writeAll folds both into one bool.
 */
#include "platform/devices/DeviceFile.h"

#include <stdexcept>

bool DeviceFile::open(const QString& path) {
    close();
    file_.setFileName(path);
    // Unbuffered: every flush of the printer protocol reaches the device at once.
    return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void DeviceFile::write(const QByteArray& bytes) {
    if (!file_.isOpen())
        throw std::runtime_error("port not open");
    // A short write counts as a failure too, so a normal return means QFile accepted the full
    // length.
    if (file_.write(bytes) != bytes.size())
        throw std::runtime_error(file_.errorString().toStdString());
}

void DeviceFile::flush() {
    if (file_.isOpen())
        file_.flush();
}

void DeviceFile::close() {
    if (file_.isOpen())
        file_.close();
}

bool DeviceFile::writeAll(const QString& path, const QByteArray& bytes) {
    DeviceFile f;
    if (!f.open(path))
        return false;
    try {
        f.write(bytes);
    } catch (const std::runtime_error&) {
        return false;
    }
    f.close();
    return true;
}
