/*
 * Gathers the workstation's reader settings and builds the matching reader. The settings start
 * from defaults that the ini file may override, and the model alone decides between the simulated
 * reader and the one using the maker's libraries.
 */
#include "hr/attendance/FingerprintDevice.h"

#include "hr/attendance/SimulatedFingerprintDevice.h"
#include "hr/attendance/VendorFingerprintDevice.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolder.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"

FingerprintSettings CurrentFingerprintSettings() {
    FingerprintSettings s;
    s.folder = ProgramFolder::path();
    s.password = FingerprintSettings::factoryPassword();
    // Without an ini file the model stays empty and the factory password stands.
    if (IniDefault) {
        const QString section = QStringLiteral("Fingerprint");
        s.model = IniDefault->readString(section, QStringLiteral("Model"));
        const QString stored = IniDefault->readString(section, QStringLiteral("Password"));
        if (!stored.isEmpty()) {
            // A value that does not open or is not four bytes fails the password step.
            const QByteArray bytes = QByteArray::fromHex(SecretStore::decrypt(stored).toLatin1());
            // Eight hexadecimal digits give the four bytes needed; six give three, and the
            // password is left empty instead of falling back to the factory one.
            s.password = bytes.size() == 4 ? bytes : QByteArray();
        }
    }
    return s;
}

std::unique_ptr<FingerprintDevice> FingerprintDevice::create(const FingerprintSettings& settings) {
    // "sim" matches too, while an empty model goes on to the maker's reader.
    if (settings.model.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedFingerprintDevice>();
    return std::make_unique<VendorFingerprintDevice>(settings);
}
