#include "platform/db/DatasetFields.h"
#include "shell/ui/FormRegistry.h"
#include "tests/support/Concurrently.h"
#include "tests/trade/TradeFixture.h"
#include "trade/document/PurchaseReceipt.h"
#include "trade/ui/CG_RKDForm.h"
#include "trade/ui/TradeForms.h"

#include <QLineEdit>
#include <latch>

namespace {

using State = BusinessDocument::State;

class NewBillTest : public TradeTest {
protected:
    int lineCount(const QString& no) {
        return scalar("select count(*) from RKD_MX where ID=?", {no}).toInt();
    }
    // Another workstation of the same login saves receipt no with three lines.
    void saveElsewhere(Connection& other, const QString& no) {
        PurchaseReceipt theirs(other);
        fill(theirs, no, "01", {{"P1", 1, 80}, {"P2", 2, 100}, {"P1", 3, 240}});
        theirs.save();
        ASSERT_EQ(theirs.billNo(), no);
    }
};

// A bill committed by another workstation between the reads of a load: the load sees it wholly
// or not at all, and the new bill started under that number keeps only its own lines when its
// save moves it to the next free number.
TEST_P(NewBillTest, ABillCommittedDuringALoadIsNotTakenOverByTheNewBill) {
    const QString no = TFormDM::NextBillNo("RKD");
    Connection other;
    other.open(set->params());
    PurchaseReceipt bill(db());
    bool committed = false;
    db().onStatement([&](int) {
        // Once the header has been read, before the lines are.
        if (committed || !bill.SQL_ZB.isOpen())
            return;
        committed = true;
        saveElsewhere(other, no);
    });
    const bool found = bill.load(no);
    db().onStatement({});
    ASSERT_TRUE(committed);
    EXPECT_FALSE(found);
    EXPECT_EQ(bill.SQL_MX.recordCount(), 0);
    EXPECT_EQ(bill.SQL_JS.recordCount(), 0);

    bill.startNew(no);
    bill.SQL_MX.append();
    bill.SQL_MX.setValue("SPBM", "P2");
    bill.SQL_MX.setValue("SL", 4);
    bill.SQL_MX.post();
    bill.normaliseLines();
    bill.save();
    EXPECT_NE(bill.billNo(), no);
    EXPECT_EQ(lineCount(bill.billNo()), 1);
    EXPECT_EQ(lineCount(no), 3);
    EXPECT_EQ(bill.SQL_MX.recordCount(), 1);
}

// Rows left under a number without their header (an interrupted import, an older program) are
// no part of a new bill under that number: it starts without them and stores only its own.
TEST_P(NewBillTest, ANewBillStartsWithoutTheRowsStoredUnderItsNumber) {
    const QString no = TFormDM::NextBillNo("RKD");
    exec("insert into RKD_MX(ID,XH,SPBM,SL,JE) values(?,1,'P1',5,400)", {no});
    exec("insert into RKD_MX(ID,XH,SPBM,SL,JE) values(?,2,'P2',1,50)", {no});
    exec("insert into RKD_JS(ID,XH,BM,JSJE) values(?,1,'01',450)", {no});
    PurchaseReceipt bill(db());
    EXPECT_FALSE(bill.load(no));
    bill.startNew(no);
    EXPECT_EQ(bill.SQL_MX.recordCount(), 0);
    EXPECT_EQ(bill.SQL_JS.recordCount(), 0);
    fill(bill, no, "01", {{"P2", 2, 100}});
    bill.save();
    EXPECT_EQ(bill.billNo(), no);
    EXPECT_EQ(lineCount(no), 1);
    EXPECT_EQ(scalar("select count(*) from RKD_JS where ID=?", {no}).toInt(), 0);

    // A second startNew on an open bill drops its header and lines as well.
    PurchaseReceipt again(db());
    ASSERT_TRUE(again.load(no));
    again.startNew(TFormDM::NextBillNo("RKD"));
    EXPECT_EQ(again.SQL_ZB.recordCount(), 1);
    EXPECT_EQ(again.SQL_MX.recordCount(), 0);
    EXPECT_EQ(again.state(), State::New);
}

// "新增" while another workstation of the same login saves the number it is being proposed: the
// window starts a blank bill (not the other one), and its save takes the next free number.
TEST_P(NewBillTest, NewBillButtonStartsABlankBillWhenItsNumberIsTakenMeanwhile) {
    exec("insert into BM_JSFS(BM,MC,LX,KMBM,KMQC,QY_FLAG) values('01','现金',0,'1001','现金','T')");
    exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
    UserDept = QStringLiteral("01");
    DefaultSupplier = QStringLiteral("G1");
    DefaultSettlementMethod = QStringLiteral("01");
    FormRegistry::instance().clear();
    RegisterTradeForms();
    const QString no = TFormDM::NextBillNo("RKD");
    {
        TFormCG_RKD f;
        f.FormCreate();
        Connection other;
        other.open(set->params());
        bool committed = false;
        db().onStatement([&](int n) {
            // After the proposal was read.
            if (committed || n < 2)
                return;
            committed = true;
            saveElsewhere(other, no);
        });
        f.tbADDClick();
        db().onStatement({});
        ASSERT_TRUE(committed);
        EXPECT_EQ(f.Edit_ID->text(), no);
        EXPECT_EQ(f.document().state(), State::New);
        EXPECT_LE(f.SQL_MX().recordCount(), 1); // the one empty line of a new bill
        EXPECT_TRUE(f.SQL_MX().asString("SPBM").isEmpty());

        DatasetFields::of(f.SQL_MX()).setText("SPBM", "P2");
        ASSERT_TRUE(f.SaveBill(true)) << prompt.last().text.toStdString();
        EXPECT_NE(f.Edit_ID->text(), no);
        EXPECT_EQ(f.Edit_ID->text(), f.document().billNo());
        EXPECT_EQ(lineCount(f.document().billNo()), 1);
        EXPECT_EQ(lineCount(no), 3);
    }
    FormRegistry::instance().clear();
}

// Eight workstations audit receipts of the same products at once, half of them listing the
// products the other way round: the product rows take every audit's prices in turn, none is
// refused as changed by another user, none ends in a deadlock.
TEST_P(NewBillTest, ReceiptsOfTheSameProductsAuditAtOnce) {
    AutoSalePrices = true;
    exec("update BM_SP set FD_LSJ=50, FD_PFJ=20");
    constexpr int kStations = 8, kRounds = 3;
    const ConnectionParams params = set->params();
    for (int round = 0; round < kRounds; ++round) {
        for (int s = 0; s < kStations; ++s) {
            PurchaseReceipt bill(db());
            const Line p1{"P1", 2, 20.0 + 2 * s}, p2{"P2", 1, 50.0 + s};
            fill(bill, QStringLiteral("R%1-%2").arg(round).arg(s), "01",
                 s % 2 ? QList<Line>{p2, p1} : QList<Line>{p1, p2});
            bill.save();
        }
        std::latch connected(kStations);
        const QStringList errors = runConcurrently(kStations, [&](int s) {
            Connection conn;
            try {
                conn.open(params);
            } catch (...) {
                connected.count_down();
                throw;
            }
            PurchaseReceipt bill(conn);
            const bool found = bill.load(QStringLiteral("R%1-%2").arg(round).arg(s));
            connected.arrive_and_wait();
            if (!found)
                throw DbError("bill not found");
            bill.audit();
        });
        ASSERT_TRUE(errors.isEmpty())
            << "round " << round << ": " << errors.join('\n').toStdString();
    }
    EXPECT_EQ(scalar("select count(*) from RKD_ZB where SH='T'").toInt(), kStations * kRounds);
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 2.0 * kStations * kRounds, 1e-9);
    // The last audit's prices, with the markups applied to them.
    Dataset p(&db());
    p.open("select GZJ,JJ,LSJ,PFJ from BM_SP where BM='P2'");
    const double last = p.asFloat("JJ");
    EXPECT_GE(last, 50);
    EXPECT_LE(last, 50 + kStations - 1);
    EXPECT_NEAR(p.asFloat("GZJ"), last, 1e-9);
    EXPECT_NEAR(p.asFloat("LSJ"), last * 1.5, 1e-9);
    EXPECT_NEAR(p.asFloat("PFJ"), last * 1.2, 1e-9);
}

// Fault injection: for every k, the k-th statement of the first save of a new bill fails, on a
// day without a serial row yet and with the proposed number already stored. Nothing is written,
// the bill stays new under its proposed number with only its own lines, and the save succeeds
// afterwards under the next free number.
TEST_P(NewBillTest, AnyFailingStatementOfANewBillsSaveLeavesNothingBehind) {
    exec("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values(?,'RKD','20260313',7)", {UserCode});
    const QString no = TFormDM::NextBillNo("RKD");
    // Stored without its serial being recorded (a typed number, another program).
    exec("insert into RKD_ZB(ID,RQ,SH,ZDR,BMBM,BZ) values(?,?,'F','管理员','01','先到')",
         {no, ServerDate});
    exec("insert into RKD_MX(ID,XH,SPBM,SL,JE) values(?,1,'P1',5,400)", {no});
    PurchaseReceipt bill(db());
    bill.startNew(no);
    bill.SQL_ZB.setValue("RQ", ServerDate);
    bill.SQL_ZB.setValue("BMBM", "01");
    bill.SQL_ZB.setValue("DWBM", "G1");
    bill.SQL_ZB.setValue("JBRBM", "000");
    for (const char* code : {"P1", "P2"}) {
        bill.SQL_MX.append();
        bill.SQL_MX.setValue("SPBM", QLatin1String(code));
        bill.SQL_MX.setValue("SL", 2);
        bill.SQL_MX.setValue("JE", 20);
        bill.SQL_MX.post();
    }
    bill.normaliseLines();
    Dataset method(&db());
    exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('01','现金',0,'T')");
    method.open("select * from BM_JSFS where BM='01'");
    bill.mirrorSettlementMethod(method, 40);

    auto snapshot = [&] {
        return rowsOf({"select YGBM,DJLX,RQ,LSH from GG_LSH order by YGBM,DJLX,RQ",
                       "select ID,BZ,SH from RKD_ZB order by ID",
                       "select ID,XH,SPBM,SL from RKD_MX order by ID,XH",
                       "select ID,XH,BM,JSJE from RKD_JS order by ID,XH"});
    };
    const int k = failEachStatement(
        db(), [&] { bill.save(); }, snapshot,
        [&](int, const QString&) {
            ASSERT_EQ(bill.state(), State::New);
            ASSERT_EQ(bill.billNo(), no);
            ASSERT_EQ(bill.SQL_MX.recordCount(), 2);
            ASSERT_EQ(bill.SQL_MX.valueAt(0, "ID").toString(), no);
            ASSERT_EQ(bill.SQL_JS.recordCount(), 1);
        });
    EXPECT_GT(k, 5);
    EXPECT_EQ(bill.state(), State::Saved);
    const QString saved = bill.billNo();
    EXPECT_EQ(saved, no.left(no.size() - 4) + "0002");
    EXPECT_EQ(lineCount(saved), 2);
    EXPECT_EQ(lineCount(no), 1);
    EXPECT_EQ(scalar("select count(*) from RKD_JS where ID=?", {saved}).toInt(), 1);
    EXPECT_EQ(scalar("select LSH from GG_LSH where DJLX='RKD' and RQ='20260314'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from GG_LSH where DJLX='RKD'").toInt(), 1);
}

TRADE_ENGINES(NewBillTest);

} // namespace
