#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class Connection;

// The audited bills that move stock, as data: fifteen sources, each a bill kind read on one side
// with fixed columns, and the statements that read them. The stock ledger reads them per
// product; the in/out summary and the movement report read them grouped by product, each with
// its own choices (which side of a stock-taking line, whether the receiving side of a transfer
// needs its confirmation) given as parameters. Values, department codes and patterns are bound.
namespace MovementSources {

enum class Shape {
    Joined,     // header Z with its lines M on Z.ID=M.ID; the product is M.SPBM
    HeaderOnly, // the header Z alone; the product is Z.SPBM (split and assembly products)
};
enum class Side {
    In,
    Out,
    BySign, // a stock-taking line: SL > 0 in, else out with SL and JE negated
};
enum class Measure {
    QuantityAndValue,
    ValueOnly, // only the value moves (the cost-difference adjustment)
};

struct Source {
    int sort;        // 1..15: the ledger's order of rows of one instant
    QString kind;    // bill code: the tables kind + "_ZB" and kind + "_MX"
    QString caption; // the ledger's LX text
    Shape shape;
    Side side;
    QString quantity; // quantity, unit value and value columns of M (Z when header-only)
    QString unitValue;
    QString value;
    QString deptColumn; // the header's department column: BMBM, DRBMBM (in) or DCBMBM (out)
    QString memoColumn; // the header's column in the memo suffix
    QString memoBefore; // the suffix: memoBefore + memoColumn + memoAfter
    QString memoAfter;
    bool hasHandler;    // the header has JBRMC
    bool receivingSide; // the receiving side of a transfer (confirmation QR)
    bool dateOnly;      // dated without the time of day in the ledger (sales and returns)
    Measure measure;
};

// The fifteen sources in ledger order (sort 1..15).
const QList<Source>& All();
// The source of a sort number, nullptr when none.
const Source* BySort(int sort);

// Which departments' bills count, on a source's own department column.
struct Departments {
    enum class Kind {
        Every,  // no restriction (the administrator's "all")
        Prefix, // the code and every code that begins with it (sections included)
        Codes,  // these codes exactly (an operator's departments); none: no bill
    };
    Kind kind = Kind::Every;
    QString prefix;
    QStringList codes;

    static Departments every() { return {}; }
    static Departments startingWith(const QString& code) { return {Kind::Prefix, code, {}}; }
    static Departments exactly(const QStringList& codes) { return {Kind::Codes, {}, codes}; }
    // A chosen department, or "%" for all the login may see (every one for the administrator,
    // else the codes of RightsDept).
    static Departments forLogin(const QString& chosen);

    // " and " + the restriction on column with its values appended to binds; "" for Every.
    QString condition(const QString& column, QVariantList& binds) const;
};

// What the statements read. from and to are texts "yyyy-mm-dd hh:nn:ss" compared with the
// stored dates.
struct Conditions {
    QString from;
    QString to;
    Departments departments;
    // The receiving side of a transfer counts only once confirmed (QR = "T").
    bool confirmedTransfersOnly = true;
};

// Which stock-taking lines a statement reads.
enum class Lines { All, Gains, Losses };

struct Statement {
    QString sql;
    QVariantList binds;
};

// The audited rows of one product from one source, in no particular order, with the columns
// ID, RQ, SL, DJ, JE, MEMO (the suffix's column), JBRMC and ZY (SL is 0 for a value-only source,
// JBRMC null where the header has none).
Statement ProductRows(const Source& source, const Conditions& conditions, const QString& product);

// The audited rows of one source summed per product: S.BM, S.MC, S.SX01, S.SX02, S.SX03,
// S.JLDW, SL (the summed quantity, 0 for a value-only source) and JE (the summed value), for
// the products of the category and its sub-categories (category empty or "%": every product).
Statement ProductSums(const Source& source, const Conditions& conditions, const QString& category,
                      Lines lines = Lines::All);

// One row of ProductSums.
struct ProductSum {
    QString BM, MC, SX01, SX02, SX03, JLDW;
    double SL = 0;
    double JE = 0;
};
// Runs a ProductSums statement and hands each row to sink. Throws DbError.
void ReadSums(Connection& conn, const Statement& statement,
              const std::function<void(const ProductSum&)>& sink);

// The base start of stock recomputed from the bills: 1 January of year when an audited
// opening-stock bill is dated in that year, else 1899-01-01 (the whole history).
bool HasAuditedOpeningStock(Connection& conn, int year);

} // namespace MovementSources
