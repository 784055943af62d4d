#include "shell/ui/ChangeZTForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/ui/ZT_SetupForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("提示");
const QString kCaptionColon = QStringLiteral("提示：");
} // namespace

TFormChangeZT::TFormChangeZT(QWidget* parent) : SessionDialog(parent)
{
    setObjectName(QStringLiteral("FormChangeZT"));
    setWindowTitle(QStringLiteral("帐套切换(断网重连)"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    cbZT = new QComboBox(this);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->setMinimumWidth(220);
    edLoginName = new QLineEdit(this);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    edPassword = passwordEdit(this, QStringLiteral("edPassword"), 12);
    grid->addWidget(new QLabel(QStringLiteral("帐套名称："), this), 0, 0);
    grid->addWidget(cbZT, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("登录名称："), this), 1, 0);
    grid->addWidget(edLoginName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("登录密码："), this), 2, 0);
    grid->addWidget(edPassword, 2, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    lbProgress->setMinimumWidth(48);
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btZT = new QPushButton(QStringLiteral("帐套[&A]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addWidget(lbProgress);
    buttons->addStretch();
    for (QPushButton* b : {btLogin, btZT, btExit}) {
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(btLogin, &QPushButton::clicked, this, &TFormChangeZT::btLoginClick);
    connect(btZT, &QPushButton::clicked, this, &TFormChangeZT::btZTClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbZT, &QComboBox::activated, this, [this] { cbZTChange(); });
    TimerProgress.setInterval(1000);
    connect(&TimerProgress, &QTimer::timeout, this, &TFormChangeZT::TimerProgressTimer);
    watchChildren();
    setOutcome(None);
    FormCreate();
}

TFormChangeZT::~TFormChangeZT()
{
    if (FormDM)
        FormDM->ZTConnection.close();
}

void TFormChangeZT::FormCreate()
{
    edLoginName->setText(LoginName);
    edPassword->setText(LoginPassword);
    if (!FormDM)
        return;
    FormDM->ZTConnection.close();
    try {
        AccountSetRegistry::open(FormDM->ZTConnection);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("读取帐套配置信息失败！原因：") + e.text(),
                                   kCaptionColon, MB::OK | MB::ICONWARNING);
        return;
    }
    LoadAccountSets();
}

bool TFormChangeZT::LoadAccountSets()
{
    ConnectedFlag = false;
    lbProgress->clear();
    cbZT->clear();
    accountSets_.clear();
    if (!FormDM)
        return false;
    try {
        accountSets_ = AccountSetRegistry::list(FormDM->ZTConnection);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("读取帐套配置信息失败！原因：") + e.text(),
                                   kCaptionColon, MB::OK | MB::ICONWARNING);
        return false;
    }
    int selected = -1;
    for (int i = 0; i < accountSets_.size(); ++i) {
        cbZT->addItem(accountSets_.at(i).MC);
        if (accountSets_.at(i).Default == 1)
            selected = i;
    }
    cbZT->setCurrentIndex(selected);
    return true;
}

void TFormChangeZT::cbZTChange()
{
    ConnectedFlag = false;
    lbProgress->clear();
}

void TFormChangeZT::btZTClick()
{
    {
        TFormZT_Setup setup(this);
        Prompt::instance().runModal(&setup);
    }
    LoadAccountSets();
}

void TFormChangeZT::ConnectAccountSet()
{
    const int index = cbZT->currentIndex();
    if (cbZT->currentText().isEmpty() || index < 0 || index >= accountSets_.size() || !FormDM)
        return;
    const AccountSetEntry& entry = accountSets_.at(index);
    ConnectTimeOut = entry.TimeOut < 1 ? 15 : entry.TimeOut;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progressCounter_ = 0;
    TimerProgress.start();
    showProgress();
    QString message;
    const bool ok = AccountSetConnect::connect(FormDM->MainConnection, entry, &message);
    completeProgress();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        if (!message.isEmpty())
            Prompt::instance().message(this, message, kCaptionColon, MB::OK | MB::ICONWARNING);
        return;
    }
    TFormDM::SetCommandTimeouts(FormDM);
    ConnectedFlag = true;
}

void TFormChangeZT::btLoginClick()
{
    // From here on the previous connection may be gone.
    setOutcome(Attempted);
    if (!ConnectedFlag)
        ConnectAccountSet();
    if (!ConnectedFlag)
        return;
    try {
        TFormDM::GetServerDate();
        const LoginCheck::Result r =
            check_.check(FormDM->MainConnection, edLoginName->text(), edPassword->text());
        if (r == LoginCheck::TooManyWrongPasswords && check_.wrongPasswordCount() > 3) {
            programEnds_ = true;
            reject();
            return;
        }
        if (r != LoginCheck::Accepted) {
            const QString text = r == LoginCheck::TooManyWrongPasswords
                                     ? QStringLiteral("[登录密码]不正确,请重新填写!")
                                     : check_.message();
            Prompt::instance().message(this, text, kCaption, MB::OK | MB::ICONWARNING);
            return;
        }
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), ProductTitle, MB::OK | MB::ICONERROR);
        return;
    }
    check_.apply();
    StationCode = LoginCheck::stationCode(DBType, cbZT->currentIndex());
    setOutcome(Switched);
    accept();
}

void TFormChangeZT::setOutcome(Outcome outcome)
{
    outcome_ = outcome;
    setProperty("SwitchOutcome", int(outcome));
}

void TFormChangeZT::TimerProgressTimer()
{
    if (progressCounter_ < ConnectTimeOut)
        ++progressCounter_;
    showProgress();
}

void TFormChangeZT::completeProgress()
{
    TimerProgress.stop();
    progressCounter_ = ConnectTimeOut;
    showProgress();
}

void TFormChangeZT::showProgress()
{
    const int timeout = ConnectTimeOut < 1 ? 15 : ConnectTimeOut;
    lbProgress->setText(QString::number(progressCounter_ * 100 / timeout) + QLatin1Char('%'));
}

void TFormChangeZT::done(int result)
{
    TimerProgress.stop();
    if (FormDM)
        FormDM->ZTConnection.close();
    QDialog::done(result);
}
