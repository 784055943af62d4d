/*
 * Prepares the account set that the parameterised front desk suites run against, once per database
 * engine. SetUp first decides whether the engine can run at all, then creates the set, fills it
 * through exec and assigns the login values, which are declared outside the fixture. Test bodies
 * read and change the same database through db(), exec, scalar and number, and script modal
 * windows through prompt. A suite built on it ends with FRONTDESK_ENGINES, which creates the
 * instances for SQLite and PostgreSQL.
 */
#pragma once

#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/PasswordHash.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <memory>

// A fresh formal account set per engine, logged in as the cashier 001 (王芳, department 01,
// password "1"), with a second cashier 002 (李强, password "2", no SEE_CB), a member M1 and the
// cash (01) and card (02) settlement methods.
class CashierTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Both macros return from this function only, so set stays null and a derived SetUp has to
        // test IsSkipped() and HasFatalFailure() before it calls exec.
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        // A fixed day keeps expected texts such as 2026-03-13, the day before, independent of the
        // clock.
        ServerDate = QDate(2026, 3, 14);
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('01','总店','','自营',1,'T')");
        employee("001", "王芳", "wf", "1", "'SEE_CB'");
        employee("002", "李强", "lq", "2", "");
        // The points columns start consistent: 500 earned, 0 redeemed, 500 remaining. The
        // redemption tests calculate from these figures.
        exec(
            "insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,CARD_CZ,CARD_XF,"
            "CARD_YE,LJJF,DXJF,SYJF) values('M1','张会员',3,'T',0,0,0,0,0,0,0,0,500,0,500)");
        exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('01','现金',0,'T')");
        exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('02','刷卡',1,'T')");
        LoginName = "wf";
        UserCode = "001";
        OperatorName = QStringLiteral("王芳");
        UserDept = "01";
        RightsOther = "'SEE_CB'";
    }
    void TearDown() override { set.reset(); }

    // The code fills both BM and ID. The rights in other carry their own quotes, as in 'SEE_CB',
    // and an empty text grants none; the password is stored only as its hash.
    void employee(const QString& code, const QString& name, const QString& login,
                  const QString& password, const QString& other) {
        // Printing with the account set's own bill formats.
        exec("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG,CSJE,QX_QT,QX_CD,QX_DJ,QX_BM,"
             "PrintFormatDJ) values(?,?,?,?,?,'01','T',0,?,'','','','2')",
             {code, code, name, login, PasswordHash::hash(password), other});
    }
    Connection& db() { return set->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    double number(const QString& sql, const QVariantList& binds = {}) {
        return scalar(sql, binds).toDouble();
    }

    // The next modal window shown, when it is a print preview: its pages as printed, one text
    // per page, in previewPages.
    void catchPreview() {
        previewPages.clear();
        // The handler runs later, when the window appears, so a test calls catchPreview before the
        // action that prints. For a dialog of another class the list stays empty.
        prompt.answerModal([this](QDialog* dialog) {
            if (auto* preview = qobject_cast<ReportPreview*>(dialog))
                for (int p = 0; p < preview->document().pageCount(); ++p)
                    previewPages << preview->document().pageTexts(p).join(QLatin1Char('\n'));
            return 0;
        });
    }

    ScriptedPrompt prompt;
    QStringList previewPages;
    std::unique_ptr<TestAccountSet> set;
};

#define FRONTDESK_ENGINES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
