/*
 * Checks the vouchers made from an audited payroll month: the accrual, which books wages and tax,
 * and the payment, which settles the wages payable. The order is fixed: audit, accrue, pay, and to
 * undo it delete the payment before the accrual. Each step changes the vouchers in JZPZ_ZB and
 * JZPZ_MX as well as the month's flags and voucher numbers in GZ_ZB, and the cases compare both
 * sides, also after refusals, injected faults and a race between two connections.
 */
#include "tests/hr/payroll/PayrollFixture.h"
#include "tests/support/Concurrently.h"

#include <atomic>
#include <thread>

namespace {

class PayrollVoucherTest : public PayrollTest {
protected:
    std::unique_ptr<PayrollMonth> audited(bool selling = false) {
        auto m = march(selling);
        m->audit(OperatorName);
        return m;
    }
    // Returns the text of the refusal, or an empty string when the step went through, so comparing
    // with the expected text also fails if nothing was refused. Other exceptions pass on to the
    // test.
    template <class Step> QString refusal(Step step) {
        try {
            step();
        } catch (const PayrollRefusal& e) {
            return e.text();
        }
        return {};
    }
};

TEST_P(PayrollVoucherTest, TheAccrualOfAnAdministrationMonthBooksPayableSecondAndTaxAfterIt) {
    auto m = audited();
    const QString no = m->makeAccrual(roles(), maker());
    // The number opens with the voucher date, 260331, which is the last day of the payroll month.
    EXPECT_EQ(no, "260331000300001");
    EXPECT_EQ(voucherHeader(no), "2026-03-31|记帐|管理员|管理员|JTGZ|计提工资|" + no + "|T");
    // Debits and credits balance: 4605 + 95 on each side. Wages are booked net of tax, and the tax
    // gets a pair of lines of its own.
    EXPECT_EQ(
        voucherLines(no),
        (QStringList{"1|计提2026年3月工资|5502|550202||550202|管理费用 - 管理人员工资|4605.00|0.00",
                     "2|计提2026年3月工资|2151|||2151|应付工资|0.00|4605.00",
                     "3|计提2026年3月工资|5402|||5402|主营业务税金及附加|95.00|0.00",
                     "4|计提2026年3月工资|2171|217102||217102|应交税金 - 个人所得税|0.00|95.00"}));
    EXPECT_EQ(rowsOf(db(), {"select JT,PZH_JT,ZF from GZ_ZB"}), QStringList{"T|" + no + "|F"});
    EXPECT_TRUE(m->accrued());
    EXPECT_EQ(m->accrualNumber(), no);
    EXPECT_EQ(refusal([&] { m->makeAccrual(roles(), maker()); }),
              "本月工资已生成计提工资凭证，不能重复生成！");
}

TEST_P(PayrollVoucherTest, SellingRowsGetTheirLineAndNoTaxMeansNoTaxLines) {
    auto m = march(true, false);
    m->audit(OperatorName);
    const QString no = m->makeAccrual(roles(), maker());
    // The selling wages go in before the payable line, which moves to third place and carries the
    // sum 4700 + 3000 = 7700. A line of zero tax is left out, not written as 0.00.
    EXPECT_EQ(
        voucherLines(no),
        (QStringList{"1|计提2026年3月工资|5502|550202||550202|管理费用 - 管理人员工资|4700.00|0.00",
                     "2|计提2026年3月工资|5501|550101||550101|营业费用 - 销售人员工资|3000.00|0.00",
                     "3|计提2026年3月工资|2151|||2151|应付工资|0.00|7700.00"}));
}

TEST_P(PayrollVoucherTest, AFutureMonthIsAccruedToday) {
    auto m = open("2026", "5");
    row(*m, "001", "张三", 4000, 0, 0);
    m->compute(true);
    m->audit(OperatorName);
    // The end of May lies after the maker's day, 2 April, so the voucher takes that day as its
    // date. Its text still names May.
    const QString no = m->makeAccrual(roles(), maker(QDate(2026, 4, 2)));
    EXPECT_TRUE(voucherHeader(no).startsWith("2026-04-02|")) << voucherHeader(no).toStdString();
    EXPECT_EQ(voucherLines(no).first().section('|', 1, 1), "计提2026年5月工资");
}

TEST_P(PayrollVoucherTest, APaymentCreditsTheChosenAccountAndTheAccrualWaitsForIt) {
    auto m = audited();
    const QString accrual = m->makeAccrual(roles(), maker());
    EXPECT_EQ(refusal([&] { m->makePayment(roles(), {}, maker()); }), "还没有选择[支付帐户]呢！");
    const QString paid = m->makePayment(roles(), bank(), maker(QDate(2026, 4, 2)));
    EXPECT_EQ(paid, "260402000300001");
    EXPECT_EQ(voucherHeader(paid), "2026-04-02|记帐|管理员|管理员|ZFGZ|支付工资|" + paid + "|T");
    EXPECT_EQ(
        voucherLines(paid),
        (QStringList{"1|支付2026年3月工资|2151|||2151|应付工资|4605.00|0.00",
                     "2|支付2026年3月工资|1002|100201||100201|银行存款 - 工行|0.00|4605.00"}));
    EXPECT_EQ(m->paymentAccountCode(), "100201");
    EXPECT_EQ(rowsOf(db(), {"select ZF,PZH_ZF from GZ_ZB"}), QStringList{"T|" + paid});

    const QString payFirst =
        QStringLiteral("本月工资数据已生成支付工资凭证，删除前，请先删除支付工资凭证！");
    EXPECT_EQ(m->accrualDeletionRefusal(), payFirst);
    const QStringList before = books();
    // Asking beforehand and trying to delete must give the same answer, and the attempt must leave
    // the books alone.
    EXPECT_EQ(refusal([&] { m->deleteAccrual(&TFormDM::options); }), payFirst);
    EXPECT_EQ(books(), before);

    m->deletePayment(&TFormDM::options);
    EXPECT_EQ(number("select count(*) from JZPZ_ZB where ID=?", {paid}), 0);
    EXPECT_EQ(number("select count(*) from JZPZ_MX where ID=?", {paid}), 0);
    m->deleteAccrual(&TFormDM::options);
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    EXPECT_EQ(number("select count(*) from JZPZ_MX"), 0);
    // Deleting both vouchers resets their flags and numbers, but the month stays audited.
    EXPECT_EQ(rowsOf(db(), {"select SH,JT,ZF,coalesce(PZH_JT,''),coalesce(PZH_ZF,'') from GZ_ZB"}),
              QStringList{"T|F|F||"});
    EXPECT_FALSE(m->accrued());
}

TEST_P(PayrollVoucherTest, AVoucherGoneElsewhereIsReportedAndTheMonthKeepsItsFlags) {
    auto m = audited();
    const QString no = m->makeAccrual(roles(), maker());
    exec("delete from JZPZ_MX");
    exec("delete from JZPZ_ZB");
    EXPECT_EQ(m->accrualDeletionRefusal(), "该凭证不存在，删除失败！");
    EXPECT_EQ(refusal([&] { m->deleteAccrual(&TFormDM::options); }), "该凭证不存在，删除失败！");
    // The flag and the number stay although the voucher is gone, so the month still counts as
    // accrued.
    EXPECT_EQ(rowsOf(db(), {"select JT,PZH_JT from GZ_ZB"}), QStringList{"T|" + no});
}

TEST_P(PayrollVoucherTest, ARoleWithoutAccountOrAClosedPeriodWritesNoVoucher) {
    auto m = audited();
    const QStringList before = books();
    PayrollMonth::Roles r = roles();
    r.incomeTax.clear();
    EXPECT_EQ(refusal([&] { m->makeAccrual(r, maker()); }),
              "[个人所得税]没有设置对应的会计科目，不能生成凭证！");
    r = roles();
    // Both wage accounts are missing, but the refusal names only the administration one: an
    // account is required only if the month has rows for it.
    r.sellingWages.clear(); // no selling rows: not needed
    r.adminWages.clear();
    EXPECT_EQ(refusal([&] { m->makeAccrual(r, maker()); }),
              "[管理人员工资]没有设置对应的会计科目，不能生成凭证！");
    EXPECT_EQ(books(), before);

    // Enabling the account set brings the period check into play. With April current, a March
    // voucher dated 31 March falls before 2026-04-01 and is refused.
    TFormDM::options.AccountSetEnabled = true;
    TFormDM::options.StartYear = 2026;
    TFormDM::options.CurrentMonth = 4;
    EXPECT_EQ(refusal([&] { m->makeAccrual(roles(), maker()); }),
              "当前会计期间是2026年4月，[凭证日期]不能早于2026-04-01！");
    EXPECT_EQ(books(), before);
    TFormDM::options.CurrentMonth = 3;
    m->makeAccrual(roles(), maker());
    m->makePayment(roles(), bank(), maker(QDate(2026, 3, 31)));
    // A voucher of a month carried forward since is not deleted.
    TFormDM::options.CurrentMonth = 4;
    const QStringList booked = books();
    EXPECT_EQ(refusal([&] { m->deletePayment(&TFormDM::options); }),
              "当前会计期间是2026年4月，[凭证日期]不能早于2026-04-01！");
    EXPECT_EQ(books(), booked);
    // The options are static and outlive this test, so the period check is switched off again for
    // the tests that follow.
    TFormDM::options.AccountSetEnabled = false;
}

TEST_P(PayrollVoucherTest, AFaultAtAnyStatementLeavesSheetAndVouchersAsTheyWere) {
    auto m = audited(true);
    auto flagsAsShown = [&](bool accrued, bool paid) {
        // Both flags are captured by value because they are parameters of the outer lambda and are
        // gone by the time the returned one runs. After a failed step the object must still show
        // the flags it had before it.
        return [&, accrued, paid](int, const QString&) {
            EXPECT_EQ(m->accrued(), accrued);
            EXPECT_EQ(m->paid(), paid);
        };
    };
    EXPECT_GT(failEachStatement(
                  db(), [&] { m->makeAccrual(roles(), maker()); }, [&] { return books(); },
                  flagsAsShown(false, false)),
              4);
    // Five lines: administration wages, selling wages, wages payable, and the two for tax.
    EXPECT_EQ(number("select count(*) from JZPZ_MX"), 5);
    failEachStatement(
        db(), [&] { m->makePayment(roles(), bank(), maker()); }, [&] { return books(); },
        flagsAsShown(true, false));
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 2);
    failEachStatement(
        db(), [&] { m->deletePayment(&TFormDM::options); }, [&] { return books(); },
        flagsAsShown(true, true));
    failEachStatement(
        db(), [&] { m->deleteAccrual(&TFormDM::options); }, [&] { return books(); },
        flagsAsShown(true, false));
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    EXPECT_EQ(rowsOf(db(), {"select SH,JT,ZF from GZ_ZB"}), QStringList{"T|F|F"});
}

TEST_P(PayrollVoucherTest, TwoWorkstationsAccruingOneMonthBookItOnce) {
    // Only the audited month in the database is needed; each thread loads its own sheet of it over
    // its own connection.
    audited();
    const PayrollMonth::Roles r = roles();
    const ConnectionParams params = set->params();
    std::atomic<int> ready{0};
    std::atomic<int> made{0};
    const QStringList errors = runConcurrently(2, [&](int) {
        Connection conn;
        conn.open(params);
        PayrollMonth m(conn);
        m.setItems(PayItems::Load(conn));
        m.load("2026", "3", QStringLiteral("管理员"));
        ++ready;
        // Neither thread goes on until both have loaded the month as not yet accrued. Both sheets
        // would then let the accrual through on what they hold, so the database has to settle
        // which one books it.
        while (ready < 2)
            std::this_thread::yield();
        m.makeAccrual(r, maker());
        ++made;
    });
    EXPECT_EQ(made.load(), 1);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("本月工资已生成计提工资凭证，不能重复生成！"))
        << errors[0].toStdString();
    EXPECT_EQ(number("select count(*) from JZPZ_ZB where DJLX='JTGZ'"), 1);
    // The month must point to the voucher that exists, not to a number drawn by the thread that
    // lost.
    EXPECT_EQ(scalar("select PZH_JT from GZ_ZB").toString(),
              scalar("select ID from JZPZ_ZB").toString());
}

PAYROLL_ENGINES(PayrollVoucherTest);

} // namespace
