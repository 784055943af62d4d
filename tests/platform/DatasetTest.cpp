#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/TransactionScope.h"
#include "tests/support/TestEnv.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

class DatasetTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        db = std::make_unique<ScratchDatabase>(GetParam());
        conn.open(db->params());
        conn.exec(QStringLiteral("create table BM_BM(BM varchar(20) not null, MC varchar(40), "
                                 "LX varchar(10), JE numeric(16,4), RQ %1, primary key(BM))")
                      .arg(conn.dialect().dateTimeType()));
        conn.exec(QStringLiteral(
            "insert into BM_BM values('01','总部','总部',10.5,'2026-12-01 08:00:00')"));
        conn.exec(QStringLiteral(
            "insert into BM_BM values('0101','一店','自营',20,'2026-12-02 09:30:00')"));
        conn.exec(QStringLiteral("insert into BM_BM values('0102','二店','加盟',NULL,NULL)"));
    }

    std::unique_ptr<ScratchDatabase> db;
    Connection conn;
};

TEST_P(DatasetTest, ReadsRowsAndFindsFieldsIgnoringCase) {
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

TEST_P(DatasetTest, FilterLocateAndSort) {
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
    EXPECT_FALSE(
        ds.locate(QStringLiteral("BM;LX"), {QStringLiteral("0101"), QStringLiteral("加盟")}));
    EXPECT_TRUE(ds.locate(QStringLiteral("BM"), QStringLiteral("010"), Dataset::PartialKey));
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0101"));

    ds.setSort(QStringLiteral("BM desc"));
    ds.first();
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0102"));
    EXPECT_THROW(ds.setFilter(QStringLiteral("NOPE='1'")), DbError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("BM = ")), DbError);
}

// Codes of the visible rows in their order.
QStringList codes(Dataset& ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.asString(QStringLiteral("BM"));
    return out;
}

TEST_P(DatasetTest, FilterGrammar) {
    conn.exec(
        QStringLiteral("insert into BM_BM values('A1','O''Neil','',-3,'2026-12-02 09:30:00')"));
    conn.exec(QStringLiteral("insert into BM_BM values('A2','',NULL,0,'2026-12-03 00:00:00')"));
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    const struct {
        const char* filter;
        QStringList rows;
    } cases[] = {
        // every comparison, numbers and texts; nulls match no comparison
        {"BM = '0101'", {"0101"}},
        {"BM <> '0101'", {"01", "0102", "A1", "A2"}},
        {"BM != '0101'", {"01", "0102", "A1", "A2"}},
        {"JE < 10.5", {"A1", "A2"}},
        {"JE <= 10.5", {"01", "A1", "A2"}},
        {"JE > 10.5", {"0101"}},
        {"JE >= 10.5", {"01", "0101"}},
        {"JE = 20", {"0101"}},
        {"JE > -1", {"01", "0101", "A2"}},
        {"JE < .5", {"A1", "A2"}},
        {"BM < '0101'", {"01"}},
        // empty values and nulls
        {"MC = ''", {"A2"}},
        {"LX = ''", {"A1"}},
        {"LX is null", {"A2"}},
        {"JE is null", {"0102"}},
        {"JE is not null", {"01", "0101", "A1", "A2"}},
        {"JE = null", {"0102"}},
        {"JE <> null", {"01", "0101", "A1", "A2"}},
        // wildcards
        {"MC like '%店'", {"0101", "0102"}},
        {"MC like '_店'", {"0101", "0102"}},
        {"BM like '01__'", {"0101", "0102"}},
        {"BM like '01%'", {"01", "0101", "0102"}},
        {"MC like '%'", {"01", "0101", "0102", "A1", "A2"}},
        {"MC not like '%店'", {"01", "A1", "A2"}},
        // quotes: doubled inside, either kind around
        {"MC = 'O''Neil'", {"A1"}},
        {"MC = \"O'Neil\"", {"A1"}},
        {"MC like '%''%'", {"A1"}},
        // and binds tighter than or; brackets; not
        {"LX = '自营' or LX = '加盟' and JE > 100", {"0101"}},
        {"(LX = '自营' or LX = '加盟') and JE > 100", {}},
        // not is the complement: a row whose field is null is not "总部" either
        {"not LX = '总部'", {"0101", "0102", "A1", "A2"}},
        {"not (BM like '01%' or JE < 0)", {"A2"}},
        {"((BM = '01'))", {"01"}},
        {"[BM] = '01'", {"01"}},
        // dates compare as the shared text forms on both engines
        {"RQ >= '2026-12-02'", {"0101", "A1", "A2"}},
        {"RQ = '2026-12-02 09:30:00'", {"0101", "A1"}},
        {"RQ < '2026-12-02 09:30:00'", {"01"}},
        {"RQ like '2026-12-02 09%'", {"0101", "A1"}},
        // letter case: keywords and field names ignore it, and so does like
        {"bm = '01' OR Bm = 'A1'", {"01", "A1"}},
        {"MC LIKE 'o''n%' AND NOT JE IS NULL", {"A1"}},
        {"mc like 'O''NEIL'", {"A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ds.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(codes(ds), c.rows);
        EXPECT_EQ(ds.recordCount(), c.rows.size());
    }

    const char* malformed[] = {"NOPE = '1'", "BM = ",         "BM = 'x",    "(BM = '01'",
                               "BM ~ 1",     "BM = '01' and", "BM is 1",    "[BM = '1'",
                               "BM '01'",    "= '01'",        "BM = '01')", "BM like 1 1"};
    ds.setFilter(QStringLiteral("BM = '01'"));
    for (const char* f : malformed) {
        SCOPED_TRACE(f);
        EXPECT_THROW(ds.setFilter(QString::fromUtf8(f)), DbError);
        // A refused filter leaves the one in force.
        EXPECT_EQ(codes(ds), QStringList{QStringLiteral("01")});
    }
    ds.setFilter(QStringLiteral("  "));
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_P(DatasetTest, FilterIsFoundAgainWhenReopenedOnAnotherStatement) {
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.setFilter(QStringLiteral("MC = '一店'"));
    ASSERT_EQ(ds.recordCount(), 1);

    // MC is the first column here, the second before.
    ds.open(QStringLiteral("select MC, BM from BM_BM order by BM"));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0101"));
    ds.requery();
    EXPECT_EQ(ds.recordCount(), 1);

    // A statement without the field cannot take the filter: the open says so.
    EXPECT_THROW(ds.open(QStringLiteral("select BM from BM_BM")), DbError);
    EXPECT_FALSE(ds.isOpen());
    ds.clearFilter();
    ds.open(QStringLiteral("select BM from BM_BM"));
    EXPECT_EQ(ds.recordCount(), 3);

    // Set while closed: the text is checked now, the fields at the open.
    ds.close();
    EXPECT_THROW(ds.setFilter(QStringLiteral("LX = ")), DbError);
    ds.setFilter(QStringLiteral("LX = '加盟'"));
    ds.open(QStringLiteral("select LX, BM from BM_BM"));
    EXPECT_EQ(codes(ds), QStringList{QStringLiteral("0102")});
}

TEST_P(DatasetTest, FilterScopePutsBackTheEarlierFilter) {
    Dataset shared(&conn);
    shared.open(QStringLiteral("select * from BM_BM order by BM"));
    shared.setFilter(QStringLiteral("BM like '01%'"));

    // A look-up that fails inside the scope does not leave its filter behind.
    EXPECT_THROW(
        {
            FilterScope scope(shared, QStringLiteral("LX = '自营'"));
            EXPECT_EQ(shared.recordCount(), 1);
            shared.value(QStringLiteral("NOPE"));
        },
        DbError);
    EXPECT_EQ(shared.filter(), QStringLiteral("BM like '01%'"));
    EXPECT_EQ(shared.recordCount(), 3);

    {
        FilterScope outer(shared, QStringLiteral("JE > 15"));
        {
            FilterScope inner(shared, QStringLiteral("JE is null"));
            EXPECT_EQ(codes(shared), QStringList{QStringLiteral("0102")});
        }
        EXPECT_EQ(codes(shared), QStringList{QStringLiteral("0101")});
        // Closed and reopened on another statement meanwhile.
        shared.open(QStringLiteral("select BM, JE from BM_BM"));
        EXPECT_EQ(codes(shared), QStringList{QStringLiteral("0101")});
    }
    EXPECT_EQ(shared.recordCount(), 3);

    // A filter the dataset refuses changes nothing.
    EXPECT_THROW(FilterScope(shared, QStringLiteral("NOPE = 1")), DbError);
    EXPECT_EQ(shared.filter(), QStringLiteral("BM like '01%'"));

    // The earlier filter no longer fits once the dataset reads other columns: none is left.
    {
        FilterScope scope(shared, QString());
        shared.open(QStringLiteral("select MC from BM_BM"));
    }
    EXPECT_TRUE(shared.filter().isEmpty());
    EXPECT_EQ(shared.recordCount(), 3);

    // The dataset may go before the scope.
    auto gone = std::make_unique<Dataset>(&conn);
    gone->open(QStringLiteral("select * from BM_BM"));
    FilterScope scope(*gone, QStringLiteral("BM = '01'"));
    gone.reset();
    scope.restore();
}

TEST_P(DatasetTest, BookmarksInsertAndCancel) {
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.locate(QStringLiteral("BM"), QStringLiteral("0101"));
    const int mark = ds.bookmark();
    ds.setSort(QStringLiteral("BM desc"));
    ds.first();
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0101"));
    EXPECT_EQ(ds.recNo(), 2);
    ds.setFilter(QStringLiteral("LX = '总部'"));
    EXPECT_FALSE(ds.gotoBookmark(mark)); // filtered out: the cursor stays
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("01"));
    ds.clearFilter();
    ds.setSort(QString());
    EXPECT_TRUE(ds.gotoBookmark(mark));

    // insert() puts the new row before the current one; cancel takes it away again.
    ds.insert();
    EXPECT_EQ(ds.state(), Dataset::Insert);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.recordCount(), 4);
    ds.setValue(QStringLiteral("BM"), QStringLiteral("0100"));
    ds.cancel();
    EXPECT_EQ(ds.state(), Dataset::Browse);
    EXPECT_EQ(codes(ds),
              (QStringList{QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0102")}));
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.asString(QStringLiteral("MC")), QStringLiteral("一店"));

    // A posted insert in the middle keeps its place, its bookmark and the others' bookmarks.
    ds.insert();
    ds.setValue(QStringLiteral("BM"), QStringLiteral("0100"));
    ds.post();
    const int added = ds.bookmark();
    EXPECT_EQ(codes(ds), (QStringList{QStringLiteral("01"), QStringLiteral("0100"),
                                      QStringLiteral("0101"), QStringLiteral("0102")}));
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("0101"));
    ASSERT_TRUE(ds.gotoBookmark(added));
    EXPECT_EQ(ds.recNo(), 2);
    // Moving off an edited row posts it; cancel after that changes nothing.
    ds.setValue(QStringLiteral("MC"), QStringLiteral("新店"));
    ds.next();
    ds.cancel();
    ds.gotoBookmark(added);
    EXPECT_EQ(ds.asString(QStringLiteral("MC")), QStringLiteral("新店"));
    ds.applyUpdates();
    EXPECT_EQ(conn.scalar(QStringLiteral("select MC from BM_BM where BM='0100'")).toString(),
              QStringLiteral("新店"));
    EXPECT_FALSE(ds.gotoBookmark(0));
}

TEST_P(DatasetTest, BatchUpdateWritesInsertsChangesAndDeletesTogether) {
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
        got << check.asString(QStringLiteral("BM")) + QLatin1Char('=') +
                   check.asString(QStringLiteral("MC"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("01=总部"), QStringLiteral("0101=一店(旗舰)"),
                                QStringLiteral("0103=三店's")}));

    // Saved rows can be changed again.
    ds.locate(QStringLiteral("BM"), QStringLiteral("0103"));
    ds.setValue(QStringLiteral("JE"), 7.25);
    ds.applyUpdates();
    EXPECT_DOUBLE_EQ(conn.scalar(QStringLiteral("select JE from BM_BM where BM='0103'")).toDouble(),
                     7.25);
}

TEST_P(DatasetTest, RowChangedByAnotherConnectionFailsTheWholeSave) {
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

TEST_P(DatasetTest, DeletedByAnotherConnectionIsReported) {
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM order by BM"));
    ds.locate(QStringLiteral("BM"), QStringLiteral("0102"));
    ds.remove();
    conn.exec(QStringLiteral("delete from BM_BM where BM='0102'"));
    EXPECT_THROW(ds.applyUpdates(), DbError);
    EXPECT_TRUE(ds.hasPendingChanges());
}

TEST_P(DatasetTest, CancelRestoresRows) {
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

TEST_P(DatasetTest, NestedTransactionRollsBackAsAWhole) {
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

TEST_P(DatasetTest, ModelShowsAndEditsRows) {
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

// A loader's rows stand as read: nothing pending, the current row kept, views told of each row
// (or of the whole reset when controls are disabled), short rows padded and long ones cut.
TEST_P(DatasetTest, RowsAppendedAsReadAreUnchangedAndShown) {
    Dataset ds(&conn);
    ds.open(QStringLiteral("select BM,MC,LX from BM_BM where BM='01'"));
    DatasetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds.appendRead({QStringLiteral("0103"), QStringLiteral("三店")});
    {
        ControlsDisabled frozen(ds);
        ds.appendRead({QStringLiteral("0104"), QStringLiteral("四店"), QStringLiteral("自营"),
                       QStringLiteral("多余")});
    }
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.asString(QStringLiteral("BM")), QStringLiteral("01"));
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("三店"));
    EXPECT_TRUE(ds.valueAt(1, 2).isNull());
    EXPECT_EQ(ds.valueAt(2, 2).toString(), QStringLiteral("自营"));
    // A later edit of such a row is a change like any other.
    ds.setRecNo(2);
    ds.setValue(QStringLiteral("LX"), QStringLiteral("加盟"));
    ds.post();
    EXPECT_EQ(ds.pendingCount(), 1);
}

// Views hear of a reset before the rows change and again once they have, on every path: a
// filter, a failing open, an open, a walk with controls disabled, a close. What they read at
// the first signal is still the rows as they were.
TEST_P(DatasetTest, ModelIsResetBeforeTheRowsChange) {
    static QStringList warned;
    warned.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
                QLatin1String(context.category) == QLatin1String("qt.modeltest"))
                warned << text;
        });
    Dataset ds(&conn);
    ds.open(QStringLiteral("select BM,MC,LX from BM_BM order by BM"));
    DatasetModel model(&ds);
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QStringList events;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] {
        const int rows = model.rowCount();
        events << QStringLiteral("about %1 %2")
                      .arg(rows)
                      .arg(rows ? model.data(model.index(0, 0)).toString() : QString());
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset,
                     [&] { events << QStringLiteral("reset %1").arg(model.rowCount()); });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&] { events << QStringLiteral("remove"); });

    ds.setFilter(QStringLiteral("LX='总部'"));
    EXPECT_THROW(ds.open(QStringLiteral("select BM from NO_SUCH_TABLE")), DbError);
    ds.clearFilter();
    ds.open(QStringLiteral("select BM,MC,LX from BM_BM order by BM"));
    ds.disableControls();
    ds.setSort(QStringLiteral("BM desc"));
    ds.first();
    ds.remove();
    ds.enableControls();
    ds.close();
    qInstallMessageHandler(previous);
    EXPECT_EQ(events.join(QStringLiteral(", ")).toStdString(),
              "about 3 01, reset 1, "                    // filter
              "about 1 01, reset 0, about 0 , reset 0, " // failed open
              "about 0 , reset 3, "                      // open
              "about 3 01, reset 2, "                    // the walk
              "about 2 0101, reset 0");                  // close
    EXPECT_TRUE(warned.isEmpty()) << warned.join('\n').toStdString();
}

// Writes read a table's shape once; a schema change made by any connection of the process, or
// undone by a rollback, is seen by the next write and look-up.
TEST_P(DatasetTest, WritesFollowTheSchemaAfterItChanges) {
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from BM_BM where BM='01'"));
    ds.edit();
    ds.setValue(QStringLiteral("MC"), QStringLiteral("总店"));
    ds.applyUpdates();
    EXPECT_FALSE(conn.tableExists(QStringLiteral("BM_CK")));

    Connection other;
    other.open(db->params());
    other.exec(QStringLiteral("alter table BM_BM add BZ varchar(20)"));
    other.exec(QStringLiteral("create table BM_CK(BM varchar(10) primary key)"));
    EXPECT_TRUE(conn.tableExists(QStringLiteral("BM_CK")));
    ds.open(QStringLiteral("select * from BM_BM where BM='01'"));
    ds.edit();
    ds.setValue(QStringLiteral("BZ"), QStringLiteral("新列"));
    ds.applyUpdates();
    EXPECT_EQ(conn.scalar(QStringLiteral("select BZ from BM_BM where BM='01'")).toString(),
              QStringLiteral("新列"));

    conn.begin();
    conn.exec(QStringLiteral("create table BM_HW(BM varchar(10) primary key)"));
    EXPECT_TRUE(conn.tableExists(QStringLiteral("BM_HW")));
    conn.rollback();
    EXPECT_FALSE(conn.tableExists(QStringLiteral("BM_HW")));
}

// A row read under the caller's lock is written by its key; once that transaction has ended the
// dataset compares what it read again, so another connection's change is not overwritten.
TEST_P(DatasetTest, RowsReadUnderALockAreWrittenByKeyOnlyWhileTheLockHolds) {
    Dataset ds(&conn);
    conn.begin();
    ds.open(QStringLiteral("select * from BM_BM where BM='01'"));
    ds.setReadUnderLock(true);
    ds.edit();
    ds.setValue(QStringLiteral("MC"), QStringLiteral("总店"));
    ds.applyUpdates();
    conn.commit();
    EXPECT_EQ(conn.scalar(QStringLiteral("select MC from BM_BM where BM='01'")).toString(),
              QStringLiteral("总店"));

    Connection other;
    other.open(db->params());
    other.exec(QStringLiteral("update BM_BM set LX='加盟' where BM='01'"));
    ds.edit();
    ds.setValue(QStringLiteral("MC"), QStringLiteral("总部"));
    EXPECT_THROW(ds.applyUpdates(), DbError);
    EXPECT_EQ(conn.scalar(QStringLiteral("select MC from BM_BM where BM='01'")).toString(),
              QStringLiteral("总店"));
}

// Statements with bound values are prepared once per text and kept: a nested call of the same
// text, a schema change (of this process or, unseen by it, of another program), a reused write
// and a closed connection all still give the current answer.
TEST_P(DatasetTest, KeptStatementsGiveCurrentAnswers) {
    const QString byCode = QStringLiteral("select MC from BM_BM where BM=?");
    QString outer, inner;
    conn.query(byCode, {QStringLiteral("01")}, [&](QSqlQuery& q) {
        inner = conn.scalar(byCode, {QStringLiteral("0101")}).toString();
        ASSERT_TRUE(q.next());
        outer = q.value(0).toString();
    });
    EXPECT_EQ(outer, QStringLiteral("总部"));
    EXPECT_EQ(inner, QStringLiteral("一店"));
    EXPECT_EQ(conn.scalar(byCode, {QStringLiteral("0102")}).toString(), QStringLiteral("二店"));

    Connection other;
    other.open(db->params());
    {
        // A kept "select *" follows a schema change of this process and, past its own
        // tracking, one of another program: new columns come with their values, dropped ones
        // go.
        const QString all = QStringLiteral("select * from BM_BM where BM=?");
        Dataset ds(&conn);
        ds.open(all, {QStringLiteral("01")});
        ds.open(all, {QStringLiteral("01")});
        other.exec(QStringLiteral("alter table BM_BM add BZ varchar(20)"));
        ds.open(all, {QStringLiteral("01")});
        EXPECT_TRUE(ds.hasField(QStringLiteral("BZ")));
        ds.open(all, {QStringLiteral("01")});
        ASSERT_TRUE(QSqlQuery(other.database())
                        .exec(QStringLiteral("alter table BM_BM add BZ2 varchar(20) default 'x'")));
        ds.open(all, {QStringLiteral("01")});
        ASSERT_TRUE(ds.hasField(QStringLiteral("BZ2")));
        EXPECT_EQ(ds.asString(QStringLiteral("BZ2")), QStringLiteral("x"));
        EXPECT_EQ(ds.asString(QStringLiteral("MC")), QStringLiteral("总部"));
        ASSERT_TRUE(
            QSqlQuery(other.database()).exec(QStringLiteral("alter table BM_BM drop column BZ")));
        ds.open(all, {QStringLiteral("01")});
        EXPECT_FALSE(ds.hasField(QStringLiteral("BZ")));
        EXPECT_EQ(ds.asString(QStringLiteral("BZ2")), QStringLiteral("x"));
        EXPECT_EQ(ds.fieldCount(), 6);
    }

    const QString rename = QStringLiteral("update BM_BM set MC=? where BM=?");
    EXPECT_EQ(conn.run(rename, {QStringLiteral("一号店"), QStringLiteral("0101")}), 1);
    EXPECT_EQ(conn.run(rename, {QStringLiteral("总店"), QStringLiteral("01")}), 1);
    Connection third;
    third.open(db->params());
    EXPECT_EQ(third.scalar(byCode, {QStringLiteral("01")}).toString(), QStringLiteral("总店"));
    EXPECT_EQ(third.scalar(byCode, {QStringLiteral("0101")}).toString(), QStringLiteral("一号店"));
    if (GetParam() == Engine::Sqlite) {
        // A kept statement holds no read snapshot: the log can be emptied completely.
        QSqlQuery cp = other.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ASSERT_TRUE(cp.next());
        EXPECT_EQ(cp.value(0).toInt(), 0);
    }

    conn.close();
    conn.open(db->params());
    EXPECT_EQ(conn.scalar(byCode, {QStringLiteral("01")}).toString(), QStringLiteral("总店"));
}

// Once a transaction on the embedded engine has written, it holds the file's write lock: row
// locks are skipped and rows read then count as read under the lock until it ends. The server
// locks rows one by one.
TEST_P(DatasetTest, RowLocksUnderTheEmbeddedWriteLockAreSkipped) {
    const bool embedded = GetParam() == Engine::Sqlite;
    int statements = 0;
    conn.onStatement([&statements](int) { ++statements; });
    EXPECT_FALSE(conn.holdsWriteLock());
    conn.begin();
    conn.scalar(QStringLiteral("select MC from BM_BM where BM=?"), {QStringLiteral("01")});
    EXPECT_FALSE(conn.holdsWriteLock());
    Dataset before(&conn);
    before.open(QStringLiteral("select * from BM_BM where BM=?"), {QStringLiteral("01")});
    EXPECT_FALSE(before.openedUnderWriteLock());
    statements = 0;
    conn.lockRow(QStringLiteral("BM_BM"), QStringLiteral("BM"), QStringLiteral("01"));
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(conn.holdsWriteLock(), embedded);
    statements = 0;
    conn.lockRow(QStringLiteral("BM_BM"), QStringLiteral("BM"), QStringLiteral("0101"));
    EXPECT_EQ(statements, embedded ? 0 : 1);
    Dataset after(&conn);
    after.open(QStringLiteral("select * from BM_BM where BM=?"), {QStringLiteral("01")});
    EXPECT_EQ(after.openedUnderWriteLock(), embedded);
    EXPECT_FALSE(before.openedUnderWriteLock());
    conn.commit();
    EXPECT_FALSE(conn.holdsWriteLock());
    EXPECT_FALSE(after.openedUnderWriteLock());
    conn.begin();
    conn.run(QStringLiteral("update BM_BM set MC=MC where BM=?"), {QStringLiteral("01")});
    // A later transaction is not the one the rows were read in.
    EXPECT_FALSE(after.openedUnderWriteLock());
    conn.rollback();
    conn.onStatement({});
}

// A callback at the end of a transaction that throws is logged; the transaction has ended all
// the same, the other callbacks run, and a rollback while an exception unwinds stays quiet.
TEST_P(DatasetTest, FailingEndOfTransactionCallbackIsLoggedAndTheProgramGoesOn) {
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && context.category &&
                QLatin1String(context.category) == QLatin1String("optical.db"))
                logged << text;
        });
    QList<bool> ends;
    auto callbacks = [&] {
        conn.atTransactionEnd([](bool) { throw DbError(QStringLiteral("回调失败")); });
        conn.atTransactionEnd([&ends](bool committed) { ends << committed; });
    };
    {
        TransactionScope scope(conn);
        conn.exec(QStringLiteral("update BM_BM set MC='kept' where BM='01'"));
        callbacks();
        EXPECT_NO_THROW(scope.commit());
    }
    try {
        TransactionScope scope(conn);
        conn.exec(QStringLiteral("update BM_BM set MC='undone' where BM='01'"));
        callbacks();
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "a step failed");
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(ends, (QList<bool>{true, false}));
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged.at(0).contains(QStringLiteral("回调失败")));
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.scalar(QStringLiteral("select MC from BM_BM where BM='01'")).toString(),
              QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DatasetTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
