/*
 * Drives the member level and top-up kind windows through their public handlers and checks the
 * form's dataset, the last prompt and the tables. Rows entered in a form stay pending in its
 * dataset until tbSaveClick, so a query on the table shows only what was really written. Answers
 * to questions are queued before the call that asks them.
 */
#include "masterdata/ui/ZL_CZLXForm.h"
#include "masterdata/ui/ZL_HYJBForm.h"
#include "tests/masterdata/MasterDataFixture.h"

namespace {

using MemberLevelFormTest = MasterDataTest;

const char* const kPushQuestion =
    "您确信要更新会员资料中的[适用价格]、[适用折扣]及[双倍积分]等信息吗?";

// The second insert gets code 2 although nothing has been saved, so numbering has to count pending
// rows too. Blanking that code stops the save at its check, and the zero count shows that the
// first row, which was valid, was not written either.
TEST_P(MemberLevelFormTest, ANewLevelSellsAtRetailPriceWithoutDiscountOrFlags) {
    TFormZL_HYJB f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("会员级别"));
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("1"));
    EXPECT_EQ(f.query().asFloat(QStringLiteral("ZK")), 100);
    EXPECT_EQ(f.query().asString(QStringLiteral("JG")), QStringLiteral("零售价"));
    EXPECT_EQ(f.query().asString(QStringLiteral("SB_FLAG")), QStringLiteral("F"));
    EXPECT_EQ(f.query().asString(QStringLiteral("SJ_FLAG")), QStringLiteral("F"));
    EXPECT_EQ(f.query().asString(QStringLiteral("QY_FLAG")), QStringLiteral("T"));
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("2"));
    f.query().setValue(QStringLiteral("BM"), QString());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_HYJB")), 0);
}

// Each partner tests one condition of the push: M1 and M2 belong to level 1 and M3 to level 2,
// while C1 has kind 4 and M4 names level 9. Only the first three may change, hence the 3 in the
// success text.
TEST_P(MemberLevelFormTest, ThePushWritesSavedTermsToTheMembersOfEachLevelOnly) {
    exec(QStringLiteral("insert into BM_HYJB(BM,MC,SX,XX,ZK,JG,SB_FLAG,SJ_FLAG,QY_FLAG) values"
                        "('1','普通',0,1000,95,'零售价','F','T','T'),"
                        "('2','金卡',1000,0,88,'会员价','T','F','T'),"
                        "('3','空级',0,0,70,'售价一','F','F','T')"));
    // Starts each partner at retail price with both flags F, so any other value found later must
    // come from the push.
    auto partner = [&](const char* code, int kind, const char* level, double discount) {
        exec(QStringLiteral(
                 "insert into BM_WLDW(BM,MC,DWLX,LB,HYJB,SYZK,SYJG,SB_FLAG,SJ_FLAG,QY_FLAG) "
                 "values(?,?,?,'301',?,?,'零售价','F','F','T')"),
             {QLatin1String(code), QLatin1String(code), kind, QLatin1String(level), discount});
    };
    partner("M1", 3, "1", 100);
    partner("M2", 3, "1", 95); // differs by its upgrade flag only
    partner("M3", 3, "2", 100);
    partner("C1", 4, "2", 100); // a customer holding a level code stays as it is
    partner("M4", 3, "9", 100); // a level that does not exist

    TFormZL_HYJB f;
    // An unsaved edit is not pushed.
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("1")));
    // The table must still hold 95 at the end, so the push may neither use this edit nor save it
    // on the way.
    f.query().setValue(QStringLiteral("ZK"), 50);
    // The declined round must change nothing: had it pushed, the accepted round below would report
    // 0 members instead of 3.
    prompt.answer(ID::NO);
    f.tbUpdateClick();
    EXPECT_EQ(prompt.last().text, QString::fromUtf8(kPushQuestion));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    prompt.answer(ID::YES);
    f.tbUpdateClick();
    EXPECT_TRUE(
        prompt.last().text.startsWith(QStringLiteral("更新成功！共有3个会员的资料被更新。")))
        << prompt.last().text.toStdString();
    const struct {
        const char* code;
        const char* terms;
    } expected[] = {{"M1", "95|零售价|F|T"},
                    {"M2", "95|零售价|F|T"},
                    {"M3", "88|会员价|T|F"},
                    {"C1", "100|零售价|F|F"},
                    {"M4", "100|零售价|F|F"}};
    for (const auto& e : expected) {
        QSqlQuery q =
            db().exec(QStringLiteral("select SYZK,SYJG,SB_FLAG,SJ_FLAG from BM_WLDW where BM=?"),
                      {QLatin1String(e.code)});
        ASSERT_TRUE(q.next());
        // Going through a double prints 95 and 95.00 alike, so the expected text does not depend
        // on the scale the driver returns.
        EXPECT_EQ(QStringLiteral("%1|%2|%3|%4")
                      .arg(q.value(0).toDouble())
                      .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString()),
                  QString::fromUtf8(e.terms))
            << e.code;
    }
    EXPECT_EQ(value(QStringLiteral("select ZK from BM_HYJB where BM='1'")).toDouble(), 95);

    // Nothing left to change: still a success, naming no members.
    prompt.answer(ID::YES);
    f.tbUpdateClick();
    EXPECT_TRUE(
        prompt.last().text.startsWith(QStringLiteral("更新成功！共有0个会员的资料被更新。")));
}

TEST_P(MemberLevelFormTest, TopUpKindsAreNumberedAndAskBeforeDroppingRows) {
    TFormZL_CZLX f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("充值类型"));
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("01"));
    EXPECT_EQ(f.query().asString(QStringLiteral("QY_FLAG")), QStringLiteral("T"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("充500送50"));
    f.query().setValue(QStringLiteral("CZJE"), 500);
    f.query().setValue(QStringLiteral("ZSJE"), 50);
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("02"));
    prompt.answer(ID::NO);
    // No at closing keeps the window open and its pending rows intact, which is why the save that
    // follows can still write row 01.
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select ZSJE from BM_CZLX where BM='01'")).toDouble(), 50);
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("01")));
    // The cursor stands on 01 when 02 is typed, so the clash is with another row and not with the
    // row's own code.
    EXPECT_FALSE(f.SQL_ZBBMSetText(QStringLiteral("02")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该编码已存在!"));
}

MASTERDATA_ENGINES(MemberLevelFormTest);

} // namespace
