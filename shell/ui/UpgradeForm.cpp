/*
 * Runs the database upgrade script held in Memo1 and reports the outcome. The constructor builds
 * the window and calls FormCreate, which loads the script for the connected database; tbOpenClick
 * may replace it, and tbStartClick executes whatever text the memo then holds, shown or hidden.
 */
#include "shell/ui/UpgradeForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/datamodule/DMForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString& kCaption = PromptCaption::kTip;
const QString kTitle = QStringLiteral("升级数据库(帐套升级)");
} // namespace

TFormZT_UpdateDB::TFormZT_UpdateDB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormZT_UpdateDB"));
    setWindowTitle(kTitle);
    auto* root = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    tbStart = ToolBar1->addAction(QStringLiteral("开始升级[&S]"));
    tbOpen = ToolBar1->addAction(QStringLiteral("打开脚本[&O]"));
    tbExit = ToolBar1->addAction(QStringLiteral("退出[&E]"));
    CheckBox1 = new QCheckBox(QStringLiteral("显示脚本"), this);
    ToolBar1->addWidget(CheckBox1);
    root->addWidget(ToolBar1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMinimumHeight(memoHeight_);
    root->addWidget(Memo1);
    connect(tbStart, &QAction::triggered, this, &TFormZT_UpdateDB::tbStartClick);
    connect(tbOpen, &QAction::triggered, this, &TFormZT_UpdateDB::tbOpenClick);
    connect(tbExit, &QAction::triggered, this, &TFormZT_UpdateDB::tbExitClick);
    // clicked, unlike toggled, comes only from the user, so the setChecked call in FormCreate
    // doesn't start the resizing.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormZT_UpdateDB::CheckBox1Click);
    resize(640, 60);
    FormCreate();
}

// The script is already loaded when the restrictions are applied. Read-only stops typing, not
// setPlainText, so the memo still holds the text that tbStartClick runs.
TFormZT_UpdateDB* TFormZT_UpdateDB::CreateForUser(QWidget* owner) {
    auto* form = new TFormZT_UpdateDB(owner);
    if (!IsAdministrator(LoginName)) {
        form->tbOpen->setVisible(false);
        form->Memo1->setReadOnly(true);
    }
    return form;
}

// Without an open connection the memo stays empty and no message appears. If loading fails with a
// DbError the user is warned and the window still opens.
void TFormZT_UpdateDB::FormCreate() {
    if (FormDM && FormDM->MainConnection.isOpen()) {
        try {
            Memo1->setPlainText(DatabaseUpgrade::loadScript(FormDM->MainConnection.dialect()));
        } catch (const DbError& e) {
            Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        }
    }
    CheckBox1->setChecked(false);
    Memo1->setVisible(false);
    adjustSize();
}

void TFormZT_UpdateDB::CheckBox1Click() {
    const bool show = CheckBox1->isChecked();
    if (show == Memo1->isVisible())
        return;
    // Height to add or take away, measured before the memo is hidden. Shifting by half of it keeps
    // the window centred: at y 300 and 60 high, showing 235 moves it to 183 and makes it 295 high;
    // hiding a memo still 235 high moves it back to 300.
    const int h = Memo1->height() > 0 && Memo1->isVisible() ? Memo1->height() : memoHeight_;
    Memo1->setVisible(show);
    if (show) {
        move(x(), y() - h / 2);
        resize(width(), height() + h);
    } else {
        move(x(), y() + h / 2);
        adjustSize();
    }
}

// Replaces the whole text but executes nothing. A cancelled choice or an unreadable file leaves
// the current script in place.
void TFormZT_UpdateDB::tbOpenClick() {
    const QString file =
        Prompt::instance().openFileName(this, QStringLiteral("选择升级脚本文件"),
                                        ProgramFolder::path(), QStringLiteral("文本文件 (*.txt)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Prompt::instance().message(this, QStringLiteral("文件[%1]无法读取！").arg(file), kCaption,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    Memo1->setPlainText(QString::fromUtf8(f.readAll()));
}

void TFormZT_UpdateDB::tbExitClick() {
    close();
}

void TFormZT_UpdateDB::tbStartClick() {
    if (!FormDM || !FormDM->MainConnection.isOpen())
        return;
    DatabaseUpgrade upgrade(FormDM->MainConnection, &FormDM->ZTConnection);
    upgrade.setProgress([this](const QString& where) {
        setWindowTitle(kTitle + QStringLiteral(" ") + where);
        // Lets the title repaint during the run while clicks and keys wait, so the upgrade can't
        // be started a second time or the window closed halfway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    {
        // The inner block ends the wait cursor before a message appears; upgrade is declared
        // outside it because failureText is still needed afterwards.
        const WaitCursor wait;
        succeeded_ = upgrade.run(Memo1->toPlainText());
    }
    setWindowTitle(kTitle);
    if (succeeded_) {
        Prompt::instance().message(this, QStringLiteral("帐套升级成功！"), kCaption, MB::OK);
        return;
    }
    Prompt::instance().message(
        this, QStringLiteral("帐套升级未完成，以下语句执行失败：\n\n") + upgrade.failureText(20),
        kCaption, MB::OK | MB::ICONWARNING);
}
