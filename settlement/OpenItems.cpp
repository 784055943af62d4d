/*
 * Finds the open items of a partner, spreads an amount over them and books settlements against
 * them. A SettlementSide names the source bills and opening balances a settlement may touch; list
 * reads their audited items, appendLine copies one into a bill line, and allocate divides an
 * amount among the lines. At posting, lockSources takes the locks of all sources in one order,
 * then settle moves each amount between EJS and WJS. A line refers to its source by code and
 * number, and the code is looked up in the side's own list.
 */
#include "settlement/OpenItems.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QMap>
#include <QSqlQuery>

#include <algorithm>

using DecimalRounding::money;

namespace OpenItems {

namespace {

const QString kReceivable = QStringLiteral("应收账款");
const QString kPayable = QStringLiteral("应付账款");
const QString kAdvanceReceived = QStringLiteral("预收账款");
const QString kAdvancePaid = QStringLiteral("预付账款");

// The table name follows from the code, so "XSD" reads XSD_ZB. advanceOnly makes list take only
// bills with BJ='T', and dueFromTotal makes it show ZJE as the amount due in place of YJS.
SourceKind bill(const char* code, bool advance, bool advanceOnly = false,
                bool dueFromTotal = false) {
    SourceKind k;
    k.code = QLatin1String(code);
    k.table = k.code + QStringLiteral("_ZB");
    k.advance = advance;
    k.advanceOnly = advanceOnly;
    k.dueFromTotal = dueFromTotal;
    return k;
}

// No table is set: opening items of every kind sit together in QCWLD_MX and are told apart by
// openingKind, so several sources may share one code.
SourceKind opening(const char* code, const QString& kind, bool advance) {
    SourceKind k;
    k.code = QLatin1String(code);
    k.openingKind = kind;
    k.summary = QStringLiteral("期初往来余额-") + kind;
    k.advance = advance;
    return k;
}

// Besides receivables, a receipt can settle advances paid, which is why FKD and the prepaid
// opening items are among its sources. dueBalance is the column an income bill adds its open part
// to, and SRD is listed here to settle that part.
SettlementSide makeReceipt() {
    SettlementSide s;
    s.kind = QStringLiteral("SKD");
    s.title = QStringLiteral("收款单");
    s.sources = {bill("DHD", true),
                 bill("XSD", false),
                 bill("THD", false),
                 bill("FKD", true, true, true),
                 bill("SRD", false, false, true),
                 opening("QCWLD-YS", kReceivable, false),
                 opening("QCWLD-YF", kAdvancePaid, true)};
    s.dueBalance = QStringLiteral("YINSYE");
    s.advanceBalance = QStringLiteral("YUFYE");
    s.ownAdvanceBalance = QStringLiteral("YUSYE");
    s.dueColumn = QStringLiteral("YSE");
    s.dueCaption = QStringLiteral("应收额");
    s.advanceColumn = QStringLiteral("YFE");
    s.advanceCaption = QStringLiteral("预付额");
    s.amountCaption = QStringLiteral("实收金额");
    s.totalCaption = QStringLiteral("收款合计");
    s.lineCaption = QStringLiteral("本次收款");
    s.advanceBox = QStringLiteral("本款是预收款");
    s.onBehalfBox = QStringLiteral("本款是代收款");
    s.onBehalfSection = QStringLiteral("SKD");
    s.onBehalfKey = QStringLiteral("DSK");
    s.summaryAdvance = QStringLiteral("预收：");
    s.summaryNormal = QStringLiteral("收款：");
    s.switchedAdvance = QStringLiteral("预收货款");
    s.switchedNormal = QStringLiteral("收货款");
    s.partnerChooser = QStringLiteral("KH");
    s.amountHotKey = 331;
    return s;
}

// Mirrors makeReceipt with the two advance balances swapped: YUSYE is the advance settled here and
// the side's own advance there, YUFYE the reverse.
SettlementSide makePayment() {
    SettlementSide s;
    s.kind = QStringLiteral("FKD");
    s.title = QStringLiteral("付款单");
    s.sources = {bill("XDD", true),
                 bill("RKD", false),
                 bill("XTD", false),
                 bill("SKD", true, true, true),
                 bill("ZCD", false, false, true),
                 opening("QCWLD-YF", kPayable, false),
                 opening("QCWLD-YS", kAdvanceReceived, true)};
    s.dueBalance = QStringLiteral("YINFYE");
    s.advanceBalance = QStringLiteral("YUSYE");
    s.ownAdvanceBalance = QStringLiteral("YUFYE");
    s.dueColumn = QStringLiteral("YFE");
    s.dueCaption = QStringLiteral("应付额");
    s.advanceColumn = QStringLiteral("YSE");
    s.advanceCaption = QStringLiteral("预收额");
    s.amountCaption = QStringLiteral("实付金额");
    s.totalCaption = QStringLiteral("付款合计");
    s.lineCaption = QStringLiteral("本次付款");
    s.advanceBox = QStringLiteral("本款是预付款");
    s.onBehalfBox = QStringLiteral("本款是代付款");
    s.onBehalfSection = QStringLiteral("FKD");
    s.onBehalfKey = QStringLiteral("DFK");
    s.summaryAdvance = QStringLiteral("预付：");
    s.summaryNormal = QStringLiteral("付款：");
    s.switchedAdvance = QStringLiteral("预付货款");
    s.switchedNormal = QStringLiteral("付货款");
    s.partnerChooser = QStringLiteral("GHS");
    s.amountHotKey = 332;
    return s;
}

enum class WriteOffList { AdvanceReceived, Prepaid, Receivables, Payables };

// A write-off side carries only sources, a line caption and the negative filter; no balance
// columns are set here, so callers cannot take them from this side. All its opening kinds share
// the code QCWLD.
SettlementSide makeWriteOffSide(WriteOffList which, bool negativeOnly) {
    SettlementSide s;
    s.kind = QStringLiteral("HXD");
    s.title = QStringLiteral("核销单");
    s.lineCaption = QStringLiteral("本次核销金额");
    s.negativeOnly = negativeOnly;
    switch (which) {
    case WriteOffList::AdvanceReceived:
        s.sources = {bill("XDD", true), bill("SKD", true, true, true),
                     opening("QCWLD", kAdvanceReceived, true)};
        break;
    case WriteOffList::Prepaid:
        s.sources = {bill("DHD", true), bill("FKD", true, true, true),
                     opening("QCWLD", kAdvancePaid, true)};
        break;
    case WriteOffList::Receivables:
        s.sources = {bill("XSD", false), bill("THD", false), bill("SRD", false, false, true),
                     opening("QCWLD", kReceivable, false)};
        break;
    case WriteOffList::Payables:
        s.sources = {bill("RKD", false), bill("XTD", false), bill("ZCD", false, false, true),
                     opening("QCWLD", kPayable, false)};
        break;
    }
    return s;
}

// The upper and lower side of each write-off kind, then both together.
QList<SettlementSide> makeWriteOffSides() {
    using L = WriteOffList;
    // The position in this table is the kind number writeOff takes, so a new row belongs at the
    // end. The last two rows set a list against its own items with a negative open amount, which
    // lets a return of -50 offset a sale of 50.
    const struct {
        L first, second;
        bool negativeSecond;
    } kinds[] = {{L::AdvanceReceived, L::Receivables, false},
                 {L::Prepaid, L::Payables, false},
                 {L::Receivables, L::Payables, false},
                 {L::Receivables, L::Receivables, true},
                 {L::Payables, L::Payables, true}};
    QList<SettlementSide> out;
    for (const auto& k : kinds) {
        const SettlementSide first = makeWriteOffSide(k.first, false);
        const SettlementSide second = makeWriteOffSide(k.second, k.negativeSecond);
        // The combined side keeps the first side's settings and adds the second's sources, so a
        // line's code can be looked up whichever list it came from. negativeOnly stays false in
        // it.
        SettlementSide both = first;
        both.sources += second.sources;
        // Three entries per kind in this order: writeOff computes its index from it.
        out << first << second << both;
    }
    return out;
}

// The opening item a line of code names: by number, partner and the opening kinds the side
// lists under that code (one bill may hold a receivable and an advance paid of one partner),
// the newest opening bill first (ID, XH of QCWLD_MX), whatever department listed it.
bool findOpeningItem(Connection& conn, const SettlementSide& side, const QString& code,
                     const QString& number, const QString& partner, QString* id, int* xh) {
    QStringList kinds;
    for (const SourceKind& k : side.sources)
        if (k.isOpening() && k.code == code && !kinds.contains(k.openingKind))
            kinds << k.openingKind;
    // The code is not an opening code of this side, so no query is made.
    if (kinds.isEmpty())
        return false;
    // Bound in the order of the question marks: number, partner, then the kinds.
    QVariantList binds{number, partner};
    for (const QString& k : std::as_const(kinds))
        binds << k;
    // One mark per kind: two kinds give "?,?,", and the last comma is cut off.
    const QString marks = QStringLiteral("?,").repeated(int(kinds.size())).chopped(1);
    Dataset row(&conn);
    row.open(conn.dialect().limit(QStringLiteral("select ID,XH from QCWLD_MX where DJID=? and "
                                                 "DWBM=? and KXLX in (") +
                                      marks + QStringLiteral(") order by ID desc,XH"),
                                  1),
             binds);
    if (row.isEmpty())
        return false;
    *id = row.asString(QStringLiteral("ID"));
    *xh = row.asInteger(QStringLiteral("XH"));
    return true;
}

} // namespace

// The pointer leads into sources and holds only as long as the side lives and its list is
// unchanged. Where a code occurs more than once, the first entry is returned.
const SourceKind* SettlementSide::source(const QString& code) const {
    for (const SourceKind& k : sources)
        if (k.code == code)
            return &k;
    return nullptr;
}

// A code the side does not list counts as no advance.
bool SettlementSide::isAdvanceLine(const QString& code) const {
    const SourceKind* k = source(code);
    return k && k->advance;
}

QStringList SettlementSide::openingKinds() const {
    QStringList out;
    for (const SourceKind& k : sources)
        if (k.isOpening())
            out << k.openingKind;
    return out;
}

QString SettlementSide::overOpenText() const {
    return QStringLiteral("当前行的[") + lineCaption + QStringLiteral("]大于[未结算金额]！");
}

const SettlementSide& SettlementSide::receipt() {
    static const SettlementSide s = makeReceipt();
    return s;
}

const SettlementSide& SettlementSide::payment() {
    static const SettlementSide s = makePayment();
    return s;
}

// Kinds outside 0 to 4 are clamped to the nearest. Position 1 is the first list, 2 the second, and
// any other value both together: kind 2 with position 2 gives index 2 * 3 + 1 = 7, the payables
// set against receivables.
const SettlementSide& SettlementSide::writeOff(int kind, int pos) {
    static const QList<SettlementSide> sides = makeWriteOffSides();
    const int k = std::clamp(kind, 0, 4);
    return sides.at(k * 3 + (pos == 1 ? 0 : pos == 2 ? 1 : 2));
}

// Every code other than "FKD" gives the receipt side.
const SettlementSide& SettlementSide::of(const QString& kind) {
    return kind == QLatin1String("FKD") ? payment() : receipt();
}

QString goneText(const QString& number) {
    return QStringLiteral("当前行的单据(") + number + QStringLiteral(")已不存在！");
}

// With an audited opening bill in the year of billDate, items count from 1 January of that year;
// without one the start lies so far back that it hardly limits anything. A bill of 2024 starts at
// 2024-01-01 or at 1899-01-01.
QDate startDate(Connection& conn, const QDate& billDate) {
    const QVariant found =
        conn.scalar(conn.dialect().limit(QStringLiteral("select 1 from QCWLD_ZB where ") +
                                             conn.dialect().yearOf(QStringLiteral("RQ")) +
                                             QStringLiteral("=? and SH='T'"),
                                         1),
                    {billDate.year()});
    return found.isValid() ? QDate(billDate.year(), 1, 1) : QDate(1899, 1, 1);
}

// Runs one query per source, so the items come grouped in the order of the side's sources and
// sorted within each group. An empty dept lists the items of every department. Only audited
// documents with an open amount are taken.
QList<Item> list(Connection& conn, const SettlementSide& side, const QString& partner,
                 const QString& dept, const QDate& start) {
    QList<Item> out;
    // A date-only value stored on the start day counts from it.
    const QString since = conn.dialect().dateLiteral(start);
    auto text = [](const Dataset& ds, int r, const char* f) {
        return ds.valueAt(r, QLatin1String(f)).toString();
    };
    auto number = [](const Dataset& ds, int r, const char* f) {
        return ds.valueAt(r, QLatin1String(f)).toDouble();
    };
    for (const SourceKind& k : side.sources) {
        Dataset rows(&conn);
        QVariantList binds{partner};
        if (!k.isOpening()) {
            // The amount due is aliased to YJS whichever column it comes from, so the reading loop
            // below needs no case for it.
            QString sql = QStringLiteral("select ID,RQ,ZY,") +
                          (k.dueFromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS")) +
                          QStringLiteral(" as YJS,EJS,WJS,JBRMC,ZDR,SHR,BZ from ") + k.table +
                          QStringLiteral(" where DWBM=?");
            if (!dept.isEmpty()) {
                sql += QStringLiteral(" and BMBM=?");
                // Each value is appended together with its placeholder, which keeps the two in
                // step when the department is left out.
                binds << dept;
            }
            sql += QStringLiteral(" and RQ>=") + since + QStringLiteral(" and SH='T'");
            if (k.advanceOnly)
                sql += QStringLiteral(" and BJ='T'");
            // The normal test is "not zero" rather than "above zero", so items with a negative
            // open amount, such as returns, are listed as well.
            sql +=
                (side.negativeOnly ? QStringLiteral(" and WJS<0") : QStringLiteral(" and WJS<>0")) +
                QStringLiteral(" order by RQ,ID");
            rows.open(sql, binds);
            for (int r = 0; r < rows.recordCount(); ++r)
                out << Item{k.code,
                            text(rows, r, "ID"),
                            rows.valueAt(r, QStringLiteral("RQ")),
                            text(rows, r, "ZY"),
                            number(rows, r, "YJS"),
                            number(rows, r, "EJS"),
                            number(rows, r, "WJS"),
                            text(rows, r, "JBRMC"),
                            text(rows, r, "ZDR"),
                            text(rows, r, "SHR"),
                            text(rows, r, "BZ")};
            continue;
        }
        // Start date and audit flag are tested on the opening bill's header, while partner,
        // department and open amount come from the line. The date shown is the item's own DJRQ and
        // can lie before the start date.
        QString sql = QStringLiteral("select M.DJID,M.DJRQ,M.ZY,M.YJS,M.EJS,M.WJS,M.JBRMC,M.ZDR,"
                                     "M.SHR,M.BZ from QCWLD_ZB Z join QCWLD_MX M on Z.ID=M.ID "
                                     "where M.DWBM=?");
        if (!dept.isEmpty()) {
            sql += QStringLiteral(" and M.BMBM=?");
            binds << dept;
        }
        sql +=
            QStringLiteral(" and Z.RQ>=") + since +
            (side.negativeOnly ? QStringLiteral(" and M.WJS<0") : QStringLiteral(" and M.WJS<>0")) +
            QStringLiteral(" and M.KXLX=? and Z.SH='T' order by Z.ID,M.XH");
        // Bound last because the KXLX placeholder stands after the optional department.
        binds << k.openingKind;
        rows.open(sql, binds);
        for (int r = 0; r < rows.recordCount(); ++r) {
            // The item's own text follows the fixed one: a ZY of "A" under receivables gives
            // "期初往来余额-应收账款-A", an empty ZY leaves no trailing dash.
            const QString own = text(rows, r, "ZY");
            out << Item{k.code,
                        text(rows, r, "DJID"),
                        rows.valueAt(r, QStringLiteral("DJRQ")),
                        own.isEmpty() ? k.summary : k.summary + QLatin1Char('-') + own,
                        number(rows, r, "YJS"),
                        number(rows, r, "EJS"),
                        number(rows, r, "WJS"),
                        text(rows, r, "JBRMC"),
                        text(rows, r, "ZDR"),
                        text(rows, r, "SHR"),
                        text(rows, r, "BZ")};
        }
    }
    return out;
}

// The record is not posted here, so the caller can still complete it. The amounts are a picture
// from the time of listing; settle reads EJS and WJS afresh and does not depend on them.
void appendLine(Dataset& lines, const QString& billNo, const Item& item) {
    lines.append();
    lines.setValue(QStringLiteral("ID"), billNo);
    lines.setValue(QStringLiteral("XH"), lines.recordCount());
    lines.setValue(QStringLiteral("DJLX"), item.code);
    lines.setValue(QStringLiteral("DJID"), item.number);
    lines.setValue(QStringLiteral("DJRQ"), item.date);
    lines.setValue(QStringLiteral("ZY"), item.summary);
    lines.setValue(QStringLiteral("YJS"), item.due);
    lines.setValue(QStringLiteral("EJS"), item.settled);
    lines.setValue(QStringLiteral("WJS"), item.open);
    lines.setValue(QStringLiteral("JBRMC"), item.handler);
    lines.setValue(QStringLiteral("ZDR"), item.maker);
    lines.setValue(QStringLiteral("SHR"), item.auditor);
    lines.setValue(QStringLiteral("BZ"), item.remark);
}

// Tells whether an amount can be settled against an open one: it must have the same sign and be no
// larger in size. With 100 open, 60 and 100 fit, 120 and -10 do not; with -50 open, -50 fits and
// 10 does not. Zero always fits.
bool amountFits(double amount, double open) {
    const double a = money(amount);
    const double o = money(open);
    if (a == 0)
        return true;
    // The separate test for o == 0 is needed for negative amounts, since both comparisons with
    // zero are then false and the signs seem to agree.
    if ((a > 0) != (o > 0) || o == 0)
        return false;
    return std::abs(a) <= std::abs(o);
}

// Fills the lines from the first until the amount is used up: 100 over 60, 30 and 50 gives 60, 30
// and 10 with rest 0, while 200 fills all three and leaves 60. Lines after the one where it runs
// out keep their value from held, so held needs at least as many entries as open.
QList<double> allocate(double amount, const QList<double>& open, const QList<double>& held,
                       double* rest) {
    QList<double> out = held;
    double left = amount;
    for (int i = 0; i < open.size(); ++i) {
        const double o = open.at(i);
        // An amount of zero means "settle everything": each line gets its full open amount and
        // rest returns their sum. The test is on amount, not left, so using up the amount exactly
        // does not switch to this case.
        if (amount == 0) {
            out[i] = o;
            left += o;
            continue;
        }
        // A negative item is taken in full as long as left is not below it, and it raises what is
        // left: 50 over -20 and 70 gives -20, then 70, which again adds up to 50.
        if (o > left) {
            out[i] = money(left);
            left = 0;
            break;
        }
        out[i] = o;
        left -= o;
    }
    if (rest)
        *rest = money(left);
    return out;
}

// To be called before the settle calls of a posting. Two postings that share sources then ask for
// the rows in the same order, so one waits for the other instead of each holding what the other
// needs.
void lockSources(Connection& conn, const SettlementSide& side,
                 const QList<QPair<QString, QString>>& sources, const QString& partner) {
    if (conn.holdsWriteLock())
        return;                      // the embedded engine's write lock orders the audits already
    QMap<QString, QStringList> keys; // table -> keys, tables in name order
    for (const auto& [code, number] : sources) {
        // Unknown codes are passed over here, as are opening items not found below; settle throws
        // for both with the document's number.
        const SourceKind* k = side.source(code);
        if (!k)
            continue;
        if (!k->isOpening()) {
            keys[k->table] << number;
            continue;
        }
        QString id;
        int xh = 0;
        // An opening item is locked through its header row, the same row settle locks before it
        // reads the line.
        if (findOpeningItem(conn, side, code, number, partner, &id, &xh))
            keys[QStringLiteral("QCWLD_ZB")] << id;
    }
    // Each table's rows in key order, a statement for a run of them: the rows are locked in the
    // order the statement returns them.
    constexpr int kPerStatement = 200;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        QStringList ids = it.value();
        // Several lines may name the same document; sorting also fixes the order across the runs,
        // not just inside one statement.
        ids.sort();
        ids.removeDuplicates();
        const QString table = it.key();
        ForEachBoundRun(
            ids, kPerStatement, [&conn, &table](const QString& marks, const QVariantList& binds) {
                conn.query(QStringLiteral("select ID from ") + table +
                               QStringLiteral(" where ID in (") + marks +
                               QStringLiteral(") order by ID") + conn.dialect().forUpdate(),
                           binds, [](QSqlQuery& q) {
                               // The values are of no use here; the rows are fetched to the end
                               // just for their locks.
                               while (q.next()) {
                               }
                           });
            });
    }
}

// Books one line against its source: find the table and key, lock, read the current amounts, check
// them, write both back. On audit the amount moves from open to settled, on un-audit it moves
// back. Each failure throws before the update.
void settle(Connection& conn, const SettlementSide& side, const QString& code,
            const QString& number, const QString& partner, double amount, bool audit) {
    const SourceKind* k = side.source(code);
    // DJLX names a table only through the side's own list.
    if (!k)
        throw DbError(goneText(number));
    QString table = k->table;
    QString where = QStringLiteral(" where ID=?");
    QVariantList key{number};
    QString auditedSql;
    if (k->isOpening()) {
        QString id;
        int xh = 0;
        if (!findOpeningItem(conn, side, code, number, partner, &id, &xh))
            throw DbError(goneText(number));
        // The header is locked before the line is read, because the audit flag tested below is
        // stored there and must not change in between.
        conn.lockRow(QStringLiteral("QCWLD_ZB"), QStringLiteral("ID"), id);
        table = QStringLiteral("QCWLD_MX");
        where = QStringLiteral(" where ID=? and XH=?");
        // Same order as the placeholders in where; the first element also serves as the header's
        // ID when SH is read.
        key = {id, xh};
        auditedSql = QStringLiteral("select SH from QCWLD_ZB where ID=?");
    } else if (conn.dialect().forUpdate().isEmpty()) {
        // The embedded engine locks by its write lock, taken before the read; a server locks
        // the row by the read itself.
        conn.lockRow(table, QStringLiteral("ID"), number);
    }
    bool found = false;
    double settled = 0, open = 0;
    QString sh;
    // Only bill headers have SH next to the amounts, so the third column is selected and read just
    // for them.
    conn.query(QStringLiteral("select EJS,WJS") +
                   (k->isOpening() ? QString() : QStringLiteral(",SH")) + QStringLiteral(" from ") +
                   table + where + conn.dialect().forUpdate(),
               key, [&](QSqlQuery& q) {
                   if (!q.next())
                       return;
                   found = true;
                   settled = q.value(0).toDouble();
                   open = q.value(1).toDouble();
                   if (!k->isOpening())
                       sh = q.value(2).toString();
               });
    if (!found)
        throw DbError(goneText(number));
    // Read after the header lock taken above, so the flag is the current one.
    if (k->isOpening())
        sh = conn.scalar(auditedSql, {key.first()}).toString();
    // Un-audit skips both checks, as it gives back an amount that an audit has already taken.
    if (audit) {
        if (sh != QLatin1String("T"))
            throw DbError(QStringLiteral("当前行的单据(") + number +
                          QStringLiteral(")已取消审核！"));
        if (!amountFits(amount, open))
            throw DbError(side.overOpenText());
    }
    // With EJS 20, WJS 80 and an amount of 30, audit writes 50 and 50, and un-audit returns to 20
    // and 80. The sum of the two stays the same either way.
    const double change = audit ? amount : -amount;
    QVariantList binds{money(settled + change), money(open - change)};
    // The key goes after the two amounts, as the where clause follows the set clause.
    binds << key;
    conn.run(QStringLiteral("update ") + table + QStringLiteral(" set EJS=?,WJS=?") + where, binds);
}

} // namespace OpenItems
