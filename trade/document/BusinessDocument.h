#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"
#include "trade/document/StockMove.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The two changes of a stored bill's audit state.
enum class AuditStep { Audit, Unaudit };

// Why a check refuses a bill: an empty field, named by its caption (the window asks for it with
// CheckFilled and puts the focus there), or a message to show; neither when the bill may go on.
struct BillRefusal {
    QString field;
    QString message;

    static BillRefusal emptyField(const QString& caption) { return {caption, {}}; }
    static BillRefusal because(const QString& message) { return {{}, message}; }
    explicit operator bool() const { return !field.isEmpty() || !message.isEmpty(); }
    bool operator==(const BillRefusal&) const = default;
};

// A refusal of one line of a bill inside its transaction: the text, and the line's number XH,
// which the window makes current before it shows why.
class LineRefusal : public DbError {
public:
    LineRefusal(const QString& text, int line) : DbError(text), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The business document ("单据"): a header row of <kind>_ZB, its lines <kind>_MX (XH = 1..n) and,
// for kinds that settle money, its settlement lines <kind>_JS, all keyed by the bill number ID.
// Every bill kind is a subclass that declares its defaults, what stays editable after audit,
// its un-audit refusals and the effects of its audit; the cycle itself lives here, once.
//
// States and transitions:
//
//   No bill --startNew--> New --save--> Saved --audit--> Audited --PZH written--> Booked
//     ^                    |              |   ^             |   ^                   |
//     +--- close ----------+   remove ----+   +-- unaudit --+   +--- PZH cleared ---+
//          (nothing written)  (to No bill)
//   load() of a stored number enters Saved, Audited or Booked by what is stored; close() from
//   any state returns to No bill. Audit and un-audit change the stored bill only.
//
//   No bill   nothing open.
//   New       a header appended in memory; nothing is stored and no serial is taken.
//   Saved     stored with SH = "F"; edited freely; save rewrites it.
//   Audited   SH = "T": its effects are applied. Only the kind's after-audit columns (the
//             order's ZZ) may change and be saved; lines and settlement lines never.
//   Booked    audited with a voucher number PZH; un-audit refuses until the ledger clears PZH.
//
// Invariants every kind keeps:
//   - SH = "T" exactly while the bill's effects are applied: each save, audit, un-audit and
//     delete is one transaction that applies (or reverses) all of them or, on any error, none.
//   - The first save takes the bill's serial inside its transaction (TFormDM::SaveBillNo); a new
//     bill that is never saved takes none. A number is only proposed until then: the save moves
//     a bill whose number another workstation took to the next free one, under the serial row's
//     lock, with only its own lines and settlement lines.
//   - A new bill starts with no lines and no settlement lines; a load reads header, lines and
//     settlement lines of its number in one consistent read.
//   - Stock rows (KC_KCDTB, one per store and product) change only through PostStockLine (or
//     PostStockLines, the same rule for many lines at once), lines last to first, posted to the
//     store of the bill's department (a section posts to its parent); CBJJ = KCJE / KCSL rounded to
//     PriceDecimals while KCSL > 0, else kept. Un-audit posts the stored line amounts the opposite
//     way; cost is recomputed, not restored.
//   - Partner balances change only through TFormDM::AdjustPartnerBalance on the bill's own
//     partner row, read afresh under a row lock inside the transaction; WLYE follows.
//   - Lines are stored numbered 1..n without gaps; a line without a product is never stored.
//   - No question is asked while a transaction is open: questions come before it, and checks
//     inside it refuse with DbError, whose text the window shows after "原因：".
class BusinessDocument {
public:
    // The number XH of a row of lines (its place when the table has none), as a LineRefusal
    // names it.
    static int lineNumber(const Dataset& lines, int row);

    enum class State { NoBill, New, Saved, Audited, Booked };
    // The tables a kind keeps beside its header: lines <kind>_MX, settlement lines <kind>_JS.
    // A kind without lines keeps SQL_MX closed, and its delete still removes the <kind>_MX rows
    // of the bill.
    enum class Tables { HeaderOnly, Lines, Settlements, LinesAndSettlements };

    // kind: the bill code ("DHD").
    BusinessDocument(const QString& kind, Connection& conn,
                     Tables tables = Tables::LinesAndSettlements);
    virtual ~BusinessDocument();
    BusinessDocument(const BusinessDocument&) = delete;
    BusinessDocument& operator=(const BusinessDocument&) = delete;

    const QString& kind() const { return kind_; }
    // The key the bill's numbers are drawn and committed under: the kind, unless the kind
    // shares another kind's serial (the assembly bill numbers under "ZZD").
    virtual QString numberKind() const { return kind_; }
    QString headerTable() const { return kind_ + QStringLiteral("_ZB"); }
    QString lineTable() const { return kind_ + QStringLiteral("_MX"); }
    QString settlementTable() const { return kind_ + QStringLiteral("_JS"); }
    bool settles() const { return settles_; }
    bool hasLines() const { return hasLines_; }
    Connection& connection() { return conn_; }

    // Header, lines and settlement lines of the open bill, batch-edited: nothing reaches the
    // database before save().
    Dataset SQL_ZB;
    Dataset SQL_MX;
    Dataset SQL_JS;

    State state() const;
    bool isOpen() const;
    bool isNew() const { return isOpen() && isNew_; }
    bool isAudited() const;
    QString billNo() const;

    // Opens the bill with that number: true when its header exists. Header, lines and
    // settlement lines are read in one transaction that sees one moment of the database.
    bool load(const QString& billNo);
    // Starts a new bill under billNo (ID, ZDR = OperatorName, JSFSBM, ZY and BZ empty,
    // SH = "F", then the kind's defaults) with no lines and no settlement lines, whatever is
    // open or stored under the number; nothing is read or reserved for it but the columns.
    void startNew(const QString& billNo);
    void close();

    // Writes header, lines and settlement lines in one transaction; a new bill first takes its
    // number (TFormDM::SaveBillNo), which may move it to the next free serial. On an audited
    // bill only the kind's after-audit columns may have changed, else DbError. Throws DbError;
    // then nothing is written and the edits stay pending.
    virtual void save();
    // The first reason the bill may not be un-audited (booked, settled, the kind's own), or "".
    QString unauditRefusal(const Dataset& header);
    // The summary that marks the opening documents the year-end carry-over writes.
    static QString CarriedOverSummary() { return QStringLiteral("年初结转"); }
    // Audit or un-audit of the stored bill in one transaction: the header is locked and read
    // again, the state and the refusals checked on what is stored, the kind's effects applied,
    // SH and SHR written. On success the open header takes the values written (lines and
    // settlement lines are not read again: neither changes). Throws DbError with the reason;
    // then nothing has changed, in the database or in the datasets.
    void audit();
    void unaudit();
    // Deletes settlement lines, lines and header of an unaudited stored bill in one transaction
    // and closes it. Throws DbError (also when the bill is audited).
    void remove();
    // Marks the stored bill printed (DY = "T") on kinds whose header has DY, audited or not:
    // printing does not edit the bill. Throws DbError.
    void markPrinted();

    // Drops the lines without a product, numbers the others 1..n and gives them the bill's ID.
    // Returns the position (from 1) of the first remaining line whose SL is 0, else 0.
    int normaliseLines();
    // The single settlement line (XH 1) mirrors the current BM_JSFS row with amount in JSJE;
    // appended when there is none.
    void mirrorSettlementMethod(const Dataset& method, double amount);

    // A line entered from a product row of the window's look-up. fillLineFromProduct fills the
    // current line (in edit): code, name, attributes SX01..SX04 and unit of the product, SL 1,
    // the default tax rate and no original price; a kind adds its own columns. entryPrice is
    // what the line starts at: the discount, and in the purchase price column the tracked price
    // GZJ, else the purchase price JJ. The sales kinds price their lines by their own rules.
    virtual void fillLineFromProduct(const Dataset& product);
    struct EntryPrice {
        double discount;
        QString column;
        double price;
    };
    virtual EntryPrice entryPrice(const Dataset& product) const;

    // The header columns the kind lets change after audit (the order's ZZ).
    virtual QStringList editableAfterAudit() const { return {}; }
    // The action word of audit and un-audit in messages.
    static QString actionWord(bool audit);

    // Inside the audit transaction: the connection, the header read under lock (edit it; it is
    // written after the effects), the stored lines ordered by XH, the direction and its word in
    // messages; and the login the posting runs for, as it stood when the posting began. Posting
    // code reads the options, the operator and the day here, not from the data module.
    struct PostContext {
        Connection& conn;
        Dataset& header;
        Dataset& lines;
        bool audit;
        QString action;
        LoginOptions options;
        QString operatorCode; // UserCode
        QString operatorName; // OperatorName, written as SHR
        QDate date;           // ServerDate
    };

protected:
    // A number column of ds set to value unless it holds that number already (a null counts as
    // different): a recomputed total that did not change neither edits the row nor runs the
    // field handlers again.
    static void setIfChanged(Dataset& ds, const QString& field, double value);
    // The amount due: ZHJ less the reduction TJE, in money's two places.
    double dueAmount() const;
    // The header's settlement sums after ZHJ, TJE or XJS changed: YJS the amount due, EJS the
    // paid XJS, WJS the rest; nothing on a closed or audited bill.
    void settleHeaderSums();

    // Header defaults of a new bill beyond the common ones.
    virtual void newBillDefaults(Dataset& header) { Q_UNUSED(header); }
    // Booked: a voucher number stands in the header's PZH. The voucher itself keeps its own
    // number there and is never booked.
    virtual bool isBooked(const Dataset& header) const;
    // Settled: later settlements exist (kinds with XJS: EJS <> XJS).
    virtual bool isSettled(const Dataset& header) const;
    // The kind's own un-audit refusal (after booked and settled), "" for none.
    virtual QString kindUnauditRefusal(const Dataset& header) {
        Q_UNUSED(header);
        return {};
    }
    // The kind's own refusal to delete the stored bill, checked inside the delete, "" for none.
    virtual QString kindDeleteRefusal(const QString& billNo) {
        Q_UNUSED(billNo);
        return {};
    }
    // The effects of audit or un-audit (stock, prices, balances, source bills).
    virtual void applyEffects(PostContext& ctx) { Q_UNUSED(ctx); }
    // Rows the kind writes with the bill, inside the saving transaction before the header.
    virtual void writeBeforeBill(Connection& conn) { Q_UNUSED(conn); }
    // Rows of other tables a save writes with the bill, inside its transaction after the lines.
    virtual void writeWithBill(Connection& conn, const QString& billNo) {
        Q_UNUSED(conn);
        Q_UNUSED(billNo);
    }
    // The product's code, name, attributes SX01..SX04 and unit into the current line, SL 1.
    void fillProductColumns(const Dataset& product);

    // Effects shared by the kinds. Each line of ctx.lines, last to first, posted to the store of
    // the header's department with the line's SL and amountColumn: in the direction onAudit on
    // audit and the opposite way on un-audit.
    // A refused line throws LineRefusal naming it.
    void postLines(PostContext& ctx, StockMove::Direction onAudit, const QString& amountColumn,
                   StockMove::NegativeStock negative = StockMove::RefuseNegative);
    // Adds (audit) or subtracts (un-audit) amount to a balance column of the header's partner
    // DWBM, read afresh under lock, and writes the row.
    void adjustPartner(PostContext& ctx, const QString& balanceField, double amount);

private:
    void changeAudit(bool audit);
    // The datasets of billNo; empty: its columns only.
    void openFor(const QString& billNo, bool empty = false);
    static bool isBlank(const Dataset& rows);
    void rememberStored();
    void requireAfterAuditOnly();

    QString kind_;
    Connection& conn_;
    bool settles_;
    bool hasLines_;
    bool isNew_ = false;
    QVariantMap stored_; // header values as last read or written
};

// Locks the product rows (BM_SP) of the lines in code order, as an audit does before it posts:
// postings outside an audit that share products with it queue instead of deadlocking.
void LockLineProducts(Connection& conn, const Dataset& lines);

// The store that holds the stock of a department: a section ("科室") gives its parent.
QString StoreOfDepartment(Connection& conn, const QString& deptCode);

// Copies a BM_JSFS row into the current settlement line: BM, MC, the account path and the
// method's kind LX, which the shift handover and the settlement checks read from the line.
void CopySettlementMethod(Dataset& line, const Dataset& methods, int methodRow);
