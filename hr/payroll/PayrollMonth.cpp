/*
 * Keeps one payroll month in two datasets, a header with totals and state flags and the employee
 * rows, and moves it through audit, accrual voucher and payment voucher. load() fills both,
 * compute() and the row edits change them in memory, and save() writes them together. The later
 * steps depend on each other in order and are undone in reverse. Those that change the state first
 * test the header in memory, then lock and read the stored one inside a transaction, because
 * another user may have changed it; after the commit markHeader() brings the memory copy into
 * line.
 */
#include "hr/payroll/PayrollMonth.h"

#include "hr/payroll/IncomeTax.h"
#include "ledger/vouchers/AccountingVoucher.h"
#include "ledger/vouchers/VoucherNumber.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSet>
#include <cmath>

namespace {

const QString kAdministration = QStringLiteral("管理费用");
const QString kAuditedNoChange = QStringLiteral("本月工资数据已审核，不能修改！");
const QString kChangedElsewhere = QStringLiteral("记录已被其他用户修改，请刷新后再保存");
const QString kNoVoucher = QStringLiteral("该凭证不存在，删除失败！");
const QString kPaymentFirst =
    QStringLiteral("本月工资数据已生成支付工资凭证，删除前，请先删除支付工资凭证！");
const QString kAccrualFirst =
    QStringLiteral("本月工资已生成计提工资凭证，取消审核前，请先删除计提工资凭证！");

// Sums are kept in whole cents so that adding many rows gathers no binary error: 12.34 becomes
// 1234. The rounding also absorbs the noise of the multiplication.
long long cents(double v) {
    return std::llround(DecimalRounding::money(v) * 100);
}
double amount(long long c) {
    return double(c) / 100.0;
}
// Null, empty or any text other than T counts as false.
bool isTrue(const QVariant& v) {
    return v.toString() == QLatin1String("T");
}

QString roleRefusal(const QString& role) {
    return QStringLiteral("[") + role + QStringLiteral("]没有设置对应的会计科目，不能生成凭证！");
}
// Hands the code back so the check can stand inside the line being built; an empty one aborts the
// whole voucher with the role's name in the message.
QString required(const QString& code, const QString& role) {
    if (code.isEmpty())
        throw PayrollRefusal(roleRefusal(role));
    return code;
}

struct Amounts {
    double admin = 0, selling = 0, total = 0, tax = 0;
};

// The accrual's lines in their order; refuses a line whose role has no account.
QList<VoucherLine> accrualLines(const Amounts& a, const PayrollMonth::Roles& r,
                                const QString& summary) {
    QList<VoucherLine> lines;
    auto path = [](QStringList levels, const QString& name) {
        AccountPath p;
        p.levels = std::move(levels);
        p.fullName = name;
        return p;
    };
    // A zero amount drops the line and with it the need for its accounts: a month without selling
    // wages can be booked with the selling roles unset.
    if (cents(a.admin) != 0)
        lines.append({summary,
                      path({required(r.adminExpense, QStringLiteral("管理费用")),
                            required(r.adminWages, QStringLiteral("管理人员工资"))},
                           QStringLiteral("管理费用 - 管理人员工资")),
                      a.admin, 0});
    if (cents(a.selling) != 0)
        lines.append({summary,
                      path({required(r.sellingExpense, QStringLiteral("营业费用")),
                            required(r.sellingWages, QStringLiteral("销售人员工资"))},
                           QStringLiteral("营业费用 - 销售人员工资")),
                      a.selling, 0});
    // This line is written whatever the amounts. It balances the two expense lines because save()
    // stores the total as their sum: 8000 and 2000 stand against 10000.
    lines.append(
        {summary,
         path({required(r.wagesPayable, QStringLiteral("应付工资"))}, QStringLiteral("应付工资")),
         0, a.total});
    // The tax goes in twice on opposite sides, so the pair balances by itself and leaves the wages
    // total alone.
    if (cents(a.tax) != 0) {
        lines.append({summary,
                      path({required(r.salesTax, QStringLiteral("主营业务税金及附加"))},
                           QStringLiteral("主营业务税金及附加")),
                      a.tax, 0});
        lines.append({summary,
                      path({required(r.taxPayable, QStringLiteral("应交税金")),
                            required(r.incomeTax, QStringLiteral("个人所得税"))},
                           QStringLiteral("应交税金 - 个人所得税")),
                      0, a.tax});
    }
    return lines;
}

void refuseClosedPeriod(const QDate& date, const LoginOptions* options) {
    // Without login options the period is not checked.
    if (!options)
        return;
    const QString refusal = AccountingVoucher::closedPeriodRefusal(date, *options);
    if (!refusal.isEmpty())
        throw PayrollRefusal(refusal);
}

} // namespace

PayrollMonth::PayrollMonth(Connection& conn) : header(&conn), rows(&conn), conn_(conn) {
    // An audited month's rows are neither added nor deleted; the request is dropped.
    rows.beforeInsert = [this](Dataset&) { return !audited(); };
    rows.beforeDelete = [this](Dataset&) { return !audited(); };
    // Rows appended by fetchEmployees() and paste() get their year and month here, which is why
    // neither sets them.
    rows.afterInsert = [this](Dataset&) { newRowDefaults(); };
}

// Has to run before load(), since the two counts decide which F and K columns are selected.
void PayrollMonth::setItems(const QList<PayItem>& items) {
    items_ = items;
    earnings_ = int(PayItems::OfKind(items, false).size());
    deductions_ = int(PayItems::OfKind(items, true).size());
}

// compute() cuts this list by position, so the order matters. With two earnings and one deduction
// it is F1, F2, YFXMHJ, K1, SDS, KCXMHJ, SFGZ.
QStringList PayrollMonth::sumColumns() const {
    QStringList c;
    for (int i = 1; i <= earnings_; ++i)
        c << PayItems::Column(false, i);
    c << QStringLiteral("YFXMHJ");
    for (int i = 1; i <= deductions_; ++i)
        c << PayItems::Column(true, i);
    c << QStringLiteral("SDS") << QStringLiteral("KCXMHJ") << QStringLiteral("SFGZ");
    return c;
}

QStringList PayrollMonth::queryColumns() const {
    return QStringList{QStringLiteral("ND"), QStringLiteral("YF"), QStringLiteral("BM"),
                       QStringLiteral("MC")} +
           sumColumns() + QStringList{QStringLiteral("FYLX")};
}

void PayrollMonth::load(const QString& year, const QString& month, const QString& maker) {
    const QString y = year.trimmed();
    QString m = month.trimmed();
    if (y.isEmpty())
        throw PayrollRefusal(QStringLiteral("请输入年度！"));
    if (m.isEmpty())
        throw PayrollRefusal(QStringLiteral("请输入月份！"));
    // Months are kept as typed without a leading zero: "1" and "11" stay apart.
    bool isNumber = false;
    // "07" becomes "7"; text that is no number is kept as it is.
    const int n = m.toInt(&isNumber);
    if (isNumber)
        m = QString::number(n);
    // Taken over after both checks, so a refused entry leaves the month loaded before in place.
    year_ = y;
    month_ = m;
    header.open(QStringLiteral("select * from GZ_ZB where ND=? and YF=?"), {year_, month_});
    // A month met for the first time gets its header in memory; the row reaches the table when
    // save() applies it. The flags are set to F rather than left null because the update in
    // audit() looks for SH='F'.
    if (header.isEmpty()) {
        header.append();
        header.setValue(QStringLiteral("ND"), year_);
        header.setValue(QStringLiteral("YF"), month_);
        header.setValue(QStringLiteral("ZBR"), maker);
        for (const char* flag : {"SH", "JT", "ZF"})
            header.setValue(QLatin1String(flag), QStringLiteral("F"));
        header.post();
    }
    rows.open(QStringLiteral("select ") + queryColumns().join(QLatin1Char(',')) +
                  QStringLiteral(" from GZ_MX where ND=? and YF=? order by BM"),
              {year_, month_});
}

// This and the getters below answer from the header in memory, and with nothing open they give
// false or an empty string. What another user has done since load() shows up through
// lockAndRead().
bool PayrollMonth::audited() const {
    return isOpen() && isTrue(header.value(QStringLiteral("SH")));
}
bool PayrollMonth::accrued() const {
    return isOpen() && isTrue(header.value(QStringLiteral("JT")));
}
bool PayrollMonth::paid() const {
    return isOpen() && isTrue(header.value(QStringLiteral("ZF")));
}
QString PayrollMonth::accrualNumber() const {
    return isOpen() ? header.asString(QStringLiteral("PZH_JT")) : QString();
}
QString PayrollMonth::paymentNumber() const {
    return isOpen() ? header.asString(QStringLiteral("PZH_ZF")) : QString();
}

// A row still being typed is not yet among the pending changes, so the editing states are tested
// too. The header is left out: opening a new month does not by itself count as a change.
bool PayrollMonth::hasUnsavedChanges() const {
    return rows.isOpen() && (rows.hasPendingChanges() || rows.state() == Dataset::Edit ||
                             rows.state() == Dataset::Insert);
}

void PayrollMonth::newRowDefaults() {
    rows.setValue(QStringLiteral("ND"), year_);
    rows.setValue(QStringLiteral("YF"), month_);
    // The expense kind starts as administration; save() adds the row to that total unless the user
    // picks another.
    rows.setValue(QStringLiteral("FYLX"), kAdministration);
}

void PayrollMonth::requireEditable(const QString& refusal) const {
    if (!isOpen())
        throw PayrollRefusal(QStringLiteral("请输入年度！"));
    if (audited())
        throw PayrollRefusal(refusal);
}

// Recomputes the four result columns of the rows in memory; save() writes them. Earnings of 6000
// and deductions of 500 give a base of 5500 and a taxable 2000; at 10 percent less 105 the tax is
// 95, KCXMHJ 595 and SFGZ 5405.
void PayrollMonth::compute(bool taxing) {
    requireEditable(kAuditedNoChange);
    // Posting the row being edited brings its typed values into the calculation; the other bulk
    // operations start the same way.
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    const QStringList earnings = sumColumns().mid(0, earnings_);
    // The 1 skips YFXMHJ, which stands between the F and K columns.
    const QStringList deductions = sumColumns().mid(earnings_ + 1, deductions_);
    ControlsDisabled quiet(rows);
    // Record numbers start at 1, and counting down leaves the cursor on the first row.
    for (int r = rows.recordCount(); r >= 1; --r) {
        rows.setRecNo(r);
        long long earned = 0, deducted = 0;
        for (const QString& f : earnings)
            earned += cents(rows.asFloat(f));
        for (const QString& k : deductions)
            deducted += cents(rows.asFloat(k));
        const long long base = earned - deducted;
        // May be negative for a low wage; Tax() then returns 0.
        const long long taxable = base - cents(IncomeTax::kAllowance);
        const long long tax = cents(IncomeTax::Tax(conn_, amount(taxable), taxing));
        rows.edit();
        rows.setValue(QStringLiteral("YFXMHJ"), amount(earned));
        // The tax is counted among the deductions, so YFXMHJ less KCXMHJ always equals SFGZ.
        rows.setValue(QStringLiteral("KCXMHJ"), amount(deducted + tax));
        rows.setValue(QStringLiteral("SFGZ"), amount(base - tax));
        rows.setValue(QStringLiteral("SDS"), amount(tax));
        rows.post();
    }
}

// Must be called inside a transaction, as the lock has to last until the caller's commit. Locking
// before reading means the flags and amounts returned are the ones the caller's updates will meet.
// found stays false for a month whose header has not been stored yet.
PayrollMonth::Stored PayrollMonth::lockAndRead() {
    conn_.lockRow(QStringLiteral("GZ_ZB"), QStringLiteral("ND"), year_);
    Stored s;
    conn_.query(QStringLiteral("select SH,PZH_JT,PZH_ZF,ZJE,GLFY,YYFY,SDS,JT,ZF from GZ_ZB where "
                               "ND=? and YF=?"),
                {year_, month_}, [&](QSqlQuery& q) {
                    if (!q.next())
                        return;
                    s.found = true;
                    s.audited = isTrue(q.value(0));
                    s.accrual = q.value(1).toString();
                    s.payment = q.value(2).toString();
                    s.total = q.value(3).toDouble();
                    s.admin = q.value(4).toDouble();
                    s.selling = q.value(5).toDouble();
                    s.tax = q.value(6).toDouble();
                    // A flag without its number counts as made: never book a month twice.
                    if (s.accrual.isEmpty() && isTrue(q.value(7)))
                        s.accrual = QStringLiteral("?");
                    // The question mark is enough for the tests on an empty number, so a second
                    // voucher is refused.
                    if (s.payment.isEmpty() && isTrue(q.value(8)))
                        s.payment = QStringLiteral("?");
                });
    return s;
}

// Called after the commit, so a step that fails leaves the header in memory as it was.
void PayrollMonth::markHeader(const QVariantMap& values) {
    // The committed values taken in memory, with no statement that could fail after the commit.
    header.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        header.setValue(it.key(), it.value());
    header.post();
    header.acceptChanges();
}

// Checks and totals the rows in memory first, then writes header and rows in one transaction, so
// the totals never part from the rows they were summed from.
void PayrollMonth::save() {
    requireEditable(kAuditedNoChange);
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    long long admin = 0, selling = 0, tax = 0;
    {
        ControlsDisabled quiet(rows);
        const int current = rows.recNo();
        for (int r = 1; r <= rows.recordCount(); ++r) {
            rows.setRecNo(r);
            // The exception leaves the cursor on the incomplete row, which is the current row the
            // message speaks of. When both fields are blank the name is reported.
            if (rows.asString(QStringLiteral("MC")).trimmed().isEmpty() ||
                rows.asString(QStringLiteral("BM")).trimmed().isEmpty()) {
                const bool noName = rows.asString(QStringLiteral("MC")).trimmed().isEmpty();
                throw PayrollRefusal(QStringLiteral("当前行[") +
                                     (noName ? QStringLiteral("姓名") : QStringLiteral("编码")) +
                                     QStringLiteral("]还没有填呢！"));
            }
            const long long net = cents(rows.asFloat(QStringLiteral("SFGZ")));
            // Whatever is not administration, an empty kind included, goes to selling, so no net
            // pay falls out of the total.
            if (rows.asString(QStringLiteral("FYLX")) == kAdministration)
                admin += net;
            else
                selling += net;
            tax += cents(rows.asFloat(QStringLiteral("SDS")));
        }
        // With no current row there is no position to return to.
        if (current > 0)
            rows.setRecNo(current);
    }
    TransactionScope scope(conn_);
    const Stored stored = lockAndRead();
    // found is not tested here, because a new month has no stored header until the updates below.
    if (stored.audited)
        throw PayrollRefusal(kAuditedNoChange);
    header.edit();
    header.setValue(QStringLiteral("GLFY"), amount(admin));
    header.setValue(QStringLiteral("YYFY"), amount(selling));
    header.setValue(QStringLiteral("SDS"), amount(tax));
    // The voucher lines rely on the total being exactly this sum.
    header.setValue(QStringLiteral("ZJE"), amount(admin + selling));
    header.post();
    header.applyUpdates();
    rows.applyUpdates();
    scope.commit();
}

// Saves first, so that what is frozen is what the user sees. save() opens its own scope inside
// this one, which joins the saved rows and the new flag.
void PayrollMonth::audit(const QString& operatorName) {
    requireEditable(kAuditedNoChange);
    TransactionScope scope(conn_);
    save();
    if (cents(header.asFloat(QStringLiteral("ZJE"))) == 0) {
        // Committed before the refusal, so the entered rows stay saved although the audit fails.
        scope.commit();
        throw PayrollRefusal(QStringLiteral("本月实发工资为零,审核不能通过！"));
    }
    // The condition on SH makes the update touch no row if the state has changed, and a count
    // other than 1 is reported as another user's change.
    if (conn_.run(QStringLiteral("update GZ_ZB set SH='T',SHR=? where ND=? and YF=? and SH='F'"),
                  {operatorName, year_, month_}) != 1)
        throw PayrollRefusal(kChangedElsewhere);
    scope.commit();
    markHeader(
        {{QStringLiteral("SH"), QStringLiteral("T")}, {QStringLiteral("SHR"), operatorName}});
}

// Payment need not be tested: it requires an accrual, and the accrual cannot be deleted while a
// payment exists. SHR then names the operator who withdrew the audit.
void PayrollMonth::unaudit(const QString& operatorName) {
    if (!isOpen())
        return;
    if (!accrualNumber().isEmpty() || accrued())
        throw PayrollRefusal(kAccrualFirst);
    TransactionScope scope(conn_);
    const Stored stored = lockAndRead();
    if (!stored.accrual.isEmpty())
        throw PayrollRefusal(kAccrualFirst);
    if (conn_.run(QStringLiteral("update GZ_ZB set SH='F',SHR=? where ND=? and YF=? and SH='T'"),
                  {operatorName, year_, month_}) != 1)
        throw PayrollRefusal(kChangedElsewhere);
    scope.commit();
    markHeader(
        {{QStringLiteral("SH"), QStringLiteral("F")}, {QStringLiteral("SHR"), operatorName}});
}

// For February 2024 the last day is the 29th: on 15 February the voucher is dated that day, on 10
// March it is dated 29 February. Year or month text that is no number becomes 0 and gives an
// invalid date, which is refused.
QDate PayrollMonth::accrualDate(const QDate& today) const {
    const QDate first(year_.toInt(), month_.toInt(), 1);
    if (!first.isValid())
        throw PayrollRefusal(QStringLiteral("年度或月份不正确！"));
    const QDate last = first.addMonths(1).addDays(-1);
    return today.isValid() && today < last ? today : last;
}

// The tests on the memory copy answer the usual refusals without a transaction; those after
// lockAndRead() decide. The voucher and its number in the header are written together, so neither
// exists without the other.
QString PayrollMonth::makeAccrual(const Roles& roles, const Maker& maker) {
    if (!audited())
        throw PayrollRefusal(QStringLiteral("本月工资数据还没有审核，不能生成计提工资凭证！"));
    if (accrued())
        throw PayrollRefusal(QStringLiteral("本月工资已生成计提工资凭证，不能重复生成！"));
    const QDate date = accrualDate(maker.today);
    refuseClosedPeriod(date, maker.options);
    const QString summary =
        QStringLiteral("计提") + year_ + QStringLiteral("年") + month_ + QStringLiteral("月工资");
    const Amounts shown{
        header.asFloat(QStringLiteral("GLFY")), header.asFloat(QStringLiteral("YYFY")),
        header.asFloat(QStringLiteral("ZJE")), header.asFloat(QStringLiteral("SDS"))};
    accrualLines(shown, roles, summary); // refuses a missing role before anything is written

    TransactionScope scope(conn_);
    // Two users may both have passed the tests above; the second finds the first one's number here
    // and is refused.
    const Stored stored = lockAndRead();
    if (!stored.found || !stored.audited)
        throw PayrollRefusal(kChangedElsewhere);
    if (!stored.accrual.isEmpty())
        throw PayrollRefusal(QStringLiteral("本月工资已生成计提工资凭证，不能重复生成！"));
    MadeVoucher v;
    v.id = v.pzh = VoucherNumber(conn_, date, 3, maker.userCode);
    v.date = date;
    v.origin = QStringLiteral("JTGZ");
    v.sourceName = QStringLiteral("计提工资");
    v.maker = maker.operatorName;
    // Built again from the locked amounts, not from those shown, as the month may have been saved
    // anew since it was loaded.
    v.lines =
        accrualLines({stored.admin, stored.selling, stored.total, stored.tax}, roles, summary);
    WriteMadeVoucher(conn_, v);
    if (conn_.run(QStringLiteral("update GZ_ZB set JT='T',PZH_JT=? where ND=? and YF=?"),
                  {v.id, year_, month_}) != 1)
        throw PayrollRefusal(kChangedElsewhere);
    scope.commit();
    markHeader({{QStringLiteral("JT"), QStringLiteral("T")}, {QStringLiteral("PZH_JT"), v.id}});
    return v.id;
}

// Books the month's total from the wages account to the chosen paying account, which offsets the
// credit of the accrual. It is dated today, not held to the end of the wage month as the accrual
// is.
QString PayrollMonth::makePayment(const Roles& roles, const Account& account, const Maker& maker) {
    if (!accrued())
        throw PayrollRefusal(
            QStringLiteral("本月工资还没有生成计提工资凭证，不能生成支付工资凭证！"));
    if (paid())
        throw PayrollRefusal(QStringLiteral("本月工资已生成支付工资凭证，不能重复生成！"));
    if (account.id.isEmpty())
        throw PayrollRefusal(QStringLiteral("还没有选择[支付帐户]呢！"));
    required(roles.wagesPayable, QStringLiteral("应付工资"));
    refuseClosedPeriod(maker.today, maker.options);
    const QString summary =
        QStringLiteral("支付") + year_ + QStringLiteral("年") + month_ + QStringLiteral("月工资");

    TransactionScope scope(conn_);
    const Stored stored = lockAndRead();
    // The accrual was there in memory, so an empty number means somebody has deleted it since.
    if (stored.accrual.isEmpty())
        throw PayrollRefusal(kChangedElsewhere);
    if (!stored.payment.isEmpty())
        throw PayrollRefusal(QStringLiteral("本月工资已生成支付工资凭证，不能重复生成！"));
    MadeVoucher v;
    v.id = v.pzh = VoucherNumber(conn_, maker.today, 3, maker.userCode);
    v.date = maker.today;
    v.origin = QStringLiteral("ZFGZ");
    v.sourceName = QStringLiteral("支付工资");
    v.maker = maker.operatorName;
    AccountPath payable;
    payable.levels = QStringList{roles.wagesPayable};
    payable.fullName = QStringLiteral("应付工资");
    AccountPath paidFrom = AccountPath::fromId(account.id, account.fullName.trimmed());
    // The path is built from the account's id; where a code is given it replaces the last level,
    // and the levels above stay.
    if (!account.code.isEmpty() && !paidFrom.levels.isEmpty())
        paidFrom.levels.last() = account.code;
    v.lines = {{summary, payable, stored.total, 0}, {summary, paidFrom, 0, stored.total}};
    WriteMadeVoucher(conn_, v);
    if (conn_.run(QStringLiteral("update GZ_ZB set ZF='T',PZH_ZF=? where ND=? and YF=?"),
                  {v.id, year_, month_}) != 1)
        throw PayrollRefusal(kChangedElsewhere);
    scope.commit();
    markHeader({{QStringLiteral("ZF"), QStringLiteral("T")}, {QStringLiteral("PZH_ZF"), v.id}});
    return v.id;
}

// An empty result allows the deletion. The payment is tested first, since it builds on the
// accrual; a number whose voucher is gone from the table is refused as well.
QString PayrollMonth::accrualDeletionRefusal() {
    if (!paymentNumber().isEmpty() || paid())
        return kPaymentFirst;
    const QString number = accrualNumber();
    if (number.isEmpty() ||
        !conn_.scalar(QStringLiteral("select ID from JZPZ_ZB where ID=?"), {number}).isValid())
        return kNoVoucher;
    return {};
}

QString PayrollMonth::paymentDeletionRefusal() {
    const QString number = paymentNumber();
    if (number.isEmpty() ||
        !conn_.scalar(QStringLiteral("select ID from JZPZ_ZB where ID=?"), {number}).isValid())
        return kNoVoucher;
    return {};
}

// Runs inside the caller's transaction, so that a refusal after the lines are deleted does not
// leave a voucher without them.
void PayrollMonth::deleteVoucher(const QString& number, const LoginOptions* options) {
    const QVariant date =
        conn_.scalar(QStringLiteral("select RQ from JZPZ_ZB where ID=?"), {number});
    if (!date.isValid())
        throw PayrollRefusal(kNoVoucher);
    // A voucher of a month carried forward already stays: the closed books would change.
    refuseClosedPeriod(date.toDate(), options);
    conn_.run(QStringLiteral("delete from JZPZ_MX where ID=?"), {number});
    if (conn_.run(QStringLiteral("delete from JZPZ_ZB where ID=?"), {number}) != 1)
        throw PayrollRefusal(kNoVoucher);
}

void PayrollMonth::deleteAccrual(const LoginOptions* options) {
    const QString refusal = accrualDeletionRefusal();
    if (!refusal.isEmpty())
        throw PayrollRefusal(refusal);
    TransactionScope scope(conn_);
    const Stored stored = lockAndRead();
    if (!stored.payment.isEmpty())
        throw PayrollRefusal(kPaymentFirst);
    // Deletes the voucher the user has seen and no other: one made by somebody else since load()
    // has a different number and is refused.
    if (stored.accrual != accrualNumber())
        throw PayrollRefusal(kChangedElsewhere);
    deleteVoucher(stored.accrual, options);
    if (conn_.run(QStringLiteral("update GZ_ZB set JT='F',PZH_JT=null where ND=? and YF=?"),
                  {year_, month_}) != 1)
        throw PayrollRefusal(kChangedElsewhere);
    scope.commit();
    markHeader(
        {{QStringLiteral("JT"), QStringLiteral("F")}, {QStringLiteral("PZH_JT"), QVariant()}});
}

void PayrollMonth::deletePayment(const LoginOptions* options) {
    const QString refusal = paymentDeletionRefusal();
    if (!refusal.isEmpty())
        throw PayrollRefusal(refusal);
    TransactionScope scope(conn_);
    const Stored stored = lockAndRead();
    // The same comparison protects a payment voucher made elsewhere. Once it is gone,
    // accrualDeletionRefusal() lets the accrual go too.
    if (stored.payment != paymentNumber())
        throw PayrollRefusal(kChangedElsewhere);
    deleteVoucher(stored.payment, options);
    if (conn_.run(QStringLiteral("update GZ_ZB set ZF='F',PZH_ZF=null where ND=? and YF=?"),
                  {year_, month_}) != 1)
        throw PayrollRefusal(kChangedElsewhere);
    scope.commit();
    markHeader(
        {{QStringLiteral("ZF"), QStringLiteral("F")}, {QStringLiteral("PZH_ZF"), QVariant()}});
}

QString PayrollMonth::paymentAccountCode() {
    const QString number = paymentNumber();
    if (number.isEmpty())
        return {};
    return conn_.scalar(QStringLiteral("select KMBM from JZPZ_MX where ID=? and XH=2"), {number})
        .toString();
}

namespace {
// valueAt() counts from 0 and leaves the cursor alone, unlike the loops that use setRecNo() from
// 1.
QSet<QString> codesOf(Dataset& rows) {
    QSet<QString> codes;
    for (int r = 0; r < rows.recordCount(); ++r)
        codes.insert(rows.valueAt(r, QStringLiteral("BM")).toString());
    return codes;
}
} // namespace

// Adds the active staff who are not in the month yet and returns how many; existing rows keep
// their amounts, so it can be repeated.
int PayrollMonth::fetchEmployees() {
    requireEditable(kAuditedNoChange);
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    QSet<QString> present = codesOf(rows);
    QList<QPair<QString, QString>> staff;
    // An employee without a login name is fetched too.
    conn_.query(QStringLiteral("select BM,MC from BM_YG where coalesce(DLMC,'')<>? and QY_FLAG=? "
                               "order by BM"),
                {QStringLiteral("sa"), QStringLiteral("T")}, [&](QSqlQuery& q) {
                    while (q.next())
                        staff.append({q.value(0).toString(), q.value(1).toString()});
                });
    int added = 0;
    ControlsDisabled quiet(rows);
    for (const auto& [code, name] : staff) {
        if (present.contains(code))
            continue;
        // Noted at once, so a code that occurs twice in the staff list is added once.
        present.insert(code);
        rows.append();
        rows.setValue(QStringLiteral("BM"), code);
        rows.setValue(QStringLiteral("MC"), name);
        rows.post();
        ++added;
    }
    return added;
}

// Copies the rows of another month whose employees are missing here. Year and month are compared
// as given, so they have to come in the stored form, "7" and not "07".
int PayrollMonth::paste(const QString& year, const QString& month) {
    requireEditable(kAuditedNoChange);
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    Dataset source(&conn_);
    source.open(QStringLiteral("select * from GZ_MX where ND=? and YF=? order by BM"),
                {year, month});
    QSet<QString> present = codesOf(rows);
    int added = 0;
    ControlsDisabled quiet(rows);
    for (int r = 0; r < source.recordCount(); ++r) {
        const QString code = source.valueAt(r, QStringLiteral("BM")).toString();
        if (present.contains(code))
            continue;
        present.insert(code);
        rows.append();
        // The fields of the open month lead, so columns the current items do not use are not
        // brought over. Year and month are skipped to keep the values set by newRowDefaults(),
        // while the expense kind is replaced by the source's.
        for (const QString& field : rows.fieldNames()) {
            if (field.compare(QLatin1String("ND"), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String("YF"), Qt::CaseInsensitive) == 0 ||
                !source.hasField(field))
                continue;
            rows.setValue(field, source.valueAt(r, field));
        }
        rows.post();
        ++added;
    }
    return added;
}

void PayrollMonth::clearAmounts() {
    requireEditable(QStringLiteral("本月工资数据已审核，不能清除！"));
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    const QStringList amounts = sumColumns();
    ControlsDisabled quiet(rows);
    for (int r = 1; r <= rows.recordCount(); ++r) {
        rows.setRecNo(r);
        rows.edit();
        for (const QString& f : amounts)
            rows.setValue(f, QVariant());
        rows.post();
    }
}

void PayrollMonth::clearRows() {
    requireEditable(QStringLiteral("本月工资数据已审核，不能清除！"));
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    ControlsDisabled quiet(rows);
    // The loop ends only if each removal succeeds. beforeDelete drops removals in an audited
    // month, so the check at the top is also what keeps this from running forever.
    while (!rows.isEmpty()) {
        rows.first();
        rows.remove();
    }
}

// Removes the unaudited months in one transaction. They are listed first, so the deletes do not
// disturb the query being read.
void PayrollMonth::ClearUnaudited(Connection& conn) {
    TransactionScope scope(conn);
    QList<QPair<QString, QString>> months;
    conn.query(QStringLiteral("select ND,YF from GZ_ZB where SH=?"), {QStringLiteral("F")},
               [&](QSqlQuery& q) {
                   while (q.next())
                       months.append({q.value(0).toString(), q.value(1).toString()});
               });
    // The header goes first, still unaudited: a month audited meanwhile keeps its rows.
    for (const auto& [year, month] : months)
        if (conn.run(QStringLiteral("delete from GZ_ZB where ND=? and YF=? and SH=?"),
                     {year, month, QStringLiteral("F")}) == 1)
            conn.run(QStringLiteral("delete from GZ_MX where ND=? and YF=?"), {year, month});
    scope.commit();
}
