#pragma once

#include "frontdesk/devices/CardReader.h"

#include <QByteArray>
#include <memory>

class QSerialPort;

// A magnetic reader/writer spoken to directly on its serial port (the installation's
// [CardReader] Connection=serial), for workstations without the vendor library. The port name
// goes through the port map as the cash drawer's does; 9600 baud, 8N1.
//
// Frames: the read request ESC 'r' is answered by the track-2 text ";number?" and a status;
// the write request ESC 'w' ";number?" by a status alone. A status is ESC and '0' for success,
// ESC and any other byte for a failure.
class SerialCardReader : public CardReader {
public:
    explicit SerialCardReader(const CardReaderSettings& settings);
    ~SerialCardReader() override;

    bool open() override;
    bool read(QString& number) override;
    bool write(const QString& cardNo, const QString& memberCode) override;
    void close() override;

    // How long a request waits for the reader's status (a swipe included).
    int timeoutMs = 10000;

    static QByteArray readRequest();
    static QByteArray writeRequest(const QString& cardNo);

private:
    // Sends request and collects the answer up to its status; false on a failure status, a
    // timeout or a write error. answer receives what came before the status.
    bool exchange(const QByteArray& request, QByteArray& answer);

    CardReaderSettings settings_;
    std::unique_ptr<QSerialPort> port_;
};
