#include "trade/document/StockPosting.h"
#include "platform/db/TransactionScope.h"
#include "tests/support/Concurrently.h"
#include "tests/trade/TradeFixture.h"

#include <QThread>

namespace {

using StockPostingTest = TradeTest;

// One move in its own transaction, with the login's options.
void post(Connection& conn, const StockMove& move, const QString& action = "审核通过") {
    TransactionScope scope(conn);
    PostStockLine(conn, move, action, TFormDM::options);
    scope.commit();
}

// One posting on a stock row as it stands: (row before or none, direction, qty, amount) ->
// the row after. Covers the first receipt, a posting to exactly 0, a receipt out of a negative
// quantity and a plain issue.
TEST_P(StockPostingTest, RuleOnOneRow) {
    struct Case {
        const char* name;
        bool hasRow;
        double qty0, value0, cost0;
        bool in;
        double qty, amount;
        double qty1, value1, cost1;
    };
    const Case cases[] = {
        {"first receipt creates the row", false, 0, 0, 0, true, 10, 100, 10, 100, 10},
        {"issue to exactly 0 keeps the cost", true, 10, 100, 10, false, 10, 90, 0, 10, 10},
        {"issue leaves the remaining cost", true, 10, 100, 10, false, 4, 40, 6, 60, 10},
        {"receipt into negative stock", true, -5, -50, 9, true, 10, 120, 5, 70, 14},
        {"cost rounded half away from zero", true, 0, 0, 0, true, 3, 10, 3, 10, 3.33},
    };
    AllowNegativeStock = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from KC_KCDTB");
        if (c.hasRow)
            stock("01", "P1", c.qty0, c.value0, c.cost0);
        post(db(), {.store = "01",
                    .product = "P1",
                    .direction = c.in ? StockMove::In : StockMove::Out,
                    .quantity = c.qty,
                    .amount = c.amount});
        const StockRow r = stockRow("01", "P1");
        EXPECT_NEAR(r.KCSL, c.qty1, 1e-9);
        EXPECT_NEAR(r.KCJE, c.value1, 1e-9);
        EXPECT_NEAR(r.CBJJ, c.cost1, 1e-9);
    }
}

TEST_P(StockPostingTest, RefusalsNameTheQuantityBeforeAndChangeNothing) {
    stock("01", "P1", 2.5, 25, 10);
    try {
        post(db(),
             {.store = "01",
              .product = "P1",
              .direction = StockMove::Out,
              .quantity = 3,
              .amount = 30},
             "取消审核");
        FAIL() << "negative stock was allowed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("取消审核后，当前行商品的库存数量(2.5)将为负数！"));
    }
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 2.5, 1e-9);

    // A cost that does not fit the column refuses instead of becoming 0.
    try {
        post(db(), {.store = "02", .product = "P1", .quantity = 0.0001, .amount = 2e6});
        FAIL() << "an overlong cost was stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("[成本均价]的值[20000000000]超出允许范围！"));
    }
    EXPECT_FALSE(stockRow("02", "P1").exists);
}

// The refusal names what the kind moves; the default is the current line's product.
TEST_P(StockPostingTest, TheNegativeStockRefusalNamesTheMovesSubject) {
    stock("01", "P1", 2, 20, 10);
    for (const char* subject : {"", "调出仓库当前行商品", "调入仓库当前行商品",
                                "调入部门当前行商品", "拆零商品", "组装商品"}) {
        SCOPED_TRACE(subject);
        StockMove move{.store = "01",
                       .product = "P1",
                       .direction = StockMove::Out,
                       .quantity = 3,
                       .amount = 30};
        if (*subject)
            move.subject = QString::fromUtf8(subject);
        try {
            post(db(), move);
            FAIL() << "negative stock was allowed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral("审核通过后，") +
                          (*subject ? QString::fromUtf8(subject) : QStringLiteral("当前行商品")) +
                          QStringLiteral("的库存数量(2)将为负数！"));
        }
    }
    const StockRow r = stockRow("01", "P1");
    EXPECT_NEAR(r.KCSL, 2, 1e-9);
    EXPECT_NEAR(r.KCJE, 20, 1e-9);
}

// A value-only move changes KCJE alone: quantity and cost stay whatever KCSL holds, and it is
// never refused for stock, negative stock not allowed.
TEST_P(StockPostingTest, AValueOnlyMoveChangesTheStockValueAlone) {
    struct Case {
        const char* name;
        double qty0, value0, cost0;
        StockMove::Direction direction;
        double amount;
        double value1;
    };
    const Case cases[] = {
        {"a negative residual rises to 0", 0, -2.5, 3, StockMove::In, 2.5, 0},
        {"stock held keeps its cost", 5, 50, 10, StockMove::In, 2.5, 52.5},
        {"negative stock is not refused", -2, -20, 10, StockMove::Out, 5, -25},
    };
    AllowNegativeStock = false;
    // A residual value of an empty row goes to 0 and back (audit, then un-audit).
    stock("01", "P1", 0, 0.37, 4.5);
    for (const auto& [direction, value] :
         {std::pair{StockMove::Out, 0.0}, std::pair{StockMove::In, 0.37}}) {
        post(db(), {.store = "01",
                    .product = "P1",
                    .direction = direction,
                    .amount = 0.37,
                    .measure = StockMove::ValueOnly});
        const StockRow r = stockRow("01", "P1");
        EXPECT_NEAR(r.KCSL, 0, 1e-9);
        EXPECT_NEAR(r.KCJE, value, 1e-9);
        EXPECT_NEAR(r.CBJJ, 4.5, 1e-9);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from KC_KCDTB");
        stock("01", "P1", c.qty0, c.value0, c.cost0);
        post(db(), {.store = "01",
                    .product = "P1",
                    .direction = c.direction,
                    .amount = c.amount,
                    .measure = StockMove::ValueOnly});
        const StockRow r = stockRow("01", "P1");
        EXPECT_NEAR(r.KCSL, c.qty0, 1e-9);
        EXPECT_NEAR(r.KCJE, c.value1, 1e-9);
        EXPECT_NEAR(r.CBJJ, c.cost0, 1e-9);
    }
    // A product new to the store gets its row with the value alone.
    post(db(), {.store = "02", .product = "P2", .amount = 1.5, .measure = StockMove::ValueOnly});
    const StockRow fresh = stockRow("02", "P2");
    EXPECT_TRUE(fresh.exists);
    EXPECT_NEAR(fresh.KCSL, 0, 1e-9);
    EXPECT_NEAR(fresh.KCJE, 1.5, 1e-9);
    EXPECT_NEAR(fresh.CBJJ, 0, 1e-9);
}

// Many moves posted at once store exactly what the same moves posted one after another store:
// more rows than one statement takes, two stores, a product moved several times, value-only
// moves, the kinds' own row columns and accepted negative stock.
TEST_P(StockPostingTest, ManyMovesAtOnceStoreWhatSinglePostingsStore) {
    auto movesInto = [](const QString& first, const QString& second) {
        QList<StockMove> moves;
        for (int i = 0; i < 1400; ++i) {
            StockMove m{.store = i % 3 == 0 ? second : first,
                        .product = QStringLiteral("Q%1").arg(i % 700, 4, 10, QLatin1Char('0')),
                        .direction = i % 5 == 4 ? StockMove::Out : StockMove::In,
                        .quantity = 1.0 + i % 4,
                        .amount = 3.1 * (1 + i % 7)};
            if (i % 11 == 0)
                m.measure = StockMove::ValueOnly;
            if (i % 5 == 4)
                m.negative = StockMove::AcceptNegative;
            if (i % 13 == 0)
                m.rowValues = {{QStringLiteral("DEF1"), QStringLiteral("D%1").arg(i)}};
            moves << m;
        }
        return moves;
    };
    {
        TransactionScope scope(db());
        PostStockLines(db(), movesInto("01", "02"), QStringLiteral("审核通过"), TFormDM::options);
        for (const StockMove& m : movesInto("11", "12"))
            PostStockLine(db(), m, QStringLiteral("审核通过"), TFormDM::options);
        scope.commit();
    }
    const QStringList batched = rowsOf({"select SPBM,KCSL,KCJE,CBJJ,DEF1 from KC_KCDTB where "
                                        "BMBM in ('01','02') order by BMBM,SPBM"});
    EXPECT_EQ(batched.size(), 700 + 467);
    EXPECT_EQ(batched, rowsOf({"select SPBM,KCSL,KCJE,CBJJ,DEF1 from KC_KCDTB where "
                               "BMBM in ('11','12') order by BMBM,SPBM"}));
}

// The first move refused is the one the single postings would refuse, named by its place, with
// the quantity it found; nothing is written.
TEST_P(StockPostingTest, ABatchRefusesAtTheFirstMoveThatWouldFail) {
    stock("01", "P1", 5, 50, 10);
    QList<StockMove> moves;
    for (int i = 0; i < 6; ++i)
        moves << StockMove{.store = "01",
                           .product = i % 2 ? "P1" : "P2",
                           .direction = i % 2 ? StockMove::Out : StockMove::In,
                           .quantity = 2,
                           .amount = 20};
    try {
        TransactionScope scope(db());
        PostStockLines(db(), moves, QStringLiteral("审核通过"), TFormDM::options);
        scope.commit();
        FAIL() << "posted";
    } catch (const StockRefusal& e) {
        EXPECT_EQ(e.move(), 5);
        EXPECT_EQ(e.text(), QStringLiteral("审核通过后，当前行商品的库存数量(1)将为负数！"));
    }
    EXPECT_EQ(rowsOf({"select BMBM,SPBM,KCSL,KCJE from KC_KCDTB order by SPBM"}),
              QStringList({"01|P1|5|50"}));
}

// Eight workstations post the same product, new to the store, at the same moment: every
// posting counts, none is lost to a read made before another's commit.
TEST_P(StockPostingTest, ConcurrentPostingsOfOneProductAddUp) {
    const ConnectionParams params = set->params();
    constexpr int kStations = 8;
    constexpr int kPostings = 10;
    const QStringList errors = runConcurrently(kStations, [&](int station) {
        Connection conn;
        conn.open(params);
        for (int i = 0; i < kPostings; ++i) {
            TransactionScope scope(conn);
            PostStockLine(conn,
                          {.store = "01",
                           .product = "P1",
                           .quantity = 1.0 + station,
                           .amount = 10.5 * (1 + station)},
                          QStringLiteral("审核通过"), TFormDM::options);
            QThread::usleep(300); // hold the row a little while others wait for it
            scope.commit();
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    double qty = 0;
    for (int s = 0; s < kStations; ++s)
        qty += kPostings * (1 + s);
    const StockRow r = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(r.KCSL, qty);
    EXPECT_NEAR(r.KCJE, qty * 10.5, 1e-9);
    EXPECT_NEAR(r.CBJJ, 10.5, 1e-9);
}

// Eight workstations post batches over the same products, all new to the store, at once: rows
// one of them makes while the others were about to make them are posted on what it stored.
TEST_P(StockPostingTest, ConcurrentBatchesOverNewRowsAddUp) {
    const ConnectionParams params = set->params();
    constexpr int kStations = 8;
    const QStringList products = {"N1", "N2", "N3", "N4"};
    const QStringList errors = runConcurrently(kStations, [&](int station) {
        Connection conn;
        conn.open(params);
        QList<StockMove> moves;
        // Each station in its own order, some products twice.
        for (int i = 0; i < 6; ++i)
            moves << StockMove{.store = "02",
                               .product = products.at((station + i) % products.size()),
                               .quantity = 1,
                               .amount = 2.5};
        TransactionScope scope(conn);
        PostStockLines(conn, moves, QStringLiteral("审核通过"), TFormDM::options);
        QThread::usleep(300);
        scope.commit();
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    double total = 0;
    for (const QString& p : products) {
        const StockRow r = stockRow("02", p);
        total += r.KCSL;
        EXPECT_NEAR(r.KCJE, r.KCSL * 2.5, 1e-9) << p.toStdString();
        EXPECT_NEAR(r.CBJJ, 2.5, 1e-9) << p.toStdString();
    }
    EXPECT_DOUBLE_EQ(total, kStations * 6);
}

TRADE_ENGINES(StockPostingTest);

} // namespace
