#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A Windows-style INI file: sections and keys found ignoring letter case, every write saved at
// once, a missing file read as empty. UTF-8 text. A file that is not such text (damaged) is
// moved aside to its name + ".bad" and read as empty, so its settings start from their
// defaults; setAside() tells the caller, which says so.
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return fileName_; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    double readFloat(const QString& section, const QString& key, double def = 0.0) const;
    // "1"/"0" as written by writeBool; "true"/"false" are read too; anything else gives def.
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeFloat(const QString& section, const QString& key, double value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Reads the file again (another program may have written it).
    void reload();

    // Whether a load found the file damaged and moved it to setAsideName(); until cleared.
    bool setAside() const { return setAside_; }
    void clearSetAside() { setAside_ = false; }
    QString setAsideName() const { return fileName_ + QStringLiteral(".bad"); }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };

    void load();
    void save() const;
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);

    QString fileName_;
    QVector<Section> sections_;
    bool setAside_ = false;
};
