/*
 * Converts a receipt layout between its ini file and editable fields. Single values lie in one
 * section; the title, data and footer areas each have their own, stored alike as a count and
 * numbered lines, so one reader and one writer serve all three. linesOf turns edited text into the
 * line lists that save writes.
 */
#include "shell/datamodule/ReceiptLayout.h"

namespace {

const QString kPublic = QStringLiteral("Public");

struct Area {
    const char* section;
    const char* prefix;
};
constexpr Area kTitle{"Title", "T"};
constexpr Area kData{"Data", "D"};
constexpr Area kFooter{"Footer", "F"};

// Count alone decides how many lines are read: 3 in the title area reads T0, T1 and T2. A missing
// key still takes its place in the list, and a count of zero or less gives no lines.
QStringList readArea(const IniFile& file, const Area& area) {
    const QString section = QString::fromLatin1(area.section);
    const int count = file.readInteger(section, QStringLiteral("Count"), 0);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << file.readString(section, QString::fromLatin1(area.prefix) + QString::number(i));
    return lines;
}

void writeArea(IniFile& file, const Area& area, const QStringList& lines) {
    const QString section = QString::fromLatin1(area.section);
    // Without erasing, an area cut from five lines to three would keep its old T3 and T4 in the
    // file.
    file.eraseSection(section);
    file.writeInteger(section, QStringLiteral("Count"), int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        file.writeString(section, QString::fromLatin1(area.prefix) + QString::number(i), lines[i]);
}

} // namespace

ReceiptLayout ReceiptLayout::load(const IniFile& file) {
    ReceiptLayout l;
    l.port = file.readString(kPublic, QStringLiteral("XPPort"), QStringLiteral("LPT1"));
    l.blankBefore = file.readString(kPublic, QStringLiteral("KH_BT"), QStringLiteral("0"));
    l.blankAfter = file.readString(kPublic, QStringLiteral("KH_BW"), QStringLiteral("0"));
    l.autoCut = file.readBool(kPublic, QStringLiteral("QZ_Auto"), false);
    l.title = readArea(file, kTitle);
    l.data = readArea(file, kData);
    l.footer = readArea(file, kFooter);
    return l;
}

void ReceiptLayout::save(IniFile& file) const {
    // The keys written here must stay the same as those load reads.
    file.eraseSection(kPublic);
    file.writeString(kPublic, QStringLiteral("XPPort"), port);
    file.writeString(kPublic, QStringLiteral("KH_BT"), blankBefore);
    file.writeString(kPublic, QStringLiteral("KH_BW"), blankAfter);
    file.writeBool(kPublic, QStringLiteral("QZ_Auto"), autoCut);
    writeArea(file, kTitle, title);
    writeArea(file, kData, data);
    writeArea(file, kFooter, footer);
}

QStringList ReceiptLayout::linesOf(const QString& text) {
    if (text.isEmpty())
        return {};
    QString t = text;
    // Both line-break styles are brought to one, so no carriage return stays at the end of a line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only one trailing empty entry goes: "a\n" gives one line, while "a\n\n" keeps "a" and an
    // empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
