/*
 * Reads one product's purchase or sales lines into the caller's dataset and keeps a computed total
 * row among them. One query text serves both kinds, because the header and line tables are read by
 * the same column names. open() fills the dataset and filterByPartner() narrows it, and both then
 * run total() so that the sums match the visible rows. The total row is recognised by its ID text,
 * so a filter has to let it through.
 */
#include "masterdata/ProductHistory.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"

namespace ProductHistory {

namespace {

const char* const kSummed[4] = {"SL", "JE", "SE", "HJ"};

// The total row sums the rows shown (all of them, or those the partner filter leaves).
void total(Dataset& rows) {
    double sums[4] = {0, 0, 0, 0};
    int totalRow = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        // The old total must stay out of the sums: lines of 10 and 5 make 15, but counting the
        // earlier total as well would make 30.
        if (rows.asString(QStringLiteral("ID")) == TotalRow) {
            totalRow = rows.bookmark();
            continue;
        }
        for (int i = 0; i < 4; ++i)
            sums[i] += rows.asFloat(QLatin1String(kSummed[i]));
    }
    // 0 means no total row was met, as after a fresh open; later calls refill the one already
    // there.
    if (totalRow == 0) {
        rows.append();
        rows.setValue(QStringLiteral("ID"), TotalRow);
    } else {
        rows.gotoBookmark(totalRow);
    }
    for (int i = 0; i < 4; ++i)
        rows.setValue(QLatin1String(kSummed[i]), sums[i]);
    rows.post();
    // The total row exists in this copy only, so it is accepted at once and does not count as a
    // pending change.
    rows.acceptChanges();
    rows.first();
}

} // namespace

void open(Dataset& rows, Kind kind, const QString& productCode, const QString& deptKey,
          const QDate& from, const QDate& to) {
    const QString head = kind == Purchase ? QStringLiteral("RKD_ZB") : QStringLiteral("XSD_ZB");
    const QString line = kind == Purchase ? QStringLiteral("RKD_MX") : QStringLiteral("XSD_MX");
    const Dialect& d = rows.connection()->dialect();
    // The upper limit is midnight after the last day, exclusive. From the 1st to the 3rd reads up
    // to, but not including, the 4th at 00:00, so entries made during the 3rd are found.
    QString sql = QStringLiteral("select h.RQ, h.ID, h.BMMC, h.DWMC, m.SL, m.DJ, m.JE, m.SE, m.HJ, "
                                 "h.JBRMC, h.BZ from %1 h join %2 m on m.ID=h.ID "
                                 "where h.SH='T' and m.SPBM=? and h.RQ>=%3 and h.RQ<%4")
                      .arg(head, line, d.dateTimeLiteral(QDateTime(from, QTime(0, 0))),
                           d.dateTimeLiteral(QDateTime(to.addDays(1), QTime(0, 0))));
    QVariantList binds{productCode};
    if (deptKey == QLatin1String("%")) {
        sql += TFormDM::DeptFilter(QStringLiteral("h.BMBM"), QStringLiteral("and"));
    } else {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("h.BMBM"));
        binds << Dialect::likeValue(deptKey, Dialect::Match::Prefix);
    }
    rows.close();
    rows.open(sql + QStringLiteral(" order by h.RQ desc, h.ID desc"), binds);
    total(rows);
}

void filterByPartner(Dataset& rows, const QString& text) {
    if (!rows.isOpen())
        return;
    if (text.isEmpty()) {
        rows.clearFilter();
    } else {
        const int partner = rows.fieldIndex(QStringLiteral("DWMC"));
        const int id = rows.fieldIndex(QStringLiteral("ID"));
        // The filter outlives this call, so it holds its own copies of the field indexes and the
        // text.
        rows.setFilterFunction([partner, id, text](const Dataset& ds, int raw) {
            return ds.rawValue(raw, id).toString() == TotalRow ||
                   ds.rawValue(raw, partner).toString().contains(text, Qt::CaseInsensitive);
        });
    }
    total(rows);
}

} // namespace ProductHistory
