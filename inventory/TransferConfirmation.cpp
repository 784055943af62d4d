/*
 * Lists audited transfer bills by their confirmation state and posts or takes back the in side of
 * one bill. run reads the header again under a lock, checks SH and QR, posts the moves of all
 * lines and flips QR, all in a single transaction. QR is shared with the audit and un-audit of the
 * bill, so both sides must keep its meaning.
 */
#include "inventory/TransferConfirmation.h"

#include "inventory/InventoryBill.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/StockPosting.h"

namespace TransferConfirmation {

QString actionWord(Step step) {
    return step == Step::Confirm ? QStringLiteral("确认调入") : QStringLiteral("取消确认");
}

QString stateChanged() {
    return QStringLiteral("该单状态已改变，请重新汇总！");
}

QString subject() {
    return QStringLiteral("调入部门当前行商品");
}

// Without a given department the operator's department filter applies; otherwise the code is a
// prefix, so "02" also finds "0201". Binds are added in the order of their marks, and the date
// range supplies the last two.
void openList(Connection& conn, Dataset& rows, const ListFilter& filter) {
    rows.setConnection(&conn);
    QString sql = QStringLiteral("select * from DBD_ZB where SH='T'");
    QVariantList binds;
    if (filter.department.isEmpty() || filter.department == QLatin1String("%")) {
        sql += TFormDM::DeptFilter(QStringLiteral("DRBMBM"), QStringLiteral("and"));
    } else {
        sql += QStringLiteral(" and DRBMBM like ?");
        binds << filter.department + QLatin1Char('%');
    }
    sql += QStringLiteral(" and QR=?");
    binds << (filter.confirmed ? QStringLiteral("T") : QStringLiteral("F"));
    sql += QStringLiteral(" and RQ between ? and ? order by RQ,ID");
    binds << DateFormats::dayRangeBinds(filter.from, filter.to);
    rows.open(sql, binds);
}

void openLines(Connection& conn, Dataset& lines, const QString& billNo) {
    lines.setConnection(&conn);
    lines.open(QStringLiteral("select * from DBD_MX where ID=? order by XH"), {billNo});
}

void run(Connection& conn, const QString& billNo, Step step, const QString& operatorName,
         const LoginOptions& options) {
    const bool confirm = step == Step::Confirm;
    // An exception before the commit at the end leaves the transaction uncommitted, so moves and
    // header change together or not at all.
    TransactionScope scope(conn);
    // The header row's lock orders this against the bill's audit, un-audit and any other
    // confirmation; what is stored under it decides.
    conn.lockRow(QStringLiteral("DBD_ZB"), QStringLiteral("ID"), billNo);
    Dataset header(&conn);
    header.open(QStringLiteral("select * from DBD_ZB where ID=?") + conn.dialect().forUpdate(),
                {billNo});
    // The comparison refuses a step already done: confirming at "T" gives true == true, cancelling
    // at "F" gives false == false. A missing or no longer audited bill is refused too.
    if (header.isEmpty() || header.asString(QStringLiteral("SH")) != QLatin1String("T") ||
        (header.asString(QStringLiteral("QR")) == QLatin1String("T")) == confirm)
        throw DbError(stateChanged());
    header.setReadUnderLock(true);
    const QString store = StoreOfDepartment(conn, header.asString(QStringLiteral("DRBMBM")));
    Dataset lines(&conn);
    openLines(conn, lines, billNo);
    // The products are locked before any stock move is posted.
    LockLineProducts(conn, lines);
    const QString word = actionWord(step);
    LineMoves moves(lines);
    for (int r = lines.recordCount() - 1; r >= 0; --r) {
        const QString product = lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (product.isEmpty())
            continue;
        // Quantity and JE are the same figures the audit uses for its direct in side, so
        // cancelling takes out exactly what was put in as long as the lines are unchanged.
        moves.add(r, {.store = store,
                      .product = product,
                      .direction = confirm ? StockMove::In : StockMove::Out,
                      .quantity = lines.valueAt(r, QStringLiteral("SL")).toDouble(),
                      .amount = lines.valueAt(r, QStringLiteral("JE")).toDouble(),
                      .subject = subject()});
    }
    moves.post(conn, word, options);
    header.edit();
    header.setValue(QStringLiteral("QR"), confirm ? QStringLiteral("T") : QStringLiteral("F"));
    // A cancellation also writes QRR, so it names whoever took the last step.
    header.setValue(QStringLiteral("QRR"), operatorName);
    header.applyUpdates();
    scope.commit();
}

} // namespace TransferConfirmation
