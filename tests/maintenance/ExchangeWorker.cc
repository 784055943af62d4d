// The worker of the exchange kill test: a separate process that uploads the store's ticked
// documents of one day into head office, killed by SIGKILL somewhere along the way. Arguments
// are key=value pairs: folder= engine= file= host= port= db= user= password= (the store,
// HelperProcess.h), the same with an "office_" prefix for head office, and day=yyyy-MM-dd.
// Prints "done" on success; a failure exits with code 2 and the reason on stderr.
#include "maintenance/ExchangePosting.h"
#include "maintenance/ExchangeTable.h"
#include "tests/support/HelperProcess.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto arg = helper_process::arguments(app.arguments());
    try {
        Connection& store = helper_process::loginAsAdministrator(arg);
        TFormDM::GetServerDate();
        TFormDM::LoadOptions();
        ConnectionParams office;
        office.dbType = arg.value(QStringLiteral("office_engine")).toInt();
        office.fileName = arg.value(QStringLiteral("office_file"));
        office.host = arg.value(QStringLiteral("office_host"));
        office.port = arg.value(QStringLiteral("office_port")).toInt();
        office.database = arg.value(QStringLiteral("office_db"));
        office.user = arg.value(QStringLiteral("office_user"));
        office.password = arg.value(QStringLiteral("office_password"));
        Connection ho;
        ho.open(office);
        const QDate day = QDate::fromString(arg.value(QStringLiteral("day")), Qt::ISODate);
        ExchangePosting::post(ExchangePosting::Source{&store, nullptr, day, day}, ho,
                              ExchangeTables::tickedBusiness(store), true, TFormDM::options, {});
    } catch (const DbError& e) {
        helper_process::refuse(e.text());
    }
    std::printf("done\n");
    std::fflush(stdout);
    std::_Exit(0);
}
