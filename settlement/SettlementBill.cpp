/*
 * Takes a receipt or a payment from listing open items through allocation and checks to its
 * posting, with side_ supplying the columns, captions and balances that differ. loadOpenItems
 * fills the lines, allocate spreads ZJE over their XJS, and calcTotals sums these into duePart_,
 * advancePart_ and allocated_. amountChanged, reductionChanged and checkAmounts weigh ZJE and TJE
 * against allocated_, so calcTotals has to run after a change of the lines and before them. A bill
 * with BJ = "T" is itself an advance: it settles no lines and keeps its own open amount in WJS.
 * applyEffects finally moves the sources and the partner's balances, in either direction.
 */
#include "settlement/SettlementBill.h"

#include "settlement/BillLines.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

using DecimalRounding::money;

namespace {

const QString kXJS = QStringLiteral("XJS");
const QString kWJS = QStringLiteral("WJS");
const QString kZJE = QStringLiteral("ZJE");
const QString kTJE = QStringLiteral("TJE");

// Leaves an edit or insert already under way as it is, so callers need not know the state of the
// dataset.
void editRow(Dataset& ds) {
    if (ds.state() == Dataset::Browse)
        ds.edit();
}

// A sum of money above another by more than a cent, compared in cents.
bool aboveByMoreThanACent(double a, double b) {
    // The tiny slack keeps a difference of exactly one cent from counting as more through its
    // binary form: 100.01 against 100.00 is not above, 100.02 is.
    return money(a - b) > 0.01 + 1e-9;
}

} // namespace

SettlementBill::SettlementBill(const OpenItems::SettlementSide& side, Connection& conn)
    : BusinessDocument(side.kind, conn, Tables::LinesAndSettlements), side_(side) {}

std::unique_ptr<SettlementBill> SettlementBill::receipt(Connection& conn) {
    return std::make_unique<SettlementBill>(OpenItems::SettlementSide::receipt(), conn);
}

std::unique_ptr<SettlementBill> SettlementBill::payment(Connection& conn) {
    return std::make_unique<SettlementBill>(OpenItems::SettlementSide::payment(), conn);
}

bool SettlementBill::isAdvance() const {
    return isOpen() && SQL_ZB.asString(QStringLiteral("BJ")) == QLatin1String("T");
}

void SettlementBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("BJ"), QStringLiteral("F"));
    // Nothing is allocated on a bill without lines, whatever the bill before held.
    duePart_ = advancePart_ = allocated_ = 0;
}

// With resetAmount the lines lead: ZJE becomes their sum and TJE is emptied. Without it, both keep
// what they hold. Due lines of 100 and 50 and an advance line of 30 give duePart_ 150,
// advancePart_ 30 and, on a reset, ZJE 180.
void SettlementBill::calcTotals(bool resetAmount) {
    duePart_ = advancePart_ = 0;
    if (!isOpen())
        return;
    if (SQL_MX.state() != Dataset::Browse && SQL_MX.isOpen())
        SQL_MX.post();
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        const double x = SQL_MX.valueAt(r, kXJS).toDouble();
        if (side_.isAdvanceLine(SQL_MX.valueAt(r, QStringLiteral("DJLX")).toString()))
            advancePart_ += x;
        else
            duePart_ += x;
    }
    allocated_ = duePart_ + advancePart_;
    // An audited bill still gets its three sums, but its header is not written.
    if (isAudited())
        return;
    setIfChanged(SQL_ZB, side_.dueColumn, TFormDM::RoundAmount(side_.dueCaption, duePart_));
    setIfChanged(SQL_ZB, side_.advanceColumn,
                 TFormDM::RoundAmount(side_.advanceCaption, advancePart_));
    if (!resetAmount)
        return;
    // Once ZJE equals the whole allocation there is no difference left for a reduction to cover.
    if (!SQL_ZB.isNull(kTJE))
        SQL_ZB.setValue(kTJE, QVariant());
    setIfChanged(SQL_ZB, kZJE, money(allocated_));
    mirrorAmount();
}

// Copies ZJE to the first settlement row, and does nothing when there is none. The row is put in
// edit only when its amount differs; an empty JSJE is tested separately so that it is filled even
// when ZJE is 0.
void SettlementBill::mirrorAmount() {
    if (SQL_JS.isEmpty())
        return;
    SQL_JS.first();
    const double amount = SQL_ZB.asFloat(kZJE);
    if (SQL_JS.isNull(QStringLiteral("JSJE")) || SQL_JS.asFloat(QStringLiteral("JSJE")) != amount) {
        editRow(SQL_JS);
        SQL_JS.setValue(QStringLiteral("JSJE"), SQL_ZB.value(kZJE));
        SQL_JS.post();
    }
}

void SettlementBill::loadOpenItems(const QString& dept, bool onBehalf, const QDate& billDate) {
    allocated_ = 0;
    if (!isOpen() || isAudited())
        return;
    // The old lines go before the conditions below are tested, so an advance bill, or one lacking
    // partner or department, ends up without lines.
    BillLines::removeAll(SQL_MX);
    const QString partner = SQL_ZB.asString(QStringLiteral("DWBM"));
    if (isAdvance() || partner.isEmpty() || dept.isEmpty())
        return;
    // Collection on behalf passes an empty department and so lists all of them, though a
    // department must have been given to get this far.
    const QList<OpenItems::Item> items =
        OpenItems::list(connection(), side_, partner, onBehalf ? QString() : dept,
                        OpenItems::startDate(connection(), billDate));
    const QString id = billNo();
    ControlsDisabled walk(SQL_MX);
    for (const OpenItems::Item& i : items) {
        OpenItems::appendLine(SQL_MX, id, i);
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
}

// Spreads ZJE over the lines in their order: 120 over open amounts of 100 and 50 gives XJS 100 and
// 20. Advance bills are passed over, as they settle no lines.
void SettlementBill::allocate() {
    if (!isOpen() || isAudited() || isAdvance())
        return;
    // Pending edits of header and lines are posted first, because the amounts are read from both
    // below.
    if (SQL_ZB.state() != Dataset::Browse)
        SQL_ZB.post();
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    QList<double> open, held;
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        open << SQL_MX.valueAt(r, kWJS).toDouble();
        held << SQL_MX.valueAt(r, kXJS).toDouble();
    }
    const QVariant amount = SQL_ZB.value(kZJE);
    double rest = 0;
    const QList<double> given = OpenItems::allocate(amount.toDouble(), open, held, &rest);
    const int column = SQL_MX.fieldIndex(kXJS);
    {
        ControlsDisabled walk(SQL_MX);
        for (int r = 0; r < given.size(); ++r) {
            const QVariant was = SQL_MX.valueAt(r, column);
            // Unchanged lines are not written. An empty XJS is told apart from 0, so a line that
            // is given nothing holds an explicit 0.
            if (was.isNull() || was.toDouble() != given.at(r))
                SQL_MX.setValueAt(r, column, given.at(r));
        }
        SQL_MX.post();
    }
    // Brings allocated_ in line with the new XJS, which the later amount checks compare with.
    calcTotals();
}

// On an advance bill the whole amount becomes open again. Otherwise the shortfall against the
// lines becomes the reduction: 100 allocated and 98 entered give TJE 2. TJE stays untouched when
// reductions are not allowed or the allocated sum is not positive.
void SettlementBill::amountChanged() {
    if (!isOpen() || isAudited())
        return;
    const double amount = SQL_ZB.asFloat(kZJE);
    mirrorAmount();
    if (isAdvance()) {
        SQL_ZB.setValue(QStringLiteral("EJS"), QVariant());
        setIfChanged(SQL_ZB, kWJS, amount);
    } else if (reductionAllowed && allocated_ > 0) {
        setIfChanged(SQL_ZB, kTJE, money(allocated_ - amount));
    }
}

// The reverse of amountChanged: with 100 allocated, a TJE of 2 sets ZJE to 98, and the settlement
// row follows.
void SettlementBill::reductionChanged() {
    if (!isOpen() || isAudited() || isAdvance())
        return;
    setIfChanged(SQL_ZB, kZJE, money(allocated_ - SQL_ZB.asFloat(kTJE)));
    mirrorAmount();
}

// An advance starts with its full ZJE open in WJS; a normal bill has neither WJS nor EJS. The
// lines are not touched here, but loadOpenItems clears them when called on an advance.
void SettlementBill::setAdvance(bool advance) {
    if (!isOpen() || isAudited())
        return;
    editRow(SQL_ZB);
    SQL_ZB.setValue(QStringLiteral("BJ"), advance ? QStringLiteral("T") : QStringLiteral("F"));
    SQL_ZB.setValue(QStringLiteral("EJS"), QVariant());
    if (advance) {
        SQL_ZB.setValue(kTJE, QVariant());
        SQL_ZB.setValue(kWJS, SQL_ZB.value(kZJE));
        SQL_ZB.setValue(QStringLiteral("ZY"), side_.switchedAdvance);
    } else {
        SQL_ZB.setValue(kWJS, QVariant());
        SQL_ZB.setValue(QStringLiteral("ZY"), side_.switchedNormal);
    }
}

void SettlementBill::chooseMethod(const Dataset& method) {
    SQL_ZB.setValue(QStringLiteral("JSFSBM"), method.value(QStringLiteral("BM")));
    SQL_ZB.setValue(QStringLiteral("JSFSMC"), method.value(QStringLiteral("MC")));
    mirrorSettlementMethod(method, SQL_ZB.asFloat(kZJE));
}

void SettlementBill::prepareSave() {
    if (!isOpen() || isAudited())
        return;
    editRow(SQL_ZB);
    if (isAdvance()) {
        SQL_ZB.setValue(kTJE, 0);
        SQL_ZB.setValue(QStringLiteral("EJS"), QVariant());
        // WJS equal to ZJE is how isSettled recognises an advance of which nothing has been used,
        // so the two are aligned before saving.
        setIfChanged(SQL_ZB, kWJS, SQL_ZB.asFloat(kZJE));
    } else {
        SQL_ZB.setValue(QStringLiteral("EJS"), QVariant());
        SQL_ZB.setValue(kWJS, QVariant());
    }
    SQL_ZB.post();
}

// Relies on allocated_ being current. With 100 allocated, an amount of 95 passes with a reduction
// of 5 but is refused with 3, as 2 would stay uncovered. An amount of 0 passes when the reduction
// alone covers the allocation. For an advance bill the first test is the only one.
BillRefusal SettlementBill::checkAmounts() const {
    const double amount = SQL_ZB.asFloat(kZJE);
    const double reduction = SQL_ZB.asFloat(kTJE);
    const QString named = QLatin1Char('[') + side_.amountCaption + QLatin1Char(']');
    if (money(amount) == 0 && money(reduction) == 0)
        return BillRefusal::because(
            QStringLiteral("还没有填写") + named +
            (isAdvance() ? QStringLiteral("呢！") : QStringLiteral("或[调减]呢！")));
    if (isAdvance())
        return {};
    const QString total = QLatin1Char('[') + side_.totalCaption + QLatin1Char(']');
    if (aboveByMoreThanACent(amount, allocated_))
        return BillRefusal::because(named + QStringLiteral("不能大于") + total +
                                    QStringLiteral("！"));
    // Without the reduction right the allocation is lowered instead: no reduction is granted.
    if (aboveByMoreThanACent(allocated_, amount + reduction))
        return BillRefusal::because(named + QStringLiteral("+[调减]不能小于") + total +
                                    QStringLiteral("！"));
    return {};
}

// Returns the first line, counted from 1, whose XJS breaks the amount rule, or 0 when all fit.
// With 80 open, 90 is refused; with -50 open, -20 fits. Lines ahead of a refused one have already
// been renumbered.
int SettlementBill::checkLines() {
    if (isAdvance() || isAudited())
        return 0;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const QString id = billNo();
    ControlsDisabled walk(SQL_MX);
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        if (!OpenItems::amountFits(SQL_MX.valueAt(r, kXJS).toDouble(),
                                   SQL_MX.valueAt(r, kWJS).toDouble()))
            return r + 1;
        BillLines::number(SQL_MX, r, r + 1, id);
    }
    SQL_MX.post();
    return 0;
}

void SettlementBill::dropUnallocatedLines() {
    if (isAudited())
        return;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    ControlsDisabled walk(SQL_MX);
    const int xh = SQL_MX.fieldIndex(QStringLiteral("XH"));
    int r = 0;
    while (r < SQL_MX.recordCount()) {
        // The rounded amount decides, so a remainder too small to make a cent counts as nothing
        // allocated. After a removal the index stays, since the next line moves into its place;
        // XJS of 100, 0 and 50 leaves two lines, the last renumbered 2.
        if (money(SQL_MX.valueAt(r, kXJS).toDouble()) == 0) {
            SQL_MX.setRecNo(r + 1);
            SQL_MX.remove();
            continue;
        }
        if (SQL_MX.valueAt(r, xh).toInt() != r + 1)
            SQL_MX.setValueAt(r, xh, r + 1);
        ++r;
    }
    SQL_MX.post();
}

void SettlementBill::setSummary() {
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB,
                                    (isAdvance() ? side_.summaryAdvance : side_.summaryNormal) +
                                        SQL_ZB.asString(QStringLiteral("DWMC")));
}

bool SettlementBill::isSettled(const Dataset& header) const {
    // An advance is settled once any other bill has taken part of it, compared in cents.
    return header.asString(QStringLiteral("BJ")) == QLatin1String("T") &&
           money(header.asFloat(kWJS)) != money(header.asFloat(kZJE));
}

void SettlementBill::applyEffects(PostContext& ctx) {
    const QString partner = ctx.header.asString(QStringLiteral("DWBM"));
    // Settling lowers the partner's balances, so audit subtracts and un-audit adds. The advance
    // branch below runs the other way, because such a bill raises a balance.
    const auto change = ctx.audit ? TFormDM::SubtractAmount : TFormDM::AddAmount;
    Dataset row(&ctx.conn);
    row.open(QStringLiteral("select * from BM_WLDW where BM=?"), {partner});
    if (ctx.header.asString(QStringLiteral("BJ")) == QLatin1String("T")) {
        TFormDM::AdjustPartnerBalance(row, side_.ownAdvanceBalance,
                                      ctx.audit ? TFormDM::AddAmount : TFormDM::SubtractAmount,
                                      ctx.header.asFloat(kZJE), TFormDM::ReadAfresh);
        if (row.isEmpty())
            throw DbError(QStringLiteral("往来单位(") + partner + QStringLiteral(")不存在！"));
        row.applyUpdates();
        return;
    }
    // One entry per line, in line order and with duplicates kept, since the settling loop below
    // looks its source up by the line's index.
    QList<QPair<QString, QString>> sources;
    double due = 0, advance = 0;
    for (int r = 0; r < ctx.lines.recordCount(); ++r) {
        const QString code = ctx.lines.valueAt(r, QStringLiteral("DJLX")).toString();
        sources << qMakePair(code, ctx.lines.valueAt(r, QStringLiteral("DJID")).toString());
        const double x = ctx.lines.valueAt(r, kXJS).toDouble();
        (side_.isAdvanceLine(code) ? advance : due) += x;
    }
    // All sources are locked before the first is settled; the loop below runs from the last line
    // to the first and would not by itself keep to one common order.
    OpenItems::lockSources(ctx.conn, side_, sources, partner);
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        try {
            OpenItems::settle(ctx.conn, side_, sources.at(r).first, sources.at(r).second, partner,
                              ctx.lines.valueAt(r, kXJS).toDouble(), ctx.audit);
        } catch (const LineRefusal&) {
            // This handler stands before the one for DbError so that a refusal already tied to a
            // line goes on unchanged.
            throw;
        } catch (const DbError& e) {
            // A plain refusal of the source is given the number of its line, so the caller can
            // tell which line was at fault.
            throw LineRefusal(e.text(), lineNumber(ctx.lines, r));
        }
    }
    // The partner is read again after the sources are settled, and the balances below start from
    // this reading instead of the one made at the top.
    TFormDM::ReadPartnerLocked(row);
    if (row.isEmpty())
        throw DbError(QStringLiteral("往来单位(") + partner + QStringLiteral(")不存在！"));
    // The balances move by the sums of XJS, not by ZJE, so a reduction clears debt as well: 100
    // allocated, paid with 98 and a TJE of 2, lowers the balance by 100. Both changes are gathered
    // in the open row and written by the single applyUpdates.
    TFormDM::AdjustPartnerBalance(row, side_.dueBalance, change, due, TFormDM::KeepOpen);
    TFormDM::AdjustPartnerBalance(row, side_.advanceBalance, change, advance, TFormDM::KeepOpen);
    row.applyUpdates();
}
