#include "ledger/vouchers/VoucherTemplates.h"

#include "platform/db/TransactionScope.h"

namespace VoucherTemplates {

namespace {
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

void remove(Connection& conn, const QString& code) {
    TransactionScope scope(conn);
    conn.run(QStringLiteral("delete from JZPZ_MB where BM=?"), {code});
    conn.run(QStringLiteral("delete from BM_PZMB where BM=?"), {code});
    scope.commit();
}

QString save(Connection& conn, Dataset& templates, Dataset& lines, const QString& code) {
    for (Dataset* ds : {&templates, &lines})
        if (ds->state() == Dataset::Edit || ds->state() == Dataset::Insert)
            ds->post();
    for (int r = 0; r < templates.recordCount(); ++r)
        if (templates.valueAt(r, QStringLiteral("BM")).toString().trimmed().isEmpty()) {
            templates.setRecNo(r + 1);
            return QStringLiteral("当前行[编码]还没有填呢！");
        }
    if (lines.isOpen()) {
        ControlsDisabled walk(lines);
        int position = 0;
        while (position < lines.recordCount()) {
            if (lines.valueAt(position, QStringLiteral("KMBM")).toString().trimmed().isEmpty()) {
                lines.setRecNo(position + 1);
                lines.remove();
                continue;
            }
            lines.setValueAt(position, lines.fieldIndex(QStringLiteral("XH")), position + 1);
            lines.setValueAt(position, lines.fieldIndex(QStringLiteral("BM")), code);
            ++position;
        }
        lines.post();
    }
    {
        TransactionScope scope(conn);
        templates.applyUpdates();
        if (lines.isOpen() && !code.isEmpty()) {
            // Renumbered lines would collide on (BM, XH) if updated in place.
            conn.run(QStringLiteral("delete from JZPZ_MB where BM=?"), {code});
            QStringList columns;
            for (const QString& f : lines.fieldNames())
                if (lines.isDataField(f))
                    columns << f;
            const QString insert =
                QStringLiteral("insert into JZPZ_MB(%1) values(%2)")
                    .arg(columns.join(QLatin1Char(',')),
                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            for (int r = 0; r < lines.recordCount(); ++r) {
                QVariantList binds;
                for (const QString& c : std::as_const(columns))
                    binds << lines.valueAt(r, c);
                conn.run(insert, binds);
            }
        }
        scope.commit();
    }
    if (lines.isOpen())
        lines.acceptChanges();
    return {};
}

} // namespace VoucherTemplates
