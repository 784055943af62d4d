#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QString>

// The three rules that suggest purchase-order lines. Each fills rows (opened anew) with one row
// per suggested product, ordered by category and code: SPBM, SPMC, SX01..SX04, JLDW, PFJ, LSJ,
// HYJ, the suggested quantity DHSL, the price DHDJ (GZJ when above 0, else JJ) and the rule's
// own columns. The rows are a local copy: never apply them.
struct SuggestionFilter {
    QString department = QStringLiteral("%"); // a code (prefix match) or "%"
    QString category = QStringLiteral("%");   // LB prefix or "%"
    QString supplier;                         // limits GHSBM while LimitItemsBySupplier is on
};

// Products with MAX_KC > 0 whose stock is below the minimum (per-department limits of SP_KCYJ
// for one chosen department): DHSL = maximum - stock; KCSL, MINSL, MAXSL.
void SuggestByStockLimits(Connection& conn, const SuggestionFilter& filter, Dataset& rows);
// Quantities sold by audited sales bills of the last days (0 = today): DHSL = sold; with a stock
// limit only products whose stock is below it.
void SuggestBySales(Connection& conn, const SuggestionFilter& filter, int days,
                    const QVariant& stockBelow, Dataset& rows);
// (sales-order + sales quantities of the period) x k, rounded to QtyDecimals, minus stock and
// open purchase orders; rows above 0 stay: XSDHSL, XSCKSL, SJKCSL, CGDHSL.
void SuggestByModel(Connection& conn, const SuggestionFilter& filter, const QDate& from,
                    const QDate& to, double k, Dataset& rows);

// The model's rounding: half up at QtyDecimals places, the fraction dropped towards zero.
double RoundSuggested(double value, int decimals);
