/*
 * Writes account references into payment method rows and finds out whether a method's code is in
 * use. Setting by code and clearing both end in the prefixed setAccount, which writes all five
 * columns so that nothing of an earlier account remains.
 */
#include "masterdata/PaymentMethodRules.h"

#include "masterdata/DictionaryUse.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

namespace PaymentMethodRules {

namespace {

const char* const kLevels[] = {"KM1BM", "KM2BM", "KM3BM"};

} // namespace

void setAccount(Dataset& row, const QStringList& path, const QString& fullName) {
    setAccount(row, QString(), path, fullName);
}

// The path {"1002", "100201"} fills KM1BM and KM2BM, empties KM3BM because value() gives an empty
// string past the end, and puts 100201, the last code, into KMBM.
void setAccount(Dataset& row, const QString& prefix, const QStringList& path,
                const QString& fullName) {
    for (int i = 0; i < 3; ++i)
        row.setValue(prefix + QLatin1String(kLevels[i]), path.value(i));
    row.setValue(prefix + QStringLiteral("KMBM"), path.isEmpty() ? QString() : path.last());
    row.setValue(prefix + QStringLiteral("KMQC"), fullName);
}

// ID holds the codes of the path separated by commas. The row stays unchanged when nothing is
// found.
bool setAccountByCode(Connection& db, Dataset& row, const QString& code) {
    QSqlQuery q = db.exec(QStringLiteral("select ID,QC from BM_KM where BM=? and CC>=0"), {code});
    if (!q.next())
        return false;
    setAccount(row, q.value(0).toString().split(QLatin1Char(',')), q.value(1).toString());
    return true;
}

void clearAccount(Dataset& row) {
    setAccount(row, {}, QString());
}

QString inUseRefusal(Connection& db, const QString& code) {
    const QString table =
        DictionaryUse::tableHolding(db, QStringLiteral("BM"), code, [](const QString& t) {
            return t.endsWith(QLatin1String("_JS"), Qt::CaseInsensitive);
        });
    if (table.isEmpty())
        return QString();
    return QStringLiteral("该[结算方式]在[") + DictionaryUse::displayName(db, table) +
           QStringLiteral("]中已使用，不能删除！");
}

} // namespace PaymentMethodRules
