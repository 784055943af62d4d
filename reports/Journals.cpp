/*
 * Builds a purchase or a sales journal as one union query and copies its rows into a dataset.
 * statement() writes a single condition text into both halves, one reading the bills and one the
 * returns, and Load() runs it and fills a table laid out by fields(). Column names tie the two
 * together: a name in fields() that the select list lacks leaves its column empty. The footer and
 * cost lists refer to the same names, so a renamed column has to be changed in each of them.
 */
#include "reports/Journals.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/PrefixRange.h"
#include "shell/business/QueryCondition.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Journals {

QString caption(Kind kind) {
    return kind == Purchase ? QStringLiteral("商品采购流水帐") : QStringLiteral("商品销售流水帐");
}

QString reportKey(Kind kind) {
    return kind == Purchase ? QStringLiteral("LSZ_CG") : QStringLiteral("LSZ_XS");
}

// In the statement DJID is only the alias of a selected column, which a where clause cannot name,
// so the header's own column takes its place. The match is on the exact text, one space and
// lower-case "like" included.
QString conditionText(const QString& dialogText) {
    QString text = dialogText;
    return text.replace(QStringLiteral("DJID like"), QStringLiteral("Z.ID like"));
}

ReportSummary::Statement statement(const Dialect& dialect, Kind kind, const Filter& filter) {
    // The common condition W and its binds, written into both halves.
    const bool department = !filter.department.isEmpty() && filter.department != QLatin1String("%");
    // A chosen department is read by its codes, not by the dates of the whole chain.
    const QString date = department && PrefixRange::hasRange(filter.department)
                             ? PrefixRange::unindexed(dialect, QStringLiteral("Z.RQ"))
                             : QStringLiteral("Z.RQ");
    // These are inner joins: a line whose product code is not in BM_SP, or whose product's
    // category is not in BM_SPLB, does not appear in the journal.
    QString w = QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM and S.LB=L.BM and Z.SH='T' and ") + date +
                QStringLiteral(" between ? and ?");
    // The ? marks are matched by position, so every condition added to w below has to add its
    // values to binds in the same order.
    QVariantList binds = DateFormats::dayRangeBinds(filter.from, filter.to);
    if (!department) {
        w += TFormDM::DeptFilter(QStringLiteral("Z.BMBM"), QStringLiteral("and"));
    } else {
        w += PrefixRange::condition(dialect, QStringLiteral("Z.BMBM"), filter.department, binds);
    }
    if (!filter.partner.isEmpty()) {
        w += QStringLiteral(" and Z.DWBM=?");
        binds << filter.partner;
    }
    // The two flags exclude each other: with both set the conditions contradict and no row is
    // read.
    if (filter.unsettled)
        w += QStringLiteral(" and Z.WJS>0");
    if (filter.settled)
        w += QStringLiteral(" and (Z.WJS=0 or Z.WJS is null)");
    // A blank text would leave empty brackets and break the statement. The brackets keep an "or"
    // inside the dialog's text from loosening the conditions before it.
    if (!filter.condition.trimmed().isEmpty()) {
        const QueryCondition::Bound c = QueryCondition::bound(filter.condition);
        w += QStringLiteral(" and (") + c.sql + QLatin1Char(')');
        binds += c.binds;
    }
    const bool sales = kind == Sales;
    const QString head =
        QStringLiteral("select %1 as Sort,Z.RQ,'%2' as DJLX,Z.ID as DJID,M.XH,M.SPBM,M.SPMC,"
                       "M.SX01,M.SX02,M.SX03,M.JLDW,");
    const QString tail = QStringLiteral(",L.MC as SPLB,Z.DWMC,Z.BMMC,Z.JBRMC,Z.ZDR,Z.SHR from "
                                        "%1_ZB Z,%1_MX M,BM_SP S,BM_SPLB L where ");
    const QString first = QStringLiteral("M.SL,M.YJ,M.ZK,M.DJ,M.JE,M.RT,M.SE,M.HJ,M.ZKJE") +
                          (sales ? QStringLiteral(",M.CBJJ,M.XSCB,M.XSML") : QString());
    // Quantities and amounts change sign, prices and rates do not: a return of 3 at 10 reads SL
    // -3, DJ 10, JE -30. The columns must stand in the same order as in first, because a union
    // matches them by position.
    const QString second =
        QStringLiteral("-M.SL as SL,M.YJ,M.ZK,M.DJ,-M.JE as JE,M.RT,-M.SE as SE,-M.HJ as HJ,"
                       "-M.ZKJE as ZKJE") +
        (sales ? QStringLiteral(",M.CBJJ,-M.XSCB as XSCB,-M.XSML as XSML") : QString());
    const char* bill = sales ? "XSD" : "RKD";
    const char* back = sales ? "XTD" : "THD";
    ReportSummary::Statement s;
    // "union all" keeps lines that are alike in every column, which a plain union would merge. w
    // is joined on after arg() has run, so a percent sign in it is not taken for a place marker.
    s.sql = head.arg(1).arg(sales ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单")) +
            first + tail.arg(QLatin1String(bill)) + w + QStringLiteral(" union all ") +
            head.arg(2).arg(sales ? QStringLiteral("销售退货单") : QStringLiteral("采购退货单")) +
            second + tail.arg(QLatin1String(back)) + w +
            QStringLiteral(" order by RQ,Sort,DJID,XH");
    // w stands in both halves, so its values are sent twice: two dates and a partner make three
    // values, passed as six.
    s.binds = binds;
    s.binds += binds;
    return s;
}

// RQ has to stay first, because Load() turns the value at index 0 into a date-time.
QList<ReportSummary::Field> fields(Kind kind) {
    const bool sales = kind == Sales;
    QList<ReportSummary::Field> f{
        {"RQ", "单据日期", 11, 0, sales ? 20 : 12},
        {"DJLX", "单据类型", 1, 10, 12},
        {"DJID", "单据编号", 1, 16, 0},
        {"SPBM", "商品编码", 1, 30, 0},
        {"SPMC", "商品名称", 1, 50, 0},
        {"SX01", "", 1, 50, 0},
        {"SX02", "", 1, 50, 0},
        {"SX03", "", 1, 50, 0},
        {"JLDW", "单位", 1, 10, 0},
        {"SL", "数量", 8, 0, 0},
        {"YJ", "原价", 8, 0, 0, sales},
        {"ZK", "折扣(%)", 8, 0, 0, sales},
        {"DJ", "单价", 8, 0, 0},
        {"JE", "金额", 8, 0, 0},
        {"RT", "税率(%)", 8, 0, 0, false},
        {"SE", "税额", 8, 0, 0, false},
        {"HJ", "价税合计", 8, 0, 0, false},
        {"ZKJE", "折扣额", 8, 0, 0, sales},
    };
    if (sales)
        f << ReportSummary::Field{"CBJJ", "成本均价", 8, 0, 0, false}
          << ReportSummary::Field{"XSCB", "销售成本", 8, 0, 0, false}
          << ReportSummary::Field{"XSML", "销售毛利", 8, 0, 0, false};
    f << ReportSummary::Field{"SPLB", "商品类别", 1, 50, 0, false}
      << ReportSummary::Field{"DWMC", sales ? "客户" : "供货商", 1, 50, 0}
      << ReportSummary::Field{"BMMC", "部门", 1, 50, 0}
      << ReportSummary::Field{"JBRMC", "经办人", 1, 10, 0}
      << ReportSummary::Field{"ZDR", "制单人", 1, 10, 0}
      << ReportSummary::Field{"SHR", "审核人", 1, 10, 0};
    return f;
}

void Load(Connection& conn, Kind kind, const Filter& filter, Dataset& table) {
    const ReportSummary::Statement s = statement(conn.dialect(), kind, filter);
    ReportSummary::OpenTable(table, fields(kind));
    ControlsDisabled frozen(table);
    QStringList names;
    for (const ReportSummary::Field& f : fields(kind))
        names << QLatin1String(f.name);
    conn.query(s.sql, s.binds, [&](QSqlQuery& q) {
        // Places are looked up once per query, not per row; from[i] and into[i] belong to the same
        // name.
        QList<int> from, into;
        for (const QString& n : names) {
            from << q.record().indexOf(n);
            into << table.fieldIndex(n);
        }
        // Each value is read once: a driver converts it anew on every read. The lines of a bill
        // share its date, made into a local date-time once.
        ReportSummary::DateReader date;
        const int width = table.fieldCount();
        while (q.next()) {
            QVector<QVariant> row(width);
            for (int i = 0; i < from.size(); ++i) {
                if (from[i] < 0 || into[i] < 0)
                    continue;
                const QVariant v = q.value(from[i]);
                // A null leaves the cell as an empty QVariant, so it stays distinct from 0 or an
                // empty text.
                if (!v.isNull())
                    row[into[i]] = i == 0 ? QVariant(date(v)) : v;
            }
            table.appendRead(std::move(row));
        }
    });
    table.first();
}

// Prices and rates are left out since their sums mean nothing. The return lines are already
// negative, so a plain sum gives the net figure.
QStringList footerSums(Kind kind) {
    QStringList sums{QStringLiteral("SL"), QStringLiteral("JE"), QStringLiteral("SE"),
                     QStringLiteral("HJ"), QStringLiteral("ZKJE")};
    if (kind == Sales)
        sums << QStringLiteral("XSCB") << QStringLiteral("XSML");
    return sums;
}

// In the purchase journal the prices and amounts are themselves the cost; in the sales journal
// only the cost and margin columns show it.
QStringList costColumns(Kind kind) {
    if (kind == Sales)
        return {QStringLiteral("CBJJ"), QStringLiteral("XSCB"), QStringLiteral("XSML")};
    return {QStringLiteral("YJ"), QStringLiteral("DJ"), QStringLiteral("SE"), QStringLiteral("JE"),
            QStringLiteral("HJ")};
}

} // namespace Journals
