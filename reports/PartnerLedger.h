#pragma once

#include "reports/ReportSummary.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class Connection;
class Dataset;

// How each of a partner's four balances came about, rebuilt from the audited documents that
// move them: receivable (YS), payable (YF), advance received (US) and advance paid (UF), each
// with an increase, a decrease and a running balance, one row per document, the opening, the
// period's movements and the cumulative total. The partner rows' stored balances are not read.
namespace PartnerLedger {

enum Group { YS, YF, US, UF };
enum Column { ZJ, JS, YE };
constexpr int kAmounts = 12;
inline int at(Group g, Column c) {
    return int(g) * 3 + int(c);
}

// The twelve amounts of a row, each blank or set; a blank one holds 0 (a year of all partners
// is hundreds of thousands of rows, kept small).
class Amounts {
public:
    std::optional<double> operator[](size_t i) const {
        return has(i) ? std::optional<double>(values_[i]) : std::nullopt;
    }
    bool has(size_t i) const { return (set_ >> i) & 1u; }
    double valueOr0(size_t i) const { return values_[i]; }
    void set(size_t i, double v) {
        values_[i] = v;
        set_ = uint16_t(set_ | (1u << i));
    }
    void reset(size_t i) {
        values_[i] = 0;
        set_ = uint16_t(set_ & ~(1u << i));
    }
    void assign(size_t i, const std::optional<double>& v) {
        if (v)
            set(i, *v);
        else
            reset(i);
    }

private:
    std::array<double, kAmounts> values_{};
    uint16_t set_ = 0;
};

struct Row {
    int sort = 0;
    QDateTime date; // null on the opening row
    qint64 key = 0; // the date's sort key
    QString kind;   // LX: the bill caption or the summary row's caption
    QString id;
    QString summary;
    Amounts amounts;            // blank when not set
    std::optional<double> open; // BDWJS
};

struct Result {
    // A refusal the window shows as a warning instead of the rows ("日期范围不能跨年度！").
    QString refusal;
    QList<Row> rows; // by date, kind order and number; the summary rows last
    double netBalance = 0;
};

// The ledger of partner (all partners when empty) for the days start..end.
Result summarise(Connection& conn, const QDate& start, const QDate& end, const QString& partner);

// The result table's fields, in the window's order.
QList<ReportSummary::Field> fields();
// The rows written into table (opened empty with fields()).
void fill(Dataset& table, const Result& result);

} // namespace PartnerLedger

// Its strings and date move by their bytes, so a growing list of rows is moved without copying.
Q_DECLARE_TYPEINFO(PartnerLedger::Row, Q_RELOCATABLE_TYPE);

// The open documents of one partner for one of its balances, as the open-item windows list
// them, the total row first.
namespace PartnerOpenItems {

enum Balance { Receivable, Payable, AdvanceReceived, AdvancePaid };

struct Item {
    int sort = 0;
    QDateTime date;
    QString kind, id;
    std::optional<double> due, settled, open;      // YJS, EJS, WJS
    std::optional<double> topUp, spent, remaining; // CZE, XFE, JYE (advance received)
    QString handler, remark;
};

// The items from the opening year on (from 1899 when the year of today has no audited opening
// partner-items bill), sorted, the total row "合  计" first.
QList<Item> load(Connection& conn, Balance balance, const QString& partner, const QDate& today);

QString caption(Balance balance);
QList<ReportSummary::Field> fields(Balance balance);
void fill(Dataset& table, Balance balance, const QList<Item>& items);

} // namespace PartnerOpenItems

// The partner balance list: the condition of its kind, balance and search choices over
// BM_WLDW, and the totals over every matching partner.
namespace PartnerBalanceList {

enum Balance { All, WeOwe, TheyOwe, Even };

struct Filter {
    int kind = 1;               // partner kind 1..4, 0 for every kind the operator may see
    bool suppliers = true;      // SEE_GHS
    bool dealersMembers = true; // HY_SEE
    Balance balance = All;
    QString searchCaption, searchText;
};

// The condition without "where" ("" for none) in the dialect of the connection that runs it;
// its values are appended to binds.
QString condition(const Dialect& dialect, const Filter& filter, QVariantList& binds);

struct Totals {
    double YUSYE = 0, YUFYE = 0, YINSYE = 0, YINFYE = 0, WLYE = 0;
    int partners = 0; // the partners summed
};
// The totals and the count of every matching partner, in one read.
Totals totals(Connection& conn, const QString& condition, const QVariantList& binds);
// The page's own totals.
Totals pageTotals(const Dataset& rows);
// Opens page pageNo of pageSize partners (0: all) matching condition into rows, in code order,
// with the page and record counts as OpenPagedQuery gives them, and returns the totals: with
// allTotals over every matching partner, counted in the same read, else the page's own.
Totals openPage(Dataset& rows, const QString& condition, const QVariantList& binds, int pageSize,
                int pageNo, int& pageCount, int& recordCount, bool allTotals);

// The net balance column of a row: owed to the partner in brackets under "全部", as a
// positive amount under "我欠对方", blank under "互不欠款".
QString netText(double WLYE, Balance balance);
// The footer of the net balance column.
QString netFooter(double WLYE, Balance balance);

} // namespace PartnerBalanceList
