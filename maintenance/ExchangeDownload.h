#pragma once

#include "maintenance/ExchangeTable.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The store's download from head office: base tables replaced and recent price adjustments
// added. A table is replaced in one store transaction, so it ends with all of head office's rows
// or as it was.
namespace ExchangeDownload {

using Log = std::function<void(const QString&)>;

// Replaces each table (in order) from headOffice; a table whose head-office dictionary lists
// BMBM takes only the operator's departments (an operator without departments leaves such a
// table alone, with a memo line), a table that head office cannot read is skipped with a memo
// line naming the reason. Then, with withPriceAdjustments, the audited price adjustments dated
// from today − 7 through today that the store lacks. log gets "DisplayName: n 条" and an empty
// line per table that got rows. Throws DbError "下载" + DisplayName + "失败！原因：…" when a
// replacement fails (tables replaced before stay). A failed price-adjustment step is rolled back
// and its "下载调价(促销)单失败！原因：…" is added to warnings; the download still ends normally.
void download(Connection& headOffice, Connection& store, const QList<ExchangeTable>& tables,
              bool withPriceAdjustments, const QDate& today, const Log& log, QStringList* warnings);

// Replaces table in target with rows (the source's "select * from table" + condition): the
// number of rows written. Throws DbError with the reason.
int replaceTable(Connection& source, Connection& target, const QString& table,
                 const QString& condition = QString());

// The audited price-adjustment bills of source (dated within from..to when from is valid) that
// target lacks, with their lines, in one target transaction: the number added. Throws DbError.
int addPriceAdjustments(Connection& source, Connection& target, const QDate& from = QDate(),
                        const QDate& to = QDate());

} // namespace ExchangeDownload
