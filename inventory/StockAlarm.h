#pragma once

#include <QList>
#include <QString>

class Connection;

// The stock alarm: the enabled products with a maximum whose stock, summed over a department
// and those below it or over every department the login may see, lies below their minimum or
// above their maximum. A chosen department's own limits (SP_KCYJ) replace the product's.
namespace StockAlarm {

enum class Mode { Lower, Upper };

struct Row {
    QString SPBM, SPMC, SX01, SX02, SX03, SX04, JLDW;
    double MAXSL = 0, MINSL = 0, KCSL = 0, CYSL = 0;
    QString DWMC, DH, SJ;
};

// "商品库存下限报警表" or "商品库存上限报警表".
QString Title(Mode mode);

// The rows with a gap above zero, in product-code order. department "%" for all the login may
// see; category "%" for every category, else it and those below it. Throws DbError.
QList<Row> Compute(Connection& conn, const QString& department, const QString& category, Mode mode);

} // namespace StockAlarm
