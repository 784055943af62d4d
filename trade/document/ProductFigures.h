#pragma once

#include <QString>
#include <optional>

class Connection;
class Dataset;

// What a bill shows of a line's product beside the lines (the purchase order's side panel): its
// cheapest receipts, its stock and its recent sales, in one store or in all (no store).
namespace ProductFigures {

// The ten cheapest receipt lines of the product (RQ, SL, DJ, JE, DWMC, JBRMC, ID, BZ): by price,
// the latest first among equal prices.
void openCheapestReceipts(Dataset& rows, const QString& product);
// The product's stock quantity.
double stock(Connection& conn, const QString& product, const std::optional<QString>& store);
// The quantity of the product the sales bills dated within the last days (0: today) sold.
double sold(Connection& conn, const QString& product, int days,
            const std::optional<QString>& store);

} // namespace ProductFigures
