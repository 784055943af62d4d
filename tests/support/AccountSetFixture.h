#pragma once

// TestAccountSet: a fresh account set for one test, built from the real dictionary and seed
// data. Construct it at the top of a test (or as a fixture member): it makes a temporary program
// folder (as TestFolder does) with a registry "data/zt.mdb" that lists the set, creates the data
// module FormDM when there is none, opens the account set on FormDM->MainConnection and the
// registry on FormDM->ZTConnection, sets DBType, AccountSetName and ServerDate, logs in as the
// administrator (LoginName "admin", UserCode "000" as the login sets it, OperatorName "管理员") and
// runs TFormDM::LoadOptions(). Formal sets by default (the eleven master tables empty), demo sets
// (with the demo master data) on request:
//
//     TestAccountSet set(Engine::Sqlite);                       // or GetParam() of the engines
//     TestAccountSet demo(Engine::Postgres, TestAccountSet::Demo); // call REQUIRE_PG() first
//     set.db().exec("insert into ...");                          // == FormDM->MainConnection
//
// The schema is built once per test process per kind as an SQLite template file that is copied,
// and once per content (dictionary, seeds, test binary) on the PostgreSQL test server as a
// template database "tpl_formal_<key>"/"tpl_demo_<key>" that CREATE DATABASE ... TEMPLATE clones
// and that later test processes reuse; so a new set takes milliseconds. The destructor closes both
// connections, drops the PostgreSQL database, deletes FormDM when it created it and resets the
// login state. A PostgreSQL set needs the test server (OPTICAL_TEST_PG_*); without it the
// constructor throws DbError.

#include "tests/support/TestEnv.h"

#include <QString>
#include <memory>

class TestAccountSet {
public:
    enum Kind { Formal, Demo };

    explicit TestAccountSet(Engine engine = Engine::Sqlite, Kind kind = Formal);
    ~TestAccountSet();
    TestAccountSet(const TestAccountSet&) = delete;
    TestAccountSet& operator=(const TestAccountSet&) = delete;

    // The account set (FormDM->MainConnection) and the registry (FormDM->ZTConnection).
    Connection& db();
    Connection& registry();
    TestFolder& folder() { return *folder_; }
    Engine engine() const { return engine_; }
    Kind kind() const { return kind_; }
    // Its GG_ZT name ("测试帐套") and where it lives.
    QString name() const;
    ConnectionParams params() const { return params_; }

    // Writes Default.ini [Public] key and reloads the options (LoadOptions).
    void setOption(const QString& key, const QString& value);

private:
    Engine engine_;
    Kind kind_;
    std::unique_ptr<TestFolder> folder_;
    ConnectionParams params_;
    QString pgName_;
    bool ownsFormDM_ = false;
};
