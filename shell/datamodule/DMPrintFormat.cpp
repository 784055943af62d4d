/*
 * Finds the layout file for a bill ("DJ") or report ("BB") and decides whether it is previewed.
 * resolveFormat reads the format's row from the database, and the operator's mode then picks the
 * rule: "1" uses the operator's settings and folders, "2" a local copy of the layout stored in the
 * database, and any other mode keeps the name the caller passed in. Whatever the rule, an empty
 * file name on return means there is no usable layout. Reports are also loaded here, while bills
 * only get their path.
 */
#include "platform/core/ProgramFolder.h"
#include "platform/print/ReportLayout.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Bill kinds whose lines per page and copies an operator keeps in PrintFormat.ini.
bool customRowsAndCopies(const QString& shortName) {
    static const QStringList kinds{"DHD", "RKD", "SHD",     "YSD", "THD",
                                   "DBD", "XTD", "XTD_POS", "XSD", "XSD_POS"};
    return kinds.contains(shortName.toUpper());
}

// Reads the format row from GG_PZ for bills or GG_BB for reports. found stays unset when there is
// no row. Attribute, AllRows and AllCopies are read for bills only, so reports keep their
// defaults.
TFormDM::PrintFormatRow readRow(const QString& kind, const QString& shortName) {
    const bool bill = kind == QLatin1String("DJ");
    const QString sql =
        bill
            ? QStringLiteral("select FullName,Attribute,FileName,Preview,AllRows,AllCopies,AddDate "
                             "from GG_PZ where ShortName=?")
            : QStringLiteral(
                  "select FullName,FileName,Preview,AddDate from GG_BB where ShortName=?");
    Dataset q(&FormDM->MainConnection);
    q.open(sql, {shortName});
    TFormDM::PrintFormatRow row;
    if (q.isEmpty())
        return row;
    row.found = true;
    row.FullName = q.asString(QStringLiteral("FullName"));
    row.FileName = q.asString(QStringLiteral("FileName"));
    row.Preview = q.asString(QStringLiteral("Preview")) == QLatin1String("T");
    row.AddDate = q.value(QStringLiteral("AddDate"));
    if (bill) {
        row.Attribute = q.asString(QStringLiteral("Attribute"));
        row.AllRows = q.asInteger(QStringLiteral("AllRows"));
        row.AllCopies = q.asInteger(QStringLiteral("AllCopies"));
    }
    return row;
}

// The custom rule: PrintFormat.ini first, the row's values as defaults; a bare name is looked
// for in the operator's folder of the kind, then in the fallback folder.
QString customFile(const QString& kind, const QString& shortName, TFormDM::PrintFormatRow& row,
                   bool& preview) {
    QString file = row.FileName;
    preview = row.Preview;
    // Without an ini file the values of the row stand.
    if (IniPrintFormat) {
        file = IniPrintFormat->readString(shortName, QStringLiteral("FileName"), row.FileName);
        preview = IniPrintFormat->readBool(shortName, QStringLiteral("Preview"), row.Preview);
        if (kind == QLatin1String("DJ") && customRowsAndCopies(shortName)) {
            // The row itself is changed, so the operator's numbers reach the caller through
            // rowOut.
            row.AllRows =
                IniPrintFormat->readInteger(shortName, QStringLiteral("AllRows"), row.AllRows);
            row.AllCopies =
                IniPrintFormat->readInteger(shortName, QStringLiteral("AllCopies"), row.AllCopies);
        }
    }
    // A name that carries a path is not searched for in the folders of the kind.
    if (file.isEmpty() || !PrintFormatFiles::isBareName(file))
        return PrintFormatFiles::inFolder(QString(), QString(), file);
    const QString own =
        PrintFormatFiles::inFolder(PrintFormatFiles::customFolder(kind), row.FullName, file);
    if (QFileInfo::exists(own))
        return own;
    // Returned without a test; resolveFormat checks that the file exists.
    return PrintFormatFiles::inFolder(PrintFormatFiles::rootFolder(kind), row.FullName, file);
}

// The global rule: the cached copy of the stored layout, written again whenever the stored
// AddDate differs from the one it was written for.
QString globalFile(const QString& kind, const QString& shortName,
                   const TFormDM::PrintFormatRow& row) {
    const bool bill = kind == QLatin1String("DJ");
    QString extension = PrintFormatFiles::extensionOf(row.FileName);
    // Only reports get a default extension; a bill's name is built without one if it has none.
    if (!bill && extension.isEmpty())
        extension = QStringLiteral(".frf");
    const QString name =
        PrintFormatFiles::cacheFileName(row.FullName, bill ? row.Attribute : QString(), extension);
    if (name.isEmpty())
        return {};
    const QString folder = PrintFormatFiles::cacheFolder(kind);
    QDir().mkpath(folder);
    const QString path = folder + name;
    const QString stored = PrintFormatFiles::stampOf(row.AddDate);
    QString cached;
    // The copy is reused only when both the file and its recorded stamp are there and the stamp
    // equals the stored one.
    if (QFileInfo::exists(path) && PrintFormatFiles::cachedStamp(kind, name, cached) &&
        cached == stored)
        return path;
    // File and stamp go before the new layout is fetched, so a failure further on cannot leave an
    // old copy that passes for current.
    QFile::remove(path);
    PrintFormatFiles::clearCachedStamp(kind, name);
    const QVariant data = FormDM->MainConnection.scalar(
        QStringLiteral("select FileData from ") +
            (bill ? QStringLiteral("GG_PZ") : QStringLiteral("GG_BB")) +
            QStringLiteral(" where ShortName=?"),
        {shortName});
    // No stored layout: the path names a file that was just removed, and resolveFormat turns that
    // into an empty name.
    if (data.isNull())
        return path;
    // QSaveFile puts the file in place only on commit, so a half-written layout never appears
    // under this path. The stamp is recorded after that; if writing fails, the next call fetches
    // the layout again.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(data.toByteArray()) >= 0 && out.commit())
        PrintFormatFiles::setCachedStamp(kind, name, stored);
    return path;
}

// fileName and preview are both input and output: modes other than "1" and "2" leave them as the
// caller set them. A missing row clears the name in every mode.
void resolveFormat(const QString& kind, QString& fileName, bool& preview, const QString& shortName,
                   TFormDM::PrintFormatRow* rowOut) {
    const QString mode = PrintFormatFiles::operatorMode(kind);
    TFormDM::PrintFormatRow row = readRow(kind, shortName);
    if (!row.found) {
        fileName.clear();
    } else if (mode == QLatin1String("1")) {
        fileName = customFile(kind, shortName, row, preview);
    } else if (mode == QLatin1String("2")) {
        preview = row.Preview;
        fileName = globalFile(kind, shortName, row);
    }
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        fileName.clear();
    // The row is handed over even when no file was found, so its found flag tells a missing format
    // from a missing file.
    if (rowOut)
        *rowOut = row;
}

} // namespace

void TFormDM::ResolveBillFormat(QString& FileName, bool& Preview, const QString& ShortName,
                                PrintFormatRow* row) {
    resolveFormat(QStringLiteral("DJ"), FileName, Preview, ShortName, row);
}

void TFormDM::ResolveReportFormat(QString& FileName, bool& Preview, const QString& ShortName,
                                  ReportLayout& Report, PrintFormatRow* row) {
    resolveFormat(QStringLiteral("BB"), FileName, Preview, ShortName, row);
    if (FileName.isEmpty())
        return;
    // A layout that cannot be read is reported to the user and then treated like a missing one, so
    // callers need to test only for an empty name.
    try {
        Report = ReportLayout::load(FileName);
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
        FileName.clear();
    }
}

// Which 0 asks for the creation time and 2 for the last access; any other value gives the last
// change. A missing file gives an invalid time.
QDateTime TFormDM::GetFileTime(const QString& FileName, int Which) {
    const QFileInfo info(FileName);
    if (!info.exists())
        return {};
    QDateTime t = Which == 0   ? info.birthTime()
                  : Which == 2 ? info.lastRead()
                               : info.lastModified();
    // Some file systems do not record a creation time; the last change stands in for it.
    if (!t.isValid())
        t = info.lastModified();
    t = t.toLocalTime();
    // The DOS date-time form keeps seconds in two-second steps.
    const QTime time = t.time();
    // Whole-number division drops the odd second, so 37 becomes 36, and milliseconds are lost. A
    // time compared with this result needs the same rounding.
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second() / 2 * 2));
}
