/*
 * Reads from the dictionary table GG_TB_ZB which tables take part in an exchange, and maintains a
 * Dataset list of them. The ticked function does the reading, and tickedBusiness and tickedBase
 * narrow it by class. On a Dataset, prepareList fills in missing ticks and names and tickList sets
 * all ticks alike, both saving through writeList; tickedOf then turns the ticked rows into the
 * same ExchangeTable values.
 */
#include "maintenance/ExchangeTable.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlQuote.h"

#include <QSqlQuery>

// Keeps the underscore: "XSD_ZB" gives "XSD_". A name without one gives an empty prefix, which
// makes both travel checks below false.
QString ExchangeTable::prefix() const {
    const qsizetype at = TableName.indexOf(QLatin1Char('_'));
    return at < 0 ? QString() : TableName.left(at + 1);
}

// Reads the first character of UpDownFlag, and settlementTravels the second: "10" sends the lines
// without the settlement, "11" sends both.
bool ExchangeTable::linesTravel() const {
    return UpDownFlag.left(1) == QLatin1String("1") && !prefix().isEmpty();
}

bool ExchangeTable::settlementTravels() const {
    return UpDownFlag.mid(1, 1) == QLatin1String("1") && !prefix().isEmpty();
}

namespace ExchangeTables {

// When names is given, classes is ignored and the result follows the order of names; otherwise it
// follows the dictionary's ID order. A name that is not ticked is dropped silently, and one given
// twice returns its table twice.
QList<ExchangeTable> ticked(Connection& set, const QStringList& classes, const QStringList& names) {
    QString sql = QStringLiteral("select TableName,DisplayName,UpDownFlag,BillName,IsType from "
                                 "GG_TB_ZB where IsExecute='T' order by ID");
    QList<ExchangeTable> out;
    QList<ExchangeTable> byName;
    set.query(sql, {}, [&](QSqlQuery& q) {
        while (q.next()) {
            ExchangeTable t;
            t.TableName = q.value(0).toString().trimmed();
            t.DisplayName = q.value(1).toString();
            t.UpDownFlag = q.value(2).toString().trimmed();
            const QString billName = q.value(3).toString();
            // A filled BillName takes the place of the dictionary's DisplayName.
            if (!billName.isEmpty())
                t.DisplayName = billName;
            const QString type = q.value(4).toString().trimmed();
            // Checked for each ticked row, even one the filter below then leaves out.
            requirePlainIdentifier(t.TableName);
            if (!names.isEmpty()) {
                if (names.contains(t.TableName, Qt::CaseInsensitive))
                    byName << t;
            } else if (classes.contains(type)) {
                out << t;
            }
        }
    });
    if (names.isEmpty())
        return out;
    // The caller's order, not the dictionary's.
    for (const QString& name : names)
        for (const ExchangeTable& t : byName)
            if (t.TableName.compare(name, Qt::CaseInsensitive) == 0)
                out << t;
    return out;
}

QList<ExchangeTable> tickedBusiness(Connection& set) {
    QList<ExchangeTable> out;
    // Rows of class 2 with an empty UpDownFlag are dropped, although they are ticked.
    for (const ExchangeTable& t : ticked(set, {QStringLiteral("2")}))
        if (!t.UpDownFlag.isEmpty())
            out << t;
    return out;
}

QList<ExchangeTable> tickedBase(Connection& set) {
    return ticked(set, {QStringLiteral("1"), QStringLiteral("3")});
}

const QStringList& frontDeskUploadTables() {
    // Static, so the reference returned stays valid after the call.
    static const QStringList names = {
        QStringLiteral("XSD_ZB"), QStringLiteral("XTD_ZB"), QStringLiteral("YGD_ZB"),
        QStringLiteral("BHD_ZB"), QStringLiteral("CLD_ZB"), QStringLiteral("PDD_ZB"),
        QStringLiteral("CZD_ZB"), QStringLiteral("DFD_ZB"), QStringLiteral("JBD_ZB")};
    return names;
}

void writeList(Dataset& list) {
    if (!list.isOpen())
        return;
    // An edit still open must be posted first, or its row would not be among the pending changes
    // applied next.
    if (list.state() != Dataset::Browse)
        list.post();
    if (list.hasPendingChanges())
        list.applyUpdates();
}

void prepareList(Dataset& list) {
    {
        ControlsDisabled quiet(list);
        for (int r = list.recordCount(); r >= 1; --r) {
            list.setRecNo(r);
            const QString billName = list.asString(QStringLiteral("BillName"));
            const bool unticked = list.asString(QStringLiteral("IsExecute")).trimmed().isEmpty();
            // Rows that need no change are skipped, so a list already prepared gives no edits and
            // nothing new to save.
            if (!unticked &&
                (billName.isEmpty() || billName == list.asString(QStringLiteral("DisplayName"))))
                continue;
            list.edit();
            // An empty tick becomes "F", so the column then holds an explicit value.
            if (unticked)
                list.setValue(QStringLiteral("IsExecute"), QStringLiteral("F"));
            if (!billName.isEmpty())
                list.setValue(QStringLiteral("DisplayName"), billName);
            list.post();
        }
    }
    // Saves once for all rows, after the block above has ended and released the controls.
    writeList(list);
    if (!list.isEmpty())
        list.first();
}

void tickList(Dataset& list, bool ticked) {
    {
        ControlsDisabled quiet(list);
        // Record numbers run from 1 to recordCount, unlike the row index in tickedOf, which starts
        // at 0.
        for (int r = list.recordCount(); r >= 1; --r) {
            list.setRecNo(r);
            list.edit();
            list.setValue(QStringLiteral("IsExecute"),
                          ticked ? QStringLiteral("T") : QStringLiteral("F"));
            list.post();
        }
    }
    writeList(list);
}

QList<ExchangeTable> tickedOf(const Dataset& list) {
    QList<ExchangeTable> out;
    for (int r = 0; r < list.recordCount(); ++r) {
        // Compared without trimming, so a value such as "T " does not count as ticked.
        if (list.valueAt(r, QStringLiteral("IsExecute")).toString() != QLatin1String("T"))
            continue;
        const QString name = list.valueAt(r, QStringLiteral("TableName")).toString().trimmed();
        requirePlainIdentifier(name);
        // DisplayName is taken as it stands and BillName is not looked at; prepareList is what
        // copies it over.
        out << ExchangeTable{name, list.valueAt(r, QStringLiteral("DisplayName")).toString(),
                             list.valueAt(r, QStringLiteral("UpDownFlag")).toString().trimmed()};
    }
    return out;
}

} // namespace ExchangeTables
