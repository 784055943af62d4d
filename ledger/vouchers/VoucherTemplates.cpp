/*
 * Reads voucher templates, copies their lines into a voucher and writes edited templates back.
 * Editing happens in the caller's datasets: save checks the codes, tidies the lines and only then
 * opens the transaction in which write stores both. The list goes through applyUpdates, whereas
 * the lines are deleted and inserted anew. remove uses write for the list alone and deletes the
 * stored lines of its template itself.
 */
#include "ledger/vouchers/VoucherTemplates.h"

#include "platform/db/TransactionScope.h"

namespace VoucherTemplates {

namespace {
// Taken over unchanged by fill; ID, XH and ZY are set separately there because they depend on the
// voucher, not on the template line.
const char* const kCopied[] = {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "JFJE", "DFJE"};
}

QList<QPair<QString, QString>> enabled(Connection& conn) {
    QList<QPair<QString, QString>> out;
    Dataset rows(&conn);
    rows.open(QStringLiteral("select BM,MC from BM_PZMB where QY_FLAG=? order by BM"),
              {QStringLiteral("T")});
    for (rows.first(); !rows.eof(); rows.next())
        out.append({rows.asString(QStringLiteral("BM")), rows.asString(QStringLiteral("MC"))});
    return out;
}

QString summaryOf(Connection& conn, const QString& code) {
    return conn.scalar(QStringLiteral("select ZY from BM_PZMB where BM=?"), {code}).toString();
}

void openLines(Connection& conn, const QString& code, Dataset& lines) {
    lines.setConnection(&conn);
    lines.open(QStringLiteral("select * from JZPZ_MB where BM=? order by XH"), {code});
}

void fill(Dataset& voucherLines, const QString& voucherId, const QString& summary,
          const Dataset& templateLines) {
    ControlsDisabled walk(voucherLines);
    // A row still being edited is discarded, not posted, since all rows are removed next.
    if (voucherLines.state() == Dataset::Edit || voucherLines.state() == Dataset::Insert)
        voucherLines.cancel();
    while (!voucherLines.isEmpty()) {
        voucherLines.first();
        voucherLines.remove();
    }
    for (int r = 0; r < templateLines.recordCount(); ++r) {
        voucherLines.append();
        voucherLines.setValue(QStringLiteral("ID"), voucherId);
        voucherLines.setValue(QStringLiteral("XH"), r + 1);
        voucherLines.setValue(QStringLiteral("ZY"), summary);
        for (const char* c : kCopied)
            voucherLines.setValue(QLatin1String(c), templateLines.valueAt(r, QLatin1String(c)));
        voucherLines.post();
    }
    voucherLines.first();
}

namespace {

// Ends an open edit or insert before a caller scans the rows or moves the cursor; a closed dataset
// is left alone.
void postEdits(Dataset& ds) {
    if (ds.isOpen() && (ds.state() == Dataset::Edit || ds.state() == Dataset::Insert))
        ds.post();
}

// Writes the template list and, under code, the lines (inside the caller's transaction).
void write(Connection& conn, Dataset& templates, Dataset* lines, const QString& code,
           const QString& previousCode) {
    templates.applyUpdates();
    if (!lines || !lines->isOpen() || code.isEmpty())
        return;
    // A template whose code was changed takes its lines along.
    if (!previousCode.isEmpty() && previousCode != code)
        conn.run(QStringLiteral("delete from JZPZ_MB where BM=?"), {previousCode});
    // Renumbered lines would collide on (BM, XH) if updated in place.
    conn.run(QStringLiteral("delete from JZPZ_MB where BM=?"), {code});
    // Only data fields go into the insert; the binds below follow the same column order.
    QStringList columns;
    for (const QString& f : lines->fieldNames())
        if (lines->isDataField(f))
            columns << f;
    // Columns BM, XH and ZY would give insert into JZPZ_MB(BM,XH,ZY) values(?,?,?).
    const QString insert =
        QStringLiteral("insert into JZPZ_MB(%1) values(%2)")
            .arg(columns.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    for (int r = 0; r < lines->recordCount(); ++r) {
        QVariantList binds;
        for (const QString& c : std::as_const(columns))
            binds << lines->valueAt(r, c);
        conn.run(insert, binds);
    }
}

} // namespace

QString checkCodes(Dataset& templates) {
    postEdits(templates);
    for (int r = 0; r < templates.recordCount(); ++r)
        if (templates.valueAt(r, QStringLiteral("BM")).toString().trimmed().isEmpty()) {
            // Rows are read from 0 but record numbers count from 1.
            templates.setRecNo(r + 1);
            return QStringLiteral("当前行[编码]还没有填呢！");
        }
    return {};
}

void tidyLines(Dataset& lines, const QString& code) {
    if (!lines.isOpen())
        return;
    postEdits(lines);
    ControlsDisabled walk(lines);
    int position = 0;
    while (position < lines.recordCount()) {
        if (lines.valueAt(position, QStringLiteral("KMBM")).toString().trimmed().isEmpty()) {
            lines.setRecNo(position + 1);
            lines.remove();
            // The position stays, because the next line has moved into the gap: with accounts A,
            // blank, B, line B is then read at position 1 and gets XH 2.
            continue;
        }
        lines.setValueAt(position, lines.fieldIndex(QStringLiteral("XH")), position + 1);
        lines.setValueAt(position, lines.fieldIndex(QStringLiteral("BM")), code);
        ++position;
    }
    lines.post();
}

QString remove(Connection& conn, Dataset& templates) {
    postEdits(templates);
    if (templates.isEmpty())
        return {};
    // Both are read before the row goes: the code selects the stored lines to delete, and the
    // position restores the cursor after a failure.
    const QString code = templates.asString(QStringLiteral("BM"));
    const int at = templates.recNo();
    // The current row is exempt, so a template that never got a code can still be deleted;
    // checkCodes would refuse it.
    for (int r = 0; r < templates.recordCount(); ++r)
        if (r + 1 != at &&
            templates.valueAt(r, QStringLiteral("BM")).toString().trimmed().isEmpty()) {
            templates.setRecNo(r + 1);
            return QStringLiteral("当前行[编码]还没有填呢！");
        }
    templates.remove();
    try {
        TransactionScope scope(conn);
        if (!code.isEmpty())
            conn.run(QStringLiteral("delete from JZPZ_MB where BM=?"), {code});
        write(conn, templates, nullptr, {}, {});
        scope.commit();
    } catch (const DbError&) {
        // The list goes back to what is stored, the template included.
        templates.cancelUpdates();
        templates.setRecNo(at);
        throw;
    }
    return {};
}

QString save(Connection& conn, Dataset& templates, Dataset& lines, const QString& code,
             const QString& previousCode) {
    QString refusal = checkCodes(templates);
    if (!refusal.isEmpty())
        return refusal;
    tidyLines(lines, code);
    {
        TransactionScope scope(conn);
        write(conn, templates, &lines, code, previousCode);
        scope.commit();
    }
    // The lines were stored by separate insert statements, so the dataset still holds its changes
    // as pending. They are accepted only after the commit; a failed save leaves by exception
    // before this point.
    if (lines.isOpen())
        lines.acceptChanges();
    return {};
}

} // namespace VoucherTemplates
