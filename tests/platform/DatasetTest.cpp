#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/TransactionScope.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class DatasetTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        db = std::make_unique<ScratchDatabase>(GetParam());
        conn.open(db->params());
        conn.exec(QStringLiteral("create table BM_BM(BM varchar(20) not null, MC varchar(40), "
                                 "LX varchar(10), JE numeric(16,4), RQ %1, primary key(BM))")
                      .arg(conn.dialect().dateTimeType()));
        conn.exec(QStringLiteral("insert into BM_BM values('01','总部','总部',10.5,'2026-12-01 08:00:00')"));
        conn.exec(QStringLiteral("insert into BM_BM values('0101','一店','自营',20,'2026-12-02 09:30:00')"));
        conn.exec(QStringLiteral("insert into BM_BM values('0102','二店','加盟',NULL,NULL)"));
    }

    std::unique_ptr<ScratchDatabase> db;
    Connection conn;
};

TEST_P(DatasetTest, ReadsRowsAndFindsFieldsIgnoringCase)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select BM,MC,LX,JE from BM_BM where BM like ? order by BM"),
            {QStringLiteral("01%")});
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.asString(QStringLiteral("bm")), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(ds.asFloat(QStringLiteral("JE")), 10.5);
    ds.next();
    EXPECT_EQ(ds.asString(QStringLiteral("MC")), QStringLiteral("一店"));
    ds.next();
    EXPECT_TRUE(ds.isNull(QStringLiteral("JE")));
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
}

TEST_P(DatasetTest, FilterLocateAndSort)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.setFilter(QStringLiteral("LX='自营' or (JE > 15 and MC like '%店')"));
    EXPECT_EQ(ds.recordCount(), 1);
    ds.setFilter(QStringLiteral("BM like '01%' and JE is null"));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0102"));
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 3);

    EXPECT_TRUE(ds.locate(QStringLiteral("MC"), QStringLiteral("二店")));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.locate(QStringLiteral("BM;LX"), {QStringLiteral("0101"), QStringLiteral("加盟")}));
    EXPECT_TRUE(ds.locate(QStringLiteral("BM"), QStringLiteral("010"), Dataset::PartialKey));
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0101"));

    ds.setSort(QStringLiteral("BM desc"));
    ds.first();
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0102"));
    EXPECT_THROW(ds.setFilter(QStringLiteral("NOPE='1'")), DbError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("BM = ")), DbError);
}

TEST_P(DatasetTest, BatchUpdateWritesInsertsChangesAndDeletesTogether)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.locate(QStringLiteral("BM"), QStringLiteral("0101"));
    ds.setValue(QStringLiteral("MC"), QStringLiteral("一店(旗舰)"));
    ds.post();
    ds.locate(QStringLiteral("BM"), QStringLiteral("0102"));
    ds.remove();
    ds.append();
    ds.setValue(QStringLiteral("BM"), QStringLiteral("0103"));
    ds.setValue(QStringLiteral("MC"), QStringLiteral("三店's"));
    ds.setValue(QStringLiteral("RQ"), QDateTime(QDate(2026, 12, 21), QTime(10, 0, 0)));
    ds.post();
    EXPECT_EQ(ds.pendingCount(), 3);
    ds.applyUpdates();
    EXPECT_FALSE(ds.hasPendingChanges());

    Dataset check(&conn);
    check.open(QStringLiteral("select BM,MC from BM_BM order by BM"));
    QStringList got;
    for (check.first(); !check.eof(); check.next())
        got << check.asString(QStringLiteral("BM")) + QLatin1Char('=') + check.asString(QStringLiteral("MC"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("01=总部"), QStringLiteral("0101=一店(旗舰)"),
                                QStringLiteral("0103=三店's")}));

    // Saved rows can be changed again.
    ds.locate(QStringLiteral("BM"), QStringLiteral("0103"));
    ds.setValue(QStringLiteral("JE"), 7.25);
    ds.applyUpdates();
    EXPECT_DOUBLE_EQ(conn.scalar(QStringLiteral("select JE from BM_BM where BM='0103'")).toDouble(), 7.25);
}

TEST_P(DatasetTest, RowChangedByAnotherConnectionFailsTheWholeSave)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.first();
    ds.setValue(QStringLiteral("MC"), QStringLiteral("总部A"));
    ds.next();
    ds.setValue(QStringLiteral("LX"), QStringLiteral("加盟"));
    ds.append();
    ds.setValue(QStringLiteral("BM"), QStringLiteral("09"));
    ds.post();

    {
        Connection other;
        other.open(db->params());
        other.exec(QStringLiteral("update BM_BM set JE=99 where BM='0101'"));
    }
    EXPECT_THROW(ds.applyUpdates(), DbError);
    EXPECT_EQ(ds.pendingCount(), 3);
    EXPECT_EQ(conn.scalar(QStringLiteral("select MC from BM_BM where BM='01'")).toString(),
              QStringLiteral("总部"));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 3);
    EXPECT_FALSE(conn.inTransaction());

    // Reloading picks up the other change; the next save works.
    ds.requery();
    ds.locate(QStringLiteral("BM"), QStringLiteral("0101"));
    ds.setValue(QStringLiteral("LX"), QStringLiteral("加盟"));
    ds.applyUpdates();
    EXPECT_EQ(conn.scalar(QStringLiteral("select LX from BM_BM where BM='0101'")).toString(),
              QStringLiteral("加盟"));
}

TEST_P(DatasetTest, DeletedByAnotherConnectionIsReported)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.locate(QStringLiteral("BM"), QStringLiteral("0102"));
    ds.remove();
    conn.exec(QStringLiteral("delete from BM_BM where BM='0102'"));
    EXPECT_THROW(ds.applyUpdates(), DbError);
    EXPECT_TRUE(ds.hasPendingChanges());
}

TEST_P(DatasetTest, CancelRestoresRows)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.setValue(QStringLiteral("MC"), QStringLiteral("x"));
    ds.cancel();
    EXPECT_EQ(ds.asString(QStringLiteral("MC")), QStringLiteral("总部"));
    ds.append();
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
    ds.remove();
    ds.setValue(QStringLiteral("MC"), QStringLiteral("y"));
    ds.post();
    EXPECT_TRUE(ds.hasPendingChanges());
    ds.cancelUpdates();
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(ds.recordCount(), 3);
    ds.first();
    EXPECT_EQ(ds.asString(QStringLiteral("MC")), QStringLiteral("总部"));

    // A decorated look-up copy: accepted in memory, nothing pending, the table untouched.
    ds.setValue(QStringLiteral("MC"), QStringLiteral("    总部"));
    ds.append();
    ds.setValue(QStringLiteral("BM"), QStringLiteral("%"));
    ds.acceptChanges();
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(ds.recordCount(), 4);
    ds.applyUpdates();
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 3);
}

TEST_P(DatasetTest, NestedTransactionRollsBackAsAWhole)
{
    Dataset header(&conn);
    header.open(QStringLiteral("select * from BM_BM order by BM"));
    header.setValue(QStringLiteral("LX"), QStringLiteral("x"));
    header.append();
    header.setValue(QStringLiteral("BM"), QStringLiteral("0103"));
    header.post();
    try {
        TransactionScope outer(conn);
        conn.exec(QStringLiteral("update BM_BM set MC='changed' where BM='01'"));
        header.applyUpdates(); // joins the outer transaction
        header.first();
        header.setValue(QStringLiteral("JE"), 5); // a second write of the same step
        header.applyUpdates();
        conn.exec(QStringLiteral("insert into BM_BM(BM) values('01')")); // duplicate key
        outer.commit();
        FAIL() << "the duplicate key should have failed";
    } catch (const DbError&) {
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.scalar(QStringLiteral("select MC from BM_BM where BM='01'")).toString(),
              QStringLiteral("总部"));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 3);
    // Nothing of the failed step counts as written: the rows are pending again as before it.
    EXPECT_EQ(header.pendingCount(), 2);
    header.applyUpdates();
    EXPECT_EQ(conn.scalar(QStringLiteral("select LX from BM_BM where BM='01'")).toString(),
              QStringLiteral("x"));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 4);
    EXPECT_FALSE(header.hasPendingChanges());
}

TEST_P(DatasetTest, ModelShowsAndEditsRows)
{
    Dataset ds(&conn);
    ds.open(QStringLiteral("select BM,MC,LX from BM_BM order by BM"));
    DatasetModel model(&ds);
    model.setCaption(QStringLiteral("MC"), QStringLiteral("名称"));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("一店"));
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("二店新")));
    EXPECT_TRUE(ds.hasPendingChanges());
    ds.append();
    EXPECT_EQ(model.rowCount(), 4);
    ds.remove();
    EXPECT_EQ(model.rowCount(), 3);
    ds.setFilter(QStringLiteral("LX='总部'"));
    EXPECT_EQ(model.rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatasetTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
