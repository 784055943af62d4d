/*
 * Lets the amount due on a bill be typed across several settlement lines, then keeps the result or
 * puts the old lines back. begin() snapshots the lines and installs insert and delete guards on
 * them; recompute() carries the line sum into the header after edits; accept() and cancel() end
 * the session and take the guards off, while reset() rebuilds the lines and leaves it open. The
 * guards read two flags: held_ refuses, and working_ lets the split's own changes through. On an
 * audited bill begin() reads only the due amount and the status, and the later calls return
 * without touching anything.
 */
#include "trade/document/BillPaymentSplit.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/PurchaseBill.h"

using DecimalRounding::money;

BillPaymentSplit::BillPaymentSplit(Dataset& header, Dataset& lines, Dataset& methods,
                                   const QString& kind)
    : header_(header), lines_(lines), methods_(methods), kind_(kind) {}

// The guards capture this, so they must come off before the object goes. A split dropped without
// accept() or cancel() leaves the lines as they then stand.
BillPaymentSplit::~BillPaymentSplit() {
    release();
}

void BillPaymentSplit::hold(bool on) {
    held_ = on;
    lines_.setProperty("Tag", on ? HeldTag : 0);
}

void BillPaymentSplit::release() {
    // After accept() or cancel() the destructor comes through here again; begun_ stops it from
    // clearing handlers that someone else has put on the lines since.
    if (!begun_)
        return;
    hold(false);
    lines_.beforeInsert = nullptr;
    lines_.beforeDelete = nullptr;
    begun_ = false;
}

void BillPaymentSplit::begin() {
    due_ = money(header_.asFloat(QStringLiteral("YJS")));
    audited_ = header_.asString(QStringLiteral("SH")) == QLatin1String("T");
    if (audited_)
        return;
    multiCode_.clear();
    multiName_.clear();
    for (int r = 0; r < methods_.recordCount(); ++r)
        if (methods_.valueAt(r, QStringLiteral("LX")).toInt() == kMultiAccountMethod) {
            multiCode_ = methods_.valueAt(r, QStringLiteral("BM")).toString();
            multiName_ = methods_.valueAt(r, QStringLiteral("MC")).toString();
            break;
        }
    // A row still being edited is posted first, so that the snapshot is taken from finished rows.
    if (lines_.state() == Dataset::Edit || lines_.state() == Dataset::Insert)
        lines_.post();
    before_.clear();
    for (int r = 0; r < lines_.recordCount(); ++r) {
        QVariantMap row;
        for (const QString& f : lines_.fieldNames())
            if (lines_.isDataField(f))
                row.insert(f, lines_.valueAt(r, f));
        before_ << row;
    }
    // Noted before buildLines() fills the table: only freshly built lines get the bill's method
    // selected, existing ones keep their current row.
    const bool built = lines_.isEmpty();
    if (built)
        buildLines();
    begun_ = true;
    lines_.beforeInsert = [this](Dataset&) { return !held_ || working_; };
    lines_.beforeDelete = [this](Dataset&) { return !held_ || working_; };
    hold(true);
    if (built) {
        QString method = header_.asString(QStringLiteral("JSFSBM"));
        // buildLines() makes no line for the multi-account method, so looking for it would find
        // nothing; the default method is selected instead.
        if (method == multiCode_)
            method = DefaultSettlementMethod;
        selectMethodLine(method);
    }
    recompute();
}

void BillPaymentSplit::buildLines() {
    const QString id = header_.asString(QStringLiteral("ID"));
    int xh = 0;
    for (int r = 0; r < methods_.recordCount(); ++r) {
        if (methods_.valueAt(r, QStringLiteral("LX")).toInt() == kMultiAccountMethod)
            continue;
        lines_.append();
        lines_.setValue(QStringLiteral("ID"), id);
        lines_.setValue(QStringLiteral("XH"), ++xh);
        CopySettlementMethod(lines_, methods_, r);
        lines_.post();
    }
}

void BillPaymentSplit::selectMethodLine(const QString& method) {
    if (lines_.isEmpty())
        return;
    if (method.isEmpty() || !lines_.locate(QStringLiteral("BM"), method))
        lines_.first();
}

void BillPaymentSplit::recompute() {
    if (audited_)
        return;
    double total = 0;
    for (int r = 0; r < lines_.recordCount(); ++r)
        total += lines_.valueAt(r, QStringLiteral("JSJE")).toDouble();
    sum_ = money(total);
    header_.edit();
    header_.setValue(QStringLiteral("XJS"), sum_);
    header_.setValue(QStringLiteral("EJS"), sum_);
    // With 100.00 due and lines of 60.00 and 30.00, XJS and EJS become 90.00 and WJS 10.00.
    header_.setValue(QStringLiteral("WJS"), money(due_ - sum_));
}

void BillPaymentSplit::clearLines() {
    // While the lines are held the caller must set working_ first: the guard would refuse each
    // removal and the loop would not end.
    while (!lines_.isEmpty()) {
        lines_.first();
        lines_.remove();
    }
}

QString BillPaymentSplit::accept() {
    if (audited_)
        return {};
    if (lines_.state() == Dataset::Edit || lines_.state() == Dataset::Insert)
        lines_.post();
    recompute();
    // In whole cents an excess of one cent gives -0.01 and is refused, while floating-point
    // residue around zero passes. A sum below the due amount is accepted and stays in WJS. After a
    // refusal the split remains open and held.
    if (remainder() < -0.004)
        return QStringLiteral("[结算金额]合计不能大于[应付]！");
    working_ = true;
    int xh = 0;
    int r = 0;
    while (r < lines_.recordCount()) {
        // setRecNo() counts from 1 and valueAt() from 0. After a removal the next row slides into
        // r, so r stays put: amounts 50, 0, 30 end as 50 with XH 1 and 30 with XH 2.
        if (money(lines_.valueAt(r, QStringLiteral("JSJE")).toDouble()) == 0) {
            lines_.setRecNo(r + 1);
            lines_.remove();
            continue;
        }
        if (lines_.valueAt(r, QStringLiteral("XH")).toInt() != ++xh)
            lines_.setValueAt(r, lines_.fieldIndex(QStringLiteral("XH")), xh);
        ++r;
    }
    lines_.post();
    if (kind_ == QLatin1String("XTD_POS")) {
        header_.edit();
        if (lines_.recordCount() < 2) {
            const bool one = lines_.recordCount() == 1;
            header_.setValue(QStringLiteral("JSFSBM"),
                             one ? lines_.valueAt(0, QStringLiteral("BM")) : QVariant());
            header_.setValue(QStringLiteral("JSFSMC"),
                             one ? lines_.valueAt(0, QStringLiteral("MC")) : QVariant());
        } else {
            header_.setValue(QStringLiteral("JSFSBM"), multiCode_);
            header_.setValue(QStringLiteral("JSFSMC"), multiName_);
        }
    }
    working_ = false;
    // Still held while the header follows, so the bill does not spread XJS over the lines.
    recompute();
    release();
    return {};
}

void BillPaymentSplit::reset() {
    if (audited_)
        return;
    working_ = true;
    clearLines();
    buildLines();
    working_ = false;
    selectMethodLine(header_.asString(QStringLiteral("JSFSBM")));
    recompute();
}

void BillPaymentSplit::cancel() {
    if (audited_ || !begun_)
        return;
    // A half-typed row is thrown away, not posted, since the snapshot replaces the lines anyway.
    if (lines_.state() == Dataset::Edit || lines_.state() == Dataset::Insert)
        lines_.cancel();
    working_ = true;
    clearLines();
    for (const QVariantMap& row : std::as_const(before_)) {
        lines_.append();
        for (auto it = row.begin(); it != row.end(); ++it)
            if (!it.value().isNull())
                lines_.setValue(it.key(), it.value());
        lines_.post();
    }
    if (!lines_.isEmpty())
        lines_.first();
    working_ = false;
    recompute();
    release();
}
