#pragma once

#include <QString>
#include <functional>

class QWidget;

// The member windows open one another (the card dialog the issue window and the bills, the
// member window all of them); the registration fills these so each window names only what it
// opens. An unset entry does nothing.
namespace MemberWindows {

using MemberWindow = std::function<void(QWidget* owner, const QString& memberCode)>;

// "发放会员卡" for a member code (empty: a new member).
extern MemberWindow issueCards;
// The top-up bill and the points redemption for a member.
extern MemberWindow topUp;
extern MemberWindow redeemPoints;
// "会员卡清单" restricted by a condition on the member columns ("" for none).
extern std::function<void(QWidget* owner, const QString& condition)> cardList;

} // namespace MemberWindows
