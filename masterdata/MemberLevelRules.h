#pragma once

#include <QStringList>

class Connection;

// The member levels BM_HYJB and the copy of their terms that every member carries (HYJB, SYZK,
// SYJG, SB_FLAG, SJ_FLAG of its BM_WLDW row).
namespace MemberLevelRules {

// The price kinds a level may sell at: every price kind but the cost price.
QStringList priceKinds();

// Writes the saved terms of every level to the members (kind 3) holding that level, in one
// transaction on db; rows of other kinds and members of other levels stay. Returns how many
// members changed; a database error rolls everything back and reaches the caller.
int pushTermsToMembers(Connection& db);

} // namespace MemberLevelRules
