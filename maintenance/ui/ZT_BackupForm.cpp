/*
 * Asks for a file name and folder, has the open account set backed up there, and keeps the choices
 * in the ini file between uses. The constructor loads the settings, BitBtn1Click checks the input
 * and runs the backup, and closing the dialog writes the settings back. The remote options are
 * shown but disabled, so their stored values pass through the dialog unchanged: two in private
 * flags, the others in the disabled edit fields.
 */
#include "maintenance/ui/ZT_BackupForm.h"

#include "maintenance/AccountSetBackup.h"
#include "maintenance/BackupLog.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// Loading and saving both use this section name; if they differed, saved settings would not be
// found at the next opening.
const QString kSection = QStringLiteral("Backup");

} // namespace

TFormZT_Backup::TFormZT_Backup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZT_Backup"));
    setWindowTitle(QStringLiteral("数据备份"));
    const QString defaultFolder = QDir::toNativeSeparators(BackupLog::DefaultFolder());
    auto* root = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    // The proposed name is only a starting value. The user may change it, and BitBtn1Click reads
    // the field again.
    Edit_FileName =
        new QLineEdit(BackupLog::ProposedName(AccountSetName, TFormDM::TodayStr()), this);
    Edit_FileName->setObjectName(QStringLiteral("Edit_FileName"));
    nameRow->addRow(QStringLiteral("备件文件名称："), Edit_FileName);
    root->addLayout(nameRow);

    auto* group = new QGroupBox(QStringLiteral("备份方式"), this);
    auto* box = new QVBoxLayout(group);
    RadioButton1 = new QRadioButton(
        QStringLiteral("本地备份。当数据库在本地时使用，适用于SQLServer、Access数据库。"), group);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    box->addWidget(RadioButton1);
    Label_Default =
        new QLabel(QStringLiteral("    系统默认的备份文件存放位置是 ") + defaultFolder, group);
    box->addWidget(Label_Default);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("备份文件存放位置："), group));
    Edit_Path = new QLineEdit(group);
    Edit_Path->setObjectName(QStringLiteral("Edit_Path"));
    pathRow->addWidget(Edit_Path, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("..."), group);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then open
    // the folder picker instead of moving to the next control.
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setFixedWidth(32);
    pathRow->addWidget(SpeedButton1);
    box->addLayout(pathRow);
    RadioButton2 = new QRadioButton(
        QStringLiteral("异地备份。当数据库不在本地时使用，仅适用于SQLServer数据库。"), group);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    box->addWidget(RadioButton2);
    Label_Remote =
        new QLabel(QStringLiteral("    备份文件将存放在SQLServer服务器上本软件的Backup目录"
                                  "中，该目录必须设为共享，并允许完全控制。"),
                   group);
    Label_Remote->setWordWrap(true);
    box->addWidget(Label_Remote);
    auto* remote = new QFormLayout;
    Edit_Server = new QLineEdit(group);
    Edit_Server->setObjectName(QStringLiteral("Edit_Server"));
    remote->addRow(QStringLiteral("SQLServer服务器名称："), Edit_Server);
    Edit_Share = new QLineEdit(group);
    Edit_Share->setObjectName(QStringLiteral("Edit_Share"));
    remote->addRow(QStringLiteral("Backup 目录共享名称："), Edit_Share);
    box->addLayout(remote);
    CheckBox1 = new QCheckBox(QStringLiteral("同时将备份文件复制到本机 ") + defaultFolder, group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    box->addWidget(CheckBox1);
    root->addWidget(group);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("备份[&B]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    if (IniDefault) {
        // The key lx0 holds the local choice, the opposite of the flag. A missing key reads as
        // true, which gives remoteChosen_ = false.
        remoteChosen_ = !IniDefault->readBool(kSection, QStringLiteral("lx0"), true);
        copyChosen_ = IniDefault->readBool(kSection, QStringLiteral("lx1"), false);
        Edit_Server->setText(IniDefault->readString(kSection, QStringLiteral("ServerName")));
        Edit_Share->setText(IniDefault->readString(kSection, QStringLiteral("BackupName")));
        Edit_Path->setText(IniDefault->readString(kSection, QStringLiteral("BackupPath")));
    }
    // The backup is made from this computer on either engine: the local choice is fixed.
    RadioButton1->setChecked(true);
    // The box may show less than was stored: with copyChosen_ true and DBType other than 1 it
    // appears unticked, yet the flag stays true for saving.
    CheckBox1->setChecked(DBType == 1 && copyChosen_);
    // The casts give the braced list one element type, which the loop needs because the widgets
    // are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(Label_Remote),
                       static_cast<QWidget*>(Edit_Server), static_cast<QWidget*>(Edit_Share),
                       static_cast<QWidget*>(CheckBox1)})
        w->setEnabled(false);
    resize(620, 420);
}

void TFormZT_Backup::SpeedButton1Click() {
    // A path of blanks counts as empty here, so the picker then starts in the default folder.
    const QString start =
        Edit_Path->text().trimmed().isEmpty() ? BackupLog::DefaultFolder() : Edit_Path->text();
    const QString chosen =
        Prompt::instance().existingFolder(this, QStringLiteral("选择备份文件存放位置"), start);
    // An empty answer means no folder was chosen, and the path already entered stays.
    if (!chosen.isEmpty())
        Edit_Path->setText(QDir::toNativeSeparators(chosen));
}

// Runs in the order check, backup, message. Refused input and a database error both return early
// with the dialog still open, so the user can correct the entry and try again.
void TFormZT_Backup::BitBtn1Click() {
    const QString name = Edit_FileName->text().trimmed();
    const QString folder = BackupLog::TargetFolder(Edit_Path->text());
    // The program's own backup folder is made on first use.
    if (Edit_Path->text().trimmed().isEmpty())
        QDir().mkpath(folder);
    // The check comes after the default folder has been made, so that folder's absence on first
    // use is no ground for refusal. A folder the user typed is not created here. The result is the
    // text to show, and an empty one lets the backup go ahead.
    const QString refusal = BackupLog::CheckBackup(name, folder);
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        (name.isEmpty() ? Edit_FileName : Edit_Path)->setFocus();
        return;
    }
    try {
        // The wait cursor lives only inside the try block, so it is gone before the success or
        // failure message appears.
        WaitCursor wait;
        Connection& conn = TFormDM::Instance().MainConnection;
        // The backup object is made for the current connection and owned by this block, so it is
        // released after a failure as well.
        auto backup = AccountSetBackup::create(conn);
        BackupLog::MakeBackup(conn, *backup, folder, name, ComputerName, UserCode);
    } catch (const DbError& e) {
        MsgBox(this, QStringLiteral("数据备份失败，原因：") + e.text(), kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("数据备份成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

// Without an ini file nothing is saved, matching the constructor, which then loads nothing.
void TFormZT_Backup::FormClose() {
    if (!IniDefault)
        return;
    // Both flags are written from the stored members, not from the controls, whose state is
    // forced. If lx0 was read as false, remoteChosen_ is true and false is written back, although
    // the local button is the one checked. Reading RadioButton1 here would overwrite the user's
    // earlier remote choice.
    IniDefault->writeBool(kSection, QStringLiteral("lx0"), !remoteChosen_);
    IniDefault->writeBool(kSection, QStringLiteral("lx1"), copyChosen_);
    IniDefault->writeString(kSection, QStringLiteral("ServerName"), Edit_Server->text());
    IniDefault->writeString(kSection, QStringLiteral("BackupName"), Edit_Share->text());
    IniDefault->writeString(kSection, QStringLiteral("BackupPath"), Edit_Path->text());
}

// Accepting, rejecting and closing the window of a QDialog all end in done, so this one override
// saves the settings on each of those ways out, even when no backup was made.
void TFormZT_Backup::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormZT_Backup::keyPressEvent(QKeyEvent* event) {
    // Keys that are not taken go to QDialog, which keeps Escape closing the dialog.
    if (!EnterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}
