#pragma once

#include "platform/db/Connection.h"

#include <QString>

// The password of the user logged in now (LoginName, UserCode of the login state), as the
// password change and the screen lock check it: the administrator's GG_XTBL.AdminPassword (the
// default administrator password while it is empty), an employee's BM_YG.MM by UserCode.
namespace CurrentUserPassword {

// True when password is the current user's. Stored hashes are verified; a value that is not a
// hash yet (an old row) is compared as it is. Throws DbError.
bool matches(Connection& db, const QString& password);

// Stores newPassword as the current user's (as its hash), and keeps LoginPassword and a
// remembered login of the registry (when it remembers the password) in step. Throws DbError when
// the account set refuses the change; nothing is stored then.
void change(Connection& db, const QString& newPassword);

} // namespace CurrentUserPassword
