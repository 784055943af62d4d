/*
 * Receives exchange files in two ways. For stores, each data file is opened and checked, then
 * handed with its manifest to ExchangePosting::post; a failure is reported, the store's name is
 * kept and the loop goes on, and storesOutcome turns the kept names into the closing sentence. For
 * base data, the tables are replaced one by one through ExchangeDownload and the first failure
 * stops the run, except for the price adjustments at the end, whose failure becomes a warning.
 */
#include "maintenance/ExchangeReceive.h"

#include "maintenance/ExchangeDownload.h"
#include "maintenance/ExchangeFile.h"
#include "maintenance/ExchangePosting.h"

#include <QFileInfo>

namespace ExchangeReceive {

namespace {

// A count of zero or below logs nothing, so a table that brought no rows leaves no line; log
// itself may be empty.
void counted(const Log& log, const QString& name, int n) {
    if (n > 0 && log) {
        log(name + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 条"));
        log(QString());
    }
}

} // namespace

QString StoreFile::name() const {
    return BM.trimmed() + QLatin1Char('-') + MC.trimmed();
}

QStringList receiveStores(Connection& target, const QList<StoreFile>& stores,
                          const QList<ExchangeTable>& tables, bool withPartners,
                          const LoginOptions& options, const Log& log,
                          const std::function<void(const QString&)>& message) {
    QStringList failed;
    auto line = [&](const QString& text) {
        if (log)
            log(text);
    };
    for (const StoreFile& store : stores) {
        const QString name = store.name();
        if (!QFileInfo(store.DataFile).isFile()) {
            line(QLatin1Char('<') + name + QStringLiteral("> 上传数据文件不存在！"));
            failed << name;
            continue;
        }
        // Connection and manifest are made anew for each store and outlive the post call below,
        // which gets pointers to both.
        Connection file;
        ExchangeFile::Manifest manifest;
        try {
            manifest = ExchangeFile::openChecked(file, store.DataFile, ExchangeFile::StoreData);
        } catch (const DbError& e) {
            // A file that does not open is reported and skipped before the start line, so the log
            // shows neither start nor end for it.
            if (message)
                message(e.text());
            line(QLatin1Char('<') + name + QStringLiteral("> 打开上传数据文件失败！"));
            failed << name;
            continue;
        }
        line(QStringLiteral("接收<<") + name + QStringLiteral(">>数据开始=========="));
        try {
            // The two empty dates stand for the range, which applies to an upload and not to a
            // received file.
            ExchangePosting::post(ExchangePosting::Source{&file, &manifest, {}, {}}, target, tables,
                                  withPartners, options, log);
        } catch (const DbError& e) {
            // There is no continue here: a failed posting still reaches the close and the end line
            // below, and the name is added once.
            if (message)
                message(e.text());
            failed << name;
        }
        file.close();
        line(QStringLiteral("接收<<") + store.MC + QStringLiteral(">>数据结束=========="));
    }
    return failed;
}

QString storesOutcome(const QStringList& failed) {
    if (failed.isEmpty())
        return QStringLiteral("接收成功！");
    return QStringLiteral("以下门店接收失败：") + failed.join(QStringLiteral("、")) +
           QStringLiteral("，详见接收信息。");
}

QString baseDataRefusal(const QString& path) {
    if (path.trimmed().isEmpty())
        return QStringLiteral("[接收数据文件]还没有填写！");
    if (!QFileInfo(path).isFile())
        return QStringLiteral("[接收数据文件]不存在。请重新设置！");
    return QString();
}

void receiveBaseData(Connection& target, const QString& path, const QList<ExchangeTable>& tables,
                     bool withPriceAdjustments, const Log& log, QStringList* warnings) {
    const QString refusal = baseDataRefusal(path);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    Connection file;
    const ExchangeFile::Manifest manifest =
        ExchangeFile::openChecked(file, path, ExchangeFile::BaseData);
    for (const ExchangeTable& t : tables) {
        // A table the file lacks is skipped, so the target keeps its rows instead of ending up
        // empty.
        if (!manifest.hasTable(t.TableName))
            continue;
        try {
            counted(log, t.DisplayName, ExchangeDownload::replaceTable(file, target, t.TableName));
        } catch (const DbError& e) {
            // Rethrowing with the display name leaves the loop, so later tables and the price
            // adjustments are not touched.
            throw DbError(QStringLiteral("接收") + t.DisplayName + QStringLiteral("失败！原因：") +
                          e.text());
        }
    }
    // Both TJD_ZB and TJD_MX must be in the file; with one of them missing the step is left out
    // without a warning.
    if (!withPriceAdjustments || !manifest.hasTable(QStringLiteral("TJD_ZB")) ||
        !manifest.hasTable(QStringLiteral("TJD_MX")))
        return;
    try {
        counted(log, QStringLiteral("调价(促销)单"),
                ExchangeDownload::addPriceAdjustments(file, target));
    } catch (const DbError& e) {
        // The function still returns normally here, so the caller learns of this failure through
        // warnings alone.
        if (warnings)
            *warnings << QStringLiteral("下载调价(促销)单失败！原因：") + e.text();
    }
}

} // namespace ExchangeReceive
