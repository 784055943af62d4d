/*
 * Gives an attendance test an account set of its own, with short ways to write rows, read single
 * values and sign an employee in. A test runs once per engine: SetUp builds and fills the set and
 * puts a shell script where the fingerprint program is expected. request() then makes a sign-in
 * from those rows, and signIn() takes it through the real rules and the real fingerprint exchange.
 * What the rules tell the user is read back from prompt, what they store from the set's
 * connection.
 */
#pragma once

#include "hr/attendance/AttendanceRules.h"
#include "platform/db/Connection.h"
#include "shell/business/BLL_2.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// A formal account set on each engine with departments 01 (its section 0101) and 02, employees
// Y1 (login "zhang", 01, a template), Y2 (0101, no template), Y3 (disabled) and Y4 (02), the
// shifts 1 早班 08:30-17:30 and 2 晚班 13:00-21:00, and a fingerprint program that confirms
// every finger until fingerMatches is set off.
class AttendanceTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Both exits leave SetUp before set exists. GoogleTest does not run the test body after a
        // fatal failure or a skip here, so db() is not reached with a null set.
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('01','一店','*','自营',1,'T'),"
             "('0101','验光室','01','科室',2,'T'),('02','二店','*','自营',1,'T')");
        employee("Y1", "张三", "zhang", "01", "T", QString(40, 'A'));
        employee("Y2", "李四", "lisi", "0101", "T", QString());
        employee("Y3", "王五", "wangwu", "01", "F", QString(40, 'B'));
        employee("Y4", "赵六", "zhaoliu", "02", "T", QString(40, 'C'));
        exec("insert into KQ_BC(BM,MC,SBSJ,XBSJ) values('1','早班','08:30','17:30'),"
             "('2','晚班','13:00','21:00')");
        fingerprintProgram(true);
    }
    Connection& db() { return set->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    // A plain literal picks this overload. It is read as UTF-8 because the statements hold Chinese
    // text.
    void exec(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toInt();
    }
    // A null comes back as an empty text here and as 0 from count(), so a test for null has to ask
    // scalar() itself.
    QString value(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toString();
    }
    void employee(const char* code, const char* name, const char* login, const char* dept,
                  const char* enabled, const QString& fingerprint) {
        // An empty fingerprint is bound as null, which is how an employee without a template is
        // stored.
        exec(QStringLiteral("insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG,Fingerprint) "
                            "values(?,?,?,?,?,?)"),
             {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(login),
              QString::fromUtf8(dept), QString::fromUtf8(enabled),
              fingerprint.isEmpty() ? QVariant() : QVariant(fingerprint)});
    }
    // The outside program answers "0001" (confirmed) or "0000".
    void fingerprintProgram(bool matches) {
        const QString program = FingerprintExchange::programPath();
        QDir().mkpath(QFileInfo(program).absolutePath());
        QFile f(program);
        // A failure here ends this helper only, not its caller. Truncate replaces the earlier
        // script, so a test can change the answer halfway.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(matches ? "#!/bin/sh\necho 0001 > Fingerprint.dat\n"
                        : "#!/bin/sh\necho 0000 > Fingerprint.dat\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A sign-in of employee code at the time "hh:mm:ss" of 2026-12-28 for shift 1.
    AttendanceSignIn request(const QString& code, const char* time, bool end = false) {
        AttendanceSignIn r;
        r.now = QDateTime(QDate(2026, 12, 28), QTime::fromString(QLatin1String(time), "hh:mm:ss"));
        r.shiftCode = QStringLiteral("1");
        r.shiftName = QStringLiteral("早班");
        r.end = end;
        r.employeeCode = code;
        QString refusal;
        // For a code that is refused, employee stays empty and the refusal text is dropped.
        r.employee = Attendance::findEmployee(db(), code, refusal);
        r.operatorName = QStringLiteral("管理员");
        return r;
    }
    Attendance::SignInFocus signIn(const AttendanceSignIn& r) {
        return Attendance::signIn(db(), r, Attendance::verifyFingerprint);
    }

    ScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed first and prompt outlives the account set.
    std::unique_ptr<TestAccountSet> set;
};

// Goes where the suite's name is visible. The Postgres tests exist even without a server, since
// SetUp decides about them at run time.
#define ATTENDANCE_ENGINES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
