/*
 * Puts a demo account set into a registry that lists none and makes it the default. The order of
 * the steps matters: the database file is in place before the entry naming it is added, and the
 * default is then chosen by the name just added. A database error on the way ends in false with
 * its text.
 */
#include "shell/accountsets/EmbeddedDefault.h"

#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"

#include <QDateTime>
#include <QFileInfo>

QString defaultAccountSetName() {
    return QStringLiteral("演示帐套");
}

bool EnsureDefaultAccountSet(QString* error) {
    try {
        Connection registry;
        AccountSetRegistry::open(registry);
        // One entry of whatever kind is enough to leave the registry alone.
        if (!AccountSetRegistry::list(registry).isEmpty())
            return true;

        AccountSetEntry entry = AccountSetRegistry::newEntry(0, QDate::currentDate());
        entry.MC = defaultAccountSetName();
        entry.RQ = QDateTime::currentDateTime();
        entry.DBName1 = QStringLiteral("demo.mdb");
        entry.Default = 1;
        entry.Detail = QStringLiteral("演示数据");
        const QString path = AccountSetRegistry::completeAccessPath(entry.DBName1);

        // An existing file (a registry that was lost) is registered again, never rebuilt.
        if (!QFileInfo::exists(path)) {
            Connection target;
            AccountSetCreator creator(registry, target);
            creator.setSilent(true);
            creator.setCmMax(0);
            const bool ok = creator.createAccountSet(entry, true);
            // Closed after success and failure alike, before the result is looked at.
            target.close();
            if (!ok) {
                if (error)
                    *error = creator.lastError();
                return false;
            }
        }
        AccountSetRegistry::add(registry, entry);
        AccountSetRegistry::setDefault(registry, entry.MC);
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}
