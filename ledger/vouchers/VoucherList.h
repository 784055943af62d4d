#pragma once

#include "platform/db/Dataset.h"

#include <QDate>
#include <QString>

// The voucher list: headers of a date range, optionally of one voucher word and audit state,
// in date and number order.
namespace VoucherList {

enum class AuditState { All, Audited, Unaudited };
void open(Connection& conn, Dataset& list, const QDate& from, const QDate& to, const QString& word,
          AuditState state);

} // namespace VoucherList
