#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;
class QWidget;

// The partner table BM_WLDW: the partner kinds, who may see and save which kind, the terms a
// new partner starts with, the list condition, the delete guard and the balance columns. The
// partner window and the partner pick-list share them.
namespace PartnerRules {

// Column DWLX.
enum PartnerKind { Supplier = 1, Dealer = 2, Member = 3, Customer = 4 };

// "供货商", "经销商", "VIP会员", "普通客户"; "" for any other number.
QString kindCaption(int kind);
// Whether the operator may list the kind: suppliers need SEE_GHS, dealers and members HY_SEE.
bool kindAllowed(int kind);
// The kind a window opens on: the first allowed of supplier, member, ordinary customer.
int firstKind();
// The other right a save (and the question before a reload) needs: HY_BJ for dealers and
// members, "" for the others.
QString saveRight(int kind);

// The terms a new member starts with: those of the level with the highest discount (ties by
// code), or 零售价 at 100 when there are no levels.
struct MemberTerms {
    QString level;
    QString priceKind;
    QString doublePoints;
    QString autoUpgrade;
    QString discount;
};
MemberTerms defaultMemberTerms();

// The defaults of a row inserted by hand under category (code, key and QY_FLAG are set by the
// editor): kind, credit days, registration date and the member terms of the kind.
void insertDefaults(Dataset& row, int kind, const MemberTerms& terms, const QDate& today);
// The defaults of an imported row: the category unless it is the root "%", the kind, enabled.
void importDefaults(Dataset& row, int kind, const QString& category);

// The listing condition: the kind, the category key ("%" all, "??" none, "@@" the text "%",
// else the category and its sub-categories) and the search of the chosen field.
QString listCondition(int kind, const QString& categoryKey, const QString& searchCaption,
                      const QString& searchText);

// True, after its message, when the partner must not be deleted: dealers and members without
// HY_Delete; any partner whose row still carries balances, spend, points or stored value; any
// partner that documents, settlements, cards or customer product codes refer to.
bool refuseDelete(QWidget* owner, Connection& db, int kind, const QString& code);

// The five balance columns in grid order (预收, 预付, 应收, 应付, 合计).
const QStringList& balanceFields();
// WLYE = YINSYE - YUSYE - YINFYE + YUFYE, rounded to two decimals.
double netBalance(const Dataset& row);
// Sets WLYE from the other four when it differs; true when it changed.
bool recomputeNetBalance(Dataset& row);

// The four balances and the net balance of one row, in balanceFields() order.
struct Balances {
    double value[5] = {0, 0, 0, 0, 0};
    bool operator==(const Balances& other) const;
    bool operator!=(const Balances& other) const { return !(*this == other); }
};
Balances balancesOf(const Dataset& row);
void setBalances(Dataset& row, const Balances& balances);
// The system-log text of a direct change: code, name and every changed column old -> new.
QString balanceLogText(const QString& code, const QString& name, const Balances& before,
                       const Balances& after);

// The width of a text column by the data dictionary of the account set; 0 when unknown.
int columnWidth(Connection& db, const QString& table, const QString& column);

} // namespace PartnerRules
