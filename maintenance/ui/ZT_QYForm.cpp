/*
 * Switches an account set between enabled and opening state, with one panel of edits and buttons
 * that moves between two tab pages. SetState turns the shared values AccountSetEnabled, StartYear,
 * StartMonth and CurrentMonth into what is shown and picks the action of the main button.
 * BitBtn1Click carries that action out once the right, the period and the user's consent are
 * settled, then calls SetState again. The action offered is thus the opposite of the state last
 * read.
 */
#include "maintenance/ui/ZT_QYForm.h"

#include "maintenance/AccountSetEnabling.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// The page becomes the label's parent and so deletes it. Top alignment keeps the text at the upper
// edge when the layout gives the label spare height.
QLabel* explanation(QWidget* page, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TFormZT_QY::TFormZT_QY(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZT_QY"));
    setWindowTitle(QStringLiteral("帐套启用状态设置"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet2 = new QWidget(PageControl1);
    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->addWidget(explanation(
        TabSheet1,
        "    帐套启用后，期初数据录入工作即告结束，系统从启用年度、启用月份开始记帐。\n\n"
        "    启用前，请清除除期初单据以外的所有单据，并核对期初库存、期初往来余额与期初"
        "科目余额是否一致。"));
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->addWidget(explanation(TabSheet2,
                                 "    帐套取消启用后，系统回到期初状态。\n\n"
                                 "    只有需要重新录入期初余额时，才需要取消帐套启用。"));
    PageControl1->addTab(TabSheet1, QStringLiteral("帐套启用"));
    PageControl1->addTab(TabSheet2, QStringLiteral("帐套取消启用"));
    root->addWidget(PageControl1);

    // The panel gets no place in a layout here; the SetState call at the end of the constructor
    // puts it on a page for the first time.
    Panel1 = new QWidget(this);
    auto* panel = new QVBoxLayout(Panel1);
    auto* form = new QFormLayout;
    Edit_QYND = new QLineEdit(Panel1);
    Edit_QYND->setObjectName(QStringLiteral("Edit_QYND"));
    Edit_QYND->setMaxLength(4);
    form->addRow(QStringLiteral("启用年度："), Edit_QYND);
    Edit_QYYF = new QLineEdit(Panel1);
    Edit_QYYF->setObjectName(QStringLiteral("Edit_QYYF"));
    Edit_QYYF->setMaxLength(2);
    form->addRow(QStringLiteral("启用月份："), Edit_QYYF);
    Edit_DQYF = new QLineEdit(Panel1);
    Edit_DQYF->setObjectName(QStringLiteral("Edit_DQYF"));
    Edit_DQYF->setReadOnly(true);
    // Neither Tab nor a click can enter this edit, which only displays CurrentMonth.
    Edit_DQYF->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("当前月份："), Edit_DQYF);
    panel->addLayout(form);
    Label_State = new QLabel(Panel1);
    Label_State->setObjectName(QStringLiteral("Label_State"));
    QFont bold = Label_State->font();
    bold.setBold(true);
    Label_State->setFont(bold);
    panel->addWidget(Label_State);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    panel->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 360);
    // Comes last because it needs the pages, edits, label and button made above.
    SetState();
}

void TFormZT_QY::SetState() {
    const bool enabled = AccountSetEnabled;
    QWidget* page = enabled ? TabSheet2 : TabSheet1;
    // The panel moves onto the page shown.
    page->layout()->addWidget(Panel1);
    // Only the page of the possible action can be opened: for an enabled set tab 0 is disabled and
    // tab 1 shown.
    PageControl1->setTabEnabled(0, !enabled);
    PageControl1->setTabEnabled(1, enabled);
    PageControl1->setCurrentWidget(page);
    // A year or month of 0 counts as not set and shows as an empty edit, not as "0".
    Edit_QYND->setText(StartYear ? QString::number(StartYear) : QString());
    Edit_QYYF->setText(StartMonth ? QString::number(StartMonth) : QString());
    Edit_DQYF->setText(CurrentMonth ? QString::number(CurrentMonth) : QString());
    // The period can be typed only before enabling; cancelling works with the values shown.
    Edit_QYND->setReadOnly(enabled);
    Edit_QYYF->setReadOnly(enabled);
    Label_State->setText(enabled ? QStringLiteral("帐套已启用") : QStringLiteral("帐套未启用"));
    // Caption and ButtonTag must name the same action: an enabled set gives ActionCaption(false)
    // and 0, the other state ActionCaption(true) and 1. BitBtn1Click goes by the tag alone.
    BitBtn1->setText(AccountSetEnabling::ActionCaption(!enabled));
    ButtonTag = enabled ? 0 : 1;
}

void TFormZT_QY::BitBtn1Click() {
    const bool enable = ButtonTag == 1;
    // Enabling and cancelling ask for their right separately, so the direction is settled first. A
    // denied user gets no further, not even to the period check.
    if (TFormDM::DenyOther(this, AccountSetEnabling::RightCode(enable)))
        return;
    // Takes the raw texts, since the edits limit only the length and letters can be typed. It runs
    // for cancelling too.
    const QString refusal = AccountSetEnabling::CheckPeriod(Edit_QYND->text(), Edit_QYYF->text());
    if (!refusal.isEmpty()) {
        // The wording decides the focus: a refusal containing "年度" leads to the year edit, any
        // other to the month edit. Rewording those messages can therefore move the focus.
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        (refusal.contains(QStringLiteral("年度")) ? Edit_QYND : Edit_QYYF)->setFocus();
        return;
    }
    // Copied now because SetState gives the button the opposite caption before the success message
    // is built.
    const QString caption = BitBtn1->text();
    if (MsgBox(this, QStringLiteral("您确信要[") + caption + QStringLiteral("]吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        WaitCursor wait;
        AccountSetEnabling::Change(TFormDM::Instance().MainConnection, enable,
                                   Edit_QYND->text().trimmed().toInt(),
                                   Edit_QYYF->text().trimmed().toInt(), TFormDM::options);
    } catch (const DbError& e) {
        MsgBox(this, caption + QStringLiteral("失败！原因：") + e.text(), kTip,
               MB::OK | MB::ICONWARNING);
        // Leaving without SetState keeps the typed period in the edits for another try.
        return;
    }
    SetState();
    MsgBox(this, caption + QStringLiteral("成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormZT_QY::keyPressEvent(QKeyEvent* event) {
    if (!EnterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}
