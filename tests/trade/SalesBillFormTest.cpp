#include "platform/db/DatasetFields.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/XS_XSDForm.h"
#include <QLabel>

#include "platform/ui/qt/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kTip = QStringLiteral("提示：");

class SalesBillFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserDept = QStringLiteral("01");
        DefaultSettlementMethod = QStringLiteral("01");
        DefaultTaxRate = 0;
        SalePriceRule = QStringLiteral("DJ");
        StoreDiscountRate = 100;
        stock("01", "P1", 20, 1000, 50);
    }
    std::unique_ptr<TFormXS_XSD> newSale(const QString& customer = {}) {
        DefaultCustomer = customer;
        auto f = std::make_unique<TFormXS_XSD>();
        f->FormCreate();
        f->tbADDClick();
        return f;
    }
    void typeLine(TFormXS_XSD& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
};

TEST_P(SalesBillFormTest, NoOrdinaryCustomerTakesTheWalkInOneCreatedWithTheSave) {
    auto f = newSale("NOPE");
    // The partner's caption is the customer's, not the base's supplier.
    ASSERT_NE(f->findChild<QLabel*>("lbPartner"), nullptr);
    EXPECT_EQ(f->findChild<QLabel*>("lbPartner")->text(), QStringLiteral("客户"));
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "K1"); // the first ordinary customer
    exec("update BM_WLDW set DWLX=2 where BM='K1'");
    auto g = newSale("NOPE");
    EXPECT_EQ(g->SQL_ZB().asString("DWBM"), "30001");
    EXPECT_EQ(scalar("select count(*) from BM_WLDW where BM='30001'").toInt(), 0);
    typeLine(*g, "SPBM", "P1");
    ASSERT_TRUE(g->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select MC from BM_WLDW where BM='30001'").toString(),
              QStringLiteral("零散客户"));
    EXPECT_EQ(scalar("select DWBM from XSD_ZB").toString(), "30001");
}

TEST_P(SalesBillFormTest, MemberPricesBarcodeBoxAndAmountReceived) {
    StoreDiscountRate = 90;
    SalePriceRule = QStringLiteral("YJ");
    auto f = newSale("H1");
    EXPECT_TRUE(f->bill().member);
    EXPECT_DOUBLE_EQ(f->bill().discount, 90); // the store-wide 90 beats the level's 95
    exec("update BM_SP set DZ_FLAG='T',JF_FLAG='T' where BM='P1'");
    typeLine(*f, "SPBM", "P1");
    EXPECT_NEAR(f->SQL_MX().asFloat("ZK"), 90, 1e-9);
    EXPECT_NEAR(f->SQL_MX().asFloat("DJ"), 144, 1e-9); // 160 less 10%
    f->Edit_CodebarKeyPress("+3");
    EXPECT_NEAR(f->SQL_MX().asFloat("SL"), 3, 1e-9);
    f->Edit_CodebarKeyPress("12.5");
    EXPECT_NEAR(f->SQL_MX().asFloat("DJ"), 12.5, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("YJS"), 37.5, 1e-9);
    // A member with a card balance starts on the card, which may not take more than is due.
    EXPECT_EQ(f->SQL_ZB().asString("JSFSBM"), "02");
    EXPECT_FALSE(f->SQL_ZBSKSetText("50"));
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！"));
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(f->DBLookupComboboxEh_JSFS->findData("01"));
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    EXPECT_TRUE(f->SQL_ZBSKSetText("50"));
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZL"), 12.5, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("XJS"), 37.5, 1e-9);
    EXPECT_NEAR(f->SQL_JS().asFloat("JSJE"), 37.5, 1e-9);

    // Without SJTZ the price column is read-only and "12.5" is a product code.
    auto g = newSale("K1");
    g->DBGridEh1->column(g->DBGridEh1->indexOfField("DJ")).readOnly = true;
    typeLine(*g, "SPBM", "P1");
    prompt.clear();
    g->Edit_CodebarKeyPress("12.5");
    EXPECT_NEAR(g->SQL_MX().asFloat("YJ"), 160, 1e-9);
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
}

TEST_P(SalesBillFormTest, MultiAccountAmountGoesThroughTheSplitAndAuditSaysSo) {
    auto f = newSale("K1");
    typeLine(*f, "SPBM", "P1");
    const int multi = f->DBLookupComboboxEh_JSFS->findData("09");
    ASSERT_GE(multi, 0);
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(multi);
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    EXPECT_FALSE(f->SQL_ZBSKSetText("100"));
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral("使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！"));
    prompt.answerModal([](QDialog* d) {
        auto* split = static_cast<TFormAssignJE2*>(d);
        split->FormShow();
        split->split().enterReceived(split->split().lineOfKind(0), 200);
        split->btOKClick();
        return split->result();
    });
    f->btAssignJEClick();
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZL"), 40, 1e-9);
    EXPECT_EQ(f->SQL_JS().recordCount(), 1);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 19, 1e-9);
    EXPECT_NEAR(number("select JSJE from XSD_JS"), 160, 1e-9);
}

// Printing marks the bill printed; an audited bill so marked still saves and prints again.
TEST_P(SalesBillFormTest, PrintingMarksTheBillPrinted) {
    auto f = newSale("K1");
    typeLine(*f, "SPBM", "P1");
    f->btOKClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    const QString no = f->Edit_ID->text();
    EXPECT_EQ(scalar("select DY from XSD_ZB where ID=?", {no}).toString(), "F");
    prompt.clear();
    f->tbPrintClick(); // the format previews; the preview is dismissed
    EXPECT_EQ(scalar("select DY from XSD_ZB where ID=?", {no}).toString(), "T");
    EXPECT_EQ(f->SQL_ZB().asString("DY"), "T");
    f->tbPrintClick();
    ASSERT_EQ(prompt.count(), 2) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(prompt.shown()[1].kind, QStringLiteral("modal"));
}

TRADE_ENGINES(SalesBillFormTest);

} // namespace
