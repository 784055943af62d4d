// The worker of the year-end crash test: a separate process that carries the year over (step 2)
// and clears it (step 3), killed by SIGKILL before a chosen statement. Arguments are key=value
// pairs: folder= engine= file= host= port= db= user= password= (HelperProcess.h), year=, steps=
// ("2", "3" or "23") and kill= (the statement, counted over the steps run; 0 never).
// Prints "done <statements>" on success; a failure exits with code 2 and the reason on stderr.
#include "maintenance/YearEndCarryOver.h"
#include "tests/support/HelperProcess.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto arg = helper_process::arguments(app.arguments());
    try {
        Connection& db = helper_process::loginAsAdministrator(arg);
        TFormDM::GetServerDate();
        const int year = arg.value(QStringLiteral("year")).toInt();
        const QString steps = arg.value(QStringLiteral("steps"));
        const int kill = arg.value(QStringLiteral("kill")).toInt();
        db.onStatement([kill](int n) {
            if (n == kill)
                ::raise(SIGKILL);
        });
        LoginOptions options;
        if (steps.contains(QLatin1Char('2')))
            YearEndCarryOver::CarryOver(db, year, options);
        if (steps.contains(QLatin1Char('3')))
            YearEndCarryOver::Clear(db, year);
        std::printf("done %d\n", db.statementCount());
    } catch (const DbError& e) {
        helper_process::refuse(e.text());
    }
    std::fflush(stdout);
    std::_Exit(0);
}
