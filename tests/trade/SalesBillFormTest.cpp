#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/SheetReader.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/trade/PrintToPdf.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/BillDialog.h"
#include "trade/ui/CX_CKDJForm.h"
#include "trade/ui/XS_BHDForm.h"
#include "trade/ui/XS_THDForm.h"
#include "trade/ui/XS_XSDForm.h"
#include <QLabel>

#include "platform/ui/qt/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using PromptCaption::kTip;

class SalesBillFormTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        billWindowDefaults();
    }
    std::unique_ptr<TFormXS_XSD> newSale(const QString& customer = {}) {
        DefaultCustomer = customer;
        auto f = std::make_unique<TFormXS_XSD>();
        f->FormCreate();
        f->tbADDClick();
        return f;
    }
    void typeLine(TBillForm& f, const char* field, const QString& text) {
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

// Answers the pick-lists of a bill window: the stock list with fixed codes, keeping what it was
// asked.
class PickedCodes : public BillChoosers {
public:
    explicit PickedCodes(QStringList codes) : codes_(std::move(codes)) {
        BillChoosers::install(this);
    }
    ~PickedCodes() override { BillChoosers::install(nullptr); }
    bool ChooseStockProduct(QStringList& list) override {
        asked = QStringList{"stock"} + list;
        list = codes_;
        return true;
    }
    bool ChooseProduct(QStringList& list) override {
        asked = QStringList{"plain"} + list;
        list = codes_;
        return true;
    }
    QStringList asked;

private:
    QStringList codes_;
};

// Chooses bill number in the reference picker the window opens.
void chooseReference(ScriptedPrompt& prompt, const QString& number) {
    prompt.answerModal([number](QDialog* d) {
        auto* picker = qobject_cast<TFormCX_CKDJ*>(d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return 0;
        EXPECT_TRUE(picker->listing().locate("ID", number));
        picker->tbChoiceClick();
        return picker->result();
    });
}

// The reference menu: a sales order's lines keep their prices; a receipt's are priced afresh at
// the customer's prices with the receipt's price as their cost. The first copy fills the empty
// line, the next one appends.
TEST_P(SalesBillFormTest, ReferenceCopiesFromOrderAndReceipt) {
    exec("insert into XDD_ZB(ID,RQ,BMBM,DWBM,JBRBM,SH) values('D1',?,'01','K1','000','T')",
         {ServerDate});
    exec("insert into XDD_MX(ID,XH,SPBM,SPMC,SL,YJ,ZK,DJ,JE,HJ,DJ_LSJ,ZP,DZ,JF) "
         "values('D1',1,'P1','树脂镜片',2,160,90,144,288,288,160,'F','T','T')");
    exec("insert into RKD_ZB(ID,RQ,BMBM,DWBM,JBRBM,SH) values('R1',?,'01','G1','000','T')",
         {ServerDate});
    exec("insert into RKD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ) "
         "values('R1',1,'P2','镜架',3,42,126,126)");
    auto f = newSale("K1");
    chooseReference(prompt, "D1");
    f->PopupMenu1_DHDClick("XDD_ZB");
    ASSERT_EQ(f->SQL_MX().recordCount(), 1) << prompt.texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ"), 144);
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("CBJJ"), 50); // the store's average cost
    chooseReference(prompt, "R1");
    f->PopupMenu1_DHDClick("RKD_ZB");
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    EXPECT_EQ(f->SQL_MX().recNo(), 1);
    EXPECT_EQ(f->SQL_MX().valueAt(1, "SPBM").toString(), "P2");
    EXPECT_DOUBLE_EQ(f->SQL_MX().valueAt(1, "DJ").toDouble(), 100); // P2's LSJ
    EXPECT_DOUBLE_EQ(f->SQL_MX().valueAt(1, "CBJJ").toDouble(), 42);
    EXPECT_DOUBLE_EQ(f->SQL_MX().valueAt(1, "SL").toDouble(), 3);
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("ZHJ"), 588);
    EXPECT_EQ(scalar("select count(*) from XDD_MX where ID='D1'").toInt(), 1);
}

// The product column's button takes several products from the store's stock list, one line
// each; a typed discount on a line that may not be discounted is refused.
TEST_P(SalesBillFormTest, StockListPicksSeveralAndDiscountGuard) {
    stock("01", "P2", 5, 250, 50);
    exec("update BM_SP set DZ_FLAG='F'");
    auto f = newSale("K1");
    PickedCodes picked({"P1", "P2"});
    f->DBGridEh1Columns1EditButtonClick();
    EXPECT_EQ(picked.asked, (QStringList{"stock", "01", "LSJ", "XSD"}));
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    EXPECT_EQ(f->SQL_MX().valueAt(0, "SPBM").toString(), "P1");
    EXPECT_EQ(f->SQL_MX().valueAt(1, "SPBM").toString(), "P2");
    prompt.clear();
    typeLine(*f, "ZK", "50");
    EXPECT_EQ(prompt.last().text, QStringLiteral("该商品不允许打折！"));
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("ZK"), 100);

    // A return offers every product, after the department, and guards its discounts alike.
    TFormXS_THD r;
    r.FormCreate();
    r.tbADDClick();
    r.SQL_ZB().setValue("BMBM", QVariant());
    prompt.clear();
    r.DBGridEh1Columns1EditButtonClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[部门]！"));
    r.SQL_ZB().setValue("BMBM", "01");
    r.DBGridEh1Columns1EditButtonClick();
    EXPECT_EQ(picked.asked, (QStringList{"plain", ""}));
    ASSERT_EQ(r.SQL_MX().recordCount(), 2);
    typeLine(r, "ZK", "50");
    EXPECT_EQ(prompt.last().text, QStringLiteral("该商品不允许打折！"));
}

// The side buttons open the customer's records, the stock of the product in every store, and
// the replenishment bill kept in the settings, whose last number is written back.
TEST_P(SalesBillFormTest, SideWindows) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Default.ini"));
    IniFile* saved = IniDefault;
    IniDefault = &ini;
    auto f = newSale("K1");
    typeLine(*f, "SPBM", "P1");
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        prompt.answerModal([&](QDialog* d) {
            shown << d->objectName();
            return 0;
        });
    f->tbXFClick();
    f->tbYGClick();
    EXPECT_TRUE(f->runHotKey(410));
    EXPECT_EQ(shown, (QStringList{"FormCX_XFJL", "FormCX_YGJL", "FormKc006"}));

    QString made;
    prompt.answerModal([&](QDialog* d) {
        auto* b = static_cast<TFormXS_BHD*>(static_cast<BillDialog*>(d)->form());
        EXPECT_FALSE(b->document().isOpen()); // no number kept yet: no bill
        b->tbADDClick();
        b->Edit_CodebarKeyPress("P1");
        EXPECT_TRUE(b->SaveBill(true));
        made = b->Edit_ID->text();
        return 0;
    });
    f->tbBHClick();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(ini.readString("XSD", "ID_BHD"), made);
    prompt.answerModal([&](QDialog* d) {
        auto* b = static_cast<TFormXS_BHD*>(static_cast<BillDialog*>(d)->form());
        EXPECT_EQ(b->SQL_ZB().asString("ID"), made);
        return 0;
    });
    f->tbBHClick();
    IniDefault = saved;

    // The unpacking window names the unpacked and the obtained product; the obtained one
    // replaces the unpacked line, else gets a line of its own.
    stock("01", "P2", 5, 250, 50);
    QStringList asked;
    TSalesBillForm::unpackingWindow = [&asked](QWidget* owner, const QString& dept,
                                               const QString& product) {
        asked << dept + "/" + product;
        return new QDialog(owner);
    };
    for (const char* unpacked : {"P1", "P9"})
        prompt.answerModal([unpacked](QDialog* d) {
            d->setProperty("PackCode", QString::fromLatin1(unpacked));
            d->setProperty("PieceCode", QStringLiteral("P2"));
            return 0;
        });
    f->tbCLClick();
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P2");
    f->tbCLClick();
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);
    EXPECT_EQ(asked, (QStringList{"01/P1", "01/P2"}));
    TSalesBillForm::unpackingWindow = nullptr;
}

// Enter in the split's grid steps through the lines, round to the first, and goes to OK once
// the received column settles what is due.
TEST_P(SalesBillFormTest, EnterInTheSplitGrid) {
    auto f = newSale("K1");
    typeLine(*f, "SPBM", "P1");
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(f->DBLookupComboboxEh_JSFS->findData("09"));
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    prompt.answerModal([&f](QDialog* d) {
        auto* split = static_cast<TFormAssignJE2*>(d);
        split->FormShow();
        Dataset& lines = f->SQL_JS();
        const int count = lines.recordCount();
        const int sk = split->DBGridEh1->indexOfField("SK");
        lines.setRecNo(count - 1);
        split->DBGridEh1->setCurrentIndex(split->DBGridEh1->model()->index(count - 2, sk));
        EXPECT_TRUE(split->DBGridEh1KeyPress(Qt::Key_Return));
        EXPECT_EQ(lines.recNo(), count);
        EXPECT_TRUE(split->DBGridEh1KeyPress(Qt::Key_Enter));
        EXPECT_EQ(lines.recNo(), 1);
        EXPECT_FALSE(split->DBGridEh1KeyPress(Qt::Key_Tab));
        split->split().enterReceived(split->split().lineOfKind(0), 160);
        EXPECT_TRUE(split->DBGridEh1KeyPress(Qt::Key_Return));
        EXPECT_EQ(split->focusWidget(), split->btOK);
        return 0;
    });
    f->btAssignJEClick();
}

// The sales bill's own print variables: page subtotals, the member card, a method's amount and
// the optometry record made for the sale.
TEST_P(SalesBillFormTest, OwnPrintVariables) {
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C2','H1',?,'在用','')",
         {QDate(2027, 1, 1)});
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C9','H1',?,'在用','')",
         {QDate(2027, 1, 1)});
    auto f = newSale("H1");
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(f->DBLookupComboboxEh_JSFS->findData("01"));
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    typeLine(*f, "SPBM", "P1");
    for (int i = 2; i <= 10; ++i) {
        f->SQL_MX().append();
        typeLine(*f, "SPBM", "P1");
        typeLine(*f, "DJ", QString::number(i));
    }
    f->SQL_MX().setRecNo(1);
    typeLine(*f, "DJ", "1");
    ASSERT_TRUE(f->SQL_ZBSKSetText("55"));
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    auto value = [&](const QString& name) {
        QString v = QStringLiteral("empty");
        f->frReport1GetValue(name, v);
        return v;
    };
    EXPECT_EQ(value("AllRows"), "7"); // no rows set in the format
    const struct {
        int line;
        const char* subtotal;
    } pages[] = {{1, "1.00"}, {7, "28.00"}, {8, "8.00"}, {10, "27.00"}};
    for (const auto& p : pages) {
        f->SQL_MX().setRecNo(p.line);
        EXPECT_EQ(value("CurrentXJ"), p.subtotal) << p.line;
    }
    EXPECT_EQ(value("HYKH"), "C2");
    f->bill().cardNumber = "C9";
    EXPECT_EQ(value("HYKH"), "C9");
    EXPECT_EQ(value("JSFS#01"), "55.00");
    EXPECT_EQ(value("JSFS#05"), "0.00");
    EXPECT_EQ(value("YGD_ZB.\"LXDH\""), "");

    const QString no = f->Edit_ID->text();
    exec("insert into YGD_ZB(ID,DWBM,LXDH,ID_XSD,SH) values('Y1','H1','13800000000',?,'T')", {no});
    exec("insert into YGD_MX(ID,N01) values('Y1','-2.50')");
    f->Edit_ID->clear();
    f->Edit_ID->setText(no);
    f->Edit_IDExit();
    EXPECT_EQ(value("YGD_ZB.\"LXDH\""), "13800000000");
    EXPECT_EQ(value("YGD_MX.\"N01\""), "-2.50");
    EXPECT_EQ(value("SQL_ZB.\"DWMC\""), QStringLiteral("李女士"));
    // The amount spelled out is what is due: the total less the reduction.
    f->SQL_ZB().setValue("TJE", 5);
    EXPECT_DOUBLE_EQ(f->SQL_ZB().asFloat("YJS"), 50);
    EXPECT_EQ(value("DXJE"), QStringLiteral("合计：伍拾元整 ￥50.00"));
}

// The printed sales bill agrees with itself: the lines and the table's total show the tax they
// add, and the reduction, so the amount in words is what the columns and the reduction give.
TEST_P(SalesBillFormTest, PrintedBillShowsTheTaxAndTheReductionItCounts) {
    DefaultTaxRate = 17;
    exec("update GG_PZ set Preview='F' where ShortName='XSD'");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sale.pdf"));
    PrintToPdf printer(pdf);
    auto f = newSale("K1");
    typeLine(*f, "SPBM", "P1");
    typeLine(*f, "DJ", "150");
    typeLine(*f, "SL", "2");
    ASSERT_NEAR(f->SQL_MX().asFloat("SE"), 51, 1e-9);
    ASSERT_NEAR(f->SQL_ZB().asFloat("ZHJ"), 351, 1e-9);
    f->SQL_ZB().setValue("TJE", 1);
    f->tbPrintClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("打印完成！"))
        << prompt.texts().join('\n').toStdString();
    const QString text = pdfText(pdf);
    for (const char* title : {"金额", "税额", "价税合计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("P1\\s+树脂镜片\\s+片\\s+2\\s+150.00\\s+300.00\\s+"
                                          "51.00\\s+351.00"))
            .match(text)
            .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("合计\\s+2\\s+300.00\\s+51.00\\s+351.00"))
                    .match(text)
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("调减：\\s*1.00")).match(text).hasMatch());
    EXPECT_TRUE(text.contains(QStringLiteral("合计：") + TFormDM::AmountInWords(350) +
                              QStringLiteral(" ￥350.00")));
}

// A spend promotion's reduction shows in the reduction box the moment it lowers the amount due.
TEST_P(SalesBillFormTest, SpendReductionShowsAsSoonAsItApplies) {
    exec("insert into BM_ZPCX(BM,MC,LX,QSSJ,JZSJ,JE1,ZS1,JE2,ZS2,JE3,ZS3,QY_FLAG) "
         "values('M01','满减','1',?,?,100,10,300,30,0,0,'T')",
         {QDate(2000, 1, 1), QDate(2099, 12, 31)});
    exec("update BM_SP set ZPCX='M01' where BM='P1'");
    auto f = newSale("K1");
    EXPECT_EQ(f->DBEdit_TJE->text(), QString());
    typeLine(*f, "SPBM", "P1"); // 160
    EXPECT_NEAR(f->SQL_ZB().asFloat("TJE"), 10, 1e-9);
    EXPECT_EQ(f->DBEdit_TJE->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(f->Label_YJS->text().startsWith(QStringLiteral("应收：150.00")))
        << f->Label_YJS->text().toStdString();
    typeLine(*f, "SL", "2"); // 320: the second tier
    EXPECT_EQ(f->DBEdit_TJE->text(), QStringLiteral("30.00"));
    EXPECT_TRUE(f->Label_YJS->text().startsWith(QStringLiteral("应收：290.00")));
    typeLine(*f, "SL", "0.5"); // 80: below every tier
    EXPECT_EQ(f->DBEdit_TJE->text(), QStringLiteral("0.00"));
}

// The bill's export holds the grid's shown columns under their titles, read back as a reader
// sees the workbook; an operator without the cost right gets no cost or margin column.
TEST_P(SalesBillFormTest, ExportWritesTheShownColumnsUnderTheirTitles) {
    OpenedFiles desktop;
    QTemporaryDir dir;
    const bool hideCost = HideCost;
    const auto restore = qScopeGuard([hideCost] { HideCost = hideCost; });
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "without the cost right" : "with the cost right");
        HideCost = hide;
        auto f = newSale("K1");
        typeLine(*f, "SPBM", "P1");
        const QString path = dir.filePath(hide ? QStringLiteral("hidden") : QStringLiteral("seen"));
        prompt.answerFile(path);
        f->tbDCClick();
        ASSERT_EQ(desktop.paths.value(desktop.paths.size() - 1), path + QStringLiteral(".xlsx"))
            << prompt.texts().join('\n').toStdString();
        const Sheet sheet = readFirstSheet(path + QStringLiteral(".xlsx"));
        EXPECT_EQ(sheet.titles.value(0), f->windowTitle() + QStringLiteral("-王先生"));
        ASSERT_EQ(sheet.rows.size(), 2);
        QStringList shown, labels;
        for (int c = 0; c < f->DBGridEh1->columnCount(); ++c)
            if (f->DBGridEh1->column(c).visible)
                shown << f->DBGridEh1->column(c).title;
        for (const QVariant& v : sheet.rows[0])
            labels << v.toString();
        EXPECT_EQ(labels, shown);
        for (const char* name : {"ID", "XH", "SPBM", "DJ_ZDJ", "CBJJ", "XSCB", "XSML"})
            EXPECT_FALSE(labels.contains(QLatin1String(name))) << name;
        for (const char* cost : {"成本均价", "销售成本", "销售毛利"})
            EXPECT_EQ(labels.contains(QString::fromUtf8(cost)), !hide) << cost;
        const int code = labels.indexOf(QStringLiteral("商品编码"));
        ASSERT_GE(code, 0) << labels.join(',').toStdString();
        EXPECT_EQ(sheet.rows[1].value(code).toString(), QStringLiteral("P1"));
        EXPECT_DOUBLE_EQ(sheet.rows[1].value(labels.indexOf(QStringLiteral("数量"))).toDouble(), 1);
    }
}

TRADE_ENGINES(SalesBillFormTest);

} // namespace
