/*
 * Gives payroll tests a filled account set and short helpers to enter, compute and read back a pay
 * month. SetUp() builds the data, open() loads a month, row() adds an employee, and march() runs
 * these through compute and save. Other helpers supply the inputs for vouchers or turn stored rows
 * into strings that tests can compare. The database helpers go through the account set held in
 * set, so they need a SetUp() that ran to its end.
 */
#pragma once

#include "hr/payroll/PayItems.h"
#include "hr/payroll/PayrollMonth.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <memory>

// A formal account set per engine with the demo chart's payroll accounts, two earnings items
// (the second hidden), one deduction item, the brackets 0-500 at 5 % and 500-2000 at 10 %
// (deduction 25) and the employees 001 and 002; the administrator is logged in, today is
// 2026-03-14.
class PayrollTest : public ::testing::TestWithParam<Engine> {
protected:
    // Where a PostgreSQL server is required, its absence is a failure; otherwise the test is
    // skipped. Both ways return before set is filled, so a derived SetUp() has to check for them
    // before it goes on.
    void SetUp() override {
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        ServerDate = QDate(2026, 3, 14);
        OperatorName = QStringLiteral("管理员");
        UserCode = QStringLiteral("000");
        TFormDM::options.AccountSetEnabled = false;
        // Split at '|' into ID, BM, MC and QC. The blank at the end of the 工行 full name is part of
        // the value, and bank() repeats it.
        for (const char* a :
             {"1001|1001|现金|现金", "1002|1002|银行存款|银行存款",
              "1002,100201|100201|工行|银行存款 - 工行 ", "2151|2151|应付工资|应付工资"})
            account(QString::fromUtf8(a).split('|'));
        // Amount fields follow the item order within each kind: items 1 and 2 are the earnings F1
        // and F2, while item 3 is the first deduction and so K1.
        exec("insert into GZ_XM(XH,XM,KCXM,SHOW) values(1,'基本工资','F','T'),"
             "(2,'奖金','F','F'),(3,'社保','T','T')");
        // SX is the lower and XX the upper limit. The deduction keeps the tax continuous where the
        // brackets meet: 500 x 5 % = 25, and 500 x 10 % - 25 = 25.
        exec("insert into GZ_SL(JS,SX,XX,SL,SSKCS) values(1,0,500,5,0),(2,500,2000,10,25)");
        // Fetching employees is expected to give 001 and 002 and to leave out the disabled 003 and
        // the system user. 001 has a null DLMC, which a plain SQL comparison with 'sa' would drop.
        exec("insert into BM_YG(BM,MC,DLMC,QY_FLAG) values('001','张三',null,'T'),"
             "('002','李四','ls','T'),('003','王五','ww','F'),('sa1','系统','sa','T')");
    }
    // This also runs after a skipped SetUp(), where set is still empty and reset() does nothing.
    void TearDown() override { set.reset(); }

    Connection& db() { return set->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    double number(const QString& sql, const QVariantList& binds = {}) {
        return scalar(sql, binds).toDouble();
    }
    // CC is the number of commas in the ID plus one: "1002" gives 1 and "1002,100201" gives 2.
    void account(const QStringList& a) {
        exec("insert into BM_KM(ID,BM,MC,QC,CC,QY_FLAG) values(?,?,?,?,?,'T')",
             {a[0], a[1], a[2], a[3], a[0].count(',') + 1});
    }

    // The items are set before the month is loaded. When conn is given it serves both steps, so a
    // test can work on the same month through a second connection.
    std::unique_ptr<PayrollMonth> open(const QString& year, const QString& month,
                                       Connection* conn = nullptr) {
        auto m = std::make_unique<PayrollMonth>(conn ? *conn : db());
        m->setItems(PayItems::Load(conn ? *conn : db()));
        m->load(year, month, OperatorName);
        return m;
    }
    // A row: code, name, F1, F2, K1, cost type.
    static void row(PayrollMonth& m, const QString& code, const QString& name, double f1, double f2,
                    double k1, const QString& kind = QStringLiteral("管理费用")) {
        m.rows.append();
        m.rows.setValue("BM", code);
        m.rows.setValue("MC", name);
        m.rows.setValue("F1", f1);
        m.rows.setValue("F2", f2);
        m.rows.setValue("K1", k1);
        m.rows.setValue("FYLX", kind);
        m.rows.post();
    }
    // March 2026 saved with 001 (5000 of earnings, 300 deducted) and, when given, 002 selling.
    std::unique_ptr<PayrollMonth> march(bool selling = false, bool taxing = true) {
        // With taxing on, 001 pays 95 of tax, so 300 + 95 = 395 comes off the 5000 and 4605
        // remains.
        auto m = open("2026", "3");
        row(*m, "001", "张三", 4000, 1000, 300);
        if (selling)
            row(*m, "002", "李四", 3000, 0, 0, QStringLiteral("营业费用"));
        m->compute(taxing);
        m->save();
        return m;
    }
    static PayrollMonth::Roles roles() {
        PayrollMonth::Roles r;
        r.adminExpense = TFormDM::FindAccountCode(QStringLiteral("管理费用"));
        r.adminWages = TFormDM::FindAccountCode(QStringLiteral("管理人员工资"));
        r.sellingExpense = TFormDM::FindAccountCode(QStringLiteral("营业费用"));
        r.sellingWages = TFormDM::FindAccountCode(QStringLiteral("销售人员工资"));
        r.wagesPayable = TFormDM::FindAccountCode(QStringLiteral("应付工资"));
        r.salesTax = TFormDM::FindAccountCode(QStringLiteral("主营业务税金及附加"));
        r.taxPayable = TFormDM::FindAccountCode(QStringLiteral("应交税金"));
        r.incomeTax = TFormDM::FindAccountCode(QStringLiteral("个人所得税"));
        return r;
    }
    // The default day lies in April, after the month being booked. The options go in by address,
    // so a change made to them later is seen through the maker.
    static PayrollMonth::Maker maker(const QDate& today = QDate(2026, 4, 2)) {
        return {QStringLiteral("管理员"), QStringLiteral("000"), today, &TFormDM::options};
    }
    static PayrollMonth::Account bank() {
        return {QStringLiteral("1002,100201"), QStringLiteral("100201"),
                QStringLiteral("银行存款 - 工行 ")};
    }

    // Everything a payroll step may touch.
    QStringList books() {
        // The fixed order lets two snapshots be compared as lists, for instance to show that a
        // refused step changed nothing.
        return rowsOf(
            db(), {"select * from GZ_ZB order by ND,YF", "select * from GZ_MX order by ND,YF,BM",
                   "select * from JZPZ_ZB order by ID", "select * from JZPZ_MX order by ID,XH"});
    }
    // XH|ZY|KM1BM|KM2BM|KM3BM|KMBM|KMQC|JFJE|DFJE of each line of the voucher.
    QStringList voucherLines(const QString& id) {
        QStringList out;
        db().query("select XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,DFJE from JZPZ_MX where ID=? "
                   "order by XH",
                   {id}, [&](QSqlQuery& q) {
                       while (q.next()) {
                           QStringList cells;
                           for (int c = 0; c < 7; ++c)
                               cells << q.value(c).toString();
                           // Two fixed decimals make the text independent of the number type an
                           // engine returns: 5000 becomes 5000.00.
                           cells << QString::number(q.value(7).toDouble(), 'f', 2)
                                 << QString::number(q.value(8).toDouble(), 'f', 2);
                           out << cells.join('|');
                       }
                   });
        return out;
    }
    // RQ|PZZ|ZDR|SHR|DJLX|DJMC|PZH|SH of the voucher.
    QString voucherHeader(const QString& id) {
        QString out;
        db().query("select RQ,PZZ,ZDR,SHR,DJLX,DJMC,PZH,SH from JZPZ_ZB where ID=?", {id},
                   [&](QSqlQuery& q) {
                       // An unknown ID leaves the result an empty string.
                       if (!q.next())
                           return;
                       QStringList cells{q.value(0).toDate().toString("yyyy-MM-dd")};
                       for (int c = 1; c < 8; ++c)
                           cells << q.value(c).toString();
                       out = cells.join('|');
                   });
        return out;
    }

    // Null until SetUp() has chosen an engine that is available; db() dereferences it unchecked.
    std::unique_ptr<TestAccountSet> set;
};

// Runs a suite once per engine and puts the engine's name into the test names. It belongs in the
// suite's own namespace, and engineName() has to give letters, digits or underscores, as
// GoogleTest demands of such names.
#define PAYROLL_ENGINES(Suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
