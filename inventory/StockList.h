#pragma once

#include "inventory/MovementSources.h"

#include <QString>
#include <QVariant>

class Connection;
class Dataset;
struct LoginOptions;

// The stock list: the stock rows of a department (and those below it) or of every department
// the login may see, joined with their products, with its footers; and the two changes it
// makes to the rows: removing empty rows and the direct correction of one row.
namespace StockList {

// The display types of the list, by index.
enum DisplayType {
    AllRows = 0,
    NonZeroQuantity = 1, // the default
    ZeroQuantity = 2,
    NegativeQuantity = 3,
    ZeroQuantityWithValue = 4,
    ValueZeroQuantityNot = 5,
};

struct Request {
    QString department = QStringLiteral("%"); // "%": every department the login may see
    QString category = QStringLiteral("%");   // "%": every category
    int displayType = NonZeroQuantity;
};

// The stock row's and the product's columns the list shows, filters and acts on: 50,000 rows of
// every product column cost more to read than the report itself.
QString ListColumns();
// The list columns of KC_KCDTB K joined with BM_SP S on K.SPBM=S.BM, with the display type, the
// departments, the category and the order of department, category and product.
MovementSources::Statement ListQuery(const Request& request);
void Open(Dataset& list, const Request& request);

// The footers: the quantity and stock value summed, the three price worths summed with each
// row's price x quantity rounded to the price decimals first, and the number of distinct
// products held (KCSL > 0) under the request's departments and category.
struct Totals {
    double quantity = 0;
    double value = 0;
    double wholesale = 0;
    double retail = 0;
    double member = 0;
    int products = 0;
};
// The sums over every row of the open list (its filter aside); products is left 0.
Totals Sum(const Dataset& list, int priceDecimals);
int ProductCount(Connection& conn, const Request& request);
// Sum and ProductCount together.
Totals Summarise(Connection& conn, const Dataset& list, const Request& request, int priceDecimals);
// "共[n]个品种".
QString ProductCountText(int products);
// The print title: the department box's text + "库存商品明细表", or the bare title for all.
QString PrintTitle(const Request& request, const QString& departmentText);

// ---- "删除": the empty rows ----------------------------------------------------------------
inline const QString kDeleteQuestion = QStringLiteral("您确信要删除库存数量为零的商品吗?");
// Deletes the rows with KCSL 0 and KCJE 0 of the departments the list covers (the chosen one
// and those below it, or with "%" the login's departments); rows of departments the operator
// cannot see are never touched. Returns the rows deleted. Throws DbError.
int DeleteEmptyRows(Connection& conn, const QString& department);

// ---- "库存调整": one row corrected directly ------------------------------------------------
struct RowValues {
    bool exists = false;
    QVariant KCSL, CBJJ, KCJE;
    bool operator==(const RowValues&) const = default;
};
inline const QString kChangedElsewhere =
    QStringLiteral("该库存记录已被其他工作站修改，请退出后重新调整！");
inline const QString kRowGone = QStringLiteral("该库存记录已不存在！");

RowValues ReadRow(Connection& conn, const QString& department, const QString& product);
// The value a correction proposes: cost x quantity, half away from zero to the cent.
double ProposedValue(double quantity, double cost);
// In one transaction: the product and its stock row locked as postings lock them, the row read
// again and refused (kChangedElsewhere, kRowGone) when it is no longer what the dialog opened
// (opened), then KCSL, CBJJ and KCJE written as given (null stays null). No bill, no log entry.
// Throws DbError.
void SaveCorrection(Connection& conn, const QString& department, const QString& product,
                    const RowValues& opened, const RowValues& corrected);

} // namespace StockList
