/*
 * Lists the documents of one partner balance that still have an open amount at a cut-off date, and
 * puts them in a report table. collect() picks the statement set for the balance; each set goes
 * through run(), which builds the shared conditions once and then appends opening items and
 * documents to one row list. collect() sorts that list and puts a total in front, and fill()
 * copies it into a dataset that must have the columns named in fields(). Placeholders are
 * positional, so each SQL fragment travels with its binds and both must be joined in the same
 * order.
 */
#include "reports/BillRegister.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace BillRegister {

namespace {

// The common predicates of every statement, with their binds.
struct Where {
    // Kept apart from rest because the two statements place them differently: documents() puts the
    // dates first, openingItems() puts them last, inside a subselect.
    QString dates; // " and RQ between ? and ?"
    QVariantList dateBinds;
    QString rest; // partner and department
    QVariantList restBinds;
    QString dueDate; // "" when every document counts, else today's date
};

// Example: with a cut-off of 31 May 2024 and an audited opening bill dated in 2024, the range is 1
// January to 31 May 2024; without such a bill it starts at 1 January 1899. The bill is looked for
// in the whole year, not only up to the cut-off.
Where where(Connection& conn, const Filter& f) {
    Where w;
    // Read from 1 January of the cut-off year when that year has an audited opening partner
    // items bill, else from all history.
    const int year = f.cutOff.year();
    // Only asks whether a row exists, so one is enough. An invalid or null result means there is
    // none.
    const QVariant opening = conn.scalar(
        conn.dialect().limit(
            QStringLiteral("select 1 from QCWLD_ZB where RQ between ? and ? and SH='T'"), 1),
        DateFormats::dayRangeBinds(QDate(year, 1, 1), QDate(year, 12, 31)));
    const bool hasOpening = opening.isValid() && !opening.isNull();
    w.dates = QStringLiteral(" and RQ between ? and ?");
    w.dateBinds =
        DateFormats::dayRangeBinds(hasOpening ? QDate(year, 1, 1) : QDate(1899, 1, 1), f.cutOff);
    if (!f.partner.isEmpty()) {
        w.rest += QStringLiteral(" and DWBM=?");
        w.restBinds << f.partner;
    }
    // No department, or a bare "%", falls back to DeptFilter(), whose text is added without binds.
    // A given department matches as a prefix: 01 also takes in 0102.
    if (f.department.isEmpty() || f.department == QLatin1String("%")) {
        w.rest += TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    } else {
        w.rest += QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
        w.restBinds << Dialect::likeValue(f.department, Dialect::Match::Prefix);
    }
    // Only receivables and payables can be limited to overdue items. The date is today, not the
    // cut-off, and the later test is a strict "<", so an item due today is not yet overdue.
    if (f.overdueOnly && (f.balance == Receivable || f.balance == Payable))
        w.dueDate = DateFormats::toText(f.today);
    return w;
}

// The columns a row is read from, found once per statement.
struct Columns {
    // -1 marks a column the statement does not return; number() and text() turn it into an empty
    // value.
    int kind = -1, id = -1, date = -1, summary = -1, due = -1, settled = -1, open = -1,
        partner = -1, handler = -1, remark = -1;
};

// due names the column of the amount to settle, not a due date; it differs between tables (YJS or
// ZJE). kind may be null when the caller supplies the document kind itself.
Columns columns(const QSqlQuery& q, const char* kind, const char* id, const char* date,
                const QString& due) {
    const QSqlRecord r = q.record();
    Columns c;
    c.kind = kind ? r.indexOf(QLatin1String(kind)) : -1;
    c.id = r.indexOf(QLatin1String(id));
    c.date = r.indexOf(QLatin1String(date));
    c.summary = r.indexOf(QStringLiteral("ZY"));
    c.due = r.indexOf(due);
    c.settled = r.indexOf(QStringLiteral("EJS"));
    c.open = r.indexOf(QStringLiteral("WJS"));
    c.partner = r.indexOf(QStringLiteral("DWMC"));
    c.handler = r.indexOf(QStringLiteral("JBRMC"));
    c.remark = r.indexOf(QStringLiteral("BZ"));
    return c;
}

// Keeps a missing or null amount apart from a real 0: fill() leaves the first empty and writes the
// second.
std::optional<double> number(const QSqlQuery& q, int i) {
    if (i < 0 || q.value(i).isNull())
        return std::nullopt;
    return q.value(i).toDouble();
}
QString text(const QSqlQuery& q, int i) {
    return i < 0 ? QString() : q.value(i).toString();
}

// The row's own columns; kind and summary are the caller's.
Row read(const QSqlQuery& q, const Columns& c, int sort, ReportSummary::DateReader& date) {
    Row r;
    r.sort = sort;
    r.id = text(q, c.id);
    r.date = date(q.value(c.date));
    r.due = number(q, c.due);
    r.settled = number(q, c.settled);
    r.open = number(q, c.open);
    r.partnerName = text(q, c.partner);
    r.handler = text(q, c.handler);
    r.remark = text(q, c.remark);
    return r;
}

// Binds follow the placeholders: kind, partner, department, due date, then the date range. The
// range and the audit mark apply to the bill's header in QCWLD_ZB, while the date shown is the
// item's own DJRQ. Rows get sort 0, which puts them ahead of documents of the same date.
void openingItems(Connection& conn, const Where& w, const QString& kind, QList<Row>& rows) {
    QString sql = QStringLiteral("select * from QCWLD_MX where KXLX=? and WJS<>0") + w.rest;
    QVariantList binds{kind};
    binds += w.restBinds;
    if (!w.dueDate.isEmpty()) {
        // An item whose JSQZ is null fails this comparison and drops out of the overdue list.
        sql += QStringLiteral(" and JSQZ<?");
        binds << w.dueDate;
    }
    sql += QStringLiteral(" and ID in (select ID from QCWLD_ZB where SH='T'") + w.dates +
           QLatin1Char(')');
    binds += w.dateBinds;
    conn.query(sql, binds, [&](QSqlQuery& q) {
        const Columns c = columns(q, "DJLX", "DJID", "DJRQ", QStringLiteral("YJS"));
        ReportSummary::DateReader date;
        while (q.next()) {
            Row r = read(q, c, 0, date);
            r.kind = text(q, c.kind);
            const QString summary = text(q, c.summary);
            r.summary = summary.isEmpty() ? QStringLiteral("期初往来余额")
                                          : QStringLiteral("期初往来余额-") + summary;
            rows << r;
        }
    });
}

// One document kind: table and its caption, the due-date column applied when overdue only
// ("" never), the amount column read as YJS, and the advance flag.
struct Source {
    int sort;
    const char* caption;
    const char* table;
    // May be "" only for sources that are never read with a due date set, since documents() would
    // otherwise build a condition without a column.
    const char* dueColumn;
    const char* amount;
    // Adds BJ='T', so only the marked documents of that table are taken.
    bool advanceOnly = false;
};

// Table and column names cannot be bound, so they are put into the text and must come from the
// constants in this file. The test WJS<>0 keeps negative open amounts too. Binds run: date range,
// partner, department, due date.
void documents(Connection& conn, const Where& w, const Source& s, QList<Row>& rows) {
    QString sql =
        QStringLiteral("select * from %1 where SH='T' and WJS<>0").arg(QLatin1String(s.table));
    if (s.advanceOnly)
        sql += QStringLiteral(" and BJ='T'");
    sql += w.dates + w.rest;
    QVariantList binds = w.dateBinds;
    binds += w.restBinds;
    if (!w.dueDate.isEmpty()) {
        sql += QStringLiteral(" and %1<?").arg(QLatin1String(s.dueColumn));
        binds << w.dueDate;
    }
    conn.query(sql, binds, [&](QSqlQuery& q) {
        const Columns c = columns(q, nullptr, "ID", "RQ", QLatin1String(s.amount));
        const QString kind = QString::fromUtf8(s.caption);
        ReportSummary::DateReader date;
        while (q.next()) {
            Row r = read(q, c, s.sort, date);
            r.kind = kind;
            r.summary = text(q, c.summary);
            rows << r;
        }
    });
}

void run(Connection& conn, const Filter& f, const QString& openingKind,
         const QList<Source>& sources, const Source* withoutDueDate, QList<Row>& rows) {
    // Computed once, so the opening items and all document kinds share the same start date and
    // filters.
    const Where w = where(conn, f);
    openingItems(conn, w, openingKind, rows);
    for (const Source& s : sources)
        documents(conn, w, s, rows);
    // Other income and expense have no due date: listed only when every document counts.
    if (withoutDueDate && w.dueDate.isEmpty())
        documents(conn, w, *withoutDueDate, rows);
}

} // namespace

QString caption(Balance balance) {
    switch (balance) {
    case Receivable:
        return QStringLiteral("应收账款");
    case Payable:
        return QStringLiteral("应付帐款");
    case AdvanceReceived:
        return QStringLiteral("预收帐款");
    // Leaves the switch for the final return, so the function returns a caption for any value.
    case AdvancePaid:
        break;
    }
    return QStringLiteral("预付帐款");
}

void GetYSDJ(Connection& conn, const Filter& filter, QList<Row>& rows) {
    // The amount is read from ZJE and shown as the amount due. The empty due column is fine
    // because run() skips this source when only overdue documents are wanted.
    const Source income{3, "收入单", "SRD_ZB", "", "ZJE"};
    run(conn, filter, QStringLiteral("应收账款"),
        {{1, "销售出库单", "XSD_ZB", "SKQZ", "YJS"}, {2, "采购退货单", "THD_ZB", "SKQZ", "YJS"}},
        &income, rows);
}

void GetYFDJ(Connection& conn, const Filter& filter, QList<Row>& rows) {
    const Source expense{3, "支出单", "ZCD_ZB", "", "ZJE"};
    // The opening items are selected by this exact text. It is written with 账 where caption() has
    // 帐 for this balance, so caption() cannot be used in its place.
    run(conn, filter, QStringLiteral("应付账款"),
        {{1, "采购入库单", "RKD_ZB", "FKQZ", "YJS"}, {2, "销售退货单", "XTD_ZB", "FKQZ", "YJS"}},
        &expense, rows);
}

void GetUSDJ(Connection& conn, const Filter& filter, QList<Row>& rows) {
    // Works on a copy with overdueOnly off, whatever balance the caller's filter carries: these
    // sources have no due column to compare.
    Filter f = filter;
    f.overdueOnly = false;
    // Both kinds share sort 1, so on the same date orders and receipts are mixed by document
    // number.
    run(conn, f, QStringLiteral("预收账款"),
        {{1, "销售订货单", "XDD_ZB", "", "YJS"}, {1, "收款单", "SKD_ZB", "", "ZJE", true}}, nullptr,
        rows);
}

void GetUFDJ(Connection& conn, const Filter& filter, QList<Row>& rows) {
    Filter f = filter;
    f.overdueOnly = false;
    run(conn, f, QStringLiteral("预付账款"),
        {{1, "采购订货单", "DHD_ZB", "", "YJS"}, {1, "付款单", "FKD_ZB", "", "ZJE", true}}, nullptr,
        rows);
}

QList<Row> collect(Connection& conn, const Filter& filter) {
    QList<Row> rows;
    switch (filter.balance) {
    case Receivable:
        GetYSDJ(conn, filter, rows);
        break;
    case Payable:
        GetYFDJ(conn, filter, rows);
        break;
    case AdvanceReceived:
        GetUSDJ(conn, filter, rows);
        break;
    case AdvancePaid:
        GetUFDJ(conn, filter, rows);
        break;
    }
    // Orders by date, then kind, then number. On one date an opening item (0) comes before a sale
    // (1) and a return (2).
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        return a.id < b.id;
    });
    // Added after sorting so that it stays the first row, and present even when nothing was found.
    // Only the open amount is summed, with missing ones as 0: 100, none and -30 give 70.
    Row total;
    total.kind = QStringLiteral("合  计");
    double open = 0;
    for (const Row& r : rows)
        open += r.open.value_or(0);
    total.open = open;
    rows.prepend(total);
    return rows;
}

// fill() looks up all eleven names, so renaming or removing one here means changing it there as
// well.
QList<ReportSummary::Field> fields() {
    return {
        {"SORT", "", 3, 0, 0, false},    {"RQ", "单据日期", 11, 10, 0},
        {"LX", "单据类型", 1, 16, 12},   {"ID", "单据编号", 1, 16, 0},
        {"ZY", "摘要", 1, 50, 16},       {"YJS", "应结算", 8, 0, 10},
        {"EJS", "已结算", 8, 0, 10},     {"WJS", "未结算", 8, 0, 10},
        {"DWMC", "往来单位", 1, 50, 20}, {"JBRMC", "经办人", 1, 10, 0},
        {"BZ", "备注", 1, 200, 50},
    };
}

void fill(Dataset& table, const QList<Row>& rows) {
    // Each field found once, not once per row.
    const auto column = [&table](const char* name) {
        // A missing column throws here, before the first row is appended, so the table is not left
        // half filled.
        const int c = table.fieldIndex(QLatin1String(name));
        if (c < 0)
            throw DbError(QStringLiteral("字段[%1]不存在").arg(QLatin1String(name)));
        return c;
    };
    const int SORT = column("SORT"), RQ = column("RQ"), LX = column("LX"), ID = column("ID"),
              ZY = column("ZY"), YJS = column("YJS"), EJS = column("EJS"), WJS = column("WJS"),
              DWMC = column("DWMC"), JBRMC = column("JBRMC"), BZ = column("BZ");
    const int width = table.fieldCount();
    for (const Row& r : rows) {
        // Starts with every cell null; put() and say() write only what is there, so a missing
        // amount or an empty text stays null.
        QVector<QVariant> row(width);
        const auto put = [&row](int c, const std::optional<double>& v) {
            if (v)
                row[c] = *v;
        };
        const auto say = [&row](int c, const QString& v) {
            if (!v.isEmpty())
                row[c] = v;
        };
        row[SORT] = r.sort;
        if (r.date.isValid())
            row[RQ] = r.date;
        say(LX, r.kind);
        say(ID, r.id);
        say(ZY, r.summary);
        put(YJS, r.due);
        put(EJS, r.settled);
        put(WJS, r.open);
        say(DWMC, r.partnerName);
        say(JBRMC, r.handler);
        say(BZ, r.remark);
        table.appendRead(std::move(row));
    }
}

} // namespace BillRegister
