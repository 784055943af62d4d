#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>

class Dataset;

// The transfer summary "调拨商品明细表" (report KC109): the audited transfer bills of a date
// range summed by product (quantity, amount, cost and difference), confirmed or not, limited
// by out and in department (a code with its sub-departments, or "%" for the operator's
// departments) and product category ("%" for all), with a total row.
namespace TransferSummary {

struct Filter {
    QDate from, to;
    QString outDepartment = QStringLiteral("%");
    QString inDepartment = QStringLiteral("%");
    QString category = QStringLiteral("%");
};

struct Row {
    QString SPBM, SPMC, SX01, SX02, SX03, JLDW;
    double DBSL = 0, DBJE = 0, DBCB = 0, DBCE = 0;
};

// The grouped statement and its binds; the groups come in no particular order.
QString statement(const Filter& filter, QVariantList& binds);
QList<Row> compute(Connection& conn, const Filter& filter);

// "合  计"
QString totalCaption();
// Opens table as the summary's empty in-memory table: SPBM, SPMC, SX01..SX03, JLDW and the
// figures DBSL, DBJE, DBCB, DBCE under their titles.
void openTable(Connection& conn, Dataset& table);
// The groups into the table, each figure that is not 0 (a zero stays empty), then the total
// row; the table is left on its first row with nothing pending.
void fillTable(Dataset& table, const QList<Row>& rows);

} // namespace TransferSummary
