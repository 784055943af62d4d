/*
 * Works the card issue window and the card list through fields, keys, buttons and signals, then
 * compares their datasets, the prompts and the rows of HY_CARD and BM_WLDW. The issue window edits
 * one member in SQL_WLDW together with its cards in SQL_CARD and writes both with one save. The
 * list pages through cards chosen by a condition on the member. What an operator may do follows
 * from the global RightsOther, which tests change midway.
 */
#include "frontdesk/ui/HY_CardForms.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

namespace {

class CardFormsTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // HY_Delete is left out, since the list test first expects a delete to be refused.
        RightsOther = "'SEE_CB','HY_BJ','HY_SEE'";
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('M2','李会员',3,'T')");
        exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE) values('C2','M2',?,'在用')", {ServerDate});
        // Nobody has the member code GONE, so this card is a stray left in the table.
        exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE) values('OLD','GONE',?,'在用')",
             {ServerDate});
    }
    // Passes the text to the set-text handler of the CARD field, as typing in the grid does; that
    // is where a number in use is refused.
    static void typeCard(TFormHY_Card_Sale& f, const QString& text) {
        DatasetFields::of(f.SQL_CARD).define("CARD").onSetText(f.SQL_CARD, "CARD", text);
    }
};

TEST_P(CardFormsTest, IssueWindowKeepsTakenNumbersAndSavesMemberAndCardsTogether) {
    TFormHY_Card_Sale f(nullptr, "M1");
    EXPECT_EQ(f.windowTitle(), QStringLiteral("发放会员卡"));
    ASSERT_FALSE(f.isNewMember());
    // Without cards: one new card numbered like the member.
    ASSERT_EQ(f.SQL_CARD.recordCount(), 1);
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), "M1");
    EXPECT_EQ(f.SQL_CARD.asString("STATE"), QStringLiteral("在用"));
    EXPECT_EQ(f.SQL_CARD.value("YXQZ").toDate(), ServerDate.addDays(365));

    typeCard(f, "C2");
    EXPECT_EQ(prompt.last().text, QStringLiteral("该卡号已被[M2-李会员]使用!"));
    // The refused number is not taken over: the row keeps the one it had.
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), "M1");
    // A number left by a deleted member is taken; its old row goes with the save.
    typeCard(f, "OLD");
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), "OLD");
    // Typing alone leaves the stray row in the table; only the save below replaces it.
    EXPECT_EQ(number("select count(*) from HY_CARD where CARD='OLD'"), 1);
    f.SQL_CARD.append(); // left without a number: dropped
    f.SQL_CARD.setValue("CARD", QString());
    f.SQL_WLDW.setValue("LB", "302");
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar("select KHBM from HY_CARD where CARD='OLD'").toString(), "M1");
    // The save also copies the member's name onto the card row.
    EXPECT_EQ(scalar("select KHMC from HY_CARD where CARD='OLD'").toString(),
              QStringLiteral("张会员"));
    // One card only: the proposed M1 was renamed to OLD, and the row without a number was not
    // written.
    EXPECT_EQ(number("select count(*) from HY_CARD where KHBM='M1'"), 1);
    EXPECT_EQ(scalar("select LB from BM_WLDW where BM='M1'").toString(), "302");
}

TEST_P(CardFormsTest, ANewMemberIsNumberedInItsCategoryAndAFailedSaveWritesNothing) {
    exec("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values('302','类别302','*',0,3,'T')");
    TFormHY_Card_Sale f(nullptr, QString());
    ASSERT_TRUE(f.isNewMember());
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[会员类别]还没有填写呢！"));
    // Setting the index from code does not emit activated(), which Qt keeps for user choices, so
    // the handler is called by hand in the next step.
    f.DBLookupComboboxEh_LB->setCurrentIndex(f.DBLookupComboboxEh_LB->findData("302"));
    f.categoryChosen();
    // The first member of category 302 gets the category code plus 0001, and the proposed card
    // follows the member's number.
    EXPECT_EQ(f.SQL_WLDW.asString("BM"), "3020001");
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), "3020001");
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[会员名称]还没有填写呢！"));
    f.SQL_WLDW.setValue("MC", QStringLiteral("新会员"));
    // A card number another row of the set already holds: the database refuses both rows.
    exec("insert into HY_CARD(CARD,KHBM) values('3020001','M2')");
    // The number was free when it was proposed and has been taken in the table since, so the clash
    // only comes out while saving.
    f.btSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")))
        << prompt.last().text.toStdString();
    // The member row had nothing wrong with it, yet it is not there either: member and cards are
    // written together or not at all.
    EXPECT_EQ(number("select count(*) from BM_WLDW where BM='3020001'"), 0);
}

TEST_P(CardFormsTest, PrintGivesEachCardItsPageWithTheChosenLevel) {
    exec("insert into BM_HYJB(BM,MC,ZK,QY_FLAG) values('01','普通卡',100,'T')");
    exec("insert into BM_HYJB(BM,MC,ZK,QY_FLAG) values('02','金卡',90,'T')");
    // M2 is stored with level 01, so a page that shows the name of level 02 can only have it from
    // the window.
    exec("update BM_WLDW set LB='302',HYJB='01' where BM='M2'");
    TFormHY_Card_Sale f(nullptr, "M2");
    f.SQL_CARD.append();
    typeCard(f, "C9");
    // The level chosen in the window, not the stored one, is what prints.
    f.DBLookupComboboxEh_HYJB->setCurrentIndex(f.DBLookupComboboxEh_HYJB->findData("02"));
    emit f.DBLookupComboboxEh_HYJB->activated(f.DBLookupComboboxEh_HYJB->currentIndex());
    // Has to come before the print, so that the pages land in previewPages.
    catchPreview();
    f.btPrintClick();
    // Saved silently first.
    EXPECT_EQ(number("select count(*) from HY_CARD where KHBM='M2'"), 2);
    // Fatal on purpose, because at() below needs both pages.
    ASSERT_EQ(previewPages.size(), 2) << prompt.texts().join('\n').toStdString();
    for (const QString& card : {QStringLiteral("C2"), QStringLiteral("C9")}) {
        // Pages follow the order of the card rows, C2 first.
        const QString& page = previewPages.at(card == QLatin1String("C2") ? 0 : 1);
        EXPECT_TRUE(page.contains(QStringLiteral("卡号：") + card)) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("会员：李会员")));
        EXPECT_TRUE(page.contains(QStringLiteral("会员级别：金卡")));
    }
}

TEST_P(CardFormsTest, ASecondCardIsIssuedFromTheKeyboardAndTheNavigator) {
    exec("update BM_WLDW set LB='302' where BM='M2'");
    // A time of day is stored with the issue date, to prove that the grid leaves it out.
    exec("update HY_CARD set FKRQ=? where CARD='C2'", {QDateTime(ServerDate, QTime(9, 30))});
    TFormHY_Card_Sale f(nullptr, "M2");
    // Dates show whole, without their time.
    EXPECT_EQ(f.DBGridEh1->cellText(0, 1), ServerDate.toString("yyyy-MM-dd"));
    f.show();
    // Key events reach the grid and its cell editor through the focus, which needs a shown and
    // active window.
    QApplication::setActiveWindow(&f);
    ASSERT_EQ(f.SQL_CARD.recordCount(), 1);
    f.DBGridEh1->setFocus();
    ASSERT_TRUE(f.DBGridEh1->hasFocus());

    // Insert adds a card row of the member; the number typed goes into it, not over C2.
    QTest::keyClick(f.DBGridEh1, Qt::Key_Insert);
    ASSERT_EQ(f.SQL_CARD.recordCount(), 2);
    EXPECT_EQ(f.SQL_CARD.recNo(), 2);
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), QString());
    EXPECT_EQ(f.SQL_CARD.asString("STATE"), QStringLiteral("在用"));
    EXPECT_EQ(f.DBGridEh1->currentIndex().row(), 1);
    EXPECT_EQ(f.DBGridEh1->currentIndex().column(), 0);
    // The key that opens the editor is also its first character, so with the "3" typed below the
    // cell holds C3.
    QTest::keyClick(f.DBGridEh1, 'C'); // opens the cell editor
    // The editor has no name of its own to find it by; it is whatever widget took the focus from
    // the grid.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, f.DBGridEh1);
    QTest::keyClicks(editor, "3");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits from the event loop
    // The first row still has its own number, so the typing went into the added row.
    EXPECT_EQ(f.SQL_CARD.valueAt(0, "CARD").toString(), "C2");
    EXPECT_EQ(f.SQL_CARD.valueAt(1, "CARD").toString(), "C3");

    // Down past the last card adds one, but not past a card still without a number.
    f.DBGridEh1->setFocus();
    QTest::keyClick(f.DBGridEh1, Qt::Key_Down);
    ASSERT_EQ(f.SQL_CARD.recordCount(), 3);
    // The third card has no number yet, so this second press adds nothing.
    QTest::keyClick(f.DBGridEh1, Qt::Key_Down);
    EXPECT_EQ(f.SQL_CARD.recordCount(), 3);

    // The navigator: "+" adds, "-" removes the current card without a question.
    auto* plus = f.DBNavigator1->actions().at(4);
    auto* minus = f.DBNavigator1->actions().at(5);
    EXPECT_EQ(plus->text(), "+");
    plus->trigger();
    // Unlike the Down key, "+" adds a row even though the current card has no number.
    EXPECT_EQ(f.SQL_CARD.recordCount(), 4);
    prompt.clear();
    // Removes the two blank rows one after the other, which leaves C2 and C3 to be saved.
    minus->trigger();
    minus->trigger();
    EXPECT_EQ(f.SQL_CARD.recordCount(), 2);
    EXPECT_EQ(prompt.count(), 0);
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(number("select count(*) from HY_CARD where KHBM='M2'"), 2);
    EXPECT_EQ(scalar("select KHMC from HY_CARD where CARD='C3'").toString(),
              QStringLiteral("李会员"));
}

TEST_P(CardFormsTest, TheMemberPanelShowsAndKeepsTermsOccupationHobbiesAndRemark) {
    exec("insert into BM_HYJB(BM,MC,ZK,JG,SB_FLAG,SJ_FLAG,QY_FLAG) "
         "values('02','金卡',90,'会员价','F','F','T')");
    // The member's own terms differ from those of level 02 in discount, price and upgrade mark, so
    // the panel shows which of the two it is using.
    exec("update BM_WLDW set LB='302',SYZK=95,SYJG='零售价',DWZY='教师',XQAH='游泳',BZ='老顾客',"
         "SJ_FLAG='T' where BM='M2'");
    TFormHY_Card_Sale f(nullptr, "M2");
    EXPECT_EQ(f.DBEdit_SYZK->text(), "95.00");
    EXPECT_EQ(f.DBComboBox_SYJG->currentText(), QStringLiteral("零售价"));
    EXPECT_EQ(f.DBComboBox_SYJG->count(), 8);
    EXPECT_EQ(f.DBEdit_DWZY->text(), QStringLiteral("教师"));
    EXPECT_EQ(f.DBEdit_XQAH->text(), QStringLiteral("游泳"));
    EXPECT_EQ(f.DBEdit_BZ->text(), QStringLiteral("老顾客"));
    EXPECT_TRUE(f.DBCheckBox_SJ_FLAG->isChecked());
    EXPECT_EQ(f.DBCheckBox_SJ_FLAG->text(), QStringLiteral("根据累计积分的多少自动升级"));
    QStringList labels;
    for (const QLabel* l : f.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"折扣", "%", "适用价格", "职业", "爱好", "备注"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;

    // A level brings its terms and the panel shows them at once.
    f.DBLookupComboboxEh_HYJB->setCurrentIndex(f.DBLookupComboboxEh_HYJB->findData("02"));
    emit f.DBLookupComboboxEh_HYJB->activated(f.DBLookupComboboxEh_HYJB->currentIndex());
    // Choosing the level replaced the member's 95 by the level's 90, and its 'F' cleared the
    // upgrade box.
    EXPECT_EQ(f.DBEdit_SYZK->text(), "90.00");
    EXPECT_EQ(f.DBComboBox_SYJG->currentText(), QStringLiteral("会员价"));
    EXPECT_FALSE(f.DBCheckBox_SJ_FLAG->isChecked());

    f.DBEdit_SYZK->setText("88");
    // Setting text from code neither marks the box as modified nor emits its signals, so both are
    // done by hand, here and for the occupation below.
    f.DBEdit_SYZK->setModified(true);
    emit f.DBEdit_SYZK->editingFinished();
    f.DBEdit_DWZY->setText(QStringLiteral("医生"));
    emit f.DBEdit_DWZY->textEdited(f.DBEdit_DWZY->text());
    // The level had cleared the box, so one click ticks it and the save stores 'T'.
    f.DBCheckBox_SJ_FLAG->click();
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // The typed 88 wins over the level's 90, while the price kind below is still the one the level
    // brought.
    EXPECT_EQ(number("select SYZK from BM_WLDW where BM='M2'"), 88);
    EXPECT_EQ(scalar("select SYJG from BM_WLDW where BM='M2'").toString(),
              QStringLiteral("会员价"));
    EXPECT_EQ(scalar("select DWZY from BM_WLDW where BM='M2'").toString(), QStringLiteral("医生"));
    EXPECT_EQ(scalar("select SJ_FLAG from BM_WLDW where BM='M2'").toString(), "T");

    // Without the right to edit members the terms are closed, the upgrade box is not.
    RightsOther = "'SEE_CB','HY_SEE'";
    TFormHY_Card_Sale denied(nullptr, "M2");
    EXPECT_FALSE(denied.DBEdit_SYZK->isEnabled());
    EXPECT_FALSE(denied.DBComboBox_SYJG->isEnabled());
    EXPECT_FALSE(denied.DBEdit_BZ->isEnabled());
    EXPECT_TRUE(denied.DBCheckBox_SJ_FLAG->isEnabled());
    EXPECT_TRUE(denied.DBEdit_BM->isEnabled());
}

TEST_P(CardFormsTest, CardListPagesByCardAndDeletesWithTheRight) {
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE) values('C1','M1',?,'在用')", {ServerDate});
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE) values('C3','M2',?,'挂失')", {ServerDate});
    // B is the member table in the list's query. C1 belongs to M1 and OLD to nobody, so C2 and C3
    // remain.
    TFormHY_Card_List f(nullptr, QStringLiteral("B.BM='M2'"));
    // The stray card has no member and the condition keeps M2 only.
    EXPECT_EQ(f.SQL_CARD.recordCount(), 2);
    // One card to a page makes two pages of the two cards, counted when the first page is fetched.
    f.pageSize = 1;
    f.spFirstClick();
    EXPECT_EQ(f.pageCount, 2);
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), "C2");
    f.spNextClick();
    EXPECT_EQ(f.SQL_CARD.asString("CARD"), "C3");
    f.btDeleteClick(); // no HY_Delete
    // The page still holds its one row, C3, so nothing was deleted.
    EXPECT_EQ(f.SQL_CARD.recordCount(), 1);
    // The same window obeys the added right, so rights are looked up at the click and not when the
    // window is built.
    RightsOther += ",'HY_Delete'";
    f.btDeleteClick();
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(number("select count(*) from HY_CARD where CARD='C3'"), 0);
    // Deleting a card leaves its member in place.
    EXPECT_EQ(number("select count(*) from BM_WLDW where BM='M2'"), 1);
}

FRONTDESK_ENGINES(CardFormsTest);

} // namespace
