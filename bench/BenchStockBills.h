#pragma once

// A year of a busy shop's stock bills for the stock benchmarks: kLines stock-bill lines
// (OPTICAL_BENCH_LEDGER_LINES, 100,000 when unset) of kProducts products
// (OPTICAL_BENCH_LEDGER_PRODUCTS, 5,000) in bills of ten lines spread over every kind of the
// fifteen movement sources, dated through 2025, in benchBillDepartments stores.
#include "bench/BenchAccountSet.h"
#include "platform/db/TransactionScope.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

namespace {

// The stores the bills are spread over (01, 02...); a transfer goes to the next one.
inline int benchBillDepartments = 1;

inline QString benchDepartment(int i) {
    return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

inline const int kLines = benchSize("OPTICAL_BENCH_LEDGER_LINES", 100000);
inline const int kProducts = benchSize("OPTICAL_BENCH_LEDGER_PRODUCTS", 5000);
constexpr int kLinesPerBill = 10;
inline const QDate kYearStart(2025, 1, 1);
inline const QDate kYearEnd(2025, 12, 31);

// The kinds the bills are spread over, in turn; split and assembly bills also move their
// header product.
inline const char* const kKinds[] = {"RKD", "XSD", "XTD", "THD", "BSD", "BYD", "PDD",
                                     "DBD", "CLD", "ASS", "TZD", "XSD", "RKD"};

inline QStringList lineColumns(const QString& kind) {
    if (kind == "TZD")
        return {"ID", "XH", "SPBM", "JE"};
    QStringList c = {"ID", "XH", "SPBM", "SL", "DJ", "JE"};
    if (kind == "XSD" || kind == "XTD")
        c << "CBJJ"
          << "XSCB";
    if (kind == "DBD")
        c << "CBJJ"
          << "DBCB";
    return c;
}

inline QStringList headerColumns(const QString& kind) {
    QStringList c = {"ID", "RQ", "SH", "ZY"};
    if (kind == "DBD")
        return c << "DCBMBM"
                 << "DCBMMC"
                 << "DRBMBM"
                 << "DRBMMC"
                 << "QR"
                 << "JBRMC";
    c << "BMBM"
      << "BMMC"
      << "JBRMC";
    if (kind == "RKD" || kind == "XSD" || kind == "XTD" || kind == "THD")
        c << "DWMC";
    if (kind == "CLD" || kind == "ASS")
        c << "SPBM"
          << "SL"
          << "DJ"
          << "JE";
    return c;
}

inline QString billNo(int bill) {
    return QStringLiteral("B%1").arg(bill, 7, 10, QLatin1Char('0'));
}

// Every line of the run reaches a product: line l of the whole run moves product l mod n.
inline QString product(int line) {
    return benchProductCode(int((qint64(line) * 7919) % kProducts));
}

inline QVariant headerValue(const QString& column, int bill) {
    if (column == "ID")
        return billNo(bill);
    if (column == "RQ")
        return QDateTime(kYearStart.addDays(bill % 365), QTime(8, 0).addSecs((bill * 37) % 36000))
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (column == "SH" || column == "QR")
        return QStringLiteral("T");
    if (column == "BMBM" || column == "DCBMBM")
        return benchDepartment(bill % benchBillDepartments);
    if (column == "DRBMBM")
        return benchDepartment((bill % benchBillDepartments + 1) %
                               std::max(2, benchBillDepartments));
    if (column == "SPBM")
        return product(bill * kLinesPerBill + 3);
    if (column == "SL")
        return 1;
    if (column == "DJ" || column == "JE")
        return 12.5;
    return QStringLiteral("门店");
}

inline QVariant lineValue(const QString& column, int bill, int xh) {
    const int line = bill * kLinesPerBill + xh - 1;
    if (column == "ID")
        return billNo(bill);
    if (column == "XH")
        return xh;
    if (column == "SPBM")
        return product(line);
    const double sl = (bill % 7 == 6 && xh % 2 == 0) ? -(1 + line % 3) : 1 + line % 3;
    if (column == "SL")
        return sl;
    if (column == "DJ" || column == "CBJJ")
        return 10 + line % 20;
    return sl * (10 + line % 20);
}

inline void insertRows(Connection& c, const QString& table, const QStringList& columns, int count,
                       const std::function<QVariant(const QString&, int)>& value) {
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), "?").join(',') + ')';
    for (int from = 0; from < count; from += kBenchRowsPerStatement) {
        const int rows = std::min(kBenchRowsPerStatement, count - from);
        QVariantList binds;
        for (int r = from; r < from + rows; ++r)
            for (const QString& col : columns)
                binds << value(col, r);
        c.run("insert into " + table + "(" + columns.join(',') + ") values " +
                  benchTuples(rows, tuple),
              binds);
    }
}

// Stores 01..departments (at least two), the products and the bills, in one transaction.
inline void benchWriteStockBills(Connection& c, int departments) {
    benchBillDepartments = departments;
    TransactionScope t(c);
    for (int d = 0; d < std::max(2, departments); ++d)
        c.run("insert into BM_BM(BM,MC,LX,QY_FLAG) values(?,?,'自营','T')",
              {benchDepartment(d), QStringLiteral("门店") + benchDepartment(d)});
    insertRows(c, "BM_SP", {"BM", "MC", "JLDW", "QY_FLAG", "LB", "PFJ", "LSJ", "HYJ"}, kProducts,
               [](const QString& col, int i) -> QVariant {
                   if (col == "BM")
                       return benchProductCode(i);
                   if (col == "MC")
                       return QStringLiteral("镜片%1").arg(i);
                   if (col == "JLDW")
                       return QStringLiteral("片");
                   if (col == "PFJ" || col == "LSJ" || col == "HYJ")
                       return 10 + i % 50;
                   return col == "LB" ? QStringLiteral("01") : QStringLiteral("T");
               });
    const int bills = kLines / kLinesPerBill;
    const int kinds = int(std::size(kKinds));
    for (int k = 0; k < kinds; ++k) {
        const QString kind = QLatin1String(kKinds[k]);
        // The bills of this kind: every kinds-th bill of the run.
        QList<int> mine;
        for (int b = k; b < bills; b += kinds)
            mine << b;
        insertRows(c, kind + "_ZB", headerColumns(kind), int(mine.size()),
                   [&mine](const QString& col, int r) { return headerValue(col, mine.at(r)); });
        insertRows(c, kind + "_MX", lineColumns(kind), int(mine.size()) * kLinesPerBill,
                   [&mine](const QString& col, int r) {
                       return lineValue(col, mine.at(r / kLinesPerBill), r % kLinesPerBill + 1);
                   });
    }
    t.commit();
}

} // namespace
