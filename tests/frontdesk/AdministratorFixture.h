/*
 * Gives parameterised GoogleTest suites a database and scripted prompts that start afresh for each
 * test. SetUp checks the engine, builds the account set, puts the prompt and the global date and
 * department in place, then inserts two rows. The helpers run their SQL through that same set, so
 * they work only once SetUp has got past the engine check.
 */
#pragma once

#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <memory>

// A fresh formal account set per engine, logged in as the administrator, with store 01 and a
// member M1.
class AdministratorTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            // FAIL and GTEST_SKIP both return from SetUp, so set is still null when TearDown runs;
            // resetting a null pointer does nothing.
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        Prompt::install(&prompt);
        ServerDate = QDate(2026, 3, 14);
        UserDept = "01";
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('01','门店01','','自营',1,'T')");
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,XB,DH,SJ) "
             "values('M1','张三',3,'T','','0571-8888','13900001111')");
    }
    void TearDown() override {
        // The prompt is a member and dies with the fixture, so the installed pointer has to go
        // first.
        Prompt::install(nullptr);
        set.reset();
    }
    Connection& db() { return set->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    QString text(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toString();
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

#define FRONTDESK_ENGINES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
