/*
 * Gives tests their surroundings: a program folder with ini files, and scratch databases on SQLite
 * or PostgreSQL. The server is described by environment variables, and databases are created and
 * dropped over a separate connection to its postgres database. A ScratchDatabase holds the
 * parameters to connect with and drops its server database when destroyed.
 */
#include "tests/support/TestEnv.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

// The program folder is switched before the ini files are opened and the login state is reset.
TestFolder::TestFolder() {
    ProgramFolder::setPath(dir_.path());
    OpenIniFiles();
    ResetLoginState();
}

// Members are destroyed after this body, so the ini files are closed while dir_ still exists.
TestFolder::~TestFolder() {
    CloseIniFiles();
}

QString TestFolder::path() const {
    return ProgramFolder::path();
}

QString TestFolder::file(const QString& relative) const {
    return ProgramFolder::file(relative);
}

void TestFolder::setIni(const QString& section, const QString& key, const QString& value) {
    if (!IniDefault)
        OpenIniFiles();
    IniDefault->writeString(section, key, value);
}

// The port variable decides whether there is a server; the other settings have defaults.
bool PgServer::available() {
    return !qEnvironmentVariable("OPTICAL_TEST_PG_PORT").isEmpty();
}

// A non-empty CI variable is enough, whatever its value.
bool PgServer::required() {
    return !qEnvironmentVariable("CI").isEmpty() ||
           !qEnvironmentVariable("OPTICAL_REQUIRE_PG").isEmpty();
}

ConnectionParams PgServer::params(const QString& database) {
    ConnectionParams p;
    p.dbType = 1;
    p.host = qEnvironmentVariable("OPTICAL_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariable("OPTICAL_TEST_PG_PORT").toInt();
    p.user = qEnvironmentVariable("OPTICAL_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("OPTICAL_TEST_PG_PASSWORD");
    p.database = database.isEmpty() ? QStringLiteral("postgres") : database;
    p.timeoutSeconds = 10;
    return p;
}

// Process id, counter and random number keep names apart between parallel test programs and within
// one. In process 4711 the first name is the prefix, then _4711_0_ and a number below 1000000.
QString PgServer::createDatabase(const QString& prefix) {
    static QAtomicInt counter;
    const QString name = QStringLiteral("%1_%2_%3_%4")
                             .arg(prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(QRandomGenerator::global()->bounded(1000000));
    Connection c;
    c.open(params());
    c.exec(c.dialect().createDatabase(name));
    return name;
}

void PgServer::dropDatabase(const QString& name) {
    // Exceptions end here because ScratchDatabase calls this from its destructor, where one
    // getting out would end the program. FORCE disconnects sessions still using the database.
    try {
        Connection c;
        c.open(params());
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                   .arg(sqlQuoteIdentifier(name)));
    } catch (...) {
    }
}

void turnOffStandardStringsByDefault(Connection& conn) {
    if (conn.dbType() != Dialect::Server)
        return;
    const ConnectionParams p = conn.params();
    conn.exec(
        QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(p.database));
    // A setting made on the database applies to sessions started later, so the connection is
    // opened anew.
    conn.open(p);
}

// GoogleTest finds this function by its name and uses it to show the engine in test output.
void PrintTo(Engine e, std::ostream* os) {
    *os << engineName(e).toStdString();
}

QString engineName(Engine e) {
    return e == Engine::Sqlite ? QStringLiteral("Sqlite") : QStringLiteral("Postgres");
}

ScratchDatabase::ScratchDatabase(Engine engine) : engine_(engine) {
    if (engine == Engine::Sqlite) {
        params_.dbType = 0;
        params_.fileName = dir_.filePath(QStringLiteral("scratch.db"));
    } else {
        // The name stays empty for SQLite, which tells the destructor that there is nothing to
        // drop on the server.
        pgName_ = PgServer::createDatabase();
        params_ = PgServer::params(pgName_);
    }
}

ScratchDatabase::~ScratchDatabase() {
    if (!pgName_.isEmpty())
        PgServer::dropDatabase(pgName_);
}
