#pragma once

#include "platform/db/Connection.h"

// The staff and option columns the login reads, added by hand where the account set lacks them,
// and a few employees: 001 张三 (login zhang, plain password "abc"), 002 李四 (login li, no
// password), 003 王五 (disabled).
void prepareLoginTables(Connection& db);
