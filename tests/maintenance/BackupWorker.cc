// The worker of the backup crash test: a separate process that backs the account set up or
// restores it, and is killed by SIGKILL somewhere along the way. Arguments are key=value pairs:
//   folder= engine= file= host= port= db= user= password=   the account set (HelperProcess.h)
//   action=   "backup" (to target=) or "restore" (from source=)
// It leads a process group of its own, so a kill of the group ends the server's tools it runs.
// Prints "done" on success; a failure exits with code 2 and the reason on stderr.
#include "maintenance/AccountSetBackup.h"
#include "tests/support/HelperProcess.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setpgid(0, 0);
    QCoreApplication app(argc, argv);
    const auto arg = helper_process::arguments(app.arguments());
    try {
        Connection& db = helper_process::loginAsAdministrator(arg);
        auto backup = AccountSetBackup::create(db);
        if (arg.value(QStringLiteral("action")) == QLatin1String("backup"))
            backup->backup(arg.value(QStringLiteral("target")));
        else
            backup->restore(arg.value(QStringLiteral("source")));
    } catch (const DbError& e) {
        helper_process::refuse(e.text());
    }
    std::printf("done\n");
    std::fflush(stdout);
    std::_Exit(0);
}
