/*
 * Closes an accounting month by moving the net of each profit-and-loss type to the profit account,
 * one voucher per type, and then advances the stored period; the undo deletes those vouchers and
 * steps the period back. Both directions read the option row's ID, open a transaction, lock that
 * row and compare its period with the one the user saw before writing anything. The caller's login
 * options change only after the commit, so a failure leaves them at the period they had. The
 * refusal and question functions serve the dialogue beforehand, and the two main operations repeat
 * the refusals that matter under the lock.
 */
#include "ledger/books/MonthEndCarryForward.h"

#include "ledger/vouchers/AccountingVoucher.h"
#include "ledger/vouchers/VoucherNumber.h"
#include "platform/core/DateFormats.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSqlQuery>

namespace MonthEndCarryForward {

namespace {

// Marks the vouchers made here. The mark keeps them out of the movements being carried and lets
// Undo find them again.
const QString kMonthEnd = QStringLiteral("JZ");
constexpr int kSeries = 8;

// The option row as read under the lock. Later steps work from these values, not from the login
// options, which may be out of date.
struct StoredPeriod {
    QVariant id;
    Period period;
    int startMonth = 0;
};

// The key of the one option row, read before the transaction: on the embedded engine the lock
// must be the transaction's first statement, or a read snapshot taken first could not write.
QVariant optionRow(Connection& conn) {
    const QVariant id =
        conn.scalar(conn.dialect().limit(QStringLiteral("select ID from GG_XTBL"), 1));
    if (!id.isValid())
        throw DbError(QStringLiteral("读取帐套选项失败！"));
    return id;
}

// Locks the option row and reads the period as stored; refuses when it is not the one shown.
StoredPeriod lockPeriod(Connection& conn, const QVariant& id, const Period& shown) {
    StoredPeriod stored;
    stored.id = id;
    // The lock comes before the read, so two users closing the same month run one after the other.
    // The second, still showing month 5 when 6 is stored, gets PeriodChanged and carries nothing
    // twice.
    conn.lockRow(QStringLiteral("GG_XTBL"), QStringLiteral("ID"), stored.id);
    conn.query(QStringLiteral("select QYND,DQYF,QYYF from GG_XTBL where ID=?"), {stored.id},
               [&](QSqlQuery& q) {
                   if (q.next()) {
                       stored.period = {q.value(0).toInt(), q.value(1).toInt()};
                       stored.startMonth = q.value(2).toInt();
                   }
               });
    if (!(stored.period == shown))
        throw PeriodChanged();
    return stored;
}

// Writes inside the caller's transaction and does not commit, so the new period and the voucher
// changes take effect together.
void storePeriod(Connection& conn, const StoredPeriod& row, const Period& period, int startMonth) {
    conn.run(QStringLiteral("update GG_XTBL set QYND=?,DQYF=?,QYYF=? where ID=?"),
             {period.year, period.month, startMonth, row.id});
}

// Brings the session's options in line with the stored row; it must follow the commit, since these
// fields are not rolled back.
void takePeriod(LoginOptions& options, const Period& period, int startMonth) {
    options.StartYear = period.year;
    options.CurrentMonth = period.month;
    options.StartMonth = startMonth;
}

// One sum to be carried, and also the form in which the balancing profit line is written. The
// amount may be negative when the movement lies on the type's unusual side.
struct Group {
    QString km1, km2, km3, code, name;
    double amount = 0;
};

// Profit-and-loss types 1 and 2 are carried from their credit side, the others from debit.
bool creditSide(int typeIndex) {
    // Depends on the order of ProfitAndLossTypes: the first two entries are the credit ones, so
    // inserting or moving a type there changes the side it is carried from.
    return typeIndex < 2;
}

// The period's audited movements of the type's top-level accounts, month-end vouchers left out,
// with their net B on the type's side; groups netting to zero are dropped.
QList<Group> movements(Connection& conn, const Period& period, int typeIndex) {
    const QString type = ProfitAndLossTypes().at(typeIndex);
    QVariantList binds = DateFormats::dayRangeBinds(period.first(), period.last());
    // The values must follow the placeholders: two dates, the month-end mark, then the type. In
    // the SQL, coalesce on DJLX keeps vouchers with a null there, which a bare <> would drop.
    binds << kMonthEnd << type;
    QList<Group> groups;
    conn.query(
        QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,M.KMQC,sum(M.JFJE),sum(M.DFJE) "
                       "from JZPZ_ZB Z join JZPZ_MX M on M.ID=Z.ID "
                       "where Z.SH='T' and Z.RQ between ? and ? and coalesce(Z.DJLX,'')<>? "
                       "and M.KM1BM in (select BM from BM_KM where CC=0 and QY_FLAG='T' and LX=?) "
                       "group by M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,M.KMQC "
                       "order by coalesce(M.KM1BM,''),coalesce(M.KM2BM,''),coalesce(M.KM3BM,''),"
                       "coalesce(M.KMBM,''),coalesce(M.KMQC,'')"),
        binds, [&](QSqlQuery& q) {
            while (q.next()) {
                const double debit = q.value(5).toDouble();
                const double credit = q.value(6).toDouble();
                // Revenue with credit 1000 and debit 200 gives 800, and a cost with debit 500
                // gives 500. Rounding to cents comes before the zero test, so summing noise makes
                // no line.
                const double net =
                    DecimalRounding::money(creditSide(typeIndex) ? credit - debit : debit - credit);
                if (net == 0)
                    continue;
                groups.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), net});
            }
        });
    return groups;
}

QVariant orNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

void writeLine(Connection& conn, const QString& id, int xh, const QString& summary, const Group& g,
               bool debitColumn) {
    // The amount goes into one column and the other gets 0, not null. A negative amount keeps its
    // column and its sign.
    conn.run(QStringLiteral("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,DFJE) "
                            "values(?,?,?,?,?,?,?,?,?,?)"),
             {id, xh, summary, orNull(g.km1), orNull(g.km2), orNull(g.km3), orNull(g.code),
              orNull(g.name), debitColumn ? g.amount : 0.0, debitColumn ? 0.0 : g.amount});
}

} // namespace

// Being a DbError, it is also caught by handlers of the general type; the separate class lets a
// caller tell a changed period from other failures.
PeriodChanged::PeriodChanged() : DbError(QStringLiteral("会计期间已经改变，请重新打开本窗口！")) {}

Period CurrentPeriod(const LoginOptions& options) {
    return {options.StartYear, options.CurrentMonth};
}

const QStringList& ProfitAndLossTypes() {
    // The texts are compared with LX of the level-one accounts and also end the voucher summaries,
    // so they must equal the stored values exactly.
    static const QStringList types = {QStringLiteral("营业收入"), QStringLiteral("其它收益"),
                                      QStringLiteral("成本"),     QStringLiteral("营业成本及税金"),
                                      QStringLiteral("期间费用"), QStringLiteral("其它损失"),
                                      QStringLiteral("所得税")};
    return types;
}

QString ProfitAccountRefusal(Connection& conn, const QString& code) {
    // An empty code is refused without a query; otherwise it is enough that the account exists.
    if (!code.isEmpty() &&
        conn.scalar(conn.dialect().limit(QStringLiteral("select 1 from BM_KM where BM=?"), 1),
                    {code})
            .isValid())
        return {};
    return QStringLiteral("[本年利润]没有设置对应的会计科目，不能结转损益！");
}

QString UndoRefusal(const LoginOptions& options) {
    // With start month 4 the step back is refused while the current month is 4. A start month of 1
    // never refuses, so January can go back to December.
    if (options.StartMonth > 1 && options.CurrentMonth == options.StartMonth)
        return QStringLiteral("当前会计期间是帐套启用期间，不能取消结转！");
    return {};
}

int UnauditedVouchers(Connection& conn, const Period& period) {
    return conn
        .scalar(QStringLiteral("select count(*) from JZPZ_ZB where RQ between ? and ? and "
                               "coalesce(SH,'F')<>'T'"),
                DateFormats::dayRangeBinds(period.first(), period.last()))
        .toInt();
}

QString CarryForwardQuestion(int unaudited) {
    if (unaudited <= 0)
        return QStringLiteral("您确信要结转本期损益吗?");
    return QStringLiteral(
               "本期还有%1张记帐凭证未审核，结转后将不再计入本期。您确信要结转本期损益吗?")
        .arg(unaudited);
}

Result CarryForward(Connection& conn, const Request& request, LoginOptions& options) {
    const QVariant id = optionRow(conn);
    TransactionScope scope(conn);
    const StoredPeriod stored = lockPeriod(conn, id, request.period);
    // Checked again inside the transaction, since the account may have been removed after the
    // dialogue's own check.
    const QString refusal = ProfitAccountRefusal(conn, request.profitAccount);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    const Period period = stored.period;
    const QDate date = period.last();
    VoucherSerial serial(conn, date, kSeries, request.userCode);
    Result result;
    const QStringList& types = ProfitAndLossTypes();
    for (int t = 0; t < types.size(); ++t) {
        const QList<Group> groups = movements(conn, period, t);
        // A type without movement takes no voucher number. If no type has any, the list of
        // vouchers stays empty and the period still advances.
        if (groups.isEmpty())
            continue;
        MadeVoucher v;
        v.id = v.pzh = serial.next();
        v.date = date;
        v.word = request.word;
        v.origin = kMonthEnd;
        v.maker = request.operatorName;
        v.period = period.ssny();
        WriteMadeVoucher(conn, v);
        const QString summary = request.summary + QLatin1Char('-') + types.at(t);
        // Groups are written on the side opposite to their balance, which clears them: revenue of
        // 800 is debited 800 and the profit account credited 800, while costs go the other way
        // round.
        const bool groupOnDebit = creditSide(t);
        double total = 0;
        int xh = 0;
        for (const Group& g : groups) {
            writeLine(conn, v.id, ++xh, summary, g, groupOnDebit);
            total += g.amount;
        }
        Group profit;
        // Only the first level and the line code are filled, so the second and third level columns
        // are stored as null.
        profit.km1 = profit.code = request.profitAccount;
        profit.name = QStringLiteral("本年利润");
        // The profit line takes the sum of the lines just written, which keeps the voucher
        // balanced; rounding removes the noise of adding doubles.
        profit.amount = DecimalRounding::money(total);
        writeLine(conn, v.id, ++xh, summary, profit, !groupOnDebit);
        result.vouchers << v.id;
    }
    // After December the start month becomes 1. If a start month of 4 were kept, Undo would be
    // refused again each time the following year reached April.
    const int startMonth = period.month == 12 ? 1 : stored.startMonth;
    result.period = period.next();
    storePeriod(conn, stored, result.period, startMonth);
    scope.commit();
    takePeriod(options, result.period, startMonth);
    return result;
}

Result Undo(Connection& conn, const Period& shown, LoginOptions& options) {
    const QVariant id = optionRow(conn);
    TransactionScope scope(conn);
    const StoredPeriod stored = lockPeriod(conn, id, shown);
    // The same rule as UndoRefusal, applied to the locked row instead of the session's options.
    if (stored.startMonth > 1 && stored.period.month == stored.startMonth)
        throw DbError(QStringLiteral("当前会计期间是帐套启用期间，不能取消结转！"));
    const Period previous = stored.period.previous();
    Result result;
    // Selects by the mark and the period text that CarryForward gives its vouchers, taking the
    // month being reopened rather than the current one. The IDs are collected first, so no
    // deletion runs while the query is still being read.
    conn.query(QStringLiteral("select ID from JZPZ_ZB where DJLX=? and SSNY=? order by ID desc"),
               {kMonthEnd, previous.ssny()}, [&](QSqlQuery& q) {
                   while (q.next())
                       result.vouchers << q.value(0).toString();
               });
    for (const QString& id : std::as_const(result.vouchers)) {
        // Lines go before their header, so no line is left without its voucher at any point.
        conn.run(QStringLiteral("delete from JZPZ_MX where ID=?"), {id});
        conn.run(QStringLiteral("delete from JZPZ_ZB where ID=?"), {id});
    }
    result.period = previous;
    storePeriod(conn, stored, previous, stored.startMonth);
    scope.commit();
    takePeriod(options, previous, stored.startMonth);
    return result;
}

} // namespace MonthEndCarryForward
