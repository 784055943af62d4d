#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Connection;
class Dataset;
class Dialect;
class QSqlQuery;

// The summary every report window runs: one grouped statement per document kind over the
// audited documents of a date range, its rows merged by their key into one result, the row
// formulas, the zero cells, the total row and the ranking. The database aggregates; only the
// group rows reach the program. The aliases are fixed for every report statement: Z the header
// table, M its lines, W the partner BM_WLDW, S the product BM_SP, L the product category
// BM_SPLB, D the partner category BM_DWLB.
namespace ReportSummary {

// A column of a result table, as TFormDM::AddField makes it (type 1 text, 3 integer, 8 BCD).
// A text size is a display width: values are kept whole.
struct Field {
    const char* name;
    const char* label;
    int type;
    int size;
    int width;
    bool visible = true;
};

// The type codes of TFormDM::AddField the result tables use.
inline constexpr int kText = 1;
inline constexpr int kInteger = 3;
inline constexpr int kNumber = 8;
inline constexpr int kDateTime = 11;

// The fields' names, in order.
QStringList FieldNames(const QList<Field>& fields);

// Opens table as an empty in-memory table of the fields.
void OpenTable(Dataset& table, const QList<Field>& fields);

// A grouping choice: the code and name expressions (after select and after group by), the
// extra table and join it needs, and whether it groups by the date (no name column then).
struct Grouping {
    QString name;
    QString code, label;
    QString tables, joins;
    bool dated = false;
    bool valid() const { return !code.isEmpty(); }
    QString keys() const { return code + QLatin1Char(',') + label; }
};
// "部门", "日期", "年月", "客户", "供货商", "经办人", "制单人", "审核人", "商品类别" (or "类别"),
// "单位类别"; another name gives an invalid grouping. The dates group by their day or month
// text, the same groups on both engines whatever time a document carries.
Grouping GroupingOf(const Dialect& dialect, const QString& name);

// What restricts the documents: the days from..to, the department ("%": those of the login,
// else the code with its sub-departments), the product category ("%" all, else the code with
// its sub-categories) and the condition dialog's text.
struct Filter {
    QDate from, to;
    QString department = QStringLiteral("%");
    QString category = QStringLiteral("%");
    QString condition;
};

// One grouped statement: keys (grouped), aggregates (",sum(...)..."), tables and joins with
// the fixed aliases.
struct Query {
    QString keys;
    QString aggregates;
    QString tables;
    QString joins;
};
struct Statement {
    QString sql;
    QVariantList binds;
};
// "select keys aggregates from tables where joins and Z.SH='T' and Z.RQ between ? and ?", the
// condition (its quoted values bound), the department and the category, "group by keys". A
// chosen department is also bounded as a range of codes, so an index of BMBM serves it.
Statement Build(const Dialect& dialect, const Query& query, const Filter& filter);
// The same without the grouping, for listings of lines (query.keys is the column list).
Statement Select(const Dialect& dialect, const Query& query, const Filter& filter);

// The product columns a detail report starts with: SPBM, SPMC, SX01..SX03, JLDW.
QList<Field> ProductColumns();
// "S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW", the keys of those columns.
inline const QString kProductKeys = QStringLiteral("S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW");

// Values of the result: an empty cell is null and counts as 0.
double n(const QVariant& v);
// A sum as the result keeps it: four places, without the noise of adding binary fractions.
double stored(double v);
// A statement's sum as the result keeps it, times sign; null stays null.
QVariant SumAt(const QSqlQuery& q, int column, double sign = 1);
// a - b as the result keeps it.
QVariant Minus(const QVariant& a, const QVariant& b);
// The margin rate in percent, two places half away from zero, only for a net amount above 0.
QVariant Rate(const QVariant& margin, const QVariant& net);

// The dates of a walk over many rows, each as a local date-time: a value equal to the row
// before's is not converted again (each conversion costs a time-zone look-up), so rows in date
// order, and bills stored with their day alone, convert once a day.
class DateReader {
public:
    QDateTime operator()(const QVariant& v);

private:
    QVariant last_;
    QDateTime lastDateTime_;
};

// The rows of a summary by the name of their fields, the first keyCount fields the descriptive
// columns (the first of them the key, matched whole and exactly), then the total row.
class Table {
public:
    Table(const QStringList& fields, int keyCount);

    int column(const QString& field) const;
    const QStringList& fields() const { return fields_; }

    // Runs statement, whose columns are the keyCount descriptive ones and then the values. Each
    // row is merged into the row of its key (merge) or appended, then fill(row, query) sets
    // its values from query column keyCount on.
    void read(Connection& conn, const Statement& statement, bool merge,
              const std::function<void(QVariantList& row, const QSqlQuery& q)>& fill);
    // The row of a key, or null.
    QVariantList* find(const QString& key);

    QList<QVariantList>& rows() { return rows_; }
    const QList<QVariantList>& rows() const { return rows_; }
    QVariantList& total() { return total_; }
    const QVariantList& total() const { return total_; }

    QVariant& cell(QVariantList& row, const QString& field) const { return row[column(field)]; }

    // Each cell of the fields that is exactly 0 on a data row is left empty.
    void clearZeros(const QStringList& fields);
    // The total row: caption in captionField and the sum of each field over the data rows,
    // a sum of 0 left empty.
    void makeTotal(const QString& captionField, const QString& caption, const QStringList& summed);

private:
    QStringList fields_;
    int keyCount_;
    QHash<QString, int> columns_;
    QHash<QString, int> index_;
    QList<QVariantList> rows_;
    QVariantList total_;
};

// The table's rows into the open result table: the data rows with Sort 1 where the field
// exists, then the total row with Sort 0; left on its first row with nothing pending.
void Fill(Dataset& table, const Table& rows);

// Ranking over the filled result table: with a value column, every data row (Sort 1) gets IsMC,
// 1 for the largest value, equal values consecutive in code order, and the table is ordered by
// IsMC (the total row, unranked, first); with codeColumn or an empty column the ranks are
// cleared and the table is ordered by Sort and the code (the total row first).
void Rank(Dataset& table, const QString& column, const QString& codeColumn);

} // namespace ReportSummary
