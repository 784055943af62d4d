#include "inventory/MovementSources.h"
#include "tests/inventory/StockLedgerFixture.h"

namespace {

const QDate kMarch1(2026, 3, 1);
const QDate kToday(2026, 3, 14);

// Receipts, sales, a loss, a transfer out, a stock-taking loss and a cost adjustment of P1 in
// store 01 (a receipt before the "from" date carried in), with the running quantity, average
// and value worked out by hand. Sales lose their time of day: the sale of 3 March at 15:00
// stands before the loss of 09:00; the sale of the receipt's instant stands after it.
TEST_P(StockLedgerTest, RunningBalanceOfEveryKindAsWorkedOutByHand) {
    const Fields store = {{"BMBM", "01"}, {"BMMC", "门店01"}, {"JBRMC", "张三"}};
    auto with = [&store](Fields f) {
        for (auto it = store.begin(); it != store.end(); ++it)
            if (!f.contains(it.key()))
                f.insert(it.key(), it.value());
        return f;
    };
    bill("RKD", "R0", "2026-02-20 08:00:00", with({{"DWMC", "明光镜片厂"}}),
         {{{"SL", 2}, {"DJ", 8}, {"JE", 16}}});
    bill("RKD", "R1", "2026-03-02 00:00:00", with({{"DWMC", "明光镜片厂"}, {"ZY", "入库"}}),
         {{{"SL", 10}, {"DJ", 8}, {"JE", 80}}});
    bill("XSD", "S1", "2026-03-02 00:00:00", with({{"DWMC", "顾客甲"}}),
         {{{"SL", 2}, {"CBJJ", 8}, {"XSCB", 16}}});
    bill("BSD", "L1", "2026-03-03 09:00:00", with({}), {{{"SL", 1}, {"DJ", 8}, {"JE", 8}}});
    bill("XSD", "S2", "2026-03-03 15:00:00", with({{"DWMC", "顾客乙"}}),
         {{{"SL", 1}, {"CBJJ", 8}, {"XSCB", 8}}});
    bill("DBD", "T1", "2026-03-04 10:00:00",
         {{"DCBMBM", "01"},
          {"DCBMMC", "门店01"},
          {"DRBMBM", "02"},
          {"DRBMMC", "门店02"},
          {"QR", "T"}},
         {{{"SL", 2}, {"DJ", 9}, {"JE", 18}, {"CBJJ", 8}, {"DBCB", 16}}});
    bill("PDD", "K1", "2026-03-05 10:00:00", with({}), {{{"SL", -1}, {"DJ", 8}, {"JE", -8}}});
    bill("TZD", "A1", "2026-03-06 10:00:00", with({}), {{{"JE", 0.5}}});
    bill("RKD", "R2", "2026-03-07 10:00:00", with({{"DWMC", "明光镜片厂"}}),
         {{{"SL", 3}, {"DJ", 10}, {"JE", 30}}});
    // Not counted: another product, another store, an unaudited bill, a bill after the end.
    bill("RKD", "X1", "2026-03-05 10:00:00", with({}), {{{"SPBM", "P2"}, {"SL", 5}, {"JE", 5}}});
    bill("RKD", "X2", "2026-03-05 10:00:00", {{"BMBM", "03"}}, {{{"SL", 5}, {"JE", 5}}});
    bill("RKD", "X3", "2026-03-05 10:00:00", with({{"SH", "F"}}), {{{"SL", 5}, {"JE", 5}}});
    bill("RKD", "X4", "2026-03-15 00:00:00", with({}), {{{"SL", 5}, {"JE", 5}}});

    const StockLedger::Ledger l = ledger("01", kMarch1, kToday);
    EXPECT_EQ(shown(l), (QStringList{
                            "2|2026-03-02 00:00:00|R1|10|8|80||||12|8|96",
                            "8|2026-03-02 00:00:00|S1||||2|8|16|10|8|80",
                            "8|2026-03-03 00:00:00|S2||||1|8|8|9|8|72",
                            "11|2026-03-03 09:00:00|L1||||1|8|8|8|8|64",
                            "14|2026-03-04 10:00:00|T1||||2|8|16|6|8|48",
                            "10|2026-03-05 10:00:00|K1||||1|8|8|5|8|40",
                            "15|2026-03-06 10:00:00|A1||||||0.5|5|7.9|39.5",
                            "2|2026-03-07 10:00:00|R2|3|10|30||||8|8.69|69.5",
                            "99|2026-03-14 23:59:59||15|8.4|126|7|8.07|56.5|8|8.69|69.5",
                        }));
    EXPECT_EQ(l.rows.size(), 10); // R0 hidden, in the balance
    EXPECT_EQ(l.ledgerFrom, "1899-01-01 00:00:00");
    EXPECT_EQ(l.ledgerTo, "2026-03-14 23:59:59");
    EXPECT_DOUBLE_EQ(l.balanceQty, 8);
    EXPECT_DOUBLE_EQ(l.balanceAmount, 69.5);
    // Types, memos and handlers.
    QStringList memos;
    for (const StockLedger::Row& r : l.rows)
        memos << r.LX + "|" + r.ZY + "|" + r.JBRMC;
    EXPECT_EQ(memos,
              (QStringList{"采购入库单|-明光镜片厂|张三", "采购入库单|入库-明光镜片厂|张三",
                           "销售出库单|-顾客甲|张三", "销售出库单|-顾客乙|张三",
                           "报损单|-门店01|张三", "调拨单|-调出至[门店02]|", "盘点单|-门店01|张三",
                           "库存调整单|-门店01|张三", "采购入库单|-明光镜片厂|张三", "合  计||"}));

    // Store 02 holds the confirmed transfer in at its price.
    EXPECT_EQ(shown(ledger("02", kMarch1, kToday)),
              (QStringList{"6|2026-03-04 10:00:00|T1|2|9|18||||2|9|18",
                           "99|2026-03-14 23:59:59||2|9|18||||2|9|18"}));
}

// A transfer between two stores with every department listed: in at JE and out at DBCB when
// confirmed (the value moves by the difference, the quantity not), only out while unconfirmed;
// the receiving store alone sees it only once confirmed.
TEST_P(StockLedgerTest, TransferSidesByConfirmation) {
    bill("RKD", "R1", "2026-03-02 10:00:00", {{"BMBM", "01"}},
         {{{"SL", 10}, {"DJ", 8}, {"JE", 80}}});
    bill("DBD", "T1", "2026-03-04 10:00:00",
         {{"DCBMBM", "01"},
          {"DCBMMC", "门店01"},
          {"DRBMBM", "02"},
          {"DRBMMC", "门店02"},
          {"QR", "T"}},
         {{{"SL", 2}, {"DJ", 9}, {"JE", 18}, {"CBJJ", 8}, {"DBCB", 16}}});
    EXPECT_EQ(shown(ledger("%", kMarch1, kToday)),
              (QStringList{"2|2026-03-02 10:00:00|R1|10|8|80||||10|8|80",
                           "6|2026-03-04 10:00:00|T1|2|9|18||||12|8.17|98",
                           "14|2026-03-04 10:00:00|T1||||2|8|16|10|8.2|82",
                           "99|2026-03-14 23:59:59||12|8.17|98|2|8|16|10|8.2|82"}));
    exec("update DBD_ZB set QR='F'");
    EXPECT_EQ(shown(ledger("%", kMarch1, kToday)),
              (QStringList{"2|2026-03-02 10:00:00|R1|10|8|80||||10|8|80",
                           "14|2026-03-04 10:00:00|T1||||2|8|16|8|8|64",
                           "99|2026-03-14 23:59:59||10|8|80|2|8|16|8|8|64"}));
    EXPECT_EQ(ledger("02", kMarch1, kToday).rows.size(), 1);
}

// With an audited opening-stock bill dated in the "to" year the ledger starts on 1 January and
// a range from the year before is refused; without one the whole history counts and the range
// is accepted.
TEST_P(StockLedgerTest, OpeningStockYearRule) {
    bill("QCKCD", "O1", "2026-01-01 00:00:00", {{"BMBM", "01"}, {"BMMC", "门店01"}},
         {{{"SL", 5}, {"DJ", 7}, {"JE", 35}}});
    bill("RKD", "R0", "2025-12-20 10:00:00", {{"BMBM", "01"}},
         {{{"SL", 3}, {"DJ", 8}, {"JE", 24}}});
    StockLedger::Ledger l = ledger("01", QDate(2026, 1, 1), kToday);
    EXPECT_EQ(l.ledgerFrom, "2026-01-01 00:00:00");
    EXPECT_EQ(shown(l), (QStringList{"1|2026-01-01 00:00:00|O1|5|7|35||||5|7|35",
                                     "99|2026-03-14 23:59:59||5|7|35||||5|7|35"}));
    EXPECT_EQ(l.rows.first().ZY, "-门店01");
    EXPECT_TRUE(ledger("01", QDate(2025, 12, 1), kToday, "P1", StockLedger::Outcome::CrossesYears)
                    .rows.isEmpty());

    // An opening bill of another year, or one not audited, does not start the ledger.
    exec("update QCKCD_ZB set SH='F'");
    l = ledger("01", QDate(2025, 12, 1), kToday);
    EXPECT_EQ(l.ledgerFrom, "1899-01-01 00:00:00");
    EXPECT_EQ(shown(l), (QStringList{"2|2025-12-20 10:00:00|R0|3|8|24||||3|8|24",
                                     "99|2026-03-14 23:59:59||3|8|24||||3|8|24"}));
    exec("update QCKCD_ZB set SH='T', RQ=?", {"2025-01-01 00:00:00"});
    EXPECT_EQ(ledger("01", QDate(2025, 12, 1), kToday).rows.size(), 3);
}

// The edges of the running balance and the row filter.
TEST_P(StockLedgerTest, EdgesOfTheBalanceAndTheRowFilter) {
    // No movement: the totals row alone, all empty.
    EXPECT_EQ(shown(ledger("01", kMarch1, kToday)),
              QStringList{"99|2026-03-14 23:59:59||||||||||"});

    bill("RKD", "R1", "2026-03-02 10:00:00", {{"BMBM", "01"}},
         {{{"SL", 2}, {"DJ", 5}, {"JE", 10}}});
    bill("XSD", "S1", "2026-03-03 10:00:00", {{"BMBM", "01"}},
         {{{"SL", 2}, {"CBJJ", 5}, {"XSCB", 10}}});
    bill("PDD", "K1", "2026-03-04 10:00:00", {{"BMBM", "0101"}},
         {{{"SL", 0}, {"DJ", 5}, {"JE", 0}}});
    bill("BYD", "Y1", "2026-03-05 10:00:00", {{"BMBM", "01"}},
         {{{"SL", 0.0001}, {"DJ", 10000}, {"JE", 1}}});
    // Back to 0: empty balance cells; a stock-taking line of 0 (of the section) is an out row
    // of zero; 0.0001 has no average.
    EXPECT_EQ(shown(ledger("01", kMarch1, kToday)),
              (QStringList{"2|2026-03-02 10:00:00|R1|2|5|10||||2|5|10",
                           "8|2026-03-03 00:00:00|S1||||2|5|10|||",
                           "10|2026-03-04 10:00:00|K1||||0|5|0|||",
                           "7|2026-03-05 10:00:00|Y1|0.0001|10000|1||||0.0001||1",
                           "99|2026-03-14 23:59:59||2.0001|5.5|11|2|5|10|0.0001||1"}));

    // A "from" date after the "to" date: the totals row alone, with every sum.
    EXPECT_EQ(shown(ledger("01", QDate(2026, 3, 20), kToday)),
              QStringList{"99|2026-03-14 23:59:59||2.0001|5.5|11|2|5|10|0.0001||1"});
    // A "to" date before the movements leaves them out of the ledger.
    EXPECT_EQ(shown(ledger("01", kMarch1, QDate(2026, 3, 2))),
              (QStringList{"2|2026-03-02 10:00:00|R1|2|5|10||||2|5|10",
                           "99|2026-03-02 23:59:59||2|5|10||||2|5|10"}));
}

// A receipt and a sale of the same instant: the receipt first; among equal sources the bill
// number decides. Split and assembly bills count their header product and their lines.
TEST_P(StockLedgerTest, OrderOfOneInstantAndTheHeaderOnlySources) {
    product("P9", "镜片套装", 10);
    const Fields dept = {{"BMBM", "01"}, {"BMMC", "门店01"}};
    bill("XSD", "S2", "2026-03-02 00:00:00", dept, {{{"SL", 1}, {"CBJJ", 8}, {"XSCB", 8}}});
    bill("XSD", "S1", "2026-03-02 00:00:00", dept, {{{"SL", 1}, {"CBJJ", 8}, {"XSCB", 8}}});
    bill("RKD", "R1", "2026-03-02 00:00:00", dept, {{{"SL", 4}, {"DJ", 8}, {"JE", 32}}});
    // P1 split from the pack P9 (in), P9 assembled from P1 (P1 out), P1 split into P9 (out).
    Fields split = dept;
    split.insert("SPBM", "P9");
    split.insert("SL", 1);
    split.insert("JE", 10);
    bill("CLD", "C1", "2026-03-03 10:00:00", split, {{{"SL", 2}, {"DJ", 5}, {"JE", 10}}});
    Fields assembly = dept;
    assembly.insert("SPBM", "P9");
    assembly.insert("SL", 1);
    assembly.insert("JE", 16);
    bill("ASS", "Z1", "2026-03-04 10:00:00", assembly, {{{"SL", 2}, {"DJ", 8}, {"JE", 16}}});
    Fields apart = dept;
    apart.insert("SPBM", "P1");
    apart.insert("SL", 1);
    apart.insert("DJ", 8);
    apart.insert("JE", 8);
    bill("CLD", "C2", "2026-03-05 10:00:00", apart, {{{"SPBM", "P9"}, {"SL", 1}, {"JE", 8}}});
    bill("ASS", "Z2", "2026-03-06 10:00:00",
         {{"BMBM", "01"}, {"SPBM", "P1"}, {"SL", 1}, {"DJ", 9}, {"JE", 9}},
         {{{"SPBM", "P9"}, {"SL", 1}, {"JE", 9}}});
    EXPECT_EQ(shown(ledger("01", kMarch1, kToday)),
              (QStringList{"2|2026-03-02 00:00:00|R1|4|8|32||||4|8|32",
                           "8|2026-03-02 00:00:00|S1||||1|8|8|3|8|24",
                           "8|2026-03-02 00:00:00|S2||||1|8|8|2|8|16",
                           "3|2026-03-03 10:00:00|C1|2|5|10||||4|6.5|26",
                           "13|2026-03-04 10:00:00|Z1||||2|8|16|2|5|10",
                           "12|2026-03-05 10:00:00|C2||||1|8|8|1|2|2",
                           "4|2026-03-06 10:00:00|Z2|1|9|9||||2|5.5|11",
                           "99|2026-03-14 23:59:59||7|7.29|51|5|8|40|2|5.5|11"}));
}

// The grouped form of a source, as the in/out summary and the movement report read it: sums
// per product within the category, department prefix and dates bound, stock-taking gains and
// losses apart, the receiving side of a transfer with or without its confirmation.
TEST_P(StockLedgerTest, GroupedSourcesSumPerProduct) {
    exec("update BM_SP set LB='02' where BM='P2'");
    bill("PDD", "K1", "2026-03-04 10:00:00", {{"BMBM", "0101"}},
         {{{"SL", 2}, {"JE", 20}},
          {{"SL", -3}, {"JE", -30}},
          {{"SPBM", "P2"}, {"SL", -1}, {"JE", -5}}});
    bill("PDD", "K2", "2026-03-05 10:00:00", {{"BMBM", "02"}}, {{{"SL", -7}, {"JE", -70}}});
    bill("DBD", "T1", "2026-03-04 10:00:00", {{"DCBMBM", "02"}, {"DRBMBM", "01"}, {"QR", "F"}},
         {{{"SL", 2}, {"JE", 18}, {"DBCB", 16}}});
    bill("TZD", "A1", "2026-03-06 10:00:00", {{"BMBM", "01"}}, {{{"JE", 12.5}}});
    auto sums = [this](int sort, const QString& category, MovementSources::Lines lines,
                       bool confirmed = true) {
        MovementSources::Conditions c;
        c.from = "2026-03-01 00:00:00";
        c.to = "2026-03-14 23:59:59";
        c.departments = MovementSources::Departments::startingWith("01");
        c.confirmedTransfersOnly = confirmed;
        const MovementSources::Statement st =
            MovementSources::ProductSums(*MovementSources::BySort(sort), c, category, lines);
        QStringList out;
        db().query(st.sql + " order by S.BM", st.binds, [&out](QSqlQuery& q) {
            while (q.next())
                out << q.value(0).toString() + "|" + cell(q.value(6)) + "|" + cell(q.value(7));
        });
        return out;
    };
    using L = MovementSources::Lines;
    EXPECT_EQ(sums(10, "%", L::Losses), (QStringList{"P1|-3|-30", "P2|-1|-5"}));
    EXPECT_EQ(sums(10, "01", L::Losses), QStringList{"P1|-3|-30"});
    EXPECT_EQ(sums(10, "", L::Gains), QStringList{"P1|2|20"});
    EXPECT_EQ(sums(10, "%", L::All), (QStringList{"P1|-1|-10", "P2|-1|-5"}));
    EXPECT_TRUE(sums(6, "%", L::All).isEmpty());
    EXPECT_EQ(sums(6, "%", L::All, false), QStringList{"P1|2|18"});
    EXPECT_EQ(sums(15, "%", L::All), QStringList{"P1|0|12.5"});
    // A pattern character in a code is a character.
    MovementSources::Conditions c;
    c.from = "2026-03-01 00:00:00";
    c.to = "2026-03-14 23:59:59";
    c.departments = MovementSources::Departments::startingWith("0_");
    const MovementSources::Statement st =
        MovementSources::ProductRows(*MovementSources::BySort(10), c, "P1");
    EXPECT_FALSE(db().scalar(st.sql, st.binds).isValid());
    c.departments = MovementSources::Departments::exactly({"02"});
    EXPECT_TRUE(
        db().scalar(MovementSources::ProductRows(*MovementSources::BySort(10), c, "P1").sql,
                    MovementSources::ProductRows(*MovementSources::BySort(10), c, "P1").binds)
            .isValid());
    c.departments = MovementSources::Departments::exactly({});
    const MovementSources::Statement none =
        MovementSources::ProductRows(*MovementSources::BySort(10), c, "P1");
    EXPECT_FALSE(db().scalar(none.sql, none.binds).isValid());
}

INVENTORY_ENGINES(StockLedgerTest);

} // namespace
