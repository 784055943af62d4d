#include "frontdesk/counter/ui/XS_THD_POSForm.h"
#include "frontdesk/ui/BillDialog.h"
#include "platform/db/DatasetFields.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/PrintFormatDesign.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/AssignJE1Form.h"

#include "platform/core/IniFile.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Product P3 costs 40; the operator 000 sells in store 01.
class CounterReturnFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('007','小张','01','T')");
        UserDept = QStringLiteral("01");
        UserCode = QStringLiteral("000");
        DefaultSettlementMethod = QStringLiteral("01");
        DefaultTaxRate = 0;
        SalePriceRule = QStringLiteral("DJ");
        StoreDiscountRate = 100;
        product("P3", "镜布", 40);
        exec("update BM_SP set TM='6901234567890' where BM='P3'");
        DefaultCustomer = QStringLiteral("K1");
        ini = std::make_unique<IniFile>(dir.filePath("Default.ini"));
        savedIni = IniDefault;
        IniDefault = ini.get();
    }
    void TearDown() override {
        if (ini)
            IniDefault = savedIni;
        SalesTest::TearDown();
    }
    QTemporaryDir dir;
    std::unique_ptr<IniFile> ini;
    IniFile* savedIni = nullptr;
    std::unique_ptr<BillDialog> newReturn() {
        return std::unique_ptr<BillDialog>(TFormXS_THD_POS::Create(nullptr));
    }
    static TFormXS_THD_POS* form(BillDialog& d) { return static_cast<TFormXS_THD_POS*>(d.form()); }
    // The split dialog pays amount back in cash and presses OK; its result is the dialog's.
    void splitPays(TFormXS_THD_POS* f, double amount) {
        prompt.answerModal([f, amount](QDialog* d) {
            auto* split = qobject_cast<TFormAssignJE1*>(d);
            if (!split)
                return 0;
            Dataset& lines = f->SQL_JS();
            if (amount != 0 && lines.locate("BM", "01")) {
                lines.edit();
                lines.setValue("JSJE", amount);
                lines.post();
            }
            split->btOKClick();
            return split->result();
        });
    }
};

TEST_P(CounterReturnFormTest, GoodsComeBackAtTheirCostIntoAStoreBelowZero) {
    stock("01", "P3", -2, -100, 50);
    // The summary takes the counter's own bill name, not the back office's.
    exec("update GG_PZ set FullName=? where ShortName='XTD_POS'", {QStringLiteral("前台退货单")});
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    ASSERT_TRUE(f->document().isNew()) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("前台退货"));
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "K1");
    EXPECT_EQ(f->SQL_ZB().asInteger("FKQX"), 1);
    EXPECT_EQ(f->SQL_ZB().asString("LX"), QStringLiteral("零售"));
    // The last digits of the barcode find the product.
    f->Edit_CodebarKeyPress("567890");
    f->Edit_CodebarKeyPress("+2");
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P3");
    const double due = f->SQL_ZB().asFloat("YJS");
    ASSERT_GT(due, 0);

    splitPays(f, due);
    f->btOKClick();
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("审核成功！")))
        << prompt.texts().join('\n').toStdString();
    const StockRow row = stockRow("01", "P3");
    EXPECT_NEAR(row.KCSL, 0, 1e-9);
    EXPECT_NEAR(row.KCJE, -20, 1e-9);
    EXPECT_NEAR(row.CBJJ, 50, 1e-9);
    EXPECT_EQ(scalar("select SH from XTD_ZB").toString(), "T");
    EXPECT_EQ(scalar("select ZY from XTD_ZB").toString(), QStringLiteral("前台退货[镜布]"));
    // Paid back in full: nothing owed to the customer.
    EXPECT_NEAR(partner("YINFYE", "K1"), 0, 1e-9);
    // The next return is open already.
    EXPECT_TRUE(f->document().isNew());
    EXPECT_NE(f->document().billNo(), scalar("select ID from XTD_ZB").toString());
}

TEST_P(CounterReturnFormTest, NoToTheZeroRefundLeavesASavedUnauditedReturn) {
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    f->Edit_CodebarKeyPress("P3");
    splitPays(f, 0);
    f->btOKClick(); // the question's default is No
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("您确信[本次现付]为零吗？")));
    EXPECT_EQ(scalar("select SH from XTD_ZB").toString(), "F");
    EXPECT_FALSE(stockRow("01", "P3").exists);
    EXPECT_FALSE(f->document().isAudited());

    // The next attempt runs every step again.
    prompt.clear();
    splitPays(f, 0);
    prompt.answer(ID::YES);
    f->btOKClick();
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("审核成功！")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from XTD_ZB").toInt(), 1);
    EXPECT_EQ(scalar("select SH from XTD_ZB").toString(), "T");
    EXPECT_NEAR(stockRow("01", "P3").KCSL, 1, 1e-9);
    // Nothing paid back: the whole return is owed to the customer.
    EXPECT_NEAR(partner("YINFYE", "K1"), number("select YJS from XTD_ZB"), 1e-9);
}

TEST_P(CounterReturnFormTest, SplitAboveWhatIsDueIsRefusedAndNothingIsSaved) {
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    f->Edit_CodebarKeyPress("P3");
    splitPays(f, f->SQL_ZB().asFloat("YJS") + 1);
    f->btOKClick();
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("[结算金额]合计不能大于[应付]！")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from XTD_ZB").toInt(), 0);
    // The lines are as they were before the split.
    EXPECT_TRUE(f->SQL_JS().isEmpty());
}

TEST_P(CounterReturnFormTest, EntrySettingsAndTheClerksChoicesStay) {
    // LJ: a second scan adds to the line.
    IniDefault->writeBool("POS", "LJ", true);
    {
        auto d = newReturn();
        TFormXS_THD_POS* f = form(*d);
        f->Edit_CodebarKeyPress("6901234567890");
        f->Edit_CodebarKeyPress("6901234567890");
        ASSERT_EQ(f->SQL_MX().recordCount(), 1);
        EXPECT_NEAR(f->SQL_MX().asFloat("SL"), 2, 1e-9);

        // A customer found later keeps the clerk's salesperson and department.
        f->SQL_ZB().setValue("JBRBM", "007");
        exec("update BM_WLDW set LLBM='02',LLR='000' where BM='H1'");
        f->SQL_ZBDWBMSetText("H1", false);
        EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "H1");
        EXPECT_EQ(f->SQL_ZB().asString("JBRBM"), "007");
        EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");
        EXPECT_EQ(f->SQL_ZB().asInteger("FKQX"), 1);
    }
    // DH off: the number box waits for a number.
    IniDefault->writeBool("POS", "DH", false);
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    EXPECT_FALSE(f->document().isOpen());
    EXPECT_TRUE(f->Edit_ID->text().isEmpty());
    EXPECT_FALSE(f->Edit_ID->isReadOnly());
    f->Edit_ID->setText("T001");
    f->Edit_IDExit();
    EXPECT_TRUE(f->document().isNew());
    EXPECT_EQ(f->document().billNo(), "T001");
}

// BX: the salesperson is the clerk's choice; a copied sale takes back no more than was sold.
TEST_P(CounterReturnFormTest, AuditNeedsASalespersonAndACopyReturnsNoMoreThanWasSold) {
    IniDefault->writeBool("POS", "BX", true);
    exec("insert into XSD_ZB(ID,RQ,BMBM,DWBM,DWMC,JBRBM,SH,YJS,WJS) "
         "values('S1',?,'01','K1','王先生','000','T',0,0)",
         {ServerDate});
    exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ,CBJJ,ZP,DZ,JF) "
         "values('S1',1,'P1','树脂镜片',2,100,200,200,40,'F','T','T')");
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    EXPECT_TRUE(f->SQL_ZB().asString("JBRBM").isEmpty());
    f->Edit_CodebarKeyPress("P3");
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[营业员]！"));
    EXPECT_EQ(scalar("select count(*) from XTD_ZB").toInt(), 0);

    // The copy brings the sale's salesperson.
    f->SQL_MX().remove();
    f->copySale("S1");
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->SQL_ZB().asString("JBRBM"), "000");
    f->SQL_MX().setValue("SL", 3);
    f->SQL_MX().post();
    splitPays(f, 0);
    f->btOKClick();
    EXPECT_TRUE(prompt.texts().join('\n').contains(QStringLiteral("最多还可退2！")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from XTD_ZB").toInt(), 0);
}

// The counter return copied from a sale with 80 off pays back what was paid, not the list amount.
TEST_P(CounterReturnFormTest, CopiedSaleRefundsNoMoreThanWasPaid) {
    reducedSale();
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    f->copySale("S1");
    EXPECT_NEAR(f->SQL_ZB().asFloat("TJE"), 80, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("YJS"), 1319.32, 1e-9);
    splitPays(f, 1319.32);
    f->btOKClick();
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("审核成功！")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_NEAR(number("select YJS from XTD_ZB"), 1319.32, 1e-9);
    EXPECT_NEAR(number("select sum(JSJE) from XTD_JS"), 1319.32, 1e-9);
}

// Hot key 408: the card's member becomes the customer and the card number is kept for the
// receipt and the audit's card check; an expired card stops the audit after the save.
TEST_P(CounterReturnFormTest, MemberCardKeyKeepsTheCardForTheAuditsCheck) {
    exec("insert into HY_CARD(CARD,KHBM,KHMC,YXQZ,STATE) values('C001','H1','李女士',?,?)",
         {ServerDate.addDays(-1), QStringLiteral("在用")});
    ChooserWindows::Register("TFormInputCard", [](ChooserCall& call) {
        call.code = "H1";
        call.name = "C001";
        return true;
    });
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    EXPECT_TRUE(f->runHotKey(408));
    ChooserWindows::Register("TFormInputCard", {});
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "H1");
    QString card = "empty";
    f->frReport1GetValue("HYKH", card);
    EXPECT_EQ(card, "C001");

    f->Edit_CodebarKeyPress("P3");
    splitPays(f, 0);
    prompt.answer(ID::YES); // nothing paid back now
    f->btOKClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("该会员卡号已过期！")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select SH from XTD_ZB").toString(), "F");
    EXPECT_FALSE(stockRow("01", "P3").exists);
}

// With "审核通过后打印单据" ticked the audited return prints before the next one opens.
TEST_P(CounterReturnFormTest, PrintsAfterTheAuditWhenAsked) {
    exec("update GG_PZ set Preview='F' where ShortName='XTD_POS'");
    const QString pdf = dir.filePath("return.pdf");
    BillPrinterSetup = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    auto d = newReturn();
    TFormXS_THD_POS* f = form(*d);
    f->CheckBox_Print->setChecked(true);
    f->Edit_CodebarKeyPress("P3");
    splitPays(f, f->SQL_ZB().asFloat("YJS"));
    f->btOKClick();
    BillPrinterSetup = nullptr;
    const QStringList texts = prompt.texts();
    ASSERT_TRUE(texts.contains(QStringLiteral("审核成功！"))) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("打印完成！")) << texts.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(scalar("select DY from XTD_ZB").toString(), "T");
    EXPECT_TRUE(f->document().isNew());
}

TRADE_ENGINES(CounterReturnFormTest);

} // namespace
