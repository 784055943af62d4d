/*
 * Keeps the money, points and card balances of partner rows in step with bills, finds account
 * codes by name and fills the account list with opening balances. AdjustPartnerBalance and
 * PostMemberBill both work on the caller's partner dataset and use ReadPartnerLocked to get a
 * current row, locked when a transaction is open. They leave that row edited but not posted, so
 * saving it, or dropping it after an exception, is up to the caller. The net balance WLYE is
 * derived from four other fields and has to be recomputed after a change to any of them.
 */
#include "shell/datamodule/DMForm.h"

#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DecimalRounding.h"

namespace {

// The only fields AdjustPartnerBalance accepts, and the same four that WLYE is made of.
const QStringList& balanceFields() {
    static const QStringList fields = {QStringLiteral("YINSYE"), QStringLiteral("YUSYE"),
                                       QStringLiteral("YINFYE"), QStringLiteral("YUFYE")};
    return fields;
}

using DecimalRounding::money;

double get(const Dataset& ds, const char* field) {
    return ds.asFloat(QLatin1String(field));
}

void set(Dataset& ds, const char* field, const QVariant& v) {
    ds.setValue(QLatin1String(field), v);
}

// WLYE = YINSYE - YUSYE - YINFYE + YUFYE.
void recomputeNetBalance(Dataset& partner) {
    set(partner, "WLYE",
        money(get(partner, "YINSYE") - get(partner, "YUSYE") - get(partner, "YINFYE") +
              get(partner, "YUFYE")));
}

QString memberName(const Dataset& partner) {
    return partner.asString(QStringLiteral("MC")) + QLatin1Char('(') +
           partner.asString(QStringLiteral("BM")) + QLatin1Char(')');
}

} // namespace

// Leaves partner on a freshly read row. The row lock is taken only inside a transaction; outside
// one this is a plain reread.
void TFormDM::ReadPartnerLocked(Dataset& partner) {
    Connection* c = partner.connection();
    if (!c)
        throw DbError(QStringLiteral("数据集没有连接"));
    if (!partner.isOpen())
        partner.open();
    // Kept before the dataset is closed: the code is needed to lock the row and to find it again
    // afterwards.
    const QString code = partner.isEmpty() ? QString() : partner.asString(QStringLiteral("BM"));
    // Rows read under the embedded engine's write lock, and not changed since, are current.
    const bool current = !code.isEmpty() && partner.openedUnderWriteLock() &&
                         partner.state() == Dataset::Browse && !partner.hasPendingChanges();
    // A row with pending changes is never current, so calling this on one closes and rereads the
    // dataset. PostMemberBill tests for that case before it calls.
    if (!current) {
        if (!code.isEmpty() && c->inTransaction()) {
            // Lock the row first, then read it: a second till auditing against the same
            // partner waits here and then sees the first one's committed balances.
            const QString table = partner.updateTable();
            if (!isPlainIdentifier(table))
                throw DbError(QStringLiteral("无效的表名：") + table);
            c->lockRow(table, QStringLiteral("BM"), code);
        }
        partner.close();
        partner.open();
    }
    // Reopening may leave the cursor on another row when the query returns several.
    if (!code.isEmpty() && partner.recordCount() > 1)
        partner.locate(QStringLiteral("BM"), code);
    // Its only row is the one just locked.
    partner.setReadUnderLock(!code.isEmpty() && c->inTransaction() && partner.recordCount() == 1 &&
                             partner.asString(QStringLiteral("BM")) == code);
}

// Adds amount to one balance or takes it off, rounds the result as money and brings WLYE into
// line. Adding 20 to a YUSYE of 100 gives 120 and lowers WLYE by 20. Unless read is ReadAfresh,
// the row is used as the caller holds it.
void TFormDM::AdjustPartnerBalance(Dataset& partner, const QString& fieldName, BalanceChange change,
                                   double amount, PartnerRead read) {
    QString field;
    // Case is ignored, but the spelling from the list is the one used afterwards. An unknown name
    // throws before anything is read or changed.
    for (const QString& f : balanceFields())
        if (f.compare(fieldName, Qt::CaseInsensitive) == 0)
            field = f;
    if (field.isEmpty())
        throw DbError(QStringLiteral("无效的往来余额字段：") + fieldName);
    // Comes before the test for a zero amount, so the row is reread, and locked in a transaction,
    // even when nothing is to be added.
    if (read == ReadAfresh)
        ReadPartnerLocked(partner);
    if (amount == 0 || !partner.isOpen() || partner.isEmpty())
        return;
    partner.edit();
    partner.setValue(field,
                     money(partner.asFloat(field) + (change == AddAmount ? amount : -amount)));
    recomputeNetBalance(partner);
}

// Applies a bill to the totals of a member. Mode 0 takes the bill off again with the opposite
// sign; other modes add it.
void TFormDM::PostMemberBill(Dataset& partner, const Dataset& bill, int mode) {
    // A row already changed in this audit was read (and locked) by that change.
    if (!partner.isOpen() || (partner.state() == Dataset::Browse && !partner.hasPendingChanges()))
        ReadPartnerLocked(partner);
    // Only partners with DWLX 3 carry these totals; for others the bill changes nothing here.
    if (partner.isEmpty() || partner.asInteger(QStringLiteral("DWLX")) != 3)
        return;
    const double due = get(bill, "YJS");
    const double earned = get(bill, "BCJF");
    const double redeemed = get(bill, "DXJF");
    const double byCard = get(bill, "CZJE");
    const double sign = mode == 0 ? -1.0 : 1.0;

    partner.edit();
    set(partner, "LJXF", money(get(partner, "LJXF") + sign * due));
    set(partner, "LJJF", get(partner, "LJJF") + sign * earned);
    set(partner, "DXJF", get(partner, "DXJF") + sign * redeemed);
    // Taking a bill back leaves this date alone, since the earlier date is not kept on the row.
    if (mode != 0)
        set(partner, "ZJXFRQ", ServerDate);
    set(partner, "SYJF", get(partner, "LJJF") - get(partner, "DXJF"));
    // Tested after the sums, so it sees the new remainder: LJJF 500 less DXJF 550 gives -50 and
    // throws. The row is already edited by then.
    if (redeemed > 0 && get(partner, "SYJF") < 0)
        throw DbError(memberName(partner) + QStringLiteral("没有足够的[剩余积分]兑现！"));

    // The grade follows the new points total, and only for members with SJ_FLAG T. A grade runs
    // from SX up to but not including XX, and XX 0 means no upper end. With grades 0 to 1000 and
    // 1000 to 0, exactly 1000 points gives the second.
    if (!partner.isNull(QStringLiteral("LJJF")) &&
        partner.asString(QStringLiteral("SJ_FLAG")) == QLatin1String("T")) {
        Dataset q(partner.connection());
        const double points = get(partner, "LJJF");
        q.setSql(partner.connection()->dialect().limit(
            QStringLiteral("select * from BM_HYJB where SX+XX>0 and SX<=? and (XX>? or XX=0) "
                           "order by SX desc, BM"),
            1));
        q.addParam(points);
        q.addParam(points);
        q.open();
        // When no grade fits, the member keeps the present grade, price and discount fields.
        if (!q.isEmpty()) {
            set(partner, "HYJB", q.asString(QStringLiteral("BM")));
            set(partner, "SYJG", q.asString(QStringLiteral("JG")));
            set(partner, "SYZK", q.asFloat(QStringLiteral("ZK")));
        }
        q.close();
    }

    // Card money is also part of YUSYE, so both fall together. Paying 30 by card takes 30 off
    // CARD_YE and YUSYE, adds 30 to CARD_XF and raises WLYE by 30.
    if (byCard > 0) {
        set(partner, "CARD_XF", money(get(partner, "CARD_XF") + sign * byCard));
        set(partner, "CARD_YE", money(get(partner, "CARD_YE") - sign * byCard));
        set(partner, "YUSYE", money(get(partner, "YUSYE") - sign * byCard));
        recomputeNetBalance(partner);
        // Mode 0 gives the money back to the card, so the shortage test belongs to mode 1.
        if (mode == 1 && get(partner, "CARD_YE") < 0)
            throw DbError(memberName(partner) + QStringLiteral("的卡中没有足够的金额支付！"));
    }
}

// Looks for an account with exactly this name, then for the first by ID whose name ends with it,
// as "库存现金" does for "现金". Neither gives an empty string.
QString TFormDM::FindAccountCode(const QString& roleName) {
    Connection& c = Instance().MainConnection;
    const QString sql = QStringLiteral("select KMBM from GG_KM where KMMC");
    const QVariant exact = c.scalar(c.dialect().limit(sql + QStringLiteral("=?"), 1), {roleName});
    if (exact.isValid())
        return exact.toString();
    const QVariant suffix =
        c.scalar(c.dialect().limit(QStringLiteral("select KMBM from GG_KM where ") +
                                       Dialect::like(QStringLiteral("KMMC")) +
                                       QStringLiteral(" order by ID"),
                                   1),
                 {Dialect::likeValue(roleName, Dialect::Match::Suffix)});
    return suffix.isValid() ? suffix.toString() : QString();
}

// Rereads the account list, then indents names when mode is "fc" and adds opening amounts when
// year is above 0. The reread matters because amounts are added to what the rows hold; without it
// a second call would count them twice.
void TFormDM::LoadOpeningBalances(Dataset& accounts, const QString& mode, int year) {
    accounts.close();
    accounts.open();
    // The indented names and the added balances are shown only: a later save of the list
    // must not write them into BM_KM.
    if (mode == QLatin1String("fc"))
        accounts.setDisplayOnly(QStringLiteral("MC"));
    if (year > 0)
        for (const char* field : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF", "NC", "YE"})
            accounts.setDisplayOnly(QLatin1String(field));
    try {
        if (mode == QLatin1String("fc")) {
            for (accounts.first(); !accounts.eof(); accounts.next()) {
                const int level = accounts.asInteger(QStringLiteral("CC"));
                set(accounts, "MC",
                    QString(2 * qMax(level, 0), QLatin1Char(' ')) +
                        accounts.asString(QStringLiteral("MC")));
                accounts.post();
            }
        }
        if (year > 0) {
            Connection* c = accounts.connection();
            // Only sheets with SH 'T' dated in the given year count. The columns are read by
            // position below, so their order here must not change alone.
            QSqlQuery lines = c->exec(
                QStringLiteral("select M.KMID,M.KMBM,M.FX,M.NC_JF,M.NC_DF,M.LJ_JF,M.LJ_DF,M.YE_JF,"
                               "M.YE_DF from QCKMD_ZB Z,QCKMD_MX M where Z.ID=M.ID and ") +
                    c->dialect().yearOf(QStringLiteral("Z.RQ")) + QStringLiteral("=? and Z.SH='T'"),
                {year});
            while (lines.next()) {
                // The list may hold fewer accounts than the sheets; lines for accounts not in it
                // are skipped.
                if (!accounts.locate(QStringLiteral("ID"), lines.value(0),
                                     Dataset::CaseInsensitive))
                    continue;
                const double ncJf = lines.value(3).toDouble();
                const double ncDf = lines.value(4).toDouble();
                const double ljJf = lines.value(5).toDouble();
                const double ljDf = lines.value(6).toDouble();
                const double yeJf = lines.value(7).toDouble();
                const double yeDf = lines.value(8).toDouble();
                set(accounts, "NC_JF", money(get(accounts, "NC_JF") + ncJf));
                set(accounts, "NC_DF", money(get(accounts, "NC_DF") + ncDf));
                set(accounts, "LJ_JF", money(get(accounts, "LJ_JF") + ljJf));
                set(accounts, "LJ_DF", money(get(accounts, "LJ_DF") + ljDf));
                // Amounts are signed by the account's own side. For a credit account with NC_JF 20
                // and NC_DF 100 the opening is 80; for a debit account it would be -80.
                const bool debit = lines.value(2).toString() == QStringLiteral("借");
                const double opening = debit ? ncJf - ncDf : ncDf - ncJf;
                const double balance = debit ? yeJf - yeDf : yeDf - yeJf;
                // NC and YE are replaced, not added to like the four fields above, and a zero
                // leaves the present value.
                if (opening != 0)
                    set(accounts, "NC", money(opening));
                if (balance != 0)
                    set(accounts, "YE", money(balance));
                accounts.post();
            }
        }
    } catch (...) {
        // The failure may have left the list closed or empty, so the cursor is reset only when
        // there is a row to go to.
        if (accounts.isOpen() && !accounts.isEmpty())
            accounts.first();
        throw;
    }
    if (!accounts.isEmpty())
        accounts.first();
}
