#pragma once

#include "platform/db/Connection.h"

#include <QString>

// Server logins that can open an account-set database, kept on the connection of the account
// set's administrator: new logins and their password changes. No window; every failure is a
// DbError whose text never holds a password.
namespace ServerLogins {

// The first failing input check as its message ("[用户名]还没有填写呢！" ...), or "".
QString checkNew(const QString& name, const QString& password, const QString& confirmation);
QString checkChange(const QString& name, const QString& oldPassword, const QString& newPassword,
                    const QString& confirmation);

// The password the server keeps for a typed one: its MD5 digest when the login name contains
// "MD5", as the account-set connection sends it.
QString passwordForm(const QString& name, const QString& typed);

// Creates the login with the password in its form and lets it work on the database db is
// connected to. Throws DbError.
void createLogin(Connection& db, const QString& name, const QString& password);
// Changes the login's password after the old one was proven by a connection made with it to the
// same server and database. Throws DbError.
void changePassword(Connection& db, const QString& name, const QString& oldPassword,
                    const QString& newPassword);

} // namespace ServerLogins
