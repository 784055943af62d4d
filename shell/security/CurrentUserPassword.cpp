#include "shell/security/CurrentUserPassword.h"

#include "platform/db/DbError.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/LoginCheck.h"
#include "shell/security/PasswordHash.h"
#include "shell/security/RememberedLogins.h"

#include <QFileInfo>

namespace CurrentUserPassword {

bool matches(Connection& db, const QString& password) {
    QString stored;
    if (IsAdministrator(LoginName)) {
        stored = db.scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString();
        if (stored.isEmpty())
            return PasswordHash::sameText(password, LoginCheck::defaultAdminPassword());
    } else {
        const QVariant v = db.scalar(QStringLiteral("select MM from BM_YG where BM=?"), {UserCode});
        if (!v.isValid())
            return false; // the employee is gone: nobody's password opens it
        stored = v.toString();
    }
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(stored, password);
    return PasswordHash::sameText(password, stored);
}

namespace {

// The remembered login of the user keeps working after the change.
void updateRememberedLogin(const QString& newPassword) {
    Connection* registry =
        FormDM && FormDM->ZTConnection.isOpen() ? &FormDM->ZTConnection : nullptr;
    Connection own;
    if (!registry) {
        const QString path = AccountSetRegistry::defaultPath();
        if (!QFileInfo::exists(path))
            return;
        own.open(ConnectionParams{0, path});
        registry = &own;
    }
    if (!registry->tableExists(QStringLiteral("GG_DL")))
        return;
    const QList<RememberedLogin> rows = RememberedLogins::load(*registry);
    for (RememberedLogin row : rows) {
        if (row.BM != UserCode || !row.remember)
            continue;
        row.password = newPassword;
        RememberedLogins::remember(*registry, row);
    }
}

} // namespace

void change(Connection& db, const QString& newPassword) {
    if (IsAdministrator(LoginName))
        LoginCheck::setAdminPassword(db, newPassword);
    else
        LoginCheck::setStaffPassword(db, UserCode, newPassword);
    LoginPassword = newPassword;
    try {
        updateRememberedLogin(newPassword);
    } catch (const DbError&) {
        // The account set holds the new password; a registry that cannot be written only
        // leaves the login box to be typed next time.
    }
}

} // namespace CurrentUserPassword
