#include "maintenance/ExchangeTable.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlQuote.h"

#include <QSqlQuery>

QString ExchangeTable::prefix() const {
    const qsizetype at = TableName.indexOf(QLatin1Char('_'));
    return at < 0 ? QString() : TableName.left(at + 1);
}

bool ExchangeTable::linesTravel() const {
    return UpDownFlag.left(1) == QLatin1String("1") && !prefix().isEmpty();
}

bool ExchangeTable::settlementTravels() const {
    return UpDownFlag.mid(1, 1) == QLatin1String("1") && !prefix().isEmpty();
}

namespace ExchangeTables {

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
            if (!billName.isEmpty())
                t.DisplayName = billName;
            const QString type = q.value(4).toString().trimmed();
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
    for (const ExchangeTable& t : ticked(set, {QStringLiteral("2")}))
        if (!t.UpDownFlag.isEmpty())
            out << t;
    return out;
}

QList<ExchangeTable> tickedBase(Connection& set) {
    return ticked(set, {QStringLiteral("1"), QStringLiteral("3")});
}

const QStringList& frontDeskUploadTables() {
    static const QStringList names = {
        QStringLiteral("XSD_ZB"), QStringLiteral("XTD_ZB"), QStringLiteral("YGD_ZB"),
        QStringLiteral("BHD_ZB"), QStringLiteral("CLD_ZB"), QStringLiteral("PDD_ZB"),
        QStringLiteral("CZD_ZB"), QStringLiteral("DFD_ZB"), QStringLiteral("JBD_ZB")};
    return names;
}

} // namespace ExchangeTables
