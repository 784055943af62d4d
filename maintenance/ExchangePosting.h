#pragma once

#include "maintenance/ExchangeFile.h"
#include "maintenance/ExchangeTable.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// Posting documents of one account set into another: the headers of each ticked business table
// are inserted as they are (an existing ID is skipped, whoever inserted it), and only for the
// headers this posting added are their lines and settlement lines copied and their effects
// applied again: settlement reset, partner and member balances, stock rows, settled items and
// amortisations. One target transaction per table, retried whole when the server reports a
// deadlock or a serialisation failure; then the new partners and member cards, each in one
// transaction. No header is audited again and no voucher is made.
namespace ExchangePosting {

using Log = std::function<void(const QString&)>;

// Where the documents come from: a checked store file (every audited header it holds, every
// partner and card) or an account set (the audited headers of a date range, the partners and
// cards registered in it).
struct Source {
    Connection* conn = nullptr;
    const ExchangeFile::Manifest* file = nullptr; // set for a received file
    QDate from, to;                               // the range of an upload
};

// Posts tables in the order given, then, with withPartners, the partners and cards. log gets
// "DisplayName: n 条" and an empty line per table that added documents (the same for "往来单位"
// and "会员卡"). Throws DbError with the failure text to show: "上传" + DisplayName +
// "失败！原因：" + reason, "上传往来单位资料失败！原因：…" or "上传会员卡资料失败！原因：…"; the
// failing step is rolled back, the steps before stay posted, nothing after it runs.
void post(const Source& source, Connection& target, const QList<ExchangeTable>& tables,
          bool withPartners, const LoginOptions& options, const Log& log);

// One table's posting in its own transaction: the number of documents added, -1 when the source
// lacks the table (a file without it). Throws DbError with the reason alone.
int postTable(const Source& source, Connection& target, const ExchangeTable& table,
              const LoginOptions& options);

// The new partners (BM_WLDW) or cards (HY_CARD) of the source in one transaction: the number
// added. Throws DbError with the reason alone.
int postNewRows(const Source& source, Connection& target, const QString& table);

// True for a failure the server resolves by running the transaction again.
bool isRetryable(const QString& reason);

} // namespace ExchangePosting
