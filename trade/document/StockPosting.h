#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// The stock posting rule: one line of a bill moves quantity and value into (in) or out of a
// store's stock row KC_KCDTB (BMBM, SPBM), inside the caller's open transaction.
//
//   P1  the row is read under a row lock (a missing row is created empty first, so two
//       workstations posting a product new to the store meet on the same row);
//   P3  the quantity before the posting is kept for the message;
//   P4  in: KCSL += quantity, KCJE += amount; out: both subtracted;
//   P5  while KCSL > 0 afterwards, CBJJ := KCJE / KCSL rounded to PriceDecimals (half away from
//       zero); otherwise CBJJ keeps its value. A cost too long to store refuses the posting;
//   P6  unless AllowNegativeStock, a KCSL below 0 refuses with action + "后，当前行商品的库存数量("
//       + the quantity before + ")将为负数！";
//       (mayGoNegative: the kind accepts it, as pieces coming out of a pack do);
//   P7  the kind's own row columns (rowValues, such as DEF1..DEF5) are set and the row written.
//
// checkCost, when given, sees the row's cost price read under the lock before anything else is
// checked, and refuses the posting by throwing.
//
// A refusal throws DbError with its text; the caller's transaction then rolls back as a whole.
// Callers post their lines last to first.
void PostStockLine(Connection& conn, const QString& storeCode, const QString& productCode,
                   double quantity, double amount, bool in, const QString& actionWord,
                   const QVariantMap& rowValues = {}, bool mayGoNegative = false,
                   const std::function<void(double cost)>& checkCost = {});
