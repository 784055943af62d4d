#pragma once

#include <QString>

class IniFile;

// The direct connection to the head-office database of a store, kept per workstation in
// Default.ini [JK]. The password is stored sealed with the installation's key (SecretStore);
// a value written in clear by an older program is still read.
struct HeadOfficeSettings {
    QString Server;
    QString User;
    QString Password; // plain, in memory only
    QString Dbname;

    // Every key defaults to empty; a sealed password that does not open reads as empty.
    static HeadOfficeSettings read(const IniFile& ini);
    // Writes Server, User, Password (sealed), Dbname in this order. Throws DbError when the key
    // file cannot be read or written; then nothing is written.
    void write(IniFile& ini) const;
};
