#pragma once

#include "hr/attendance/FingerprintDevice.h"
#include "platform/devices/VendorLibrary.h"

#include <QByteArray>

// The reader through its maker's three libraries in the program folder's "Fingerprint/"
// (ZAZAPIt, ARTH_DLL, eAlgDLL as shared objects), all three bound or none used.
class VendorFingerprintDevice : public FingerprintDevice {
public:
    explicit VendorFingerprintDevice(const FingerprintSettings& settings);
    ~VendorFingerprintDevice() override;

    bool load() override;
    bool open() override;
    bool verifyPassword() override;
    bool takeImage() override;
    bool readImage() override;
    bool saveBitmap(const QString& fileName) override;
    bool makeFeatures() override;
    bool readFeatures(QByteArray& features) override;
    void close() override;

    // The device address every call after opening names: all bits set.
    static constexpr int kAddress = -1;
    // Room for the largest image the reader sends.
    static constexpr int kBufferSize = 72 * 1024;

private:
    FingerprintSettings settings_;
    VendorLibrary api_, match_, algorithm_;
    bool loaded_ = false;
    void* handle_ = nullptr;
    int bufferId_ = 1;
    QByteArray data_;
};
