#pragma once

#include "platform/db/Connection.h"

#include <QString>

// The PostgreSQL server the benchmarks use when OPTICAL_TEST_PG_PORT names one (as after
// `eval "$(tools/pg-start)"`).
inline bool benchServerAvailable() {
    return !qEnvironmentVariable("OPTICAL_TEST_PG_PORT").isEmpty();
}

inline ConnectionParams benchServerParams(const QString& database) {
    ConnectionParams p;
    p.dbType = 1;
    p.host = qEnvironmentVariable("OPTICAL_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariable("OPTICAL_TEST_PG_PORT").toInt();
    p.user = qEnvironmentVariable("OPTICAL_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("OPTICAL_TEST_PG_PASSWORD");
    p.database = database;
    return p;
}

// An empty database of that name on the server; one a run before left behind is dropped first.
inline void benchServerCreateDatabase(const QString& database) {
    Connection admin;
    admin.open(benchServerParams(QStringLiteral("postgres")));
    admin.exec(admin.dialect().dropDatabase(database));
    admin.exec(admin.dialect().createDatabase(database));
}

inline void benchServerDropDatabase(const QString& database) {
    Connection admin;
    admin.open(benchServerParams(QStringLiteral("postgres")));
    admin.exec(admin.dialect().dropDatabase(database));
}
