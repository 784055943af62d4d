#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// One remembered login of the registry's GG_DL, with its password read back.
struct RememberedLogin {
    QString BM;       // operator code, the row's key
    QString MC;       // operator name
    QString DLMC;     // login name as last typed
    QString password; // the remembered password (plain, in memory only), or empty
    bool remember = false;
};

// The remembered logins (GG_DL on the registry). Passwords are kept encrypted with the
// installation's key (SecretStore), never in clear. Throws DbError.
namespace RememberedLogins {

// "select * from GG_DL order by BM".
QList<RememberedLogin> load(Connection& registry);
// The row shown while GG_DL is empty: the administrator with the default password remembered.
RememberedLogin administratorRow();
// Finds the row of userCode or appends one, and writes name, login name and (when remember is
// set) the password.
void remember(Connection& registry, const RememberedLogin& login);
// Deletes every row.
void clear(Connection& registry);

} // namespace RememberedLogins
