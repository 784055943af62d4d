/*
 * Tests deferred expense bills together with the amortisations that write them off bit by bit.
 * Auditing a deferred bill opens its lines, with the amortised part in ETX and the rest in WTX;
 * auditing an amortisation moves its XTX from WTX to ETX, and un-auditing moves it back. An
 * amortisation is checked twice, by checkLines against the listed lines and by audit against the
 * stored ones, so the tests change the tables between the two. Un-auditing has to run in reverse
 * order, the amortisation before its deferred bill.
 */
#include "settlement/AmortisationBill.h"
#include "settlement/DeferredExpenseBill.h"
#include "tests/settlement/SettlementFixture.h"
#include "tests/support/Concurrently.h"

namespace {

class DeferredExpenseTest : public SettlementTest {
protected:
    void SetUp() override {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The parent 1301 and its two sub-accounts can each carry a deferred line, which lets the
        // tests show that a parent's line is kept apart from those below it.
        chart({{"1301", "1301", "待摊费用", "待摊费用"},
               {"1301,130101", "130101", "房租", "房租", 2},
               {"1301,130102", "130102", "装修", "装修", 2},
               {"5502", "5502", "管理费用", "管理费用"},
               {"1001", "1001", "现金", "现金"}},
              {{"待摊费用", "1301"}, {"管理费用", "5502"}});
        deferred = std::make_unique<DeferredExpenseBill>(db());
        amortisation = std::make_unique<AmortisationBill>(db());
    }
    void TearDown() override {
        deferred.reset();
        amortisation.reset();
        SettlementTest::TearDown();
    }
    static LedgerAccount find(const QList<LedgerAccount>& list, const QString& code) {
        for (const LedgerAccount& a : list)
            if (a.code == code)
                return a;
        ADD_FAILURE() << "not listed: " << code.toStdString();
        return {};
    }
    // A saved and audited deferred expense bill of dept with lines (account code, DTX).
    void deferredBill(const QString& no, const QList<std::pair<QString, double>>& lines,
                      bool audit = true) {
        deferred->startNew(no);
        Dataset& h = deferred->SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("BMBM", "01");
        h.setValue("JBRBM", "000");
        Dataset methods(&db());
        methods.open("select * from BM_JSFS where BM='01'");
        // The method is taken from the current row of the dataset, so the query has to be opened
        // first.
        deferred->chooseMethod(methods);
        const QList<LedgerAccount> accounts = deferred->accountList();
        for (const auto& [code, amount] : lines) {
            deferred->SQL_MX.append();
            deferred->chooseAccount(find(accounts, code));
            deferred->setAmount(amount);
            deferred->SQL_MX.post();
        }
        deferred->calcTotals();
        // A fatal assertion here leaves only this helper; the calling test goes on.
        ASSERT_FALSE(deferred->checkHeader());
        int row = 0;
        ASSERT_FALSE(deferred->checkLines(&row)) << row;
        deferred->save();
        if (audit)
            deferred->audit();
    }
    // A saved amortisation of department 01 with amounts by deferred line (bill, account).
    void amortise(const QString& no, const QList<std::tuple<QString, QString, double>>& amounts) {
        amortisation->startNew(no);
        Dataset& h = amortisation->SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("BMBM", "01");
        h.setValue("JBRBM", "000");
        amortisation->chooseAccount(find(amortisation->accountList(), "5502"));
        // Lists the open deferred lines of the department, also those this bill will not touch;
        // the amounts are then typed into the rows that are looked up.
        amortisation->loadOpenLines("01");
        for (const auto& [bill, account, amount] : amounts) {
            // The key needs both bill and account, since one deferred bill can have several lines.
            ASSERT_TRUE(amortisation->SQL_MX.locate("DJID;KMBM", {bill, account}))
                << bill.toStdString() << " " << account.toStdString();
            amortisation->SQL_MX.edit();
            amortisation->SQL_MX.setValue("XTX", amount);
            amortisation->SQL_MX.post();
        }
        // Line checks are left to the caller, so that a test can save an amount which checkLines
        // or audit is then expected to refuse.
        amortisation->calcTotal();
        ASSERT_FALSE(amortisation->checkHeader());
        amortisation->save();
    }
    void auditAmortisation() {
        int row = 0;
        const BillRefusal r = amortisation->checkLines(&row);
        ASSERT_FALSE(r) << r.message.toStdString();
        // The bill is saved again after the check because audit works from the stored bill.
        amortisation->save();
        amortisation->audit();
    }
    // ETX|WTX of the deferred line of bill and account.
    QString line(const QString& bill, const QString& account) {
        return QStringLiteral("%1|%2")
            .arg(number("select ETX from FSD_MX where ID=? and KMBM=?", {bill, account}))
            .arg(number("select WTX from FSD_MX where ID=? and KMBM=?", {bill, account}));
    }
    // Snapshot for the tests that expect nothing to change: header flags, line keys and the two
    // amounts of the lines of D1. Amounts of other bills are not included, so a test that relies
    // on it must name its deferred bill D1.
    QStringList tables() {
        return rowsOf({"select ID,SH,SHR from FSD_ZB order by ID",
                       "select ID,XH,KMBM from FSD_MX order by ID,XH",
                       "select ID,SH,SHR from TXD_ZB order by ID"}) +
               QStringList{line("D1", "130101"), line("D1", "130102"), line("D1", "1301")};
    }
    // Passes when the step throws DbError with exactly this text; another message fails as well as
    // no exception.
    static void refused(const std::function<void()>& step, const QString& text) {
        try {
            step();
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), text);
        }
    }
    std::unique_ptr<DeferredExpenseBill> deferred;
    std::unique_ptr<AmortisationBill> amortisation;
};

// The account lists of both bills; with the role unmapped every enabled account is offered.
TEST_P(DeferredExpenseTest, AccountLists) {
    QStringList codes;
    for (const LedgerAccount& a : deferred->accountList())
        codes << a.code;
    EXPECT_EQ(codes, (QStringList{"1301", "130101", "130102"}));
    codes.clear();
    for (const LedgerAccount& a : amortisation->accountList())
        codes << a.code;
    EXPECT_EQ(codes, QStringList{"5502"});
    exec("delete from GG_KM where KMMC='待摊费用'");
    // The number 5 is the whole chart: without the mapping, cash and the administrative expense
    // account are offered too.
    EXPECT_EQ(deferred->accountList().size(), 5);
}

// The checks of a deferred bill: a line without amount, no line, the same account twice at
// audit; typing DTX anew resets WTX.
TEST_P(DeferredExpenseTest, DeferredBillChecks) {
    deferred->startNew("D1");
    deferred->SQL_ZB.setValue("BMBM", "01");
    deferred->SQL_ZB.setValue("JBRBM", "000");
    EXPECT_EQ(deferred->checkHeader(), BillRefusal::emptyField(QStringLiteral("结算方式")));
    int row = 0;
    EXPECT_EQ(deferred->checkLines(&row).message, QStringLiteral("还没有填写费用明细呢！"));
    deferred->SQL_MX.append();
    deferred->chooseAccount(find(deferred->accountList(), "130101"));
    deferred->setAmount(500);
    // The second amount replaces the first, so WTX must be 300 and neither 500 nor 800.
    deferred->setAmount(300);
    deferred->SQL_MX.post();
    EXPECT_DOUBLE_EQ(deferred->SQL_MX.asFloat("WTX"), 300);
    deferred->SQL_MX.append();
    deferred->chooseAccount(find(deferred->accountList(), "130102"));
    deferred->SQL_MX.post();
    EXPECT_EQ(deferred->checkLines(&row).message,
              QStringLiteral("当前行的[待摊销金额]还没有填写呢！"));
    // Rows are reported counting from 1: the first line is complete and the second lacks its
    // amount.
    EXPECT_EQ(row, 2);

    // The helper's own checkLines accepts the repeated account, and the bill is saved with 100 +
    // 50 = 150 in both the header and the settlement line. The duplicate is refused at audit,
    // which leaves SH at 'F'.
    deferredBill("D2", {{"130101", 100}, {"130101", 50}}, false);
    EXPECT_DOUBLE_EQ(number("select ZJE from FSD_ZB where ID='D2'"), 150);
    EXPECT_DOUBLE_EQ(number("select JSJE from FSD_JS where ID='D2'"), 150);
    refused([&] { deferred->audit(); }, DeferredExpenseBill::duplicateText());
    EXPECT_EQ(scalar("select SH from FSD_ZB where ID='D2'").toString(), "F");
}

// 500 amortised by 100 leaves ETX 100 and WTX 400 and keeps the deferred bill audited until
// the amortisation is un-audited; 150 against 100 open is refused, also when another bill took
// the rest after listing; a negative amount is refused; the history lists the audited
// amortisation; a parent account's line never finds its sub-account's.
TEST_P(DeferredExpenseTest, AmortisationMovesTheOpenAmount) {
    deferredBill("D1", {{"130101", 500}, {"1301", 200}});
    amortise("A1", {{"D1", "130101", 100}});
    // Both open lines stay listed after the save, although only one was given an amount.
    EXPECT_EQ(amortisation->SQL_MX.recordCount(), 2);
    auditAmortisation();
    EXPECT_EQ(line("D1", "130101"), "100|400");
    EXPECT_EQ(line("D1", "1301"), "0|200");
    ASSERT_TRUE(deferred->load("D1"));
    refused([&] { deferred->unaudit(); }, DeferredExpenseBill::amortisedText());

    const QList<AmortisationBill::HistoryRow> history =
        AmortisationBill::history(db(), "D1", {"1301", "130101", ""});
    // The level codes are matched as a whole path: asking for 1301 alone finds nothing, even
    // though its sub-account was amortised.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().number, "A1");
    EXPECT_DOUBLE_EQ(history.first().amount, 100);
    EXPECT_TRUE(AmortisationBill::history(db(), "D1", {"1301", "", ""}).isEmpty());

    // The stored line is still open by 200, so 150 would pass. Lowering WTX to 100 in the listed
    // row shows that checkLines compares with what is listed and does not query the table.
    amortise("A2", {{"D1", "1301", 150}});
    amortisation->SQL_MX.locate("KMBM", "1301");
    amortisation->SQL_MX.edit();
    amortisation->SQL_MX.setValue("WTX", 100);
    amortisation->SQL_MX.post();
    int row = 0;
    EXPECT_EQ(amortisation->checkLines(&row).message, AmortisationBill::overOpenText());
    amortise("A3", {{"D1", "1301", -5}});
    EXPECT_EQ(amortisation->checkLines(&row).message, AmortisationBill::negativeText());
    amortise("A4", {{"D1", "1301", 150}});
    // This time the table changes after the listing: the bill still shows 200 open while 100 is
    // left. Audit has to read the stored amount to refuse the 150.
    exec("update FSD_MX set ETX=100,WTX=100 where ID='D1' and KMBM='1301'");
    const QStringList before = tables();
    refused([&] { amortisation->audit(); }, AmortisationBill::overOpenText());
    EXPECT_EQ(tables(), before);
    // With 200 open again the same bill goes through and leaves 150|50; un-auditing it returns the
    // line to 0|200.
    exec("update FSD_MX set ETX=0,WTX=200 where ID='D1' and KMBM='1301'");
    auditAmortisation();
    EXPECT_EQ(line("D1", "1301"), "150|50");
    EXPECT_EQ(line("D1", "130101"), "100|400");
    amortisation->unaudit();
    EXPECT_EQ(line("D1", "1301"), "0|200");

    ASSERT_TRUE(amortisation->load("A1"));
    amortisation->unaudit();
    ASSERT_TRUE(deferred->load("D1"));
    deferred->unaudit();
    EXPECT_EQ(scalar("select SH from FSD_ZB where ID='D1'").toString(), "F");
}

// The posting needs its deferred bill audited and its line present; a saved bill shows its
// saved lines; a bill without amounts audits with no lines.
TEST_P(DeferredExpenseTest, TheAmortisationRefusesWhatTheDeferredBillNoLongerHolds) {
    deferredBill("D1", {{"130101", 500}, {"130102", 60}});
    amortise("A1", {{"D1", "130101", 100}});
    int row = 0;
    ASSERT_FALSE(amortisation->checkLines(&row));
    amortisation->save();
    exec("update FSD_ZB set SH='F' where ID='D1'");
    refused([&] { amortisation->audit(); }, QStringLiteral("当前行的单据(D1)已取消审核！"));
    exec("update FSD_ZB set SH='T' where ID='D1'");
    // KMBM keeps its value and only the second level code changes, yet the line counts as gone:
    // audit finds a deferred line by its level codes.
    exec("update FSD_MX set KM2BM='130109' where ID='D1' and KMBM='130101'");
    refused([&] { amortisation->audit(); }, OpenItems::goneText("D1"));
    exec("update FSD_MX set KM2BM='130101' where ID='D1' and KMBM='130101'");
    amortisation->close();
    ASSERT_TRUE(amortisation->load("A1"));
    // Two lines were listed when the bill was made, but only the one with an amount was stored, so
    // loading brings back one.
    EXPECT_EQ(amortisation->SQL_MX.recordCount(), 1);

    amortise("A2", {});
    ASSERT_FALSE(amortisation->checkLines(&row));
    amortisation->save();
    amortisation->audit();
    EXPECT_EQ(scalar("select count(*) from TXD_MX where ID='A2'").toInt(), 0);
}

// For every k, failing the k-th statement of the audit and the un-audit of an amortisation of
// three lines leaves the deferred lines and the headers as before.
TEST_P(DeferredExpenseTest, EveryFailedStatementOfAnAmortisationChangesNothing) {
    deferredBill("D1", {{"130101", 500}, {"130102", 300}, {"1301", 100}});
    // The three lines are exactly those whose amounts tables() reads, so a change left on any of
    // them would show.
    amortise("A1", {{"D1", "130101", 100}, {"D1", "130102", 50}, {"D1", "1301", 20}});
    int row = 0;
    ASSERT_FALSE(amortisation->checkLines(&row));
    amortisation->save();
    expectEveryFailedStatementChangesNothing(
        *amortisation, [&] { return tables(); }, 4);
}

// Two amortisations of 300 each against one deferred line open by 500, audited at once:
// exactly one goes through.
TEST_P(DeferredExpenseTest, ConcurrentAmortisationsOfOneLine) {
    deferredBill("D1", {{"130101", 500}});
    for (const char* no : {"A1", "A2"}) {
        // Both bills are listed, checked and saved while the full 500 is open, so neither is
        // refused for its 300 before the audits start.
        amortise(no, {{"D1", "130101", 300}});
        int row = 0;
        ASSERT_FALSE(amortisation->checkLines(&row));
        amortisation->save();
    }
    const ConnectionParams params = set->params();
    QAtomicInt audited = 0;
    const QStringList errors = runConcurrently(2, [&](int s) {
        // Each worker opens its own connection and loads its own bill, so the two audits meet in
        // the database and share no object.
        Connection conn;
        conn.open(params);
        AmortisationBill bill(conn);
        // A bill that fails to load would add a different text to the errors and so break the
        // comparison below.
        if (!bill.load(s ? QStringLiteral("A2") : QStringLiteral("A1")))
            throw DbError("bill not found");
        bill.audit();
        audited.ref();
    });
    // Which bill wins is left open: both ask for 300, so the line ends at 300|200 either way, and
    // the loser finds 200 left and is refused.
    EXPECT_EQ(audited.loadRelaxed(), 1);
    EXPECT_EQ(errors, QStringList{AmortisationBill::overOpenText()});
    EXPECT_EQ(line("D1", "130101"), "300|200");
}

SETTLEMENT_ENGINES(DeferredExpenseTest);

} // namespace
