#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/BillDialog.h"
#include "trade/ui/TradeForms.h"
#include "trade/ui/XS_BHDForm.h"
#include "trade/ui/XS_DHDForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SalesOrderFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserDept = QStringLiteral("01");
        UserCode = QStringLiteral("000");
        DefaultSettlementMethod = QStringLiteral("01");
        DefaultTaxRate = 0;
        SalePriceRule = QStringLiteral("DJ");
        DefaultCustomer = QStringLiteral("K1");
        stock("01", "P1", 4, 200, 50);
    }
    void typeLine(TBillForm& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    std::unique_ptr<TFormXS_DHD> newOrder() {
        auto f = std::make_unique<TFormXS_DHD>();
        f->FormCreate();
        f->tbADDClick();
        return f;
    }
    // Answers the next modal with the replenishment window: checks, then saves when asked.
    void answerReplenishment(std::function<void(TFormXS_BHD&)> check) {
        prompt.answerModal([check](QDialog* d) {
            auto* dialog = qobject_cast<BillDialog*>(d);
            EXPECT_NE(dialog, nullptr);
            if (dialog)
                check(*static_cast<TFormXS_BHD*>(dialog->form()));
            return 0;
        });
    }
};

// The order records the store's stock and retail price, refuses an advance above the total,
// books the advance at audit, and generates its replenishment bill once.
TEST_P(SalesOrderFormTest, AdvanceAuditAndReplenishmentMadeOnce) {
    auto f = newOrder();
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "K1");
    typeLine(*f, "SPBM", "P1");
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("KCSL"), 4);
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ_LSJ"), 160);
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ"), 160);
    typeLine(*f, "SL", "10");
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZHJ"), 1600);
    // A product the store never stocked records no stock.
    f->SQL_MX().append();
    typeLine(*f, "SPBM", "P2");
    EXPECT_TRUE(f->SQL_MX().isNull("KCSL"));
    EXPECT_FALSE(f->btGenerate->isEnabled());

    f->DBEdit_YJS->setText("2000");
    f->DBEdit_YJS->setModified(true);
    Q_EMIT f->DBEdit_YJS->editingFinished();
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[预收]不能大于[总合计]！"));
    EXPECT_EQ(scalar("select count(*) from XDD_ZB").toInt(), 0);
    f->DBEdit_YJS->setText("300");
    f->DBEdit_YJS->setModified(true);
    Q_EMIT f->DBEdit_YJS->editingFinished();
    EXPECT_DOUBLE_EQ(f->SQL_JS().asFloat("JSJE"), 300);
    f->btOKClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"))
        << prompt.texts().join('\n').toStdString();
    EXPECT_NEAR(partner("YUSYE", "K1"), 300, 1e-9);
    EXPECT_NEAR(number("select JSJE from XDD_JS"), 300, 1e-9);
    ASSERT_TRUE(f->btGenerate->isEnabled());

    const QString order = f->Edit_ID->text();
    QString first;
    // Closed without saving: nothing is left behind.
    answerReplenishment([&](TFormXS_BHD& b) {
        EXPECT_EQ(b.SQL_ZB().asString("ID_XDD"), order);
        EXPECT_EQ(b.SQL_ZB().asString("BMBM"), "01");
        ASSERT_EQ(b.SQL_MX().recordCount(), 2);
        EXPECT_DOUBLE_EQ(b.SQL_MX().valueAt(0, "SL").toDouble(), 6); // 10 ordered, 4 in stock
        EXPECT_DOUBLE_EQ(b.SQL_MX().valueAt(0, "DJ").toDouble(), 160);
        EXPECT_DOUBLE_EQ(b.SQL_MX().valueAt(0, "JE").toDouble(), 960);
        EXPECT_DOUBLE_EQ(b.SQL_MX().valueAt(1, "SL").toDouble(), 1); // none recorded: all of it
    });
    f->btGenerateClick();
    EXPECT_EQ(scalar("select count(*) from BHD_ZB").toInt(), 0);
    answerReplenishment([&](TFormXS_BHD& b) {
        first = b.Edit_ID->text();
        EXPECT_TRUE(b.SaveBill(true)) << prompt.texts().join('\n').toStdString();
    });
    f->btGenerateClick();
    ASSERT_EQ(scalar("select count(*) from BHD_ZB").toInt(), 1);
    EXPECT_EQ(scalar("select ID_XDD from BHD_ZB").toString(), order);
    // The second press opens the bill saved the first time, edited lines and all.
    exec("update BHD_MX set SL=2 where XH=1");
    answerReplenishment([&](TFormXS_BHD& b) {
        EXPECT_EQ(b.Edit_ID->text(), first);
        EXPECT_DOUBLE_EQ(b.SQL_MX().valueAt(0, "SL").toDouble(), 2);
    });
    f->btGenerateClick();
    EXPECT_EQ(scalar("select count(*) from BHD_ZB").toInt(), 1);

    // While it exists the order stays audited.
    prompt.clear();
    f->btNotOKClick();
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("该单已生成销售补货单[") + first));
    EXPECT_EQ(scalar("select SH from XDD_ZB").toString(), "T");
}

// Changing the customer re-prices every line from its price column and keeps each line's
// discount; a typed discount is refused on a line that may not be discounted.
TEST_P(SalesOrderFormTest, CustomerRepricesAndDiscountGuard) {
    SalePriceRule = QStringLiteral("YJ"); // prices are list prices, discounts derive DJ
    auto f = newOrder();
    exec("update BM_SP set DZ_FLAG='T' where BM='P1'");
    exec("update BM_SP set DZ_FLAG='F' where BM='P2'");
    exec("update BM_WLDW set SYJG='会员价' where BM='H1'");
    typeLine(*f, "SPBM", "P1");
    typeLine(*f, "ZK", "80");
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ"), 128);
    f->SQL_ZBDWBMSetText("H1", false);
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "H1");
    EXPECT_EQ(f->order().priceColumn, "HYJ");
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("ZK"), 80);
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ"), 144 * 0.8); // HYJ 144 less 20%
    f->SQL_MX().append();
    typeLine(*f, "SPBM", "P2");
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("ZK"), 100);
    prompt.clear();
    typeLine(*f, "ZK", "50");
    EXPECT_EQ(prompt.last().text, QStringLiteral("该商品不允许打折！"));
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("ZK"), 100);
    // The sales record shows the customer's sales of the current line's product, newest first.
    EXPECT_FALSE(f->SQL_XSJL.isOpen() && !f->SQL_XSJL.isEmpty());
    const struct {
        const char* id;
        QDate date;
        const char* customer;
    } sales[] = {
        {"S1", {2026, 3, 1}, "H1"}, {"S2", {2026, 3, 9}, "H1"}, {"S3", {2026, 3, 10}, "K1"}};
    for (const auto& sale : sales) {
        exec("insert into XSD_ZB(ID,RQ,DWBM,SH) values(?,?,?,'F')",
             {QString::fromLatin1(sale.id), sale.date, QString::fromLatin1(sale.customer)});
        exec("insert into XSD_MX(ID,XH,SPBM,SL,DJ,JE,HJ) values(?,1,'P1',1,150,150,150)",
             {QString::fromLatin1(sale.id)});
    }
    f->SQL_MX().setRecNo(1);
    ASSERT_TRUE(f->SQL_XSJL.isOpen());
    ASSERT_EQ(f->SQL_XSJL.recordCount(), 2);
    EXPECT_EQ(f->SQL_XSJL.valueAt(0, "ID").toString(), "S2");
}

// The replenishment bill asks for neither partner nor settlement method, takes products and
// the barcode box, and audits as a mark only.
TEST_P(SalesOrderFormTest, ReplenishmentByHandWithTheBarcodeBox) {
    std::unique_ptr<BillDialog> dialog(TFormXS_BHD::CreateWithOrder(nullptr, {}, {}));
    auto& b = *static_cast<TFormXS_BHD*>(dialog->form());
    EXPECT_FALSE(b.document().isOpen());
    EXPECT_TRUE(b.DBEdit_DWBM->isHidden());
    EXPECT_TRUE(b.DBLookupComboboxEh_JSFS->isHidden());
    b.tbADDClick();
    ASSERT_TRUE(b.document().isOpen());
    EXPECT_EQ(b.SQL_ZB().asString("BMBM"), "01");
    EXPECT_EQ(b.SQL_ZB().asString("JBRBM"), "000");
    b.Edit_CodebarKeyPress("P1");
    EXPECT_DOUBLE_EQ(b.SQL_MX().asFloat("DJ"), 160);
    b.Edit_CodebarKeyPress("+3");
    EXPECT_DOUBLE_EQ(b.SQL_MX().asFloat("JE"), 480);
    b.Edit_CodebarKeyPress("55.5");
    EXPECT_DOUBLE_EQ(b.SQL_MX().asFloat("JE"), 166.5);
    b.Edit_CodebarKeyPress("P2");
    ASSERT_EQ(b.SQL_MX().recordCount(), 2);
    typeLine(b, "JE", "70"); // a typed amount stays as typed
    EXPECT_DOUBLE_EQ(b.SQL_MX().asFloat("DJ"), 100);
    EXPECT_DOUBLE_EQ(b.SQL_ZB().asFloat("ZJE"), 236.5);
    b.Edit_CodebarKeyPress("NOPE");
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    b.btOKClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select SH from BHD_ZB").toString(), "T");
    EXPECT_DOUBLE_EQ(number("select ZSL from BHD_ZB"), 4);
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 4, 1e-9); // no stock moves
    EXPECT_EQ(b.lastNumber(), b.Edit_ID->text());
    b.btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));

    // An order that does not exist gives a new bill without department or lines, and its save
    // asks for the department.
    std::unique_ptr<BillDialog> none(TFormXS_BHD::CreateWithOrder(nullptr, {}, "NOPE"));
    auto& n = *static_cast<TFormXS_BHD*>(none->form());
    ASSERT_TRUE(n.document().isNew());
    EXPECT_EQ(n.SQL_ZB().asString("BMBM"), "");
    n.Edit_CodebarKeyPress("P1");
    EXPECT_FALSE(n.SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[部门]！"));
}

// The order opens under its menu item and by drill-down; a replenishment bill by drill-down in
// its modal window on the stored bill.
TEST_P(SalesOrderFormTest, MenuItemAndDrillDown) {
    exec("insert into XDD_ZB(ID,RQ,BMBM,BMMC,DWBM,JBRBM,JSFSBM,ZDR,SH,ZSL,ZJE,ZSE,ZHJ,"
         "YJS) values('D7',?,'01','门店01','K1','000','01',?,'F',2,160,0,160,0)",
         {ServerDate, OperatorName});
    exec("insert into XDD_JS(ID,XH,BM,MC,JSJE) values('D7',1,'01','现金',0)");
    exec("insert into XDD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ) values('D7',1,'P1','树脂镜片',2,80,160,"
         "160)");
    exec("update XDD_MX set ZK=100,SE=0,RT=0 where ID='D7'");
    exec("insert into BHD_ZB(ID,RQ,BMBM,JBRBM,ZDR,SH) values('B7',?,'01','000',?,'F')",
         {ServerDate, OperatorName});
    exec("insert into BHD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE) values('B7',1,'P2','镜架',3,100,300)");
    FormRegistry::instance().clear();
    RegisterTradeForms();
    OpenBill("XDD_ZB", "D7");
    auto* opened = qobject_cast<TFormXS_DHD*>(FormRegistry::instance().liveChild("XS_DHD"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->document().state(), BusinessDocument::State::Saved);
    EXPECT_DOUBLE_EQ(opened->SQL_ZB().asFloat("ZHJ"), 160);
    opened->close();
    FormRegistry::instance().clear();
    EXPECT_EQ(prompt.count(), 0) << prompt.texts().join('\n').toStdString();

    answerReplenishment([](TFormXS_BHD& b) {
        EXPECT_EQ(b.document().state(), BusinessDocument::State::Saved);
        EXPECT_DOUBLE_EQ(b.SQL_ZB().asFloat("ZJE"), 300);
    });
    prompt.clear();
    OpenBill("BHD_ZB", "B7");
    ASSERT_EQ(prompt.count(), 1) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
}

TRADE_ENGINES(SalesOrderFormTest);

} // namespace
