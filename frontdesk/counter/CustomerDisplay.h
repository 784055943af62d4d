#pragma once

#include "platform/devices/ComPort.h"

#include <QByteArray>
#include <QString>

// The customer pole display on a serial line. The model (Default.ini [Public] GXType, "无顾显"
// for none) decides the baud rate and the bytes; the port (GXPort, "COM1".."COM8") is taken by
// its last digit, mapped to a device as every counter port is.
class CustomerDisplay {
public:
    // Modes of show(): the amount due, received, the change, and the sale posted.
    enum Mode { Due = 2, Received = 3, Change = 4, Posted = 5 };

    // 2400 or 9600 for the known models, 0 for others.
    static int baudRate(const QString& model);
    // The bytes of one show() for the model; empty for a model the display does not know.
    static QByteArray bytes(const QString& model, int mode, double amount);

    // Opens the port when model and port are set; false when that failed.
    bool open(const QString& model, const QString& portName);
    bool isOpen() const { return open_; }
    void show(int mode, double amount);
    void close();

private:
    ComPort port_;
    QString model_;
    bool open_ = false;
};
