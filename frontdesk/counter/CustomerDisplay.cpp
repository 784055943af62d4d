/*
 * Drives a customer display on a serial line: open picks port and speed for the model, show builds
 * the bytes for one amount and sends them. The model kept by open decides those bytes until the
 * next open. With no display set up, open still reports success and show does nothing.
 */
#include "frontdesk/counter/CustomerDisplay.h"

namespace {

const QString kLed2400 = QStringLiteral("DIY PD-LED8,VT-LED8CV");
const QString kLedModels = QStringLiteral("DIY PD-LED8,VT-LED8CV,HK-VC110");
const QString kLanpos = QStringLiteral("LANPOS IC-851");

// The model names are matched as parts of the lists, as the settings have always stored them.
bool among(const QString& list, const QString& model) {
    // Every text contains the empty string, so an empty model has to be ruled out first.
    return !model.isEmpty() && list.contains(model);
}

} // namespace

int CustomerDisplay::baudRate(const QString& model) {
    if (among(kLed2400, model))
        return 2400;
    // HK-VC110 takes the same bytes as the LED8 models but runs at this higher speed.
    if (model == kLanpos || model == QStringLiteral("HK-VC110"))
        return 9600;
    return 0;
}

QByteArray CustomerDisplay::bytes(const QString& model, int mode, double amount) {
    // 12.5 becomes "12.50". A negative zero equals 0 and is replaced, so it does not show as
    // "-0.00".
    const QByteArray text = QByteArray::number(amount == 0 ? 0.0 : amount, 'f', 2).right(8);
    const QByteArray show = QByteArray("\x1B\x51\x41") + text + '\r';
    if (among(kLedModels, model)) {
        if (mode == Posted)
            return QByteArray("\x0C");
        QByteArray out = show;
        if (mode >= Due && mode <= Change)
            out += QByteArray("\x1B\x73") + char('0' + mode);
        return out;
    }
    if (model == kLanpos) {
        // The length is given because the sequence ends in a zero byte, at which a plain literal
        // would be cut.
        if (mode == Due)
            return QByteArray("\x1B\x0C\x1B\x73\x02\x01\x1B\x0C\x1B\x73\x05\x00", 12) + show;
        if (mode == Change)
            return QByteArray("\x1B\x0C\x1B\x73\x05\x01\x1B\x0C\x1B\x73\x02\x00", 12) + show;
        return show;
    }
    return {};
}

bool CustomerDisplay::open(const QString& model, const QString& portName) {
    // Frees the port of an earlier open and leaves open_ false for the early return below.
    close();
    if (model.isEmpty() || model == QStringLiteral("无顾显") || portName.isEmpty())
        return true;
    const int number = portName.right(1).toInt();
    model_ = model;
    open_ = port_.init(number, baudRate(model));
    return open_;
}

void CustomerDisplay::show(int mode, double amount) {
    if (!open_)
        return;
    const QByteArray out = bytes(model_, mode, amount);
    if (!out.isEmpty())
        port_.send(out);
}

void CustomerDisplay::close() {
    if (open_)
        port_.close();
    open_ = false;
}
