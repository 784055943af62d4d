/*
 * Exercises the card number dialog: which cards it accepts, what it shows of the member, and what
 * it hands back to the caller. The fixture seeds one usable card and three that fail for different
 * reasons, and the tests type or swipe their numbers. Rights and the reader type are globals that
 * a form is built under, so a test sets them before constructing it. The last test follows the
 * password of a card from a wrong entry through change to clearing, checking the stored column at
 * the end.
 */
#include "frontdesk/ui/InputCardForm.h"
#include "frontdesk/devices/SimulatedCardReader.h"
#include "frontdesk/ui/MemberForms.h"
#include "frontdesk/ui/MemberWindows.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class InputCardFormTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before any insert touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        RightsOther = "'SEE_CB','HY_SG','HY_FK','HY_CZ'";
        // C1 expires on the business date itself and still has to be accepted, while C2 ended a
        // day earlier and is refused. C3 is marked lost, and C9 points to a member code that has
        // no record.
        exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C1','M1',?,'在用','')",
             {ServerDate});
        exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C2','M1',?,'在用','')",
             {ServerDate.addDays(-1)});
        exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C3','M1',?,'挂失','')",
             {ServerDate});
        exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C9','GONE',?,'在用','')",
             {ServerDate});
    }
    // The reader type and the presented card outlive a test, so they are reset here to keep a
    // later one from reading this card.
    void TearDown() override {
        CardReaderType.clear();
        SimulatedCardReader::removeCard();
        CashierTest::TearDown();
    }
    // Setting the text from code does not move the focus, so the exit handler that looks the card
    // up is called directly.
    static void type(TFormInputCard& f, const QString& text) {
        f.edCard->setText(text);
        f.edCardExit();
    }
};

TEST_P(InputCardFormTest, ASwipedCardLoadsItsMemberAndGoesBackThroughTheDataModule) {
    RegisterMemberForms();
    prompt.answerModal([](QDialog* d) {
        auto* f = qobject_cast<TFormInputCard*>(d);
        if (!f)
            return 0;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("会员卡号输入"));
        // The swipe arrives with its start and end marks, ; and ?, and the form strips them to
        // leave C1.
        type(*f, ";C1?");
        EXPECT_EQ(f->edCard->text(), QStringLiteral("C1"));
        EXPECT_EQ(f->lbMemberName->text(), QStringLiteral("张会员"));
        EXPECT_EQ(f->lbSYJF->text(), QStringLiteral("500.00"));
        f->btOK->click();
        return f->result();
    });
    QString member, card;
    ASSERT_TRUE(TFormDM::InputMemberCard(member, card));
    EXPECT_EQ(member, QStringLiteral("M1"));
    EXPECT_EQ(card, QStringLiteral("C1"));
    // Cancelled: nothing goes back.
    EXPECT_FALSE(TFormDM::InputMemberCard(member, card));
}

TEST_P(InputCardFormTest, RefusedCardsClearTheNumberAndLoadNoMember) {
    TFormInputCard f;
    // The last column is what remains in the field. The first three refusals empty it, whereas C9
    // keeps its number because the card exists and only its member is absent.
    const struct {
        const char* typed;
        const char* message;
        const char* left;
    } cases[] = {
        {"CX", "该会员卡号不存在！", ""},
        {"C2", "该会员卡号已过期！\n\n有效期至：2026-03-13", ""},
        {"C3", "该会员卡号已挂失！", ""},
        {"C9", "该会员卡号对应的会员不存在！", "C9"},
    };
    for (const auto& c : cases) {
        // Clearing the record first makes the count of 1 below apply to this card alone.
        prompt.clear();
        type(f, QString::fromUtf8(c.typed));
        {
            ASSERT_EQ(prompt.count(), 1) << c.typed;
            EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.message)) << c.typed;
            EXPECT_EQ(prompt.last().caption, QStringLiteral("提示：")) << c.typed;
        }
        EXPECT_EQ(f.edCard->text(), QString::fromUtf8(c.left)) << c.typed;
        EXPECT_TRUE(f.memberCode().isEmpty()) << c.typed;
    }
    // A loaded member is dropped as soon as the number is edited.
    type(f, "C1");
    EXPECT_EQ(f.memberCode(), QStringLiteral("M1"));
    f.edCard->setText("C");
    // textEdited comes only from user input, not from setText, so it is emitted here to reach the
    // handler that drops the member.
    emit f.edCard->textEdited("C");
    EXPECT_TRUE(f.memberCode().isEmpty());
    EXPECT_TRUE(f.lbMemberName->text().isEmpty());
}

TEST_P(InputCardFormTest, WithoutTypingRightTheNumberComesFromTheReader) {
    // HY_SG is left out of the rights, which makes the number field read-only and takes it out of
    // the focus order. The reader then has to supply the number.
    RightsOther = "'SEE_CB'";
    CardReaderType = "SIM";
    SimulatedCardReader::present(";C1?");
    TFormInputCard f;
    EXPECT_TRUE(f.edCard->isReadOnly());
    EXPECT_EQ(f.edCard->focusPolicy(), Qt::NoFocus);
    f.btReadClick();
    EXPECT_EQ(f.edCard->text(), QStringLiteral("C1"));
    EXPECT_EQ(f.memberCode(), QStringLiteral("M1"));
    // The other buttons ask for their rights.
    bool opened = false;
    MemberWindows::issueCards = [&](QWidget*, const QString&) { opened = true; };
    f.btIssueClick();
    EXPECT_FALSE(opened);
    // The hook is shared and its lambda refers to a local variable, so it must be emptied before
    // the test returns.
    MemberWindows::issueCards = nullptr;
}

TEST_P(InputCardFormTest, PasswordChangeChecksTheOldOneAndStoresAHash) {
    exec("update HY_CARD set MM='888' where CARD='C1'");
    TFormInputCard f;
    f.btChangePasswordClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[会员卡号]还没有填写！"));
    type(f, "C1");
    // The checks stop at the first failure: card number, then old password, then the two new
    // entries. Each step below corrects just the field named by the last message.
    f.edOldPassword->setText("887");
    f.btChangePasswordClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[原密码]错，请重新填写！"));
    f.edOldPassword->setText("888");
    f.edNewPassword->setText("12");
    f.edVerifyPassword->setText("13");
    f.btChangePasswordClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
    f.edVerifyPassword->setText("12");
    f.btChangePasswordClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("修改密码成功！"));
    const QString stored = scalar("select MM from HY_CARD where CARD='C1'").toString();
    EXPECT_NE(stored, "12");
    // The stored text is checked through PasswordHash::verify, since it is not the typed 12 and
    // cannot be compared directly.
    EXPECT_TRUE(PasswordHash::verify(stored, "12"));
    f.btClearPasswordClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("清空密码成功！"));
    EXPECT_TRUE(scalar("select MM from HY_CARD where CARD='C1'").toString().isEmpty());
}

FRONTDESK_ENGINES(InputCardFormTest);

} // namespace
