#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// What a workstation's fingerprint reader needs: the model ([Fingerprint] Model, "SIM" the
// simulated reader, anything else the maker's libraries), the program folder whose
// "Fingerprint/" holds the libraries, and the reader's four-byte device password
// ([Fingerprint] Password, eight hexadecimal digits, sealed with the installation's key).
struct FingerprintSettings {
    QString model;
    QString folder;
    QByteArray password;

    // The reader's factory password.
    static QByteArray factoryPassword() { return QByteArray(4, '\0'); }
};

// The settings of this workstation from Default.ini.
FingerprintSettings CurrentFingerprintSettings();

// One reader behind the steps of a capture. Each returns false when the step fails; the
// capture (FingerprintCapture) says which status that is.
class FingerprintDevice {
public:
    virtual ~FingerprintDevice() = default;
    // Binds the reader's libraries (once per program run).
    virtual bool load() = 0;
    virtual bool open() = 0;
    virtual bool verifyPassword() = 0;
    // One try at taking the image of a finger on the reader.
    virtual bool takeImage() = 0;
    // Reads the taken image from the reader.
    virtual bool readImage() = 0;
    // Writes the read image as a bitmap file.
    virtual bool saveBitmap(const QString& fileName) = 0;
    // Makes the features of the image in the reader and reads them.
    virtual bool makeFeatures() = 0;
    virtual bool readFeatures(QByteArray& features) = 0;
    // Closes the reader; nothing when the libraries never loaded.
    virtual void close() = 0;

    static std::unique_ptr<FingerprintDevice> create(const FingerprintSettings& settings);
};
