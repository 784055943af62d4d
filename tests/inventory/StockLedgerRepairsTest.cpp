#include "inventory/StockBill.h"
#include "tests/inventory/StockLedgerFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/FaultInjection.h"

namespace {

using StockLedgerRepairsTest = StockLedgerTest;

const QDate kToday(2026, 3, 14);
using Fields = QVariantMap;

// One bill per kind that can take a new cost, each with two lines of P1 and one of P2, its
// header totals, and store 01 holding 10 of P1 at 100.
struct Case {
    const char* kind;
    Fields header;
    QList<Fields> lines;
    double cost;
    QStringList lineAfter;   // the P1 lines' changed columns after, "a|b|c"
    QString headerAfter;     // the header's changed columns after
    double stockValueChange; // of store 01's P1 row
};

QList<Case> cases() {
    return {
        // The sales line of the issue: SL 2, XSCB 20.00, N = 9.
        {"XSD",
         {{"BMBM", "01"}, {"ZCB", 45}, {"ZML", 30}},
         {{{"SL", 2}, {"CBJJ", 10}, {"XSCB", 20}, {"XSML", 10}},
          {{"SPBM", "P2"}, {"SL", 1}, {"CBJJ", 5}, {"XSCB", 5}, {"XSML", 5}},
          {{"SL", 1}, {"CBJJ", 10}, {"XSCB", 10}, {"XSML", 8}}},
         9,
         {"9|18|12", "9|9|9"},
         "42|33",
         3},
        // A return of a section posts to its store.
        {"XTD",
         {{"BMBM", "0101"}, {"ZCB", 20}, {"ZML", 4}},
         {{{"SL", 2}, {"CBJJ", 10}, {"XSCB", 20}, {"XSML", 4}}},
         7.555,
         {"7.555|15.11|8.89"},
         "15.11|8.89",
         -4.89},
        // The sending row only; the receiving one keeps what it received.
        {"DBD",
         {{"DCBMBM", "01"}, {"DRBMBM", "02"}, {"QR", "T"}, {"ZCB", 30}, {"ZCE", 6}},
         {{{"SL", 3}, {"DJ", 12}, {"JE", 36}, {"CBJJ", 10}, {"DBCB", 30}, {"DBCE", 6}}},
         11,
         {"11|33|3"},
         "33|3",
         -3},
        // The loss line of the issue: SL 3, JE 30.00 at N = 12.
        {"BSD",
         {{"BMBM", "01"}, {"ZJE", 30}},
         {{{"SL", 3}, {"DJ", 10}, {"JE", 30}}},
         12,
         {"12|36"},
         "36",
         -6},
        {"BYD",
         {{"BMBM", "01"}, {"ZJE", 30}},
         {{{"SL", 3}, {"DJ", 10}, {"JE", 30}}},
         12,
         {"12|36"},
         "36",
         6},
        // A stock-taking loss: its value falls further, the stock's with it.
        {"PDD",
         {{"BMBM", "01"}, {"ZJE", -30}},
         {{{"SL", -3}, {"DJ", 10}, {"JE", -30}}},
         12,
         {"12|-36"},
         "-36",
         -6},
        {"QCKCD",
         {{"BMBM", "01"}, {"ZJE", 30}},
         {{{"SL", 3}, {"DJ", 10}, {"JE", 30}}},
         8,
         {"8|24"},
         "24",
         -6},
    };
}

QString lineColumns(const QString& kind) {
    if (kind == "XSD" || kind == "XTD")
        return "CBJJ,XSCB,XSML";
    if (kind == "DBD")
        return "CBJJ,DBCB,DBCE";
    return "DJ,JE";
}
QString headerColumns(const QString& kind) {
    if (kind == "XSD" || kind == "XTD")
        return "ZCB,ZML";
    if (kind == "DBD")
        return "ZCB,ZCE";
    return "ZJE";
}

// Each kind's line, header and stock row change as worked out by hand; the other product's
// line, the quantity and the receiving store stay; the cost follows the posting rule.
TEST_P(StockLedgerRepairsTest, ReallocationOfEveryKind) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.kind);
        exec("delete from KC_KCDTB");
        stock("01", "P1", 10, 100, 10);
        stock("02", "P1", 3, 36, 12);
        bill(c.kind, "B1", "2026-03-10 10:00:00", c.header, c.lines);
        const QString kind = QLatin1String(c.kind);
        const QStringList before = rowsOf({"select * from KC_KCDTB where SPBM='P2'"});
        const double d =
            StockLedger::ReallocateCost(db(), kind, "B1", "P1", c.cost, TFormDM::options);
        EXPECT_NEAR(
            d, -c.stockValueChange * (kind == "XSD" || kind == "BSD" || kind == "DBD" ? -1 : 1),
            1e-9);
        QStringList lines;
        Dataset q(&db());
        q.open("select " + lineColumns(kind) + " from " + kind + "_MX where SPBM='P1' order by XH");
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList v;
            for (int f = 0; f < q.fieldCount(); ++f)
                v << cell(q.valueAt(r, f));
            lines << v.join('|');
        }
        EXPECT_EQ(lines, c.lineAfter);
        q.open("select " + headerColumns(kind) + " from " + kind + "_ZB");
        QStringList h;
        for (int f = 0; f < q.fieldCount(); ++f)
            h << cell(q.value(f));
        EXPECT_EQ(h.join('|'), c.headerAfter);
        const StockRow row = stockRow("01", "P1");
        EXPECT_DOUBLE_EQ(row.KCSL, 10);
        EXPECT_NEAR(row.KCJE, 100 + c.stockValueChange, 1e-9);
        EXPECT_NEAR(row.CBJJ, DecimalRounding::roundHalfAway(row.KCJE / 10, 2), 1e-9);
        EXPECT_NEAR(stockRow("02", "P1").KCJE, 36, 1e-9);
        EXPECT_EQ(rowsOf({"select * from KC_KCDTB where SPBM='P2'"}), before);
        if (kind == "XSD") {
            EXPECT_EQ(cell(scalar("select XSCB from XSD_MX where SPBM='P2'")), "5");
        }
    }
}

// Refused inside the transaction as well as before it: a booked bill, one no longer audited,
// a kind the ledger cannot re-cost; nothing changes.
TEST_P(StockLedgerRepairsTest, ReallocationRefusals) {
    stock("01", "P1", 10, 100, 10);
    bill("XSD", "S1", "2026-03-10 10:00:00", {{"BMBM", "01"}, {"PZH", "记-1"}},
         {{{"SL", 2}, {"XSCB", 20}}});
    bill("BSD", "L1", "2026-03-10 10:00:00", {{"BMBM", "01"}, {"SH", "F"}},
         {{{"SL", 2}, {"JE", 20}}});
    for (const auto& [kind, no, text] :
         {std::tuple{"XSD", "S1", StockLedger::kBooked},
          {"BSD", "L1", StockLedger::kNotAudited},
          {"RKD", "S1", StockLedger::kNotReallocatable},
          std::tuple{"BSD", "NONE", QStringLiteral("该单已被删除！")}}) {
        EXPECT_EQ(StockLedger::ReallocationRefusal(db(), kind, no), text);
        const QStringList before = reallocationTables();
        try {
            StockLedger::ReallocateCost(db(), kind, no, "P1", 9, TFormDM::options);
            ADD_FAILURE() << kind;
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), text);
        }
        EXPECT_EQ(reallocationTables(), before);
    }
    // The opening-stock bill has no voucher: never booked.
    bill("QCKCD", "O1", "2026-01-01 00:00:00", {{"BMBM", "01"}}, {{{"SL", 1}, {"JE", 10}}});
    EXPECT_EQ(StockLedger::ReallocationRefusal(db(), "QCKCD", "O1"), "");
    for (const char* caption :
         {"采购入库单", "拆零单", "组装单", "库存调整单", "采购退货单", "合  计", ""})
        EXPECT_EQ(StockLedger::ReallocatableKind(QString::fromUtf8(caption)), "") << caption;
    EXPECT_EQ(StockLedger::ReallocatableKind("期初库存单"), "QCKCD");
    EXPECT_EQ(StockLedger::kNotReallocatable,
              "[重摊成本]仅适用于销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单！");
}

// "更新库存" writes the ledger's balance over a wrong stock row, a missing row is made, a
// balance of 0.0001 or less keeps the cost; refused for all departments, for a store with
// stores below it, and for a summary not ending today.
TEST_P(StockLedgerRepairsTest, UpdateStockWritesTheBalance) {
    ServerDate = kToday;
    stock("01", "P1", 99, 5, 0.05);
    bill("RKD", "R1", "2026-03-02 10:00:00", {{"BMBM", "01"}}, {{{"SL", 3}, {"JE", 25}}});
    bill("BYD", "Y1", "2026-03-02 10:00:00", {{"BMBM", "0101"}}, {{{"SL", 1}, {"JE", 5}}});
    StockLedger::Ledger l = ledger("01", QDate(2026, 3, 1), kToday);
    EXPECT_EQ(StockLedger::UpdateStockRefusal(db(), l, kToday), "");
    // A receipt audited after the summary counts: the balance is read again under the lock.
    bill("RKD", "R2", "2026-03-14 11:00:00", {{"BMBM", "01"}}, {{{"SL", 2}, {"JE", 10}}});
    const auto [q, v] = StockLedger::UpdateStock(db(), l, kToday, TFormDM::options);
    EXPECT_DOUBLE_EQ(q, 6);
    EXPECT_DOUBLE_EQ(v, 40);
    StockRow r = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(r.KCSL, 6);
    EXPECT_DOUBLE_EQ(r.KCJE, 40);
    EXPECT_DOUBLE_EQ(r.CBJJ, 6.67);

    // A row made when missing; a balance of 0.0001 keeps the cost.
    bill("BSD", "L1", "2026-03-02 10:00:00", {{"BMBM", "02"}},
         {{{"SPBM", "P2"}, {"SL", 0}, {"JE", 3}}});
    l = ledger("02", QDate(2026, 3, 1), kToday, "P2");
    StockLedger::UpdateStock(db(), l, kToday, TFormDM::options);
    r = stockRow("02", "P2");
    EXPECT_TRUE(r.exists);
    EXPECT_DOUBLE_EQ(r.KCSL, 0);
    EXPECT_DOUBLE_EQ(r.KCJE, -3);
    EXPECT_DOUBLE_EQ(r.CBJJ, 0);

    const QStringList before = stockTables("RKD");
    auto refused = [&](const StockLedger::Ledger& led, const QString& text) {
        EXPECT_EQ(StockLedger::UpdateStockRefusal(db(), led, kToday), text);
        try {
            StockLedger::UpdateStock(db(), led, kToday, TFormDM::options);
            ADD_FAILURE() << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), text);
        }
        EXPECT_EQ(stockTables("RKD"), before);
    };
    refused(ledger("%", QDate(2026, 3, 1), kToday), StockLedger::kChooseDepartment);
    refused(ledger("01", QDate(2026, 3, 1), QDate(2026, 3, 13)), StockLedger::kEndToday);
    department("0102", "01", "自营");
    refused(ledger("01", QDate(2026, 3, 1), kToday), StockLedger::kHasSubDepartments);
}

// For every k, failing the k-th statement of a re-allocation of each kind, and of the update,
// leaves headers, lines and stock rows exactly as they were; then the step runs through.
TEST_P(StockLedgerRepairsTest, EveryFailedStatementChangesNothing) {
    ServerDate = kToday;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.kind);
        exec("delete from KC_KCDTB");
        stock("01", "P1", 10, 100, 10);
        bill(c.kind, "F1", "2026-03-10 10:00:00", c.header, c.lines);
        const int k = failEachStatement(
            db(),
            [&] {
                StockLedger::ReallocateCost(db(), QLatin1String(c.kind), "F1", "P1", c.cost,
                                            TFormDM::options);
            },
            [&] { return reallocationTables(); });
        EXPECT_GT(k, 5);
        EXPECT_NEAR(stockRow("01", "P1").KCJE, 100 + c.stockValueChange, 1e-9);
    }
    exec("delete from KC_KCDTB");
    stock("01", "P1", 1, 1, 1);
    const StockLedger::Ledger l = ledger("01", QDate(2026, 3, 1), kToday);
    const int k = failEachStatement(
        db(), [&] { StockLedger::UpdateStock(db(), l, kToday, TFormDM::options); },
        [&] {
            return rowsOf({"select BMBM,SPBM,KCSL,KCJE,CBJJ from KC_KCDTB order by BMBM,SPBM"});
        });
    EXPECT_GT(k, 15);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, l.balanceQty);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCJE, l.balanceAmount);
}

// A re-allocation racing an un-audit of the same loss bill: whichever wins, the stock row
// equals what the bill's audited lines put there (the un-audit takes back the new amounts, or
// the re-allocation is refused).
TEST_P(StockLedgerRepairsTest, ReallocationRacingAnUnaudit) {
    constexpr int kRounds = 6;
    stock("01", "P1", 100, 1000, 10);
    const ConnectionParams params = set->params();
    int refused = 0, reallocatedFirst = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString no = QStringLiteral("L%1").arg(round);
        {
            StockBill bill(StockBill::Kind::Loss, db());
            fillStock(bill, no, "01", {{"P1", 3, 30}});
            bill.save();
            audit(bill);
        }
        const double before = stockRow("01", "P1").KCJE;
        bool reallocated = false;
        const QStringList errors = runConcurrently(2, [&](int s) {
            Connection conn;
            conn.open(params);
            if (s == 0) {
                try {
                    StockLedger::ReallocateCost(conn, "BSD", no, "P1", 12 + round,
                                                TFormDM::options);
                    reallocated = true;
                } catch (const DbError& e) {
                    if (e.text() != StockLedger::kNotAudited)
                        throw;
                }
            } else {
                StockBill bill(StockBill::Kind::Loss, conn);
                if (!bill.load(no))
                    throw DbError("bill not found");
                bill.unaudit();
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        reallocated ? ++reallocatedFirst : ++refused;
        EXPECT_EQ(scalar("select SH from BSD_ZB where ID=?", {no}).toString(), "F");
        // Un-audited: the row is back where it was before the audit, whichever ran first.
        EXPECT_NEAR(stockRow("01", "P1").KCJE, before + 30, 1e-9) << round;
        EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 100);
        if (reallocated) {
            EXPECT_NEAR(number("select JE from BSD_MX where ID=?", {no}), 3 * (12 + round), 1e-9);
        }
        // Audited again, the row holds exactly what the stored lines take out.
        StockBill bill(StockBill::Kind::Loss, db());
        ASSERT_TRUE(bill.load(no));
        audit(bill);
        const double je = number("select JE from BSD_MX where ID=?", {no});
        EXPECT_NEAR(stockRow("01", "P1").KCJE, before + 30 - je, 1e-9) << round;
        unaudit(bill);
    }
    EXPECT_EQ(refused + reallocatedFirst, kRounds);
}

INVENTORY_ENGINES(StockLedgerRepairsTest);

} // namespace
