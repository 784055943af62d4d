/*
 * Builds account lists from the chart of accounts and writes a chosen account into a bill row.
 * ofTypes and ofRoles differ only in how they find their root codes; both hand them to under,
 * which reads the enabled accounts and filters them by path. put is the way back, from a list
 * entry to the row's columns.
 */
#include "settlement/LedgerAccounts.h"

#include "masterdata/PaymentMethodRules.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"

#include <algorithm>

namespace LedgerAccounts {

namespace {

QList<LedgerAccount> enabled(Connection& conn) {
    Dataset rows(&conn);
    rows.open(QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where QY_FLAG='T' order by ID"));
    QList<LedgerAccount> out;
    for (int r = 0; r < rows.recordCount(); ++r) {
        // A missing or negative level counts as 0, so the blank string never gets a negative
        // length; level 2 indents by four blanks.
        const int level = std::max(rows.valueAt(r, QStringLiteral("CC")).toInt(), 0);
        out << LedgerAccount{rows.valueAt(r, QStringLiteral("ID")).toString(),
                             rows.valueAt(r, QStringLiteral("BM")).toString(),
                             QString(level * 2, QLatin1Char(' ')) +
                                 rows.valueAt(r, QStringLiteral("MC")).toString(),
                             rows.valueAt(r, QStringLiteral("QC")).toString()};
    }
    return out;
}

} // namespace

QList<LedgerAccount> under(Connection& conn, const QStringList& roots) {
    const QList<LedgerAccount> all = enabled(conn);
    QList<LedgerAccount> out;
    for (const QString& root : roots) {
        // Every path begins with the empty string, so an empty root would bring in the whole
        // chart.
        if (root.isEmpty())
            continue;
        // The result keeps the order of the roots, and an account whose path matches two roots is
        // listed under each.
        for (const LedgerAccount& a : all)
            if (a.id.startsWith(root))
                out << a;
    }
    return out;
}

QList<LedgerAccount> ofTypes(Connection& conn, const QStringList& types) {
    QStringList roots;
    for (const QString& type : types) {
        Dataset rows(&conn);
        rows.open(QStringLiteral("select BM from BM_KM where QY_FLAG='T' and LX=? order by ID"),
                  {type});
        for (int r = 0; r < rows.recordCount(); ++r)
            roots << rows.valueAt(r, QStringLiteral("BM")).toString();
    }
    return under(conn, roots);
}

QList<LedgerAccount> ofRoles(Connection& conn, const QStringList& roles, bool allWhenUnmapped) {
    QStringList roots;
    for (const QString& role : roles) {
        const QString code = TFormDM::FindAccountCode(role);
        if (!code.isEmpty())
            roots << code;
    }
    // One mapped role is enough to limit the list; the full chart comes only when none is.
    if (roots.isEmpty() && allWhenUnmapped)
        return enabled(conn);
    return under(conn, roots);
}

void put(Dataset& row, const LedgerAccount& account, const QString& prefix) {
    // At most three levels are kept: "1,2,3,4" gives 1, 2 and 3. The empty id is handled apart
    // because splitting an empty string yields one empty element, not an empty list.
    PaymentMethodRules::setAccount(
        row, prefix,
        account.id.isEmpty() ? QStringList() : account.id.split(QLatin1Char(',')).mid(0, 3),
        account.fullName.trimmed());
    row.setValue(prefix + QStringLiteral("KMBM"), account.code);
}

} // namespace LedgerAccounts
