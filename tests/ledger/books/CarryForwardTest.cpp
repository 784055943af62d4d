/*
 * Tests the month-end carry-forward and its undo by calling the functions directly, without the
 * dialog. A carry takes the audited income and expense movements of a month, writes one voucher
 * per account type against the profit account and moves the period on; the undo deletes those
 * vouchers and moves it back. Both get the period the caller believes is current and refuse when
 * GG_XTBL holds another. They also update the login options passed in, so the tests check the
 * database and those options side by side.
 */
#include "ledger/books/MonthEndCarryForward.h"
#include "tests/ledger/books/BooksFixture.h"
#include "tests/support/Concurrently.h"

#include <atomic>
#include <thread>

namespace {

using namespace MonthEndCarryForward;

class CarryForwardTest : public BooksTest {
protected:
    // Fields are filled by position. The summary follows the month, for example 结转5月份损益, and 3131
    // is the profit account.
    Request request(const Period& p) {
        return {p,
                QStringLiteral("记"),
                QStringLiteral("结转%1月份损益").arg(p.month),
                QStringLiteral("管理员"),
                QStringLiteral("000"),
                QStringLiteral("3131")};
    }
    // Takes the period from the options on each call, so a repeated call after a failure asks for
    // the same month only if the failure left the options alone.
    Result carry() {
        return CarryForward(db(), request(CurrentPeriod(TFormDM::options)), TFormDM::options);
    }
    // One text per voucher line in XH order. The five-string arg() fills %1 to %5 in one pass, so
    // a percent sign in a name isn't taken for a placeholder; the two amounts then fill %6 and %7.
    QStringList lines(const QString& id) {
        QStringList out;
        db().query("select ZY,KM1BM,KM2BM,KMBM,KMQC,JFJE,DFJE from JZPZ_MX where ID=? order by XH",
                   {id}, [&](QSqlQuery& q) {
                       while (q.next())
                           out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                      .arg(q.value(0).toString(), q.value(1).toString(),
                                           q.value(2).toString(), q.value(3).toString(),
                                           q.value(4).toString())
                                      .arg(q.value(5).toDouble())
                                      .arg(q.value(6).toDouble());
                   });
        return out;
    }
    // Gives an empty text when there is no such voucher, so a comparison fails instead of reading
    // a missing row.
    QString voucherHeader(const QString& id) {
        QString out;
        db().query("select RQ,PZZ,ZDR,SHR,DJLX,PZH,SH,SSNY from JZPZ_ZB where ID=?", {id},
                   [&](QSqlQuery& q) {
                       if (q.next())
                           out = q.value(0).toDate().toString("yyyy-MM-dd") + "|" +
                                 q.value(1).toString() + "|" + q.value(2).toString() + "|" +
                                 q.value(3).toString() + "|" + q.value(4).toString() + "|" +
                                 q.value(5).toString() + "|" + q.value(6).toString() + "|" +
                                 q.value(7).toString();
                   });
        return out;
    }
    // Revenue nets to 1000 - 200 = 800 and cost to 600. V3 falls on the 31st, which checks that
    // the last day belongs to the month.
    void mayMovements() {
        voucher("V1", QDate(2024, 5, 3), {{"1001", 1000, 0}, {"5101,510101", 0, 1000}});
        voucher("V2", QDate(2024, 5, 20), {{"5101,510101", 200, 0}, {"1001", 0, 200}});
        voucher("V3", QDate(2024, 5, 31), {{"5401", 600, 0}, {"1243", 0, 600}});
    }
};

TEST_P(CarryForwardTest, MayWritesOneVoucherPerTypeAndMovesToJune) {
    mayMovements();
    const Result r = carry();
    const QString first = QStringLiteral("2405310008") + "00001";
    const QString second = QStringLiteral("2405310008") + "00002";
    ASSERT_EQ(r.vouchers, QStringList({first, second}));
    EXPECT_EQ(voucherHeader(first), "2024-05-31|记|管理员|管理员|JZ|" + first + "|T|20245");
    EXPECT_EQ(voucherHeader(second), "2024-05-31|记|管理员|管理员|JZ|" + second + "|T|20245");
    // Revenue has a credit balance, so its 800 is debited and 3131 credited; the cost voucher runs
    // the other way with 600. The fixture gives 510101 no type of its own, so the 营业收入 in the
    // summary is the type of 5101 above it.
    EXPECT_EQ(lines(first),
              QStringList({"结转5月份损益-营业收入|5101|510101|510101|5101,510101|800|0",
                           "结转5月份损益-营业收入|3131||3131|本年利润|0|800"}));
    EXPECT_EQ(lines(second),
              QStringList({"结转5月份损益-营业成本及税金|5401||5401|5401|0|600",
                           "结转5月份损益-营业成本及税金|3131||3131|本年利润|600|0"}));
    EXPECT_EQ(period(), "2024|6|1");
    EXPECT_EQ(StartYear, 2024);
    EXPECT_EQ(CurrentMonth, 6);
    EXPECT_EQ(r.period, (Period{2024, 6}));
}

TEST_P(CarryForwardTest, OnlyAuditedMovementsOfThePeriodCount) {
    // More debits than credits on a revenue account gives a negative carry-forward line.
    voucher("V1", QDate(2024, 5, 3), {{"5101,510101", 500, 0}, {"1001", 0, 500}});
    voucher("V2", QDate(2024, 5, 4), {{"1001", 200, 0}, {"5101,510101", 0, 200}});
    // None of these three may count: U1 isn't audited, J1 belongs to June and A1 to April. U1
    // alone is reported as unaudited for May.
    voucher("U1", QDate(2024, 5, 5), {{"5502", 70, 0}, {"1001", 0, 70}}, false);
    voucher("J1", QDate(2024, 6, 1), {{"5502", 90, 0}, {"1001", 0, 90}});
    voucher("A1", QDate(2024, 4, 30), {{"5502", 40, 0}, {"1001", 0, 40}});
    EXPECT_EQ(UnauditedVouchers(db(), {2024, 5}), 1);
    EXPECT_EQ(CarryForwardQuestion(1),
              "本期还有1张记帐凭证未审核，结转后将不再计入本期。您确信要结转本期损益吗?");
    EXPECT_EQ(CarryForwardQuestion(0), "您确信要结转本期损益吗?");
    const Result r = carry();
    ASSERT_EQ(r.vouchers.size(), 1);
    // Credits of 200 less debits of 500 give -300, which stays on the usual side as a negative
    // amount instead of changing sides.
    EXPECT_EQ(lines(r.vouchers[0]),
              QStringList({"结转5月份损益-营业收入|5101|510101|510101|5101,510101|-300|0",
                           "结转5月份损益-营业收入|3131||3131|本年利润|0|-300"}));
}

TEST_P(CarryForwardTest, AMonthWithoutMovementsAdvancesAndWritesNothing) {
    // Cash and bank are asset accounts, so the month has a voucher but nothing to carry.
    voucher("V1", QDate(2024, 5, 3), {{"1001", 1000, 0}, {"1002", 0, 1000}});
    EXPECT_TRUE(carry().vouchers.isEmpty());
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where DJLX='JZ'").toInt(), 0);
    EXPECT_EQ(period(), "2024|6|1");
}

TEST_P(CarryForwardTest, DecemberMovesToJanuaryAndItsUndoFindsExactlyItsVouchers) {
    setPeriod(2024, 12, 5);
    voucher("V1", QDate(2024, 12, 9), {{"5502", 50, 0}, {"1001", 0, 50}});
    // Month-end vouchers of January and May, whose SSNY texts begin as December's does.
    voucher("OLD1", QDate(2024, 1, 31), {{"3131", 5, 0}, {"5502", 0, 5}}, true, "JZ", "20241");
    voucher("OLD5", QDate(2024, 5, 31), {{"3131", 6, 0}, {"5502", 0, 6}}, true, "JZ", "20245");
    const Result r = carry();
    ASSERT_EQ(r.vouchers.size(), 1);
    // SSNY is the year followed by the month without a leading zero, so January's 20241 is the
    // beginning of December's 202412. The undo therefore has to match the whole text; a prefix
    // match would mix the months up.
    EXPECT_EQ(scalar("select SSNY from JZPZ_ZB where ID=?", {r.vouchers[0]}).toString(), "202412");
    EXPECT_EQ(period(), "2025|1|1");
    // The books started in May, but crossing into a new year sets the start month to 1, and the
    // undo below leaves it at 1.
    EXPECT_EQ(StartMonth, 1);

    const Result undone = Undo(db(), {2025, 1}, TFormDM::options);
    EXPECT_EQ(undone.vouchers, r.vouchers);
    EXPECT_EQ(period(), "2024|12|1");
    EXPECT_EQ(rowsOf({"select ID from JZPZ_ZB where DJLX='JZ' order by ID"}),
              QStringList({"OLD1", "OLD5"}));
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX where ID=?", {r.vouchers[0]}).toInt(), 0);
    EXPECT_EQ(StartYear, 2024);
    EXPECT_EQ(CurrentMonth, 12);
    EXPECT_EQ(StartMonth, 1);

    // May's undo finds May's five-character SSNY and leaves January's.
    setPeriod(2024, 6, 1);
    EXPECT_EQ(Undo(db(), {2024, 6}, TFormDM::options).vouchers, QStringList({"OLD5"}));
    EXPECT_EQ(rowsOf({"select ID from JZPZ_ZB where DJLX='JZ'"}), QStringList({"OLD1"}));
}

TEST_P(CarryForwardTest, UndoInTheFirstPeriodOfBooksStartedAfterJanuaryIsRefused) {
    // Current month and start month are equal and not January, which is the refused case.
    setPeriod(2024, 3, 3);
    EXPECT_EQ(UndoRefusal(TFormDM::options), "当前会计期间是帐套启用期间，不能取消结转！");
    const QStringList before = books();
    // Caught by hand rather than with EXPECT_THROW so that the text can be compared with the one
    // UndoRefusal gives.
    try {
        Undo(db(), {2024, 3}, TFormDM::options);
        FAIL() << "undo went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "当前会计期间是帐套启用期间，不能取消结转！");
    }
    EXPECT_EQ(books(), before);
    EXPECT_EQ(CurrentMonth, 3);

    // A later month without month-end vouchers still steps back; January of books started
    // in January returns to December.
    setPeriod(2024, 5, 3);
    EXPECT_TRUE(UndoRefusal(TFormDM::options).isEmpty());
    EXPECT_TRUE(Undo(db(), {2024, 5}, TFormDM::options).vouchers.isEmpty());
    EXPECT_EQ(period(), "2024|4|3");
    setPeriod(2024, 1, 1);
    EXPECT_TRUE(UndoRefusal(TFormDM::options).isEmpty());
    Undo(db(), {2024, 1}, TFormDM::options);
    EXPECT_EQ(period(), "2023|12|1");
}

TEST_P(CarryForwardTest, WithoutAProfitAccountNothingIsWritten) {
    mayMovements();
    EXPECT_TRUE(ProfitAccountRefusal(db(), "3131").isEmpty());
    EXPECT_EQ(ProfitAccountRefusal(db(), ""), "[本年利润]没有设置对应的会计科目，不能结转损益！");
    EXPECT_EQ(ProfitAccountRefusal(db(), "3999"),
              "[本年利润]没有设置对应的会计科目，不能结转损益！");
    const QStringList before = books();
    // Calls CarryForward without asking ProfitAccountRefusal first: the function itself has to
    // reject account 3999 and leave tables and period alone.
    Request r = request({2024, 5});
    r.profitAccount = QStringLiteral("3999");
    EXPECT_THROW(CarryForward(db(), r, TFormDM::options), DbError);
    EXPECT_EQ(books(), before);
    EXPECT_EQ(CurrentMonth, 5);
}

TEST_P(CarryForwardTest, APeriodMovedElsewhereIsRefused) {
    mayMovements();
    // Changes the table but not the options, so the caller still believes it is May.
    exec("update GG_XTBL set DQYF=6");
    const QStringList before = books();
    EXPECT_THROW(CarryForward(db(), request({2024, 5}), TFormDM::options), PeriodChanged);
    EXPECT_THROW(Undo(db(), {2024, 5}, TFormDM::options), PeriodChanged);
    EXPECT_EQ(books(), before);
    EXPECT_EQ(CurrentMonth, 5);
}

TEST_P(CarryForwardTest, AFaultAtAnyStatementLeavesBooksAndPeriodAsTheyWere) {
    mayMovements();
    const LoginOptions options = TFormDM::options;
    auto check = [&](int, const QString&) { EXPECT_EQ(TFormDM::options, options); };
    const int k = failEachStatement(
        db(), [&] { carry(); }, [&] { return books(); }, check);
    // Guards against a run that passes because hardly any statement was reached.
    EXPECT_GT(k, 5);
    EXPECT_EQ(period(), "2024|6|1");

    // The undo starts from the June state that the completed carry left.
    const LoginOptions june = TFormDM::options;
    auto checkJune = [&](int, const QString&) { EXPECT_EQ(TFormDM::options, june); };
    failEachStatement(
        db(),
        [&] {
            Undo(db(), {2024, 6}, TFormDM::options);
        },
        [&] { return books(); }, checkJune);
    EXPECT_EQ(period(), "2024|5|1");
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where DJLX='JZ'").toInt(), 0);
}

TEST_P(CarryForwardTest, TwoWorkstationsCarryingOneMonthCarryItOnce) {
    mayMovements();
    const ConnectionParams params = set->params();
    std::atomic<int> ready{0};
    std::atomic<int> carried{0};
    // Each thread opens its own connection, as a Qt database connection belongs to the thread that
    // created it, and works on its own copy of the options, so neither sees the other's update in
    // memory.
    const QStringList errors = runConcurrently(2, [&](int) {
        Connection conn;
        conn.open(params);
        LoginOptions options = TFormDM::options;
        Request r = request({2024, 5});
        ++ready;
        // Waits until both threads are ready, so that the two carries start as close together as
        // possible.
        while (ready < 2)
            std::this_thread::yield();
        CarryForward(conn, r, options);
        // Reached only when CarryForward didn't throw, so it counts the successful carries.
        ++carried;
    });
    EXPECT_EQ(carried.load(), 1);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("会计期间已经改变，请重新打开本窗口！"))
        << errors[0].toStdString();
    // Two vouchers, one for revenue and one for cost, make up a single carry. The credit to 3131
    // is 800; a second carry would have doubled it to 1600 or moved the period on to July.
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where DJLX='JZ'").toInt(), 2);
    EXPECT_EQ(number("select sum(DFJE) from JZPZ_MX M join JZPZ_ZB Z on Z.ID=M.ID where "
                     "Z.DJLX='JZ' and M.KMBM='3131'"),
              800);
    EXPECT_EQ(period(), "2024|6|1");
}

BOOKS_ENGINES(CarryForwardTest);

} // namespace
