#pragma once

#include "shell/business/QueryCondition.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class Dataset;

// The member window's list of BM_WLDW rows of kind 3: its condition, its page size, the
// account columns only the administrator edits and the log of those edits.
namespace MemberList {

// The member list's section and forced-paging limit (PageSize5).
int pageSize(const QString& windowSection);

// The birthday of target as SR keeps it: the lunar "mmdd" or the solar "mm-dd" at the end.
QString birthdayCondition(const QDate& target);
// The target day of the birthday filter: today + days, today when days is not a number.
QDate birthdayTarget(const QDate& today, const QString& days);

// Enabled members of the category key ("%" every member with a category), the search of the
// field, the birthdays on the day birthday when it is valid and the condition dialog's
// predicates, each in parentheses; every value, typed or from the dialog, bound.
QueryCondition::Bound listCondition(const QString& categoryKey, const QString& searchCaption,
                                    const QString& searchText, const QDate& birthday,
                                    const QString& extra);

// LJXF, LJJF, DXJF, SYJF, CARD_CZ, CARD_XF, CARD_YE.
const QStringList& accountColumns();
using Account = QHash<QString, double>;
Account accountOf(const Dataset& row);
// Puts back the account columns (rows others than the administrator changed).
void setAccount(Dataset& row, const Account& account);
// SYJF = LJJF - DXJF and CARD_YE = CARD_CZ - CARD_XF after a change of one of their parts.
void followAccountChange(Dataset& row, const QString& field);
// The terms of the row's level HYJB, when the level exists: SYJG, SYZK, SB_FLAG, SJ_FLAG.
void applyLevel(Dataset& row);
// "修改VIP会员[code-name]：LJJF 500->800 ..." naming every changed column; "" when none.
QString accountLogText(const QString& code, const QString& name, const Account& before,
                       const Account& after);

} // namespace MemberList
