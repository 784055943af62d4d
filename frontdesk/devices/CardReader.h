#pragma once

#include <QString>
#include <memory>

// A message a reader step shows when it fails: "提示" boxes, some of them warnings "提示：".
struct CardReaderMessage {
    QString text;
    QString caption = QStringLiteral("提示");
    bool warning = false;
    bool isEmpty() const { return text.isEmpty(); }
};

// What a workstation's reader needs: the model (Default.ini [Public] CardType), the port
// (CardPort, "COM3" or "3"), the program folder its library is loaded from, the three
// protected values of the installation ([CardReader] RFKey, IC4442Code, ClockCode) and whether
// a magnetic reader is spoken to on its serial port instead of through its library
// ([CardReader] Connection=serial).
struct CardReaderSettings {
    QString model;
    QString port;
    QString folder;
    QString rfKey;
    QString ic4442Code;
    QString clockCode;
    bool serial = false;
};

// One reader model behind the four operations. Every read and write opens, works and closes;
// each failing step leaves its message in failure() and ends the operation.
class CardReader {
public:
    virtual ~CardReader() = default;
    // False on failure; failure() is then the message (empty: fail silently).
    virtual bool open() = 0;
    // The card number (the member code for the card clock).
    virtual bool read(QString& number) = 0;
    virtual bool write(const QString& cardNo, const QString& memberCode) = 0;
    virtual void close() = 0;

    const CardReaderMessage& failure() const { return failure_; }
    // True when the last operation got past opening the device.
    bool wasOpened() const { return opened_; }

    // The reader of the model, or nullptr for a model the system does not know ("no reader").
    // "SIM" is the simulated reader.
    static std::unique_ptr<CardReader> create(const CardReaderSettings& settings);
    // "COM3" and "3" both give "3".
    static QString portNumber(const QString& port);

protected:
    bool fail(const QString& text, const QString& caption = QStringLiteral("提示"),
              bool warning = false) {
        failure_ = {text, caption, warning};
        return false;
    }
    void clearFailure() {
        failure_ = {};
        opened_ = false;
    }
    void markOpened() { opened_ = true; }

private:
    CardReaderMessage failure_;
    bool opened_ = false;
};
