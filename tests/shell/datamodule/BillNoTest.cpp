#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/ScriptedPrompt.h"

#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>
#include <latch>

namespace {

class BillNoTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        ServerDate = QDate(2026, 12, 21);
        StationCode = QStringLiteral("01");
        UserID = QStringLiteral("7");
        prefix = QStringLiteral("2612217") + StationCode;
        exec("delete from GG_LSH");
    }
    void TearDown() override { set.reset(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { set->db().exec(sql, binds); }
    QVariant serialRow(const QString& kind, const QString& day = QStringLiteral("20261221")) {
        return set->db().scalar("select LSH from GG_LSH where YGBM=? and DJLX=? and RQ=?",
                                {UserCode, kind, day});
    }
    // A new bill saved the way bill windows save: number taken, header written, one transaction.
    QString save(const QString& kind, const QString& proposed) {
        TransactionScope scope(set->db());
        const QString id = TFormDM::SaveBillNo(kind, proposed);
        exec(
            QStringLiteral("insert into %1_ZB(ID,RQ,SH,ZDR,BMBM) values(?,?,'F',?,'01')").arg(kind),
            {id, ServerDate, OperatorName});
        scope.commit();
        return id;
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    QString prefix;
};

TEST_P(BillNoTest, FirstBillOfTheDayThenTheNext) {
    exec("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values(?, 'XSD', '20261220', 37)", {UserCode});
    exec("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values(?, 'RKD', '20261220', 5)", {UserCode});
    exec("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values('0099', 'XSD', '20261220', 9)");

    const QString first = TFormDM::NextBillNo("XSD");
    EXPECT_EQ(first, prefix + "0001");
    EXPECT_EQ(first.size(), 16 - 3); // a one-character operator piece
    // A proposal writes nothing.
    EXPECT_FALSE(serialRow("XSD").isValid());
    EXPECT_EQ(serialRow("XSD", "20261220").toInt(), 37);

    EXPECT_EQ(TFormDM::NextBillNo("XSD"), first); // nothing is reserved
    EXPECT_EQ(save("XSD", first), first);
    // The first save of the day starts today's row and drops the kind's rows of earlier days.
    EXPECT_EQ(serialRow("XSD").toInt(), 1);
    EXPECT_FALSE(serialRow("XSD", "20261220").isValid());
    EXPECT_EQ(serialRow("RKD", "20261220").toInt(), 5);
    EXPECT_EQ(set->db().scalar("select LSH from GG_LSH where YGBM='0099'").toInt(), 9);
    EXPECT_EQ(TFormDM::NextBillNo("XSD"), prefix + "0002");
}

// Another workstation of the operator saves the day's first bill while this one is proposing:
// the proposal after that names the next number, never the stored bill.
TEST_P(BillNoTest, AProposalNeverNamesAStoredBill) {
    Connection other;
    other.open(set->params());
    auto saveElsewhere = [&] {
        TransactionScope scope(other);
        const QString id = TFormDM::SaveBillNo("XSD", prefix + "0001", &other);
        other.exec("insert into XSD_ZB(ID,RQ,SH,ZDR,BMBM) values(?,?,'F',?,'01')",
                   {id, ServerDate, OperatorName});
        scope.commit();
    };
    bool saved = false;
    set->db().onStatement([&](int n) {
        if (!saved && n >= 2) {
            saved = true;
            saveElsewhere();
        }
    });
    EXPECT_EQ(TFormDM::NextBillNo("XSD"), prefix + "0001");
    set->db().onStatement({});
    if (!saved)
        saveElsewhere();
    EXPECT_EQ(serialRow("XSD").toInt(), 1);
    EXPECT_EQ(TFormDM::NextBillNo("XSD"), prefix + "0002");
}

TEST_P(BillNoTest, NumbersNeverRepeat) {
    // Two workstations of one operator are proposed the same number; the second save takes the
    // next free one.
    const QString proposed = TFormDM::NextBillNo("XSD");
    EXPECT_EQ(save("XSD", proposed), prefix + "0001");
    EXPECT_EQ(save("XSD", proposed), prefix + "0002");
    EXPECT_EQ(serialRow("XSD").toInt(), 2);

    // A failed save takes nothing: the number is proposed again.
    const QString third = TFormDM::NextBillNo("XSD");
    {
        TransactionScope scope(set->db());
        EXPECT_EQ(TFormDM::SaveBillNo("XSD", third), prefix + "0003");
    }
    EXPECT_EQ(serialRow("XSD").toInt(), 2);
    EXPECT_EQ(TFormDM::NextBillNo("XSD"), third);

    // A lost serial row (another day's proposal reset it) still never repeats a number.
    exec("update GG_LSH set LSH=0");
    EXPECT_EQ(save("XSD", TFormDM::NextBillNo("XSD")), prefix + "0003");
    // A free number typed by the user is kept; the serial does not go back.
    EXPECT_EQ(save("XSD", prefix + "0009"), prefix + "0009");
    EXPECT_EQ(save("XSD", prefix + "0005"), prefix + "0005");
    EXPECT_EQ(serialRow("XSD").toInt(), 9);
    // A number that is not one of today's is saved as typed.
    EXPECT_EQ(save("XSD", "261101701" + QString("0004")), QStringLiteral("2611017010004"));
    EXPECT_EQ(serialRow("XSD").toInt(), 9);
}

TEST_P(BillNoTest, SerialsAfter9999ContinueWithALetter) {
    exec("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values(?, 'XSD', '20261221', 9998)", {UserCode});
    EXPECT_EQ(save("XSD", TFormDM::NextBillNo("XSD")), prefix + "9999");
    const QString next = TFormDM::NextBillNo("XSD");
    EXPECT_EQ(next, prefix + "A000");
    EXPECT_EQ(save("XSD", next), next);
    EXPECT_EQ(serialRow("XSD").toInt(), 10000);
    EXPECT_EQ(TFormDM::NextBillNo("XSD"), prefix + "A001");
    exec("update GG_LSH set LSH=10999");
    EXPECT_EQ(TFormDM::NextBillNo("XSD"), prefix + "B000");
    exec("update GG_LSH set LSH=35998");
    EXPECT_EQ(save("XSD", TFormDM::NextBillNo("XSD")), prefix + "Z999");
    EXPECT_THROW(TFormDM::NextBillNo("XSD"), DbError);
    // Letter serials sort after the digits of the same day.
    EXPECT_EQ(set->db()
                  .scalar(set->db().dialect().limit("select ID from XSD_ZB order by ID desc", 1))
                  .toString(),
              prefix + "Z999");
}

TEST_P(BillNoTest, OperatorPieceFromTheUserCode) {
    UserID.clear();
    UserCode = QStringLiteral("0012345");
    EXPECT_EQ(TFormDM::NextBillNo("DHD"), QStringLiteral("261221234501") + "0001");
    EXPECT_EQ(UserID, QStringLiteral("2345"));
}

TEST_P(BillNoTest, SteppingThroughBills) {
    OperatorName = QStringLiteral("管理员");
    const QString yesterday = QStringLiteral("261220701") + "0003";
    for (const QString& id : {yesterday, prefix + "0005", prefix + "0007"})
        exec("insert into XSD_ZB(ID,RQ,SH,ZDR,BMBM) values(?,?,'F','管理员','01')",
             {id, ServerDate});
    exec("insert into XSD_ZB(ID,RQ,SH,ZDR,BMBM) values(?,?,'F','张三','02')",
         {prefix + "0006", ServerDate});

    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0005", "next"), prefix + "0006");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0007", "next"), prefix + "0008");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0005", "prior"), yesterday);
    EXPECT_EQ(TFormDM::SeekBill("XSD", yesterday, "prior"), yesterday);
    EXPECT_EQ(prompt.last().text, QStringLiteral("不好意思，前面已经没有单据了！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(TFormDM::SeekBill("XSD", "00000000000001", "prior"), "00000000000001");
    EXPECT_EQ(TFormDM::SeekBill("XSD", "99999999999999", "next"), prefix + "0001");
    EXPECT_EQ(TFormDM::SeekBill("XSD", "", "next"), QString());

    // Past the first and last bills of today's prefix.
    exec("delete from XSD_ZB");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0001", "prior"), prefix + "9999");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "00x1", "next"), prefix + "0001");
}

TEST_P(BillNoTest, SteppingRunsThroughTheLetterSerials) {
    OperatorName = QStringLiteral("管理员");
    for (const char* serial : {"9998", "A000", "A005"})
        exec("insert into XSD_ZB(ID,RQ,SH,ZDR,BMBM) values(?,?,'F','管理员','01')",
             {prefix + serial, ServerDate});
    const struct {
        bool bills;
        const char* from;
        const char* direction;
        const char* to;
    } cases[] = {
        {true, "9998", "next", "A000"},   {true, "A000", "next", "A005"},
        {true, "A005", "next", "A006"},   {true, "A005", "prior", "A000"},
        {true, "A000", "prior", "9998"},  {false, "9999", "next", "A000"},
        {false, "A000", "prior", "9999"}, {false, "A005", "next", "A006"},
        {false, "A005", "prior", "A004"}, {false, "A999", "next", "B000"},
        {false, "Z999", "next", "0001"},  {false, "0001", "prior", "9999"},
    };
    for (const auto& c : cases) {
        if (!c.bills)
            exec("delete from XSD_ZB");
        EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + c.from, c.direction), prefix + c.to)
            << c.from << ' ' << c.direction << (c.bills ? " between bills" : " past the bills");
    }
    EXPECT_EQ(prompt.count(), 0);
}

TEST_P(BillNoTest, SteppingShowsOnlyWhatTheOperatorMaySee) {
    for (const char* row : {"1|管理员|01", "2|张三|01", "3|张三|02", "4|管理员|01"}) {
        const QStringList p = QString::fromUtf8(row).split('|');
        exec("insert into XSD_ZB(ID,RQ,SH,ZDR,BMBM) values(?,?,'F',?,?)",
             {prefix + "000" + p[0], ServerDate, p[1], p[2]});
    }
    LoginName = QStringLiteral("zhang");
    OperatorName = QStringLiteral("张三");
    RightsOther.clear();
    RightsDept = QStringLiteral("'01'");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0001", "next"), prefix + "0002");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0002", "next"),
              prefix + "0003"); // proposed, not found
    RightsDept = QStringLiteral("'01','02'");
    RightsOther = QStringLiteral("'SEE_ALL_DJ'");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0003", "next"), prefix + "0004");
    RightsDept = QStringLiteral("'02'");
    EXPECT_EQ(TFormDM::SeekBill("XSD", prefix + "0004", "prior"), prefix + "0003");
}

TEST_P(BillNoTest, SummaryFromTheBillName) {
    exec("delete from GG_PZ where ShortName like 'DHD%'");
    exec("insert into GG_PZ(ID,ShortName,FullName) values(9001,'DHD','采购订单')");
    Dataset header(&set->db());
    header.open("select * from DHD_ZB where 1=0");
    header.append();
    TFormDM::SetSummaryFromBillName("DHD", header, "树脂镜片");
    EXPECT_EQ(header.asString("ZY"), QStringLiteral("采购订[树脂镜片]"));
    TFormDM::SetSummaryFromBillName("DHD", header, "");
    EXPECT_EQ(header.asString("ZY"), QStringLiteral("采购订"));
    header.setValue("ZY", "手写");
    TFormDM::SetSummaryFromBillName("NOSUCH", header, "x");
    EXPECT_EQ(header.asString("ZY"), QStringLiteral("手写"));
}

// Eight workstations of one operator save a new bill under the same proposed number at once,
// each on its own connection, the first of the day (only yesterday's serial row exists): every
// bill gets its own number, none is refused, and the serial counts them all.
TEST_P(BillNoTest, WorkstationsSavingAtOnceGetDifferentNumbers) {
    exec("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values(?, 'XSD', '20261220', 37)", {UserCode});
    const QString proposed = TFormDM::NextBillNo("XSD");
    exec("delete from GG_LSH where RQ='20261221'"); // no row of today, whatever the proposal did
    const ConnectionParams params = set->params();
    constexpr int kStations = 8;
    QMutex mutex;
    QStringList saved;
    std::latch connected(kStations);
    const QStringList errors = runConcurrently(kStations, [&](int) {
        Connection conn;
        try {
            conn.open(params);
        } catch (...) {
            connected.count_down();
            throw;
        }
        connected.arrive_and_wait(); // every station saves at the same moment
        TransactionScope scope(conn);
        const QString id = TFormDM::SaveBillNo("XSD", proposed, &conn);
        QThread::msleep(5); // the header is written while the serial row is held
        conn.exec("insert into XSD_ZB(ID,RQ,SH,BMBM) values(?,?,'F','01')", {id, ServerDate});
        scope.commit();
        QMutexLocker lock(&mutex);
        saved << id;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    saved.sort();
    QStringList expected;
    for (int i = 1; i <= kStations; ++i)
        expected << prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(serialRow("XSD").toInt(), kStations);
    EXPECT_FALSE(serialRow("XSD", "20261220").isValid());
}

INSTANTIATE_TEST_SUITE_P(Engines, BillNoTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
