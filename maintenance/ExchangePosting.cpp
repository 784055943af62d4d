/*
 * Copies audited bills from a received file or a connected set into the target set and applies
 * their effects there: partner balances, settled sums of other bills, deferred lines and stock.
 * For each table postTableOnce reads the source, inserts the headers in one transaction, and gives
 * lines and effects only to the headers that were new. post runs the tables in list order and then
 * the partners and cards. Each table commits on its own, so a failure stops the run but keeps the
 * tables already posted.
 */
#include "maintenance/ExchangePosting.h"

#include "maintenance/ExchangeRows.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "settlement/OpenItems.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/StockPosting.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

using DecimalRounding::money;
using OpenItems::SettlementSide;

namespace ExchangePosting {

namespace {

// Needs the two values of rangeBinds, in that order, and begins with a space because it is
// appended directly to a "where".
const QString kDateRange = QStringLiteral(" RQ between ? and ? and SH='T'");

// The end is the last second of the final day, so a range from 1 to 3 March still takes a bill
// stamped 3 March 18:30.
QVariantList rangeBinds(const Source& s) {
    // Dates alone are stored as the bare day, so the range starts there.
    return {s.from, QDateTime(s.to, QTime(23, 59, 59))};
}

bool is(const QString& table, const char* name) {
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Header values by name; a column the source lacks reads as empty.
double num(const Dataset& h, const char* f) {
    // A missing column cannot be told from a stored 0 here, which matters where 0 selects a case,
    // as with LX in HXD_ZB.
    return h.hasField(QLatin1String(f)) ? h.asFloat(QLatin1String(f)) : 0.0;
}

QString text(const Dataset& h, const char* f) {
    return h.hasField(QLatin1String(f)) ? h.asString(QLatin1String(f)).trimmed() : QString();
}

bool flag(const Dataset& h, const char* f) {
    return h.hasField(QLatin1String(f)) && h.asBool(QLatin1String(f));
}

bool sourceHas(const Source& s, const QString& table) {
    // A file answers from its checked manifest, a connected set from the tables it really has.
    return s.file ? s.file->hasTable(table) : s.conn->tableExists(table);
}

bool listedIn(Connection& conn, const QString& table) {
    return conn.scalar(QStringLiteral("select count(*) from GG_TB_ZB where TableName=?"), {table})
               .toInt() > 0;
}

// The values come in field order, matching the field names the header insert is built with.
QVariantList rowOf(const Dataset& ds, int row) {
    QVariantList out;
    out.reserve(ds.fieldCount());
    for (int c = 0; c < ds.fieldCount(); ++c)
        out << ds.valueAt(row, c);
    return out;
}

// The partner rows a table's posting changes, read under their locks at once (in code order, a
// few hundred to a statement) and written together at the end.
class Partners {
public:
    explicit Partners(Connection& target) : target_(target) {}
    void read(QStringList codes) {
        // Blank codes name no partner. Sorting makes each workstation lock the rows in the same
        // order, so two postings do not wait for each other crosswise, and unique needs sorted
        // input to drop repeats. A repeated code could otherwise land in two datasets, each with
        // its own copy of the balance.
        codes.removeAll(QString());
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        // The embedded engine's write lock is held already (WriteFirst).
        const bool server = target_.dbType() == Dialect::Server;
        ForEachBoundRun(codes, 500, [&](const QString& marks, const QVariantList& binds) {
            const QString rows =
                QStringLiteral(" from BM_WLDW where BM in (%1) order by BM").arg(marks);
            // On the server the lock is taken before the values are read. Read first, a balance of
            // 100 could be raised to 120 by another workstation during the wait, and the write
            // would then lose the 20.
            if (server)
                target_.run(QStringLiteral("select BM") + rows + target_.dialect().forUpdate(),
                            binds);
            auto ds = std::make_shared<Dataset>(&target_);
            ds->open(QStringLiteral("select *") + rows, binds);
            ds->setReadUnderLock(true);
            // Keys are trimmed because find is called with trimmed codes. Record numbers start at
            // 1, row indexes at 0.
            for (int r = 0; r < ds->recordCount(); ++r)
                at_.insert(ds->valueAt(r, QStringLiteral("BM")).toString().trimmed(), {ds, r + 1});
            sets_ << ds;
        });
    }
    // The partner's row made current, or nullptr when the set lacks it.
    Dataset* find(const QString& code) {
        const auto it = at_.constFind(code);
        if (it == at_.cend())
            return nullptr;
        // Up to 500 partners share one dataset, and this moves its current record. The returned
        // pointer therefore stands for this partner only until the next call of find.
        it->set->setRecNo(it->recNo);
        return it->set.get();
    }
    void write() {
        for (auto& ds : sets_) {
            // The last changed row can still be in edit state, since addDirect for instance never
            // posts. It must be posted before the pending changes are sent, or its change would be
            // missing.
            if (ds->state() != Dataset::Browse)
                ds->post();
            if (ds->hasPendingChanges())
                ds->applyUpdates();
        }
    }

private:
    // Where a partner's row lies: the dataset, kept alive by the shared pointer, and the 1-based
    // record number in it.
    struct Place {
        std::shared_ptr<Dataset> set;
        int recNo = 0;
    };
    Connection& target_;
    QList<std::shared_ptr<Dataset>> sets_;
    QHash<QString, Place> at_;
};

void add(Dataset& p, const char* field, double amount) {
    TFormDM::AdjustPartnerBalance(p, QLatin1String(field), TFormDM::AddAmount, money(amount),
                                  TFormDM::KeepOpen);
}

void subtract(Dataset& p, const char* field, double amount) {
    TFormDM::AdjustPartnerBalance(p, QLatin1String(field), TFormDM::SubtractAmount, money(amount),
                                  TFormDM::KeepOpen);
}

// Rounds the new balance rather than the amount, and takes negative amounts too. The row is left
// in edit state for Partners::write.
void addDirect(Dataset& p, const char* field, double amount) {
    p.edit();
    p.setValue(QLatin1String(field), money(p.asFloat(QLatin1String(field)) + amount));
}

// Changes the current partner row by what one header is worth; the table name picks the balances.
// An RKD_ZB header with YJS 100 and XJS 30 adds 70 to YINFYE. A table not named here leaves the
// partner as it is, and h must stand on the header concerned.
void partnerEffect(const QString& t, Dataset& p, const Dataset& h) {
    auto v = [&](const char* f) { return num(h, f); };
    const bool advance = flag(h, "BJ");
    if (is(t, "RKD_ZB")) {
        add(p, "YINFYE", v("YJS") - v("XJS"));
    } else if (is(t, "THD_ZB")) {
        add(p, "YINSYE", v("YJS") - v("XJS"));
    } else if (is(t, "XSD_ZB")) {
        add(p, "YINSYE", v("YJS") - v("XJS"));
        TFormDM::PostMemberBill(p, h, 2);
    } else if (is(t, "XTD_ZB")) {
        add(p, "YINFYE", v("YJS") - v("XJS"));
        TFormDM::PostMemberBill(p, h, 0);
    } else if (is(t, "DFD_ZB")) {
        // The same DXJF moves between two fields: 40 raises DXJF by 40 and lowers SYJF by 40.
        p.edit();
        p.setValue(QStringLiteral("DXJF"), p.asFloat(QStringLiteral("DXJF")) + v("DXJF"));
        p.setValue(QStringLiteral("SYJF"), p.asFloat(QStringLiteral("SYJF")) - v("DXJF"));
    } else if (is(t, "CZD_ZB")) {
        // A JE of 500 raises three balances by 500 and lowers WLYE by 500.
        addDirect(p, "CARD_CZ", v("JE"));
        addDirect(p, "CARD_YE", v("JE"));
        addDirect(p, "YUSYE", v("JE"));
        addDirect(p, "WLYE", -v("JE"));
    } else if (is(t, "DHD_ZB")) {
        // A zero or negative YJS changes no balance; resetSums applies the same limit, and the two
        // must stay in step.
        if (v("YJS") > 0)
            add(p, "YUFYE", v("YJS"));
    } else if (is(t, "XDD_ZB")) {
        if (v("YJS") > 0)
            add(p, "YUSYE", v("YJS"));
    } else if (is(t, "SKD_ZB")) {
        // With BJ set the whole ZJE goes to one balance. Without it a YSE of 80 and a YFE of 20
        // lower YINSYE by 80 and YUFYE by 20. FKD_ZB below mirrors this with the balances
        // exchanged.
        if (advance) {
            add(p, "YUSYE", v("ZJE"));
        } else {
            subtract(p, "YINSYE", v("YSE"));
            subtract(p, "YUFYE", v("YFE"));
        }
    } else if (is(t, "FKD_ZB")) {
        if (advance) {
            add(p, "YUFYE", v("ZJE"));
        } else {
            subtract(p, "YINFYE", v("YFE"));
            subtract(p, "YUSYE", v("YSE"));
        }
    } else if (is(t, "HXD_ZB")) {
        // LX picks the pair of balances that both fall by ZJE. Values other than 0, 1 and 2 change
        // nothing.
        const int lx = int(num(h, "LX"));
        if (lx == 0) {
            subtract(p, "YUSYE", v("ZJE"));
            subtract(p, "YINSYE", v("ZJE"));
        } else if (lx == 1) {
            subtract(p, "YUFYE", v("ZJE"));
            subtract(p, "YINFYE", v("ZJE"));
        } else if (lx == 2) {
            subtract(p, "YINSYE", v("ZJE"));
            subtract(p, "YINFYE", v("ZJE"));
        }
    } else if (is(t, "SRD_ZB")) {
        // These two kinds take their total from ZJE, not YJS, and resetSums does the same.
        add(p, "YINSYE", v("ZJE") - v("XJS"));
    } else if (is(t, "ZCD_ZB")) {
        add(p, "YINFYE", v("ZJE") - v("XJS"));
    }
}

// The settlement sums of the copied header: (EJS, WJS), or nothing for a kind that keeps them.
bool resetSums(const QString& t, const Dataset& h, double* ejs, double* wjs) {
    // The source's EJS may already contain settlements that arrive here as lines of their own, and
    // settleItem adds those again. So the sums restart from what the bill itself paid: YJS 100 and
    // XJS 30 give EJS 30 and WJS 70, and a received settlement line of 70 then leads to 100 and 0.
    auto v = [&](const char* f) { return num(h, f); };
    if (is(t, "RKD_ZB") || is(t, "THD_ZB") || is(t, "XSD_ZB") || is(t, "XTD_ZB")) {
        *ejs = v("XJS");
        *wjs = v("YJS") - *ejs;
        return true;
    }
    if (is(t, "DHD_ZB") || is(t, "XDD_ZB")) {
        // On false the outputs stay untouched and the header keeps the sums it came with.
        if (v("YJS") <= 0)
            return false;
        *ejs = 0;
        *wjs = v("YJS");
        return true;
    }
    if (is(t, "SKD_ZB") || is(t, "FKD_ZB")) {
        if (!flag(h, "BJ"))
            return false;
        *ejs = 0;
        *wjs = v("ZJE");
        return true;
    }
    if (is(t, "SRD_ZB") || is(t, "ZCD_ZB")) {
        // Without a partner the source's sums are kept.
        if (text(h, "DWBM").isEmpty())
            return false;
        *ejs = v("XJS");
        *wjs = v("ZJE") - *ejs;
        return true;
    }
    return false;
}

// Settles what a received settlement line names, through the fixed list of kinds of its side.
void settleItem(Connection& target, const SettlementSide& side, const QString& partner,
                const ExchangeRows& lines, int r) {
    const QString code = lines.text(r, QStringLiteral("DJLX"));
    const QString number = lines.text(r, QStringLiteral("DJID"));
    const double settled = lines.number(r, QStringLiteral("XJS"));
    // The type is checked before the amount, so a line with an unknown type fails the whole table
    // even when it settles 0.
    const OpenItems::SourceKind* kind = side.source(code);
    if (!kind)
        throw DbError(QStringLiteral("结算单据类型[") + code + QStringLiteral("]无效"));
    if (settled == 0)
        return;
    // An opening item is found by bill number, partner and kind, not by its key. When several
    // lines match, only the one with the highest ID, and within it the highest XH, takes the
    // amount.
    if (kind->isOpening()) {
        const ExchangeRows item = ExchangeRows::read(
            target,
            target.dialect().limit(QStringLiteral("select ID,XH from QCWLD_MX where DJID=? and "
                                                  "DWBM=? and KXLX=? order by ID desc,XH desc"),
                                   1),
            {number, partner, kind->openingKind});
        // No match is not an error: the received line is still stored, and only the settling is
        // skipped.
        if (item.size() == 0)
            return;
        target.run(QStringLiteral("update QCWLD_MX set EJS=coalesce(EJS,0)+?,"
                                  "WJS=coalesce(WJS,0)-? where ID=? and XH=?"),
                   {settled, settled, item.value(0, QStringLiteral("ID")),
                    item.value(0, QStringLiteral("XH"))});
        return;
    }
    requirePlainIdentifier(kind->table);
    // Both sums move by the same amount, so their total stays: EJS 30 and WJS 70 become 80 and 20
    // for a settled 50. The change is relative, and coalesce lets it work on null sums. An ID the
    // target lacks changes no row.
    target.run(QStringLiteral("update %1 set EJS=coalesce(EJS,0)+?,WJS=coalesce(WJS,0)-? "
                              "where ID=?")
                   .arg(kind->table),
               {settled, settled, number});
}

// An account code as bound: empty, never NULL, so an empty code matches an empty one.
QString code(const ExchangeRows& lines, int r, const char* field) {
    const QString v = lines.text(r, QLatin1String(field));
    return v.isNull() ? QStringLiteral("") : v;
}

// Applies one received amortisation line to its deferred line.
void amortise(Connection& target, const ExchangeRows& lines, int r) {
    const QString bill = lines.text(r, QStringLiteral("DJID"));
    const double now = lines.number(r, QStringLiteral("XTX"));
    // The deferred bill's own un-audit and amortisations take the same lock.
    target.lockRow(QStringLiteral("FSD_ZB"), QStringLiteral("ID"), bill);
    // Of the lines with the same three account codes and something left, the one with the lowest
    // XH takes the whole amount; nothing spills over to the next.
    const ExchangeRows line = ExchangeRows::read(
        target,
        target.dialect().limit(QStringLiteral("select XH,DTX,ETX,WTX from FSD_MX where ID=? and "
                                              "coalesce(KM1BM,'')=? and coalesce(KM2BM,'')=? and "
                                              "coalesce(KM3BM,'')=? and WTX>0 order by XH"),
                               1),
        {bill, code(lines, r, "KM1BM"), code(lines, r, "KM2BM"), code(lines, r, "KM3BM")});
    // When no line has anything left, the amortisation line is stored without further effect.
    if (line.size() == 0)
        return;
    const double total = line.number(0, QStringLiteral("DTX"));
    double done = line.number(0, QStringLiteral("ETX"));
    double left = line.number(0, QStringLiteral("WTX"));
    // Keeps ETX from passing DTX: with DTX 100, ETX 90 and WTX 10, an XTX of 15 would make 105, so
    // the line ends at 100 and 0. An XTX of 4 gives 94 and 6.
    if (money(done + now) > money(total)) {
        done = total;
        left = 0;
    } else {
        done = money(done + now);
        left = money(left - now);
    }
    // Finished values are written, not differences, so this relies on the row lock having been
    // taken before the line was read.
    target.run(QStringLiteral("update FSD_MX set ETX=?,WTX=? where ID=? and XH=?"),
               {done, left, bill, line.value(0, QStringLiteral("XH"))});
}

// Collects the stock moves of one table so that they are posted together at the end. stores
// remembers the store of each department, which saves a lookup per line.
struct Moves {
    Connection& target;
    QHash<QString, QString> stores;
    QList<StockMove> list;

    // Mode "JS" out, "ZJ" in, "TZD" the amount out and no quantity.
    void add(const QString& mode, double quantity, double amount, const QString& product,
             const QString& dept) {
        auto it = stores.find(dept);
        if (it == stores.end())
            it = stores.insert(dept, StoreOfDepartment(target, dept));
        StockMove m;
        m.store = it.value();
        m.product = product;
        // Every mode but "ZJ" is out, so "TZD" becomes an outward move of quantity 0 with its full
        // amount.
        m.direction = mode == QLatin1String("ZJ") ? StockMove::In : StockMove::Out;
        m.quantity = mode == QLatin1String("TZD") ? 0 : quantity;
        m.amount = amount;
        m.negative = StockMove::AcceptNegative;
        list << m;
    }
    void addRow(const QString& mode, const ExchangeRows& rows, int r, const char* amount,
                const QString& dept) {
        add(mode, rows.number(r, QStringLiteral("SL")), rows.number(r, QLatin1String(amount)),
            rows.text(r, QStringLiteral("SPBM")), dept);
    }
};

// Applies one line of a newly added header. Stock kinds only queue moves, while settlements and
// amortisations update the target at once, inside the same transaction. A table not named here has
// no line effect.
void lineEffect(const QString& t, const Dataset& h, const ExchangeRows& lines, int r, Moves& moves,
                Connection& target) {
    const QString dept = text(h, "BMBM");
    if (is(t, "RKD_ZB") || is(t, "BYD_ZB") || is(t, "PDD_ZB") || is(t, "CLD_ZB"))
        moves.addRow(QStringLiteral("ZJ"), lines, r, "JE", dept);
    else if (is(t, "THD_ZB") || is(t, "BSD_ZB") || is(t, "ASS_ZB"))
        moves.addRow(QStringLiteral("JS"), lines, r, "JE", dept);
    else if (is(t, "XSD_ZB"))
        moves.addRow(QStringLiteral("JS"), lines, r, "XSCB", dept);
    else if (is(t, "XTD_ZB"))
        moves.addRow(QStringLiteral("ZJ"), lines, r, "XSCB", dept);
    else if (is(t, "TZD_ZB"))
        moves.addRow(QStringLiteral("TZD"), lines, r, "JE", dept);
    else if (is(t, "DBD_ZB")) {
        // One transfer line makes two moves with the same quantity but different amounts: SL 5,
        // DBCB 40 and JE 50 take 5 out of DCBMBM for 40 and bring 5 into DRBMBM for 50.
        moves.addRow(QStringLiteral("JS"), lines, r, "DBCB", text(h, "DCBMBM"));
        moves.addRow(QStringLiteral("ZJ"), lines, r, "JE", text(h, "DRBMBM"));
    } else if (is(t, "SKD_ZB"))
        settleItem(target, SettlementSide::receipt(), text(h, "DWBM"), lines, r);
    else if (is(t, "FKD_ZB"))
        settleItem(target, SettlementSide::payment(), text(h, "DWBM"), lines, r);
    else if (is(t, "HXD_ZB"))
        settleItem(
            target,
            SettlementSide::writeOff(int(num(h, "LX")),
                                     lines.value(r, QStringLiteral("POS")).toInt() == 1 ? 1 : 2),
            text(h, "DWBM"), lines, r);
    else if (is(t, "TXD_ZB"))
        amortise(target, lines, r);
}

// The source rows of a line table of the selected headers, grouped by header ID.
ExchangeRows sourceLines(const Source& s, const QString& header, const QString& lineTable) {
    requirePlainIdentifier(lineTable);
    // A file is read whole; lines whose header is not added are dropped later, when postTableOnce
    // looks them up by ID. From a connected set the lines follow the date and audit state of their
    // header.
    if (s.file)
        return ExchangeRows::read(*s.conn,
                                  QStringLiteral("select * from %1 order by ID").arg(lineTable));
    return ExchangeRows::read(*s.conn,
                              QStringLiteral("select * from %1 where ID in (select ID from %2 "
                                             "where")
                                      .arg(lineTable, header) +
                                  kDateRange + QStringLiteral(")"),
                              rangeBinds(s));
}

// Holds row indexes into rows, not copies, so the rows must keep their order as long as the result
// is used. Keys are trimmed like the header IDs they are matched with.
QHash<QString, QList<int>> byHeader(const ExchangeRows& rows) {
    QHash<QString, QList<int>> out;
    const int id = rows.column(QStringLiteral("ID"));
    for (int r = 0; r < rows.size(); ++r)
        out[rows.rows.at(r).value(id).toString().trimmed()] << r;
    return out;
}

// One attempt at one table, returning the number of headers added. The source is read completely
// before the transaction begins, so locks on the target are not held during that reading.
int postTableOnce(const Source& s, Connection& target, const ExchangeTable& t,
                  const LoginOptions& options) {
    const QString& T = t.TableName;
    Dataset headers(s.conn);
    if (s.file)
        headers.open(QStringLiteral("select * from %1 where SH='T' order by ID").arg(T));
    else
        headers.open(QStringLiteral("select * from %1 where").arg(T) + kDateRange +
                         QStringLiteral(" order by ID"),
                     rangeBinds(s));
    const bool withLines = t.linesTravel() && sourceHas(s, t.lineTable());
    const bool withSettlement = t.settlementTravels() && sourceHas(s, t.settlementTable());
    ExchangeRows lines, settlement;
    if (withLines)
        lines = sourceLines(s, T, t.lineTable());
    if (withSettlement)
        settlement = sourceLines(s, T, t.settlementTable());
    const QHash<QString, QList<int>> linesOf = byHeader(lines);
    const QHash<QString, QList<int>> settlementOf = byHeader(settlement);
    const bool hasPartner = headers.hasField(QStringLiteral("DWBM"));
    // A received deferred line has amortised nothing yet at the receiver: its amortisations
    // arrive as their own bills.
    const bool deferred = is(t.lineTable(), "FSD_MX");
    // A line with DTX 1200, ETX 300 and WTX 900 is stored with ETX 0 and WTX 1200; amortise then
    // works it down as those bills are posted.
    if (deferred && lines.has(QStringLiteral("DTX"))) {
        const int dtx = lines.column(QStringLiteral("DTX"));
        const int etx = lines.column(QStringLiteral("ETX"));
        const int wtx = lines.column(QStringLiteral("WTX"));
        for (QVariantList& row : lines.rows) {
            if (etx >= 0)
                row[etx] = 0;
            if (wtx >= 0)
                row[wtx] = row.at(dtx);
        }
    }

    TransactionScope tx(target);
    // Must come before partners.read, which takes no lock of its own on the embedded engine.
    WriteFirst(target, T);
    ExchangeInsert insertHeader(
        target, T, headers.fieldNames(),
        hasPartner ? QStringList{QStringLiteral("EJS"), QStringLiteral("WJS")} : QStringList{});
    // A negative index means the insert has no such column, and the override is then left out.
    const int ejsColumn = insertHeader.columnOf(QStringLiteral("EJS"));
    const int wjsColumn = insertHeader.columnOf(QStringLiteral("WJS"));
    Partners partners(target);
    Moves moves{target, {}, {}};
    QList<int> newLines, newSettlement;
    QList<QVariantList> values;
    values.reserve(headers.recordCount());
    for (int row = 0; row < headers.recordCount(); ++row) {
        // resetSums reads the current record, so the dataset must stand on the same row that rowOf
        // copies.
        headers.setRecNo(row + 1);
        QHash<int, QVariant> overrides;
        double ejs = 0, wjs = 0;
        if (hasPartner && resetSums(T, headers, &ejs, &wjs)) {
            if (ejsColumn >= 0)
                overrides.insert(ejsColumn, money(ejs));
            if (wjsColumn >= 0)
                overrides.insert(wjsColumn, money(wjs));
        }
        values << insertHeader.values(rowOf(headers, row), overrides);
    }
    // Only the headers this posting added get their effects: one posted before, by this or
    // another workstation, is left as it is.
    const QSet<QString> added = insertHeader.runReturning(values, QStringLiteral("ID"));
    // Only partners of added headers are read and locked. All are fetched in one call before any
    // effect, since separate calls would break the common lock order.
    if (hasPartner) {
        QStringList codes;
        for (int row = 0; row < headers.recordCount(); ++row)
            if (added.contains(headers.valueAt(row, QStringLiteral("ID")).toString().trimmed()))
                codes << headers.valueAt(row, QStringLiteral("DWBM")).toString().trimmed();
        partners.read(codes);
    }
    int count = 0;
    for (int row = 0; row < headers.recordCount(); ++row) {
        headers.setRecNo(row + 1);
        const QString id = headers.asString(QStringLiteral("ID")).trimmed();
        if (!added.contains(id))
            continue;
        ++count;
        // A partner unknown to the target gets no balance change, but the bill, its lines and its
        // stock moves are still posted.
        const QString partner = hasPartner ? text(headers, "DWBM") : QString();
        if (!partner.isEmpty())
            if (Dataset* p = partners.find(partner))
                partnerEffect(T, *p, headers);
        const QString dept = text(headers, "BMBM");
        // In these two kinds the header carries a product of its own, which moves against the
        // lines: CLD_ZB takes the header product out and the line products in, ASS_ZB the reverse.
        if (is(T, "CLD_ZB"))
            moves.add(QStringLiteral("JS"), num(headers, "SL"), num(headers, "JE"),
                      text(headers, "SPBM"), dept);
        else if (is(T, "ASS_ZB"))
            moves.add(QStringLiteral("ZJ"), num(headers, "SL"), num(headers, "JE"),
                      text(headers, "SPBM"), dept);
        for (int r : linesOf.value(id)) {
            newLines << r;
            lineEffect(T, headers, lines, r, moves, target);
        }
        newSettlement += settlementOf.value(id);
    }
    // The rows are only gathered in the loop and appended here in one go, after the changes to
    // other bills.
    if (!newLines.isEmpty())
        lines.appendTo(target, t.lineTable(), newLines);
    if (!newSettlement.isEmpty())
        settlement.appendTo(target, t.settlementTable(), newSettlement);
    if (!moves.list.isEmpty()) {
        // The caller's options are copied, so the permission holds for this one posting.
        LoginOptions received = options;
        received.AllowNegativeStock = true; // the store accepted these documents already
        PostStockLines(target, moves.list, QStringLiteral("上传"), received);
    }
    // The balances go out in the same transaction as the bills, so neither can be stored without
    // the other.
    partners.write();
    tx.commit();
    return count;
}

} // namespace

// Judged by the message text: 40P01 is PostgreSQL's code for a deadlock and 40001 the one for a
// serialization failure. Both mean that the same work may succeed when run again.
bool isRetryable(const QString& reason) {
    return reason.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("could not serialize"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("40P01")) || reason.contains(QLatin1String("40001"));
}

int postTable(const Source& s, Connection& target, const ExchangeTable& t,
              const LoginOptions& options) {
    requirePlainIdentifier(t.TableName);
    // -1 means there was nothing to post from, as against 0 for a table read without new headers.
    if (t.prefix().isEmpty() || !sourceHas(s, t.TableName))
        return -1;
    // The target must list the table in its dictionary, and so must a connected source; a file is
    // judged by its manifest alone.
    if (!listedIn(target, t.TableName) || (!s.file && !listedIn(*s.conn, t.TableName)))
        throw DbError(QStringLiteral("数据字典中没有表") + t.TableName);
    for (int attempt = 1;; ++attempt) {
        try {
            return postTableOnce(s, target, t, options);
        } catch (const DbError& e) {
            // At most three attempts, each reading the source afresh. While a transaction is still
            // open on the target the work cannot start over, so the error goes to the caller, as
            // does one that a repeat would not cure.
            if (attempt >= 3 || target.inTransaction() || !isRetryable(e.text()))
                throw;
        }
    }
}

// Copies whole rows of a table without bill effects and returns the number added. Unlike postTable
// it answers 0 when the source lacks the table.
int postNewRows(const Source& s, Connection& target, const QString& table) {
    requirePlainIdentifier(table);
    if (!sourceHas(s, table))
        return 0;
    const bool cards = is(table, "HY_CARD");
    for (int attempt = 1;; ++attempt) {
        try {
            // These tables are picked by a date of their own, FKRQ for cards and DJRQ otherwise,
            // without the SH test of bills. A file is taken whole.
            ExchangeRows rows =
                s.file ? ExchangeRows::read(*s.conn, QStringLiteral("select * from %1").arg(table))
                       : ExchangeRows::read(*s.conn,
                                            QStringLiteral("select * from %1 where %2 between ? "
                                                           "and ?")
                                                .arg(table, cards ? QStringLiteral("FKRQ")
                                                                  : QStringLiteral("DJRQ")),
                                            rangeBinds(s));
            TransactionScope tx(target);
            WriteFirst(target, QStringLiteral("GG_TB_ZB"));
            ExchangeInsert insert(target, table, rows.columns);
            QList<QVariantList> values;
            for (const QVariantList& row : rows.rows)
                values << insert.values(row);
            const int added = insert.run(values);
            tx.commit();
            return added;
        } catch (const DbError& e) {
            if (attempt >= 3 || target.inTransaction() || !isRetryable(e.text()))
                throw;
        }
    }
}

void post(const Source& source, Connection& target, const QList<ExchangeTable>& tables,
          bool withPartners, const LoginOptions& options, const Log& log) {
    // Both -1 and 0 stay silent, and an empty log function is allowed.
    auto counted = [&](const QString& name, int n) {
        if (n > 0 && log) {
            log(name + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 条"));
            log(QString());
        }
    };
    // The list order matters: settleItem and amortise change rows of other tables, which must have
    // been posted by then, or the update finds nothing.
    for (const ExchangeTable& t : tables) {
        try {
            counted(t.DisplayName, postTable(source, target, t, options));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("上传") + t.DisplayName + QStringLiteral("失败！原因：") +
                          e.text());
        }
    }
    // Partners follow the bills because a new one arrives with the column values of the source.
    // Were it inserted earlier, Partners::find would return it and partnerEffect would add the
    // bills on top of the balances it brought.
    if (!withPartners)
        return;
    try {
        counted(QStringLiteral("往来单位"), postNewRows(source, target, QStringLiteral("BM_WLDW")));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("上传往来单位资料失败！原因：") + e.text());
    }
    try {
        counted(QStringLiteral("会员卡"), postNewRows(source, target, QStringLiteral("HY_CARD")));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("上传会员卡资料失败！原因：") + e.text());
    }
}

} // namespace ExchangePosting
