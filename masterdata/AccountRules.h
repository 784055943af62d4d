#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// The chart of accounts BM_KM: five class rows ("1".."5", FL "*") and under each class accounts
// of at most three levels. An account is identified by its path ID (the codes from the first
// level down joined by ","); its full name QC joins the names by " - "; FL is the parent's ID.
namespace AccountRules {

struct AccountClass {
    QString id;   // "1".."5", also the class row's BM
    QString tab;  // "&1.资产类"
    QString name; // "资产类"
    QString fx;   // balance direction of the class
};
const QList<AccountClass>& classes();
// The class of a class number, or nullptr.
const AccountClass* classOf(const QString& id);

// Creates the missing class rows in one transaction; the number created (0 when all exist).
int ensureClassRows(Connection& db);

// The account under which rows are listed and added: a class root or an account.
struct Parent {
    QString id;       // the class number for a root
    QString code;     // BM; the class number for a root
    QString fullName; // QC; "" for a root
    QString fx;
    int depth = 0; // 0 root, 1 first level, 2 second, 3 third
    bool isRoot() const { return depth == 0; }
};
// Reads the parent of key (a class number or an account's ID) at depth; false when missing.
bool readParent(Connection& db, const QString& key, int depth, Parent* parent);

constexpr int MaxLevels = 3;
inline const QString TooDeep = QStringLiteral("科目编码不能超过三级！");

// Findings of the save walk about a row's code under parent, the later replacing the earlier:
// a run of class numbers ("23"), a code not starting with the parent's, an empty code.
QString codeFinding(const Parent& parent, const QString& code);
// The path, full name and level a saved row gets under parent.
QString pathUnder(const Parent& parent, const QString& code);
QString fullNameUnder(const Parent& parent, const QString& name);
inline int levelUnder(const Parent& parent) {
    return parent.depth;
}

// The auxiliary flags; at most one is "T".
inline const QStringList AuxFlags = {QStringLiteral("FZ_DW"), QStringLiteral("FZ_BM"),
                                     QStringLiteral("FZ_YG")};
// "DW", "BM", "YG" by the flags that are "T" (the later wins), "" for none.
QString auxKind(const QString& fzDw, const QString& fzBm, const QString& fzYg);

// Why the account (path id, code) may not be deleted, "" when it may: opening balances that
// carry its path, any table of the dictionary holding its code as KMBM (vouchers, settlement
// lines, payment methods, account roles, statement rows), or sub-accounts.
QString inUseRefusal(Connection& db, const QString& id, const QString& code);

// After an account's path or full name changed from old to new, its sub-accounts at every level
// take the new beginnings of ID, FL and QC. Runs inside the caller's transaction.
void carryToSubAccounts(Connection& db, const QString& oldId, const QString& newId,
                        const QString& oldFullName, const QString& newFullName);

// Sub-accounts taken from suppliers, customers, staff, departments or stores.
enum class Source { Suppliers, Customers, Staff, Departments, Stores };
// The word of the question "您确信要提取" + word + "吗?".
QString sourceWord(Source source);

struct NewAccount {
    QString code;
    QString name;
};
// The enabled source rows as new sub-accounts of parent, leaving out codes listed already
// (compared without letter case). Empty refusal on success; otherwise the message naming the
// first row whose code another account has already, or whose code, path, name or full name
// would not fit its column, and no rows.
QString planExtraction(Connection& db, Source source, const Parent& parent,
                       const QSet<QString>& listedCodesUpper, QList<NewAccount>* rows);

} // namespace AccountRules
