/*
 * Drives the sales return window through its own handlers, as key entry and button clicks would,
 * and checks the saved bill, the stock and the customer's payable in the database. Each test opens
 * a return with newReturn(), fills it by hand or from sale S1, saves with SaveBill() and then
 * audits with btOKClick(). Refusals and successes are read from the recorded prompts, since
 * SaveBill() only answers true or false.
 */
#include "platform/db/DatasetFields.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/XS_THDForm.h"

#include <QDialog>
#include <QLineEdit>

namespace {

class SalesReturnFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // Leaving the base SetUp() early does not end this one, so the window defaults wait until
        // a set exists.
        if (!set)
            return;
        billWindowDefaults();
    }
    // The customer must be set before tbADDClick(), because the new bill takes its DWBM from
    // DefaultCustomer. The caller owns the form.
    std::unique_ptr<TFormXS_THD> newReturn(const QString& customer) {
        DefaultCustomer = customer;
        auto f = std::make_unique<TFormXS_THD>();
        f->FormCreate();
        f->tbADDClick();
        return f;
    }
};

TEST_P(SalesReturnFormTest, EnteredReturnSavesAuditsAndTakesTheGoodsBack) {
    auto f = newReturn("K1");
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "K1");
    DatasetFields::of(f->SQL_MX()).setText("SPBM", "P1");
    // Changes the quantity of the current line and adds no line: one row is saved below.
    f->Edit_CodebarKeyPress("+2");
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from XTD_MX").toInt(), 1);
    const double due = f->SQL_ZB().asFloat("YJS");
    EXPECT_GT(due, 0);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 22, 1e-9);
    // Nothing paid back now: the whole return is owed to the customer.
    EXPECT_NEAR(number("select YINFYE from BM_WLDW where BM='K1'"), due, 1e-9);

    // The consumption record opens for the bill's customer only.
    QString shown;
    // Set before the click, because the dialog runs inside tbXFClick() and the handler has to note
    // its name and end it.
    prompt.answerModal([&](QDialog* d) {
        shown = d->objectName();
        return 0;
    });
    f->tbXFClick();
    EXPECT_EQ(shown, "FormCX_XFJL");
}

TEST_P(SalesReturnFormTest, CopiedSaleCannotReturnMoreThanWasSold) {
    exec("insert into XSD_ZB(ID,RQ,BMBM,DWBM,DWMC,JBRBM,SH,YJS,WJS) "
         "values('S1',?,'01','K1','王先生','000','T',0,0)",
         {ServerDate});
    exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ,CBJJ,ZP,DZ,JF) "
         "values('S1',1,'P1','树脂镜片',2,100,200,200,40,'F','T','T')");
    // Opened for H1 on purpose: copying the sale must replace the customer with the sale's K1.
    auto f = newReturn("H1");
    f->copySale("S1");
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "K1");
    EXPECT_EQ(f->SQL_ZB().asString("ID_XSD"), "S1");
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    f->SQL_MX().setValue("SL", 3);
    f->SQL_MX().post();
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_TRUE(prompt.texts().join('\n').contains(QStringLiteral("最多还可退2！")))
        << prompt.texts().join('\n').toStdString();
    // The refused save must leave no header behind. The same form then saves once the quantity is
    // back at 2.
    EXPECT_EQ(scalar("select count(*) from XTD_ZB").toInt(), 0);
    f->SQL_MX().setValue("SL", 2);
    f->SQL_MX().post();
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 22, 1e-9);
}

// The return copied from a sale of 1399.32 with 80 off refunds the 1319.32 that was paid; the
// reduction box shows the carried part and follows the returned quantity.
TEST_P(SalesReturnFormTest, CopiedSaleRefundsNoMoreThanWasPaid) {
    reducedSale();
    auto f = newReturn("K1");
    f->copySale("S1");
    EXPECT_NEAR(f->SQL_ZB().asFloat("TJE"), 80, 1e-9);
    EXPECT_EQ(f->DBEdit_TJE->text(), QStringLiteral("80.00"));
    EXPECT_NEAR(f->SQL_ZB().asFloat("YJS"), 1319.32, 1e-9);
    // Half of the sale's quantity carries half of the reduction: 1399.32 / 2 = 699.66, less 80 / 2
    // = 40, gives 659.66.
    DatasetFields::of(f->SQL_MX()).setText("SL", "1");
    EXPECT_EQ(f->DBEdit_TJE->text(), QStringLiteral("40.00"));
    EXPECT_NEAR(f->SQL_ZB().asFloat("YJS"), 659.66, 1e-9);
    DatasetFields::of(f->SQL_MX()).setText("SL", "2");
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(number("select YJS from XTD_ZB"), 1319.32, 1e-9);
    EXPECT_NEAR(number("select YINFYE from BM_WLDW where BM='K1'"), 1319.32, 1e-9);
}

TRADE_ENGINES(SalesReturnFormTest);

} // namespace
