/*
 * Keeps the logins offered for reuse in GG_DL, one row per operator code. remember() seals a
 * password with SecretStore before storing it and load() opens it again, while administratorRow()
 * only builds a row in memory and writes nothing.
 */
#include "shell/security/RememberedLogins.h"

#include "platform/db/TransactionScope.h"
#include "shell/security/LoginCheck.h"
#include "shell/security/SecretStore.h"

#include <QSqlQuery>

namespace RememberedLogins {

QList<RememberedLogin> load(Connection& registry) {
    QList<RememberedLogin> out;
    QSqlQuery q = registry.exec(QStringLiteral("select BM,MC,DLMC,MM,JZMM from GG_DL order by BM"));
    while (q.next()) {
        RememberedLogin r;
        r.BM = q.value(0).toString();
        r.MC = q.value(1).toString();
        r.DLMC = q.value(2).toString();
        r.remember = q.value(4).toString() == QLatin1String("T");
        // Only a value sealed by this installation is offered back.
        const QString mm = q.value(3).toString();
        // The flag is kept even if the value is not sealed or does not open; the entry then has
        // remember set and an empty password.
        if (r.remember && SecretStore::isEncrypted(mm))
            r.password = SecretStore::decrypt(mm);
        out << r;
    }
    return out;
}

RememberedLogin administratorRow() {
    RememberedLogin r;
    r.BM = QStringLiteral("000");
    r.MC = QStringLiteral("管理员");
    r.DLMC = QStringLiteral("admin");
    r.password = LoginCheck::defaultAdminPassword();
    r.remember = true;
    return r;
}

void remember(Connection& registry, const RememberedLogin& login) {
    // Sealing comes before the transaction, so a key file error changes nothing in the table.
    // Without remember the empty text overwrites the old value, which erases a password stored
    // earlier.
    const QString mm = login.remember ? SecretStore::encrypt(login.password) : QString();
    const QString jzmm = login.remember ? QStringLiteral("T") : QStringLiteral("F");
    // The existence test and the write that depends on it share one transaction.
    TransactionScope tx(registry);
    const bool exists =
        registry.scalar(QStringLiteral("select count(*) from GG_DL where BM=?"), {login.BM})
            .toInt() > 0;
    if (exists)
        registry.exec(QStringLiteral("update GG_DL set MC=?,DLMC=?,MM=?,JZMM=? where BM=?"),
                      {login.MC, login.DLMC, mm, jzmm, login.BM});
    else
        registry.exec(QStringLiteral("insert into GG_DL(BM,MC,DLMC,MM,JZMM) values(?,?,?,?,?)"),
                      {login.BM, login.MC, login.DLMC, mm, jzmm});
    tx.commit();
}

void clear(Connection& registry) {
    registry.exec(QStringLiteral("delete from GG_DL"));
}

} // namespace RememberedLogins
