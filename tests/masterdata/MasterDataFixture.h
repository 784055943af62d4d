#pragma once

#include "masterdata/ui/MasterEditorPanel.h"
#include "platform/db/Connection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>

// A fresh formal account set on each engine, logged in as the administrator, with a scripted
// prompt. count() and value() read what the database holds.
class MasterDataTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    Connection& db() { return set->db(); }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toInt();
    }
    QString value(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toString();
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    // A department row as the window writes it.
    void department(const QString& code, const QString& parent, const QString& kind) {
        exec(QStringLiteral("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values(?,?,?,?,?,'T')"),
             {code, QStringLiteral("部门") + code, parent, kind, code.size() / 2});
    }

    // A product category and a product as the windows write them.
    void category(const QString& code, const QString& parent) {
        exec(QStringLiteral("insert into BM_SPLB(BM,MC,FL,CC,QY_FLAG) values(?,?,?,?,'T')"),
             {code, QStringLiteral("类别") + code, parent, parent == QLatin1String("*") ? 0 : 1});
    }
    void product(const QString& code, const QString& name, const QString& lb) {
        exec(QStringLiteral("insert into BM_SP(BM,MC,LB,QY_FLAG) values(?,?,?,'T')"),
             {code, name, lb});
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// Selects the node of key in a window's tree, clicking each node on the way down from the top
// (a click loads a node's children), as a user does; false when there is no such node.
template <class Form> bool selectNode(Form& f, const QString& key, void (Form::*click)()) {
    QString path;
    for (int depth = 0; depth < 8; ++depth) {
        QTreeWidgetItem* next = nullptr;
        for (QTreeWidgetItemIterator it(f.panel->tv); *it && !next; ++it) {
            const QString k = MasterEditorPanel::keyOf(*it);
            if (k == key || (key.startsWith(k) && k.size() > path.size() &&
                             k != QLatin1String("%") && k != QLatin1String("*")))
                next = *it;
        }
        if (!next)
            return false;
        f.panel->tv->setCurrentItem(next);
        (f.*click)();
        path = MasterEditorPanel::keyOf(next);
        if (path == key)
            return true;
    }
    return false;
}

#define MASTERDATA_ENGINES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
