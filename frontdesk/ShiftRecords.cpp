/*
 * Builds the queries behind the shift lists and adds up a shift's products in memory. The open
 * functions fill a Dataset supplied by the caller and take the connection from it, so it must have
 * one. The bill lists and the product totals both take their time condition from period(), which
 * keeps them on the same set of bills. shiftProducts() merges sales, returns and stock by product
 * code and closes with a totals row whose rate comes from marginRate().
 */
#include "frontdesk/ShiftRecords.h"

#include "shell/datamodule/DMForm.h"

#include <QHash>
#include <cmath>

namespace ShiftRecords {

namespace {

// The order is the kind number used by callers; openShiftBills() relies on sales and returns being
// 0 and 1.
const char* const kTables[4] = {"XSD_ZB", "XTD_ZB", "CZD_ZB", "SKD_ZB"};

// The operator's shift or today, on the header alias prefix ("" or "Z.").
QString period(Connection& conn, bool today, const QString& alias, QVariantList& binds) {
    // Today goes by bill date alone, so bills a handover has already stamped still count. The
    // shift ignores the date, so an unstamped bill from yesterday stays in until it is handed
    // over.
    if (today) {
        binds << ServerDate.toString(Qt::ISODate);
        return QStringLiteral(" and ") + conn.dialect().dateText(alias + QStringLiteral("RQ")) +
               QStringLiteral("=?");
    }
    return QStringLiteral(" and (%1ID_JBD is null or %1ID_JBD='')").arg(alias);
}

} // namespace

void openHandovers(Dataset& rows, const QDate& from, const QDate& to, const QString& deptCode) {
    Connection& conn = *rows.connection();
    QString sql = QStringLiteral("select * from JBD_ZB where ") +
                  conn.dialect().dateText(QStringLiteral("RQ")) +
                  QStringLiteral(" between ? and ?");
    QVariantList binds = {from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
    // A chosen department matches by prefix, so departments whose codes begin with it are
    // included.
    if (deptCode != QLatin1String("%")) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
        binds << Dialect::likeValue(deptCode, Dialect::Match::Prefix);
    } else {
        sql += TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    }
    rows.open(sql + QStringLiteral(" order by RQ,ID"), binds);
}

void openHandoverLines(Dataset& rows, const QString& handoverNo) {
    rows.open(QStringLiteral("select * from JBD_MX where ID=? order by XH"), {handoverNo});
}

QString billTable(int kind) {
    // An index out of range is clamped rather than read past the table: -1 gives XSD_ZB, 7 gives
    // SKD_ZB.
    return QLatin1String(kTables[qBound(0, kind, 3)]);
}

void openShiftBills(Dataset& rows, int kind, bool today, bool owingOnly) {
    Connection& conn = *rows.connection();
    // The operator must be bound first, because SHR=? precedes the date placeholder that period()
    // may add.
    QVariantList binds = {OperatorName};
    QString sql =
        QStringLiteral("select * from ") + billTable(kind) + QStringLiteral(" where SHR=?");
    if (owingOnly && kind < 2)
        sql += QStringLiteral(" and WJS>0");
    sql += period(conn, today, QString(), binds);
    rows.open(sql + QStringLiteral(" and SH='T' order by RQ,ID"), binds);
}

QVariant marginRate(double margin, double amount) {
    // Without a positive amount the rate would divide by zero or turn its sign around, as when
    // returns exceed sales.
    if (amount <= 0)
        return {};
    // Rounds by scaling: margin 2 on amount 3 gives 6666.67, plus 0.5 and floored 6667, so 66.67.
    return std::floor(margin / amount * 100 * 100 + 0.5) / 100;
}

QList<ProductRow> shiftProducts(Connection& conn, bool today, const QString& categoryCode) {
    QList<ProductRow> rows;
    // Maps a product code to its position in rows. Positions stay valid when the list grows,
    // references may not, so a reference from rowOf() is to be used before the next call.
    QHash<QString, int> index;
    auto rowOf = [&](const Dataset& q) -> ProductRow& {
        const QString code = q.asString(QStringLiteral("BM"));
        auto it = index.constFind(code);
        if (it != index.constEnd())
            return rows[*it];
        ProductRow r;
        r.SPBM = code;
        r.SPMC = q.asString(QStringLiteral("MC"));
        r.SX01 = q.asString(QStringLiteral("SX01"));
        r.SX02 = q.asString(QStringLiteral("SX02"));
        r.SX03 = q.asString(QStringLiteral("SX03"));
        r.JLDW = q.asString(QStringLiteral("JLDW"));
        index.insert(code, int(rows.size()));
        rows << r;
        return rows.last();
    };
    // Sales and returns keep separate quantity and amount columns, but share the cost and margin
    // columns. A cost of 60 sold and 20 returned leaves 40; a product that was only returned ends
    // with a negative cost.
    for (const char* kind : {"XSD", "XTD"}) {
        const bool sale = QByteArray(kind) == "XSD";
        QVariantList binds = {OperatorName};
        QString sql =
            QStringLiteral(
                "select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW,sum(M.SL) as SL,sum(M.JE) as JE,"
                "sum(M.XSCB) as CB,sum(M.XSML) as ML from %1_ZB Z,%1_MX M,BM_SP S "
                "where M.ID=Z.ID and M.SPBM=S.BM and Z.SH='T' and Z.SHR=?")
                .arg(QLatin1String(kind));
        sql += period(conn, today, QStringLiteral("Z."), binds);
        if (categoryCode != QLatin1String("%")) {
            sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
            binds << Dialect::likeValue(categoryCode, Dialect::Match::Prefix);
        }
        Dataset q(&conn);
        q.open(sql + QStringLiteral(" group by S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW"), binds);
        for (q.first(); !q.eof(); q.next()) {
            ProductRow& r = rowOf(q);
            const double cost = q.asFloat(QStringLiteral("CB")),
                         margin = q.asFloat(QStringLiteral("ML"));
            if (sale) {
                r.XSSL = q.asFloat(QStringLiteral("SL"));
                r.XSJE = q.asFloat(QStringLiteral("JE"));
                r.XSCB += cost;
                r.XSML += margin;
            } else {
                r.THSL = q.asFloat(QStringLiteral("SL"));
                r.THJE = q.asFloat(QStringLiteral("JE"));
                r.XSCB -= cost;
                r.XSML -= margin;
            }
        }
    }
    // Stock of the operator's store (the department's parent for a section); all for the
    // administrator.
    QString stockSql = QStringLiteral("select SPBM,sum(KCSL) as KCSL from KC_KCDTB");
    QVariantList stockBinds;
    if (!IsAdministrator(LoginName)) {
        Dataset dept(&conn);
        dept.open(QStringLiteral("select BM,FL,CC from BM_BM where BM=?"), {UserDept});
        // A section (a level above 0 under a parent) counts its store's stock.
        const QString parent = dept.isEmpty() ? QString() : dept.asString(QStringLiteral("FL"));
        // Falls back to the user's own department when it has no parent or was not found.
        const QString store =
            dept.asInteger(QStringLiteral("CC")) > 0 && !parent.isEmpty() ? parent : UserDept;
        stockSql += QStringLiteral(" where BMBM=?");
        stockBinds << store;
    }
    Dataset stock(&conn);
    // Products whose stock sums to zero yield no row, so their KCSL stays empty instead of showing
    // 0.
    stock.open(stockSql + QStringLiteral(" group by SPBM having sum(KCSL)<>0"), stockBinds);
    for (stock.first(); !stock.eof(); stock.next()) {
        auto it = index.constFind(stock.asString(QStringLiteral("SPBM")));
        // Stock of products without a sale or return in the period is skipped.
        if (it != index.constEnd())
            rows[*it].KCSL = stock.asFloat(QStringLiteral("KCSL"));
    }
    // Kept outside rows until the loop is done, so that it does not add itself in.
    ProductRow total;
    total.SPMC = QStringLiteral("合计");
    for (ProductRow& r : rows) {
        r.SXSL = r.XSSL - r.THSL;
        r.SXJE = r.XSJE - r.THJE;
        r.XSMLL = marginRate(r.XSML, r.SXJE);
        total.XSSL += r.XSSL;
        total.XSJE += r.XSJE;
        total.THSL += r.THSL;
        total.THJE += r.THJE;
        total.SXSL += r.SXSL;
        total.SXJE += r.SXJE;
        total.XSCB += r.XSCB;
        total.XSML += r.XSML;
    }
    // The rate is taken from the sums, not averaged: margins of 10 on 100 and 90 on 300 give 25,
    // not 20.
    total.XSMLL = marginRate(total.XSML, total.SXJE);
    rows << total;
    return rows;
}

} // namespace ShiftRecords
