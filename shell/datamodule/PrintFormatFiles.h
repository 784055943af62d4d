#pragma once

#include <QDateTime>
#include <QString>

// Where the layout files of one print kind live, and the rules both the resolution routines and
// the format windows apply to them. Kind "DJ" is a bill kind (GG_PZ, "PrintFormatDJ/"), "BB" a
// report kind (GG_BB, "PrintFormatBB/").
namespace PrintFormatFiles {

// The program folder + "PrintFormatDJ/" or "PrintFormatBB/".
QString rootFolder(const QString& kind);
// rootFolder + "自定义打印格式/": the operators' own layouts, one folder per FullName.
QString customFolder(const QString& kind);
// rootFolder + "全局打印格式/": the workstation's cache of the global layouts.
QString cacheFolder(const QString& kind);

// A file name without a folder ("XSD1.frf"), as opposed to a path; "\" counts as "/" does.
bool isBareName(const QString& fileName);
// The extension with its dot (".frf"), '' when the name has none.
QString extensionOf(const QString& fileName);
// The layout file a bare name stands for in the folder (customFolder + FullName + "/" + name);
// a path is returned unchanged.
QString inFolder(const QString& folder, const QString& fullName, const QString& fileName);

// The cache file name of a global layout: FullName + "打印格式" + Attribute + extension. ''
// when the database text would leave the cache folder (a separator or ".." in it).
QString cacheFileName(const QString& fullName, const QString& attribute, const QString& extension);

// The AddDate the cached file was written for, kept beside the cache; false when none is kept.
bool cachedStamp(const QString& kind, const QString& cacheName, QString& stamp);
void setCachedStamp(const QString& kind, const QString& cacheName, const QString& stamp);
void clearCachedStamp(const QString& kind, const QString& cacheName);
// The text a stored AddDate is kept as ('' for Null).
QString stampOf(const QVariant& addDate);

// The operator's choice from his staff row: "1" his own formats, "2" the global ones; the
// administrator always "2". Throws DbError.
QString operatorMode(const QString& kind);

// Bill kinds whose lines per page the operator sets, and those whose copies he sets.
bool keepsRows(const QString& shortName);
bool keepsCopies(const QString& shortName);

// How a layout file is edited: the report designer, or the receipt layout editor.
bool isReportLayout(const QString& fileName);

} // namespace PrintFormatFiles
