/*
 * Checks the voucher rules below the windows: numbering, account paths, line checks, balancing,
 * and the cycle of save, audit, un-audit and delete. A test usually fills an AccountingVoucher,
 * whose header is SQL_ZB and whose lines are SQL_MX, runs a step on it and compares the stored
 * rows. Refused steps throw DbError, while checkLines returns its finding as a message and a line
 * number. The last two tests make statements fail one by one and let two connections compete for
 * the same number, to show that a voucher is stored whole or not at all.
 */
#include "ledger/vouchers/VoucherNumber.h"
#include "platform/db/TransactionScope.h"
#include "tests/ledger/LedgerFixture.h"
#include "tests/support/Concurrently.h"

#include <QDateTime>
#include <atomic>
#include <thread>

namespace {

using VoucherTest = LedgerTest;

// The ids written out below begin with 260314, which is this date as year, month and day.
const QDate kDay(2026, 3, 14);

TEST_P(VoucherTest, NumbersCountOnWithinTheirPrefixAlone) {
    // The number is the date, the operator code, the series digit and a five-digit serial: 260314,
    // 000, 9, 00001.
    EXPECT_EQ(VoucherNumber(db(), kDay, 9, "000"), "260314000900001");
    // Two vouchers share the number ending in 00007 and differ only in their ids, so the next
    // serial is 00008, not 00009.
    WriteMadeVoucher(db(), made("260314000900007-1", "260314000900007", "XSD", true));
    WriteMadeVoucher(db(), made("260314000900007-2", "260314000900007", "XSD", true));
    // An operator whose code begins like "000" + "9": its longer numbers never set the serial.
    WriteMadeVoucher(db(), made("2603140009912345", "2603140009912345", "XSD", true));
    EXPECT_EQ(VoucherNumber(db(), kDay, 9, "000"), "260314000900008");
    // For operator 0009 the prefix is 260314, 0009, 9, so the voucher just written has serial
    // 12345 and the next is 12346. Under operator 000 the same text starts with the right prefix
    // but is one character too long to count.
    EXPECT_EQ(VoucherNumber(db(), kDay, 9, "0009"), "2603140009912346");
    // Series are independent; the last four characters of a longer code count.
    EXPECT_EQ(VoucherNumber(db(), kDay, 3, "000"), "260314000300001");
    // A10002 shortens to 0002, so the prefix is 260314, 0002, 4 and the serial starts at 00001.
    // The two literals form one string.
    EXPECT_EQ(VoucherNumber(db(), kDay, 4, "A10002"), "26031400024"
                                                      "00001");
    // A run counts on from one read.
    VoucherSerial run(db(), kDay, 9, "000");
    // 00008 comes up again because VoucherNumber only reads: the number it returned above was
    // never stored.
    EXPECT_EQ(run.next(), "260314000900008");
    // The run counts in memory, so it goes on to 00009 although 00008 is not in the database.
    EXPECT_EQ(run.next(), "260314000900009");
    // The 100,000th number of a prefix is refused, never wrapped onto 00000.
    WriteMadeVoucher(db(), made("260314000899999", "260314000899999", "JZ", true));
    try {
        VoucherNumber(db(), kDay, 8, "000");
        // Reached only if no exception came, since without this line a missing refusal would pass
        // unnoticed.
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "今天的凭证号已经用完！");
    }
    // A made voucher's RQ is a bare date; its lines are numbered and balanced as given.
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where RQ=?", {kDay}).toInt(), 4);
    EXPECT_EQ(rowsOf({"select XH,KMBM,JFJE,DFJE from JZPZ_MX where ID='260314000900007-1' "
                      "order by XH"}),
              QStringList({"1|1001|10|0", "2|1131|0|10"}));
}

TEST_P(VoucherTest, TheAccountPathBooksAuxiliaryItemsAsSubAccounts) {
    AccountingVoucher v(db());
    v.startNew("V1");
    // One account path with an auxiliary item and the eight columns it should give. The kind
    // decides which item column is filled: DW goes to DWBM, BM to BMBM and YG to YGBM.
    struct Case {
        const char* id;
        const char* full;
        const char* kind;
        const char* item;
        const char* itemName;
        QStringList columns; // KM1BM|KM2BM|KM3BM|KMBM|KMQC|DWBM|BMBM|YGBM
    } cases[] = {
        {"1131",
         "应收账款",
         "DW",
         "K001",
         "张三",
         {"1131", "1131K001", "", "1131K001", "应收账款 - 张三(K001)", "K001", "", ""}},
        {"1131", "应收账款", "DW", "", "", {"1131", "", "", "1131", "应收账款", "", "", ""}},
        {"5502,550201",
         "管理费用-办公费",
         "YG",
         "000",
         "管理员",
         {"5502", "550201", "550201000", "550201000", "管理费用-办公费 - 管理员(000)", "", "",
          "000"}},
        // No level column is left: the levels stay the account's, KMBM books the item.
        {"5502,550201,55020101",
         "管理费用-办公费-文具",
         "BM",
         "01",
         "门店01",
         {"5502", "550201", "55020101", "5502010101", "管理费用-办公费-文具 - 门店01(01)", "", "01",
          ""}},
    };
    for (const Case& c : cases) {
        // The id lists the levels separated by commas. With 1131 and item K001 the first free
        // level, KM2BM, becomes 1131K001, and KMBM takes the same code. Without an item the path
        // stays at 1131 and no item column is filled.
        AccountPath p = AccountPath::fromId(c.id, c.full);
        p.auxKind = c.kind;
        p.itemCode = c.item;
        p.itemName = c.itemName;
        v.SQL_MX.append();
        // Writes into the current line, so it has to run between append and post.
        ApplyAccountPath(v.SQL_MX, p);
        v.SQL_MX.post();
        QStringList got;
        for (const char* f : {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "DWBM", "BMBM", "YGBM"})
            got << v.SQL_MX.asString(f);
        EXPECT_EQ(got, c.columns) << c.id << " " << c.item;
    }
    Dataset account(&db());
    account.open("select * from BM_KM where BM=?", {"55020101"});
    EXPECT_EQ(AuxKindOf(account), "BM");
}

// The checks of a manual voucher, in their order, and the line each stops on.
TEST_P(VoucherTest, TheChecksStopOnTheFirstFaultyLine) {
    const QString debitOrCredit = "当前行的借方或贷方金额还没有填写呢！";
    // An entry is summary, account, debit, credit. The line counts from 1, and 0 means that no
    // single line is at fault. linesLeft matters because checkLines itself removes lines with
    // neither account nor amounts.
    struct Case {
        const char* what;
        QList<Entry> entries;
        QString message;
        int line;
        int linesLeft;
    } cases[] = {
        {"balanced", {{"付款", "1001", 0, 100}, {"付款", "5502", 100, 0}}, "", 0, 2},
        {"no account, no amounts: dropped",
         {{"付款", "1001", 0, 100}, {"付款", "", 0, 0}, {"付款", "5502", 100, 0}},
         "",
         0,
         2},
        {"no account but an amount",
         {{"付款", "1001", 0, 100}, {"付款", "", 100, 0}},
         "当前行[科目编码]还没有填写呢！",
         2,
         2},
        {"no amounts", {{"付款", "1001", 0, 0}}, debitOrCredit, 1, 1},
        {"both sides",
         {{"付款", "1001", 5, 5}},
         "当前行的借方和贷方金额同时不为零是错误的！",
         1,
         1},
        {"no summary wins over the amounts",
         {{"", "1001", 0, 0}},
         "当前行[摘要]还没有填写呢！",
         1,
         1},
        {"one cent apart",
         {{"付款", "1001", 0, 100}, {"付款", "5502", 99.99, 0}},
         "借方和贷方金额合计不相等！",
         0,
         2},
        {"nothing", {{"付款", "", 0, 0}}, "还没有填写记帐凭证明细呢！", 0, 0},
    };
    for (const Case& c : cases) {
        AccountingVoucher v(db());
        fillVoucher(v, "V1", c.entries);
        // The first faulty line wins, and on that line the summary is tested before the amounts.
        // An entry whose only line was dropped reports missing details instead of a bad line.
        const AccountingVoucher::Check check = v.checkLines();
        EXPECT_EQ(check.message, c.message) << c.what;
        EXPECT_EQ(check.line, c.line) << c.what;
        EXPECT_EQ(v.SQL_MX.recordCount(), c.linesLeft) << c.what;
        if (c.line > 0) {
            EXPECT_EQ(v.SQL_MX.recNo(), c.line) << c.what;
        }
    }
    // Summing noise far below a cent passes.
    AccountingVoucher v(db());
    QList<Entry> many;
    for (int i = 0; i < 10; ++i)
        many << Entry{"付款", "5502", 0.1, 0};
    many << Entry{"付款", "1001", 0, 1.0};
    fillVoucher(v, "V2", many);
    // Makes sure the sum really is off by binary noise; with an exact total the next check would
    // prove nothing.
    ASSERT_NE(v.debitTotal(), 1.0); // 0.1 ten times is not 1 in binary
    // A Check converts to true when it holds a fault, so false means the voucher passed.
    EXPECT_FALSE(v.checkLines());
    EXPECT_EQ(v.SQL_MX.valueAt(10, "XH").toInt(), 11);
}

TEST_P(VoucherTest, BalancingFillsTheFirstEmptyLineInCents) {
    AccountingVoucher v(db());
    fillVoucher(v, "V1", {{"付款", "5502", 100.005, 0}, {"付款", "1001", 0, 0}});
    EXPECT_EQ(v.balance("付款"), 2);
    EXPECT_EQ(v.SQL_MX.valueAt(1, "DFJE").toDouble(), 100.01);
    fillVoucher(v, "V3",
                {{"付款", "5502", 0.1, 0}, {"付款", "5502", 0.2, 0}, {"付款", "1001", 0, 0.3}});
    // In binary 0.1 plus 0.2 is not exactly 0.3, but the difference is zero in cents. The result 0
    // says no line was filled, and the count below shows none was added.
    EXPECT_EQ(v.balance("付款"), 0);
    EXPECT_EQ(v.SQL_MX.recordCount(), 3);
    fillVoucher(v, "V2", {{"收款", "1001", 0, 30}});
    // There is no empty line this time, so a second one is appended. It gets the summary passed in
    // and a debit of 30 against the credit of 30.
    EXPECT_EQ(v.balance("收款"), 2);
    EXPECT_EQ(v.SQL_MX.valueAt(1, "JFJE").toDouble(), 30);
    EXPECT_EQ(v.SQL_MX.valueAt(1, "ZY").toString(), "收款");
}

TEST_P(VoucherTest, TheCycleOfAManualVoucher) {
    AccountingVoucher v(db());
    const QString no = TFormDM::NextBillNo("JZPZ");
    fillVoucher(v, no, {{"付款", "5502", 100, 0}, {"付款", "1001", 0, 100}});
    v.SQL_ZB.edit();
    // The time of day is set on purpose. The count by plain date further down finds the voucher
    // only if save drops it.
    v.SQL_ZB.setValue("RQ", QDateTime(kDay, QTime(15, 30)));
    v.SQL_ZB.post();
    v.save();
    EXPECT_EQ(rowsOf({"select ID,PZZ,FJS,ZDR,DJLX,SH from JZPZ_ZB"}),
              QStringList({no + "|记帐|1|管理员|SG|F"}));
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where RQ=?", {kDay}).toInt(), 1);
    // Saving has used up the number, so the next proposal must differ.
    EXPECT_NE(TFormDM::NextBillNo("JZPZ"), no);

    v.audit();
    EXPECT_EQ(rowsOf({"select SH,SHR from JZPZ_ZB"}), QStringList({"T|管理员"}));
    // An audited voucher cannot be deleted, which is why the un-audit has to come before the
    // second remove.
    try {
        v.remove();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "该单已审核通过，不能删除！");
    }
    v.unaudit();
    v.remove();
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX").toInt(), 0);

    // Made vouchers un-audit only by their maker; an asset voucher (SG) follows the manual life
    // although it carries its number in PZH.
    WriteMadeVoucher(db(), made("260314000900001", "260314000900001", "XSD", true));
    // This one also has a number, but its origin is SG. The un-audit must go by the origin and not
    // by whether a number is present.
    WriteMadeVoucher(db(), made("260314000400001", "260314000400001", "SG", false));
    ASSERT_TRUE(v.load("260314000900001"));
    try {
        v.unaudit();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "该凭证是机制凭证,不能在此取消审核！");
    }
    ASSERT_TRUE(v.load("260314000400001"));
    v.audit();
    v.unaudit();
    EXPECT_EQ(scalar("select SH from JZPZ_ZB where ID='260314000400001'").toString(), "F");
}

TEST_P(VoucherTest, AClosedPeriodTakesNoManualVoucher) {
    AccountingVoucher v(db());
    // V1 and V2 are saved, and V2 audited, while no period is set yet; once it is, their February
    // dates would be refused.
    fillVoucher(v, "V1", {{"付款", "5502", 100, 0}, {"付款", "1001", 0, 100}}, QDate(2026, 2, 28));
    v.save();
    fillVoucher(v, "V2", {{"付款", "5502", 100, 0}, {"付款", "1001", 0, 100}}, QDate(2026, 2, 27));
    v.save();
    v.audit();
    // Starts the bookkeeping period March 2026. These are globals read by the voucher code, and
    // they fix the earliest allowed date in the refusal text at 2026-03-01.
    AccountSetEnabled = true;
    StartYear = 2026;
    CurrentMonth = 3;
    const QString refusal = "当前会计期间是2026年3月，[凭证日期]不能早于2026-03-01！";
    // Expects the step to throw the period refusal and to leave the voucher tables as they were.
    auto expectRefused = [&](const std::function<void()>& step) {
        const QStringList before = voucherTables();
        try {
            step();
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), refusal);
        }
        EXPECT_EQ(voucherTables(), before);
    };
    // V2 is audited and V1 below is not, so un-audit and audit would each be allowed if the date
    // were not closed.
    ASSERT_TRUE(v.load("V2"));
    expectRefused([&] { v.unaudit(); });
    ASSERT_TRUE(v.load("V1"));
    expectRefused([&] { v.audit(); });
    // Changes a header field so that saving an existing voucher is tried as well; V3 then covers a
    // new one.
    v.SQL_ZB.edit();
    v.SQL_ZB.setValue("PZZ", "付");
    v.SQL_ZB.post();
    expectRefused([&] { v.save(); });
    fillVoucher(v, "V3", {{"付款", "5502", 1, 0}, {"付款", "1001", 0, 1}}, QDate(2026, 2, 1));
    expectRefused([&] { v.save(); });
    // An unaudited one may still go; the period's own days are open.
    ASSERT_TRUE(v.load("V1"));
    v.remove();
    // The first of March is the boundary and must be accepted.
    fillVoucher(v, "V4", {{"付款", "5502", 1, 0}, {"付款", "1001", 0, 1}}, QDate(2026, 3, 1));
    v.save();
    v.audit();
}

// For every k, failing the k-th statement of a save, an audit, an un-audit or a delete leaves
// header, lines and the serial as they were and the voucher's edits in place; the step then
// goes through.
TEST_P(VoucherTest, EveryFailedStatementChangesNothing) {
    AccountingVoucher v(db());
    const QString no = TFormDM::NextBillNo("JZPZ");
    fillVoucher(v, no, {{"付款", "5502", 100, 0}, {"付款", "1001", 0, 100}});
    const auto snapshot = [this] { return voucherTables(); };
    double debit = 100;
    // Runs after each failed try and compares the voucher in memory, while snapshot compares the
    // database. It captures debit by reference, so changing debit later also changes what it
    // expects.
    const auto kept = [&](int k, const QString&) {
        ASSERT_EQ(v.SQL_MX.recordCount(), 2) << k;
        ASSERT_EQ(v.SQL_MX.valueAt(0, "JFJE").toDouble(), debit) << k;
    };
    EXPECT_GT(failEachStatement(
                  db(), [&] { v.save(); }, snapshot, kept),
              3);
    // The save that finally went through must have turned the new voucher into a stored one.
    EXPECT_FALSE(v.isNew());
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX where ID=?", {no}).toInt(), 2);

    // The expected value moves to 80 together with the lines. Debit and credit are both changed so
    // that the voucher stays balanced.
    debit = 80;
    v.SQL_MX.first();
    v.SQL_MX.edit();
    v.SQL_MX.setValue("JFJE", 80);
    v.SQL_MX.post();
    v.SQL_MX.last();
    v.SQL_MX.edit();
    v.SQL_MX.setValue("DFJE", 80);
    v.SQL_MX.post();
    EXPECT_GT(failEachStatement(
                  db(), [&] { v.save(); }, snapshot, kept),
              3);
    EXPECT_EQ(number("select sum(JFJE) from JZPZ_MX"), 80);

    // The audit runs first and the un-audit second, which leaves the voucher deletable for the
    // last step. After a failure the voucher in memory must still show its old state, the opposite
    // of what was being set.
    for (const bool audit : {true, false})
        EXPECT_GT(failEachStatement(
                      db(), [&] { audit ? v.audit() : v.unaudit(); }, snapshot,
                      [&](int k, const QString&) { ASSERT_EQ(v.isAudited(), !audit) << k; }),
                  2);
    EXPECT_GT(failEachStatement(
                  db(), [&] { v.remove(); }, snapshot, kept),
              3);
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB").toInt(), 0);
}

// Two workstations of one login saving new vouchers at once end with two vouchers under two
// numbers; two makers taking the same series-4 number never both store it.
TEST_P(VoucherTest, ConcurrentMakersNeverShareANumber) {
    // Each thread opens a connection of its own with these parameters, as two workstations would.
    const ConnectionParams params = set->params();
    const QString proposed = TFormDM::NextBillNo("JZPZ");
    // A meeting point: each thread counts itself in and waits until both are there, so the two
    // writes start as close together as possible.
    std::atomic<int> ready{0};
    QStringList errors = runConcurrently(2, [&](int s) {
        Connection conn;
        conn.open(params);
        AccountingVoucher v(conn);
        // Both vouchers start with the same proposed number, so one of the saves has to move on to
        // another.
        v.startNew(proposed);
        v.SQL_ZB.setValue("RQ", kDay);
        v.SQL_ZB.post();
        // The amounts are 1 and 2, so a total debit of 3 further down shows that neither voucher
        // was lost or overwritten.
        addLine(v, {"付款", "5502", double(s + 1), 0});
        addLine(v, {"付款", "1001", 0, double(s + 1)});
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        v.save();
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(scalar("select count(distinct ID) from JZPZ_ZB").toInt(), 2);
    EXPECT_EQ(rowsOf({"select H.ID,count(*),sum(L.JFJE) from JZPZ_ZB H join JZPZ_MX L on "
                      "L.ID=H.ID group by H.ID order by 3"})
                  .size(),
              2);
    EXPECT_EQ(number("select sum(JFJE) from JZPZ_MX"), 3);

    // The counter still stands at 2 from the first round and would let the threads pass without
    // waiting.
    ready = 0;
    QStringList numbers(2);
    errors = runConcurrently(2, [&](int s) {
        Connection conn;
        conn.open(params);
        TransactionScope scope(conn);
        // Read inside the transaction and before the meeting point, so neither thread can see the
        // other's voucher when it takes its number.
        numbers[s] = VoucherNumber(conn, kDay, 4, "000");
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        WriteMadeVoucher(conn, made(numbers[s], numbers[s], "SG", false));
        scope.commit();
    });
    const int stored = scalar("select count(*) from JZPZ_ZB where PZH like '2603140004%'").toInt();
    // Each failed thread must account for exactly one missing voucher, and the next check ties two
    // lines to each one stored.
    EXPECT_EQ(stored, 2 - errors.size());
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX where ID like '2603140004%'").toInt(),
              2 * stored);
    // Whether both threads got the same number depends on the engine and the timing. If they did,
    // exactly one of them must have been refused.
    if (numbers[0] == numbers[1]) {
        EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    }
}

LEDGER_ENGINES(VoucherTest);

} // namespace
