#pragma once

#include "platform/db/Connection.h"

#include <QString>

// Who is logging in: the user part of the login state, filled only when the check passes.
struct LoginUser {
    QString LoginName;     // as typed, letter case kept
    QString LoginPassword; // as typed
    QString UserCode;
    QString UserID;
    QString OperatorName;
    QString UserDept;
    QString RightsMenu, RightsBill, RightsDept, RightsOther;
};

// The user check of the login dialog (and of the re-login): the name is found as a login name or
// an employee code, a disabled employee is refused, the password is verified against its Argon2id
// hash. A stored password that is not a hash yet (an imported or old row) is compared once and
// replaced by its hash. The third wrong password in one dialog, for any mix of users, ends it.
class LoginCheck {
public:
    enum Result {
        Accepted,
        Refused,              // empty or unknown name, disabled employee: message() says why
        WrongPassword,        // message() says so; the dialog stays
        TooManyWrongPasswords // the third wrong password: the dialog ends without a message
    };

    // Checks loginName/password on the account set db. Throws DbError on database errors (the
    // login is then refused with the error text). On Accepted, user() holds the user part.
    Result check(Connection& db, const QString& loginName, const QString& password);

    const LoginUser& user() const { return user_; }
    const QString& message() const { return message_; }
    int wrongPasswordCount() const { return wrongPasswords_; }

    // Copies user() into the login state.
    void apply() const;

    // The administrator's password while GG_XTBL.AdminPassword is empty (a setting of the build).
    static QString defaultAdminPassword();
    // True while the account set's GG_XTBL.AdminPassword is empty (no row counts as empty).
    // Throws DbError.
    static bool adminPasswordIsDefault(Connection& db);
    // Stores a new administrator password (as its hash). Throws DbError.
    static void setAdminPassword(Connection& db, const QString& password);
    // Stores a new password of the employee with code userCode (as its hash). Throws DbError.
    static void setStaffPassword(Connection& db, const QString& userCode, const QString& password);

    // DBType as a digit followed by the zero-based list position ("00", "12").
    static QString stationCode(int dbType, int listPosition);

private:
    Result wrong();

    LoginUser user_;
    QString message_;
    int wrongPasswords_ = 0;
};
