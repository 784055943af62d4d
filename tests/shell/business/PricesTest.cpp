/*
 * Checks the look-ups that decide which price a bill line gets: the store a section belongs to,
 * product and department prices, the last price agreed with a partner, and prices from adjustment
 * bills. Each database case fills a fresh account set with a few rows, calls one function and
 * compares the number, and runs once on SQLite and once on Postgres. A price that is not found
 * comes back as 0, while a column name that is not allowed throws DbError. The last test needs no
 * database and pins the fixed lists of price, pay and invoice kinds.
 */
#include "platform/core/ProgramFolder.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

class PricesTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    void TearDown() override { set.reset(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { set->db().exec(sql, binds); }
    // Turns an ISO date into a literal of the engine under test. It goes into the statement as SQL
    // text and not as a bind, so callers put no quotes around it.
    QString date(const char* text) const {
        return set->db().dialect().dateLiteral(QDate::fromString(QLatin1String(text), Qt::ISODate));
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(PricesTest, StoreCodeClimbsOneLevelFromASection) {
    exec("insert into BM_BM(BM,MC,LX,FL) values('01','一店','自营','*')");
    exec("insert into BM_BM(BM,MC,LX,FL) values('0101','验光室','科室','01')");
    exec("insert into BM_BM(BM,MC,LX,FL) values('010101','暗室','科室','0101')");
    // GetStoreCode changes its argument in place: a section (科室) is replaced by its FL, the parent
    // code, while a store keeps its own code. Code 0101 becomes 01.
    QString code = QStringLiteral("0101");
    GetStoreCode(code);
    EXPECT_EQ(code, QStringLiteral("01"));
    code = QStringLiteral("01");
    GetStoreCode(code);
    EXPECT_EQ(code, QStringLiteral("01"));
    code = QStringLiteral("010101"); // only one level is climbed
    GetStoreCode(code);
    EXPECT_EQ(code, QStringLiteral("0101"));
    // An unknown code is emptied, not left as it was.
    code = QStringLiteral("99");
    GetStoreCode(code);
    EXPECT_EQ(code, QString());

    Dataset row(&set->db());
    row.open(QStringLiteral("select * from BM_BM where BM='0101'"));
    // With a row given, the code passed in plays no part: "anything" is replaced by 01, the parent
    // found in the row.
    code = QStringLiteral("anything");
    GetStoreCode(code, &row);
    EXPECT_EQ(code, QStringLiteral("01"));
}

TEST_P(PricesTest, ProductFloatAndDepartmentPrice) {
    exec("insert into BM_SP(BM,MC,LSJ,JJ) values('P1','镜片',120.5,60)");
    exec("insert into BM_SP(BM,MC) values('P2','镜架')");
    EXPECT_DOUBLE_EQ(GetProductFloat(QStringLiteral("LSJ"), QStringLiteral("P1")), 120.5);
    EXPECT_DOUBLE_EQ(GetProductFloat(QStringLiteral("JJ"), QStringLiteral("P1")), 60);
    // P2 exists but has no HYJ, and NONE does not exist at all; both read as 0, so a caller cannot
    // tell the two apart.
    EXPECT_DOUBLE_EQ(GetProductFloat(QStringLiteral("HYJ"), QStringLiteral("P2")), 0);
    EXPECT_DOUBLE_EQ(GetProductFloat(QStringLiteral("LSJ"), QStringLiteral("NONE")), 0);
    // The column name becomes part of the statement and cannot be bound, so anything but a known
    // name has to be rejected before it runs.
    EXPECT_THROW(GetProductFloat(QStringLiteral("LSJ from BM_SP;--"), QStringLiteral("P1")),
                 DbError);

    exec("insert into SP_Price(BMBM,SPBM,LSJ,HYJ) values('01','P1',99,88)");
    EXPECT_DOUBLE_EQ(
        GetDeptPrice(QStringLiteral("01"), QStringLiteral("P1"), QStringLiteral("HYJ")), 88);
    EXPECT_DOUBLE_EQ(
        GetDeptPrice(QStringLiteral("02"), QStringLiteral("P1"), QStringLiteral("HYJ")), 0);
    // CBJJ is an accepted column that this row leaves empty, so it gives 0. JJ, which
    // GetProductFloat accepts, throws here: the two functions allow different columns.
    EXPECT_DOUBLE_EQ(
        GetDeptPrice(QStringLiteral("01"), QStringLiteral("P1"), QStringLiteral("CBJJ")), 0);
    // Only the program's own price columns reach the statement.
    EXPECT_THROW(GetDeptPrice(QStringLiteral("01"), QStringLiteral("P1"), QStringLiteral("JJ")),
                 DbError);
}

TEST_P(PricesTest, LastPricesCopyTheNewestLineOfThePartner) {
    auto header = [&](const char* table, const char* id, const char* partner, const char* day) {
        exec(QStringLiteral("insert into %1(ID,RQ,DWBM,SH) values('%2',%3,'%4','F')")
                 .arg(QLatin1String(table), QLatin1String(id), date(day), QLatin1String(partner)));
    };
    // Adds one line for P1 where ZK and DJ both equal dj and DJ_HS is dj times 1.13. The list
    // price stays at 100, or 113 with YJ_HS, so copied fields can be told from their source.
    auto line = [&](const char* table, const char* id, double dj) {
        exec(QStringLiteral("insert into %1(ID,XH,SPBM,YJ,YJ_HS,ZK,DJ,DJ_HS,RT) "
                            "values('%2',1,'P1',100,113,?,?,?,13)")
                 .arg(QLatin1String(table), QLatin1String(id)),
             {dj, dj, dj * 1.13});
    };
    header("RKD_ZB", "R1", "S1", "2026-11-01");
    line("RKD_MX", "R1", 80);
    header("RKD_ZB", "R2", "S1", "2026-12-01"); // newest, unaudited: counts
    line("RKD_MX", "R2", 75);
    header("RKD_ZB", "R3", "S2", "2026-12-10"); // another supplier
    line("RKD_MX", "R3", 70);

    Dataset head(&set->db());
    // The bill being filled is R1 of 1 November, yet the price comes from R2 of 1 December: the
    // newest bill of the partner counts, even when it is later than the bill at hand.
    head.open(QStringLiteral("select * from RKD_ZB where ID='R1'"));
    head.setValue(QStringLiteral("DWBM"), QStringLiteral("S1"));
    Dataset lines(&set->db());
    // The condition 1=0 fetches the columns without rows, and the appended line exists only in
    // memory until it is saved.
    lines.open(QStringLiteral("select * from RKD_MX where 1=0"));
    lines.append();
    lines.setValue(QStringLiteral("SPBM"), QStringLiteral("P1"));
    // This global rule selects which price is returned. With DJ_HS the result is 75 * 1.13 =
    // 84.75, while the line itself receives all the copied prices, DJ 75 included.
    PurchasePriceRule = QStringLiteral("DJ_HS");
    EXPECT_NEAR(FillLastPurchasePrice(head, lines), 75 * 1.13, 1e-6);
    EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("DJ")), 75);
    EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("ZK")), 75);
    EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("RT")), 13);
    EXPECT_DOUBLE_EQ(lines.asFloat(QStringLiteral("YJ_HS")), 113);

    // A customer who never bought the product: the line stays as it is.
    Dataset saleHead(&set->db());
    saleHead.open(QStringLiteral("select * from XSD_ZB where 1=0"));
    saleHead.append();
    saleHead.setValue(QStringLiteral("DWBM"), QStringLiteral("K1"));
    Dataset saleLine(&set->db());
    saleLine.open(QStringLiteral("select * from XSD_MX where 1=0"));
    saleLine.append();
    saleLine.setValue(QStringLiteral("SPBM"), QStringLiteral("P1"));
    // A value set beforehand shows that a failed look-up writes nothing: DJ stays 5, YJ stays null
    // and the result is 0.
    saleLine.setValue(QStringLiteral("DJ"), 5);
    EXPECT_DOUBLE_EQ(FillLastSalePrice(saleHead, saleLine), 0);
    EXPECT_DOUBLE_EQ(saleLine.asFloat(QStringLiteral("DJ")), 5);
    EXPECT_TRUE(saleLine.isNull(QStringLiteral("YJ")));
}

TEST_P(PricesTest, AdjustedPriceByDepartmentTreePeriodAndAudit) {
    exec("insert into BM_BM(BM,MC,LX,FL) values('1','总店','自营','*')");
    exec("insert into BM_BM(BM,MC,LX,FL) values('10','十店','自营','*')");
    exec("insert into BM_BM(BM,MC,LX,FL) values('11','一店柜台','科室','1')");
    // Adds an adjustment bill with one line for P1. HYJ is always one less than LSJ, so the two
    // columns cannot be mixed up unnoticed. The department "%" stands for every department.
    auto bill = [&](const char* id, const char* dept, const char* rq, const char* from,
                    const char* to, const char* sh, double lsj) {
        exec(QStringLiteral("insert into TJD_ZB(ID,RQ,BMBM,SSSJ1,SSSJ2,SH) values(?,%1,?,%2,%3,?)")
                 .arg(date(rq), date(from), date(to)),
             {QLatin1String(id), QLatin1String(dept), QLatin1String(sh)});
        exec(QStringLiteral("insert into TJD_MX(ID,XH,SPBM,LSJ,HYJ) values(?,1,'P1',?,?)"),
             {QLatin1String(id), lsj, lsj - 1});
    };
    bill("T1", "%", "2026-11-20", "2026-12-01", "2026-12-21", "T", 90);
    bill("T2", "1", "2026-12-05", "2026-12-01", "2026-12-31", "F", 80);  // not audited
    // Code 10 begins with 1 but its parent is "*", so it is no child of 1. Matching departments by
    // code prefix would wrongly give 70 for department 1.
    bill("T3", "10", "2026-12-06", "2026-12-01", "2026-12-31", "T", 70); // a sibling of "1"
    const QString p1 = QStringLiteral("P1");
    const QString lsj = QStringLiteral("LSJ");
    const QDate lastDay(2026, 12, 21);

    // For department 1 only T1 is left: T2 is not audited and T3 belongs to a sibling. The day
    // asked for is the last of T1's period, which is included.
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), p1, lsj, lastDay), 90);
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), p1, QStringLiteral("HYJ"), lastDay), 89);
    // Both T1 and T3 apply to department 10. T3 wins with 70; it has the later bill date.
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("10"), p1, lsj, lastDay), 70);
    // One day after T1 ends nothing applies, although T2 and T3 run on to 31 December. The next
    // line asks for the day before all the periods start.
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), p1, lsj, QDate(2026, 12, 22)), 0);
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), p1, lsj, QDate(2026, 11, 30)), 0);
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), QStringLiteral("P2"), lsj, lastDay), 0);

    // A bill of a sub-department counts for its parent department.
    bill("T4", "11", "2026-12-07", "2026-12-01", "2026-12-31", "T", 60);
    // Department 11 has FL 1, so T4 now beats the older T1 for department 1. Department 10 keeps
    // its 70, since 11 does not hang below it.
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), p1, lsj, lastDay), 60);
    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("10"), p1, lsj, lastDay), 70);

    EXPECT_DOUBLE_EQ(GetAdjustedPrice(QStringLiteral("1"), p1, QStringLiteral("CBJJ"), lastDay), 0);
    EXPECT_THROW(GetAdjustedPrice(QStringLiteral("1"), p1, QStringLiteral("ID"), lastDay), DbError);
}

INSTANTIATE_TEST_SUITE_P(Engines, PricesTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

TEST(Kinds, PriceKindsPayKindsAndInvoiceKinds) {
    EXPECT_EQ(PriceFieldOf(QStringLiteral("成本价")), QStringLiteral("CBJJ"));
    EXPECT_EQ(PriceFieldOf(QStringLiteral("售价五")), QStringLiteral("P5"));
    // 特价 is not a known kind, so the second argument decides the column; without one it is LSJ.
    EXPECT_EQ(PriceFieldOf(QStringLiteral("特价"), QStringLiteral("HYJ")), QStringLiteral("HYJ"));
    EXPECT_EQ(PriceFieldOf(QStringLiteral("特价")), QStringLiteral("LSJ"));
    EXPECT_EQ(PriceKindNames(false),
              QStringLiteral("批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五"));
    EXPECT_EQ(PriceKindNames(true), QStringLiteral("成本价,") + PriceKindNames(false));
    // Column names are compared without regard to case. CBJJ has a price kind of its own but does
    // not count as a product price column.
    EXPECT_TRUE(IsProductPriceColumn(QStringLiteral("p3")));
    EXPECT_FALSE(IsProductPriceColumn(QStringLiteral("CBJJ")));

    // Codes 3 and 7 are missing from this list, and the table below expects an empty name for
    // them, as for any other unknown code.
    EXPECT_EQ(PayKindCodes(), QStringLiteral("0,1,2,4,5,6,8,9"));
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"0", "现金"},     {"1", "存款"},   {"2", "储值卡"},
                 {"3", ""},         {"4", "代金券"}, {"5", "支付宝支付"},
                 {"6", "微信支付"}, {"7", ""},       {"8", "积分兑现金"},
                 {"9", "多帐户"},   {"10", ""},      {"a", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PayKindName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.code;
    EXPECT_EQ(InvoiceKinds().split(QLatin1Char(',')),
              QStringList({QStringLiteral("收据"), QStringLiteral("普通发票"),
                           QStringLiteral("增值税发票")}));
}

} // namespace
