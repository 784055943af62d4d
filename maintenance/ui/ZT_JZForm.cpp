/*
 * Leads the year-end closing of an account set through backup, carry-over and clearing, each
 * behind its own button. Carry-over and clearing take the same path: typedYear reads the year, a
 * question asks for consent, and runStep does the work and reports the outcome. The year stays in
 * Edit_ND between the steps, so both work on the same one unless the user changes it. The buttons
 * are not chained in code; the order of the steps rests on the user's answers.
 */
#include "maintenance/ui/ZT_JZForm.h"

#include "maintenance/YearEndCarryOver.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

const QString kAsk = QStringLiteral("提示");

} // namespace

TFormZT_JZ::TFormZT_JZ(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZT_JZ"));
    setWindowTitle(QStringLiteral("帐套年终结转"));
    auto* root = new QVBoxLayout(this);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("结转数据所属年度："), this));
    Edit_ND = new QLineEdit(this);
    Edit_ND->setObjectName(QStringLiteral("Edit_ND"));
    Edit_ND->setMaxLength(4);
    Edit_ND->setFixedWidth(80);
    // The pattern accepts zero to four digits, so letters cannot be typed but the edit can be
    // emptied; typedYear handles that case.
    Edit_ND->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Edit_ND));
    // The year to close is taken to be the last one: with a server date in 2025 the edit starts at
    // 2024.
    Edit_ND->setText(QString::number(ServerDate.year() - 1));
    yearRow->addWidget(Edit_ND);
    yearRow->addStretch();
    root->addLayout(yearRow);

    auto* steps = new QGridLayout;
    // Each row holds the address of a button member, so the loop sets BitBtn1 to BitBtn4 itself;
    // the connects further down need those pointers filled.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* explanation;
    } rows[] = {{&BitBtn1, "BitBtn1", "第一步：备份帐套", "用于在结转失败时，恢复数据。"},
                {&BitBtn2, "BitBtn2", "第二步：帐套结转",
                 "用于将“结转数据所属年度”的库存商品、应收应付余额及会计科目余额结转至下一年度。"},
                {&BitBtn3, "BitBtn3", "第三步：清理帐套",
                 "用于将“结转数据所属年度”的业务数据清空，以便开始进行下一会计年度的业务处理。"},
                {&BitBtn4, "BitBtn4", "第四步：退    出", ""}};
    int r = 0;
    for (const auto& row : rows) {
        auto* b = new QPushButton(QString::fromUtf8(row.caption), this);
        b->setObjectName(QLatin1String(row.name));
        // An auto-default button in a QDialog is clicked by Enter, which here goes to
        // keyPressEvent to move the focus on.
        b->setAutoDefault(false);
        *row.button = b;
        steps->addWidget(b, r, 0);
        auto* text = new QLabel(QString::fromUtf8(row.explanation), this);
        text->setWordWrap(true);
        steps->addWidget(text, r, 1);
        ++r;
    }
    steps->setColumnStretch(1, 1);
    root->addLayout(steps);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 300);
}

int TFormZT_JZ::typedYear() {
    // A true result means the text was empty and the user has been told; the 0 returned then makes
    // the calling step stop without a second message.
    if (CheckFilled(this, Edit_ND->text().trimmed(), QStringLiteral("结转数据所属年度"))) {
        Edit_ND->setFocus();
        return 0;
    }
    return Edit_ND->text().trimmed().toInt();
}

void TFormZT_JZ::BitBtn1Click() {
    FormRegistry::instance().runModal(QStringLiteral("XT_Backup"), this);
}

void TFormZT_JZ::BitBtn2Click() {
    const int year = typedYear();
    if (year == 0)
        return;
    // Asked before the transaction: no question while one is open.
    if (MsgBox(this,
               QStringLiteral("为确保数据安全，在结转前应先备份[%1]年帐套，您确信已经备份了吗？")
                   .arg(year),
               kAsk, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    runStep(
        [year] {
            YearEndCarryOver::CarryOver(TFormDM::Instance().MainConnection, year, TFormDM::options);
        },
        QStringLiteral("帐套结转"));
}

void TFormZT_JZ::BitBtn3Click() {
    const int year = typedYear();
    if (year == 0)
        return;
    // The second button is the default, and an answer other than YES ends the step before anything
    // is cleared.
    if (MsgBox(this,
               QStringLiteral("为确保数据安全，在清理%1年数据前，请您确认已经结转成功，继续吗？")
                   .arg(year),
               kAsk, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    runStep([year] { YearEndCarryOver::Clear(TFormDM::Instance().MainConnection, year); },
            QStringLiteral("帐套清理"));
}

// Both handlers return, so the success text is reached only when the step ran to its end. The
// action begins the message: "帐套清理" becomes "帐套清理失败！" or "帐套清理成功！". Exceptions of other types pass
// on to the caller.
void TFormZT_JZ::runStep(const std::function<void()>& step, const QString& action) {
    try {
        // Lives only inside the try block, so it is gone before a handler or the success message
        // opens a box.
        WaitCursor wait;
        step();
    } catch (const YearEndCarryOver::Refusal& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    } catch (const DbError& e) {
        MsgBoxWithReason(this, action + QStringLiteral("失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, action + QStringLiteral("成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormZT_JZ::keyPressEvent(QKeyEvent* event) {
    if (!EnterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}
