/*
 * Charges deferred expenses off in parts. loadOpenLines copies a department's open deferred lines
 * into the bill, calcTotal and checkLines work on those copies, and applyEffects changes the
 * deferred lines themselves on audit and un-audit. The copied WTX can be out of date by then, so
 * the amount is checked once against the copy and again against the value reread in applyEffects.
 * That method and openHistory find their lines by bill number plus three level codes, through the
 * shared levelsMatch.
 */
#include "settlement/AmortisationBill.h"

#include "settlement/BillLines.h"
#include "settlement/OpenItems.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSqlQuery>

using DecimalRounding::money;

namespace {

const QString kXTX = QStringLiteral("XTX");
const QString kWTX = QStringLiteral("WTX");
// The order matters: levelsMatch pairs position 0 to 2 with the caller's list of codes.
const char* const kLevels[] = {"KM1BM", "KM2BM", "KM3BM"};

// " and <alias>KM1BM=? ..." matching each level exactly, an empty level only an empty one;
// the values of the non-empty levels go to binds.
QString levelsMatch(const QString& alias, const QStringList& levels, QVariantList* binds) {
    // For {"A","B",""} and no alias this gives " and KM1BM=? and KM2BM=? and (KM3BM is null or
    // KM3BM='')" and appends A and B to binds. Placeholders are positional, so the values for any
    // earlier "?" must be in binds before the call.
    QString sql;
    for (int i = 0; i < 3; ++i) {
        const QString column = alias + QLatin1String(kLevels[i]);
        // value(i) yields an empty string past the end, so a list shorter than three is treated as
        // having empty lower levels.
        const QString value = levels.value(i).trimmed();
        if (value.isEmpty()) {
            sql += QStringLiteral(" and (") + column + QStringLiteral(" is null or ") + column +
                   QStringLiteral("='')");
            continue;
        }
        sql += QStringLiteral(" and ") + column + QStringLiteral("=?");
        *binds << value;
    }
    return sql;
}

} // namespace

AmortisationBill::AmortisationBill(Connection& conn)
    : BusinessDocument(QStringLiteral("TXD"), conn, Tables::Lines) {}

QString AmortisationBill::overOpenText() {
    return QStringLiteral("当前行的[本次摊销金额]大于[未摊销金额]！");
}

QString AmortisationBill::negativeText() {
    return QStringLiteral("当前行的[本次摊销金额]不能小于零！");
}

void AmortisationBill::chooseAccount(const LedgerAccount& account) {
    if (!isOpen() || isAudited())
        return;
    // Editing is started only from Browse; a header already being edited or inserted keeps its
    // pending changes.
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    LedgerAccounts::put(SQL_ZB, account);
}

void AmortisationBill::loadOpenLines(const QString& dept) {
    if (!isOpen() || isAudited())
        return;
    // The old lines go before the department is tested, which is why an empty department leaves
    // the bill without lines.
    BillLines::removeAll(SQL_MX);
    if (dept.isEmpty())
        return;
    Dataset open(&connection());
    open.open(
        QStringLiteral("select Z.ID,Z.RQ,M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,M.KMQC,M.DTX,M.ETX,"
                       "M.WTX,Z.JBRMC,Z.ZDR,Z.SHR,Z.ZY,M.BZ from FSD_ZB Z join FSD_MX M on "
                       "Z.ID=M.ID where Z.SH='T' and Z.BMBM=? and M.WTX>0 order by Z.ID,M.XH"),
        {dept});
    const QString id = billNo();
    // These fields have the same name on both sides. ID and RQ are set apart from them as DJID and
    // DJRQ, because the line's own ID must be this bill's number.
    const QStringList copied = {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "DTX", "ETX",
                                "WTX",   "JBRMC", "ZDR",   "SHR",  "ZY",   "BZ"};
    ControlsDisabled walk(SQL_MX);
    for (int r = 0; r < open.recordCount(); ++r) {
        SQL_MX.append();
        SQL_MX.setValue(QStringLiteral("ID"), id);
        SQL_MX.setValue(QStringLiteral("XH"), SQL_MX.recordCount());
        SQL_MX.setValue(QStringLiteral("DJID"), open.valueAt(r, QStringLiteral("ID")));
        SQL_MX.setValue(QStringLiteral("DJRQ"), open.valueAt(r, QStringLiteral("RQ")));
        for (const QString& f : copied)
            SQL_MX.setValue(f, open.valueAt(r, f));
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
}

double AmortisationBill::calcTotal() {
    if (!isOpen())
        return 0;
    // Posts a line still being edited, so that an amount just typed is part of the sum.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    double sum = 0;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        sum += SQL_MX.valueAt(r, kXTX).toDouble();
    // On an audited bill the sum is returned but the header stays as it is. On an open one ZJE
    // takes the rounded value, while the caller gets the sum before rounding.
    if (!isAudited()) {
        if (SQL_ZB.state() == Dataset::Browse)
            SQL_ZB.edit();
        setIfChanged(SQL_ZB, QStringLiteral("ZJE"),
                     TFormDM::RoundAmount(QStringLiteral("\"本次摊销金额\"合计"), sum));
    }
    return sum;
}

BillRefusal AmortisationBill::checkHeader() const {
    return BillLines::requireFilled(SQL_ZB, {{QStringLiteral("KMBM"), QStringLiteral("摊销帐户")},
                                             {QStringLiteral("BMBM"), QStringLiteral("部门")},
                                             {QStringLiteral("JBRBM"), QStringLiteral("经办人")}});
}

BillRefusal AmortisationBill::checkLines(int* row) {
    if (row)
        *row = 0;
    if (!isOpen() || isAudited())
        return {};
    // The callback judges one line: a text refuses it, an empty string accepts it, and drop
    // removes it. With a listed WTX of 100, an XTX of 0 is dropped, -5 gives negativeText, 120
    // gives overOpenText and 100 passes.
    const BillRefusal refused = BillLines::walk(
        SQL_MX, billNo(),
        [this](int r, bool* drop) {
            // Both amounts go through money before they are compared, so digits beyond its
            // precision cannot cause a refusal.
            const double amount = money(SQL_MX.valueAt(r, kXTX).toDouble());
            if (amount == 0) {
                *drop = true;
                return QString();
            }
            if (amount < 0)
                return negativeText();
            return amount > money(SQL_MX.valueAt(r, kWTX).toDouble()) ? overOpenText() : QString();
        },
        row);
    // After a refusal, or when every line was dropped, the header is left alone; there may be no
    // first line to take KMQC from.
    if (refused || SQL_MX.isEmpty())
        return refused;
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB,
                                    SQL_MX.valueAt(0, QStringLiteral("KMQC")).toString());
    return {};
}

void AmortisationBill::applyEffects(PostContext& ctx) {
    // The deferred bills in one order: two amortisations sharing them wait at the first.
    QStringList bills;
    for (int r = 0; r < ctx.lines.recordCount(); ++r)
        bills << ctx.lines.valueAt(r, QStringLiteral("DJID")).toString();
    // Sorting gives the common lock order, and removing duplicates means that a bill with several
    // lines is locked and checked once.
    bills.sort();
    bills.removeDuplicates();
    for (const QString& b : bills) {
        ctx.conn.lockRow(QStringLiteral("FSD_ZB"), QStringLiteral("ID"), b);
        const QVariant sh = ctx.conn.scalar(QStringLiteral("select SH from FSD_ZB where ID=?") +
                                                ctx.conn.dialect().forUpdate(),
                                            {b});
        // A bill that no longer exists stops audit and un-audit alike. One whose SH is no longer
        // "T" stops the audit only, so an un-audit can still give the amounts back.
        if (!sh.isValid())
            throw DbError(OpenItems::goneText(b));
        if (ctx.audit && sh.toString() != QLatin1String("T"))
            throw DbError(QStringLiteral("当前行的单据(") + b + QStringLiteral(")已取消审核！"));
    }
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        const QString bill = ctx.lines.valueAt(r, QStringLiteral("DJID")).toString();
        QStringList levels;
        for (const char* level : kLevels)
            levels << ctx.lines.valueAt(r, QLatin1String(level)).toString();
        const double amount = money(ctx.lines.valueAt(r, kXTX).toDouble());
        bool found = false;
        int xh = 0;
        double amortised = 0, open = 0;
        // The bill number comes first because "ID=?" precedes the level conditions in the
        // statement below; levelsMatch appends the rest in the same order.
        QVariantList binds{bill};
        const QString match = levelsMatch(QString(), levels, &binds);
        // Reads at most one line, the matching one with the lowest XH. Its XH is kept so that the
        // update below hits exactly the row that was read.
        ctx.conn.query(ctx.conn.dialect().limit(QStringLiteral("select XH,ETX,WTX from FSD_MX "
                                                               "where ID=?") +
                                                    match + QStringLiteral(" order by XH"),
                                                1) +
                           ctx.conn.dialect().forUpdate(),
                       binds, [&](QSqlQuery& q) {
                           if (!q.next())
                               return;
                           found = true;
                           xh = q.value(0).toInt();
                           amortised = q.value(1).toDouble();
                           open = q.value(2).toDouble();
                       });
        const int line = lineNumber(ctx.lines, r);
        if (!found)
            throw LineRefusal(OpenItems::goneText(bill), line);
        // These limits hold for the audit alone: it takes money out of WTX, while un-audit puts it
        // back. The comparison uses the WTX just read, not the copy in the bill.
        if (ctx.audit && amount < 0)
            throw LineRefusal(negativeText(), line);
        if (ctx.audit && amount > money(open))
            throw LineRefusal(overOpenText(), line);
        // With ETX 200, WTX 800 and XTX 100, audit writes 300 and 700, and un-audit turns these
        // back into 200 and 800. The sum of ETX and WTX stays 1000 throughout.
        const double change = ctx.audit ? amount : -amount;
        ctx.conn.run(QStringLiteral("update FSD_MX set ETX=?,WTX=? where ID=? and XH=?"),
                     {money(amortised + change), money(open - change), bill, xh});
    }
}

void AmortisationBill::openHistory(Dataset& rows, const QString& deferredBill,
                                   const QStringList& levels) {
    // The alias is needed because the query joins two tables, and the bill number is bound first
    // for "M.DJID=?". Unaudited amortisations are left out by SH='T'.
    QVariantList binds{deferredBill};
    const QString match = levelsMatch(QStringLiteral("M."), levels, &binds);
    rows.open(QStringLiteral("select Z.ID,Z.RQ,M.XTX,Z.JBRMC,Z.BZ from TXD_ZB Z join TXD_MX M on "
                             "Z.ID=M.ID where Z.SH='T' and M.DJID=?") +
                  match + QStringLiteral(" order by Z.RQ,Z.ID"),
              binds);
}

QList<AmortisationBill::HistoryRow> AmortisationBill::history(Connection& conn,
                                                              const QString& deferredBill,
                                                              const QStringList& levels) {
    // The dataset is local; its rows are copied into structs before it goes away.
    Dataset rows(&conn);
    openHistory(rows, deferredBill, levels);
    return historyRows(rows);
}

// Works on a dataset the caller has opened with openHistory, so a window can show the grid and get
// typed rows from one query. No rows give an empty list.
QList<AmortisationBill::HistoryRow> AmortisationBill::historyRows(const Dataset& rows) {
    QList<HistoryRow> out;
    for (int r = 0; r < rows.recordCount(); ++r)
        out << HistoryRow{rows.valueAt(r, QStringLiteral("ID")).toString(),
                          rows.valueAt(r, QStringLiteral("RQ")).toDateTime(),
                          rows.valueAt(r, QStringLiteral("XTX")).toDouble(),
                          rows.valueAt(r, QStringLiteral("JBRMC")).toString(),
                          rows.valueAt(r, QStringLiteral("BZ")).toString()};
    return out;
}
