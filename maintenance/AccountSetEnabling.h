#pragma once

#include "platform/db/Connection.h"

#include <QString>

struct LoginOptions;

// Enabling an account set ends its opening state; cancelling returns to it. Either writes the
// option row in one transaction; the options in memory follow only after the commit.
namespace AccountSetEnabling {

// The other-right each direction needs: "ZTQY" to enable, "ZTQXQY" to cancel.
QString RightCode(bool enable);
// Whether the operator holds that right (the administrator holds every right). Silent; the
// window shows the refusal through TFormDM::DenyOther.
bool Allowed(bool enable);
// "帐套启用" or "帐套取消启用".
QString ActionCaption(bool enable);

// The refusal of a typed year or month, or "" when both are sound: a four-digit year and a
// month from 1 to 12.
QString CheckPeriod(const QString& year, const QString& month);

// Writes QYBJ (enable), QYND (year), QYYF (month) and DQYF := QYYF into GG_XTBL, then copies
// them into options. Throws DbError; on an error nothing is written and options are untouched.
void Change(Connection& conn, bool enable, int year, int month, LoginOptions& options);

} // namespace AccountSetEnabling
