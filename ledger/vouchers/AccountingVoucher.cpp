/*
 * Keeps accounting vouchers consistent while they are edited, saved and audited, and writes
 * ready-made vouchers straight to the tables. For an unaudited voucher, save runs checkLines and
 * reduces the date to a bare day before the general document save takes over. Saving, auditing and
 * un-auditing share closedPeriodRefusal, so one rule protects past periods. WriteMadeVoucher
 * bypasses the document object and its checks, so its callers must supply balanced, complete
 * lines.
 */
#include "ledger/vouchers/AccountingVoucher.h"

#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DecimalRounding.h"

namespace {

const QString kDebit = QStringLiteral("JFJE");
const QString kCredit = QStringLiteral("DFJE");

// A closed dataset sums to 0, and so does an empty one; the sum itself is not rounded, so callers
// round the difference.
double columnSum(const Dataset& lines, const QString& column) {
    double sum = 0;
    if (!lines.isOpen())
        return 0;
    for (int r = 0; r < lines.recordCount(); ++r)
        sum += lines.valueAt(r, column).toDouble();
    return sum;
}

// Amounts are judged after rounding to money, so a remainder such as 0.001 counts as no amount.
bool isZero(const QVariant& amount) {
    return DecimalRounding::money(amount.toDouble()) == 0;
}

} // namespace

AccountingVoucher::AccountingVoucher(Connection& conn)
    : BusinessDocument(QStringLiteral("JZPZ"), conn, Tables::Lines) {}

void AccountingVoucher::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("PZZ"), QStringLiteral("记帐"));
    header.setValue(QStringLiteral("FJS"), 1);
    header.setValue(QStringLiteral("DJLX"), QStringLiteral("SG"));
}

// The answer is the same for any header; origin and period are tested in kindUnauditRefusal
// instead.
bool AccountingVoucher::isBooked(const Dataset& header) const {
    Q_UNUSED(header);
    return false;
}

// The origin is tested before the period, so a made voucher gets the origin message even when its
// date is also too early.
QString AccountingVoucher::kindUnauditRefusal(const Dataset& header) {
    if (header.asString(QStringLiteral("DJLX")) != QLatin1String("SG"))
        return QStringLiteral("该凭证是机制凭证,不能在此取消审核！");
    return closedPeriodRefusal(header.value(QStringLiteral("RQ")).toDate(), TFormDM::options);
}

void AccountingVoucher::applyEffects(PostContext& ctx) {
    // Nothing but SH and SHR changes; the period decides on what is stored.
    const QString refusal =
        closedPeriodRefusal(ctx.header.value(QStringLiteral("RQ")).toDate(), ctx.options);
    if (!refusal.isEmpty())
        throw DbError(refusal);
}

// Throwing here stops the save with the period's message.
void AccountingVoucher::writeBeforeBill(Connection& conn) {
    Q_UNUSED(conn);
    const QString refusal =
        closedPeriodRefusal(SQL_ZB.value(QStringLiteral("RQ")).toDate(), TFormDM::options);
    if (!refusal.isEmpty())
        throw DbError(refusal);
}

// With StartYear 2024 and CurrentMonth 5 the period starts on 2024-05-01: 2024-04-30 is refused,
// 2024-05-01 passes. Disabled books, an invalid date or an invalid period start give no refusal.
QString AccountingVoucher::closedPeriodRefusal(const QDate& date, const LoginOptions& options) {
    if (!options.AccountSetEnabled || !date.isValid())
        return {};
    const QDate start(options.StartYear, options.CurrentMonth, 1);
    if (!start.isValid() || date >= start)
        return {};
    return QStringLiteral("当前会计期间是%1年%2月，[凭证日期]不能早于%3！")
        .arg(options.StartYear)
        .arg(options.CurrentMonth)
        .arg(start.toString(QStringLiteral("yyyy-MM-dd")));
}

double AccountingVoucher::debitTotal() const {
    return columnSum(SQL_MX, kDebit);
}

double AccountingVoucher::creditTotal() const {
    return columnSum(SQL_MX, kCredit);
}

// Changes the lines as well as checking them: a pending edit is posted first, blank lines are
// removed and numbers are rewritten. Work done before a refusal stays in the dataset.
AccountingVoucher::Check AccountingVoucher::checkLines() {
    if (SQL_MX.state() == Dataset::Edit || SQL_MX.state() == Dataset::Insert)
        SQL_MX.post();
    const QString id = billNo();
    Check check;
    ControlsDisabled walk(SQL_MX);
    int position = 0;
    while (position < SQL_MX.recordCount()) {
        const bool noDebit = isZero(SQL_MX.valueAt(position, kDebit));
        const bool noCredit = isZero(SQL_MX.valueAt(position, kCredit));
        if (SQL_MX.valueAt(position, QStringLiteral("KMBM")).toString().trimmed().isEmpty()) {
            if (noDebit && noCredit) {
                SQL_MX.setRecNo(position + 1);
                SQL_MX.remove();
                // The position is not advanced, because the following line has moved into the
                // place of the removed one.
                continue;
            }
            // An amount is never dropped silently with its line.
            check = {QStringLiteral("当前行[科目编码]还没有填写呢！"), position + 1};
            break;
        }
        if (noDebit && noCredit)
            check.message = QStringLiteral("当前行的借方或贷方金额还没有填写呢！");
        else if (!noDebit && !noCredit)
            check.message = QStringLiteral("当前行的借方和贷方金额同时不为零是错误的！");
        // Tested last, so a missing summary replaces an amount message for the same line.
        if (SQL_MX.valueAt(position, QStringLiteral("ZY")).toString().trimmed().isEmpty())
            check.message = QStringLiteral("当前行[摘要]还没有填写呢！");
        if (check) {
            check.line = position + 1;
            break;
        }
        SQL_MX.setRecNo(position + 1);
        // Only lines that differ are edited, so correct ones stay untouched. If the second of
        // three lines was dropped, the former third gets XH 2.
        if (SQL_MX.asInteger(QStringLiteral("XH")) != position + 1 ||
            SQL_MX.asString(QStringLiteral("ID")) != id) {
            SQL_MX.edit();
            SQL_MX.setValue(QStringLiteral("XH"), position + 1);
            SQL_MX.setValue(QStringLiteral("ID"), id);
            SQL_MX.post();
        }
        ++position;
    }
    // The difference is rounded before the comparison, as binary sums such as 0.1 + 0.2 miss 0.3
    // by a tiny amount. An empty voucher balances at 0 and is caught by the next test.
    if (!check && DecimalRounding::money(debitTotal() - creditTotal()) != 0)
        check.message = QStringLiteral("借方和贷方金额合计不相等！");
    if (!check && SQL_MX.isEmpty())
        check.message = QStringLiteral("还没有填写记帐凭证明细呢！");
    // Puts the cursor on the refused line; refusals of the voucher as a whole leave it where it
    // is.
    if (check.line > 0)
        SQL_MX.setRecNo(check.line);
    return check;
}

// Debit 100 against credit 80 gives 20, which goes to the credit side; debit 80 against credit 100
// gives -20, stored as a debit of 20.
int AccountingVoucher::balance(const QString& summary) {
    if (SQL_MX.state() == Dataset::Edit || SQL_MX.state() == Dataset::Insert)
        SQL_MX.post();
    const double difference = DecimalRounding::money(debitTotal() - creditTotal());
    if (difference == 0)
        return 0;
    int target = 0;
    // Only the amounts decide, so a line that already has an account and a summary is filled too.
    for (int r = 0; r < SQL_MX.recordCount() && target == 0; ++r)
        if (isZero(SQL_MX.valueAt(r, kDebit)) && isZero(SQL_MX.valueAt(r, kCredit)))
            target = r + 1;
    if (target == 0) {
        SQL_MX.append();
        // No account is set on the new line, so checkLines refuses the voucher until one is
        // entered.
        SQL_MX.setValue(QStringLiteral("ID"), billNo());
        SQL_MX.setValue(QStringLiteral("ZY"), summary);
        target = SQL_MX.recordCount();
    } else {
        SQL_MX.setRecNo(target);
        SQL_MX.edit();
    }
    if (difference > 0)
        SQL_MX.setValue(kCredit, difference);
    else
        SQL_MX.setValue(kDebit, -difference);
    SQL_MX.post();
    return target;
}

// An audited voucher skips the line checks and the date change. A refusal is thrown before the
// general save is reached.
void AccountingVoucher::save() {
    if (isOpen() && !isAudited()) {
        const Check check = checkLines();
        if (check)
            throw VoucherRefusal(check.message, check.line);
        // The ledgers' ranges and the generation undo's "RQ = date" need a bare date.
        const QVariant rq = SQL_ZB.value(QStringLiteral("RQ"));
        // A value that is already a plain date is left alone, which avoids a needless edit of the
        // header.
        if (rq.typeId() == QMetaType::QDateTime || rq.typeId() == QMetaType::QString) {
            SQL_ZB.edit();
            SQL_ZB.setValue(QStringLiteral("RQ"), rq.toDate());
            SQL_ZB.post();
        }
    }
    BusinessDocument::save();
}

// Header and lines stand or fall together: an exception from any insert leaves before the commit.
void WriteMadeVoucher(Connection& conn, const MadeVoucher& v) {
    TransactionScope scope(conn);
    // The maker is stored as both ZDR and SHR, even when the voucher is unaudited; empty source
    // and period texts become null.
    conn.run(QStringLiteral("insert into JZPZ_ZB(ID,RQ,PZZ,FJS,ZDR,SHR,DJLX,DJMC,DJID,PZH,SH,SSNY) "
                            "values(?,?,?,1,?,?,?,?,?,?,?,?)"),
             {v.id, v.date, v.word, v.maker, v.maker, v.origin,
              v.sourceName.isEmpty() ? QVariant() : QVariant(v.sourceName),
              v.sourceId.isEmpty() ? QVariant() : QVariant(v.sourceId), v.pzh,
              v.audited ? QStringLiteral("T") : QStringLiteral("F"),
              v.period.isEmpty() ? QVariant() : QVariant(v.period)});
    int xh = 0;
    for (const VoucherLine& l : v.lines) {
        // At most one of the three item columns gets the item code; with no item the name is empty
        // and all three stay null.
        const QString item =
            AccountPath::itemColumn(l.account.hasItem() ? l.account.auxKind : QString());
        const QStringList levels = l.account.levelColumns();
        auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        conn.run(QStringLiteral("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,"
                                "DFJE,DWBM,BMBM,YGBM) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {v.id, ++xh, l.summary, orNull(levels.at(0)), orNull(levels.at(1)),
                  orNull(levels.at(2)), l.account.bookedCode(), l.account.shownName(),
                  DecimalRounding::money(l.debit), DecimalRounding::money(l.credit),
                  item == QLatin1String("DWBM") ? orNull(l.account.itemCode) : QVariant(),
                  item == QLatin1String("BMBM") ? orNull(l.account.itemCode) : QVariant(),
                  item == QLatin1String("YGBM") ? orNull(l.account.itemCode) : QVariant()});
    }
    scope.commit();
}
