/*
 * Tests the emptying of ticked tables and the deletion of unused products, on both engines. Each
 * operation is first checked for what it removes and what it spares. It is then run under
 * failEachStatement() with a snapshot of the affected rows, to show that a failure part way
 * changes nothing and that the final run goes through.
 */
#include "maintenance/AccountSetClearing.h"
#include "tests/maintenance/TransferFixture.h"
#include "tests/support/FaultInjection.h"

namespace {

class ClearingTest : public TransferFixtureTest {
protected:
    void addProduct(const char* code, const char* enabled) {
        db().run(QStringLiteral("insert into BM_SP (BM,MC,QY_FLAG) values (?,?,?)"),
                 {QString::fromLatin1(code), QStringLiteral("商品"), QString::fromLatin1(enabled)});
    }
    // The CP prefix keeps products that did not come from addProduct() out of the comparison.
    QStringList products() {
        return rowsOf(db(), {"select BM,QY_FLAG from BM_SP where BM like 'CP%' order by BM"});
    }
};

TEST_P(ClearingTest, EmptiesTheTickedTablesOnly) {
    QList<ListedTable> rows = ticked({QStringLiteral("TT_ALL"), QStringLiteral("TT_PLAIN")});
    rows[1].IsExecute = false;
    QList<int> seen;
    AccountSetClearing::Clear(db(), rows, [&](int p) { seen << p; });
    // Progress counts the unticked row as well: two rows report 1 and 2 although one table is
    // emptied.
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    EXPECT_TRUE(snapshot(QStringLiteral("TT_ALL")).isEmpty());
    EXPECT_EQ(snapshot(QStringLiteral("TT_PLAIN")).size(), kFixtureRows);
}

TEST_P(ClearingTest, AFaultAtAnyStatementLeavesEveryTable) {
    const QList<ListedTable> rows =
        ticked({QStringLiteral("TT_ALL"), QStringLiteral("TT_PLAIN"), QStringLiteral("BM_BM")});
    const int k = failEachStatement(
        db(), [&] { AccountSetClearing::Clear(db(), rows); },
        [&] {
            return snapshot(QStringLiteral("TT_ALL")) + snapshot(QStringLiteral("TT_PLAIN")) +
                   rowsOf(db(), {"select count(*) from BM_BM"});
        });
    // With three tables listed, the floor of 4 keeps the test from passing when hardly any fault
    // was raised.
    EXPECT_GE(k, 4);
    EXPECT_TRUE(snapshot(QStringLiteral("TT_PLAIN")).isEmpty());
}

TEST_P(ClearingTest, DeletesOnlyDisabledProductsNothingRefersTo) {
    addProduct("CP1", "F"); // unreferenced: goes
    addProduct("CP2", "F"); // in one old stock row: stays
    addProduct("CP3", "T"); // enabled: stays
    addProduct("CP4", "F"); // on a document line: stays
    // A stock quantity of 0 still counts as a reference; the row's existence decides, not its
    // amount.
    db().run(QStringLiteral("insert into KC_KCDTB (BMBM,SPBM,KCSL) values ('01','CP2',0)"));
    db().run(QStringLiteral("insert into XSD_MX (ID,XH,SPBM) values ('X1',1,'CP4')"));
    const QString sql = AccountSetClearing::UnusedProductsStatement(db());
    EXPECT_TRUE(
        sql.startsWith(QStringLiteral("delete from BM_SP where QY_FLAG='F' and not exists")));
    EXPECT_TRUE(sql.contains(QStringLiteral("from KC_KCDTB r where r.SPBM=BM_SP.BM")));
    // BM_SP must not be searched for references to itself: each product would find its own row and
    // none would ever be deleted.
    EXPECT_FALSE(sql.contains(QStringLiteral("from BM_SP r")));
    EXPECT_EQ(AccountSetClearing::DeleteUnusedProducts(db()), 1);
    EXPECT_EQ(products(), (QStringList{"CP2|F", "CP3|T", "CP4|F"}));
}

TEST_P(ClearingTest, AFaultAtAnyStatementOfTheProductDeletionDeletesNothing) {
    // Two products, so that a deletion stopped half way would show as one missing row.
    addProduct("CP1", "F");
    addProduct("CP2", "F");
    failEachStatement(
        db(), [&] { AccountSetClearing::DeleteUnusedProducts(db()); }, [&] { return products(); });
    EXPECT_TRUE(products().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ClearingTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace
