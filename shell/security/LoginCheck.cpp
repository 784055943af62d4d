/*
 * Decides whether a typed name and password may enter an account set. check() fills a local
 * LoginUser from GG_XTBL for the administrator or from BM_YG for an employee, and both branches
 * then meet at one step that verifies the stored hash or replaces a clear value. Only success
 * copies the result into user_, so apply(), which publishes user_ to the global login state,
 * belongs after an Accepted result.
 */
#include "shell/security/LoginCheck.h"

#include "shell/datamodule/DMForm.h"
#include "shell/security/PasswordHash.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The rows come from "select *", so columns are found by name; a column the table lacks reads as
// empty text.
QString field(const QSqlQuery& q, const char* name) {
    const int i = q.record().indexOf(QLatin1String(name));
    return i < 0 ? QString() : q.value(i).toString();
}

} // namespace

QString LoginCheck::defaultAdminPassword() {
    return QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD);
}

bool LoginCheck::adminPasswordIsDefault(Connection& db) {
    return db.scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString().isEmpty();
}

void LoginCheck::setAdminPassword(Connection& db, const QString& password) {
    db.exec(QStringLiteral("update GG_XTBL set AdminPassword=?"), {PasswordHash::hash(password)});
}

void LoginCheck::setStaffPassword(Connection& db, const QString& userCode,
                                  const QString& password) {
    db.exec(QStringLiteral("update BM_YG set MM=? where BM=?"),
            {PasswordHash::hash(password), userCode});
}

QString LoginCheck::stationCode(int dbType, int listPosition) {
    // The position is not padded: type 1 at position 10 gives "110".
    return QString::number(dbType) + QString::number(listPosition);
}

LoginCheck::Result LoginCheck::wrong() {
    // Nothing resets this count, not even an accepted login, so it runs for the life of the
    // object.
    ++wrongPasswords_;
    if (wrongPasswords_ >= 3) {
        message_.clear();
        return TooManyWrongPasswords;
    }
    message_ = QStringLiteral("[登录密码]不正确,请重新填写!");
    return WrongPassword;
}

LoginCheck::Result LoginCheck::check(Connection& db, const QString& loginName,
                                     const QString& password) {
    message_.clear();
    LoginUser u;
    u.LoginName = loginName;
    u.LoginPassword = password;
    if (loginName.isEmpty()) {
        message_ = QStringLiteral("[登录名称]还没有填写呢!");
        return Refused;
    }

    QString stored;
    bool passed = false;
    if (IsAdministrator(loginName)) {
        stored = db.scalar(QStringLiteral("select AdminPassword as MM from GG_XTBL")).toString();
        u.UserCode = QStringLiteral("000");
        u.OperatorName = QStringLiteral("管理员");
        if (stored.isEmpty()) {
            // The stored value stays empty: the default applies until a password is set.
            if (!PasswordHash::sameText(password, defaultAdminPassword()))
                return wrong();
            passed = true;
        }
    } else {
        QSqlQuery q = db.exec(QStringLiteral("select * from BM_YG where DLMC=? or BM=?"),
                              {loginName, loginName});
        if (!q.next()) {
            message_ = QStringLiteral("[登录名称]不存在,请重新填写!");
            return Refused;
        }
        // Anything but "T" refuses, a missing column included. Like an unknown name, this returns
        // without wrong() and does not count towards the three attempts.
        if (field(q, "QY_FLAG") != QLatin1String("T")) {
            message_ = QStringLiteral("员工[") + field(q, "MC") + QStringLiteral("]已停止使用!");
            return Refused;
        }
        // The code comes from the row because the user may have typed DLMC instead;
        // setStaffPassword() below needs BM as its key.
        u.UserCode = field(q, "BM");
        u.UserID = field(q, "ID");
        u.OperatorName = field(q, "MC");
        u.UserDept = field(q, "BMBM");
        u.RightsMenu = field(q, "QX_CD");
        u.RightsBill = field(q, "QX_DJ");
        u.RightsDept = field(q, "QX_BM");
        u.RightsOther = field(q, "QX_QT");
        stored = field(q, "MM");
    }

    // Skipped for the default administrator password, which was already compared and must not be
    // written as a hash here.
    if (!passed) {
        if (PasswordHash::isHash(stored)) {
            if (!PasswordHash::verify(stored, password))
                return wrong();
        } else {
            // Not a hash yet: accepted this once in clear, then kept only as its hash.
            if (!PasswordHash::sameText(password, stored))
                return wrong();
            // A DbError from this write leaves before user_ is set, so the login does not succeed
            // half-way.
            if (IsAdministrator(loginName))
                setAdminPassword(db, password);
            else
                setStaffPassword(db, u.UserCode, password);
        }
    }
    user_ = u;
    return Accepted;
}

void LoginCheck::apply() const {
    ::LoginName = user_.LoginName;
    ::LoginPassword = user_.LoginPassword;
    ::UserCode = user_.UserCode;
    ::UserID = user_.UserID;
    ::OperatorName = user_.OperatorName;
    ::UserDept = user_.UserDept;
    ::RightsMenu = user_.RightsMenu;
    ::RightsBill = user_.RightsBill;
    ::RightsDept = user_.RightsDept;
    ::RightsOther = user_.RightsOther;
}
