/*
 * Checks coupon batches and member cards against the stored rows as well as the returned values.
 * The coupon tests cover how numbers are formed, that they stay unique across batches, and that a
 * refused save or delete leaves the tables as they were. The card test follows a card through the
 * validity check, then through password verification and change. The suite name is an alias of the
 * cashier fixture, so each engine run starts from that fixture's data.
 */
#include "frontdesk/CashCoupons.h"
#include "frontdesk/MemberCard.h"
#include "tests/frontdesk/CashierFixture.h"

namespace {

using CouponsAndCardsTest = CashierTest;

// The width comes from the last number, not from the typed one. Starting at 1 with 100 coupons
// ends at 100, hence 001; 9 and 2 end at 10, hence 09; 0005 and 2 end at 6, so the typed zeros are
// dropped.
TEST(CouponNumbers, WidthFollowsTheLastNumber) {
    const QStringList hundred = CashCoupons::couponNumbers("1", 100);
    ASSERT_EQ(hundred.size(), 100);
    EXPECT_EQ(hundred.first(), "001");
    EXPECT_EQ(hundred.last(), "100");
    EXPECT_EQ(CashCoupons::couponNumbers("9", 2), (QStringList{"09", "10"}));
    EXPECT_EQ(CashCoupons::couponNumbers("0005", 2), (QStringList{"5", "6"}));
    // A first number with a letter cannot be counted up and gives an empty list.
    EXPECT_TRUE(CashCoupons::couponNumbers("A1", 2).isEmpty());
    // The label shows the total value: 50 coupons of 20 make 1000.
    EXPECT_EQ(CashCoupons::summaryLabel(50, 20), "( 共50 张 ; 面值 1000 )");
}

CashCoupons::Batch batch(const QString& ph, const QString& first, int count) {
    CashCoupons::Batch b;
    b.PH = ph;
    b.MC = QStringLiteral("十元券");
    b.MZ = 10;
    b.SL = count;
    b.QH = first;
    b.RQ = b.QQ = b.ZQ = QDate(2026, 3, 14);
    return b;
}

// Ten coupons from 1001 end at 1010, which the header keeps in ZH. The second batch starts on
// exactly that number, the smallest possible overlap.
TEST_P(CouponsAndCardsTest, CouponNumbersAreUniqueAcrossBatches) {
    CashCoupons::saveNewBatch(db(), batch("B1", "1001", 10));
    EXPECT_EQ(scalar("select count(*) from DJQ_MX where PH='B1' and ZT=0").toInt(), 10);
    EXPECT_EQ(scalar("select ZH from DJQ_ZB where PH='B1'").toString(), "1010");
    // Overlaps 1010 of B1: nothing of B2 is written.
    EXPECT_ANY_THROW(CashCoupons::saveNewBatch(db(), batch("B2", "1010", 5)));
    EXPECT_EQ(scalar("select count(*) from DJQ_ZB where PH='B2'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from DJQ_MX where PH='B2'").toInt(), 0);
    // A number longer than the column.
    EXPECT_ANY_THROW(CashCoupons::saveNewBatch(db(), batch("B3", "99999999999", 1)));

    // One coupon with ZT=1 and a bill number blocks deletion of the whole batch; the count of 10
    // shows that the refusal removed no other coupon either.
    exec("update DJQ_MX set ZT=1,ID='XS1' where HM='1005'");
    EXPECT_ANY_THROW(CashCoupons::deleteBatch(db(), "B1"));
    EXPECT_EQ(scalar("select count(*) from DJQ_MX where PH='B1'").toInt(), 10);
    exec("update DJQ_MX set ZT=0,ID='' where HM='1005'");
    CashCoupons::deleteBatch(db(), "B1");
    EXPECT_EQ(scalar("select count(*) from DJQ_MX").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from DJQ_ZB").toInt(), 0);
}

TEST_P(CouponsAndCardsTest, CardRuleAndPassword) {
    const QDate today = ServerDate;
    // C1 expires on the day of the check and must still be usable, so the expiry day itself counts
    // as valid. C2 ended one day earlier and is refused.
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C1','M1',?,'在用','')", {today});
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C2','M1',?,'在用','')",
         {today.addDays(-1)});
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C3','M1',?,'挂失','')", {today});
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C4','M1',?,'在用','888')", {today});
    struct Case {
        const char* card;
        bool usable;
        const char* refusal;
    };
    // C9 is never inserted and stands for an unknown card. The refusal is compared as a whole,
    // including the line breaks and the date.
    for (const Case& c :
         {Case{"C1", true, ""}, Case{"C2", false, "该会员卡号已过期！\n\n有效期至：2026-03-13"},
          Case{"C3", false, "该会员卡号已挂失！"}, Case{"C9", false, "该会员卡号不存在！"}}) {
        const MemberCard::Lookup l = MemberCard::check(db(), c.card, today);
        EXPECT_EQ(l.usable, c.usable) << c.card;
        EXPECT_EQ(l.refusal, QString::fromUtf8(c.refusal)) << c.card;
    }

    // No password: only the empty text matches.
    EXPECT_TRUE(MemberCard::verifyPassword(db(), "C1", ""));
    EXPECT_FALSE(MemberCard::verifyPassword(db(), "C1", "1"));
    // A plain legacy value verifies once and is replaced by its hash.
    EXPECT_FALSE(MemberCard::verifyPassword(db(), "C4", "887"));
    // A failed attempt must not convert the stored value; only the correct password does.
    EXPECT_EQ(scalar("select MM from HY_CARD where CARD='C4'").toString(), "888");
    EXPECT_TRUE(MemberCard::verifyPassword(db(), "C4", "888"));
    const QString stored = scalar("select MM from HY_CARD where CARD='C4'").toString();
    EXPECT_NE(stored, "888");
    EXPECT_TRUE(PasswordHash::isHash(stored));
    // This second check runs against the hash, where the one before it ran against the plain text.
    EXPECT_TRUE(MemberCard::verifyPassword(db(), "C4", "888"));

    MemberCard::setPassword(db(), "C1", "123456");
    EXPECT_NE(scalar("select MM from HY_CARD where CARD='C1'").toString(), "123456");
    EXPECT_TRUE(MemberCard::verifyPassword(db(), "C1", "123456"));
    // Setting an empty password takes the protection off again, so the empty text matches as it
    // did at the start.
    MemberCard::setPassword(db(), "C1", "");
    EXPECT_TRUE(MemberCard::verifyPassword(db(), "C1", ""));
}

FRONTDESK_ENGINES(CouponsAndCardsTest);

} // namespace
