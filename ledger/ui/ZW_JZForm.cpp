/*
 * Closes an accounting period by generating a profit-and-loss voucher, or takes the last closing
 * back, with the ledger work itself left to MonthEndCarryForward. The dialog collects the voucher
 * word and summary, checks them and the operator's right, asks for confirmation and hands over the
 * period, the operator and the profit account. The constructor looks up profitAccount once and
 * later clicks reuse it. Both buttons end alike: ShowMsg and GetRQ(1) run after the books call has
 * returned, so the fields show the period that is current by then.
 */
#include "ledger/ui/ZW_JZForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
namespace Books = MonthEndCarryForward;

void warnText(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

const char* const kInstructions[] = {
    " 操作说明：",
    "",
    "     1、本模块用于完成对损益类科目的结转，并自动生成一张",
    " 结转损益凭证。",
    "",
    "     2、在期末，应将损益类科目的余额转入“本年利润”科目",
    " ，以反映企业在一个会计期间内实现的利润亏损总额。",
    "",
    "     3、结转损益前，请将所有凭证审核完毕，否则可能会出现",
    " 不正确的结果。",
    "",
    "     4、结转损益后，系统进入下一个会计期间。原会计期间",
    " 不能再产生新的记帐凭证，且所有的帐务资料都不能再修改。",
};

} // namespace

// Builds the widgets first, since ShowMsg and GetRQ at the end write into them. When
// AccountSetEnabled is false both buttons stay disabled and ShowMsg is skipped, which leaves year
// and period blank.
TFormZW_JZ::TFormZW_JZ(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZW_JZ"));
    setWindowTitle(QStringLiteral("月末结转损益"));
    auto* root = new QHBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    QStringList text;
    for (const char* line : kInstructions)
        text << QString::fromUtf8(line);
    Memo1->setPlainText(text.join(QLatin1Char('\n')));
    Memo1->setMinimumWidth(420);
    root->addWidget(Memo1, 1);

    auto* right = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("新生成结转损益凭证信息"), this);
    auto* form = new QFormLayout(group);
    ComboBox_PZZ = new QComboBox(group);
    ComboBox_PZZ->setObjectName(QStringLiteral("ComboBox_PZZ"));
    ComboBox_PZZ->setEditable(true);
    ComboBox_PZZ->addItems(
        {QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    ComboBox_PZZ->setCurrentText(QStringLiteral("记"));
    form->addRow(QStringLiteral("凭 证 字："), ComboBox_PZZ);
    Edit_ZY = new QLineEdit(QStringLiteral("结转损益"), group);
    Edit_ZY->setObjectName(QStringLiteral("Edit_ZY"));
    Edit_ZY->setMaxLength(50);
    form->addRow(QStringLiteral("摘    要："), Edit_ZY);
    DateEdit = new QDateEdit(group);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setEnabled(false);
    form->addRow(QStringLiteral("结转日期："), DateEdit);
    Edit_ND = new QLineEdit(group);
    Edit_ND->setObjectName(QStringLiteral("Edit_ND"));
    Edit_ND->setReadOnly(true);
    form->addRow(QStringLiteral("会计年度："), Edit_ND);
    Edit_QJ = new QLineEdit(group);
    Edit_QJ->setObjectName(QStringLiteral("Edit_QJ"));
    Edit_QJ->setReadOnly(true);
    form->addRow(QStringLiteral("会计期间："), Edit_QJ);
    right->addWidget(group);
    BitBtn1 = new QPushButton(QStringLiteral("开始结转本期损益"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消上期损益结转"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        // A dialog's push buttons are auto-default unless told otherwise, and Return could then
        // start a carry-forward. With this off, Return reaches keyPressEvent and just moves the
        // focus.
        b->setAutoDefault(false);
        right->addWidget(b);
    }
    right->addStretch();
    root->addLayout(right);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    BitBtn1->setEnabled(AccountSetEnabled);
    BitBtn2->setEnabled(AccountSetEnabled);
    try {
        // A failed lookup does not stop the dialog: profitAccount stays empty, and BitBtn1Click
        // passes it to ProfitAccountRefusal before anything is booked.
        profitAccount = TFormDM::FindAccountCode(QStringLiteral("本年利润"));
    } catch (const DbError& e) {
        warnText(this, e.text());
    }
    if (AccountSetEnabled)
        ShowMsg();
    GetRQ(1);
}

// An invalid last day leaves the date picker as it was. The picker is disabled, so this is the one
// place that sets its date.
void TFormZW_JZ::GetRQ(int mode) {
    const Books::Period p = Books::CurrentPeriod(TFormDM::options);
    firstDay = p.first();
    lastDay = p.last();
    if (mode == 1 && lastDay.isValid())
        DateEdit->setDate(lastDay);
}

// Overwrites whatever summary the operator typed: with CurrentMonth 3 the text becomes "结转3月份损益".
// It therefore runs at opening and after a successful action, not after a refusal, where the typed
// text must survive.
void TFormZW_JZ::ShowMsg() {
    Edit_ZY->setText(QStringLiteral("结转%1月份损益").arg(CurrentMonth));
    Edit_ND->setText(QString::number(StartYear));
    Edit_QJ->setText(QString::number(CurrentMonth));
}

void TFormZW_JZ::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The cheap checks come first: right, voucher word, summary, then the profit account. Each refusal
// returns before the question is asked, so nothing has been written at that point.
void TFormZW_JZ::BitBtn1Click() {
    if (!AccountSetEnabled || TFormDM::DenyOther(this, QStringLiteral("JZSY")))
        return;
    const QString word = ComboBox_PZZ->currentText().trimmed();
    if (word.isEmpty()) {
        warnText(this, QStringLiteral("还没有填写[凭证字]呢！"));
        ComboBox_PZZ->setFocus();
        return;
    }
    const QString summary = Edit_ZY->text().trimmed();
    if (summary.isEmpty()) {
        warnText(this, QStringLiteral("还没有填写[摘要]呢！"));
        Edit_ZY->setFocus();
        return;
    }
    Connection& conn = TFormDM::Instance().MainConnection;
    // The period is fixed before the question and the same value goes to CarryForward, so the
    // unaudited count in the question and the booking refer to one period even if the box stays
    // open for long.
    const Books::Period period = Books::CurrentPeriod(TFormDM::options);
    try {
        const QString refusal = Books::ProfitAccountRefusal(conn, profitAccount);
        if (!refusal.isEmpty()) {
            warnText(this, refusal);
            return;
        }
        const QString question =
            Books::CarryForwardQuestion(Books::UnauditedVouchers(conn, period));
        if (MsgBox(this, question, kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
            return;
        {
            // The inner block ends the wait cursor before the success message. An exception
            // unwinds it too, so the warnings below also appear with the normal cursor.
            WaitCursor wait;
            GetRQ(0);
            Books::CarryForward(conn,
                                {period, word, summary, OperatorName, UserCode, profitAccount},
                                TFormDM::options);
        }
    } catch (const Books::PeriodChanged& e) {
        // This text is shown as it stands, without the failure prefix that database errors get.
        // The fields keep their values.
        warnText(this, e.text());
        return;
    } catch (const DbError& e) {
        warnText(this, QStringLiteral("结转损益失败！原因：") + e.text());
        return;
    }
    ShowMsg();
    GetRQ(1);
    MsgBox(this, QStringLiteral("结转损益成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

// UndoRefusal is asked before the confirmation, so the operator is not questioned about an undo
// that cannot happen. The default answer is No, as in BitBtn1Click.
void TFormZW_JZ::BitBtn2Click() {
    if (!AccountSetEnabled || TFormDM::DenyOther(this, QStringLiteral("JZSY")))
        return;
    const QString refusal = Books::UndoRefusal(TFormDM::options);
    if (!refusal.isEmpty()) {
        warnText(this, refusal);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要取消上期结转损益吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        WaitCursor wait;
        Books::Undo(TFormDM::Instance().MainConnection, Books::CurrentPeriod(TFormDM::options),
                    TFormDM::options);
    } catch (const Books::PeriodChanged& e) {
        warnText(this, e.text());
        return;
    } catch (const DbError& e) {
        warnText(this, QStringLiteral("取消上期损益结转失败！原因：") + e.text());
        return;
    }
    // The undo has changed the current period, so summary, year, period and date are filled again
    // before success is reported.
    ShowMsg();
    GetRQ(1);
    MsgBox(this, QStringLiteral("取消上期损益结转成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}
