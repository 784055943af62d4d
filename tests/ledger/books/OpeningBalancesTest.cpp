/*
 * Exercises the opening balances document against a real account set, from typing and pulling
 * amounts through roll-up and the balance test to saving, auditing and removal. SetUp opens an
 * unsaved document Q1; enter moves the detail cursor to a line and types there, and line reads the
 * six amount cells back as one string, so a whole row is compared at once. The pull tests first
 * write source documents by plain SQL and then let the document read them. The closing tests make
 * statements fail during each change of state and let two connections audit the same document.
 */
#include "ledger/books/OpeningAccountBalances.h"
#include "tests/ledger/books/BooksFixture.h"
#include "tests/support/Concurrently.h"

#include <atomic>
#include <thread>

namespace {

class OpeningBalancesTest : public BooksTest {
protected:
    std::unique_ptr<OpeningAccountBalances> doc;
    ScriptedPrompt prompt;

    void TearDown() override {
        // The document was built on db(), so it is released before the base class takes down what
        // its own SetUp made.
        doc.reset();
        BooksTest::TearDown();
    }
    void SetUp() override {
        BooksTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        doc = std::make_unique<OpeningAccountBalances>(db());
        doc->startNew(QStringLiteral("Q1"), QStringLiteral("管理员"));
    }

    // Types value into column of the line kmid.
    QString enter(const QString& kmid, const QString& column, double value,
                  bool* refused = nullptr) {
        // enterAmount works on the current line, so the cursor moves first. Pass a kmid that is
        // present: rowOf gives 0 for a missing one.
        doc->SQL_MX.setRecNo(doc->rowOf(kmid));
        return doc->enterAmount(column, value, refused);
    }
    // "NC_JF NC_DF LJ_JF LJ_DF YE_JF YE_DF" of the line, empty cells for null.
    QString line(const QString& kmid) {
        // rowOf counts from 1 and keeps 0 for a missing line, while valueAt counts from 0, hence
        // the row - 1 below.
        const int row = doc->rowOf(kmid);
        if (row == 0)
            return QStringLiteral("missing");
        QStringList cells;
        for (const char* c : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF", "YE_JF", "YE_DF"}) {
            const QVariant v = doc->SQL_MX.valueAt(row - 1, QLatin1String(c));
            // The default format keeps six significant digits, so 6000000000 reads "6e+09" and a
            // difference beyond the sixth digit does not show. A null cell gives an empty string,
            // which keeps it apart from a stored 0; six nulls join to five spaces.
            cells << (v.isNull() ? QString() : QString::number(v.toDouble()));
        }
        return cells.join(QLatin1Char(' '));
    }
    void openingPartners(const QString& id, const QString& kind, double open) {
        // The header is written as audited (SH 'T'), and the single detail row always belongs to
        // partner G1, so several documents of one kind meet in the same account line. The amount
        // goes into both YJS and WJS, with EJS at 0.
        exec("insert into QCWLD_ZB(ID,RQ,SH) values(?,?,'T')", {id, QDate(2024, 1, 1)});
        exec("insert into QCWLD_MX(ID,XH,DWBM,DWMC,KXLX,YJS,EJS,WJS) values(?,1,'G1','明光镜片厂',"
             "?,?,0,?)",
             {id, kind, open, open});
    }
};

TEST_P(OpeningBalancesTest, ANewDocumentListsEveryEnabledAccountWithEmptyAmounts) {
    EXPECT_EQ(doc->SQL_MX.recordCount(),
              scalar("select count(*) from BM_KM where QY_FLAG='T'").toInt());
    // 1009 exists in the chart, since appendAccount finds it in a later test, but it gets no line
    // here because only enabled accounts are listed.
    EXPECT_EQ(doc->rowOf("1009"), 0);
    EXPECT_EQ(line("1"), "     ");
    EXPECT_EQ(line("5101,510101"), "     ");
    // The four leading spaces are part of the stored name and indent a sub-account under its
    // parent; 5101 itself carries none.
    EXPECT_EQ(doc->SQL_MX.valueAt(doc->rowOf("5101,510101") - 1, "KMMC").toString(),
              "    商品销售收入");
    EXPECT_EQ(doc->SQL_MX.valueAt(doc->rowOf("1") - 1, "FL").toString(), "*");
    EXPECT_EQ(doc->SQL_ZB.asString("ZY"), "期初会计科目余额");
    EXPECT_EQ(doc->SQL_ZB.asString("SH"), "F");
    EXPECT_TRUE(doc->isNew());
}

TEST_P(OpeningBalancesTest, AnAmountRollsUpToItsClassAndEachLineShowsItsBalance) {
    EXPECT_EQ(enter("1001", "NC_JF", 1000), "");
    // Cells one and five are filled: a debit of 1000 at the start of the year and the same debit
    // balance. The two gaps between them are the null credit and the null year-to-date amounts.
    EXPECT_EQ(line("1001"), "1000    1000 ");
    EXPECT_EQ(line("1"), "1000    1000 ");

    // A credit account: debit 100 and credit 300 at the start of the year leave 200 credit.
    enter("5101,510101", "NC_JF", 100);
    enter("5101,510101", "NC_DF", 300);
    EXPECT_EQ(line("5101,510101"), "100 300    200");
    EXPECT_EQ(line("5101"), "100 300    200");
    EXPECT_EQ(line("5"), "100 300    200");
    enter("5101,510102", "LJ_DF", 50);
    // The parent adds both children before taking its balance: 300 - 100 + 50 = 250 on the credit
    // side.
    EXPECT_EQ(line("5101"), "100 300  50  250");

    // Cleared amounts store no value and the sums drop with them.
    enter("5101,510101", "NC_DF", 0);
    EXPECT_TRUE(doc->SQL_MX.valueAt(doc->rowOf("5101,510101") - 1, "NC_DF").isNull());
    // The balance stands on whichever side is larger, not on the account's usual side. With the
    // credit of 300 gone, 100 debit remains here, and the parent nets 100 - 50 = 50 debit.
    EXPECT_EQ(line("5101,510101"), "100    100 ");
    EXPECT_EQ(line("5101"), "100   50 50 ");
    enter("5101,510101", "NC_JF", 0);
    enter("5101,510102", "LJ_DF", 0);
    EXPECT_EQ(line("5101"), "     ");
    EXPECT_EQ(line("5"), "     ");
    // Rolling up touches the parent lines too, yet the cursor must end on the line that was typed
    // into.
    EXPECT_EQ(doc->SQL_MX.asString("KMID"), "5101,510102");
}

TEST_P(OpeningBalancesTest, AParentLineRefusesInput) {
    EXPECT_EQ(enter("5101", "NC_DF", 10), "非末级科目，不能直接填写数字！");
    EXPECT_EQ(enter("1", "NC_JF", 10), "非末级科目，不能直接填写数字！");
    EXPECT_EQ(line("5101"), "     ");
    EXPECT_EQ(line("1"), "     ");
}

TEST_P(OpeningBalancesTest, ASumTooLongToStoreUndoesTheWholeEntry) {
    enter("1001", "NC_JF", 6000000000);
    bool refused = false;
    // 1002 could hold 6000000000 by itself, as 1001 does; it is the class sum of 12000000000 that
    // does not fit. The refusal is reported through the flag and the prompt, so the returned text
    // stays empty.
    EXPECT_EQ(enter("1002", "NC_JF", 6000000000, &refused), "");
    EXPECT_TRUE(refused);
    EXPECT_EQ(line("1002"), "     ");
    EXPECT_EQ(line("1001"), "6e+09    6e+09 ");
    EXPECT_EQ(line("1"), "6e+09    6e+09 ");
    // An assertion rather than an expectation, because last() needs at least one recorded prompt.
    ASSERT_GT(prompt.count(), 0);
    EXPECT_TRUE(prompt.last().text.contains("超出允许范围")) << prompt.last().text.toStdString();
}

TEST_P(OpeningBalancesTest, RemovingALineTakesItsAmountsOutOfItsParents) {
    enter("5101,510101", "NC_DF", 70);
    enter("5101,510102", "LJ_DF", 30);
    // A line with lines under it stays: it holds their sums.
    doc->SQL_MX.setRecNo(doc->rowOf("5101"));
    doc->removeLine();
    EXPECT_GT(doc->rowOf("5101"), 0);
    doc->SQL_MX.setRecNo(doc->rowOf("5101,510101"));
    doc->removeLine();
    EXPECT_EQ(doc->rowOf("5101,510101"), 0);
    // The 70 leaves with its line, and only the sibling's year-to-date credit of 30 remains in the
    // sums.
    EXPECT_EQ(line("5101"), "   30  30");
    EXPECT_EQ(line("5"), "   30  30");
}

TEST_P(OpeningBalancesTest, AMissingParentLineIsAppendedFromTheChart) {
    doc->SQL_MX.setRecNo(doc->rowOf("5101"));
    // Deletes on the dataset itself, because removeLine would keep a line that has others under
    // it.
    doc->SQL_MX.remove();
    enter("5101,510101", "NC_DF", 70);
    EXPECT_EQ(line("5101"), " 70    70");
    EXPECT_EQ(line("5"), " 70    70");
    EXPECT_EQ(doc->SQL_MX.valueAt(doc->rowOf("5101") - 1, "KMMC").toString(), "主营业务收入");
    // The tree's look-up appends a missing account once and moves to it.
    const int rows = doc->SQL_MX.recordCount();
    EXPECT_GT(doc->appendAccount("1009"), 0);
    EXPECT_EQ(doc->SQL_MX.asString("KMID"), "1009");
    // The second call finds the line already there and returns its number, so the count below
    // grows by one in total. An id the chart does not know gives 0.
    EXPECT_EQ(doc->appendAccount("1009"), doc->SQL_MX.recNo());
    EXPECT_EQ(doc->SQL_MX.recordCount(), rows + 1);
    EXPECT_EQ(doc->appendAccount("nothing"), 0);
}

TEST_P(OpeningBalancesTest, TheBalanceTestComparesAssetsWithLiabilitiesAndEquity) {
    enter("1001", "NC_JF", 1000);
    enter("2121", "NC_DF", 300);
    OpeningAccountBalances::Balance b = doc->balanceTest();
    EXPECT_EQ(b.assets, 1000);
    EXPECT_EQ(b.liabilities, 300);
    EXPECT_EQ(b.equity, 0);
    // 1000 - (300 + 0) = 700; the equity entry of 700 below brings the difference to 0.
    EXPECT_EQ(b.difference, 700);
    EXPECT_FALSE(b.balanced());
    enter("3101", "NC_DF", 700);
    // Profit-and-loss lines do not enter the test.
    enter("5401", "LJ_JF", 55);
    b = doc->balanceTest();
    EXPECT_TRUE(b.balanced());
    EXPECT_EQ(b.equity, 700);
}

TEST_P(OpeningBalancesTest, PullingPartnersTwiceUpdatesTheirLines) {
    openingPartners("W1", "应收账款", 300);
    EXPECT_EQ(OpeningAccountBalances::pullCaption("应收账款"),
              "从[期初往来余额单]中提取期初[应收账款]");
    EXPECT_EQ(OpeningAccountBalances::pullCaption("库存商品"),
              "从[期初商品库存单]中提取期初[库存商品]");
    // The name must match exactly: the indented form of a sub-account line yields no caption, so a
    // pull is offered for the top account only.
    EXPECT_EQ(OpeningAccountBalances::pullCaption("    应收账款"), "");
    EXPECT_EQ(OpeningAccountBalances::pullCaption("现金"), "");
    const int rows = doc->SQL_MX.recordCount();
    // pull returns the number of the account's own line and leaves the cursor there, not on the
    // partner line it added.
    EXPECT_EQ(doc->pull("应收账款"), doc->rowOf("1131"));
    EXPECT_EQ(doc->SQL_MX.asString("KMID"), "1131");
    EXPECT_EQ(doc->SQL_MX.recordCount(), rows + 1);
    // The new id is the parent's path plus the account code joined to the partner code: 1131 and
    // G1 give 1131,1131G1.
    const int sub = doc->rowOf("1131,1131G1");
    ASSERT_GT(sub, 0);
    EXPECT_EQ(doc->SQL_MX.valueAt(sub - 1, "KMBM").toString(), "1131G1");
    EXPECT_EQ(doc->SQL_MX.valueAt(sub - 1, "DWBM").toString(), "G1");
    EXPECT_EQ(doc->SQL_MX.valueAt(sub - 1, "FL").toString(), "1131");
    EXPECT_EQ(doc->SQL_MX.valueAt(sub - 1, "KMMC").toString(), "    明光镜片厂");
    EXPECT_EQ(line("1131,1131G1"), "300    300 ");
    EXPECT_EQ(line("1"), "300    300 ");

    // Again, after the opening document changed: the same line takes the new amount and shows
    // its own new balance.
    exec("update QCWLD_MX set WJS=450");
    doc->pull("应收账款");
    EXPECT_EQ(doc->SQL_MX.recordCount(), rows + 1);
    EXPECT_EQ(line("1131,1131G1"), "450    450 ");
    EXPECT_EQ(line("1131"), "450    450 ");

    // Advances received include the members' top-ups and go to the credit side.
    openingPartners("W2", "预收账款", 20);
    openingPartners("W3", "会员充值", 5);
    doc->pull("预收账款");
    // Both documents belong to G1, so 20 + 5 meet in one line on the credit side.
    EXPECT_EQ(line("2131,2131G1"), " 25    25");
    EXPECT_EQ(line("2"), " 25    25");
}

TEST_P(OpeningBalancesTest, TheStockPullNeedsDepartmentAccountingOrExistingLines) {
    // K1 and K2 are audited and share department 01, giving 800 + 200 = 1000. K3 is not audited,
    // so department 02 must get no line.
    exec("insert into QCKCD_ZB(ID,RQ,BMBM,BMMC,SH,ZJE) values('K1',?,'01','门店01','T',800)",
         {QDate(2024, 1, 1)});
    exec("insert into QCKCD_ZB(ID,RQ,BMBM,BMMC,SH,ZJE) values('K2',?,'01','门店01','T',200)",
         {QDate(2024, 1, 1)});
    exec("insert into QCKCD_ZB(ID,RQ,BMBM,BMMC,SH,ZJE) values('K3',?,'02','门店02','F',99)",
         {QDate(2024, 1, 1)});
    doc->pull("库存商品");
    EXPECT_EQ(line("1243,124301"), "1000    1000 ");
    EXPECT_EQ(doc->SQL_MX.valueAt(doc->rowOf("1243,124301") - 1, "BMBM").toString(), "01");
    EXPECT_EQ(doc->rowOf("1243,124302"), 0);
    EXPECT_EQ(line("1243"), "1000    1000 ");

    // Without department accounting only lines already there take the amounts.
    exec("update BM_KM set FZ_BM='F' where BM='1243'");
    // K3 now counts as audited, so the missing line for 02 can only come from department
    // accounting being off.
    exec("update QCKCD_ZB set SH='T'");
    doc->pull("库存商品");
    EXPECT_EQ(doc->rowOf("1243,124302"), 0);
    EXPECT_EQ(line("1243,124301"), "1000    1000 ");
    OpeningAccountBalances fresh(db());
    fresh.startNew("Q2", "管理员");
    fresh.pull("库存商品");
    // The fresh document never had the line for 01, so it stays one line shorter than doc, which
    // gained it in the first pull.
    EXPECT_EQ(fresh.SQL_MX.recordCount(), doc->SQL_MX.recordCount() - 1);
}

TEST_P(OpeningBalancesTest, SavedAuditedDocumentsOfOneYearBothReachTheLedgers) {
    enter("1001", "NC_JF", 1000);
    doc->SQL_ZB.edit();
    doc->SQL_ZB.setValue("RQ", QDate(2024, 1, 1));
    doc->SQL_ZB.post();
    doc->save();
    EXPECT_FALSE(doc->isNew());
    doc->audit("管理员");
    EXPECT_TRUE(doc->isAudited());
    // An audited document refuses to be saved again, and further down it refuses removal until it
    // is unaudited.
    EXPECT_THROW(doc->save(), DbError);

    OpeningAccountBalances second(db());
    second.startNew("Q2", "管理员");
    second.SQL_MX.setRecNo(second.rowOf("1001"));
    second.enterAmount("NC_JF", 250);
    second.SQL_ZB.edit();
    // A different month of the same year: the ledger load takes a year, so both documents count
    // and 1000 + 250 = 1250.
    second.SQL_ZB.setValue("RQ", QDate(2024, 6, 1));
    second.SQL_ZB.post();
    second.save();
    second.audit("管理员");

    ASSERT_TRUE(doc->load("Q1"));
    EXPECT_EQ(line("1"), "1000    1000 ");
    EXPECT_EQ(doc->SQL_ZB.asString("SHR"), "管理员");
    Dataset accounts(&db());
    accounts.setSql("select * from BM_KM order by ID");
    TFormDM::LoadOpeningBalances(accounts, "", 2024);
    ASSERT_TRUE(accounts.locate("ID", "1001"));
    EXPECT_EQ(accounts.asFloat("NC_JF"), 1250);
    ASSERT_TRUE(accounts.locate("ID", "1"));
    EXPECT_EQ(accounts.asFloat("NC_JF"), 1250);

    EXPECT_THROW(doc->remove(), DbError);
    doc->unaudit("管理员");
    EXPECT_FALSE(doc->isAudited());
    // Unaudit works once; a second call on an unaudited document throws instead of passing
    // silently.
    EXPECT_THROW(doc->unaudit("管理员"), DbError);
    doc->remove();
    EXPECT_FALSE(doc->isOpen());
    EXPECT_EQ(scalar("select count(*) from QCKMD_MX where ID='Q1'").toInt(), 0);
    EXPECT_FALSE(doc->load("Q1"));
}

TEST_P(OpeningBalancesTest, AFaultAtAnyStatementLeavesTheDocumentAsItWas) {
    // The snapshot compared around each failed statement. The fixed ordering keeps row order from
    // looking like a change.
    auto tables = [this] {
        return rowsOf({"select * from QCKMD_ZB order by ID",
                       "select * from QCKMD_MX order by ID,KMID",
                       "select * from GG_LSH order by 1,2,3"});
    };
    // Takes a number from the numbering itself instead of a fixed one, so the check below can tell
    // that a failed save keeps the proposed number.
    const QString proposed = TFormDM::NextBillNo("QCKMD");
    doc->startNew(proposed, "管理员");
    enter("1001", "NC_JF", 1000);
    failEachStatement(
        db(), [&] { doc->save(); }, tables,
        [&](int, const QString&) {
            EXPECT_TRUE(doc->isNew());
            EXPECT_EQ(doc->billNo(), proposed);
        });
    EXPECT_FALSE(doc->isNew());
    // This save updates a document already stored, whereas the one above inserted it. The stages
    // build on each other: audit needs the saved document, unaudit the audited one, and remove the
    // unaudited one.
    enter("1002", "NC_JF", 5);
    failEachStatement(
        db(), [&] { doc->save(); }, tables);
    failEachStatement(
        db(), [&] { doc->audit("管理员"); }, tables,
        [&](int, const QString&) { EXPECT_FALSE(doc->isAudited()); });
    failEachStatement(
        db(), [&] { doc->unaudit("管理员"); }, tables,
        [&](int, const QString&) { EXPECT_TRUE(doc->isAudited()); });
    failEachStatement(
        db(), [&] { doc->remove(); }, tables,
        [&](int, const QString&) { EXPECT_TRUE(doc->isOpen()); });
    EXPECT_EQ(scalar("select count(*) from QCKMD_ZB").toInt(), 0);
}

TEST_P(OpeningBalancesTest, TwoWorkstationsAuditingOneDocumentAuditItOnce) {
    enter("1001", "NC_JF", 10);
    doc->save();
    const ConnectionParams params = set->params();
    // Holds each thread until both have loaded the document unaudited. Without this wait one could
    // finish before the other loads, and the late check inside audit would not be tested.
    std::atomic<int> ready{0};
    const QStringList errors = runConcurrently(2, [&](int s) {
        Connection conn;
        conn.open(params);
        OpeningAccountBalances mine(conn);
        if (!mine.load("Q1"))
            throw DbError("not found");
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        mine.audit(s == 0 ? "甲" : "乙");
    });
    // Exactly one of the two must fail; the assertion also protects the errors[0] below.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("该单已审核通过！")) << errors[0].toStdString();
    EXPECT_EQ(scalar("select SH from QCKMD_ZB where ID='Q1'").toString(), "T");
}

BOOKS_ENGINES(OpeningBalancesTest);

} // namespace
