/*
 * Lists one partner's open items on two sides, spreads write-off amounts over them and posts the
 * result. The header's LX and the line rows, split by POS, are the shared state: each step reads
 * them afresh, so nothing is cached between calls. loadSides fills the rows, typeAmount or the
 * allocate methods set XJS, then checkLines drops and numbers rows and checkTotals compares the
 * sides. applyEffects works from the posting context instead of the open datasets and runs the
 * same path for audit and un-audit, with ctx.audit choosing the direction.
 */
#include "settlement/WriteOffBill.h"

#include "settlement/BillLines.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <cmath>

using DecimalRounding::money;

namespace {

const QString kXJS = QStringLiteral("XJS");
const QString kWJS = QStringLiteral("WJS");
const QString kPOS = QStringLiteral("POS");

// The two balances a write-off kind lowers by the first total; none for kinds 3 and 4.
QStringList balancesOf(int kind) {
    switch (kind) {
    case 0:
        return {QStringLiteral("YUSYE"), QStringLiteral("YINSYE")};
    case 1:
        return {QStringLiteral("YUFYE"), QStringLiteral("YINFYE")};
    case 2:
        return {QStringLiteral("YINSYE"), QStringLiteral("YINFYE")};
    default:
        return {};
    }
}

// Kinds 3 and 4 offset positive items against negative ones of the same kind.
bool offsetsSigns(int kind) {
    return kind == 3 || kind == 4;
}

} // namespace

WriteOffBill::WriteOffBill(Connection& conn)
    : BusinessDocument(QStringLiteral("HXD"), conn, Tables::Lines) {}

const QStringList& WriteOffBill::kindCaptions() {
    static const QStringList captions{QStringLiteral("预收冲应收"), QStringLiteral("预付冲应付"),
                                      QStringLiteral("应收冲应付"), QStringLiteral("应收冲应收"),
                                      QStringLiteral("应付冲应付")};
    return captions;
}

QString WriteOffBill::unbalancedText() {
    return QStringLiteral("[本次核销金额]不平！");
}

QString WriteOffBill::emptyText() {
    return QStringLiteral("还没有填写[本次核销金额]呢！");
}

// LX is stored as text; text that is no number reads as 0, 7 becomes 4 and -1 becomes 0. The
// result therefore stays a valid index for kindCaptions() and a valid kind for side().
int WriteOffBill::writeOffKind() const {
    if (!isOpen())
        return 0;
    return std::clamp(SQL_ZB.asString(QStringLiteral("LX")).toInt(), 0, 4);
}

void WriteOffBill::setWriteOffKind(int kind) {
    if (!isOpen() || isAudited())
        return;
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    SQL_ZB.setValue(QStringLiteral("LX"), QString::number(std::clamp(kind, 0, 4)));
}

void WriteOffBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("LX"), QStringLiteral("0"));
}

// POS is compared as a number, so a row with an empty POS reads as 0 and belongs to neither side.
// The result holds positions, which go stale as soon as a row is removed; callers that delete must
// allow for that.
QList<int> WriteOffBill::rowsOf(int pos) const {
    QList<int> out;
    const int column = SQL_MX.fieldIndex(kPOS);
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        if (SQL_MX.valueAt(r, column).toInt() == pos)
            out << r;
    return out;
}

// Rounds once after adding, so fractions of single lines still count towards the sum. A side
// without rows totals 0, which autoAllocate and checkTotals take as empty.
double WriteOffBill::total(int pos) const {
    double sum = 0;
    for (int r : rowsOf(pos))
        sum += SQL_MX.valueAt(r, kXJS).toDouble();
    return money(sum);
}

void WriteOffBill::loadSide(int pos, const QString& dept, bool perDept, const QDate& billDate) {
    if (!isOpen() || isAudited())
        return;
    // A line still being edited is posted first, so the walk below starts from a settled dataset.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    {
        ControlsDisabled walk(SQL_MX);
        const QList<int> rows = rowsOf(pos);
        // Removal runs from the bottom up: with rows 0, 2 and 3, deleting 3 first leaves 0 and 2
        // where they were. setRecNo counts from 1, hence the + 1.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            SQL_MX.setRecNo(*it + 1);
            SQL_MX.remove();
        }
    }
    // Checked after the removal, so clearing the partner or the department leaves the side empty
    // instead of showing the former partner's items.
    const QString partner = SQL_ZB.asString(QStringLiteral("DWBM"));
    if (partner.isEmpty() || dept.isEmpty())
        return;
    // The department is required above even when perDept is false; here it only decides whether
    // the list is narrowed to it.
    const QList<OpenItems::Item> items =
        OpenItems::list(connection(), side(pos), partner, perDept ? dept : QString(),
                        OpenItems::startDate(connection(), billDate));
    const QString id = billNo();
    ControlsDisabled walk(SQL_MX);
    for (const OpenItems::Item& i : items) {
        OpenItems::appendLine(SQL_MX, id, i);
        // POS is set before the post, so the new row already belongs to its side when it is
        // stored.
        SQL_MX.setValue(kPOS, pos);
        SQL_MX.post();
    }
}

void WriteOffBill::loadSides(const QString& dept, bool perDept, const QDate& billDate) {
    loadSide(1, dept, perDept, billDate);
    loadSide(2, dept, perDept, billDate);
}

void WriteOffBill::typeAmount(int row, double amount) {
    if (!isOpen() || isAudited() || row < 0 || row >= SQL_MX.recordCount())
        return;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const int column = SQL_MX.fieldIndex(kXJS);
    ControlsDisabled walk(SQL_MX);
    SQL_MX.setValueAt(row, column, amount);
    const int other = SQL_MX.valueAt(row, kPOS).toInt() == 1 ? 2 : 1;
    const QList<int> others = rowsOf(other);
    if (others.size() == 1)
        SQL_MX.setValueAt(others.first(), column, amount);
    SQL_MX.post();
}

// For kinds 3 and 4 the signs are taken off before OpenItems::allocate and put back from each
// row's WJS. Example: WJS -100 and -50 with target -120 become 100, 50 and 120; the rows get 100
// and 20, written back as -100 and -20. The other kinds pass their amounts through unchanged.
void WriteOffBill::allocateSide(int pos, double target) {
    if (!isOpen() || isAudited())
        return;
    const QList<int> rows = rowsOf(pos);
    if (rows.isEmpty())
        return;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const bool magnitudes = offsetsSigns(writeOffKind());
    // open, held and given run parallel to rows, index by index; a row skipped here would shift
    // the amounts of the ones after it.
    QList<double> open, held;
    for (int r : rows) {
        const double o = SQL_MX.valueAt(r, kWJS).toDouble();
        const double h = SQL_MX.valueAt(r, kXJS).toDouble();
        open << (magnitudes ? std::abs(o) : o);
        held << (magnitudes ? std::abs(h) : h);
    }
    const QList<double> given =
        OpenItems::allocate(magnitudes ? std::abs(target) : target, open, held, nullptr);
    const int column = SQL_MX.fieldIndex(kXJS);
    ControlsDisabled walk(SQL_MX);
    for (int i = 0; i < rows.size(); ++i) {
        const double sign = magnitudes && SQL_MX.valueAt(rows.at(i), kWJS).toDouble() < 0 ? -1 : 1;
        const double amount = given.at(i) * sign;
        const QVariant was = SQL_MX.valueAt(rows.at(i), column);
        // An empty XJS is written even when the amount is 0, since null would otherwise compare
        // equal to 0; rows already holding the amount are left untouched.
        if (was.isNull() || was.toDouble() != amount)
            SQL_MX.setValueAt(rows.at(i), column, amount);
    }
    SQL_MX.post();
}

// Example for kind 0 with nothing allocated, side 1 open by 80 and side 2 by 100: the target for
// side 1 is 0, so it takes its full 80, and side 2 is then allocated 80 of its 100. For kind 3, a
// side 1 total of 50 gives side 2 the target -50.
void WriteOffBill::autoAllocate(int pos) {
    const int other = pos == 1 ? 2 : 1;
    const bool negate = offsetsSigns(writeOffKind());
    // For kinds 3 and 4 the sides balance by their sum: each targets the other's negation.
    auto targetFor = [&](int side) {
        const double t = total(side == 1 ? 2 : 1);
        return negate ? -t : t;
    };
    const bool otherWasEmpty = total(other) == 0;
    allocateSide(pos, targetFor(pos));
    // If pos received nothing, the second step must not run: its target would be 0, which means
    // "take everything open" and would fill the other side alone.
    if (otherWasEmpty && total(pos) != 0)
        allocateSide(other, targetFor(other));
}

// The zero test comes first because two empty sides would otherwise balance. Kinds 3 and 4 balance
// when 50 meets -50, the others when 50 meets 50. The difference is rounded so that a binary
// remainder does not count as an imbalance.
BillRefusal WriteOffBill::checkTotals() const {
    const double first = total(1);
    const double second = total(2);
    if (first == 0 || second == 0)
        return BillRefusal::because(emptyText());
    const double d = offsetsSigns(writeOffKind()) ? first + second : first - second;
    if (money(d) != 0)
        return BillRefusal::because(unbalancedText());
    return {};
}

int WriteOffBill::checkLines() {
    if (!isOpen() || isAudited())
        return 0;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    ControlsDisabled walk(SQL_MX);
    int r = 0;
    while (r < SQL_MX.recordCount()) {
        // An empty XJS reads as 0, so untouched lines go too, as do amounts that round to 0. After
        // a removal r stays put, because the next line has moved into its place.
        if (money(SQL_MX.valueAt(r, kXJS).toDouble()) == 0) {
            SQL_MX.setRecNo(r + 1);
            SQL_MX.remove();
            continue;
        }
        ++r;
    }
    // Numbering follows the removals so that XH has no gaps; it happens even when a line is then
    // refused. The returned row is a position in the whole dataset, not within its side.
    numberLines();
    for (int pos : {1, 2})
        for (int row : rowsOf(pos))
            if (!OpenItems::amountFits(SQL_MX.valueAt(row, kXJS).toDouble(),
                                       SQL_MX.valueAt(row, kWJS).toDouble()))
                return row + 1;
    return 0;
}

void WriteOffBill::numberLines() {
    if (!isOpen() || isAudited() || !SQL_MX.isOpen())
        return;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const QString id = billNo();
    ControlsDisabled walk(SQL_MX);
    // n runs on across the sides: with two rows on side 1, the first row of side 2 gets 3,
    // wherever the rows stand in the dataset.
    int n = 0;
    for (int pos : {1, 2})
        for (int row : rowsOf(pos))
            BillLines::number(SQL_MX, row, ++n, id);
    SQL_MX.post();
}

void WriteOffBill::setSummary() {
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB,
                                    kindCaptions().at(writeOffKind()) + QStringLiteral("：") +
                                        SQL_ZB.asString(QStringLiteral("DWMC")));
}

void WriteOffBill::save() {
    // On an audited bill numberLines returns at once, so saving a changed BZ leaves the line
    // numbers as posted.
    numberLines();
    BusinessDocument::save();
}

void WriteOffBill::applyEffects(PostContext& ctx) {
    const QString partner = ctx.header.asString(QStringLiteral("DWBM"));
    const int kind = std::clamp(ctx.header.asString(QStringLiteral("LX")).toInt(), 0, 4);
    struct Line {
        int row, pos;
        QString code, number;
    };
    // Row positions are kept with each line, so the amount and the line number can be fetched
    // later while the sides are settled separately.
    QList<Line> lines;
    QList<QPair<QString, QString>> sources;
    double first = 0;
    for (int r = 0; r < ctx.lines.recordCount(); ++r) {
        const int pos = ctx.lines.valueAt(r, kPOS).toInt() == 2 ? 2 : 1;
        const Line l{r, pos, ctx.lines.valueAt(r, QStringLiteral("DJLX")).toString(),
                     ctx.lines.valueAt(r, QStringLiteral("DJID")).toString()};
        lines << l;
        sources << qMakePair(l.code, l.number);
        if (pos == 1)
            first += ctx.lines.valueAt(r, kXJS).toDouble();
    }
    // Rounded once here, so both partner balances and the header's ZJE receive the same figure.
    first = money(first);
    // Both sides' sources at once, in the one order every settling bill locks them.
    OpenItems::lockSources(ctx.conn, OpenItems::SettlementSide::writeOff(kind, 0), sources,
                           partner);
    for (int pos : {1, 2}) {
        const OpenItems::SettlementSide& side = OpenItems::SettlementSide::writeOff(kind, pos);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            if (it->pos != pos)
                continue;
            try {
                OpenItems::settle(ctx.conn, side, it->code, it->number, partner,
                                  ctx.lines.valueAt(it->row, kXJS).toDouble(), ctx.audit);
            } catch (const LineRefusal&) {
                // A LineRefusal passes unchanged; any other DbError is turned into one carrying
                // the number of the line that caused it.
                throw;
            } catch (const DbError& e) {
                throw LineRefusal(e.text(), lineNumber(ctx.lines, it->row));
            }
        }
    }
    const QStringList balances = balancesOf(kind);
    if (!balances.isEmpty()) {
        // The partner row is read under lock before its balances change, and a missing partner
        // ends the posting with an error. With a first total of 300 and kind 0, audit lowers YUSYE
        // and YINSYE by 300 each and un-audit raises both by 300. KeepOpen leaves the row open, so
        // one applyUpdates stores both changes.
        Dataset row(&ctx.conn);
        row.open(QStringLiteral("select * from BM_WLDW where BM=?"), {partner});
        TFormDM::ReadPartnerLocked(row);
        if (row.isEmpty())
            throw DbError(QStringLiteral("往来单位(") + partner + QStringLiteral(")不存在！"));
        const auto change = ctx.audit ? TFormDM::SubtractAmount : TFormDM::AddAmount;
        for (const QString& b : balances)
            TFormDM::AdjustPartnerBalance(row, b, change, first, TFormDM::KeepOpen);
        row.applyUpdates();
    }
    // ZJE is rewritten from the lines on un-audit as well as on audit.
    ctx.header.edit();
    ctx.header.setValue(QStringLiteral("ZJE"), first);
}
