/*
 * Fills two takings tables. Hourly supplies a per-hour statement to SalesReports::ReadQuantities
 * and lets NetQuantities finish the table. Receipts reads the settlement lines of four document
 * kinds, each result row a name, a method code and a sum, and spreads the codes over one column
 * per method. ReadMethods has to run before ReceiptsFields and Receipts, and both need the same
 * Methods so that their columns agree.
 */
#include "reports/SalesTakings.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "reports/SalesReports.h"

#include <QSqlQuery>

namespace SalesTakings {

namespace {

using ReportSummary::Field;
using ReportSummary::FieldNames;
using ReportSummary::kInteger;
using ReportSummary::kNumber;
using ReportSummary::kText;
using ReportSummary::Minus;
using ReportSummary::n;
using ReportSummary::stored;
using ReportSummary::SumAt;
using ReportSummary::Table;

} // namespace

QList<Field> HourlyFields() {
    return {{"SDBM", "", kInteger, 0, 0, false},
            {"YYSD", "营业时段", kText, 10, 10},
            {"XSSL", "销售|数量", kNumber, 0, 10},
            {"XSJE", "销售|金额", kNumber, 0, 10},
            {"THSL", "退货|数量", kNumber, 0, 10},
            {"THJE", "退货|金额", kNumber, 0, 10},
            {"SXSL", "实际销售|数量", kNumber, 0, 10},
            {"SXJE", "实际销售|金额", kNumber, 0, 10},
            {"XSCB", "实际销售|成本", kNumber, 0, 10},
            {"XSML", "实际销售|毛利", kNumber, 0, 10},
            {"XSMLL", "实际销售|毛利率(%)", kNumber, 0, 10},
            {"IsMC", "名次", kInteger, 0, 6},
            {"Sort", "", kInteger, 0, 0, false}};
}

// The date takes the first ten characters and a separator the next, so the hour's two digits start
// at position 12, counted from 1: a time of 14:07 gives 14.
QString HourOf(const Dialect& d) {
    // The hour from the time text, the same on both engines.
    return d.toInteger(d.substring(d.dateTimeText(QStringLiteral("Z.RQ")), 12, 2));
}

QString HourText(int hour) {
    return QStringLiteral("%1点").arg(hour, -2);
}

Table Hourly(Connection& conn, const ReportSummary::Filter& filter) {
    ReportSummary::Filter day = filter;
    day.to = day.from;
    Table t(FieldNames(HourlyFields()), 1);
    const QString hour = HourOf(conn.dialect());
    // Each statement has the hour as its one key, so the sums start at 1. BM_WLDW is not in the
    // from list, so a filter condition can refer to Z, M and S but not to W.
    SalesReports::ReadQuantities(conn, t, 1, [&](const char* kind, const QString& sums) {
        return ReportSummary::Build(
            conn.dialect(),
            {hour, sums, QStringLiteral("%1_ZB Z,%1_MX M,BM_SP S").arg(QLatin1String(kind)),
             QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM")},
            day);
    });
    const int SDBM = t.column(QStringLiteral("SDBM")), YYSD = t.column(QStringLiteral("YYSD"));
    for (QVariantList& r : t.rows()) {
        const int h = r[SDBM].toInt();
        r[SDBM] = h;
        r[YYSD] = HourText(h);
    }
    SalesReports::NetQuantities(t, QStringLiteral("YYSD"), QStringLiteral("合计"));
    return t;
}

Methods ReadMethods(Connection& conn) {
    Methods m;
    conn.query(QStringLiteral("select BM,MC from BM_JSFS where LX<9 and QY_FLAG='T' order by BM"),
               {}, [&m](QSqlQuery& q) {
                   while (q.next()) {
                       const QString code = q.value(0).toString();
                       m.codes << code;
                       m.names << q.value(1).toString();
                       m.fields << (QStringLiteral("J") + code).toUtf8();
                       m.labels << q.value(1).toString().toUtf8();
                   }
               });
    return m;
}

// Each method's Field points into the byte arrays of methods, which must therefore outlive the
// returned list. Receipts sums everything after HJ, so a column added there counts towards the row
// total.
QList<Field> ReceiptsFields(const Methods& methods) {
    QList<Field> f{{"MC", "", kText, 10, 10}, {"HJ", "合计", kNumber, 0, 12}};
    for (int i = 0; i < methods.fields.size(); ++i)
        f << Field{methods.fields[i].constData(), methods.labels[i].constData(), kNumber, 0, 12};
    f << Field{"QT", "其它", kNumber, 0, 12};
    return f;
}

QString ReceiptsNameColumn(const QString& grouping) {
    if (grouping == QStringLiteral("经办人"))
        return QStringLiteral("Z.JBRMC");
    if (grouping == QStringLiteral("制单人"))
        return QStringLiteral("Z.ZDR");
    if (grouping == QStringLiteral("审核人"))
        return QStringLiteral("Z.SHR");
    // Any other text, "部门" included, falls through to the department name.
    return QStringLiteral("Z.BMMC");
}

Table Receipts(Connection& conn, const ReportSummary::Filter& filter, const QString& grouping,
               const Methods& methods) {
    const QList<Field> fields = ReceiptsFields(methods);
    Table t(FieldNames(fields), 1);
    const int HJ = t.column(QStringLiteral("HJ")), QT = t.column(QStringLiteral("QT"));
    ReportSummary::Filter f = filter;
    // The settlement query has no product table, so the chosen category is dropped rather than
    // turned into a term on it.
    f.category = QStringLiteral("%");
    const QString keys = ReceiptsNameColumn(grouping) + QStringLiteral(",J.BM");
    struct Source {
        const char* kind;
        double sign;
    };
    for (const Source& s :
         {Source{"XSD", 1}, Source{"XTD", -1}, Source{"CZD", 1}, Source{"SKD", 1}}) {
        const QString k = QLatin1String(s.kind);
        // A name comes back once per method code, so even the first read passes true to gather
        // several result rows into one table row.
        t.read(conn,
               ReportSummary::Build(conn.dialect(),
                                    {keys, QStringLiteral(",sum(J.JSJE)"),
                                     QStringLiteral("%1_ZB Z,%1_JS J").arg(k),
                                     QStringLiteral("Z.ID=J.ID")},
                                    f),
               true, [&](QVariantList& r, const QSqlQuery& q) {
                   int c = t.column(QStringLiteral("J") + q.value(1).toString());
                   if (c < 0)
                       c = QT;
                   // The cell is added to, not set, because four kinds and several unlisted codes
                   // can meet in it: sales of 500 less returns of 80 leave 420.
                   r[c] = stored(n(r[c]) + s.sign * q.value(2).toDouble());
               });
    }
    QStringList summed{QStringLiteral("HJ")};
    for (int c = HJ + 1; c < fields.size(); ++c)
        summed << t.fields()[c];
    // HJ is built from the row's own cells, so it includes QT; 50 taken by one method and 50
    // returned by another leave it empty.
    for (QVariantList& r : t.rows()) {
        double sum = 0;
        for (int c = HJ + 1; c < fields.size(); ++c)
            sum += n(r[c]);
        sum = stored(sum);
        r[HJ] = sum == 0 ? QVariant() : QVariant(sum);
    }
    t.clearZeros(summed);
    t.makeTotal(QStringLiteral("MC"), QStringLiteral("合计"), summed);
    return t;
}

} // namespace SalesTakings
