#pragma once

#include "maintenance/ExchangeTable.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Head office's receive of its stores' files and a store's receive of the base data file, on
// the exchange engine. No window: the log lines and messages are returned to the caller.
namespace ExchangeReceive {

using Log = std::function<void(const QString&)>;

struct StoreFile {
    QString BM;
    QString MC; // as listed, with its indentation
    QString DataFile;
    // BM + "-" + the trimmed MC.
    QString name() const;
};

// Posts each store's file in the order given, a store that fails leaving the next one to go:
// "<name> 上传数据文件不存在！", "<name> 打开上传数据文件失败！" (a file that fails its check is
// refused before anything is posted), "接收<<name>>数据开始==========", the posting's lines, and
// "接收<<MC>>数据结束==========". A failing table's message (message gets each, to show) ends that
// store. Returns the names of the stores not received whole.
QStringList receiveStores(Connection& target, const QList<StoreFile>& stores,
                          const QList<ExchangeTable>& tables, bool withPartners,
                          const LoginOptions& options, const Log& log,
                          const std::function<void(const QString&)>& message = {});

// "接收成功！" when failed is empty, else "以下门店接收失败：" + the names + "，详见接收信息。".
QString storesOutcome(const QStringList& failed);

// "[接收数据文件]还没有填写！", "[接收数据文件]不存在。请重新设置！" or "".
QString baseDataRefusal(const QString& path);

// Replaces each ticked base table the checked file holds (one transaction each: all the file's
// rows or the table as it was), then, with withPriceAdjustments, adds the file's price
// adjustments the set lacks (no date condition; its failure is rolled back and its
// "下载调价(促销)单失败！原因：…" added to warnings). Throws DbError with the message to show: the
// refusals, the file's check, or "接收" + DisplayName + "失败！原因：…" (tables before stay).
void receiveBaseData(Connection& target, const QString& path, const QList<ExchangeTable>& tables,
                     bool withPriceAdjustments, const Log& log, QStringList* warnings);

} // namespace ExchangeReceive
