#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair standing in for a serial device: the code under test opens
// slavePath() as its port, the test reads what arrived from the master side and answers there.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return master_ >= 0; }
    const QString& slavePath() const { return slave_; }
    // Reads until count bytes arrived or timeoutMs passed; returns what arrived.
    QByteArray read(int count, int timeoutMs = 2000);
    // Sends bytes to the code under test, as the device would.
    bool write(const QByteArray& bytes);

private:
    int master_ = -1;
    int keepOpen_ = -1;
    QString slave_;
};
