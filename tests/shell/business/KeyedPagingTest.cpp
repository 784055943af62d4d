#include "platform/db/Dataset.h"
#include "shell/business/BLL_1.h"
#include "shell/business/ListCount.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class KeyedPagingTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    void TearDown() override { set.reset(); }
    Connection& db() { return set->db(); }
    // Members P001..Pn (kind 3), every other one with a supplier between them.
    void partners(int n) {
        for (int i = 1; i <= n; ++i) {
            db().exec("insert into BM_WLDW(BM,MC,DWLX) values(?,?,3)",
                      {QStringLiteral("P%1").arg(i * 2, 3, 10, QLatin1Char('0')), "M"});
            db().exec("insert into BM_WLDW(BM,MC,DWLX) values(?,?,1)",
                      {QStringLiteral("P%1").arg(i * 2 + 1, 3, 10, QLatin1Char('0')), "S"});
        }
    }
    static QString code(int member) {
        return QStringLiteral("P%1").arg(member * 2, 3, 10, QLatin1Char('0'));
    }
    QStringList page(const PageStart& start, int pageNo = 1) {
        Dataset rows(&db());
        OpenPageAt(rows, "BM_WLDW", "BM", "*", "DWLX=?", 10, pageNo, start, {3});
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString("BM");
        return out;
    }
    static QStringList members(int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << code(i);
        return out;
    }
    // A count that runs for minutes unless it is stopped.
    static QString endlessCount() {
        return QStringLiteral("with recursive N(I) as (select 1 union all select I+1 from N "
                              "where I<2000000000) select count(*) from N");
    }

    std::unique_ptr<TestAccountSet> set;
};

// Every start reads its page by the key index, in key order, with the condition's values
// bound before the key's; only a typed page number counts its way there.
TEST_P(KeyedPagingTest, EveryStartReadsItsPageInKeyOrder) {
    partners(45);
    const struct {
        PageStart start;
        int pageNo;
        QStringList rows;
    } cases[] = {
        {PageStart::number(), 1, members(1, 10)},
        {PageStart::number(), 3, members(21, 30)}, // typed
        {PageStart::at(code(21)), 3, members(21, 30)},
        {PageStart::after(code(20)), 3, members(21, 30)},
        {PageStart::after(code(40)), 5, members(41, 45)},
        {PageStart::after(code(45)), 6, {}},
        {PageStart::before(code(31)), 3, members(21, 30)},
        {PageStart::before(code(5)), 1, members(1, 4)},
        {PageStart::last(5), 5, members(41, 45)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page(c.start, c.pageNo), c.rows) << int(c.start.kind) << " " << c.pageNo;
}

// Paging by key holds while rows come and go: the next page starts after the last row shown,
// the prior one ends before the first, whatever was added or removed before them.
TEST_P(KeyedPagingTest, AddedAndRemovedRowsNeitherRepeatNorHideARow) {
    partners(30);
    const QStringList first = page(PageStart::number());
    db().exec("insert into BM_WLDW(BM,MC,DWLX) values('P000','M',3)");
    db().exec("delete from BM_WLDW where BM=?", {code(11)});
    EXPECT_EQ(page(PageStart::after(first.last()), 2), members(12, 21));
    EXPECT_EQ(page(PageStart::before(code(12)), 1), members(1, 10));
}

// The count runs on a connection of its own and comes back from the event loop; the same rows
// keep it, a short or empty page is its own count.
TEST_P(KeyedPagingTest, TheCountComesLaterFromItsOwnConnectionAndIsKept) {
    partners(25);
    int arrived = 0;
    QStringList failures;
    ListCount count([&] { ++arrived; }, [&](const QString& e) { failures << e; });
    const QString sql = PagedCountStatement("BM_WLDW", "DWLX=?");
    // The list's own connection could not count now.
    db().failAtStatement(1);
    count.pageRead(db(), sql, {3}, 10, 1, 10);
    EXPECT_EQ(count.records(), -1);
    EXPECT_EQ(count.pages(), -1);
    EXPECT_TRUE(count.counting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived > 0; }, 10000));
    db().failAtStatement(0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(' ').toStdString();
    EXPECT_EQ(count.records(), 25);
    EXPECT_EQ(count.pages(), 3);

    // Paging on through the same rows keeps the count; other values count again.
    db().exec("insert into BM_WLDW(BM,MC,DWLX) values('P999','M',3)");
    count.pageRead(db(), sql, {3}, 10, 2, 10);
    EXPECT_FALSE(count.counting());
    EXPECT_EQ(count.records(), 25);
    count.pageRead(db(), sql, {1}, 10, 1, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived > 1; }, 10000));
    EXPECT_EQ(count.records(), 25);
    // A short page and an empty one count themselves.
    count.pageRead(db(), sql + " and BM<'P010'", {3}, 10, 1, 4);
    EXPECT_EQ(count.records(), 4);
    count.pageRead(db(), sql + " and BM<'P000'", {3}, 10, 1, 0);
    EXPECT_EQ(count.records(), 0);
    // Inside an open transaction only the list's connection sees its rows: counted there.
    db().begin();
    db().exec("insert into BM_WLDW(BM,MC,DWLX) values('P998','M',3)");
    count.pageRead(db(), sql, {3}, 10, 1, 10);
    EXPECT_EQ(count.records(), 27);
    db().rollback();
    // A count that cannot be read says why and is read again by the next page.
    count.pageRead(db(), "select count(*) from NO_SUCH_TABLE", {}, 10, 1, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 10000));
    EXPECT_EQ(count.records(), -1);
    EXPECT_EQ(arrived, 2);
}

// A count still running when the list goes (or when the list asks another) is stopped: the
// list closes at once and nothing comes back to it.
TEST_P(KeyedPagingTest, ACountStillRunningIsStoppedWhenTheListGoesOrCountsAgain) {
    partners(12);
    int arrived = 0;
    auto count = std::make_unique<ListCount>([&] { ++arrived; }, nullptr);
    count->pageRead(db(), endlessCount(), {}, 10, 1, 10);
    ASSERT_TRUE(count->counting());
    QTest::qWait(300); // the statement runs
    // Another count replaces it at once.
    count->pageRead(db(), PagedCountStatement("BM_WLDW", "DWLX=?"), {3}, 10, 1, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived > 0; }, 10000));
    EXPECT_EQ(count->records(), 12);

    count->pageRead(db(), endlessCount(), {}, 10, 1, 10);
    QTest::qWait(300);
    QElapsedTimer closing;
    closing.start();
    count.reset();
    EXPECT_LT(closing.elapsed(), 5000);
    QTest::qWait(100);
    EXPECT_EQ(arrived, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeyedPagingTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
