/*
 * Drives a serial port for output: init turns a number into a device path through PortMap,
 * openPath opens and configures it, and send blocks until the bytes have gone.
 */
#include "platform/devices/ComPort.h"

#include "platform/devices/PortMap.h"

#include <QSerialPort>

ComPort::ComPort() : port_(std::make_unique<QSerialPort>()) {}

ComPort::~ComPort() {
    close();
}

bool ComPort::init(int portNumber, int baudRate) {
    if (portNumber <= 0)
        return false;
    return openPath(PortMap::devicePath(QStringLiteral("COM%1").arg(portNumber)), baudRate);
}

bool ComPort::openPath(const QString& path, int baudRate) {
    close();
    port_->setPortName(path);
    if (!port_->open(QIODevice::WriteOnly))
        return false;
    // A port that refuses a setting is closed again, because send checks only isOpen and would
    // write with the wrong line settings.
    if (!port_->setBaudRate(baudRate) || !port_->setDataBits(QSerialPort::Data8) ||
        !port_->setParity(QSerialPort::NoParity) || !port_->setStopBits(QSerialPort::OneStop) ||
        !port_->setFlowControl(QSerialPort::NoFlowControl)) {
        port_->close();
        return false;
    }
    return true;
}

bool ComPort::send(const QByteArray& bytes) {
    if (!port_->isOpen())
        return false;
    if (port_->write(bytes) != bytes.size())
        return false;
    // write may only queue the bytes. Each wait allows 2000 ms for progress, so a long send can
    // take longer in total.
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(2000))
            return false;
    }
    return true;
}

void ComPort::close() {
    if (port_ && port_->isOpen())
        port_->close();
}

QString ComPort::errorString() const {
    return port_->errorString();
}
