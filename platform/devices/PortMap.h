#pragma once

#include <QString>

// Port names of the counter settings ("LPT1", "COM3", "USB2") stand for device files. The
// defaults follow the Linux device names; a workstation with other wiring (a USB serial adapter,
// a second parallel card) maps a name to its own path.
class PortMap {
public:
    // The device path of a port name; any other name (a device or file path) is returned as is.
    // LPTn -> /dev/lp(n-1), COMn -> /dev/ttyS(n-1), USBn -> /dev/usb/lp(n-1).
    static QString devicePath(const QString& portName);
    // An empty path removes the mapping.
    static void setDevicePath(const QString& portName, const QString& path);
    static void clear();
    // The number after a port kind ("COM3" -> 3); 0 when the name is not of that kind.
    static int portNumber(const QString& portName, const QString& kind);
};
