/*
 * Reads and writes one group of connection settings in the [JK] section of an ini file, with the
 * password encrypted there and plain in memory.
 */
#include "shell/security/HeadOfficeSettings.h"

#include "platform/core/IniFile.h"
#include "shell/security/SecretStore.h"

namespace {
const QString kSection = QStringLiteral("JK");
}

HeadOfficeSettings HeadOfficeSettings::read(const IniFile& ini) {
    HeadOfficeSettings s;
    s.Server = ini.readString(kSection, QStringLiteral("Server"));
    s.User = ini.readString(kSection, QStringLiteral("User"));
    // The struct holds the decrypted text, which write encrypts again; the key names here must
    // match those in write.
    s.Password = SecretStore::decrypt(ini.readString(kSection, QStringLiteral("Password")));
    s.Dbname = ini.readString(kSection, QStringLiteral("Dbname"));
    return s;
}

void HeadOfficeSettings::write(IniFile& ini) const {
    // Sealed first: a key-file failure must not leave half the section written.
    const QString sealed = SecretStore::encrypt(Password);
    ini.writeString(kSection, QStringLiteral("Server"), Server);
    ini.writeString(kSection, QStringLiteral("User"), User);
    ini.writeString(kSection, QStringLiteral("Password"), sealed);
    ini.writeString(kSection, QStringLiteral("Dbname"), Dbname);
}
