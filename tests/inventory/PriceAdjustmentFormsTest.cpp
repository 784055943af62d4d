#include "inventory/ui/KC_TJDForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "tests/inventory/InventoryFormFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PriceAdjustmentFormsTest : public InventoryFormTest {
protected:
    void TearDown() override {
        LoginName = QStringLiteral("admin");
        RightsBill.clear();
        InventoryFormTest::TearDown();
    }
};

// The pickers start at today and 30 days on, and a new bill keeps the dates of the bill shown;
// the sale prices one to five start hidden; a line starts with its old prices; extraction asks
// first; generation needs a number; the audit writes the header alone and the price applies
// at once; un-audit takes it out.
TEST_P(PriceAdjustmentFormsTest, LinesPricesValidityAndAudit) {
    exec("update BM_SP set JJ=20,JP='SZJP' where BM='P1'");
    auto f = window<TFormKC_TJD>();
    EXPECT_EQ(f->DateTimePicker2->date(), ServerDate);
    EXPECT_EQ(f->DateTimePicker3->date(), ServerDate.addDays(30));
    EXPECT_EQ(f->ComboBox_LB->currentData().toString(), "%");
    EXPECT_EQ(f->ComboBox_JG->currentText(), QStringLiteral("零售价生成幅度"));
    DBGrid* grid = f->DBGridEh1;
    EXPECT_TRUE(grid->column(grid->indexOfField("LSJ")).visible);
    EXPECT_FALSE(grid->column(grid->indexOfField("P1_OLD")).visible);
    EXPECT_FALSE(grid->column(grid->indexOfField("P5")).visible);
    EXPECT_EQ(grid->column(grid->indexOfField("LSJ_OLD")).title, QStringLiteral("零售价|旧"));
    EXPECT_TRUE(grid->column(grid->indexOfField("LSJ_OLD")).readOnly);
    EXPECT_FALSE(grid->column(grid->indexOfField("LSJ")).readOnly);

    f->tbADDClick();
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    typeLine(*f, "SPBM", "P1");
    Dataset& line = f->SQL_MX();
    EXPECT_DOUBLE_EQ(line.asFloat("LSJ_OLD"), 160);
    EXPECT_DOUBLE_EQ(line.asFloat("LSJ"), 160);
    EXPECT_DOUBLE_EQ(line.asFloat("JJ"), 20);

    prompt.clear();
    f->BitBtn2Click();
    EXPECT_EQ(prompt.texts(), QStringList({"请先填写[零售价生成幅度]！"}));
    f->Edit_FD->setText("abc");
    prompt.clear();
    f->BitBtn2Click();
    EXPECT_EQ(prompt.texts(), QStringList({"[零售价生成幅度]不是合法的小数！"}));
    f->Edit_FD->setText("15");
    f->BitBtn2Click();
    EXPECT_DOUBLE_EQ(line.valueAt(0, "LSJ").toDouble(), 23);

    prompt.answer(ID::NO);
    f->BitBtn1Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要提取选中类别中的全部商品吗?"));
    EXPECT_EQ(line.recordCount(), 1);
    prompt.answer(ID::YES);
    f->BitBtn1Click();
    EXPECT_EQ(line.recordCount(), 3); // P1 again, and P2

    // The empty barcode box offers the products that have a short code.
    prompt.clear();
    scan(f->Edit_Codebar, "");
    EXPECT_EQ(line.recordCount(), 4);
    EXPECT_EQ(line.asString("SPBM"), "P1");

    f->DateTimePicker2->setDate(QDate(2026, 3, 10));
    f->DateTimePicker3->setDate(QDate(2026, 3, 20));
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    const QString no = f->document().billNo();
    EXPECT_EQ(scalar("select SSSJ2 from TJD_ZB where ID=?", {no}).toDate(), QDate(2026, 3, 20));
    EXPECT_DOUBLE_EQ(GetAdjustedPrice("01", "P1", "LSJ", QDate(2026, 3, 15)), 0);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_EQ(scalar("select SHR from TJD_ZB where ID=?", {no}).toString(), OperatorName);
    // The later lines of P1 at the old price: the first line of the bill answers.
    EXPECT_GT(GetAdjustedPrice("01", "P1", "LSJ", QDate(2026, 3, 15)), 0);
    EXPECT_DOUBLE_EQ(number("select count(*) from KC_KCDTB"), 1); // nothing posted
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_DOUBLE_EQ(GetAdjustedPrice("01", "P1", "LSJ", QDate(2026, 3, 15)), 0);

    f->tbADDClick();
    EXPECT_EQ(f->DateTimePicker2->date(), QDate(2026, 3, 10));
    EXPECT_EQ(f->DateTimePicker3->date(), QDate(2026, 3, 20));
}

// Without the audit right the audit button still saves the bill, then refuses.
TEST_P(PriceAdjustmentFormsTest, AuditWithoutTheRightLeavesASavedBill) {
    auto f = window<TFormKC_TJD>();
    f->tbADDClick();
    typeLine(*f, "SPBM", "P2");
    const QString no = f->document().billNo();
    LoginName = QStringLiteral("zhang");
    RightsBill = QStringLiteral("'TJD1','TJD2'");
    prompt.clear();
    f->btOKClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("对不起，您没有该单据的[")))
        << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select SH from TJD_ZB where ID=?", {no}).toString(), "F");
    EXPECT_FALSE(f->document().isNew());
    EXPECT_FALSE(f->document().isAudited());
}

INVENTORY_ENGINES(PriceAdjustmentFormsTest);

} // namespace
