/*
 * Turns a fixed table of bill kinds into SQL text with its bind values. The table is built once on
 * first use; ProductRows and ProductSums each take one row of it, write a select list, let common
 * append the tables and shared conditions, then add their own. Placeholders are positional, so
 * code that adds a ? has to push its value in the order of the text. ReadSums reads the grouped
 * result by column position, which ties it to the select list of ProductSums.
 */
#include "inventory/MovementSources.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

namespace MovementSources {

namespace {

// The caller gives what differs per source; the rest starts as a memo of "-" plus the column with
// nothing after it, not receiving, dated with the time of day, quantity and value both moving.
// build overrides these afterwards where needed. The initialiser is positional and must follow the
// field order of Source.
Source make(int sort, const char* kind, const char* caption, Shape shape, Side side,
            const char* quantity, const char* unitValue, const char* value, const char* dept,
            const char* memo, bool handler) {
    return {sort,
            QLatin1String(kind),
            QString::fromUtf8(caption),
            shape,
            side,
            QLatin1String(quantity),
            QLatin1String(unitValue),
            QLatin1String(value),
            QLatin1String(dept),
            QLatin1String(memo),
            QStringLiteral("-"),
            QString(),
            handler,
            false,
            false,
            Measure::QuantityAndValue};
}

QList<Source> build() {
    using enum Shape;
    const Side in = Side::In, out = Side::Out;
    // A kind that moves stock both ways is listed twice. CLD takes its header product out (12) and
    // brings its lines in (3); ASS brings the header product in (4) and takes the lines out (13);
    // DBD is read by DRBMBM for in (6) and by DCBMBM for out (14).
    QList<Source> s = {
        make(1, "QCKCD", "期初库存单", Joined, in, "SL", "DJ", "JE", "BMBM", "BMMC", false),
        make(2, "RKD", "采购入库单", Joined, in, "SL", "DJ", "JE", "BMBM", "DWMC", true),
        make(3, "CLD", "拆零单", Joined, in, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(4, "ASS", "组装单", HeaderOnly, in, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(5, "XTD", "销售退货单", Joined, in, "SL", "CBJJ", "XSCB", "BMBM", "DWMC", true),
        make(6, "DBD", "调拨单", Joined, in, "SL", "DJ", "JE", "DRBMBM", "DCBMMC", true),
        make(7, "BYD", "报溢单", Joined, in, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(8, "XSD", "销售出库单", Joined, out, "SL", "CBJJ", "XSCB", "BMBM", "DWMC", true),
        make(9, "THD", "采购退货单", Joined, out, "SL", "DJ", "JE", "BMBM", "DWMC", true),
        make(10, "PDD", "盘点单", Joined, Side::BySign, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(11, "BSD", "报损单", Joined, out, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(12, "CLD", "拆零单", HeaderOnly, out, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(13, "ASS", "组装单", Joined, out, "SL", "DJ", "JE", "BMBM", "BMMC", true),
        make(14, "DBD", "调拨单", Joined, out, "SL", "CBJJ", "DBCB", "DCBMBM", "DRBMMC", true),
        make(15, "TZD", "库存调整单", Joined, out, "", "", "JE", "BMBM", "BMMC", true),
    };
    // The overrides below address the list by position, which is sort minus 1, so s[5] is sort 6.
    // Inserting or moving a source above shifts them onto the wrong entries.
    Source& transferIn = s[5];
    transferIn.memoBefore = QStringLiteral("-从[");
    transferIn.memoAfter = QStringLiteral("]调入");
    transferIn.receivingSide = true;
    Source& transferOut = s[13];
    transferOut.memoBefore = QStringLiteral("-调出至[");
    transferOut.memoAfter = QStringLiteral("]");
    s[4].dateOnly = true; // sales return
    s[7].dateOnly = true; // sales bill
    // This source has no quantity or unit value column, so the statements must select 0 in their
    // place.
    s[14].measure = Measure::ValueOnly;
    return s;
}

// The alias of the table holding the source's figures and product.
QString figures(const Source& s) {
    return s.shape == Shape::Joined ? QStringLiteral("M.") : QStringLiteral("Z.");
}

// Empty tells the callers to select the constant 0. The alias alone, "M." with no column behind
// it, would not be valid SQL.
QString quantityColumn(const Source& s) {
    return s.measure == Measure::ValueOnly ? QString() : figures(s) + s.quantity;
}

// from, the audit, the date range, the departments and the confirmation, with their binds.
// products is the product table joined in (",BM_SP S"), or empty.
QString common(const Source& s, const Conditions& c, const QString& products, QVariantList& binds) {
    const QString zb = s.kind + QStringLiteral("_ZB Z");
    QString sql =
        s.shape == Shape::Joined
            ? QStringLiteral(" from ") + zb + QLatin1Char(',') + s.kind + QStringLiteral("_MX M") +
                  products + QStringLiteral(" where Z.ID=M.ID and Z.SH='T'")
            : QStringLiteral(" from ") + zb + products + QStringLiteral(" where Z.SH='T'");
    sql += QStringLiteral(" and Z.RQ between ? and ?");
    // Bound before the departments because their placeholders come first in the text. Both ends of
    // the range are included.
    binds << c.from << c.to;
    sql += c.departments.condition(QStringLiteral("Z.") + s.deptColumn, binds);
    // Only the receiving side waits for the confirmation; the sending side of the same transfer
    // counts as soon as it is audited.
    if (s.receivingSide && c.confirmedTransfersOnly)
        sql += QStringLiteral(" and Z.QR='T'");
    return sql;
}

} // namespace

const QList<Source>& All() {
    // Built once and never changed, so the pointers BySort hands out stay valid.
    static const QList<Source> sources = build();
    return sources;
}

const Source* BySort(int sort) {
    for (const Source& s : All())
        if (s.sort == sort)
            return &s;
    return nullptr;
}

Departments Departments::forLogin(const QString& chosen) {
    if (chosen != QLatin1String("%"))
        return startingWith(chosen);
    if (IsAdministrator(LoginName))
        return every();
    // A login with no codes gives an empty list, which condition turns into a restriction that
    // matches nothing.
    return exactly(TFormDM::RightsCodes(RightsDept));
}

// The codes 01 and 02 on Z.BMBM give " and Z.BMBM in (?,?)" and two binds. The text starts with "
// and ", so it can only follow an existing where condition.
QString Departments::condition(const QString& column, QVariantList& binds) const {
    switch (kind) {
    case Kind::Every:
        return QString();
    case Kind::Prefix:
        binds << Dialect::likeValue(prefix, Dialect::Match::Prefix);
        return QStringLiteral(" and ") + Dialect::like(column);
    case Kind::Codes:
        break;
    }
    // An empty in () is not valid in many databases, and leaving the restriction out would let
    // every department through.
    if (codes.isEmpty())
        return QStringLiteral(" and 1=0");
    QString sql = QStringLiteral(" and ") + column + QStringLiteral(" in (");
    for (int i = 0; i < codes.size(); ++i) {
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        binds << codes.at(i);
    }
    return sql + QLatin1Char(')');
}

// The aliases are the same for every source, so a reader can treat their rows alike. For sort 15
// the figures become "0 as SL,0 as DJ,M.JE as JE".
Statement ProductRows(const Source& s, const Conditions& c, const QString& product) {
    const QString f = figures(s);
    const QString qty = quantityColumn(s);
    Statement st;
    st.sql = QStringLiteral("select Z.ID,Z.RQ,") + (qty.isEmpty() ? QStringLiteral("0") : qty) +
             QStringLiteral(" as SL,") +
             (s.unitValue.isEmpty() ? QStringLiteral("0") : f + s.unitValue) +
             QStringLiteral(" as DJ,") + f + s.value + QStringLiteral(" as JE,Z.") + s.memoColumn +
             QStringLiteral(" as MEMO,") +
             (s.hasHandler ? QStringLiteral("Z.JBRMC") : QStringLiteral("null")) +
             QStringLiteral(" as JBRMC,Z.ZY");
    st.sql += common(s, c, QString(), st.binds);
    st.sql += QStringLiteral(" and ") + f + QStringLiteral("SPBM=?");
    st.binds << product;
    return st;
}

// Signs are left as stored: with Lines::All, a product with stock-taking lines of 5 and -2 sums to
// 3. Gains and Losses need a source that has a quantity column, and a line of quantity 0 falls in
// neither.
Statement ProductSums(const Source& s, const Conditions& c, const QString& category, Lines lines) {
    const QString f = figures(s);
    const QString qty = quantityColumn(s);
    Statement st;
    st.sql = QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW,") +
             (qty.isEmpty() ? QStringLiteral("0") : QStringLiteral("sum(") + qty + ')') +
             QStringLiteral(" as SL,sum(") + f + s.value + QStringLiteral(") as JE");
    st.sql += common(s, c, QStringLiteral(",BM_SP S"), st.binds);
    // This is an inner join, so lines whose product is not in BM_SP are left out of the sums.
    st.sql += QStringLiteral(" and ") + f + QStringLiteral("SPBM=S.BM");
    if (!category.isEmpty() && category != QLatin1String("%")) {
        st.sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
        st.binds << Dialect::likeValue(category, Dialect::Match::Prefix);
    }
    if (lines == Lines::Gains)
        st.sql += QStringLiteral(" and ") + f + s.quantity + QStringLiteral(">0");
    else if (lines == Lines::Losses)
        st.sql += QStringLiteral(" and ") + f + s.quantity + QStringLiteral("<0");
    st.sql += QStringLiteral(" group by S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW");
    return st;
}

void ReadSums(Connection& conn, const Statement& statement,
              const std::function<void(const ProductSum&)>& sink) {
    conn.query(statement.sql, statement.binds, [&sink](QSqlQuery& q) {
        // One record is reused for all rows, so sink must copy what it wants to keep. A null sum
        // reads as 0.
        ProductSum s;
        while (q.next()) {
            s.BM = q.value(0).toString();
            s.MC = q.value(1).toString();
            s.SX01 = q.value(2).toString();
            s.SX02 = q.value(3).toString();
            s.SX03 = q.value(4).toString();
            s.JLDW = q.value(5).toString();
            s.SL = q.value(6).toDouble();
            s.JE = q.value(7).toDouble();
            sink(s);
        }
    });
}

bool HasAuditedOpeningStock(Connection& conn, int year) {
    // A range over RQ rather than the year of RQ, so the date index answers it.
    const QString sql = conn.dialect().limit(
        QStringLiteral("select 1 from QCKCD_ZB where SH='T' and RQ between ? and ?"), 1);
    // Only the presence of a row matters, not its value. The year is padded to four digits to keep
    // the date text well formed.
    return conn
        .scalar(sql, {QStringLiteral("%1-01-01 00:00:00").arg(year, 4, 10, QLatin1Char('0')),
                      QStringLiteral("%1-12-31 23:59:59").arg(year, 4, 10, QLatin1Char('0'))})
        .isValid();
}

} // namespace MovementSources
