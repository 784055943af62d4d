/*
 * Adds up the settlement lines of twelve document kinds into receipts and payments reports.
 * Kinds() is the table the rest loops over, giving each kind its tables, column, side and order.
 * Build() makes the statement of one kind; Collect() runs it for each kind and merges the results
 * by key for both summaries, while Analysis() appends its rows kind by kind and adds them up
 * itself. The order of Kinds() matters, because the received total is placed after its sixth
 * entry.
 */
#include "reports/MoneyReports.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QSqlQuery>

namespace MoneyReports {

namespace {

using ReportSummary::Field;
using ReportSummary::Grouping;
using ReportSummary::n;
using ReportSummary::stored;
using ReportSummary::Table;

// These codes are the third value of a Field; the field lists of the journals and the partner
// ledger write the same numbers out.
constexpr int kText = 1;
constexpr int kInteger = 3;
constexpr int kNumber = 8;
constexpr int kDateTime = 11;

// The value columns with their labels, shared by both summaries.
QList<Field> valueFields() {
    // The fields below are given bare pointers into these byte arrays, so the list is static; a
    // local one would be gone when the function returns.
    static const QList<QByteArray> labels = [] {
        QList<QByteArray> out;
        for (const SettlementKind& k : Kinds())
            out << (k.received ? QByteArray("收款|") : QByteArray("付款|")) + k.caption;
        return out;
    }();
    QList<Field> f;
    int i = 0;
    for (const SettlementKind& k : Kinds()) {
        f << Field{k.column, labels[i].constData(), kNumber, 0,
                   QLatin1String(k.kind) == QLatin1String("FSD") ? 14 : 10};
        ++i;
        // After the sixth kind the received side is complete and its total column follows. A
        // received kind added to Kinds() has to change this number as well.
        if (i == 6)
            f << Field{"SK_HJ", "收款|合计", kNumber, 0, 10};
    }
    f << Field{"FK_HJ", "付款|合计", kNumber, 0, 10} << Field{"SFKJE", "余额", kNumber, 0, 10};
    return f;
}

// The rows of every kind merged by their key, then the row formulas, zeros and the total.
Table Collect(Connection& conn, const QList<Field>& fields, const QString& keys,
              const MoneyFilter& filter) {
    // Two is the number of key columns. keys must name exactly two, because the sum is read at
    // index 2 behind them.
    Table t(ReportSummary::FieldNames(fields), 2);
    for (const SettlementKind& k : Kinds()) {
        const int into = t.column(QLatin1String(k.column));
        t.read(conn, Build(conn.dialect(), k, keys, QStringLiteral(",sum(J.JSJE)"), filter), true,
               [into](QVariantList& r, const QSqlQuery& q) {
                   // Adding to the cell instead of setting it lets several rows with the same key
                   // build up one figure.
                   r[into] = stored(n(r[into]) + n(q.value(2)));
               });
    }
    const int SK_HJ = t.column(QStringLiteral("SK_HJ")), FK_HJ = t.column(QStringLiteral("FK_HJ"));
    const int SFKJE = t.column(QStringLiteral("SFKJE"));
    // The formulas run once every kind is in: received 100 and 40 and paid 90 give SK_HJ 140,
    // FK_HJ 90 and SFKJE 50.
    for (QVariantList& r : t.rows()) {
        double in = 0, out = 0;
        for (const SettlementKind& k : Kinds())
            (k.received ? in : out) += n(r[t.column(QLatin1String(k.column))]);
        r[SK_HJ] = stored(in);
        r[FK_HJ] = stored(out);
        r[SFKJE] = stored(in - out);
    }
    // ValueColumns() includes the three computed columns, so they have to be filled before zeros
    // are cleared and the total is made.
    t.clearZeros(ValueColumns());
    t.makeTotal(QStringLiteral("MC"), kTotal, ValueColumns());
    return t;
}

} // namespace

// The sort number is not the place in the list: DHD stands before RKD but sorts after it, and
// shares 7 with XTD. The list is built once and lives on, so callers may keep the reference.
const QList<SettlementKind>& Kinds() {
    static const QList<SettlementKind> kinds{
        {"XDD", "销售订货单", "SK_XDD", true, 0},  {"XSD", "销售出库单", "SK_XSD", true, 1},
        {"THD", "采购退货单", "SK_THD", true, 2},  {"SKD", "收款单", "SK_SKD", true, 3},
        {"SRD", "收入单", "SK_SRD", true, 4},      {"CZD", "充值单", "SK_CZD", true, 5},
        {"DHD", "采购订货单", "FK_DHD", false, 7}, {"RKD", "采购入库单", "FK_RKD", false, 6},
        {"XTD", "销售退货单", "FK_XTD", false, 7}, {"FKD", "付款单", "FK_FKD", false, 8},
        {"ZCD", "支出单", "FK_ZCD", false, 9},     {"FSD", "待摊费用发生单", "FK_FSD", false, 10}};
    return kinds;
}

QList<Field> SummaryFields() {
    QList<Field> f{{"BM", "", kText, 10, 0, false}, {"MC", "", kText, 10, 0}};
    return f + valueFields();
}

QList<Field> MethodFields() {
    QList<Field> f{{"BM", "结算方式|编码", kText, 6, 0}, {"MC", "结算方式|名称", kText, 20, 10}};
    return f + valueFields();
}

QList<Field> AnalysisFields() {
    return {{"SORT", "", kInteger, 0, 0, false}, {"RQ", "单据日期", kDateTime, 10, 10},
            {"LX", "单据类型", kText, 16, 0},    {"ID", "单据编号", kText, 16, 0},
            {"ZY", "摘要", kText, 50, 16},       {"ZJ", "金额|增加", kNumber, 0, 10},
            {"JS", "金额|减少", kNumber, 0, 10}, {"DWMC", "往来单位", kText, 50, 30},
            {"JBRMC", "经办人", kText, 10, 0},   {"BZ", "备注", kText, 200, 50}};
}

QStringList SummaryGroupings() {
    return {QStringLiteral("部门"),   QStringLiteral("日期"),   QStringLiteral("年月"),
            QStringLiteral("经办人"), QStringLiteral("制单人"), QStringLiteral("审核人")};
}

// Derived from valueFields(), so the columns that are cleared and totalled stay in step with those
// laid out.
QStringList ValueColumns() {
    QStringList out;
    for (const Field& f : valueFields())
        out << QLatin1String(f.name);
    return out;
}

ReportSummary::Statement Build(const Dialect& dialect, const SettlementKind& kind,
                               const QString& keys, const QString& aggregates,
                               const MoneyFilter& filter, const QString& having) {
    // The copy keeps only the common part of the filter, and its category is opened to "%"
    // whatever the caller chose.
    ReportSummary::Filter base = filter;
    base.category = QStringLiteral("%");
    // The common builder ends its statement with a grouping. That is cut off at its last "group
    // by" and this text is put back once the extra conditions are in.
    const QString groupBy = QStringLiteral(" group by ") + keys;
    ReportSummary::Statement s = ReportSummary::Build(
        dialect,
        {keys, aggregates,
         kind.header() + QStringLiteral(" Z,") + kind.lines() + QStringLiteral(" J"),
         QStringLiteral("Z.ID=J.ID")},
        base);
    // The staff and method predicates stand before the grouping.
    s.sql.truncate(s.sql.lastIndexOf(QStringLiteral(" group by ")));
    // The column names are literals from this function, while the value is bound. Its ? comes
    // after all earlier ones, so appending the value keeps the order right.
    auto restrict = [&s](const QString& value, const char* column) {
        if (value.isEmpty() || value == QLatin1String("%"))
            return;
        s.sql += QStringLiteral(" and ") + QLatin1String(column) + QStringLiteral("=?");
        s.binds << value;
    };
    restrict(filter.method, "J.BM");
    restrict(filter.handler, "Z.JBRBM");
    restrict(filter.maker, "Z.ZDR");
    restrict(filter.auditor, "Z.SHR");
    s.sql += groupBy;
    // The text brings its own "having" keyword.
    if (!having.isEmpty())
        s.sql += QLatin1Char(' ') + having;
    return s;
}

Table Summary(Connection& conn, const MoneyFilter& filter, const Grouping& grouping) {
    return Collect(conn, SummaryFields(), grouping.keys(), filter);
}

Table MethodSummary(Connection& conn, const MoneyFilter& filter) {
    return Collect(conn, MethodFields(), QStringLiteral("J.BM,J.MC"), filter);
}

Table Analysis(Connection& conn, const MoneyFilter& filter) {
    Table t(ReportSummary::FieldNames(AnalysisFields()), 0);
    const int SORT = t.column(QStringLiteral("SORT")), RQ = t.column(QStringLiteral("RQ"));
    const int LX = t.column(QStringLiteral("LX")), ZJ = t.column(QStringLiteral("ZJ"));
    const int JS = t.column(QStringLiteral("JS"));
    // An empty kind means the same as "全部".
    const QString chosen = filter.billKind.isEmpty() ? QStringLiteral("全部") : filter.billKind;
    double in = 0, out = 0;
    for (const SettlementKind& k : Kinds()) {
        const QString caption = QString::fromUtf8(k.caption);
        if (chosen != QStringLiteral("全部") && chosen != caption)
            continue;
        // FSD is read without DWMC, so the partner cell of its rows stays empty.
        const bool partner = QLatin1String(k.kind) != QLatin1String("FSD");
        const QStringList columns = partner ? QStringList{"RQ", "ID", "ZY", "BZ", "DWMC", "JBRMC"}
                                            : QStringList{"RQ", "ID", "ZY", "BZ", "JBRMC"};
        // The list serves as both the select list and the grouping; with ID in it, each document
        // gives one row.
        const QString keys = QStringLiteral("Z.") + columns.join(QStringLiteral(",Z."));
        const ReportSummary::Statement s =
            Build(conn.dialect(), k, keys, QStringLiteral(",sum(J.JSJE) as JSJE"), filter,
                  QStringLiteral("having sum(J.JSJE)<>0"));
        conn.query(s.sql, s.binds, [&](QSqlQuery& q) {
            while (q.next()) {
                QVariantList r(t.fields().size());
                r[SORT] = k.sort;
                r[LX] = caption;
                // c is the place in columns and in the select list alike, and the sum follows
                // them: index 5 for FSD, 6 for the others.
                for (int c = 0; c < columns.size(); ++c) {
                    const QVariant v = q.value(c);
                    if (!v.isNull())
                        r[t.column(columns[c])] =
                            c == 0 ? QVariant(DateFormats::fromDbValue(v)) : v.toString();
                }
                // The figure the row shows is also the one added up, so the total agrees with the
                // rows above it.
                const double amount = stored(q.value(columns.size()).toDouble());
                r[k.received ? ZJ : JS] = amount;
                (k.received ? in : out) += amount;
                t.rows().append(r);
            }
        });
    }
    QVariantList& total = t.total();
    total = QVariantList(t.fields().size());
    total[SORT] = 99;
    total[RQ] = QDateTime(filter.to, QTime(23, 59, 59));
    total[LX] = kAnalysisTotal;
    // A side that comes to 0 keeps an empty cell in the total row, as the unused side does in a
    // document row.
    if (stored(in) != 0)
        total[ZJ] = stored(in);
    if (stored(out) != 0)
        total[JS] = stored(out);
    return t;
}

} // namespace MoneyReports
