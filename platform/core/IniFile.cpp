/*
 * Keeps an INI file in memory as ordered sections of ordered entries. load fills them once, reads
 * are answered from memory, and each change rewrites the whole file through save. Typed reads and
 * writes all pass through readString and writeString, so lookup and storage rules live in one
 * place.
 */
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    load();
}

void IniFile::reload() {
    load();
}

namespace {

// Settings text is UTF-8 without control characters other than tabs and line ends; anything
// else is a damaged file (a torn write, a disk fault), not settings.
bool readableText(const QByteArray& bytes, QString* text) {
    QStringDecoder decode(QStringConverter::Utf8);
    *text = decode(bytes);
    // Invalid UTF-8 does not stop the decoder; it is only visible through this flag.
    if (decode.hasError())
        return false;
    for (QChar c : std::as_const(*text))
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            return false;
    return true;
}

} // namespace

// Starts from nothing, so a file that is missing or cannot be opened leaves no sections, also on a
// reload.
void IniFile::load() {
    sections_.clear();
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // Closed before the rename below, since Windows may refuse to rename an open file.
    f.close();
    QString text;
    if (!readableText(bytes, &text)) {
        // Kept for the user to look at; the settings start from their defaults.
        QFile::remove(setAsideName());
        // If the file cannot be moved, its bytes are written to the set-aside name instead.
        if (!QFile::rename(fileName_, setAsideName())) {
            QFile copy(setAsideName());
            if (copy.open(QIODevice::WriteOnly))
                copy.write(bytes);
        }
        setAside_ = true;
        return;
    }
    // A byte order mark left in front would keep the first line from starting with "[".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QTextStream in(&text, QIODevice::ReadOnly);
    Section* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Comments and blank lines are not stored, so the next save writes the file without them.
        // The same goes for lines before the first section.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section that appears twice is merged into its first occurrence.
            current = findSection(name);
            if (!current) {
                sections_.push_back(Section{name, {}});
                // Taken after push_back, which may move the whole vector and leave older pointers
                // dangling.
                current = &sections_.last();
            }
            continue;
        }
        if (!current)
            continue;
        // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". A line without "=" or
        // with nothing before it is skipped.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // For a repeated key the last value wins, in the place and spelling of the first.
        bool replaced = false;
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        if (!replaced)
            current->entries.push_back(Entry{key, value});
    }
}

void IniFile::save() const {
    const QFileInfo info(fileName_);
    QDir().mkpath(info.absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so an
    // interrupted save leaves the old settings whole.
    QSaveFile f(fileName_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    bool firstSection = true;
    for (const Section& s : sections_) {
        if (!firstSection)
            out << '\n';
        firstSection = false;
        out << '[' << s.name << "]\n";
        for (const Entry& e : s.entries)
            out << e.key << '=' << e.value << '\n';
    }
    // Moves the text still buffered in the stream into the file; it must come before commit.
    out.flush();
    f.commit();
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The pointer is good only until sections_ next grows or shrinks.
IniFile::Section* IniFile::findSection(const QString& name) {
    for (Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The default stands in for a missing key only; a key with an empty value returns the empty text.
QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    if (!s)
        return def;
    for (const Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString v = readString(section, key);
    bool ok = false;
    // Decimal is tried first, then hexadecimal: "0x1F" fails as decimal, and "1F" in base 16 gives
    // 31. A missing, empty or overflowing value gives def.
    int i = v.toInt(&ok);
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        i = v.mid(2).toInt(&ok, 16);
    return ok ? i : def;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
    bool ok = false;
    const double d = readString(section, key).toDouble(&ok);
    return ok ? d : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const QString v = readString(section, key).trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Any other whole number counts as true unless it is 0: "2" is true, while "yes" gives def.
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i != 0 : def;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s)
        return false;
    for (const Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            out << e.key;
    return out;
}

// Changes or adds one entry and saves at once, creating the section if needed.
void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QString clean = value;
    // A line break inside a value would be read back as a separate line, so it becomes a space.
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.last();
    }
    bool found = false;
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            found = true;
            break;
        }
    if (!found)
        s->entries.push_back(Entry{key, clean});
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    // Fifteen significant digits keep decimal input tidy: 0.1 is written as "0.1", not
    // "0.10000000000000001".
    writeString(section, key, QString::number(value, 'g', 15));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return;
    for (int i = 0; i < s->entries.size(); ++i)
        if (s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            // Keys are unique within a section, so the loop can stop here; a key that is not found
            // causes no save.
            s->entries.remove(i);
            save();
            return;
        }
}

void IniFile::eraseSection(const QString& section) {
    for (int i = 0; i < sections_.size(); ++i)
        if (sections_[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            sections_.remove(i);
            save();
            return;
        }
}
