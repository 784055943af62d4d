#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/KC_BYDForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/inventory/InventoryFormFixture.h"

#include <QComboBox>
#include <QPushButton>

namespace {

using LossOverflowFormsTest = InventoryFormTest;

// A loss bill as a clerk fills it: lines from the store's stock at the store's cost, reasons
// matched from what is typed, scans with "+5" and "12.50", a typed amount kept until the
// quantity changes; the save drops lines without product, stops at a line without quantity
// and numbers the rest.
TEST_P(LossOverflowFormsTest, LossLinesReasonsScansAndTheSave) {
    auto f = window<TFormKC_BSD>();
    f->tbADDClick();
    Dataset& h = f->SQL_ZB();
    Dataset& line = f->SQL_MX();
    EXPECT_EQ(h.asString("BMBM"), "01");
    EXPECT_EQ(h.asString("JBRBM"), "000");
    EXPECT_EQ(h.asString("JBRMC"), QStringLiteral("管理员"));
    EXPECT_EQ(f->storeCode(), "01");

    typeLine(*f, "SPBM", "P2"); // not in the store's stock
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    EXPECT_TRUE(line.asString("SPBM").isEmpty());
    typeLine(*f, "SPBM", "P1");
    EXPECT_EQ(line.asString("SPMC"), QStringLiteral("树脂镜片"));
    EXPECT_DOUBLE_EQ(line.asFloat("SL"), 1);
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 50); // the store's average cost
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 50);

    // Two reasons contain "破": the chooser offers them with the text as filter.
    chosenName = QStringLiteral("破碎");
    typeLine(*f, "BSYY", QStringLiteral("破"));
    EXPECT_EQ(codeChooser.value(0), QStringLiteral("BM_BSYY:破"));
    EXPECT_EQ(line.asString("BSYY"), QStringLiteral("破碎"));
    EXPECT_EQ(f->LastLossReason, QStringLiteral("破碎"));
    chosenName.clear(); // cancelled: the reason stays
    typeLine(*f, "BSYY", QStringLiteral("破"));
    EXPECT_EQ(line.asString("BSYY"), QStringLiteral("破碎"));

    // A scan of a product already on the current line adds a line, which takes the last
    // reason; "+5" is its quantity and "12.50" its unit value.
    scan(f->Edit_Codebar, "6901");
    ASSERT_EQ(line.recordCount(), 2);
    EXPECT_EQ(line.recNo(), 2);
    EXPECT_EQ(line.asString("BSYY"), QStringLiteral("破碎"));
    scan(f->Edit_Codebar, "+5");
    EXPECT_DOUBLE_EQ(line.asFloat("SL"), 5);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 250);
    scan(f->Edit_Codebar, "12.50");
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 12.5);
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 62.5);
    EXPECT_TRUE(f->Edit_Codebar->text().isEmpty());
    typeLine(*f, "BSYY", QStringLiteral("GQ")); // one reason: its name
    EXPECT_EQ(line.asString("BSYY"), QStringLiteral("过期"));
    typeLine(*f, "BSYY", QStringLiteral("手滑")); // none: the text itself
    EXPECT_EQ(line.asString("BSYY"), QStringLiteral("手滑"));
    typeLine(*f, "SL", "abc"); // refused by its column's title, the quantity kept
    EXPECT_EQ(prompt.last().text, QStringLiteral("[数量]的值[abc]不是合法的数字！"));
    EXPECT_DOUBLE_EQ(line.asFloat("SL"), 5);
    typeLine(*f, "JE", "70");
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 70);
    EXPECT_DOUBLE_EQ(h.asFloat("ZJE"), 120);
    typeLine(*f, "SL", "2");
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 25);
    EXPECT_DOUBLE_EQ(h.asFloat("ZSL"), 3);
    EXPECT_DOUBLE_EQ(h.asFloat("ZJE"), 75);
    const int code = f->DBGridEh1->indexOfField("SPBM");
    EXPECT_EQ(f->DBGridEh1->column(code).footerText, QStringLiteral("合  计"));

    // A blank line and a line without quantity.
    line.append();
    line.post();
    line.append();
    typeLine(*f, "SPBM", "P1");
    typeLine(*f, "SL", "0");
    prompt.clear();
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[数量]还没有填写呢！"));
    EXPECT_EQ(line.recordCount(), 3);
    EXPECT_EQ(line.recNo(), 3);
    EXPECT_EQ(scalar("select count(*) from BSD_ZB").toInt(), 0);
    typeLine(*f, "SL", "1");
    ASSERT_TRUE(f->SaveBill(false)) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    const QString no = f->Edit_ID->text();
    EXPECT_EQ(rowsOf({"select XH,SPBM,SL,JE,BSYY from BSD_MX order by XH"}),
              QStringList({"1|P1|1|50|破碎", "2|P1|2|25|手滑", "3|P1|1|50|手滑"}));
    EXPECT_EQ(scalar("select ZY from BSD_ZB where ID=?", {no}).toString(),
              QStringLiteral("报损[树脂镜片]"));
    EXPECT_NEAR(number("select ZJE from BSD_ZB where ID=?", {no}), 125, 1e-9);

    // An empty bill is no bill.
    f->tbADDClick();
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写商品明细呢！"));
}

// The loss bill's look-up and pick-list need the department and offer the store's stock; the
// overflow bill's offer every product at its purchase price and only its save asks for the
// department.
TEST_P(LossOverflowFormsTest, TheDepartmentComesFirstOnlyOnTheLossBill) {
    auto loss = window<TFormKC_BSD>();
    loss->tbADDClick();
    loss->SQL_ZB().setValue("BMBM", QVariant());
    typeLine(*loss, "SPBM", "P1");
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[部门]！"));
    loss->DBGridEh1Columns1EditButtonClick();
    EXPECT_TRUE(choosers.opened.isEmpty());
    loss->SQL_ZB().setValue("BMBM", "01");
    choosers.codes = {"P1", "P1"};
    loss->DBGridEh1Columns1EditButtonClick();
    EXPECT_EQ(choosers.opened, QStringList({"stock:01"}));
    EXPECT_EQ(loss->SQL_MX().recordCount(), 2);

    auto overflow = window<TFormKC_BYD>();
    overflow->tbADDClick();
    overflow->SQL_ZB().setValue("BMBM", QVariant());
    typeLine(*overflow, "SPBM", "P2");
    EXPECT_EQ(overflow->SQL_MX().asString("SPBM"), "P2");
    EXPECT_DOUBLE_EQ(overflow->SQL_MX().asFloat("DJ"), 50);
    choosers.codes = {"P1"};
    overflow->SQL_MX().append();
    overflow->DBGridEh1Columns1EditButtonClick();
    EXPECT_EQ(choosers.opened.last(), QStringLiteral("product:"));
    EXPECT_DOUBLE_EQ(overflow->SQL_MX().asFloat("DJ"), 80);
    prompt.clear();
    EXPECT_FALSE(overflow->SaveBill(false));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[部门]！"));
}

// Audited, the bill keeps its remark editable and saves it; it cannot be deleted; booked, it
// cannot be un-audited; the buttons and the barcode box follow the state.
TEST_P(LossOverflowFormsTest, AnAuditedBillTakesItsRemarkAndABookedOneStays) {
    auto f = window<TFormKC_BSD>();
    f->tbADDClick();
    typeLine(*f, "SPBM", "P1");
    f->btOKClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"))
        << prompt.texts().join('\n').toStdString();
    const QString no = f->Edit_ID->text();
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 19);
    EXPECT_FALSE(f->btOK->isEnabled());
    EXPECT_TRUE(f->btNotOK->isEnabled());
    EXPECT_FALSE(f->Edit_Codebar->isEnabled());
    EXPECT_FALSE(f->DBLookupComboboxEh_BM->isEnabled());
    EXPECT_TRUE(f->DBGridEh1->column(f->DBGridEh1->indexOfField("SL")).readOnly);
    ASSERT_TRUE(f->DBEdit_BZ->isEnabled());
    f->DBEdit_BZ->setText(QStringLiteral("已拍照"));
    Q_EMIT f->DBEdit_BZ->textEdited(f->DBEdit_BZ->text());
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar("select BZ from BSD_ZB where ID=?", {no}).toString(),
              QStringLiteral("已拍照"));
    f->tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单已审核通过，不能删除！"));

    exec("update BSD_ZB set PZH='记-3' where ID=?", {no});
    openNumber(*f, no);
    prompt.clear();
    f->btNotOKClick();
    EXPECT_EQ(prompt.texts(), QStringList({"该单已记帐，取消审核前，请先反记帐(编制)！"}));
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 19);
}

// A refused audit shows why with the refused line current: the last line posts first, so of
// 1, 30 and 1 against a stock of 20 the second is the one refused.
TEST_P(LossOverflowFormsTest, ARefusedAuditMakesTheRefusedLineCurrent) {
    auto f = window<TFormKC_BSD>();
    f->tbADDClick();
    Dataset& line = f->SQL_MX();
    for (const char* qty : {"1", "30", "1"}) {
        if (!line.asString("SPBM").isEmpty())
            line.append();
        typeLine(*f, "SPBM", "P1");
        typeLine(*f, "SL", qty);
    }
    ASSERT_EQ(line.recNo(), 3);
    prompt.clear();
    f->btOKClick();
    ASSERT_FALSE(prompt.texts().isEmpty());
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("审核通过失败！原因：")));
    EXPECT_TRUE(prompt.last().text.contains(
        QStringLiteral("审核通过后，当前行商品的库存数量(19)将为负数！")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(line.recNo(), 2);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 20);
}

// A bill of a department the operator's list does not hold (a disabled section) still looks
// up and posts the stock of the section's store.
TEST_P(LossOverflowFormsTest, ADepartmentOutsideTheListUsesItsStore) {
    department("0102", "01", "科室");
    exec("update BM_BM set QY_FLAG='F' where BM='0102'");
    exec("insert into BSD_ZB(ID,RQ,BMBM,BMMC,JBRBM,ZDR,SH) values('S1',?,'0102','验光室','000',"
         "?,'F')",
         {ServerDate, OperatorName});
    auto f = window<TFormKC_BSD>();
    openNumber(*f, "S1");
    ASSERT_TRUE(f->document().isOpen());
    EXPECT_EQ(f->storeCode(), "01");
    f->SQL_MX().append();
    typeLine(*f, "SPBM", "P1");
    EXPECT_EQ(f->SQL_MX().asString("SPBM"), "P1") << prompt.texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(f->SQL_MX().asFloat("DJ"), 50);
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 19);
}

INVENTORY_ENGINES(LossOverflowFormsTest);

} // namespace
