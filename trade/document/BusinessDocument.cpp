/*
 * Holds one bill in memory as header, lines and settlement lines, and takes it through saving,
 * auditing, un-auditing and deletion in the database. load() or startNew() fills the datasets, and
 * edits stay there until save() writes them in one transaction. audit() and unaudit() work on rows
 * read again under the header's lock, not on the datasets, so edits count only once saved. isNew_
 * tells whether the bill has a stored row yet, and stored_ keeps the header as last stored, the
 * yardstick for edits after an audit. Hooks such as writeBeforeBill() and applyEffects() run
 * inside these transactions.
 */
#include "trade/document/BusinessDocument.h"

#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/StockPosting.h"

#include <algorithm>

namespace {

const QString kID = QStringLiteral("ID");

// Compares to the cent by rounding the difference: 0.1 + 0.2 equals 0.3 here, while 10.00 and
// 10.01 differ.
bool sameMoney(double a, double b) {
    return DecimalRounding::roundHalfAway(a - b, 2) == 0;
}

bool isDateLike(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Values compare as stored: numbers by value, anything else by its stored text; null and empty
// text are the same.
bool sameStored(const QVariant& a, const QVariant& b) {
    // A date put into a datetime column equals the midnight read back from it.
    if (isDateLike(a) && isDateLike(b))
        return a.toDateTime() == b.toDateTime();
    const QString ta = Connection::toDbValue(a).toString();
    const QString tb = Connection::toDbValue(b).toString();
    if (ta == tb)
        return true;
    // Texts that differ may still be one number, as "1.50" and "1.5" are. Both must parse;
    // otherwise the difference in text stands.
    bool okA = false, okB = false;
    const double da = ta.toDouble(&okA);
    const double db = tb.toDouble(&okB);
    return okA && okB && da == db;
}

// Rewrites the rows of a line table for one bill: delete, then the rows in multi-row inserts
// (runs of rows that carry values in the same columns, bounded in rows and bound values).
// Lines are renumbered freely while edited, so updating them in place could collide on (ID, XH).
void rewriteRows(Connection& conn, const QString& table, const QString& billNo, Dataset& rows) {
    // The caller must have a transaction open: if an insert failed after this delete had been
    // committed, the bill would be left without its lines.
    conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ID=?"), {billNo});
    QStringList columns;
    for (const QString& f : rows.fieldNames())
        if (rows.isDataField(f))
            columns << f;
    constexpr int kMaxRows = 500;
    constexpr int kMaxValues = 16000;
    QList<int> shape; // the columns of the run
    QStringList tuples;
    QVariantList binds;
    auto flush = [&] {
        if (tuples.isEmpty())
            return;
        QStringList names;
        for (int c : std::as_const(shape))
            names << columns.at(c);
        conn.write(QStringLiteral("insert into %1(%2) values %3")
                       .arg(table, names.join(QLatin1Char(',')), tuples.join(QLatin1Char(','))),
                   binds);
        tuples.clear();
        binds.clear();
    };
    for (int r = 0; r < rows.recordCount(); ++r) {
        // Null columns are left out of the insert, so the database gives them their column
        // default. Rows with different sets of filled columns therefore cannot share a statement.
        QList<int> present;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.valueAt(r, columns.at(c));
            if (!v.isNull() && v.isValid())
                present << c;
        }
        // The tighter of the two bounds applies: with 40 filled columns 16000 / 40 gives 400 rows,
        // with 10 it gives 1600, which is cut to 500. The inner max avoids a division by zero for
        // a row with no values.
        const qsizetype perStatement =
            std::clamp<qsizetype>(kMaxValues / std::max<qsizetype>(present.size(), 1), 1, kMaxRows);
        // The first row also comes through here, since shape starts empty; flush() then has
        // nothing to write and returns.
        if (present != shape || tuples.size() >= perStatement) {
            flush();
            shape = present;
        }
        // Values are bound in the order of shape, the same order flush() uses for the column
        // names.
        for (int c : std::as_const(present))
            binds << rows.valueAt(r, columns.at(c));
        tuples << QLatin1Char('(') +
                      QStringList(present.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                      QLatin1Char(')');
    }
    // The loop writes a run only when the next one begins, so the last run is still waiting here.
    flush();
}

// Locks the product rows (BM_SP) of the lines in code order. Audits of bills that share a
// product then queue at the first shared one, where they would otherwise take their stock and
// price rows (each in its own line order) crosswise and deadlock on the server.
void lockProducts(Connection& conn, const Dataset& lines) {
    if (conn.holdsWriteLock() || !lines.hasField(QStringLiteral("SPBM")))
        return; // the embedded engine's write lock orders the audits already
    QStringList codes;
    for (int r = 0; r < lines.recordCount(); ++r) {
        const QString code = lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (!code.isEmpty())
            codes << code;
    }
    // Sorting comes before the split into statements, so the codes rise from one statement to the
    // next as well as within each, and every caller takes its locks in the same order.
    codes.sort();
    codes.removeDuplicates();
    constexpr int kPerStatement = 200;
    ForEachBoundRun(codes, kPerStatement, [&conn](const QString& marks, const QVariantList& binds) {
        conn.query(QStringLiteral("select BM from BM_SP where BM in (") + marks +
                       QStringLiteral(") order by BM") + conn.dialect().forUpdate(),
                   binds, [](QSqlQuery& q) {
                       // The rows are fetched only to complete the locking read; their values are
                       // not used.
                       while (q.next()) {
                       }
                   });
    });
}

} // namespace

// Lets code elsewhere take product locks in the same order as changeAudit(). It needs an open
// transaction, since row locks end with it.
void LockLineProducts(Connection& conn, const Dataset& lines) {
    lockProducts(conn, lines);
}

// Falls back to the department's own code when the department is not found or GetStoreCode()
// yields nothing, so a non-empty code never turns into an empty store.
QString StoreOfDepartment(Connection& conn, const QString& deptCode) {
    Dataset row(&conn);
    row.open(QStringLiteral("select BM,FL,LX from BM_BM where BM=?"), {deptCode});
    if (row.isEmpty())
        return deptCode;
    QString store;
    GetStoreCode(store, &row);
    return store.isEmpty() ? deptCode : store;
}

BusinessDocument::BusinessDocument(const QString& kind, Connection& conn, Tables tables)
    : SQL_ZB(&conn), SQL_MX(&conn), SQL_JS(&conn), kind_(kind), conn_(conn),
      settles_(tables == Tables::Settlements || tables == Tables::LinesAndSettlements),
      hasLines_(tables == Tables::Lines || tables == Tables::LinesAndSettlements) {
    // The kind ends up in table names that are joined into SQL text, where a bound value is not
    // possible, so anything but a plain identifier is refused before the first query.
    if (!isPlainIdentifier(kind))
        throw DbError(QStringLiteral("无效的单据类型：") + kind);
}

BusinessDocument::~BusinessDocument() = default;

QString BusinessDocument::actionWord(bool audit) {
    return audit ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

bool BusinessDocument::isOpen() const {
    return SQL_ZB.isOpen() && !SQL_ZB.isEmpty();
}

bool BusinessDocument::isAudited() const {
    return isOpen() && SQL_ZB.asString(QStringLiteral("SH")) == QLatin1String("T");
}

QString BusinessDocument::billNo() const {
    return isOpen() ? SQL_ZB.asString(kID) : QString();
}

BusinessDocument::State BusinessDocument::state() const {
    if (!isOpen())
        return State::NoBill;
    // Tested before the audit flag because a new bill already carries SH = F and would otherwise
    // pass for a saved one.
    if (isNew_)
        return State::New;
    if (!isAudited())
        return State::Saved;
    // A voucher number matters only on an audited bill; one found on an unaudited bill leaves the
    // state at Saved.
    return isBooked(SQL_ZB) ? State::Booked : State::Audited;
}

bool BusinessDocument::isBooked(const Dataset& header) const {
    // Headers without a PZH column count as not booked.
    return header.hasField(QStringLiteral("PZH")) &&
           !header.asString(QStringLiteral("PZH")).trimmed().isEmpty();
}

void BusinessDocument::openFor(const QString& billNo, bool empty) {
    // An empty bill reads its columns only.
    const QString which =
        empty ? QStringLiteral(" where ID=? and 1=0") : QStringLiteral(" where ID=?");
    SQL_ZB.open(QStringLiteral("select * from ") + headerTable() + which, {billNo});
    if (hasLines_)
        SQL_MX.open(QStringLiteral("select * from ") + lineTable() + which +
                        QStringLiteral(" order by XH"),
                    {billNo});
    if (settles_)
        SQL_JS.open(QStringLiteral("select * from ") + settlementTable() + which +
                        QStringLiteral(" order by XH"),
                    {billNo});
}

void BusinessDocument::rememberStored() {
    stored_.clear();
    if (!isOpen())
        return;
    // Keys are upper-cased so that lookups do not depend on how the database spells its column
    // names.
    for (const QString& f : SQL_ZB.fieldNames())
        if (SQL_ZB.isDataField(f))
            stored_.insert(f.toUpper(), SQL_ZB.value(f));
}

void BusinessDocument::markPrinted() {
    const QString dy = QStringLiteral("DY");
    if (!isOpen() || isNew_ || !SQL_ZB.hasField(dy))
        return;
    conn_.exec(QStringLiteral("update ") + headerTable() + QStringLiteral(" set DY='T' where ID=?"),
               {billNo()});
    // The header was just saved, so accepting the row keeps nothing else from being written.
    SQL_ZB.setValue(dy, QStringLiteral("T"));
    SQL_ZB.acceptChanges();
    // Without this, requireAfterAuditOnly() could take DY for a user's edit and refuse the next
    // save of an audited bill.
    stored_.insert(dy, QStringLiteral("T"));
}

bool BusinessDocument::load(const QString& billNo) {
    isNew_ = false;
    {
        // Header, lines and settlement lines as one moment saw them: a bill that another
        // workstation saves or deletes meanwhile is read wholly or not at all.
        TransactionScope read(conn_);
        const QString consistent = conn_.dialect().consistentRead();
        // Asked for only when this scope is the outermost one; inside a caller's transaction the
        // way of reading is left as the caller set it up.
        if (!consistent.isEmpty() && conn_.transactionDepth() == 1)
            conn_.exec(consistent);
        openFor(billNo);
        read.commit();
    }
    rememberStored();
    // False means that no header row was found. The datasets are open even then, with their
    // columns but no header row, and startNew() can build on them.
    return isOpen();
}

bool BusinessDocument::isBlank(const Dataset& rows) {
    // A dataset with no rows can still hold deletions waiting to be written, so emptiness alone is
    // not enough.
    return rows.isOpen() && rows.isEmpty() && !rows.hasPendingChanges();
}

void BusinessDocument::startNew(const QString& billNo) {
    // A new bill owns no stored row: whatever a load found under the number (a bill saved there
    // since it was proposed, lines left without their header) stays out of it, and the save
    // moves the bill to the next free number when the number is taken.
    if (!isBlank(SQL_ZB) || (hasLines_ && !isBlank(SQL_MX)) || (settles_ && !isBlank(SQL_JS)))
        openFor(billNo, true);
    SQL_ZB.append();
    SQL_ZB.setValue(kID, billNo);
    SQL_ZB.setValue(QStringLiteral("ZDR"), OperatorName);
    if (SQL_ZB.hasField(QStringLiteral("JSFSBM")))
        SQL_ZB.setValue(QStringLiteral("JSFSBM"), DefaultSettlementMethod);
    if (SQL_ZB.hasField(QStringLiteral("ZY")))
        SQL_ZB.setValue(QStringLiteral("ZY"), QString());
    if (SQL_ZB.hasField(QStringLiteral("BZ")))
        SQL_ZB.setValue(QStringLiteral("BZ"), QString());
    SQL_ZB.setValue(QStringLiteral("SH"), QStringLiteral("F"));
    // Runs after the common values, so a kind's own defaults replace them where both set a field.
    newBillDefaults(SQL_ZB);
    isNew_ = true;
    stored_.clear();
}

void BusinessDocument::close() {
    SQL_ZB.close();
    SQL_MX.close();
    SQL_JS.close();
    isNew_ = false;
    stored_.clear();
}

int BusinessDocument::normaliseLines() {
    if (!hasLines_)
        return 0;
    if (SQL_MX.state() == Dataset::Edit || SQL_MX.state() == Dataset::Insert)
        SQL_MX.post();
    const QString id = billNo();
    int firstWithoutQty = 0;
    ControlsDisabled walk(SQL_MX);
    const int xh = SQL_MX.fieldIndex(QStringLiteral("XH"));
    const int idColumn = SQL_MX.fieldIndex(kID);
    int position = 0;
    while (position < SQL_MX.recordCount()) {
        if (SQL_MX.valueAt(position, QStringLiteral("SPBM")).toString().isEmpty()) {
            SQL_MX.setRecNo(position + 1);
            SQL_MX.remove();
            // The next line has moved into this position, so position must not advance.
            continue;
        }
        if (firstWithoutQty == 0 && SQL_MX.valueAt(position, QStringLiteral("SL")).toDouble() == 0)
            firstWithoutQty = position + 1;
        // Written only when it differs, here and for the ID below, so that lines already in order
        // gain no pending change; on an audited bill such a change makes save() refuse.
        if (SQL_MX.valueAt(position, xh).toInt() != position + 1)
            SQL_MX.setValueAt(position, xh, position + 1);
        if (SQL_MX.valueAt(position, idColumn).toString() != id)
            SQL_MX.setValueAt(position, idColumn, id);
        ++position;
    }
    SQL_MX.post();
    return firstWithoutQty;
}

// methodRow counts from 0. A negative row, or a column the method list lacks, clears the line's
// field to null so that nothing of an earlier method remains; fields the line itself lacks are
// skipped.
void CopySettlementMethod(Dataset& line, const Dataset& methods, int methodRow) {
    for (const char* f : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "LX"})
        if (line.hasField(QLatin1String(f)))
            line.setValue(QLatin1String(f), methodRow < 0 || !methods.hasField(QLatin1String(f))
                                                ? QVariant()
                                                : methods.valueAt(methodRow, QLatin1String(f)));
}

// Writes the bill's single method and amount into the first settlement line, creating it if there
// is none. Further lines are not touched.
void BusinessDocument::mirrorSettlementMethod(const Dataset& method, double amount) {
    if (SQL_JS.isEmpty())
        SQL_JS.append();
    else
        SQL_JS.first();
    SQL_JS.setValue(kID, billNo());
    SQL_JS.setValue(QStringLiteral("XH"), 1);
    // recNo() counts from 1; a value of 0 becomes -1, which makes CopySettlementMethod() clear the
    // method columns.
    CopySettlementMethod(SQL_JS, method, method.recNo() - 1);
    SQL_JS.setValue(QStringLiteral("JSJE"), amount);
    SQL_JS.post();
}

void BusinessDocument::fillProductColumns(const Dataset& product) {
    const std::pair<const char*, const char*> fromProduct[] = {
        {"SPBM", "BM"},   {"SPMC", "MC"},   {"SX01", "SX01"}, {"SX02", "SX02"},
        {"SX03", "SX03"}, {"SX04", "SX04"}, {"JLDW", "JLDW"}};
    for (const auto& [to, from] : fromProduct)
        SQL_MX.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    SQL_MX.setValue(QStringLiteral("SL"), 1);
}

void BusinessDocument::fillLineFromProduct(const Dataset& product) {
    fillProductColumns(product);
    // With no default rate the line keeps whatever RT it already has.
    if (DefaultTaxRate > 0)
        SQL_MX.setValue(QStringLiteral("RT"), DefaultTaxRate);
    // Cleared so that a line whose product is replaced does not keep the previous product's
    // values.
    SQL_MX.setValue(QStringLiteral("YJ"), QVariant());
    SQL_MX.setValue(QStringLiteral("YJ_HS"), QVariant());
}

BusinessDocument::EntryPrice BusinessDocument::entryPrice(const Dataset& product) const {
    double price = product.asFloat(QStringLiteral("GZJ"));
    // JJ steps in only when GZJ is zero, so a product with GZJ 12 and JJ 10 is entered at 12.
    if (price == 0)
        price = product.asFloat(QStringLiteral("JJ"));
    return {100, PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule, price};
}

void BusinessDocument::setIfChanged(Dataset& ds, const QString& field, double value) {
    // A null field counts as different even from 0, so it gets an explicit zero. An equal value is
    // not written again, which keeps the header free of needless changes.
    if (ds.isNull(field) || ds.asFloat(field) != value)
        ds.setValue(field, value);
}

double BusinessDocument::dueAmount() const {
    return DecimalRounding::money(SQL_ZB.asFloat(QStringLiteral("ZHJ")) -
                                  SQL_ZB.asFloat(QStringLiteral("TJE")));
}

// With ZHJ 100, TJE 5 and XJS 60, YJS becomes 95, WJS 35 and EJS 60. An audited bill is left
// alone: resetting EJS to XJS would wipe out the difference by which isSettled() recognises later
// settlements.
void BusinessDocument::settleHeaderSums() {
    if (!isOpen() || isAudited())
        return;
    const double due = dueAmount();
    const double paid = DecimalRounding::money(SQL_ZB.asFloat(QStringLiteral("XJS")));
    setIfChanged(SQL_ZB, QStringLiteral("YJS"), due);
    setIfChanged(SQL_ZB, QStringLiteral("WJS"), DecimalRounding::money(due - paid));
    setIfChanged(SQL_ZB, QStringLiteral("EJS"), paid);
}

// Throws when an audited bill has been changed beyond the header fields that editableAfterAudit()
// names. Any pending change to lines or settlement lines is refused outright, while header fields
// are compared by value with stored_, so a field edited and then set back passes.
void BusinessDocument::requireAfterAuditOnly() {
    const QString refusal = QStringLiteral("该单已审核通过，不能修改！");
    if (SQL_MX.hasPendingChanges() || (settles_ && SQL_JS.hasPendingChanges()))
        throw DbError(refusal);
    QStringList allowed;
    for (const QString& f : editableAfterAudit())
        allowed << f.toUpper();
    for (const QString& f : SQL_ZB.fieldNames()) {
        if (!SQL_ZB.isDataField(f) || allowed.contains(f.toUpper()))
            continue;
        if (!sameStored(SQL_ZB.value(f), stored_.value(f.toUpper())))
            throw DbError(refusal);
    }
}

// Writes the bill in one transaction. On failure the exception goes on to the caller, a changed
// number is put back and the bill stays open for another attempt; only after the commit does it
// stop being new.
void BusinessDocument::save() {
    if (!isOpen())
        throw DbError(QStringLiteral("没有打开的单据"));
    if (SQL_ZB.state() == Dataset::Edit || SQL_ZB.state() == Dataset::Insert)
        SQL_ZB.post();
    for (Dataset* ds : {&SQL_MX, &SQL_JS})
        if (ds->state() == Dataset::Edit || ds->state() == Dataset::Insert)
            ds->post();
    // What is stored decides, not what the window shows: another workstation may have audited.
    const bool audited =
        !isNew_ && sameStored(stored_.value(QStringLiteral("SH")), QStringLiteral("T"));
    if (audited)
        requireAfterAuditOnly();

    const QString proposed = billNo();
    QString id = proposed;
    // Moves the header and every line in memory to another number. The rows are inserted with the
    // ID they carry, so this must happen before they are written.
    auto renumber = [this](const QString& to) {
        SQL_ZB.setValue(kID, to);
        SQL_ZB.post();
        for (Dataset* ds : {&SQL_MX, &SQL_JS}) {
            if (!ds->isOpen())
                continue;
            for (int r = 0; r < ds->recordCount(); ++r)
                ds->setValueAt(r, ds->fieldIndex(kID), to);
            ds->post();
        }
    };
    try {
        TransactionScope scope(conn_);
        if (isNew_) {
            id = TFormDM::SaveBillNo(numberKind(), proposed, &conn_);
            if (id != proposed)
                renumber(id);
        } else {
            // The lock comes before SH is read, so the status cannot change between the check and
            // the writes that rely on it.
            conn_.lockRow(headerTable(), kID, id);
            const QVariant sh = conn_.scalar(QStringLiteral("select SH from ") + headerTable() +
                                                 QStringLiteral(" where ID=?"),
                                             {id});
            if (!sh.isValid())
                throw DbError(QStringLiteral("该单已被删除！"));
            // Catches a bill that was unaudited when loaded here but has been audited since. One
            // already known to be audited has passed requireAfterAuditOnly() instead.
            if (!audited && sh.toString() == QLatin1String("T"))
                throw DbError(QStringLiteral("该单已审核通过，不能修改！"));
        }
        writeBeforeBill(conn_);
        SQL_ZB.applyUpdates();
        // The stored lines of an audited bill stay as they are: a later un-audit reads them to
        // take back the quantities the audit posted.
        if (!audited) {
            if (hasLines_)
                rewriteRows(conn_, lineTable(), id, SQL_MX);
            if (settles_)
                rewriteRows(conn_, settlementTable(), id, SQL_JS);
        }
        writeWithBill(conn_, id);
        scope.commit();
    } catch (...) {
        // The new number was not saved, so the bill in memory returns to the proposed one and the
        // next attempt starts from there.
        if (id != proposed)
            renumber(proposed);
        throw;
    }
    // rewriteRows() reads the datasets without clearing their pending changes. They are accepted
    // only after the commit, so a failed save still has them to write.
    if (hasLines_)
        SQL_MX.acceptChanges();
    if (settles_)
        SQL_JS.acceptChanges();
    isNew_ = false;
    rememberStored();
}

bool BusinessDocument::isSettled(const Dataset& header) const {
    if (!header.hasField(QStringLiteral("XJS")))
        return false;
    // The bill's own payment sets EJS equal to XJS, so a difference means that something else has
    // settled part of it. XJS 60 with EJS 95 counts as settled; 60 with 60 does not.
    return !sameMoney(header.asFloat(QStringLiteral("EJS")), header.asFloat(QStringLiteral("XJS")));
}

// Gives the first reason that forbids the un-audit, or an empty text when none does. changeAudit()
// passes the header it has just read under the lock, so a voucher or settlement added by another
// workstation is seen.
QString BusinessDocument::unauditRefusal(const Dataset& header) {
    if (isBooked(header))
        return QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！");
    if (isSettled(header))
        return QStringLiteral("该单已有其它相关结算记录，不能取消审核！");
    // The carry-over writes its opening stock and items audited without posting them (the stock
    // and balances they state are already in place): an un-audit would take them out again.
    const QString table = headerTable();
    if ((table == QLatin1String("QCKCD_ZB") || table == QLatin1String("QCWLD_ZB")) &&
        header.hasField(QStringLiteral("ZY")) &&
        header.asString(QStringLiteral("ZY")).startsWith(CarriedOverSummary()))
        return QStringLiteral("该单是年终结转生成的期初单据，不能取消审核！");
    return kindUnauditRefusal(header);
}

void BusinessDocument::audit() {
    changeAudit(true);
}

void BusinessDocument::unaudit() {
    changeAudit(false);
}

// Serves both directions, which differ in the checks and in ctx.audit, by which the posting
// helpers choose their sign. Effects and status are committed together, so an exception on the way
// leaves neither stored.
void BusinessDocument::changeAudit(bool audit) {
    if (!isOpen() || isNew_)
        throw DbError(QStringLiteral("单据还没有保存"));
    const QString id = billNo();
    {
        TransactionScope scope(conn_);
        // The header row's lock orders every save, audit and un-audit of this bill.
        conn_.lockRow(headerTable(), kID, id);
        Dataset header(&conn_);
        header.open(QStringLiteral("select * from ") + headerTable() +
                        QStringLiteral(" where ID=?") + conn_.dialect().forUpdate(),
                    {id});
        if (header.isEmpty())
            throw DbError(QStringLiteral("该单已被删除！"));
        header.setReadUnderLock(true);
        const bool stored = header.asString(QStringLiteral("SH")) == QLatin1String("T");
        // The stored status is tested, not the window's, so two workstations auditing the same
        // bill cannot both post it: the second waits for the lock and is then refused here.
        if (audit && stored)
            throw DbError(QStringLiteral("该单已审核通过！"));
        if (!audit && !stored)
            throw DbError(QStringLiteral("该单还没有审核！"));
        if (!audit) {
            const QString refusal = unauditRefusal(header);
            if (!refusal.isEmpty())
                throw DbError(refusal);
        }
        Dataset lines(&conn_);
        if (hasLines_)
            lines.open(QStringLiteral("select * from ") + lineTable() +
                           QStringLiteral(" where ID=? order by XH"),
                       {id});
        // Must come before applyEffects(), which may take stock and price rows. A kind without
        // lines passes an unopened dataset and locks nothing here.
        lockProducts(conn_, lines);
        PostContext ctx{
            conn_,    header,       lines,     audit, actionWord(audit), TFormDM::options,
            UserCode, OperatorName, ServerDate};
        // SH still has its old value while the effects run; the direction is to be taken from
        // ctx.audit.
        applyEffects(ctx);
        header.edit();
        header.setValue(QStringLiteral("SH"), audit ? QStringLiteral("T") : QStringLiteral("F"));
        // The operator is recorded in both directions, so after an un-audit SHR names whoever
        // withdrew the audit.
        header.setValue(QStringLiteral("SHR"), ctx.operatorName);
        header.applyUpdates();
        scope.commit();
        // The window's header becomes what is now stored, without another read that could fail
        // after the commit.
        for (const QString& f : header.fieldNames())
            if (header.isDataField(f) && SQL_ZB.hasField(f))
                SQL_ZB.setValue(f, header.value(f));
        SQL_ZB.acceptChanges();
    }
    // stored_ must follow at once: the next save() takes the audit status from it.
    rememberStored();
}

void BusinessDocument::remove() {
    if (!isOpen())
        throw DbError(QStringLiteral("没有打开的单据"));
    const QString id = billNo();
    // A bill never saved has no rows to delete, so it is only closed.
    if (!isNew_) {
        TransactionScope scope(conn_);
        conn_.lockRow(headerTable(), kID, id);
        const QVariant sh = conn_.scalar(QStringLiteral("select SH from ") + headerTable() +
                                             QStringLiteral(" where ID=?"),
                                         {id});
        // If another workstation has already deleted the row, the status reads as empty text, the
        // check passes and the deletes find nothing of the header to remove.
        if (sh.toString() == QLatin1String("T"))
            throw DbError(QStringLiteral("该单已审核通过，不能删除！"));
        const QString refusal = kindDeleteRefusal(id);
        if (!refusal.isEmpty())
            throw DbError(refusal);
        // Dependent rows go before the header, and all in one transaction, so a failure part-way
        // leaves the bill whole.
        if (settles_)
            conn_.exec(QStringLiteral("delete from ") + settlementTable() +
                           QStringLiteral(" where ID=?"),
                       {id});
        // A header-only kind may still keep rows of its own in <kind>_MX (the optometry bill's
        // final inspection); a kind without that table has none.
        if (hasLines_ || conn_.tableExists(lineTable()))
            conn_.exec(QStringLiteral("delete from ") + lineTable() + QStringLiteral(" where ID=?"),
                       {id});
        conn_.exec(QStringLiteral("delete from ") + headerTable() + QStringLiteral(" where ID=?"),
                   {id});
        scope.commit();
    }
    close();
}

// Posts the bill's lines to stock, in the direction onAudit for an audit and in the opposite one
// for an un-audit. With onAudit In and SL 5, the audit brings in 5 and the un-audit takes the same
// 5 out, so a kind states only its audit direction.
void BusinessDocument::postLines(PostContext& ctx, StockMove::Direction onAudit,
                                 const QString& amountColumn, StockMove::NegativeStock negative) {
    // All lines move in the one store that belongs to the header's department, so it is looked up
    // once.
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    const StockMove::Direction reverse = onAudit == StockMove::In ? StockMove::Out : StockMove::In;
    LineMoves moves(ctx.lines);
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        const QString product = ctx.lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (product.isEmpty())
            continue;
        moves.add(r, {.store = store,
                      .product = product,
                      .direction = ctx.audit ? onAudit : reverse,
                      .quantity = ctx.lines.valueAt(r, QStringLiteral("SL")).toDouble(),
                      .amount = ctx.lines.valueAt(r, amountColumn).toDouble(),
                      .negative = negative});
    }
    // The moves are only gathered in the loop and handed over together here.
    moves.post(ctx);
}

int BusinessDocument::lineNumber(const Dataset& lines, int row) {
    const int xh =
        lines.hasField(QStringLiteral("XH")) ? lines.valueAt(row, QStringLiteral("XH")).toInt() : 0;
    return xh > 0 ? xh : row + 1;
}

// The caller passes the same amount in both directions: 200 raises the balance field by 200 on
// audit and lowers it by 200 on un-audit. It writes through the posting's own connection, so the
// change belongs to the same transaction as the audit.
void BusinessDocument::adjustPartner(PostContext& ctx, const QString& balanceField, double amount) {
    Dataset partner(&ctx.conn);
    partner.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                 {ctx.header.asString(QStringLiteral("DWBM"))});
    TFormDM::AdjustPartnerBalance(partner, balanceField,
                                  ctx.audit ? TFormDM::AddAmount : TFormDM::SubtractAmount, amount,
                                  TFormDM::ReadAfresh);
    partner.applyUpdates();
}
