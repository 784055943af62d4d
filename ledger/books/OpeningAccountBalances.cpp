/*
 * Keeps the opening-balance document in two in-memory datasets, a header and its account lines,
 * and writes them to the database only on save, audit or delete. A changed amount goes through
 * setAmount() and then rollUp(), which recomputes the line's balance and carries the column's sum
 * up through the parent lines. These steps record old values in a Journal, and the caller must
 * hand it to undo() when rounding refuses a figure on the way. Lines are found again by KMID,
 * since row numbers shift with sorting, appending and removing. Save, audit and delete lock the
 * stored header and check its audit flag again before writing.
 */
#include "ledger/books/OpeningAccountBalances.h"

#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace {

const QString kDebitSide = QStringLiteral("借");

// Four blanks per level, so level 2 puts eight in front of the name. A negative level counts as 0.
// The blanks become part of KMMC, which is why names are trimmed before they go into a message.
QString indented(const QString& name, int level) {
    return QString(4 * qMax(level, 0), QLatin1Char(' ')) + name;
}

// RoundAmount with its range message; false when it refused a value it could not store.
bool roundChecked(const QString& caption, double value, double& out) {
    // A result of 0 is ambiguous: it is either a true zero or a refusal. It counts as a refusal
    // only when the value is not finite or money() would have rounded it to something other than
    // 0.
    out = TFormDM::RoundAmount(caption, value);
    return !(out == 0 && (!std::isfinite(value) || DecimalRounding::money(value) != 0));
}

// Zero is kept as null, so an amount of 0 and an amount never entered look the same in the lines.
QVariant amountValue(double v) {
    return v == 0 ? QVariant() : QVariant(v);
}

// The role accounts a pull fills, with the column and the opening item kinds they take.
struct PullKind {
    const char* name;
    // The amount column the pull fills, which is also the column it rolls up afterwards.
    const char* column;
    bool stock;
    // Adds the "会员充值" items to those booked under the account's own name.
    bool withTopUps;
};
const PullKind kPulls[] = {
    {"库存商品", "NC_JF", true, false},  {"应收账款", "NC_JF", false, false},
    {"应付账款", "NC_DF", false, false}, {"预收账款", "NC_DF", false, true},
    {"预付账款", "NC_JF", false, false},
};

// The match is exact, so a name still carrying its indentation finds nothing. The pointer leads
// into the static table and stays valid.
const PullKind* pullKind(const QString& lineName) {
    for (const PullKind& k : kPulls)
        if (lineName == QString::fromUtf8(k.name))
            return &k;
    return nullptr;
}

} // namespace

// Every value a step changed, so a refused roll-up puts all of them back.
struct OpeningAccountBalances::Journal {
    // Holds the line's KMID rather than its row, because rows may have moved by the time the value
    // is put back. The old value may be null and is restored as null.
    struct Change {
        QString kmid;
        QString column;
        QVariant old;
    };
    // In the order the changes were made; undo() depends on that order.
    QList<Change> changes;
    QStringList appended;
};

const QString OpeningAccountBalances::kKind = QStringLiteral("QCKMD");

const QStringList& OpeningAccountBalances::amountColumns() {
    static const QStringList columns = {QStringLiteral("NC_JF"), QStringLiteral("NC_DF"),
                                        QStringLiteral("LJ_JF"), QStringLiteral("LJ_DF")};
    return columns;
}

// Accepts the column in either case. An unknown column gives an empty caption.
QString OpeningAccountBalances::columnCaption(const QString& column) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("NC_JF"), QStringLiteral("本年年初(借方)")},
        {QStringLiteral("NC_DF"), QStringLiteral("本年年初(贷方)")},
        {QStringLiteral("LJ_JF"), QStringLiteral("本年累计(借方)")},
        {QStringLiteral("LJ_DF"), QStringLiteral("本年累计(贷方)")}};
    return captions.value(column.toUpper());
}

// A line is identified by document number and account path together, so renumbering a document
// means changing ID in the header and in each line.
OpeningAccountBalances::OpeningAccountBalances(Connection& conn)
    : SQL_ZB(&conn), SQL_MX(&conn), conn_(conn) {
    SQL_ZB.setUpdateTable(QStringLiteral("QCKMD_ZB"));
    SQL_ZB.setKeyFields({QStringLiteral("ID")});
    SQL_MX.setUpdateTable(QStringLiteral("QCKMD_MX"));
    SQL_MX.setKeyFields({QStringLiteral("ID"), QStringLiteral("KMID")});
}

// Reads the flag held in memory, which another workstation may have changed since. save(),
// setAudit() and remove() therefore read the stored flag again under a lock.
bool OpeningAccountBalances::isAudited() const {
    return isOpen() && SQL_ZB.asString(QStringLiteral("SH")) == QLatin1String("T");
}

QString OpeningAccountBalances::billNo() const {
    return isOpen() ? SQL_ZB.asString(QStringLiteral("ID")) : QString();
}

void OpeningAccountBalances::openFor(const QString& no) {
    SQL_ZB.open(QStringLiteral("select * from QCKMD_ZB where ID=?"), {no});
    SQL_MX.open(QStringLiteral("select * from QCKMD_MX where ID=? order by KMID"), {no});
    SQL_MX.setSort(QStringLiteral("KMID"));
    SQL_MX.first();
}

bool OpeningAccountBalances::load(const QString& no) {
    {
        // Header and lines as one moment saw them.
        TransactionScope read(conn_);
        const QString consistent = conn_.dialect().consistentRead();
        // Depth 1 means the scope just opened is the outermost transaction. Inside a caller's
        // transaction the statement is left out and the read runs under whatever that transaction
        // has set up.
        if (!consistent.isEmpty() && conn_.transactionDepth() == 1)
            conn_.exec(consistent);
        openFor(no);
        read.commit();
    }
    isNew_ = false;
    // Without a header, lines that might have been read are dropped too.
    if (SQL_ZB.isEmpty()) {
        close();
        return false;
    }
    return true;
}

// Replaces whatever document was open and writes nothing to the database. The number is only a
// proposal until save() settles it.
void OpeningAccountBalances::startNew(const QString& no, const QString& maker) {
    openFor(QString());
    SQL_ZB.append();
    SQL_ZB.setValue(QStringLiteral("ID"), no);
    SQL_ZB.setValue(QStringLiteral("RQ"), ServerDate);
    SQL_ZB.setValue(QStringLiteral("ZDR"), maker);
    SQL_ZB.setValue(QStringLiteral("ZY"), QStringLiteral("期初会计科目余额"));
    SQL_ZB.setValue(QStringLiteral("SH"), QStringLiteral("F"));
    SQL_ZB.post();
    {
        ControlsDisabled quiet(SQL_MX);
        // Only enabled accounts are taken. The amount columns are not set here; they are filled
        // later by enterAmount() or pull().
        conn_.query(QStringLiteral("select ID,BM,MC,FL,FX,CC from BM_KM where QY_FLAG='T' "
                                   "order by ID"),
                    {}, [&](QSqlQuery& q) {
                        while (q.next()) {
                            SQL_MX.append();
                            SQL_MX.setValue(QStringLiteral("ID"), no);
                            SQL_MX.setValue(QStringLiteral("KMID"), q.value(0));
                            SQL_MX.setValue(QStringLiteral("KMBM"), q.value(1));
                            SQL_MX.setValue(QStringLiteral("KMMC"),
                                            indented(q.value(2).toString(), q.value(5).toInt()));
                            SQL_MX.setValue(QStringLiteral("FL"), q.value(3));
                            SQL_MX.setValue(QStringLiteral("FX"), q.value(4));
                            SQL_MX.post();
                        }
                    });
        SQL_MX.setSort(QStringLiteral("KMID"));
        SQL_MX.first();
    }
    isNew_ = true;
}

void OpeningAccountBalances::close() {
    SQL_ZB.close();
    SQL_MX.close();
    isNew_ = false;
}

// Asks the chart in the database, not the lines of the document, so sub-account lines that exist
// only in the document do not count. One row is enough for the answer.
bool OpeningAccountBalances::hasChildAccounts(const QString& kmid) {
    return conn_
        .scalar(conn_.dialect().limit(QStringLiteral("select 1 from BM_KM where FL=?"), 1), {kmid})
        .isValid();
}

// Rows count from 1 as setRecNo() expects, while valueAt() counts from 0; hence the "row - 1" in
// the callers. The 0 for "not found" can therefore never be a real row.
int OpeningAccountBalances::rowOf(const QString& kmid) const {
    if (!SQL_MX.isOpen())
        return 0;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        if (SQL_MX.valueAt(r, QStringLiteral("KMID")).toString() == kmid)
            return r + 1;
    return 0;
}

// Expects a row from 1 and leaves that row current. An unchanged value is neither written nor
// journaled.
bool OpeningAccountBalances::setAmount(int row, const QString& column, double value,
                                       Journal& journal) {
    const QVariant old = SQL_MX.valueAt(row - 1, column);
    const QVariant now = amountValue(value);
    // Null and a stored 0 count as different: an old 0 with a new value of 0 is rewritten as null,
    // while an old null stays untouched.
    if (old.isNull() == now.isNull() && (now.isNull() || old.toDouble() == value))
        return false;
    journal.changes.append(
        {SQL_MX.valueAt(row - 1, QStringLiteral("KMID")).toString(), column, old});
    SQL_MX.setRecNo(row);
    SQL_MX.edit();
    SQL_MX.setValue(column, now);
    SQL_MX.post();
    return true;
}

// Step 5.1 for one line: YE_JF / YE_DF from the four amounts by the line's direction.
static bool balanceOf(const Dataset& lines, int row, double& debit, double& credit) {
    // Empty amounts read as 0.
    auto v = [&](const char* c) { return lines.valueAt(row - 1, QLatin1String(c)).toDouble(); };
    const bool debitSide = lines.valueAt(row - 1, QStringLiteral("FX")).toString() == kDebitSide;
    // d is positive when the balance lies on the line's own side. A debit line with NC_JF 100 and
    // LJ_DF 130 gives d = -30, so its balance appears as 30 in YE_JF's counterpart, YE_DF.
    const double d = debitSide ? v("NC_JF") + v("LJ_JF") - v("NC_DF") - v("LJ_DF")
                               : v("NC_DF") + v("LJ_DF") - v("NC_JF") - v("LJ_JF");
    const QString name = lines.valueAt(row - 1, QStringLiteral("KMMC")).toString().trimmed();
    debit = credit = 0;
    const bool toDebit = debitSide ? d > 0 : d < 0;
    // Both sides stay 0, which setAmount() then stores as null.
    if (d == 0)
        return true;
    if (toDebit)
        return roundChecked(name + QStringLiteral("-期初余额(借方)"), std::abs(d), debit);
    return roundChecked(name + QStringLiteral("-期初余额(贷方)"), std::abs(d), credit);
}

// Each pass finishes one line's balance, sums the column over all lines with the same FL and
// writes the sum into the parent, which is the next pass's line. On false the changes made so far
// are still in place and the caller must run undo().
bool OpeningAccountBalances::rollUp(int row, const QString& column, Journal& journal) {
    const QString caption = columnCaption(column);
    // The limit of 64 levels ends the walk if FL values ever form a circle.
    for (int guard = 0; row > 0 && guard < 64; ++guard) {
        double debit = 0, credit = 0;
        if (!balanceOf(SQL_MX, row, debit, credit))
            return false;
        setAmount(row, QStringLiteral("YE_JF"), debit, journal);
        setAmount(row, QStringLiteral("YE_DF"), credit, journal);
        const QString fl = SQL_MX.valueAt(row - 1, QStringLiteral("FL")).toString();
        // An empty FL or "*" marks a top line; its balance has just been written, so the walk is
        // complete.
        if (fl.isEmpty() || fl == QLatin1String("*"))
            return true;
        // The sum is built afresh instead of adding a difference. With children of 100 and 50 the
        // parent gets 150, whatever it held before. This lets pull() change several lines under
        // one account and roll up once.
        double sum = 0;
        for (int r = 0; r < SQL_MX.recordCount(); ++r)
            if (SQL_MX.valueAt(r, QStringLiteral("FL")).toString() == fl)
                sum += SQL_MX.valueAt(r, column).toDouble();
        int parent = rowOf(fl);
        // A parent missing from the document is added from the chart. If the chart lacks it too,
        // the roll-up ends there and counts as successful.
        if (parent == 0)
            parent = appendFromChart(fl, &journal);
        if (parent == 0)
            return true;
        const QString name =
            SQL_MX.valueAt(parent - 1, QStringLiteral("KMMC")).toString().trimmed();
        double rounded = 0;
        if (!roundChecked(name + QLatin1Char('-') + caption, sum, rounded))
            return false;
        setAmount(parent, column, rounded, journal);
        row = parent;
    }
    return true;
}

// Returns the new line's row and leaves it current, or 0 when the chart has no such account.
// Unlike startNew(), it does not ask whether the account is enabled. The line is not sorted into
// place; callers do that through sortLines().
int OpeningAccountBalances::appendFromChart(const QString& accountId, Journal* journal) {
    QVariantList account;
    conn_.query(QStringLiteral("select ID,BM,MC,FL,FX,CC from BM_KM where ID=?"), {accountId},
                [&](QSqlQuery& q) {
                    if (q.next())
                        for (int i = 0; i < 6; ++i)
                            account << q.value(i);
                });
    if (account.isEmpty())
        return 0;
    SQL_MX.append();
    SQL_MX.setValue(QStringLiteral("ID"), billNo());
    SQL_MX.setValue(QStringLiteral("KMID"), account.at(0));
    SQL_MX.setValue(QStringLiteral("KMBM"), account.at(1));
    SQL_MX.setValue(QStringLiteral("KMMC"),
                    indented(account.at(2).toString(), account.at(5).toInt()));
    SQL_MX.setValue(QStringLiteral("FL"), account.at(3));
    SQL_MX.setValue(QStringLiteral("FX"), account.at(4));
    SQL_MX.post();
    // Without a journal the added line cannot be taken back by undo().
    if (journal)
        journal->appended << accountId;
    return SQL_MX.recNo();
}

void OpeningAccountBalances::undo(const Journal& journal) {
    // Newest change first, because one cell can be journaled twice. If YE_JF went from 150 to 50
    // and then to null, going backwards restores 50 and finally 150; going forwards would end at
    // 50.
    for (auto it = journal.changes.crbegin(); it != journal.changes.crend(); ++it) {
        const int row = rowOf(it->kmid);
        if (row == 0)
            continue;
        SQL_MX.setRecNo(row);
        SQL_MX.edit();
        SQL_MX.setValue(it->column, it->old);
        SQL_MX.post();
    }
    // Each row is looked up anew, since every removal shifts the rows behind it.
    for (const QString& kmid : journal.appended) {
        const int row = rowOf(kmid);
        if (row == 0)
            continue;
        SQL_MX.setRecNo(row);
        SQL_MX.remove();
    }
}

// Sorting can move the current line, so the cursor is set back by account path. When no line has
// that path, the cursor stays where the sort left it.
void OpeningAccountBalances::sortLines(const QString& currentKmid) {
    SQL_MX.setSort(QStringLiteral("KMID"));
    const int row = rowOf(currentKmid);
    if (row > 0)
        SQL_MX.setRecNo(row);
}

// A closed, audited or empty document is left alone without any message; refused stays false then.
QString OpeningAccountBalances::enterAmount(const QString& column, double value, bool* refused) {
    if (refused)
        *refused = false;
    if (!isOpen() || isAudited() || SQL_MX.isEmpty())
        return {};
    // Remembered before the roll-up, which moves the cursor up through the parents.
    const QString kmid = SQL_MX.asString(QStringLiteral("KMID"));
    if (hasChildAccounts(kmid))
        return QStringLiteral("非末级科目，不能直接填写数字！");
    Journal journal;
    const int row = SQL_MX.recNo();
    setAmount(row, column.toUpper(), DecimalRounding::money(value), journal);
    // The entered amount is already in the line at this point, so a refusal further up must take
    // it back as well.
    if (!rollUp(row, column.toUpper(), journal)) {
        undo(journal);
        if (refused)
            *refused = true;
    }
    sortLines(kmid);
    return {};
}

int OpeningAccountBalances::appendAccount(const QString& accountId) {
    if (!isOpen())
        return 0;
    int row = rowOf(accountId);
    // The line comes without amounts, so no sum changes and neither a roll-up nor a journal is
    // needed. Its row is looked up again because sorting moves it.
    if (row == 0 && appendFromChart(accountId, nullptr) > 0) {
        sortLines(accountId);
        row = rowOf(accountId);
    }
    if (row > 0)
        SQL_MX.setRecNo(row);
    return row;
}

QStringList OpeningAccountBalances::billNumbers(Connection& conn) {
    QStringList out;
    conn.query(QStringLiteral("select ID from QCKMD_ZB order by RQ,ID"), {}, [&](QSqlQuery& q) {
        while (q.next())
            out << q.value(0).toString();
    });
    return out;
}

QList<OpeningAccountBalances::ChartAccount>
OpeningAccountBalances::childAccounts(Connection& conn, const QString& parentId) {
    QList<ChartAccount> out;
    conn.query(
        QStringLiteral("select BM,MC,ID from BM_KM where FL=? order by BM"), {parentId},
        [&](QSqlQuery& q) {
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        });
    return out;
}

// Compares after rounding, so a tiny remainder of binary arithmetic does not count as a
// difference.
bool OpeningAccountBalances::Balance::balanced() const {
    return DecimalRounding::money(difference) == 0;
}

// Relies on YE_JF and YE_DF as the roll-ups left them and recomputes nothing from the
// sub-accounts. Assets of 500 against liabilities of 200 and equity of 300 give a difference of 0.
OpeningAccountBalances::Balance OpeningAccountBalances::balanceTest() const {
    Balance b;
    auto ye = [this](const char* kmid, bool debitMinusCredit) {
        const int row = rowOf(QLatin1String(kmid));
        // A class line missing from the document counts as 0.
        if (row == 0)
            return 0.0;
        const double jf = SQL_MX.valueAt(row - 1, QStringLiteral("YE_JF")).toDouble();
        const double df = SQL_MX.valueAt(row - 1, QStringLiteral("YE_DF")).toDouble();
        return debitMinusCredit ? jf - df : df - jf;
    };
    b.assets = DecimalRounding::money(ye("1", true));
    b.liabilities = DecimalRounding::money(ye("2", false));
    b.equity = DecimalRounding::money(ye("3", false));
    b.difference = DecimalRounding::money(b.assets - b.liabilities - b.equity);
    return b;
}

QString OpeningAccountBalances::pullCaption(const QString& lineName) {
    const PullKind* kind = pullKind(lineName);
    if (!kind)
        return {};
    return (kind->stock ? QStringLiteral("从[期初商品库存单]中提取期初[")
                        : QStringLiteral("从[期初往来余额单]中提取期初[")) +
           lineName + QLatin1Char(']');
}

// Sums the audited opening documents per item, writes each sum into the item's line under the role
// account and rolls up once at the end. Either the whole pull stays or, after a refusal, none of
// it.
int OpeningAccountBalances::pull(const QString& lineName, bool* refused) {
    if (refused)
        *refused = false;
    const PullKind* kind = pullKind(lineName);
    if (!kind || !isOpen() || isAudited())
        return 0;
    const QString role = TFormDM::FindAccountCode(lineName);
    if (role.isEmpty())
        return 0;
    QString rId, rCode, rFx;
    int rLevel = 0;
    bool keepsItems = false;
    conn_.query(QStringLiteral("select ID,BM,FX,CC,FZ_BM,FZ_DW from BM_KM where BM=?"), {role},
                [&](QSqlQuery& q) {
                    if (!q.next())
                        return;
                    rId = q.value(0).toString();
                    rCode = q.value(1).toString();
                    rFx = q.value(2).toString();
                    rLevel = q.value(3).toInt();
                    // The flag that lets the pull add lines: FZ_BM for stock, FZ_DW for partners.
                    keepsItems = q.value(kind->stock ? 4 : 5).toString() == QLatin1String("T");
                });
    if (rId.isEmpty())
        return 0;

    // Amounts per item code, in the order the documents give them.
    struct Item {
        QString code, name;
        double amount = 0;
    };
    QList<Item> items;
    QHash<QString, int> byCode;
    // The queries group by code and name, so one code with two names arrives as two rows. Amounts
    // of 100 and 50 become a single item of 150 under the first name; otherwise the second would
    // overwrite the first in the same line.
    auto add = [&](const QString& code, const QString& name, double amount) {
        const auto it = byCode.constFind(code);
        if (it != byCode.cend()) {
            items[*it].amount += amount;
            return;
        }
        byCode.insert(code, int(items.size()));
        items.append({code, name, amount});
    };
    auto collect = [&](QSqlQuery& q) {
        while (q.next())
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble());
    };
    if (kind->stock) {
        conn_.query(QStringLiteral("select BMBM,BMMC,sum(ZJE) from QCKCD_ZB where SH='T' "
                                   "group by BMBM,BMMC order by BMBM,BMMC"),
                    {}, collect);
    } else {
        QVariantList binds{lineName};
        QString kinds = QStringLiteral("M.KXLX=?");
        if (kind->withTopUps) {
            kinds += QStringLiteral(" or M.KXLX=?");
            binds << QStringLiteral("会员充值");
        }
        // The brackets around the kinds matter: without them "or" would bind more loosely than
        // "and" and let unaudited documents in.
        conn_.query(QStringLiteral("select M.DWBM,M.DWMC,sum(M.WJS) from QCWLD_ZB Z join "
                                   "QCWLD_MX M on M.ID=Z.ID where Z.SH='T' and (") +
                        kinds + QStringLiteral(") group by M.DWBM,M.DWMC order by M.DWBM,M.DWMC"),
                    binds, collect);
    }

    const QString column = QString::fromLatin1(kind->column);
    const QString itemColumn = kind->stock ? QStringLiteral("BMBM") : QStringLiteral("DWBM");
    Journal journal;
    int last = 0;
    bool ok = true;
    for (const Item& item : std::as_const(items)) {
        // The path is the role account's ID, a comma and the full sub-account code: ID "1,1405",
        // code "1405" and item "02" give "1,1405,140502".
        const QString kmid = rId + QLatin1Char(',') + rCode + item.code;
        int row = rowOf(kmid);
        // Items without a line are left out when the account does not keep them separately.
        if (row == 0 && !keepsItems)
            continue;
        const QString name = row > 0 ? SQL_MX.valueAt(row - 1, QStringLiteral("KMMC")).toString()
                                     : indented(item.name, rLevel + 1);
        double amount = 0;
        if (!roundChecked(name.trimmed() + QLatin1Char('-') + columnCaption(column), item.amount,
                          amount)) {
            ok = false;
            break;
        }
        if (row == 0) {
            SQL_MX.append();
            SQL_MX.setValue(QStringLiteral("ID"), billNo());
            SQL_MX.setValue(QStringLiteral("KMID"), kmid);
            SQL_MX.setValue(QStringLiteral("KMBM"), rCode + item.code);
            SQL_MX.setValue(QStringLiteral("KMMC"), name);
            SQL_MX.setValue(itemColumn, item.code);
            // Stock lines are on the debit side; partner lines take the direction of the role
            // account.
            SQL_MX.setValue(QStringLiteral("FX"), kind->stock ? kDebitSide : rFx);
            SQL_MX.setValue(QStringLiteral("FL"), rId);
            SQL_MX.post();
            // Recorded before any amount is set, so that undo() also removes the line itself.
            journal.appended << kmid;
            row = SQL_MX.recNo();
        }
        // The amount replaces the old one, so pulling again does not add it twice.
        setAmount(row, column, amount, journal);
        // Every touched line shows its own balance, not only the last one.
        double debit = 0, credit = 0;
        if (!balanceOf(SQL_MX, row, debit, credit)) {
            ok = false;
            break;
        }
        setAmount(row, QStringLiteral("YE_JF"), debit, journal);
        setAmount(row, QStringLiteral("YE_DF"), credit, journal);
        last = row;
    }
    // One roll-up from the last touched line is enough, because it sums all lines that share its
    // FL. When no line was touched, the sums stay as they are.
    if (ok && last > 0)
        ok = rollUp(last, column, journal);
    if (!ok) {
        undo(journal);
        if (refused)
            *refused = true;
    }
    // Runs after a refusal too, so the cursor ends on the role account either way.
    sortLines(rId);
    return rowOf(rId);
}

void OpeningAccountBalances::removeLine() {
    if (!isOpen() || isAudited() || SQL_MX.isEmpty())
        return;
    const QString kmid = SQL_MX.asString(QStringLiteral("KMID"));
    // A line with lines under it holds their sums: it goes only with them.
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        if (SQL_MX.valueAt(r, QStringLiteral("FL")).toString() == kmid)
            return;
    // One journal covers all four columns, so a refusal at the last one also restores those
    // already emptied.
    Journal journal;
    for (const QString& column : amountColumns()) {
        // Looked up for each column, because a roll-up may add a missing parent line.
        const int row = rowOf(kmid);
        setAmount(row, column, 0, journal);
        if (!rollUp(row, column, journal)) {
            undo(journal);
            sortLines(kmid);
            return;
        }
    }
    // The parents' sums no longer contain this line by now, so it can go without another roll-up.
    const int row = rowOf(kmid);
    if (row > 0) {
        SQL_MX.setRecNo(row);
        SQL_MX.remove();
    }
}

void OpeningAccountBalances::save() {
    if (!isOpen())
        return;
    // An edit still in progress is posted first, so that it is among the updates written below.
    if (SQL_ZB.state() != Dataset::Browse)
        SQL_ZB.post();
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const QString proposed = billNo();
    QString no = proposed;
    // Header and lines must carry the same number. The cursor returns to its row afterwards, since
    // the loop visits every line.
    auto renumber = [this](const QString& to) {
        SQL_ZB.edit();
        SQL_ZB.setValue(QStringLiteral("ID"), to);
        SQL_ZB.post();
        ControlsDisabled quiet(SQL_MX);
        const int current = SQL_MX.recNo();
        for (int r = 1; r <= SQL_MX.recordCount(); ++r) {
            SQL_MX.setRecNo(r);
            SQL_MX.edit();
            SQL_MX.setValue(QStringLiteral("ID"), to);
            SQL_MX.post();
        }
        if (current > 0)
            SQL_MX.setRecNo(current);
    };
    try {
        TransactionScope scope(conn_);
        if (isNew_) {
            // The number is taken on this connection, within the transaction that writes the
            // document. When it differs from the proposal, the datasets are renumbered before
            // anything is written.
            no = TFormDM::SaveBillNo(kKind, proposed, &conn_);
            if (no != proposed)
                renumber(no);
        } else {
            // The lock comes before the check, so no other workstation can audit or delete the
            // document between the check and the write.
            conn_.lockRow(QStringLiteral("QCKMD_ZB"), QStringLiteral("ID"), no);
            const QVariant sh = conn_.scalar(
                QStringLiteral("select coalesce(SH,'F') from QCKMD_ZB where ID=?"), {no});
            // coalesce() turns an empty flag into 'F', so an invalid result can only mean that the
            // row is gone.
            if (!sh.isValid())
                throw DbError(QStringLiteral("该单已被删除！"));
            if (sh.toString() == QLatin1String("T"))
                throw DbError(QStringLiteral("该单已审核通过，不能修改！"));
        }
        SQL_ZB.applyUpdates();
        SQL_MX.applyUpdates();
        scope.commit();
    } catch (...) {
        // The datasets get their proposed number back, so that another attempt starts from the
        // same state. isNew_ has not changed yet either.
        if (no != proposed)
            renumber(proposed);
        throw;
    }
    isNew_ = false;
}

// A document that was never saved has no stored row to audit and is passed over.
void OpeningAccountBalances::setAudit(bool audit, const QString& operatorName) {
    if (!isOpen() || isNew_)
        return;
    const QString no = billNo();
    {
        TransactionScope scope(conn_);
        conn_.lockRow(QStringLiteral("QCKMD_ZB"), QStringLiteral("ID"), no);
        const QVariant sh =
            conn_.scalar(QStringLiteral("select coalesce(SH,'F') from QCKMD_ZB where ID=?"), {no});
        if (!sh.isValid())
            throw DbError(QStringLiteral("该单已被删除！"));
        // The stored flag decides, not the one in memory, so auditing twice or un-auditing twice
        // ends in an error.
        const bool stored = sh.toString() == QLatin1String("T");
        if (audit && stored)
            throw DbError(QStringLiteral("该单已审核通过！"));
        if (!audit && !stored)
            throw DbError(QStringLiteral("该单还没有审核！"));
        // SHR takes the operator in both directions, so after an un-audit it names whoever undid
        // the audit.
        conn_.run(QStringLiteral("update QCKMD_ZB set SH=?,SHR=? where ID=?"),
                  {audit ? QStringLiteral("T") : QStringLiteral("F"), operatorName, no});
        scope.commit();
    }
    // The header in memory follows only after the commit; when an error is thrown it still shows
    // the old flag.
    SQL_ZB.edit();
    SQL_ZB.setValue(QStringLiteral("SH"), audit ? QStringLiteral("T") : QStringLiteral("F"));
    SQL_ZB.setValue(QStringLiteral("SHR"), operatorName);
    SQL_ZB.post();
    SQL_ZB.acceptChanges();
}

void OpeningAccountBalances::audit(const QString& operatorName) {
    setAudit(true, operatorName);
}

void OpeningAccountBalances::unaudit(const QString& operatorName) {
    setAudit(false, operatorName);
}

void OpeningAccountBalances::remove() {
    if (!isOpen())
        return;
    const QString no = billNo();
    // A new document exists only in memory, so closing it is enough.
    if (!isNew_) {
        TransactionScope scope(conn_);
        conn_.lockRow(QStringLiteral("QCKMD_ZB"), QStringLiteral("ID"), no);
        const QVariant sh =
            conn_.scalar(QStringLiteral("select coalesce(SH,'F') from QCKMD_ZB where ID=?"), {no});
        // A document already deleted elsewhere yields no flag and raises no error; the deletes
        // then find nothing and it is simply closed.
        if (sh.toString() == QLatin1String("T"))
            throw DbError(QStringLiteral("该单已审核通过，不能删除！"));
        conn_.run(QStringLiteral("delete from QCKMD_MX where ID=?"), {no});
        conn_.run(QStringLiteral("delete from QCKMD_ZB where ID=?"), {no});
        scope.commit();
    }
    // Reached only when nothing was thrown, so a refused delete leaves the document open.
    close();
}
