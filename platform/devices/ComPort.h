#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

// The serial output of the counter devices: a port by number ("COM" + number through PortMap)
// at a baud rate, 8 data bits, no parity, one stop bit.
class ComPort {
public:
    ComPort();
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // True when the port is open.
    bool init(int portNumber, int baudRate);
    // Opens a device path directly.
    bool openPath(const QString& path, int baudRate);
    // Writes the bytes and waits until they left; false when they could not be written.
    bool send(const QByteArray& bytes);
    void close();
    QString errorString() const;

private:
    std::unique_ptr<QSerialPort> port_;
};
