/*
 * Turns a login name and typed passwords into server statements and runs them on the caller's
 * connection. The two check functions look at the input alone and return a message, while
 * createLogin and changePassword throw. Both of these first test that the dialect has logins and
 * that the name is a plain identifier, then build the sent form of the password and end in
 * runStatements, which holds the transaction. The typed and the sent forms travel along as
 * secrets, so that error texts can be masked.
 */
#include "shell/security/ServerLogins.h"

#include "platform/db/SqlQuote.h"
#include "shell/security/AccountSetConnect.h"

#include <QStringList>

namespace ServerLogins {

namespace {

QString missing(const QString& field) {
    return QStringLiteral("[") + field + QStringLiteral("]还没有填写呢！");
}

void requireName(const QString& name) {
    if (!isPlainIdentifier(name))
        throw DbError(QStringLiteral("[用户名]只能由字母、数字和下划线组成，且不能以数字开头！"));
}

// The server's text with every secret of the statement masked, so no message shows one.
QString masked(QString text, const QStringList& secrets) {
    for (const QString& s : secrets) {
        // Replacing an empty search text would put stars between all the characters of the
        // message.
        if (s.isEmpty())
            continue;
        // The quoted form goes first because quoting doubles the quotes: a'b stands in a statement
        // as 'a''b', where the plain search would not find it.
        text.replace(sqlQuote(s), QStringLiteral("'***'"));
        text.replace(s, QStringLiteral("***"));
    }
    return text;
}

// The embedded engine keeps no logins.
void requireServer(Connection& db) {
    // The arguments are dummies and nothing is run: an empty statement list tells that the dialect
    // has no logins.
    if (db.dialect().changeLoginPassword(QStringLiteral("x"), QStringLiteral("''")).isEmpty())
        throw DbError(QStringLiteral("当前数据库没有登录用户"));
}

void runStatements(Connection& db, const QStringList& statements, const QStringList& secrets) {
    const QString standard = db.dialect().literalsAreStandard();
    try {
        // The quoting routine doubles quotes only: backslashes must be taken as they stand.
        if (!standard.isEmpty() &&
            db.scalar(standard).toString().compare(QLatin1String("on"), Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("数据库的 standard_conforming_strings 没有打开"));
        db.begin();
        for (const QString& sql : statements)
            db.exec(sql);
        db.commit();
    } catch (const DbError& e) {
        // The check of the literals can throw before begin, so there may be no transaction to roll
        // back.
        if (db.inTransaction())
            db.rollback();
        throw DbError(masked(e.text(), secrets));
    }
}

} // namespace

// Blanks are not trimmed, so a single blank counts as filled in; the characters of the name are
// judged later, by requireName.
QString checkNew(const QString& name, const QString& password, const QString& confirmation) {
    if (name.isEmpty())
        return missing(QStringLiteral("用户名"));
    if (password.isEmpty())
        return missing(QStringLiteral("密码"));
    if (confirmation.isEmpty())
        return missing(QStringLiteral("验证密码"));
    if (password != confirmation)
        return QStringLiteral("[密码]与[验证密码]不一致，请重新填写！");
    return QString();
}

QString checkChange(const QString& name, const QString& oldPassword, const QString& newPassword,
                    const QString& confirmation) {
    if (name.isEmpty())
        return missing(QStringLiteral("用户名"));
    if (oldPassword.isEmpty())
        return missing(QStringLiteral("原密码"));
    if (newPassword.isEmpty())
        return missing(QStringLiteral("新密码"));
    if (confirmation.isEmpty())
        return missing(QStringLiteral("验证密码"));
    if (newPassword != confirmation)
        return QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！");
    return QString();
}

QString passwordForm(const QString& name, const QString& typed) {
    return AccountSetConnect::serverPasswordOf(name, typed);
}

void createLogin(Connection& db, const QString& name, const QString& password) {
    requireServer(db);
    requireName(name);
    const QString sent = passwordForm(name, password);
    const QString database = db.scalar(QStringLiteral("select current_database()")).toString();
    // The typed and the sent password differ when the digest form applies, so both are masked.
    runStatements(db, db.dialect().createLogin(name, sqlQuote(sent), database), {password, sent});
}

void changePassword(Connection& db, const QString& name, const QString& oldPassword,
                    const QString& newPassword) {
    requireServer(db);
    requireName(name);
    const QString oldSent = passwordForm(name, oldPassword);
    const QString newSent = passwordForm(name, newPassword);
    const QStringList secrets{oldPassword, newPassword, oldSent, newSent};
    // The server changes any login's password for its administrator: the old one is proven by
    // logging in with it, as the login itself would.
    ConnectionParams p = db.params();
    p.user = name;
    p.password = oldSent;
    try {
        // When this probe fails, the call ends before a statement that changes the password is
        // sent.
        Connection probe;
        probe.open(p);
        probe.close();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("原密码不正确，密码没有修改。") + masked(e.text(), secrets));
    }
    runStatements(db, db.dialect().changeLoginPassword(name, sqlQuote(newSent)), secrets);
}

} // namespace ServerLogins
