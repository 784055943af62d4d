#include "trade/document/StockPosting.h"
#include "platform/db/TransactionScope.h"
#include "tests/support/Concurrently.h"
#include "tests/trade/TradeFixture.h"

#include <QThread>

namespace {

using StockPostingTest = TradeTest;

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
        {
            TransactionScope scope(db());
            PostStockLine(db(), "01", "P1", c.qty, c.amount, c.in, QStringLiteral("审核通过"));
            scope.commit();
        }
        const StockRow r = stockRow("01", "P1");
        EXPECT_NEAR(r.KCSL, c.qty1, 1e-9);
        EXPECT_NEAR(r.KCJE, c.value1, 1e-9);
        EXPECT_NEAR(r.CBJJ, c.cost1, 1e-9);
    }
}

TEST_P(StockPostingTest, RefusalsNameTheQuantityBeforeAndChangeNothing) {
    stock("01", "P1", 2.5, 25, 10);
    try {
        TransactionScope scope(db());
        PostStockLine(db(), "01", "P1", 3, 30, false, QStringLiteral("取消审核"));
        scope.commit();
        FAIL() << "negative stock was allowed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("取消审核后，当前行商品的库存数量(2.5)将为负数！"));
    }
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 2.5, 1e-9);

    // A cost that does not fit the column refuses instead of becoming 0.
    try {
        TransactionScope scope(db());
        PostStockLine(db(), "02", "P1", 0.0001, 2e6, true, QStringLiteral("审核通过"));
        scope.commit();
        FAIL() << "an overlong cost was stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("[成本均价]的值[20000000000]超出允许范围！"));
    }
    EXPECT_FALSE(stockRow("02", "P1").exists);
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
            PostStockLine(conn, "01", "P1", 1 + station, 10.5 * (1 + station), true,
                          QStringLiteral("审核通过"));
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

TRADE_ENGINES(StockPostingTest);

} // namespace
