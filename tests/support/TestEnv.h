#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// A fresh program folder for one test: Default.ini and PrintFormat.ini opened there, the login
// state reset. Removed when the object goes.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    QString path() const;
    QString file(const QString& relative) const;
    // Writes one key of Default.ini (and reloads it).
    void setIni(const QString& section, const QString& key, const QString& value);

private:
    QTemporaryDir dir_;
};

// The PostgreSQL server that the test command started, if any.
struct PgServer {
    static bool available();
    // True when the run requires the server (CI, or the test command): then a test that needs it
    // fails instead of skipping.
    static bool required();
    // Parameters for a database of the server (the maintenance database when name is empty).
    static ConnectionParams params(const QString& database = {});
    // Creates an empty database with a unique name and returns its name.
    static QString createDatabase(const QString& prefix = QStringLiteral("t"));
    static void dropDatabase(const QString& name);
};

// In a test body: skips, or fails under CI, when no PostgreSQL server is there.
#define REQUIRE_PG()                                                                               \
    do {                                                                                           \
        if (!PgServer::available()) {                                                              \
            if (PgServer::required())                                                              \
                FAIL() << "no PostgreSQL server for the tests (OPTICAL_TEST_PG_PORT unset)";       \
            GTEST_SKIP() << "no PostgreSQL server";                                                \
        }                                                                                          \
    } while (0)

// On PostgreSQL: makes the database of conn take backslashes in string literals as escapes by
// default (the setting off at database level), then opens conn again. Nothing on SQLite.
void turnOffStandardStringsByDefault(Connection& conn);

// The two engines, for tests that run on both.
enum class Engine { Sqlite, Postgres };
QString engineName(Engine e);
// How test listings print an engine parameter.
void PrintTo(Engine e, std::ostream* os);

// An empty database on the given engine, dropped at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(Engine engine);
    ~ScratchDatabase();
    ConnectionParams params() const { return params_; }
    Engine engine() const { return engine_; }

private:
    Engine engine_;
    ConnectionParams params_;
    QTemporaryDir dir_;
    QString pgName_;
};
