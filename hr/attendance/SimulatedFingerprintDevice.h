#pragma once

#include "hr/attendance/FingerprintDevice.h"

#include <QByteArray>

// A reader without hardware ("SIM") for demonstrations and tests: a finger is on it until
// liftFinger(); its features are those given by placeFinger (a fixed pattern by default).
class SimulatedFingerprintDevice : public FingerprintDevice {
public:
    bool load() override { return true; }
    bool open() override { return true; }
    bool verifyPassword() override { return true; }
    bool takeImage() override;
    bool readImage() override { return true; }
    bool saveBitmap(const QString& fileName) override;
    bool makeFeatures() override { return true; }
    bool readFeatures(QByteArray& features) override;
    void close() override {}

    static void placeFinger(const QByteArray& features);
    static void liftFinger();
};
