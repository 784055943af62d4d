#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Connection;
struct LoginOptions;

// The stock ledger of one product: every audited movement of the fifteen sources
// (MovementSources) in date order with the running quantity, value and average cost after each
// row, and a totals row; and the two repairs it offers, each one transaction.
namespace StockLedger {

// What a summary reads: the product, a department code ("%" for every one the login may see)
// and the dates the operator chose.
struct Request {
    QString product;
    QString department;
    QDate from;
    QDate to;
};

// One ledger row. A number left null is an empty cell (and counts as 0).
struct Row {
    int SORT = 0; // the source's sort number, 99 for the totals row
    QDateTime RQ;
    QString LX, ID, ZY, JBRMC;
    QVariant RKSL, RKDJ, RKJE, CKSL, CKDJ, CKJE, JCSL, CBJJ, JCJE;
    bool shown = true; // passes the row filter: dated on or after the "from" date, or the totals
};

struct Ledger {
    QString ledgerFrom; // "yyyy-mm-dd 00:00:00": 1 January of the "to" year, or 1899-01-01
    QString ledgerTo;   // the "to" date + " 23:59:59"
    QString department;
    QString product;
    QDate from; // the first date shown
    double balanceQty = 0;
    double balanceAmount = 0;
    QList<Row> rows; // ledger order (RQ, SORT, ID), the totals row last; empty when refused
};

inline const QString kCrossesYears = QStringLiteral("日期范围不能跨年度！");

enum class Outcome { Built, CrossesYears };

// The summary: the rows of every source in ledger order, the running balance and the totals.
// With an audited opening-stock bill dated in the "to" year the ledger starts on 1 January of
// that year and a "from" date in another year is refused (CrossesYears, no rows); without one it
// covers the whole history. progress(n) runs after each source (1..15). Throws DbError.
Outcome Build(Connection& conn, const Request& request, int priceDecimals, Ledger& ledger,
              const std::function<void(int)>& progress = {});

// ---- "更新库存": the ledger's balance written into the department's stock row ----------
inline const QString kChooseDepartment = QStringLiteral("请先选择具体的[部门]作为汇总条件！");
inline const QString kHasSubDepartments = QStringLiteral("所选部门含有下级部门，不能更新库存！");
inline const QString kEndToday = QStringLiteral("请以当天为截止日期汇总后再更新库存！");

// The refusal of an update of the ledger's stock row, checked before the question ("" when
// none): all departments, a department with stock-holding departments below it (a
// non-section department whose code begins with its code), a summary not ending on today.
QString UpdateStockRefusal(Connection& conn, const Ledger& ledger, const QDate& today);
// In one transaction: the refusals again, the stock row of the ledger's department and product
// locked as postings lock it (made when missing), the balance recomputed from the bills under
// that lock, and KCSL := the quantity, KCJE := the value, CBJJ := value / quantity rounded to
// the price decimals while the quantity is above 0.0001 (else kept). Returns the balance
// written. Throws DbError with the refusal or the error.
std::pair<double, double> UpdateStock(Connection& conn, const Ledger& ledger, const QDate& today,
                                      const LoginOptions& options);

// ---- "重摊成本": a new unit cost for one audited bill's lines of the product -------------
inline const QString kReallocatableKinds =
    QStringLiteral("销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单");
inline const QString kNotReallocatable =
    QStringLiteral("[重摊成本]仅适用于") + kReallocatableKinds + QStringLiteral("！");
inline const QString kBooked = QStringLiteral("该单据已记帐,不能再重新分摊成本！");
inline const QString kNotAudited = QStringLiteral("该单还没有审核！");
inline const QString kReallocated = QStringLiteral("重新分摊成本成功！");
inline const QString kReallocationFailed = QStringLiteral("重新分摊成本失败！");

// The bill code of a ledger row's LX (XSD, XTD, DBD, BSD, BYD, PDD, QCKCD); "" for every other
// row, the totals row included.
QString ReallocatableKind(const QString& caption);
// The refusal read before the new cost is asked for: a booked bill (PZH set; the opening-stock
// bill has no voucher), or one no longer audited. "" when none.
QString ReallocationRefusal(Connection& conn, const QString& kind, const QString& billNo);

// In one transaction: the header locked and read again (refused when no longer audited or
// booked), each line of the product given the unit cost (d = its cost or value before less
// SL x cost, rounded to the cent; the line's cost or value falls by d and, for sales, returns and
// transfers, its margin or difference rises by d), the header's totals by D = the sum of d, and
// the stock row the bill posted to (the store of the header's department, for a transfer the
// sending one) by D through the stock posting with no quantity and no negative check: up for a
// bill that took stock out, down for one that brought it in. A transfer's receiving row is left
// alone. Returns D. Throws DbError.
double ReallocateCost(Connection& conn, const QString& kind, const QString& billNo,
                      const QString& product, double cost, const LoginOptions& options);

} // namespace StockLedger
