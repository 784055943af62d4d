#pragma once

#include "frontdesk/devices/CardReader.h"

#include <QByteArrayList>

// A reader without hardware: for tests, demonstrations and shops that type card numbers. The
// card on it is a text kept for the life of the program; present() puts a card there (a swipe
// with its sentinels is taken as the magnetic readers take it).
class SimulatedCardReader : public CardReader {
public:
    bool open() override;
    bool read(QString& number) override;
    bool write(const QString& cardNo, const QString& memberCode) override;
    void close() override {}

    static void present(const QString& swipe);
    static void removeCard();
    static QString cardOnReader();
};
