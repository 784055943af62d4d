/*
 * Finds a member from a typed or read card number, shows the member's balances and points, and
 * gives access to card, top-up, redemption and password actions. Typed numbers and ordinary
 * readers go through edCardExit, which checks the card and then calls loadMember; the card clock
 * supplies a member code and goes to loadMember directly. loadMember takes its input from
 * lbMemberCode, so that label must be set first. memberCode_ is filled only when the member's row
 * was found, and OK works only while it is filled.
 */
#include "frontdesk/ui/InputCardForm.h"

#include "frontdesk/MemberCard.h"
#include "frontdesk/devices/CardHelper.h"
#include "frontdesk/devices/CardLayouts.h"
#include "frontdesk/ui/MemberWindows.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/PartnerLookup.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The one CardReaderType whose reading is a member code instead of a card number; btReadClick
// branches on it.
const char kCardClock[] = "JBC2900";

QLineEdit* passwordEdit(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(20);
    return e;
}

QLabel* figure(QWidget* owner, const char* name) {
    auto* l = new QLabel(owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

} // namespace

TFormInputCard::TFormInputCard(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormInputCard"));
    setWindowTitle(QStringLiteral("会员卡号输入"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edCard = new QLineEdit(this);
    edCard->setObjectName(QStringLiteral("edCard"));
    edCard->setMaxLength(40);
    form->addRow(QStringLiteral("会员卡号："), edCard);
    lbMemberCode = figure(this, "lbMemberCode");
    lbMemberName = figure(this, "lbMemberName");
    lbCZ = figure(this, "lbCZ");
    lbXF = figure(this, "lbXF");
    lbYE = figure(this, "lbYE");
    lbLJJF = figure(this, "lbLJJF");
    lbDXJF = figure(this, "lbDXJF");
    lbSYJF = figure(this, "lbSYJF");
    form->addRow(QStringLiteral("会员编码："), lbMemberCode);
    form->addRow(QStringLiteral("会员名称："), lbMemberName);
    form->addRow(QStringLiteral("累计充值："), lbCZ);
    form->addRow(QStringLiteral("累计消费："), lbXF);
    form->addRow(QStringLiteral("当前余额："), lbYE);
    form->addRow(QStringLiteral("累计积分："), lbLJJF);
    form->addRow(QStringLiteral("兑现积分："), lbDXJF);
    form->addRow(QStringLiteral("剩余积分："), lbSYJF);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("修改会员卡密码"), this);
    auto* pw = new QFormLayout(group);
    edOldPassword = passwordEdit(group, "edOldPassword");
    edNewPassword = passwordEdit(group, "edNewPassword");
    edVerifyPassword = passwordEdit(group, "edVerifyPassword");
    pw->addRow(QStringLiteral("原 密 码"), edOldPassword);
    pw->addRow(QStringLiteral("新 密 码"), edNewPassword);
    pw->addRow(QStringLiteral("验证密码"), edVerifyPassword);
    auto* pwButtons = new QHBoxLayout;
    guardedButton(this, pwButtons, "btChangePassword", "修改密码[&M]",
                  [this] { btChangePasswordClick(); });
    guardedButton(this, pwButtons, "btClearPassword", "清空密码[&Q]",
                  [this] { btClearPasswordClick(); });
    pw->addRow(pwButtons);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    guardedButton(this, buttons, "btRead", "读卡[&R]", [this] { btReadClick(); });
    guardedButton(this, buttons, "btIssue", "发卡[&F]", [this] { btIssueClick(); });
    guardedButton(this, buttons, "btTopUp", "充值[&C]", [this] { btTopUpClick(); });
    guardedButton(this, buttons, "btRedeem", "兑分[&D]", [this] { btRedeemClick(); });
    // With no member loaded the click does nothing, so an accepted dialog has a member code.
    btOK = guardedButton(this, buttons, "btOK", "确定", [this] {
        if (!memberCode_.isEmpty())
            accept();
    });
    guardedButton(this, buttons, "btExit", "退出[&E]", [this] { reject(); });
    layout->addLayout(buttons);

    // textEdited fires for the user's typing but not for setText, so numbers the form writes
    // itself leave the loaded member in place. The first keystroke drops the old member, so OK
    // cannot accept it beside a half-typed number.
    connect(edCard, &QLineEdit::textEdited, this, [this] {
        cardEdited_ = true;
        dropMember();
    });
    // editingFinished comes on Enter and again when focus leaves. cardEdited_ limits the lookup to
    // once per edit, and the catch keeps a database error from escaping through Qt's event
    // handling.
    connect(edCard, &QLineEdit::editingFinished, this, [this] {
        if (!cardEdited_)
            return;
        try {
            edCardExit();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });

    // Without the right to type, the number comes from the reader only.
    if (TFormDM::DenyOther(this, QStringLiteral("HY_SG"), false)) {
        edCard->setReadOnly(true);
        edCard->setEnabled(false);
        edCard->setFocusPolicy(Qt::NoFocus);
    } else {
        edCard->setFocus();
    }
}

TFormInputCard::~TFormInputCard() = default;

void TFormInputCard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!readOnShow_)
        return;
    // Cleared before reading, so a later show does not read again, even if this reading fails.
    readOnShow_ = false;
    try {
        btReadClick();
    } catch (const DbError& e) {
        warnOwner(this, e.text());
    }
}

// Leaves edCard alone, because it runs while the user is still typing there.
void TFormInputCard::dropMember() {
    memberCode_.clear();
    cardNo_.clear();
    lbMemberCode->clear();
    lbMemberName->clear();
    for (QLabel* l : {lbCZ, lbXF, lbYE, lbLJJF, lbDXJF, lbSYJF})
        l->clear();
}

// Only a refused card number is wiped; a refused password keeps its text and just gets the focus.
// A null focus shows the message alone.
void TFormInputCard::refuse(const QString& text, QWidget* focus) {
    Prompt::instance().message(this, text, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
    if (focus == edCard)
        edCard->clear();
    if (focus)
        focus->setFocus();
}

void TFormInputCard::edCardExit() {
    // Reset before anything can open a message: the message takes the focus from edCard, and the
    // resulting editingFinished would otherwise start a second lookup.
    cardEdited_ = false;
    dropMember();
    const QString number = CardLayouts::stripTrackSentinels(edCard->text().trimmed());
    // The cleaned number goes back into the box because loadMember and the password buttons read
    // it from there.
    if (number != edCard->text())
        edCard->setText(number);
    if (number.isEmpty())
        return;
    const MemberCard::Lookup card = MemberCard::check(db(), number, ServerDate);
    if (!card.usable) {
        refuse(card.refusal, edCard);
        return;
    }
    // loadMember reads the code from this label, so it is set before the call.
    lbMemberCode->setText(card.memberCode);
    if (loadMember())
        btOK->setFocus();
}

void TFormInputCard::btReadClick() {
    QString number;
    ReadMemberCardNo(number);
    // An ordinary reader's number is treated like typed input, with the same cleaning and card
    // check. An empty reading therefore clears the current member too.
    if (CardReaderType != QLatin1String(kCardClock)) {
        edCard->setText(number);
        cardEdited_ = true;
        edCardExit();
        return;
    }
    // The card clock gives the member of the last swipe; the member's card in use goes back.
    dropMember();
    edCard->clear();
    if (number.isEmpty())
        return;
    lbMemberCode->setText(number);
    if (!loadMember())
        return;
    Dataset cards(&db());
    cards.open(QStringLiteral("select CARD from HY_CARD where KHBM=? and STATE=? order by CARD"),
               {memberCode_, QStringLiteral("在用")});
    // loadMember has just copied the emptied edCard into cardNo_, so both are filled here. With
    // cards A05 and A02 in use, the ordering picks A02; with none, the number stays empty but the
    // member remains loaded.
    cardNo_ = cards.isEmpty() ? QString() : cards.asString(QStringLiteral("CARD"));
    edCard->setText(cardNo_);
}

// Reads the member's row afresh on each call, so the top-up and redemption buttons also use it to
// refresh the figures. memberCode_ and cardNo_ are assigned only after the row is found; a missing
// member gives a message and false.
bool TFormInputCard::loadMember() {
    const QString code = lbMemberCode->text();
    Dataset m(&db());
    PartnerLookup::openRow(m, code);
    if (m.isEmpty()) {
        Prompt::instance().message(this, QStringLiteral("该会员卡号对应的会员不存在！"),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        edCard->setFocus();
        return false;
    }
    lbMemberName->setText(m.asString(QStringLiteral("MC")));
    const struct {
        QLabel* label;
        const char* column;
    } figures[] = {{lbCZ, "CARD_CZ"}, {lbXF, "CARD_XF"}, {lbYE, "CARD_YE"},
                   {lbLJJF, "LJJF"},  {lbDXJF, "DXJF"},  {lbSYJF, "SYJF"}};
    for (const auto& f : figures)
        f.label->setText(QString::number(m.asFloat(QLatin1String(f.column)), 'f', 2));
    memberCode_ = code;
    cardNo_ = edCard->text();
    return true;
}

void TFormInputCard::btIssueClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("HY_FK")))
        return;
    MemberWindows::issueCards(this, lbMemberCode->text());
}

void TFormInputCard::btTopUpClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("HY_CZ")))
        return;
    // The window gets the code shown in the label, which is empty when no member is loaded. The
    // reload afterwards picks up the new balance and is skipped without a member, where it would
    // only report a missing one.
    MemberWindows::topUp(this, lbMemberCode->text());
    if (!memberCode_.isEmpty())
        loadMember();
}

void TFormInputCard::btRedeemClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("HY_DXJF")))
        return;
    MemberWindows::redeemPoints(this, lbMemberCode->text());
    if (!memberCode_.isEmpty())
        loadMember();
}

// Works on the number in edCard and does not need a loaded member. The checks run in order: card
// number present, old password right, both new entries equal. Each failure returns before
// setPassword, so a new entry of 12 verified as 13 leaves the stored password unchanged.
void TFormInputCard::btChangePasswordClick() {
    const QString card = edCard->text().trimmed();
    if (card.isEmpty()) {
        refuse(QStringLiteral("[会员卡号]还没有填写！"), edCard);
        return;
    }
    if (!MemberCard::verifyPassword(db(), card, edOldPassword->text())) {
        refuse(QStringLiteral("[原密码]错，请重新填写！"), edOldPassword);
        return;
    }
    if (edNewPassword->text() != edVerifyPassword->text()) {
        refuse(QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"), edNewPassword);
        return;
    }
    MemberCard::setPassword(db(), card, edNewPassword->text());
    Prompt::instance().message(this, QStringLiteral("修改密码成功！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONINFORMATION);
}

// Asks for the HY_FK right, the same one as issuing cards, in place of the old password, so it
// also serves when the old one is forgotten.
void TFormInputCard::btClearPasswordClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("HY_FK")))
        return;
    const QString card = edCard->text().trimmed();
    if (card.isEmpty()) {
        refuse(QStringLiteral("[会员卡号]还没有填写！"), edCard);
        return;
    }
    MemberCard::setPassword(db(), card, QString());
    Prompt::instance().message(this, QStringLiteral("清空密码成功！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONINFORMATION);
}
