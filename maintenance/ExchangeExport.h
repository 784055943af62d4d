#pragma once

#include "maintenance/ExchangeTable.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// The two exporters of the exchange file. Each writes a new file from the set's own dictionary
// and replaces the old file only when complete; log gets "DisplayName: n 条" and an empty line
// per table that wrote rows. Both throw DbError with the message to show (the path checks,
// "创建数据库失败！原因：…", "数据库链接失败！原因：…", "创建" + table + "失败！原因：…。", or the
// reason of a failed read); the old file then stays as it was.
namespace ExchangeExport {

using Log = std::function<void(const QString&)>;

// The base data file: every row of each table, then, with withPriceAdjustments, the audited
// price-adjustment bills dated from seven days before today through today and their lines.
void baseData(Connection& set, const QString& path, const QList<ExchangeTable>& tables,
              bool withPriceAdjustments, const QDate& today, const Log& log);

// The store file: the audited headers of each header table dated from..to (with fraction below
// 1, Trunc(fraction × their number) of them in RQ, ID order when that is above 0), the lines and
// settlement lines their UpDownFlag sends, and, with withPartners, the partners and cards
// registered in the range.
void storeData(Connection& set, const QString& path, const QList<ExchangeTable>& tables,
               const QDate& from, const QDate& to, bool withPartners, double fraction,
               const Log& log);

} // namespace ExchangeExport
