#pragma once

#include "inventory/StockAnalysis.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Connection;

// The stock movement report: per product the opening stock, the period's increases and
// decreases split by bill kind (seven each) and the closing stock, as quantities or as values,
// recomputed from the audited bills. Cost-difference adjustments are not read.
namespace StockMovement {

enum class Mode { Quantity = 1, Value = 2 };

inline const QString kNoCostRight =
    QStringLiteral("不好意思，您没有[成本查看权],不能查看[按金额汇总]的数据！");

// The fourteen movement columns: seven increases, then seven decreases.
inline constexpr int kColumns = 14;
// Their field names in order: RK XT DR BY PY CR ZR, XS TH DC BS PK CC ZC.
const QStringList& ColumnNames();

struct Row {
    QString SPBM, SPMC, SX01, SX02, SX03, JLDW;
    QVariant QC;
    QVariant moves[kColumns];
    QVariant QM;
};

struct Request {
    QDate from, to;
    QString department = QStringLiteral("%");
    QString category = QStringLiteral("%");
    Mode mode = Mode::Quantity;
    bool hideCost = false; // the login lacks SEE_CB
};

struct Report {
    StockAnalysis::Period period;
    Mode mode = Mode::Quantity;
    QList<Row> rows; // the totals row first (no code), then the products in code order
};

enum class Outcome { Built, CrossesYears, NoCostRight };

// "期初数量"/"期初金额" and "期末数量"/"期末余额".
QString OpeningTitle(Mode mode);
QString ClosingTitle(Mode mode);

// The movements of the audited bills dated from .. to added into the fourteen columns.
void Collect(Connection& conn, StockAnalysis::ProductTable<Row>& table, Mode mode,
             const QString& from, const QString& to,
             const MovementSources::Departments& departments, const QString& category);

// The whole computation; NoCostRight (value mode without the cost right) and CrossesYears
// leave report as it was. progress(n) runs as the sources are read (1..28). Throws DbError.
Outcome Compute(Connection& conn, const Request& request, Report& report,
                const std::function<void(int)>& progress = {});

} // namespace StockMovement
