#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The port library of USB receipt printers: printers of the usblp class appear as device files
// lp0, lp1 ... in one folder; "USB1" is the first of them. The library counts as loaded while
// that folder exists (the kernel's printer class is present).
class PortApi {
public:
    // Default "/dev/usb".
    static QString deviceFolder();
    static void setDeviceFolder(const QString& folder);

    bool load();
    bool isLoaded() const { return loaded_; }
    void unload() { loaded_ = false; }

    // The USB port names with a printer attached, "USB1" first.
    QStringList getUsbPorts() const;
    // True when the printer on that port can be written to.
    bool isConnect(const QString& portName) const;
    // False when the bytes could not be written.
    bool sendData(const QString& portName, const QByteArray& bytes) const;
    // The highest COM and LPT numbers this workstation offers.
    int getComMax() const;
    int getLptMax() const;
    void closePort() {}

private:
    QString pathOf(const QString& portName) const;
    bool loaded_ = false;
};
