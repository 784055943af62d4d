/*
 * Checks the customer record windows on each engine against a single unpaid sale of customer K1.
 * The overdue check is driven through its modal window, with the answer queued beforehand, while
 * the other windows are built directly and their grids read. Login and rights are globals, so a
 * test that changes them relies on the teardown to put them back.
 */
#include "trade/ui/CustomerRecordForms.h"
#include "tests/trade/TradeFixture.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

class CustomerRecordFormsTest : public TradeTest {
protected:
    void TearDown() override {
        LoginName = QStringLiteral("admin");
        RightsOther.clear();
        TradeTest::TearDown();
    }
    void overdueSale() {
        // 50 billed, 0 settled and 50 owing; SKQZ is the server date itself, and the tests expect
        // that day to count as overdue already.
        exec("insert into XSD_ZB(ID,RQ,DWBM,SH,YJS,EJS,WJS,SKQZ) values('S1',?,'K1','T',50,0,50,?)",
             {QDate(2026, 3, 1), ServerDate});
    }
};

TEST_P(CustomerRecordFormsTest, OverdueWindowOnlyWithRowsAndContinueNeedsTheRight) {
    // Nothing overdue: the customer is taken and no window is shown.
    EXPECT_TRUE(TFormCX_CQWFKJL::Check(nullptr, QStringLiteral("王先生"), "K1"));
    EXPECT_EQ(prompt.count(), 0);

    overdueSale();
    // Queued before Check, which blocks while its window is open; the returned code decides
    // Check's result.
    prompt.answerModal([](QDialog* d) {
        auto* form = qobject_cast<TFormCX_CQWFKJL*>(d);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("客户超期未付款记录-王先生"));
        EXPECT_EQ(form->DBGridEh1->item(0, 2)->text(), "S1");
        EXPECT_EQ(form->DBGridEh1->item(1, 6)->text(), "50.00"); // the footer sum
        EXPECT_FALSE(form->btOK->isHidden());
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TFormCX_CQWFKJL::Check(nullptr, QStringLiteral("王先生"), "K1"));

    LoginName = QStringLiteral("li");
    RightsOther.clear();
    // Built directly so the hidden button can be read without a modal loop.
    TFormCX_CQWFKJL form(nullptr, QStringLiteral("王先生"), "K1");
    EXPECT_TRUE(form.hasRows());
    EXPECT_TRUE(form.btOK->isHidden());
    prompt.answerModal([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(TFormCX_CQWFKJL::Check(nullptr, QStringLiteral("王先生"), "K1"));
}

TEST_P(CustomerRecordFormsTest, ConsumptionRecordShowsLinesOfTheCurrentSaleAndOpenRowsRed) {
    overdueSale();
    exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL) values('S1',1,'P1','树脂镜片',1)");
    TFormCX_XFJL form(nullptr, "K1");
    ASSERT_EQ(form.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(form.DBGridEh1->item(0, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(form.DBGridEh1->item(1, 4)->foreground().color(), QColor(Qt::red)); // totals
    EXPECT_EQ(form.DBGridEh2->rowCount(), 1);
    // Row 1 is the totals row and belongs to no sale, so the lines grid must empty.
    form.DBGridEh1->selectRow(1);
    EXPECT_EQ(form.DBGridEh2->rowCount(), 0);
    TFormCX_YGJL optometry(nullptr, "K1");
    EXPECT_EQ(optometry.DBGridEh1->rowCount(), 0);
}

TRADE_ENGINES(CustomerRecordFormsTest);

} // namespace
