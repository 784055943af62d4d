#pragma once

#include <QString>
#include <QStringList>

class Connection;
class Dataset;

// Payment methods BM_JSFS: the kind LX (settlement-method kinds) and the default account,
// kept as the account reference KM1BM..KM3BM (codes by level), KMBM (the account) and KMQC.
namespace PaymentMethodRules {

// The kinds LX of the methods, as PayKinds names them.
enum Kind {
    Cash = 0,
    Deposit = 1,
    StoredValueCard = 2,
    Coupon = 4,
    AlipayPay = 5,
    WeChatPay = 6,
    PointsAsCash = 8,
    // Settles on several accounts and has no default account.
    MultiAccount = 9,
};
constexpr int MultiAccountKind = MultiAccount;

// Puts the account of path (codes from the first level down) and full name into the current
// row; levels below the account's depth are emptied.
void setAccount(Dataset& row, const QStringList& path, const QString& fullName);
// The same into the columns named with prefix ("ZC_": ZC_KM1BM .. ZC_KMQC).
void setAccount(Dataset& row, const QString& prefix, const QStringList& path,
                const QString& fullName);
// The same for the account of a code, read from the chart; false when no account has it.
bool setAccountByCode(Connection& db, Dataset& row, const QString& code);
// Empties the five account columns of the current row.
void clearAccount(Dataset& row);

// Why the method may not be deleted ("该[结算方式]在[...]中已使用，不能删除！"), "" when it may:
// a settlement-line table (_JS) holds its code.
QString inUseRefusal(Connection& db, const QString& code);

} // namespace PaymentMethodRules
