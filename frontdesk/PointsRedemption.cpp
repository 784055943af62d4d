/*
 * Moves a member's points between remaining and redeemed when a redemption bill is audited or
 * un-audited, and lists what the member has redeemed so far. While the bill is being entered,
 * checkHeader and exceedsRemaining only answer questions about it; the member row changes in
 * applyEffects alone, which repeats the limit check on freshly read figures. RedemptionHistory
 * works without an open bill and merges three bill tables into one dated list headed by its total.
 */
#include "frontdesk/PointsRedemption.h"

#include "frontdesk/MemberAccount.h"
#include "platform/db/DbError.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <algorithm>

namespace {

// Amounts are brought to two decimals before they are compared or stored, so binary remainders
// cannot decide a limit check.
double points(double v) {
    return DecimalRounding::roundHalfAway(v, 2);
}

} // namespace

PointsRedemption::PointsRedemption(Connection& conn)
    : BusinessDocument(QStringLiteral("DFD"), conn, Tables::HeaderOnly) {}

// The member DWBM gets no default, so checkHeader names it first until one is chosen.
void PointsRedemption::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("BMBM"), UserDept);
    header.setValue(QStringLiteral("BMMC"), TFormDM::LookupName(QStringLiteral("BM_BM"), UserDept));
    header.setValue(QStringLiteral("JBRBM"), UserCode);
    header.setValue(QStringLiteral("JBRMC"), OperatorName);
    header.setValue(QStringLiteral("RQ"), ServerDate);
}

double PointsRedemption::remainingPoints() {
    if (!isOpen())
        return 0;
    return connection()
        .scalar(QStringLiteral("select SYJF from BM_WLDW where BM=?"),
                {SQL_ZB.asString(QStringLiteral("DWBM"))})
        .toDouble();
}

// Both sides are rounded first: 100.004 against 100.00 remaining does not exceed, 100.01 does.
bool PointsRedemption::exceedsRemaining(double value) {
    return points(value) > points(remainingPoints());
}

// A field holding only blanks counts as empty. The order of the pairs decides which caption is
// reported.
QString PointsRedemption::checkHeader() {
    for (const auto& [field, caption] :
         {std::pair{"DWBM", "会员"}, {"BMBM", "部门"}, {"JBRBM", "经办人"}})
        if (SQL_ZB.asString(QLatin1String(field)).trimmed().isEmpty())
            return QString::fromUtf8(caption);
    return {};
}

// The sum of DXJF and SYJF stays the same in both directions. With 100 redeemed and 500 remaining,
// auditing 80 gives 180 and 420, and the un-audit returns to 100 and 500. A DbError thrown here
// comes before the member row is touched.
void PointsRedemption::applyEffects(PostContext& ctx) {
    const double p = points(ctx.header.asFloat(QStringLiteral("DXJF")));
    Dataset member;
    MemberAccount::readLocked(member, ctx.conn, ctx.header.asString(QStringLiteral("DWBM")));
    if (member.isEmpty() || member.asInteger(QStringLiteral("DWLX")) != 3)
        throw DbError(QStringLiteral("该会员不存在！"));
    const double left = points(member.asFloat(QStringLiteral("SYJF")));
    // Only the audit takes points away, so the un-audit needs no limit.
    if (ctx.audit && p > left)
        throw DbError(QStringLiteral("[兑现积分]不能大于[剩余积分]！"));
    const double sign = ctx.audit ? 1.0 : -1.0;
    member.edit();
    member.setValue(QStringLiteral("DXJF"),
                    points(member.asFloat(QStringLiteral("DXJF")) + sign * p));
    member.setValue(QStringLiteral("SYJF"), points(left - sign * p));
    member.post();
    member.applyUpdates();
}

QList<RedemptionRow> RedemptionHistory(Connection& conn, const QString& memberCode) {
    QList<RedemptionRow> rows;
    struct Source {
        const char* table;
        const char* type;
        double sign;
    };
    // Returns carry the sign -1, so points given back reduce the total although the table stores
    // them as positive numbers.
    for (const Source& s :
         {Source{"XSD_ZB", "销售出库单", 1.0}, Source{"XTD_ZB", "销售退货单", -1.0}}) {
        const QString table = QLatin1String(s.table);
        // The cash value of redeemed points is J3 where the set still has that column.
        const bool hasCash =
            conn.columns(table).contains(QStringLiteral("J3"), Qt::CaseInsensitive);
        Dataset q(&conn);
        q.open(QStringLiteral(
                   "select ID,RQ,DXJF,JBRMC,BZ%1 from %2 where DWBM=? and SH='T' and DXJF>0")
                   .arg(hasCash ? QStringLiteral(",J3") : QString(), table),
               {memberCode});
        for (q.first(); !q.eof(); q.next()) {
            RedemptionRow r;
            r.LX = QString::fromUtf8(s.type);
            r.ID = q.asString(QStringLiteral("ID"));
            r.RQ = q.value(QStringLiteral("RQ"));
            r.DXJF = s.sign * q.asFloat(QStringLiteral("DXJF"));
            if (hasCash)
                r.DXJE = s.sign * q.asFloat(QStringLiteral("J3"));
            r.DXNR = QStringLiteral("用积分兑换现金");
            r.JBRMC = q.asString(QStringLiteral("JBRMC"));
            r.BZ = q.asString(QStringLiteral("BZ"));
            rows << r;
        }
    }
    // Redemption bills have no cash value, so DXJE stays unset in their rows and counts as 0 in
    // the total.
    Dataset q(&conn);
    q.open(QStringLiteral("select ID,RQ,DXJF,DXNR,JBRMC,BZ from DFD_ZB where DWBM=? and SH='T'"),
           {memberCode});
    for (q.first(); !q.eof(); q.next()) {
        RedemptionRow r;
        r.LX = QStringLiteral("兑现积分单");
        r.ID = q.asString(QStringLiteral("ID"));
        r.RQ = q.value(QStringLiteral("RQ"));
        r.DXJF = q.asFloat(QStringLiteral("DXJF"));
        r.DXNR = q.asString(QStringLiteral("DXNR"));
        r.JBRMC = q.asString(QStringLiteral("JBRMC"));
        r.BZ = q.asString(QStringLiteral("BZ"));
        rows << r;
    }
    // Rows are ordered by the text of RQ, then by ID; rows equal in both keep the order sales,
    // returns, redemption bills.
    std::stable_sort(rows.begin(), rows.end(), [](const RedemptionRow& a, const RedemptionRow& b) {
        const QString ra = a.RQ.toString(), rb = b.RQ.toString();
        return ra != rb ? ra < rb : a.ID < b.ID;
    });
    // The total is summed before it is prepended, so it never counts itself. A sale of 100, a
    // return of 30 and a bill of 50 give 120. A member without any redemption still gets this one
    // row, with zeros.
    RedemptionRow total;
    total.LX = QStringLiteral("合  计");
    double cash = 0;
    for (const RedemptionRow& r : rows) {
        total.DXJF += r.DXJF;
        cash += r.DXJE.toDouble();
    }
    total.DXJF = points(total.DXJF);
    total.DXJE = points(cash);
    rows.prepend(total);
    return rows;
}
