#include "platform/db/TransactionScope.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Debug builds stop at a transaction scope that ends while an inner one is still open: the
// outer commit would otherwise end only the inner step and leave the transaction open.
TEST(DebugChecksDeathTest, AScopeEndingBeforeItsInnerOneStopsADebugBuild) {
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "the check is made in debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDatabase db(Engine::Sqlite);
    Connection conn;
    conn.open(db.params());
    {
        // In order, nothing stops.
        TransactionScope outer(conn);
        {
            TransactionScope inner(conn);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_DEATH(
        {
            auto outer = std::make_unique<TransactionScope>(conn);
            auto inner = std::make_unique<TransactionScope>(conn);
            outer->commit();
        },
        "transactionDepth");
#endif
}

} // namespace
