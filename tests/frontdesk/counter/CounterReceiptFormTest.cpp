/*
 * Works the receipt window of the counter as a cashier would, from the amount it proposes to the
 * booked payment. The fixture prepares an unpaid sale, a test fills in the controls and calls
 * btOKClick, and then reads the message shown, the dialog result and the tables. Refused input
 * must leave the window open and the database unchanged.
 */
#include "frontdesk/counter/ui/JS_SKD_POSForm.h"
#include "tests/trade/SalesFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A posted sale S1 of customer K1 with 300 unpaid.
class CounterReceiptFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sale is inserted as already posted, so no code has raised the customer's receivable;
        // the update below sets it to the same 300.
        exec("insert into XSD_ZB(ID,RQ,DWBM,DWMC,YJS,XJS,EJS,WJS,SH,ZDR) "
             "values('S1',?,'K1','王先生',500,200,200,300,'T','管理员')",
             {ServerDate});
        exec("update BM_WLDW set YINSYE=300,WLYE=300 where BM='K1'");
        DefaultSettlementMethod = QStringLiteral("01");
    }
    // In Qt setText clears the modified flag, so it is set again to make the text look typed by
    // the user.
    void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        edit->setModified(true);
    }
};

TEST_P(CounterReceiptFormTest, ProposesTheRestRefusesMoreAndBooksAPartPayment) {
    std::unique_ptr<TFormJS_SKD_POS> f(TFormJS_SKD_POS::CreateForCustomer(nullptr, "S1"));
    ASSERT_TRUE(f->isReady()) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("收款单"));
    EXPECT_EQ(f->DBEdit_ZJE->text(), "300.00");
    EXPECT_EQ(f->DBText_WJS->text(), "300.00");
    // Cash and deposit only; the default method is chosen.
    ASSERT_EQ(f->DBLookupComboboxEh_JSFS->count(), 2);
    EXPECT_EQ(f->DBLookupComboboxEh_JSFS->itemData(1).toString(), "03");
    EXPECT_EQ(f->DBLookupComboboxEh_JSFS->currentData().toString(), "01");

    // 50 more than the open 300: the window stays open with result 0 and no receipt is stored.
    type(f->DBEdit_ZJE, "350");
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[本次收款]不能大于[未付金额]！"));
    EXPECT_EQ(scalar("select count(*) from SKD_ZB").toInt(), 0);
    EXPECT_EQ(f->result(), 0);

    // The open amount falls from 300 to 180 and the settled one rises from 200 to 320; the
    // customer's receivable follows.
    type(f->DBEdit_ZJE, "120");
    f->btOKClick();
    EXPECT_EQ(f->result(), int(QDialog::Accepted)) << prompt.texts().join('\n').toStdString();
    EXPECT_NEAR(number("select WJS from XSD_ZB where ID='S1'"), 180, 1e-9);
    EXPECT_NEAR(number("select EJS from XSD_ZB where ID='S1'"), 320, 1e-9);
    EXPECT_NEAR(partner("YINSYE", "K1"), 180, 1e-9);
    EXPECT_EQ(scalar("select DJID from SKD_MX").toString(), "S1");
    EXPECT_EQ(scalar("select SH from SKD_ZB").toString(), "T");
}

TEST_P(CounterReceiptFormTest, WithoutAMethodOrAmountNothingIsStored) {
    DefaultSettlementMethod = QStringLiteral("02"); // a card method is not offered
    std::unique_ptr<TFormJS_SKD_POS> f(TFormJS_SKD_POS::CreateForCustomer(nullptr, "S1"));
    ASSERT_TRUE(f->isReady());
    // The default method is not in the list, so nothing is selected, and the missing method is
    // reported first.
    EXPECT_EQ(f->DBLookupComboboxEh_JSFS->currentIndex(), -1);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[结算方式]呢！"));
    // The handler is called directly so that the form takes over the chosen method.
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    // Zero counts as not filled in.
    type(f->DBEdit_ZJE, "0");
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[本次收款]呢！"));
    EXPECT_EQ(scalar("select count(*) from SKD_ZB").toInt(), 0);
    EXPECT_NEAR(number("select WJS from XSD_ZB where ID='S1'"), 300, 1e-9);

    // A sale that is not there opens nothing.
    std::unique_ptr<TFormJS_SKD_POS> none(TFormJS_SKD_POS::CreateForCustomer(nullptr, "S9"));
    // The window object still exists for an unknown sale, so callers have to ask isReady.
    EXPECT_FALSE(none->isReady());
    EXPECT_FALSE(none->btOK->isEnabled());
}

TRADE_ENGINES(CounterReceiptFormTest);

} // namespace
