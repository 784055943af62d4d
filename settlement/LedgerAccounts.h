#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;

// An account of a settlement window's account list.
struct LedgerAccount {
    QString id;       // the path of level codes joined by ","
    QString code;     // BM
    QString name;     // MC indented by two blanks per level
    QString fullName; // QC
};

// The account lists of the money bills, built once per window from the chart BM_KM.
namespace LedgerAccounts {

// For each root code in turn, the enabled accounts whose path begins with it, by path.
QList<LedgerAccount> under(Connection& conn, const QStringList& roots);
// The roots: the enabled accounts of those types (BM_KM.LX), by path.
QList<LedgerAccount> ofTypes(Connection& conn, const QStringList& types);
// The roots: the accounts the roles (GG_KM) name, a role without account skipped; with
// allWhenUnmapped and no role mapped, every enabled account.
QList<LedgerAccount> ofRoles(Connection& conn, const QStringList& roles,
                             bool allWhenUnmapped = false);
// The account into the current row (in edit) under the column prefix: KMBM, KMQC trimmed and
// the path split into KM1BM..KM3BM (a missing level empty).
void put(Dataset& row, const LedgerAccount& account, const QString& prefix = {});

} // namespace LedgerAccounts
