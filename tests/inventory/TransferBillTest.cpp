#include "inventory/TransferBill.h"
#include "inventory/TransferConfirmation.h"
#include "inventory/TransferSummary.h"
#include "tests/inventory/InventoryFixture.h"
#include "tests/support/Concurrently.h"

namespace {

using State = BusinessDocument::State;
using Step = TransferConfirmation::Step;

// Transfers between store 01, store 02 and the section 0101 of store 01. P3 "镜布" is held by
// store 01 at 8.00 a piece and sells at 12.00.
class TransferBillTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TransferNeedsConfirm = false;
        product("P3", "镜布", 5);
        exec("update BM_SP set LSJ=12 where BM='P3'");
        stock("01", "P3", 10, 80, 8);
        bill = std::make_unique<TransferBill>(db());
    }
    void TearDown() override {
        bill.reset();
        TransferNeedsConfirm = false;
        InventoryTest::TearDown();
    }

    // A new transfer from out to in of the products, each entered as the window enters it
    // (the out store's cost, quantity 1, then qty), at the price kind; totals derived.
    void enter(const QString& no, const QString& out, const QString& in,
               const QList<QPair<QString, double>>& lines,
               const QString& priceKind = QStringLiteral("成本价")) {
        bill->setPriceKind(priceKind);
        bill->startNew(no);
        Dataset& h = bill->SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("DCBMBM", out);
        h.setValue("DRBMBM", in);
        for (const auto& [code, qty] : lines) {
            Dataset product(&db());
            bill->findProducts(product, code, InventoryBill::Match::Code, bill->outStore());
            ASSERT_FALSE(product.isEmpty()) << code.toStdString();
            bill->SQL_MX.append();
            bill->fillLine(product);
            bill->SQL_MX.setValue("SL", qty);
            bill->lineChanged();
            bill->SQL_MX.post();
        }
        bill->transferTotals();
        bill->normaliseLines();
    }
    void enterAndSave(const QString& no, const QString& out, const QString& in,
                      const QList<QPair<QString, double>>& lines,
                      const QString& priceKind = QStringLiteral("成本价")) {
        enter(no, out, in, lines, priceKind);
        bill->save();
    }
    QString header(const char* field, const QString& no = QStringLiteral("D1")) {
        return scalar(QStringLiteral("select %1 from DBD_ZB where ID=?").arg(QLatin1String(field)),
                      {no})
            .toString();
    }
    void confirm(Step step, const QString& no = QStringLiteral("D1")) {
        TransferConfirmation::run(db(), no, step, OperatorName, TFormDM::options);
    }
    // The step refuses with text and changes neither the transfer tables nor the stock.
    void expectTransferRefusal(const std::function<void()>& step, const QString& text) {
        expectRefusal("DBD", step, text);
    }

    std::unique_ptr<TransferBill> bill;
};

// At "零售价" a line of 3 at cost 8.00 and price 12.00 is worth 36.00, costs 24.00 and differs
// by 12.00; the audit takes 24.00 out of the out store and puts 36.00 into the in store, and the
// un-audit takes both back.
TEST_P(TransferBillTest, RetailPriceKindValuesTheLineAndTheAuditMovesBothStores) {
    enterAndSave("D1", "01", "02", {{"P3", 3}}, QStringLiteral("零售价"));
    Dataset& line = bill->SQL_MX;
    line.first();
    EXPECT_DOUBLE_EQ(line.asFloat("CBJJ"), 8);
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 12);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 36);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCB"), 24);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCE"), 12);
    EXPECT_EQ(header("SYJG"), QStringLiteral("零售价"));
    EXPECT_DOUBLE_EQ(number("select ZCB from DBD_ZB"), 24);
    EXPECT_DOUBLE_EQ(number("select ZCE from DBD_ZB"), 12);

    audit(*bill);
    StockRow out = stockRow("01", "P3"), in = stockRow("02", "P3");
    EXPECT_DOUBLE_EQ(out.KCSL, 7);
    EXPECT_NEAR(out.KCJE, 56, 1e-9);
    EXPECT_DOUBLE_EQ(in.KCSL, 3);
    EXPECT_NEAR(in.KCJE, 36, 1e-9);
    EXPECT_NEAR(in.CBJJ, 12, 1e-9);
    EXPECT_EQ(header("SH") + header("QR"), "TT");

    unaudit(*bill);
    out = stockRow("01", "P3");
    in = stockRow("02", "P3");
    EXPECT_DOUBLE_EQ(out.KCSL, 10);
    EXPECT_NEAR(out.KCJE, 80, 1e-9);
    EXPECT_DOUBLE_EQ(in.KCSL, 0);
    EXPECT_NEAR(in.KCJE, 0, 1e-9);
    EXPECT_EQ(header("SH") + header("QR"), "FF");
}

// At "成本价" the difference is 0 until an amount is typed; a typed amount changes the
// difference only. Re-valuing takes each product's price at the new kind, at cost from the out
// store's current cost without the purchase-price fallback.
TEST_P(TransferBillTest, CostPriceKindAndTypedAmountsAndRevaluing) {
    enter("D1", "01", "02", {{"P3", 3}});
    Dataset& line = bill->SQL_MX;
    line.first();
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 8);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCE"), 0);
    line.setValue("JE", 30);
    bill->transferTotals();
    EXPECT_DOUBLE_EQ(line.asFloat("DBCB"), 24);
    EXPECT_DOUBLE_EQ(line.asFloat("DBCE"), 6);
    EXPECT_DOUBLE_EQ(bill->SQL_ZB.asFloat("ZCE"), 6);

    bill->setPriceKind(QStringLiteral("零售价"));
    bill->revalue();
    bill->transferTotals();
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 12);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 36);
    EXPECT_DOUBLE_EQ(line.asFloat("CBJJ"), 8);

    exec("update KC_KCDTB set CBJJ=9 where BMBM='01' and SPBM='P3'");
    bill->setPriceKind(QStringLiteral("成本价"));
    bill->revalue();
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 9);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 27);
    // A product the out store has no row of is worth nothing at cost, negative stock or not.
    AllowNegativeStock = true;
    line.append();
    Dataset p2(&db());
    bill->findProducts(p2, "P2", InventoryBill::Match::Code, "01");
    bill->fillLine(p2);
    EXPECT_DOUBLE_EQ(line.asFloat("CBJJ"), 50); // the purchase price as the line's cost
    bill->revalue();
    line.setRecNo(2);
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 0);
}

// With confirmation required the audit moves the out side only and leaves QR "F"; confirming
// books 3 at 36.00 into the in store; the confirmed bill cannot be un-audited; cancelling after
// the goods were sold refuses; cancelled, the un-audit takes back the out side only.
TEST_P(TransferBillTest, ConfirmationPostsTheInSideOnce) {
    TransferNeedsConfirm = true;
    enterAndSave("D1", "01", "02", {{"P3", 3}}, QStringLiteral("零售价"));
    audit(*bill);
    EXPECT_EQ(header("SH") + header("QR"), "TF");
    EXPECT_DOUBLE_EQ(stockRow("01", "P3").KCSL, 7);
    EXPECT_FALSE(stockRow("02", "P3").exists);

    confirm(Step::Confirm);
    StockRow in = stockRow("02", "P3");
    EXPECT_DOUBLE_EQ(in.KCSL, 3);
    EXPECT_NEAR(in.KCJE, 36, 1e-9);
    EXPECT_EQ(header("QR") + header("QRR"), "T" + OperatorName);
    expectTransferRefusal([&] { confirm(Step::Confirm); }, TransferConfirmation::stateChanged());

    ASSERT_TRUE(bill->load("D1"));
    expectTransferRefusal([&] { unaudit(*bill); }, TransferBill::confirmedRefusal());

    exec("update KC_KCDTB set KCSL=1, KCJE=12 where BMBM='02' and SPBM='P3'"); // 2 sold
    expectTransferRefusal([&] { confirm(Step::Cancel); },
                          QStringLiteral("取消确认后，调入部门当前行商品的库存数量(1)将为负数！"));
    exec("update KC_KCDTB set KCSL=3, KCJE=36 where BMBM='02' and SPBM='P3'");
    OperatorName = QStringLiteral("李四");
    confirm(Step::Cancel);
    EXPECT_EQ(header("QR") + header("QRR"), QStringLiteral("F李四"));
    EXPECT_DOUBLE_EQ(stockRow("02", "P3").KCSL, 0);

    ASSERT_TRUE(bill->load("D1"));
    unaudit(*bill);
    EXPECT_DOUBLE_EQ(stockRow("01", "P3").KCSL, 10);
    EXPECT_DOUBLE_EQ(stockRow("02", "P3").KCSL, 0);
    EXPECT_EQ(header("SH") + header("QR"), "FF");
    expectTransferRefusal([&] { confirm(Step::Confirm); }, TransferConfirmation::stateChanged());
}

// The option changing under audited bills: one audited while it was on and still waiting is
// un-audited after it was switched off, reversing the out side only; one whose in side the
// audit posted (option off) is refused while the option is on, and reverses both sides once it
// is off again.
TEST_P(TransferBillTest, TheStoredConfirmationDecidesWhatTheUnauditTakesBack) {
    TransferNeedsConfirm = true;
    enterAndSave("D1", "01", "02", {{"P3", 3}});
    audit(*bill);
    TransferNeedsConfirm = false;
    ASSERT_TRUE(bill->load("D1"));
    unaudit(*bill);
    EXPECT_DOUBLE_EQ(stockRow("01", "P3").KCSL, 10);
    EXPECT_FALSE(stockRow("02", "P3").exists);
    EXPECT_EQ(header("SH") + header("QR"), "FF");

    audit(*bill);
    EXPECT_EQ(header("QR"), "T");
    TransferNeedsConfirm = true;
    ASSERT_TRUE(bill->load("D1"));
    expectTransferRefusal([&] { unaudit(*bill); }, TransferBill::confirmedRefusal());
    TransferNeedsConfirm = false;
    unaudit(*bill);
    EXPECT_DOUBLE_EQ(stockRow("01", "P3").KCSL, 10);
    EXPECT_DOUBLE_EQ(stockRow("02", "P3").KCSL, 0);
}

// Short stock refuses with the side's own subject and changes nothing: the out store at the
// audit, the in store at the un-audit once its goods were sold.
TEST_P(TransferBillTest, ShortStockNamesTheSide) {
    enterAndSave("D1", "01", "02", {{"P3", 12}});
    expectTransferRefusal([&] { audit(*bill); },
                          QStringLiteral("审核通过后，调出仓库当前行商品的库存数量(10)将为负数！"));
    EXPECT_EQ(bill->state(), State::Saved);

    enterAndSave("D2", "01", "02", {{"P3", 4}});
    audit(*bill);
    exec("update KC_KCDTB set KCSL=1 where BMBM='02' and SPBM='P3'");
    expectTransferRefusal([&] { unaudit(*bill); },
                          QStringLiteral("取消审核后，调入仓库当前行商品的库存数量(1)将为负数！"));
    EXPECT_EQ(bill->state(), State::Audited);
}

// A section as in department books to its store on both paths, so a direct audit and a
// confirmation reach the same row; one store on both sides keeps the quantity and moves the
// value by the difference.
TEST_P(TransferBillTest, ASectionBooksToItsStoreOnBothPaths) {
    stock("02", "P3", 5, 40, 8);
    enterAndSave("D1", "02", "0101", {{"P3", 2}});
    audit(*bill);
    EXPECT_DOUBLE_EQ(stockRow("01", "P3").KCSL, 12);
    EXPECT_FALSE(stockRow("0101", "P3").exists);

    TransferNeedsConfirm = true;
    enterAndSave("D2", "02", "0101", {{"P3", 1}});
    audit(*bill);
    confirm(Step::Confirm, "D2");
    EXPECT_DOUBLE_EQ(stockRow("01", "P3").KCSL, 13);
    EXPECT_FALSE(stockRow("0101", "P3").exists);

    TransferNeedsConfirm = false;
    enterAndSave("D3", "0101", "01", {{"P3", 3}}, QStringLiteral("零售价"));
    audit(*bill);
    const StockRow one = stockRow("01", "P3");
    EXPECT_DOUBLE_EQ(one.KCSL, 13);
    // 80, 16 in by D1 and 8 by D2 at cost, then 3 x 12 in for 3 x 8 out.
    EXPECT_NEAR(one.KCJE, 80 + 16 + 8 + 12, 1e-9);
}

// The bulk fills: the out store's stock of a category (again on a second press), a purchase
// receipt at cost with its own amounts or at a price kind, and a replenishment bill at the out
// store's cost; an empty current line is filled first, then lines are appended.
TEST_P(TransferBillTest, BulkFillsAppendLines) {
    exec("update BM_SP set LB='0102' where BM='P3'");
    stock("01", "P1", 2, 150, 75);
    stock("01", "P2", 0, 0, 40);
    bill->setPriceKind(QStringLiteral("零售价"));
    bill->startNew("D1");
    bill->SQL_ZB.setValue("DCBMBM", "01");
    bill->SQL_ZB.setValue("DRBMBM", "02");
    bill->SQL_MX.append();
    EXPECT_EQ(bill->fillFromStock("0102"), 1);
    EXPECT_EQ(bill->SQL_MX.recordCount(), 1);
    EXPECT_EQ(bill->fillFromStock("%"), 2);
    ASSERT_EQ(bill->SQL_MX.recordCount(), 3);
    Dataset& l = bill->SQL_MX;
    auto at = [&l](int r, const char* f) { return l.valueAt(r, QLatin1String(f)).toDouble(); };
    EXPECT_EQ(l.valueAt(1, "SPBM").toString(), "P1");
    EXPECT_DOUBLE_EQ(at(1, "SL"), 2);
    EXPECT_DOUBLE_EQ(at(1, "CBJJ"), 75);
    EXPECT_DOUBLE_EQ(at(1, "DJ"), 160);
    EXPECT_DOUBLE_EQ(at(1, "JE"), 320);
    EXPECT_EQ(l.valueAt(2, "SPBM").toString(), "P3");

    exec("insert into RKD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE) values('R1',1,'P2','镜架',3,42,125)");
    EXPECT_EQ(bill->fillFromReceipt("R1"), 1);
    EXPECT_DOUBLE_EQ(at(3, "CBJJ"), 42);
    EXPECT_DOUBLE_EQ(at(3, "DJ"), 100);
    EXPECT_DOUBLE_EQ(at(3, "JE"), 300);
    bill->setPriceKind(QStringLiteral("成本价"));
    bill->fillFromReceipt("R1");
    EXPECT_DOUBLE_EQ(at(4, "DJ"), 42);
    EXPECT_DOUBLE_EQ(at(4, "JE"), 125); // the receipt's own amount
    bill->transferTotals();
    EXPECT_DOUBLE_EQ(at(4, "DBCE"), -1);

    exec("insert into BHD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE) values('B1',1,'P2','镜架',2,0,0)");
    exec("insert into BHD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE) values('B1',2,'P3','镜布',1,0,0)");
    EXPECT_EQ(bill->fillFromBill(TransferBill::Source::Replenishment, "B1"), 2);
    EXPECT_DOUBLE_EQ(at(5, "CBJJ"), 40);
    EXPECT_DOUBLE_EQ(at(5, "JE"), 80);
    EXPECT_DOUBLE_EQ(at(6, "CBJJ"), 8);
}

// Two workstations confirm the same bill at once: one posts, the other finds it confirmed and
// posts nothing. A confirmation racing the bill's un-audit leaves QR and the in store agreeing,
// whichever wins.
TEST_P(TransferBillTest, ConcurrentConfirmationsPostTheInSideOnce) {
    TransferNeedsConfirm = true;
    const ConnectionParams params = set->params();
    for (int round = 0; round < 4; ++round) {
        const QString no = QStringLiteral("C%1").arg(round);
        enterAndSave(no, "01", "02", {{"P3", 1}});
        audit(*bill);
        const double before = stockRow("02", "P3").KCSL;
        const QStringList errors = runConcurrently(2, [&](int) {
            Connection conn;
            conn.open(params);
            TransferConfirmation::run(conn, no, Step::Confirm, OperatorName, TFormDM::options);
        });
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_EQ(errors.first(), TransferConfirmation::stateChanged());
        EXPECT_DOUBLE_EQ(stockRow("02", "P3").KCSL, before + 1);
        EXPECT_EQ(header("QR", no), "T");
    }

    TransferNeedsConfirm = false; // the un-audit may then run on a bill the other confirms
    for (int round = 0; round < 6; ++round) {
        const QString no = QStringLiteral("U%1").arg(round);
        TransferNeedsConfirm = true;
        enterAndSave(no, "01", "02", {{"P3", 1}});
        audit(*bill);
        TransferNeedsConfirm = false;
        const double in = stockRow("02", "P3").KCSL;
        const double out = stockRow("01", "P3").KCSL;
        const QStringList errors = runConcurrently(2, [&](int s) {
            Connection conn;
            conn.open(params);
            if (s == 0) {
                TransferConfirmation::run(conn, no, Step::Confirm, OperatorName, TFormDM::options);
            } else {
                TransferBill other(conn);
                if (!other.load(no))
                    throw DbError("bill not found");
                other.unaudit();
            }
        });
        EXPECT_LE(errors.size(), 1) << errors.join('\n').toStdString();
        const QString sh = header("SH", no), qr = header("QR", no);
        const double inNow = stockRow("02", "P3").KCSL;
        const double outNow = stockRow("01", "P3").KCSL;
        if (sh == QLatin1String("T")) { // the confirmation came second and was refused
            EXPECT_EQ(qr, "T");
            EXPECT_DOUBLE_EQ(inNow, in + 1);
            EXPECT_DOUBLE_EQ(outNow, out);
        } else { // un-audited, before or after the confirmation: every side taken back
            EXPECT_EQ(qr, "F");
            EXPECT_DOUBLE_EQ(inNow, in);
            EXPECT_DOUBLE_EQ(outNow, out + 1);
        }
    }
}

// The summary: transfers of 3 and 2 of one product give one row of 5 with their sums; a
// product whose transfers cancel out shows empty figures; unaudited bills never count; a bill
// dated on the last day at 15:30 counts; an operator limited to 01 and 02 sees only transfers
// between them; a category and a department take their sub-codes.
TEST_P(TransferBillTest, SummarySumsAuditedTransfersByProduct) {
    department("03", "", "自营");
    stock("01", "P1", 10, 800, 80);
    stock("03", "P3", 10, 80, 8);
    enterAndSave("D1", "01", "02", {{"P3", 3}}, QStringLiteral("零售价"));
    audit(*bill);
    enterAndSave("D2", "0101", "02", {{"P3", 2}});
    audit(*bill);
    enterAndSave("D3", "01", "02", {{"P1", 1}});
    audit(*bill);
    enterAndSave("D4", "01", "02", {{"P1", -1}});
    audit(*bill);
    enterAndSave("D5", "01", "02", {{"P3", 1}}); // not audited
    enterAndSave("D6", "03", "02", {{"P3", 4}});
    audit(*bill);
    exec("update DBD_ZB set RQ=? where ID='D2'", {QDateTime(ServerDate, QTime(15, 30))});

    TransferSummary::Filter f;
    f.from = ServerDate.addDays(-1);
    f.to = ServerDate;
    Dataset table(&db());
    auto summarise = [&] {
        TransferSummary::openTable(db(), table);
        TransferSummary::fillTable(table, TransferSummary::compute(db(), f));
    };
    summarise();
    ASSERT_EQ(table.recordCount(), 3); // P1, P3 and the total
    ASSERT_TRUE(table.locate("SPBM", "P3"));
    EXPECT_DOUBLE_EQ(table.asFloat("DBSL"), 9);
    ASSERT_TRUE(table.locate("SPBM", "P1"));
    EXPECT_TRUE(table.isNull("DBSL"));
    EXPECT_TRUE(table.isNull("DBJE"));
    EXPECT_EQ(table.asString("SPMC"), QStringLiteral("树脂镜片"));
    table.last();
    EXPECT_EQ(table.asString("SPMC"), QStringLiteral("合  计"));
    EXPECT_DOUBLE_EQ(table.asFloat("DBSL"), 9);
    EXPECT_DOUBLE_EQ(table.asFloat("DBJE"), 36 + 16 + 32);
    EXPECT_DOUBLE_EQ(table.asFloat("DBCB"), 24 + 16 + 32);
    EXPECT_DOUBLE_EQ(table.asFloat("DBCE"), 12);
    EXPECT_FALSE(table.hasPendingChanges());

    f.outDepartment = "01"; // 01 and its section 0101
    summarise();
    ASSERT_TRUE(table.locate("SPBM", "P3"));
    EXPECT_DOUBLE_EQ(table.asFloat("DBSL"), 5);
    EXPECT_DOUBLE_EQ(table.asFloat("DBJE"), 52);
    f.outDepartment = "%";
    f.category = "02";
    summarise();
    EXPECT_EQ(table.recordCount(), 1); // the total alone
    f.category = "%";
    f.to = ServerDate.addDays(-1);
    summarise();
    EXPECT_EQ(table.recordCount(), 1);

    f.to = ServerDate;
    LoginName = QStringLiteral("zhang");
    RightsDept = QStringLiteral("'01','02'");
    summarise();
    ASSERT_TRUE(table.locate("SPBM", "P3"));
    EXPECT_DOUBLE_EQ(table.asFloat("DBSL"), 3); // 0101 and 03 are not his
    LoginName = QStringLiteral("admin");
}

INVENTORY_ENGINES(TransferBillTest);

} // namespace
