/*
 * Drives the coupon batch entry dialog and the batch management list against a real database, in
 * one run per engine. The first test types a batch into the entry dialog, saves it, and then
 * provokes each refusal in turn on a second dialog. The second stores two batches through
 * CashCoupons and works on them from the list, which opens the same entry dialog for editing.
 * Messages are read back from the prompt object of the fixture, and answers must be queued on it
 * before the call that asks. The steps in each test build on the rows left by earlier ones, so
 * their order matters.
 */
#include "frontdesk/ui/DJQForms.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using CouponFormsTest = CashierTest;

// Stands in for a user leaving the field. QLineEdit::setText emits neither textEdited nor
// editingFinished and clears the modified flag, so the flag is set after the text and both signals
// are emitted by hand.
void type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setModified(true);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}

// The quantity goes in before the first number, because a later change of quantity empties the
// first number again.
void fill(TFormDJQ_Add& f, const QString& ph, const QString& count, const QString& first) {
    type(f.DBEdit_PH, ph);
    type(f.DBEdit_MC, QStringLiteral("十元券"));
    f.DBComboBox_MZ->setEditText("20");
    type(f.DBEdit_SL, count);
    type(f.DBEdit_QH, first);
}

TEST_P(CouponFormsTest, ANewBatchNumbersItsCouponsAndRefusesTakenNumbers) {
    {
        TFormDJQ_Add f(nullptr, nullptr);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("代金券信息－新增"));
        EXPECT_TRUE(f.Label_Hint->isVisibleTo(&f));
        EXPECT_FALSE(f.btPrior->isVisibleTo(&f));
        type(f.DBEdit_SL, "2");
        type(f.DBEdit_QH, "A9");
        EXPECT_EQ(prompt.last().text, QStringLiteral("[起止号码]必须为数字！"));
        EXPECT_TRUE(f.DBEdit_QH->text().isEmpty());
        fill(f, "B1", "2", "9");
        // Two coupons starting at 9 end at 10. The stored numbers take the width of the last one,
        // which is why the first is read back below as 09.
        EXPECT_EQ(f.DBText_ZH->text(), "10");
        f.btSaveClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(scalar("select HM from DJQ_MX where PH='B1' order by HM").toString(), "09");
    EXPECT_EQ(number("select count(*) from DJQ_MX where PH='B1'"), 2);
    EXPECT_EQ(scalar("select CZY from DJQ_ZB where PH='B1'").toString(), QStringLiteral("王芳"));

    TFormDJQ_Add f(nullptr, nullptr);
    type(f.DBEdit_PH, "B1");
    EXPECT_EQ(prompt.last().text, QStringLiteral("该批号已经使用！"));
    EXPECT_TRUE(f.DBEdit_PH->text().isEmpty());
    // Quantity typed after the first number drops the numbering.
    fill(f, "B2", "5", "10");
    type(f.DBEdit_SL, "3");
    EXPECT_TRUE(f.DBEdit_QH->text().isEmpty());
    type(f.DBEdit_QH, "8");
    f.btSaveClick(); // 08..10 clashes with 10 of B1
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    EXPECT_TRUE(prompt.last().text.contains("B1")) << prompt.last().text.toStdString();
    EXPECT_EQ(number("select count(*) from DJQ_ZB where PH='B2'"), 0);
    // No batch number: the database refuses it.
    f.DBEdit_PH->clear();
    // With a quantity of 3 this asks for 100 to 102, clear of the numbers of B1, so the empty
    // batch number is what remains to be refused.
    type(f.DBEdit_QH, "100");
    f.btSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    // B1 is still the only batch, so neither refused save left a header row behind.
    EXPECT_EQ(number("select count(*) from DJQ_ZB"), 1);
    // Unsaved input asks before closing.
    prompt.answer(ID::NO);
    f.reject();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_TRUE(f.result() != QDialog::Accepted);
}

TEST_P(CouponFormsTest, TheManagementListSumsFiltersEditsAndDeletesBatches) {
    CashCoupons::Batch b;
    b.MC = QStringLiteral("二十元券");
    b.MZ = 20;
    b.RQ = b.QQ = b.ZQ = ServerDate;
    b.PH = "A";
    b.SL = 50;
    b.QH = "1";
    CashCoupons::saveNewBatch(db(), b);
    b.PH = "B";
    b.SL = 10;
    b.QH = "101";
    CashCoupons::saveNewBatch(db(), b);
    // Batch A runs from 1 to 50 and is stored two digits wide, so 01 is its first coupon. Marking
    // it used feeds both the used filter and the refused delete.
    exec("update DJQ_MX set ZT=1,ID='XS1' where HM='01'");

    TFormDJQ_Main f;
    f.FormCreate();
    EXPECT_FALSE(f.SQL_ZB.isOpen());
    f.tbHZClick();
    ASSERT_EQ(f.SQL_ZB.recordCount(), 2);
    // The sum belongs to the current batch A: 50 coupons at 20 make 1000.
    EXPECT_EQ(f.Label_Sum->text(), QStringLiteral("( 共50 张 ; 面值 1000 )"));
    f.rb_used->click();
    EXPECT_EQ(f.SQL_MX.recordCount(), 1);
    EXPECT_EQ(f.SQL_MX.asString("ID"), "XS1");
    f.rb_all->click();

    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该代金券已有使用记录，不能删除！"));
    EXPECT_EQ(number("select count(*) from DJQ_MX where PH='A'"), 50);

    // Editing steps through the list and keeps the numbering locked.
    prompt.answerModal([](QDialog* d) {
        auto* add = qobject_cast<TFormDJQ_Add*>(d);
        EXPECT_TRUE(add);
        if (!add)
            return 0;
        EXPECT_EQ(add->windowTitle(), QStringLiteral("代金券信息－编辑"));
        EXPECT_EQ(add->DBEdit_PH->text(), "A");
        EXPECT_FALSE(add->DBEdit_SL->isEnabled());
        EXPECT_FALSE(add->btPrior->isEnabled());
        add->btNextClick();
        EXPECT_EQ(add->DBEdit_PH->text(), "B");
        EXPECT_FALSE(add->btNext->isEnabled());
        // The dialog has moved on to B by now, so the new name must land there although the edit
        // was started on A.
        add->DBEdit_MC->setText(QStringLiteral("改名"));
        add->btSaveClick();
        return add->result();
    });
    f.tbEditClick();
    EXPECT_EQ(scalar("select MC from DJQ_ZB where PH='B'").toString(), QStringLiteral("改名"));
    EXPECT_EQ(number("select count(*) from DJQ_MX where PH='B'"), 10);
    // Back on the batch the edit started from.
    EXPECT_EQ(f.SQL_ZB.asString("PH"), "A");

    f.SQL_ZB.last();
    // The answer is queued before the click because the delete asks while it runs. B has no used
    // coupon, so header and coupons both go.
    prompt.answer(ID::YES);
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要删除当前行吗?"));
    EXPECT_EQ(number("select count(*) from DJQ_ZB where PH='B'"), 0);
    EXPECT_EQ(number("select count(*) from DJQ_MX where PH='B'"), 0);
    EXPECT_EQ(f.SQL_ZB.recordCount(), 1);

    // The promotion options are written when the window closes.
    f.CheckBox_QY->setChecked(true);
    f.Edit_MZJE->setText("200");
    f.FormClose();
    EXPECT_EQ(scalar("select DJQ_QY from GG_XTBL").toString(), "T");
    EXPECT_EQ(number("select DJQ_MZJE from GG_XTBL"), 200);
}

FRONTDESK_ENGINES(CouponFormsTest);

} // namespace
