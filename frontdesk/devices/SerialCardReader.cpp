/*
 * Drives a card reader over a serial port with requests that start with an escape character.
 * read() and write() each open the port, pass one request to exchange() and close the port again
 * before judging the answer. An answer is complete once an escape and a status character have
 * arrived, with any track data ahead of them.
 */
#include "frontdesk/devices/SerialCardReader.h"

#include "frontdesk/devices/CardLayouts.h"
#include "platform/devices/PortMap.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace {

constexpr char kEsc = '\x1B';

} // namespace

SerialCardReader::SerialCardReader(const CardReaderSettings& settings)
    : settings_(settings), port_(std::make_unique<QSerialPort>()) {}

SerialCardReader::~SerialCardReader() {
    close();
}

QByteArray SerialCardReader::readRequest() {
    return QByteArray() + kEsc + 'r';
}

QByteArray SerialCardReader::writeRequest(const QString& cardNo) {
    return QByteArray() + kEsc + 'w' + ';' + cardNo.toLatin1() + '?';
}

bool SerialCardReader::open() {
    clearFailure();
    close();
    const QString number = portNumber(settings_.port);
    // Returning without fail() leaves the failure message empty, so a missing port stays silent.
    if (number.isEmpty())
        return false;
    port_->setPortName(PortMap::devicePath(QStringLiteral("COM") + number));
    // The port must be open before the line settings are applied; if any step fails, the rest are
    // skipped and the port is closed.
    if (!port_->open(QIODevice::ReadWrite) || !port_->setBaudRate(QSerialPort::Baud9600) ||
        !port_->setDataBits(QSerialPort::Data8) || !port_->setParity(QSerialPort::NoParity) ||
        !port_->setStopBits(QSerialPort::OneStop) ||
        !port_->setFlowControl(QSerialPort::NoFlowControl)) {
        close();
        return fail(QStringLiteral("打开读卡器失败,请检查设备！"));
    }
    // What an earlier swipe left on the line is not this card.
    port_->clear(QSerialPort::Input);
    markOpened();
    return true;
}

void SerialCardReader::close() {
    if (port_ && port_->isOpen())
        port_->close();
}

bool SerialCardReader::exchange(const QByteArray& request, QByteArray& answer) {
    answer.clear();
    if (port_->write(request) != request.size())
        return false;
    // One deadline covers sending and receiving together, so a slow send leaves less time for the
    // answer.
    QDeadlineTimer deadline(timeoutMs);
    while (port_->bytesToWrite() > 0)
        if (!port_->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    QByteArray received;
    for (;;) {
        const qsizetype esc = received.indexOf(kEsc);
        // The escape may arrive before its status character, so the loop waits until both are
        // there. Receiving ";123?", escape, "0" gives the answer ";123?" and true.
        if (esc >= 0 && esc + 1 < received.size()) {
            answer = received.left(esc);
            return received.at(esc + 1) == '0';
        }
        if (deadline.hasExpired() || !port_->waitForReadyRead(int(deadline.remainingTime())))
            return false;
        received += port_->readAll();
    }
}

bool SerialCardReader::read(QString& number) {
    number.clear();
    if (!open())
        return false;
    QByteArray answer;
    const bool ok = exchange(readRequest(), answer);
    close();
    const QString track = QString::fromLatin1(answer).trimmed();
    // Both sentinels are required here, since stripTrackSentinels() would pass an incomplete track
    // through unchanged.
    if (!ok || !track.startsWith(QLatin1Char(';')) || !track.endsWith(QLatin1Char('?')))
        return fail(QStringLiteral("读取会员卡号失败！"));
    number = CardLayouts::stripTrackSentinels(track);
    return true;
}

bool SerialCardReader::write(const QString& cardNo, const QString& memberCode) {
    Q_UNUSED(memberCode);
    if (!open())
        return false;
    QByteArray answer;
    const bool ok = exchange(writeRequest(cardNo), answer);
    close();
    // A refused write sets no message; wasOpened() stays true, which lets the caller tell it from
    // a missing port.
    return ok;
}
