#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

// The member row (BM_WLDW of kind 3) as the front-desk bills change it directly.
namespace MemberAccount {

// Opens the partner row with that code for update and reads it afresh under its row lock
// (inside a transaction).
void readLocked(Dataset& member, Connection& conn, const QString& code);

} // namespace MemberAccount
