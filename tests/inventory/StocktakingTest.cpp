#include "inventory/StockBill.h"
#include "platform/office/SheetReader.h"
#include "tests/inventory/StocktakingFixture.h"
#include "tests/support/Concurrently.h"

namespace {

using StocktakingSheetTest = StocktakingTest;
using StocktakingBillTest = StocktakingTest;

// The product a text finds into the sheet, as the window enters it; false when none is found.
bool enter(StocktakingSheet& sheet, const QString& text, InventoryBill::Match mode) {
    Dataset rows;
    sheet.findProducts(rows, text, mode);
    if (rows.isEmpty())
        return false;
    sheet.fillRow(rows, mode);
    return true;
}

// Scans add to the product's row, a pick fills the current row without counting, the shelf
// code is the store's own before the product's, and the save stores the rows numbered 1..n
// without the row that holds no product.
TEST_P(StocktakingSheetTest, ScansCountPicksFillAndTheSaveNumbersTheRows) {
    StocktakingSheet sheet(db());
    sheet.open("01");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(enter(sheet, "6901", InventoryBill::Match::Barcode));
    ASSERT_EQ(sheet.SQL_FB.recordCount(), 1);
    EXPECT_DOUBLE_EQ(sheet.SQL_FB.asFloat("SPSL"), 3);
    EXPECT_EQ(sheet.SQL_FB.asString("HWBH"), "H9") << "the store's own shelf code";

    sheet.SQL_FB.append();
    sheet.SQL_FB.post();
    sheet.SQL_FB.append();
    ASSERT_TRUE(enter(sheet, "E", InventoryBill::Match::Code));
    EXPECT_TRUE(sheet.SQL_FB.isNull("SPSL")) << "a pick counts nothing";
    EXPECT_EQ(sheet.SQL_FB.asString("HWBH"), "H2") << "the product's shelf code";
    sheet.SQL_FB.setValue("SPSL", 4);
    sheet.SQL_FB.post();
    EXPECT_FALSE(enter(sheet, "6904", InventoryBill::Match::Barcode))
        << "a disabled product is not found by a scan";
    ASSERT_TRUE(enter(sheet, "6905", InventoryBill::Match::Barcode));
    EXPECT_EQ(sheet.SQL_FB.recNo(), 3) << "the scanned product's row becomes current";

    sheet.save();
    EXPECT_EQ(sheetRows(), (QStringList{"A/3/H9", "E/5/H2"}));
    EXPECT_EQ(sheet.SQL_FB.recordCount(), 2);
    EXPECT_FALSE(sheet.SQL_FB.hasPendingChanges());
    EXPECT_EQ(scalar("select count(*) from PDD_FB where BMBM<>'01'").toInt(), 0);

    // Clearing is pending until the save.
    sheet.clear();
    EXPECT_EQ(sheetRows().size(), 2);
    sheet.save();
    EXPECT_TRUE(sheetRows().isEmpty());
}

// The terminal's workbook: every row to the last one is read, gaps and rows without barcode
// skipped; empty, text and 0 counts are 1, a negative stays; a disabled product's barcode is
// imported; a barcode written as a number is found by its digits; the rows replace the sheet.
TEST_P(StocktakingSheetTest, TheTerminalWorkbookReplacesTheSheetRowByRow) {
    exec("update BM_SP set TM='6901234567890' where BM='C'");
    storeSheet({{"B", 9}});
    StocktakingSheet sheet(db());
    sheet.open("01");
    const QString book = terminalBook({{"6901", QVariant()},
                                       {"6902", "abc"},
                                       {QVariant(), 3.0},
                                       {"6905", 0.0},
                                       {QVariant(), QVariant()},
                                       {"6904", -2.0},
                                       {6901234567890.0, 2.5},
                                       {"6901", 4.0}},
                                      "Sheet1");
    const Sheet rows = readFirstSheet(book, {.keepEmptyRows = true, .preferredSheet = "Sheet1"});
    EXPECT_EQ(sheet.importTerminal(rows), QString());
    EXPECT_EQ(sheet.SQL_FB.recordCount(), 6);
    EXPECT_EQ(sheet.SQL_FB.recNo(), 1);
    EXPECT_EQ(sheetRows(), QStringList{"B/9/"}) << "nothing stored before the save";
    EXPECT_EQ(sheet.SQL_FB.valueAt(4, "SPTM").toString(), "6901234567890");
    sheet.save();
    EXPECT_EQ(sheetRows(), (QStringList{"A/1/H9", "B/1/", "E/1/H2", "D/-2/", "C/2.5/", "A/4/H9"}));
}

// An unknown barcode at the fifth data row refuses the whole workbook: the sheet shown stays
// as it was, and so does the stored one.
TEST_P(StocktakingSheetTest, AnUnknownBarcodeLeavesTheSheetAsItWas) {
    storeSheet({{"B", 9}});
    StocktakingSheet sheet(db());
    sheet.open("01");
    sheet.SQL_FB.append();
    sheet.SQL_FB.setValue("SPBM", "A");
    sheet.SQL_FB.setValue("SPSL", 2);
    sheet.SQL_FB.post();
    const QString book = terminalBook(
        {{"6901", 1.0}, {"6902", 1.0}, {"6903", 1.0}, {"6905", 1.0}, {"7777", 1.0}, {"6901", 1.0}},
        "盘点");
    EXPECT_EQ(sheet.importTerminal(
                  readFirstSheet(book, {.keepEmptyRows = true, .preferredSheet = "Sheet1"})),
              "7777");
    ASSERT_EQ(sheet.SQL_FB.recordCount(), 2);
    EXPECT_EQ(sheet.SQL_FB.valueAt(1, "SPBM").toString(), "A");
    EXPECT_TRUE(sheet.SQL_FB.hasPendingChanges());
    EXPECT_EQ(sheetRows(), QStringList{"B/9/"});
}

TEST(StocktakingSheetCells, BarcodesAndCountsAsTheTerminalWritesThem) {
    EXPECT_EQ(StocktakingSheet::barcodeText(6901234567890.0), "6901234567890");
    EXPECT_EQ(StocktakingSheet::barcodeText(QVariant(12.5)), "12.5");
    EXPECT_EQ(StocktakingSheet::barcodeText(QStringLiteral(" 0012 ")), "0012");
    EXPECT_EQ(StocktakingSheet::barcodeText(QVariant()), "");
    EXPECT_DOUBLE_EQ(StocktakingSheet::countOf(QVariant()), 1);
    EXPECT_DOUBLE_EQ(StocktakingSheet::countOf(QStringLiteral("x")), 1);
    EXPECT_DOUBLE_EQ(StocktakingSheet::countOf(0.0), 1);
    EXPECT_DOUBLE_EQ(StocktakingSheet::countOf(-2.0), -2);
    EXPECT_DOUBLE_EQ(StocktakingSheet::countOf(QStringLiteral("3")), 3);
}

// Two counters on one store's sheet save in turn: every row either added is stored once,
// numbered 1..n together; an edit or a deletion of a row the other changed meanwhile is
// refused and changes nothing, and the refused window keeps its rows.
TEST_P(StocktakingSheetTest, TwoWindowsOnOneSheetLoseNothing) {
    storeSheet({{"A", 1}, {"B", 2}});
    Connection other;
    other.open(set->params());
    StocktakingSheet first(db()), second(other);
    first.open("01");
    second.open("01");
    auto add = [](StocktakingSheet& s, const char* code, double count) {
        s.SQL_FB.append();
        s.SQL_FB.setValue("SPBM", code);
        s.SQL_FB.setValue("SPSL", count);
        s.SQL_FB.post();
    };
    add(first, "C", 3);
    add(second, "E", 5);
    first.save();
    second.save();
    EXPECT_EQ(sheetRows(), (QStringList{"A/1/", "B/2/", "E/5/", "C/3/"}));
    EXPECT_EQ(second.SQL_FB.recordCount(), 4) << "the window shows what is stored";

    // The second window changes A; the first, which read A before, edits it too: refused.
    second.SQL_FB.first();
    second.SQL_FB.setValue("SPSL", 7);
    second.SQL_FB.post();
    second.save();
    first.SQL_FB.first();
    first.SQL_FB.setValue("SPSL", 9);
    first.SQL_FB.post();
    add(first, "D", 1);
    const QStringList stored = sheetRows();
    try {
        first.save();
        ADD_FAILURE() << "the edit of a changed row was saved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), StocktakingSheet::conflictText("A"));
    }
    EXPECT_EQ(sheetRows(), stored);
    EXPECT_EQ(first.SQL_FB.recordCount(), 4) << "the refused window keeps its rows";
    EXPECT_DOUBLE_EQ(first.SQL_FB.valueAt(0, "SPSL").toDouble(), 9);

    // Deleting a row the other changed is refused the same way; rows the other left alone may
    // be deleted and edited.
    first.open("01");
    second.SQL_FB.setRecNo(2);
    second.SQL_FB.setValue("SPSL", 8);
    second.SQL_FB.post();
    second.save();
    first.SQL_FB.setRecNo(2);
    first.SQL_FB.remove();
    EXPECT_THROW(first.save(), DbError);
    first.open("01");
    first.SQL_FB.setRecNo(3);
    first.SQL_FB.remove();
    first.SQL_FB.setRecNo(3);
    first.SQL_FB.setValue("SPSL", 6);
    first.SQL_FB.post();
    first.save();
    EXPECT_EQ(sheetRows(), (QStringList{"A/7/", "B/8/", "C/6/"}));
}

// Four counters save their rows of one store's sheet at the same moment: every row is stored
// once, numbered 1..n.
TEST_P(StocktakingSheetTest, SavesAtTheSameMomentKeepEveryRow) {
    storeSheet({{"A", 1}});
    const ConnectionParams params = set->params();
    constexpr int kCounters = 4, kRows = 25;
    const QStringList errors = runConcurrently(kCounters, [&](int s) {
        Connection conn;
        conn.open(params);
        StocktakingSheet sheet(conn);
        sheet.open("01");
        for (int i = 0; i < kRows; ++i) {
            sheet.SQL_FB.append();
            sheet.SQL_FB.setValue("SPBM", "B");
            sheet.SQL_FB.setValue("SPSL", s * 100 + i);
            sheet.SQL_FB.post();
        }
        sheet.save();
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QStringList rows = sheetRows();
    ASSERT_EQ(rows.size(), 1 + kCounters * kRows);
    for (int s = 0; s < kCounters; ++s)
        for (int i = 0; i < kRows; ++i)
            EXPECT_EQ(rows.count(QStringLiteral("B/%1/").arg(s * 100 + i)), 1) << s << " " << i;
}

// Failing any statement of a sheet save leaves PDD_FB as it was and the rows pending; the save
// then goes through.
TEST_P(StocktakingSheetTest, EveryFailedStatementOfASaveChangesNothing) {
    storeSheet({{"A", 1}, {"B", 2}});
    storeSheet({{"A", 5}}, "02");
    StocktakingSheet sheet(db());
    sheet.open("01");
    sheet.SQL_FB.first();
    sheet.SQL_FB.setValue("SPSL", 4);
    sheet.SQL_FB.post();
    sheet.SQL_FB.last();
    sheet.SQL_FB.remove();
    sheet.SQL_FB.append();
    sheet.SQL_FB.setValue("SPBM", "C");
    sheet.SQL_FB.setValue("SPSL", 3);
    sheet.SQL_FB.post();
    const int k = failEachStatement(
        db(), [&] { sheet.save(); },
        [&] { return rowsOf({"select BMBM,XH,SPBM,SPSL from PDD_FB order by BMBM,XH"}); },
        [&](int n, const QString&) {
            ASSERT_EQ(sheet.SQL_FB.recordCount(), 2) << n;
            ASSERT_TRUE(sheet.SQL_FB.hasPendingChanges()) << n;
        });
    EXPECT_GT(k, 3);
    EXPECT_EQ(sheetRows(), (QStringList{"A/4/", "C/3/"}));
    EXPECT_EQ(sheetRows("02"), QStringList{"A/5/"});
}

// The generation from the sheet: A counted 7 (on two rows) against 10, B 5 against 5, C 2
// without stock row: lines A -3 at the store's cost and C +2 at 0 without book quantity; the
// audit moves A 10 -> 7 and its value down by 12.00, and brings C in at value 0.
TEST_P(StocktakingBillTest, TheSheetGivesTheDifferencesAndTheAuditBooksThem) {
    storeSheet({{"A", 3}, {"B", 5}, {"C", 2}, {"A", 4}});
    StocktakingBill bill(db());
    bill.readPriceColumn();
    EXPECT_EQ(bill.priceColumn(), "CBJJ");
    startBill(bill, "PD1");
    EXPECT_EQ(bill.generateFromSheet("01"), 2);
    EXPECT_EQ(lines(bill.SQL_MX), (QStringList{"A/10/7/-3/4/-12/T", "C//2/2/0/0/T"}));
    bill.sumIntoHeader();
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("ZSL"), -1);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("ZJE"), -12);
    EXPECT_EQ(bill.keepSelectedLines(), 2);
    bill.save();
    bill.audit();
    const StockRow a = stockRow("01", "A");
    EXPECT_DOUBLE_EQ(a.KCSL, 7);
    EXPECT_DOUBLE_EQ(a.KCJE, 28);
    EXPECT_DOUBLE_EQ(a.CBJJ, 4);
    const StockRow c = stockRow("01", "C");
    EXPECT_TRUE(c.exists);
    EXPECT_DOUBLE_EQ(c.KCSL, 2);
    EXPECT_DOUBLE_EQ(c.KCJE, 0);
    EXPECT_DOUBLE_EQ(stockRow("01", "B").KCSL, 5);
    bill.unaudit();
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 10);
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCJE, 40);
    EXPECT_DOUBLE_EQ(stockRow("01", "C").KCSL, 0);

    // A sheet that agrees with the book gives no line; a sale price kind values the lines.
    exec("delete from PDD_FB");
    storeSheet({{"A", 10}, {"B", 5}});
    StocktakingBill same(db());
    startBill(same, "PD2");
    EXPECT_EQ(same.generateFromSheet("01"), 0);
    exec("update GG_XTBL set DJ_PDD=?", {QStringLiteral("零售价")});
    exec("delete from PDD_FB");
    storeSheet({{"A", 12}});
    StocktakingBill retail(db());
    retail.readPriceColumn();
    startBill(retail, "PD3");
    EXPECT_EQ(retail.generateFromSheet("01"), 1);
    EXPECT_EQ(lines(retail.SQL_MX), QStringList{"A/10/12/2/120/240/T"});
}

// A sale between the generation and the audit: with the re-check the audit refuses with the
// book quantity the row now holds and changes nothing; without it the difference is posted on
// the new quantity.
TEST_P(StocktakingBillTest, TheAuditRechecksTheBookQuantityUnderTheLock) {
    storeSheet({{"A", 7}, {"B", 6}});
    StocktakingBill bill(db());
    startBill(bill, "PD1");
    ASSERT_EQ(bill.generateFromSheet("01"), 2);
    bill.keepSelectedLines();
    bill.save();
    exec("update KC_KCDTB set KCSL=9,KCJE=36 where BMBM='01' and SPBM='A'");
    expectRefusal(
        "PDD", [&] { bill.audit(); }, StocktakingBill::bookChangedText(9));
    try {
        bill.audit();
    } catch (const LineRefusal& e) {
        EXPECT_EQ(e.line(), 1); // the line the window makes current
    }
    EXPECT_EQ(StocktakingBill::bookChangedText(9),
              QStringLiteral("当前行商品的[帐面数量]发生变化，其值(即当前库存数量)为9。\r\r"
                             "建议在该盘点单中取消选择该商品或重新生成盘点单。"));
    bill.recheckBookQuantity = false;
    bill.audit();
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 6);
    EXPECT_DOUBLE_EQ(stockRow("01", "B").KCSL, 6);
}

// The generation from book stock: each stock row counted as booked and unselected, zero and
// negative rows only with "含负库存商品", by category and shelf (the store's own first); a
// typed count selects its line, and only selected lines count.
TEST_P(StocktakingBillTest, TheBookStockGivesUnselectedLinesToCount) {
    StocktakingBill bill(db());
    startBill(bill, "PD1");
    EXPECT_EQ(bill.generateFromStock("01", {}), 2);
    EXPECT_EQ(lines(bill.SQL_MX), (QStringList{"A/10/10//4//F", "B/5/5//5//F"}));
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "HWBH").toString(), "H9");
    EXPECT_EQ(bill.generateFromStock("01", {.withNegative = true}), 4);
    EXPECT_EQ(bill.SQL_MX.valueAt(3, "SPBM").toString(), "E");
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "SPBM").toString(), "P1") << "category 01 first";
    EXPECT_EQ(bill.generateFromStock("01", {.category = "03", .withNegative = true}), 1);
    EXPECT_EQ(bill.generateFromStock("01", {.shelf = "H9"}), 1);
    EXPECT_EQ(bill.generateFromStock("01", {.shelf = "H1"}), 1) << "the product's shelf code";
    EXPECT_EQ(bill.generateFromStock("01", {.category = "%", .shelf = "H2"}), 0);

    bill.generateFromStock("01", {});
    bill.SQL_MX.setRecNo(2);
    bill.SQL_MX.setValue("SPSL", 3);
    bill.countChanged();
    bill.SQL_MX.post();
    EXPECT_EQ(lines(bill.SQL_MX).at(1), "B/5/3/-2/5/-10/T");
    EXPECT_DOUBLE_EQ(bill.selectedSums().amount, -10);
    bill.selectAll(true);
    EXPECT_DOUBLE_EQ(bill.selectedSums().quantity, -2);
    bill.selectAll(false);
    EXPECT_DOUBLE_EQ(bill.selectedSums().amount, 0);
    bill.SQL_MX.setRecNo(2);
    bill.SQL_MX.setValue("FLAG", "T");
    bill.SQL_MX.post();
    EXPECT_EQ(bill.keepSelectedLines(), 1);
    EXPECT_EQ(bill.SQL_MX.asInteger("XH"), 1);
}

// Product entry: the line takes the book quantity as count and the store's cost as value; a
// product without stock row enters without book quantity at value 0.
TEST_P(StocktakingBillTest, AnEnteredProductIsCountedAsBooked) {
    StocktakingBill bill(db());
    startBill(bill, "PD1");
    Dataset rows;
    bill.findProducts(rows, "6901", InventoryBill::Match::Typed, "01");
    ASSERT_EQ(rows.recordCount(), 1);
    bill.SQL_MX.append();
    bill.fillFromProduct(rows, "01");
    bill.SQL_MX.post();
    bill.findProducts(rows, "C", InventoryBill::Match::Code, "01");
    bill.SQL_MX.append();
    bill.fillFromProduct(rows, "01");
    bill.SQL_MX.post();
    EXPECT_EQ(lines(bill.SQL_MX), (QStringList{"A/10/10//4/0/T", "C////0/0/T"}));
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "HWBH").toString(), "H9");
}

// The missed-count list: the store's stocked products (any quantity) that the stored sheet or
// the stored bill lacks, by category and the product's own shelf code.
TEST_P(StocktakingBillTest, TheMissedCountListShowsStockedProductsNotCounted) {
    storeSheet({{"A", 7}, {"B", 5}});
    storeSheet({{"E", 1}}, "02");
    Dataset rows;
    auto codes = [&rows] {
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.valueAt(r, "BM").toString();
        return out;
    };
    MissedProducts(db(), rows, true, "01", {}, "%", {});
    EXPECT_EQ(codes(), (QStringList{"P1", "E"})) << "E at 0 is missed, P1 below 0 too";
    EXPECT_DOUBLE_EQ(rows.valueAt(1, "KCSL").toDouble(), 0);
    MissedProducts(db(), rows, true, "01", {}, "03", {});
    EXPECT_EQ(codes(), QStringList{"E"});
    MissedProducts(db(), rows, true, "01", {}, "%", "H9");
    EXPECT_TRUE(codes().isEmpty()) << "the store's own shelf codes are not consulted";

    StocktakingBill bill(db());
    startBill(bill, "PD1");
    bill.generateFromStock("01", {});
    bill.save();
    MissedProducts(db(), rows, false, "01", "PD1", "%", {});
    EXPECT_EQ(codes(), (QStringList{"P1", "E"}));
}

// For every k, failing the k-th statement of the audit, then of the un-audit, leaves lines and
// stock rows as they were; the step then goes through.
TEST_P(StocktakingBillTest, EveryFailedStatementOfAuditAndUnauditChangesNothing) {
    storeSheet({{"A", 7}, {"C", 2}, {"E", 3}});
    StocktakingBill bill(db());
    startBill(bill, "PD1");
    ASSERT_EQ(bill.generateFromSheet("01"), 3);
    bill.keepSelectedLines();
    bill.save();
    for (const bool audit : {true, false}) {
        const int k = failEachStatement(
            db(), [&] { audit ? bill.audit() : bill.unaudit(); },
            [&] { return stockTables("PDD"); },
            [&](int n, const QString&) { ASSERT_EQ(bill.isAudited(), !audit) << n; });
        EXPECT_GT(k, 6);
        EXPECT_EQ(bill.isAudited(), audit);
    }
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 10);
}

// An audit and a loss bill of the same product on two workstations at once: whichever comes
// first, the count is never booked over a book quantity it did not see.
TEST_P(StocktakingBillTest, AConcurrentPostingIsSeenByTheRecheck) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        exec("delete from PDD_FB");
        exec("update KC_KCDTB set KCSL=10,KCJE=40,CBJJ=4 where BMBM='01' and SPBM='A'");
        storeSheet({{"A", 7}});
        const QString count = QStringLiteral("PC%1").arg(round);
        const QString loss = QStringLiteral("BS%1").arg(round);
        {
            StocktakingBill bill(db());
            startBill(bill, count);
            ASSERT_EQ(bill.generateFromSheet("01"), 1);
            bill.keepSelectedLines();
            bill.save();
            StockBill out(StockBill::Kind::Loss, db());
            fillStock(out, loss, "01", {{"A", 1, 4}});
            out.save();
        }
        const ConnectionParams params = set->params();
        QString refusal;
        const QStringList errors = runConcurrently(2, [&](int s) {
            Connection conn;
            conn.open(params);
            if (s == 0) {
                StocktakingBill bill(conn);
                bill.load(count);
                try {
                    bill.audit();
                } catch (const DbError& e) {
                    refusal = e.text();
                }
            } else {
                StockBill out(StockBill::Kind::Loss, conn);
                out.load(loss);
                out.audit();
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const double held = stockRow("01", "A").KCSL;
        if (refusal.isEmpty())
            EXPECT_DOUBLE_EQ(held, 6);
        else {
            EXPECT_EQ(refusal, StocktakingBill::bookChangedText(9));
            EXPECT_DOUBLE_EQ(held, 9);
        }
    }
}

STOCKTAKING_ENGINES(StocktakingSheetTest);
STOCKTAKING_ENGINES(StocktakingBillTest);

} // namespace
