/*
 * Works out where print layouts lie and how they are named, keeps a stamp for each cached file,
 * and reads the operator's format mode. The folders all grow from rootFolder, and the stamps sit
 * in an ini file inside the cache folder, so bills and reports keep theirs apart. cacheFileName
 * yields the name the stamp functions take as key, and stampOf the text to keep under it.
 */
#include "shell/datamodule/PrintFormatFiles.h"

#include "platform/core/DateFormats.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolder.h"
#include "shell/datamodule/DMForm.h"

#include <QStringList>

namespace {

IniFile stampFile(const QString& kind) {
    return IniFile(PrintFormatFiles::cacheFolder(kind) + QStringLiteral("AddDate.ini"));
}

const QString kStampSection = QStringLiteral("AddDate");

} // namespace

namespace PrintFormatFiles {

// Any kind other than "BB", in either case, falls to the bill folder.
QString rootFolder(const QString& kind) {
    return ProgramFolder::file(kind.compare(QLatin1String("BB"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("PrintFormatBB/")
                                   : QStringLiteral("PrintFormatDJ/"));
}

QString customFolder(const QString& kind) {
    return rootFolder(kind) + QStringLiteral("自定义打印格式/");
}

QString cacheFolder(const QString& kind) {
    return rootFolder(kind) + QStringLiteral("全局打印格式/");
}

bool isBareName(const QString& fileName) {
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'));
}

QString extensionOf(const QString& fileName) {
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    // A dot counts only after the last separator: in "a.b/XSD1" the dot is at 1 and the slash at
    // 3, so there is no extension. With neither present both are -1, which also gives ''.
    const int slash = int(
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))));
    return dot > slash ? fileName.mid(dot) : QString();
}

QString inFolder(const QString& folder, const QString& fullName, const QString& fileName) {
    // A path ignores folder and fullName; its backslashes become slashes.
    if (!isBareName(fileName))
        return QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + fullName + QLatin1Char('/') + fileName;
}

QString cacheFileName(const QString& fullName, const QString& attribute, const QString& extension) {
    const QString name = fullName + QStringLiteral("打印格式") + attribute + extension;
    // The finished name is tested, so the attribute and extension are covered as well as the full
    // name. Callers must take '' as no usable name, not as a file.
    if (fullName.isEmpty() || !isBareName(name) || name.contains(QLatin1String("..")) ||
        name.contains(QChar(0)))
        return {};
    return name;
}

bool cachedStamp(const QString& kind, const QString& cacheName, QString& stamp) {
    const IniFile ini = stampFile(kind);
    // Asking for the key first tells an empty stamp, as a Null AddDate gives, from none at all. On
    // false, stamp is left untouched.
    if (!ini.valueExists(kStampSection, cacheName))
        return false;
    stamp = ini.readString(kStampSection, cacheName);
    return true;
}

void setCachedStamp(const QString& kind, const QString& cacheName, const QString& stamp) {
    stampFile(kind).writeString(kStampSection, cacheName, stamp);
}

void clearCachedStamp(const QString& kind, const QString& cacheName) {
    stampFile(kind).deleteKey(kStampSection, cacheName);
}

QString stampOf(const QVariant& addDate) {
    if (addDate.isNull())
        return {};
    const QDateTime dt = DateFormats::fromDbValue(addDate);
    // A valid date goes through one text form, so equal dates give equal stamps; a value that
    // cannot be read as a date is kept as its own text.
    return dt.isValid() ? DateFormats::toText(dt) : addDate.toString();
}

QString operatorMode(const QString& kind) {
    if (IsAdministrator(LoginName))
        return QStringLiteral("2");
    // The column name can only be one of these two literals; the user code travels as a parameter.
    const QString column = kind.compare(QLatin1String("BB"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("PrintFormatBB")
                               : QStringLiteral("PrintFormatDJ");
    return FormDM->MainConnection
        .scalar(QStringLiteral("select ") + column + QStringLiteral(" from BM_YG where BM=?"),
                {UserCode})
        .toString()
        .trimmed();
}

bool keepsRows(const QString& shortName) {
    static const QStringList kinds{"DHD", "RKD", "THD", "DBD", "XTD", "XTD_POS", "XSD", "XSD_POS"};
    return kinds.contains(shortName.toUpper());
}

// Both kinds are also in the keepsRows list, so they have lines per page and copies to set.
bool keepsCopies(const QString& shortName) {
    const QString s = shortName.toUpper();
    return s == QLatin1String("XSD") || s == QLatin1String("XSD_POS");
}

bool isReportLayout(const QString& fileName) {
    // Lower-casing lets "XSD1.FRF" count as a report layout too.
    const QString ext = extensionOf(fileName).toLower();
    return ext == QLatin1String(".frf") || ext == QLatin1String(".rmf");
}

} // namespace PrintFormatFiles
