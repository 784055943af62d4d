#include "inventory/PriceAdjustmentBill.h"
#include "shell/business/BLL_2.h"
#include "tests/inventory/InventoryFixture.h"

namespace {

class PriceAdjustmentBillTest : public InventoryTest {
protected:
    // An audited bill of dept valid from..to dated rq, the product at retail price lsj.
    void auditedBill(const QString& no, const QString& dept, const QDate& rq, const QDate& from,
                     const QDate& to, const QString& code, double lsj) {
        PriceAdjustmentBill bill(db());
        bill.startNew(no);
        Dataset& h = bill.SQL_ZB;
        h.setValue("RQ", rq);
        h.setValue("BMBM", dept);
        h.setValue("JBRBM", "000");
        h.setValue("SSSJ1", from);
        h.setValue("SSSJ2", to);
        Dataset product(&db());
        bill.findProducts(product, code, InventoryBill::Match::Code, QString());
        ASSERT_FALSE(product.isEmpty());
        bill.SQL_MX.append();
        bill.fillLine(product);
        bill.SQL_MX.setValue("LSJ", lsj);
        ASSERT_EQ(bill.checkLines(), BillRefusal());
        bill.save();
        audit(bill);
    }
    double retail(const QString& dept, const QDate& day) {
        return GetAdjustedPrice(dept, QStringLiteral("P1"), QStringLiteral("LSJ"), day);
    }
};

// A line keeps the product's eight prices as old and new alike and its purchase price; the
// generation sets one new price from the purchase price by a percentage; extracting takes every
// discountable product of a category and its sub-categories, again when extracted twice.
TEST_P(PriceAdjustmentBillTest, LinesGenerationAndExtraction) {
    exec("update BM_SP set JJ=20,P1=7,P5=9 where BM='P1'");
    exec("update BM_SP set JJ=12.34,LB='0101' where BM='P2'");
    product("P3", "镜布", 5);
    exec("update BM_SP set LB='02' where BM='P3'");
    product("P4", "护理液", 5);
    exec("update BM_SP set DZ_FLAG='F' where BM='P4'");
    PriceAdjustmentBill bill(db());
    bill.startNew("J1");
    bill.extract("01");
    ASSERT_EQ(bill.SQL_MX.recordCount(), 2);
    bill.SQL_MX.first();
    EXPECT_EQ(bill.SQL_MX.asString("SPBM"), "P1");
    for (const auto& p : PriceAdjustmentBill::priceColumns())
        EXPECT_EQ(bill.SQL_MX.asFloat(p.column), bill.SQL_MX.asFloat(p.oldColumn))
            << p.column.toStdString();
    EXPECT_DOUBLE_EQ(bill.SQL_MX.asFloat("LSJ_OLD"), 160);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.asFloat("P5"), 9);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.asFloat("JJ"), 20);

    ASSERT_TRUE(bill.generate(QStringLiteral("零售价生成幅度"), 15));
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "LSJ").toDouble(), 23);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "LSJ_OLD").toDouble(), 160);
    ASSERT_TRUE(bill.generate(QStringLiteral("售价三生成幅度"), 10));
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(1, "P3").toDouble(), 13.57);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(1, "LSJ").toDouble(), 14.19);
    EXPECT_FALSE(bill.generate(QStringLiteral("成本价生成幅度"), 10));

    bill.extract("%");
    EXPECT_EQ(bill.SQL_MX.recordCount(), 5);
    ASSERT_EQ(bill.checkLines(), BillRefusal());
    EXPECT_EQ(bill.SQL_MX.valueAt(4, "XH").toInt(), 5);
    EXPECT_EQ(bill.SQL_ZB.asString("ZY"), QStringLiteral("调价[树脂镜片]"));

    PriceAdjustmentBill empty(db());
    empty.startNew("J2");
    empty.SQL_MX.append();
    EXPECT_EQ(empty.checkLines(), BillRefusal::because(QStringLiteral("还没有填写商品明细呢！")));
}

// An audited bill prices the sales of its department's store in its period, both days
// included, and no other store's; of two the later bill date wins; un-audit takes it out at
// once; a period that ends before it starts is saved and never applies.
TEST_P(PriceAdjustmentBillTest, AuditedBillsPriceTheirStoresSalesInTheirPeriod) {
    auditedBill("J1", "0101", QDate(2024, 4, 20), QDate(2024, 5, 1), QDate(2024, 5, 7), "P1", 150);
    EXPECT_DOUBLE_EQ(retail("01", QDate(2024, 5, 7)), 150);
    EXPECT_DOUBLE_EQ(retail("01", QDate(2024, 5, 1)), 150);
    EXPECT_DOUBLE_EQ(retail("01", QDate(2024, 5, 8)), 0);
    EXPECT_DOUBLE_EQ(retail("02", QDate(2024, 5, 7)), 0);

    auditedBill("J2", "01", QDate(2024, 4, 25), QDate(2024, 4, 1), QDate(2024, 5, 31), "P1", 140);
    auditedBill("J3", "01", QDate(2024, 4, 22), QDate(2024, 5, 5), QDate(2024, 5, 31), "P1", 130);
    EXPECT_DOUBLE_EQ(retail("01", QDate(2024, 5, 6)), 140);

    PriceAdjustmentBill j2(db());
    ASSERT_TRUE(j2.load("J2"));
    unaudit(j2);
    EXPECT_EQ(scalar("select SH from TJD_ZB where ID='J2'").toString(), "F");
    EXPECT_DOUBLE_EQ(retail("01", QDate(2024, 5, 6)), 130);

    auditedBill("J4", "02", QDate(2024, 6, 1), QDate(2024, 6, 9), QDate(2024, 6, 2), "P1", 99);
    EXPECT_EQ(scalar("select SH from TJD_ZB where ID='J4'").toString(), "T");
    for (const QDate& day : {QDate(2024, 6, 2), QDate(2024, 6, 5), QDate(2024, 6, 9)})
        EXPECT_DOUBLE_EQ(retail("02", day), 0);
}

INVENTORY_ENGINES(PriceAdjustmentBillTest);

} // namespace
