/*
 * Turns fixed-asset cards in FA_Info into monthly depreciation rows in FA_Depreciation and carries
 * those rows on to the ledger. A month is generated from the cards, workload assets get their
 * figures through enterWork and saveWork, audit adds the charges to the cards, and writeVoucher
 * builds a voucher that settleVoucher then links or deletes. The steps that change a whole period
 * open a transaction, lock it, ask the matching refusal function and only then write. The refusal
 * functions return an empty string when the step may go on.
 */
#include "hr/assets/AssetDepreciation.h"

#include "hr/assets/FixedAssetCard.h"
#include "ledger/vouchers/AccountingVoucher.h"
#include "ledger/vouchers/VoucherNumber.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QHash>

using namespace AssetTexts;

namespace AssetDepreciation {

namespace {

double round2(double v) {
    return TFormDM::RoundTo(2, QString(), v);
}

// A null Audit counts as not audited. The text is a bare condition, so callers append it after
// their own "and".
const QString kNotAudited = QStringLiteral("coalesce(Audit,'F')<>'T'");

// The first statement of every step on a period: it takes the period's rows (and on the
// embedded engine the file's write lock), so a second login doing the same waits and then sees
// what the first one committed.
void lockPeriod(Connection& conn, const QString& period) {
    // Setting Audit to itself changes no data; the statement is run for its lock. It has to run
    // inside the caller's transaction and before the refusal checks, or the state they read could
    // change before the write.
    conn.run(QStringLiteral("update FA_Depreciation set Audit=Audit where Period=?"), {period});
}

// The callers select the constant 1, so a valid result means that at least one row matched.
bool exists(Connection& conn, const QString& sql, const QVariantList& binds) {
    return conn.scalar(sql, binds).isValid();
}

// The throw leaves the calling step before its scope.commit(), so nothing is written after a
// refusal.
void refuseIf(const QString& refusal) {
    if (!refusal.isEmpty())
        throw DbError(refusal);
}

// Pairs of FA_Depreciation column and FA_Info column. The values are copied when the month is
// generated, so the voucher later posts to the account codes held in the row, even if the card has
// been given others since.
const char* const kCopied[][2] = {
    {"FaCode", "Code"},
    {"FaName", "Name"},
    {"Specs", "Specs"},
    {"Factory", "Factory"},
    {"Unit", "Unit"},
    {"TypeCode", "TypeCode"},
    {"TypeName", "TypeName"},
    {"UseDept", "UseDept"},
    {"UseState", "UseState"},
    {"Locat", "Locat"},
    {"Remark", "Remark"},
    {"DepMode", "DepMode"},
    {"OrgValue", "OrgValue"},
    {"LifeSpan", "LifeSpan"},
    {"PerRate", "PerRate"},
    {"PerValue", "PerValue"},
    {"WorkUnit", "WorkUnit"},
    {"NetValue", "NetValue"},
    {"AccDepSubCode", "AccDepSubCode"},
    {"AccDepSubName", "AccDepSubName"},
    {"DepExpSubCode", "DepExpSubCode"},
    {"DepExpSubName", "DepExpSubName"},
};

} // namespace

// The month is padded to two digits, so 2024 and 3 give "202403"; firstDayOf relies on that width
// when it splits the text.
QString periodOf(int year, int month) {
    return QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// Returns an invalid date for a text that is not six characters long or names no real month:
// "202413" fails, and so does "2024ab", whose month converts to 0. generate uses this as its check
// of the period.
QDate firstDayOf(const QString& period) {
    if (period.size() != 6)
        return {};
    return QDate(period.left(4).toInt(), period.mid(4).toInt(), 1);
}

bool hasRows(Connection& conn, const QString& period) {
    return exists(conn, QStringLiteral("select 1 from FA_Depreciation where Period=?"), {period});
}

// Charges the regular amount, capped at what is left; the last period takes the whole remainder
// and so absorbs the rounding. With 1000 to write off over 3 periods at 333.33, the first two
// charge 333.33 each and the third 333.34.
double straightLineCharge(double perValue, double left, bool lastPeriod) {
    if (left <= 0)
        return 0;
    if (lastPeriod)
        return round2(left);
    return round2(qMin(perValue, left));
}

// Writes one row for each card that still has something to depreciate and returns how many were
// written. The cards themselves stay unchanged until audit.
int generate(Connection& conn, const QString& period, const QDate& addDate) {
    const QDate first = firstDayOf(period);
    if (!first.isValid())
        throw DbError(QStringLiteral("期间[%1]不正确！").arg(period));
    TransactionScope scope(conn);
    lockPeriod(conn, period);
    // Any row of the period blocks the run, audited or not, which keeps it to one row per card and
    // month. carryIntoCards depends on that.
    refuseIf(hasRows(conn, period) ? QStringLiteral("本期折旧已经生成，不能再生成！") : QString());
    // Months generated and not yet audited count as charged already, so two open months never
    // both take what is left.
    struct Pending {
        double work = 0, value = 0;
    };
    QHash<QString, Pending> pending;
    // Audited months are left out because audit has already added them to the card's totals;
    // including them would count them twice.
    conn.query(QStringLiteral("select FaCode,sum(coalesce(CurWork,0)),sum(coalesce(CurDepValue,0)) "
                              "from FA_Depreciation where Audit='F' and Period<>? group by FaCode"),
               {period}, [&](QSqlQuery& q) {
                   while (q.next())
                       pending.insert(q.value(0).toString(),
                                      {q.value(1).toDouble(), q.value(2).toDouble()});
               });
    Dataset cards(&conn);
    // A straight-line card starts in the month after its InDate, the other modes in the month of
    // InDate itself. For period 202403, a card dated 2024-03-05 gets a row if it goes by workload,
    // but waits until 202404 if it is straight-line.
    cards.open(
        QStringLiteral("select * from FA_Info where InState=? and DepMode<>? and "
                       "((DepMode=? and InDate<?) or (DepMode<>? and InDate<?)) "
                       "order by Code"),
        {kInRegister, kNoDepreciation, kStraightLine, first, kStraightLine, first.addMonths(1)});
    Dataset rows(&conn);
    // The period's rows: none (checked above), read by its index.
    rows.open(QStringLiteral("select * from FA_Depreciation where Period=?"), {period});
    int written = 0;
    for (cards.first(); !cards.eof(); cards.next()) {
        auto num = [&](const char* f) { return cards.asFloat(QLatin1String(f)); };
        const Pending p = pending.value(cards.asString(QStringLiteral("Code")));
        const double accPeriods = num("AccDepPerid") + p.work;
        const double accValue = num("AccDepValue") + p.value;
        // The life span is measured from LastDepPerid, not from zero. With AccDepPerid 20, one
        // pending period, LastDepPerid 12 and LifeSpan 10, this gives 9, so the present month is
        // the tenth and last.
        const double sinceEntry = accPeriods - num("LastDepPerid");
        // NetValue is the part that is never written off. OrgValue 10000, NetValue 500, 9300 on
        // the card and 150 pending leave 50, which then caps the charge even if PerValue is 150.
        const double left = round2(num("OrgValue") - accValue - num("NetValue"));
        if (sinceEntry >= num("LifeSpan") || left <= 0)
            continue;
        rows.append();
        rows.setValue(QStringLiteral("Period"), period);
        for (const auto& c : kCopied)
            rows.setValue(QLatin1String(c[0]), cards.value(QLatin1String(c[1])));
        rows.setValue(QStringLiteral("AddDate"), addDate);
        rows.setValue(QStringLiteral("Audit"), QStringLiteral("F"));
        // These opening figures include the pending months. enterWork computes from them, so it
        // needs no second look at the card.
        rows.setValue(QStringLiteral("LastWork"), accPeriods);
        rows.setValue(QStringLiteral("LastDepValue"), accValue);
        // Only straight-line rows get their charge here. For the other modes it depends on the
        // month's workload, which enterWork applies later.
        if (cards.asString(QStringLiteral("DepMode")) == kStraightLine) {
            const double charge =
                straightLineCharge(num("PerValue"), left, sinceEntry + 1 >= num("LifeSpan"));
            rows.setValue(QStringLiteral("CurWork"), 1);
            rows.setValue(QStringLiteral("AccDepPerid"), accPeriods + 1);
            rows.setValue(QStringLiteral("CurDepValue"), charge);
            rows.setValue(QStringLiteral("AccDepValue"), round2(accValue + charge));
            rows.setValue(QStringLiteral("RemainderValue"),
                          round2(num("OrgValue") - round2(accValue + charge)));
        }
        rows.post();
        ++written;
    }
    rows.applyUpdates();
    scope.commit();
    return written;
}

// Recomputes the current row from its CurWork and leaves it in edit state; saveWork posts it. The
// sums start from LastWork and LastDepValue, which stay untouched, so entering a workload again
// replaces the earlier result instead of adding to it.
void enterWork(Dataset& row) {
    auto num = [&](const char* f) { return row.asFloat(QLatin1String(f)); };
    if (row.state() != Dataset::Edit && row.state() != Dataset::Insert)
        row.edit();
    const double work = num("CurWork");
    const double left = qMax(0.0, round2(num("OrgValue") - num("LastDepValue") - num("NetValue")));
    // The charge stays between zero and what is left. With OrgValue 10000, LastDepValue 9000,
    // NetValue 500 and PerValue 0.5, a workload of 1200 comes to 600 but is charged as 500, while
    // AccDepPerid still grows by the full 1200.
    const double charge = qMax(0.0, qMin(round2(num("PerValue") * work), left));
    row.setValue(QStringLiteral("AccDepPerid"), num("LastWork") + work);
    row.setValue(QStringLiteral("CurDepValue"), charge);
    row.setValue(QStringLiteral("AccDepValue"), round2(num("LastDepValue") + charge));
    row.setValue(QStringLiteral("RemainderValue"),
                 round2(num("OrgValue") - round2(num("LastDepValue") + charge)));
}

bool workLocked(const Dataset& row) {
    return row.asString(QStringLiteral("Audit")) == QLatin1String("T");
}

// The open edit is posted first so that the check below covers it too. One modified row that is
// audited stops the whole save before anything is applied.
void saveWork(Dataset& rows) {
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    // The audit carried these rows already; a changed workload would never reach the cards.
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.rowStatus(r) == Dataset::Modified &&
            rows.valueAt(r, QStringLiteral("Audit")).toString() == QLatin1String("T"))
            throw DbError(QStringLiteral("本期固定资产折旧记录已审核，不能修改工作量！"));
    TransactionScope scope(*rows.connection());
    rows.applyUpdates();
    scope.commit();
}

// Refuses only when the period has rows and all of them are audited. A partly audited period
// passes, and audit then handles just the remaining rows; a period without rows passes too and
// changes nothing.
QString auditRefusal(Connection& conn, const QString& period) {
    if (hasRows(conn, period) &&
        !exists(conn,
                QStringLiteral("select 1 from FA_Depreciation where Period=? and ") + kNotAudited,
                {period}))
        return QStringLiteral("本期固定资产折旧记录已审核，不能重复审核！");
    return {};
}

// Needs at least one audited row and no existing voucher. The join to JZPZ_ZB means that a
// VoucherNumber whose voucher is no longer there does not block the step.
QString unauditRefusal(Connection& conn, const QString& period) {
    if (!exists(conn, QStringLiteral("select 1 from FA_Depreciation where Period=? and Audit='T'"),
                {period}))
        return QStringLiteral("本期固定资产折旧记录还没有审核，不能取消审核！");
    if (exists(conn,
               QStringLiteral("select 1 from FA_Depreciation D,JZPZ_ZB Z where D.Period=? and "
                              "Z.ID=D.VoucherNumber"),
               {period}))
        return QStringLiteral("本期固定资产折旧记录已经生成凭证，不能取消审核！");
    return {};
}

// A single audited row blocks deletion of the whole period, because its charge is already in the
// card and would stay there without its row.
QString deleteAllRefusal(Connection& conn, const QString& period) {
    if (exists(conn, QStringLiteral("select 1 from FA_Depreciation where Period=? and Audit='T'"),
               {period}))
        return QStringLiteral("本期固定资产折旧记录已审核，不能删除！");
    return {};
}

// Looks at the one asset's row only, so an unaudited row can be deleted while others of the period
// are audited.
QString deleteRowRefusal(Connection& conn, const QString& period, const QString& faCode) {
    if (exists(conn,
               QStringLiteral("select 1 from FA_Depreciation where Period=? and FaCode=? and "
                              "Audit='T'"),
               {period, faCode}))
        return QStringLiteral("当前行固定资产折旧记录已审核，不能删除！");
    return {};
}

// Stricter than the audit check: every row must be audited, and a period without rows is refused
// with the same message.
QString voucherRefusal(Connection& conn, const QString& period) {
    if (!hasRows(conn, period) ||
        exists(conn,
               QStringLiteral("select 1 from FA_Depreciation where Period=? and ") + kNotAudited,
               {period}))
        return QStringLiteral("本期固定资产折旧记录还没有审核，不能生成凭证！");
    if (exists(conn,
               QStringLiteral("select 1 from FA_Depreciation D,JZPZ_ZB Z where D.Period=? and "
                              "Z.ID=D.VoucherNumber"),
               {period}))
        return QStringLiteral("本期固定资产折旧记录已生成凭证，不能重复生成凭证！");
    return {};
}

namespace {

// Adds (sign "+") or takes back (sign "-") the month's rows that meet rowCondition into or out
// of their cards in one statement. Rows whose card is gone find no card and only change state.
void carryIntoCards(Connection& conn, const QString& period, const char* sign,
                    const QString& rowCondition) {
    const QString op = QLatin1String(sign);
    // The remainder moves against the accumulated value, so it needs the opposite sign. The
    // statement reads AccDepValue as it was before the update and therefore applies the charge
    // again: with OrgValue 10000, AccDepValue 3000 and a charge of 150, "+" gives 3150 and
    // 10000-3000-150=6850.
    const QString back = op == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+");
    // Must yield a single row per card, which holds because generate writes each card once per
    // period. Each use brings one placeholder, so three uses and the outer condition make up the
    // four period binds below.
    const QString row =
        QStringLiteral("(select coalesce(D.%1,0) from FA_Depreciation D where D.Period=? and "
                       "D.FaCode=FA_Info.Code)");
    conn.run(QStringLiteral("update FA_Info set AccDepPerid=round(coalesce(AccDepPerid,0)") + op +
                 row.arg(QStringLiteral("CurWork")) +
                 QStringLiteral(",4),AccDepValue=round(coalesce(AccDepValue,0)") + op +
                 row.arg(QStringLiteral("CurDepValue")) +
                 QStringLiteral(",4),RemainderValue=round(coalesce(OrgValue,0)-"
                                "coalesce(AccDepValue,0)") +
                 back + row.arg(QStringLiteral("CurDepValue")) +
                 QStringLiteral(",4) where Code in (select FaCode from FA_Depreciation where "
                                "Period=? and ") +
                 rowCondition + QStringLiteral(")"),
             {period, period, period, period});
}

} // namespace

int audit(Connection& conn, const QString& period, const QString& auditor) {
    TransactionScope scope(conn);
    lockPeriod(conn, period);
    refuseIf(auditRefusal(conn, period));
    // The cards come before the Audit update because kNotAudited picks the rows to carry; once
    // they are marked "T", none would match.
    carryIntoCards(conn, period, "+", kNotAudited);
    const int n =
        conn.run(QStringLiteral("update FA_Depreciation set Audit='T',AuditMan=? where Period=? "
                                "and ") +
                     kNotAudited,
                 {auditor, period});
    scope.commit();
    return n;
}

int unaudit(Connection& conn, const QString& period) {
    TransactionScope scope(conn);
    lockPeriod(conn, period);
    refuseIf(unauditRefusal(conn, period));
    // Takes the amounts back while the rows still read "T", for the same reason as the order in
    // audit.
    carryIntoCards(conn, period, "-", QStringLiteral("Audit='T'"));
    const int n = conn.run(QStringLiteral("update FA_Depreciation set Audit='F',AuditMan=null "
                                          "where Period=? and Audit='T'"),
                           {period});
    scope.commit();
    return n;
}

// No card needs correcting here: the rows that pass the check are unaudited, so their charges are
// not in the cards.
void deleteAll(Connection& conn, const QString& period) {
    TransactionScope scope(conn);
    lockPeriod(conn, period);
    refuseIf(deleteAllRefusal(conn, period));
    conn.run(QStringLiteral("delete from FA_Depreciation where Period=?"), {period});
    scope.commit();
}

void deleteRow(Connection& conn, const QString& period, const QString& faCode) {
    TransactionScope scope(conn);
    lockPeriod(conn, period);
    refuseIf(deleteRowRefusal(conn, period, faCode));
    conn.run(QStringLiteral("delete from FA_Depreciation where Period=? and FaCode=?"),
             {period, faCode});
    scope.commit();
}

// Builds an unaudited voucher from the period's rows and returns its ID. The rows are not linked
// to it here; the caller passes the ID to settleVoucher for that.
QString writeVoucher(Connection& conn, const QString& period, const QDate& date,
                     const QString& maker, const QString& userCode) {
    TransactionScope scope(conn);
    lockPeriod(conn, period);
    refuseIf(voucherRefusal(conn, period));
    Dataset rows(&conn);
    rows.open(
        QStringLiteral("select * from FA_Depreciation where Period=? order by UseDept,FaCode"),
        {period});
    QHash<QString, QString> paths;
    // Looks up each account code once and keeps the result for the following rows. A code not
    // found in BM_KM stands in for its own ID, so the line is still written.
    auto pathOf = [&](const QString& code, const QString& name) {
        if (!paths.contains(code)) {
            const QString id =
                conn.scalar(QStringLiteral("select ID from BM_KM where BM=?"), {code}).toString();
            paths.insert(code, id.isEmpty() ? code : id);
        }
        return AccountPath::fromId(paths.value(code), name);
    };
    MadeVoucher v;
    v.id = v.pzh = VoucherNumber(conn, date, 5, userCode);
    v.date = date;
    v.origin = QStringLiteral("SG");
    v.maker = maker;
    v.audited = false;
    const QString summary = QStringLiteral("计提固定资产折旧");
    // The first pass writes the DepExpSubCode lines with the amount in the first amount field, the
    // second the AccDepSubCode lines with it in the other. Charges of 150 and 80 give four lines,
    // and both fields add up to 230.
    for (int pass = 0; pass < 2; ++pass) {
        const QString code =
            pass == 0 ? QStringLiteral("DepExpSubCode") : QStringLiteral("AccDepSubCode");
        const QString name =
            pass == 0 ? QStringLiteral("DepExpSubName") : QStringLiteral("AccDepSubName");
        for (rows.first(); !rows.eof(); rows.next()) {
            const double amount = rows.asFloat(QStringLiteral("CurDepValue"));
            v.lines.append({summary, pathOf(rows.asString(code), rows.asString(name)),
                            pass == 0 ? amount : 0, pass == 0 ? 0 : amount});
        }
    }
    WriteMadeVoucher(conn, v);
    scope.commit();
    return v.id;
}

// Decides what becomes of a voucher from writeVoucher: audited, it is recorded in the period's
// rows; otherwise it is deleted. Returns whether it was kept. A number that is not found reads as
// not audited, so the deletes match no header and the result is false.
bool settleVoucher(Connection& conn, const QString& period, const QString& number) {
    TransactionScope scope(conn);
    // Locked before SH is read, so the voucher's audit state cannot change between the reading and
    // the link or delete that follows from it.
    conn.lockRow(QStringLiteral("JZPZ_ZB"), QStringLiteral("ID"), number);
    const bool audited =
        conn.scalar(QStringLiteral("select SH from JZPZ_ZB where ID=?"), {number}).toString() ==
        QLatin1String("T");
    if (audited) {
        // From here on the stored number joins to JZPZ_ZB, which makes unauditRefusal and
        // voucherRefusal turn the period down as long as the voucher exists.
        conn.run(QStringLiteral("update FA_Depreciation set VoucherWord=?,VoucherNumber=? where "
                                "Period=? and Audit='T'"),
                 {QStringLiteral("记"), number, period});
    } else {
        conn.run(QStringLiteral("delete from JZPZ_MX where ID=?"), {number});
        conn.run(QStringLiteral("delete from JZPZ_ZB where ID=?"), {number});
    }
    scope.commit();
    return audited;
}

} // namespace AssetDepreciation
