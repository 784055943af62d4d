/*
 * Builds a two-box console: the upper box takes the input, the lower one shows the result, and a
 * row of buttons loads, saves, runs and clears. A run passes the input, the login name and the
 * text already in the output box to SqlConsole, then either warns with its message or replaces the
 * output. The event filter on both boxes turns Enter into a run and records which box last had the
 * focus, which the delete button reads. Open and save share one script path, so saving after
 * opening writes back to the same file without asking.
 */
#include "shell/ui/FxqForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/SqlConsole.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ToolButtons.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kFilter = QStringLiteral("文本文件 (*.txt)");

} // namespace

TFormFxq::TFormFxq(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("FormFxq"));
    setWindowTitle(QStringLiteral("迷你分析器"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const QList<QPushButton*> made =
        addToolButtons<TFormFxq>(this, tools,
                                 {{"tbOpen", "打开[&O]", &TFormFxq::tbOpenClick},
                                  {"tbSave", "保存[&S]", &TFormFxq::tbSaveClick},
                                  {"tbJS", "执行[&R]", &TFormFxq::tbJSClick},
                                  {"tbDelete", "删除[&D]", &TFormFxq::tbDeleteClick},
                                  {"tbExit", "退出[&E]", &TFormFxq::tbExitClick}});
    // The buttons never take the focus, so "删除" knows which box the user was in.
    for (QPushButton* button : made)
        button->setFocusPolicy(Qt::NoFocus);
    tools->addStretch();
    root->addLayout(tools);
    auto* split = new QSplitter(Qt::Vertical, this);
    Memo1 = new QPlainTextEdit(split);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(split);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    Memo2->setFont(mono);
    root->addWidget(split, 1);
    for (QPlainTextEdit* memo : {Memo1, Memo2})
        memo->installEventFilter(this);
    // The context limits Esc to when the focus is in this window or one of its children, so it
    // does not close this form while another child window is in use.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFormFxq::tbExitClick);
}

TFormFxq::~TFormFxq() = default;

// Modifiers are not looked at, so Shift+Enter runs the input too. Pasted text can still bring line
// breaks into the box, since only key presses are caught.
bool TFormFxq::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 || watched == Memo2) {
        if (event->type() == QEvent::FocusIn)
            lastFocused_ = static_cast<QPlainTextEdit*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The input is one statement: Enter runs it instead of breaking the line.
                tbJSClick();
                return true;
            }
        }
    }
    return MdiChildForm::eventFilter(watched, event);
}

void TFormFxq::tbJSClick() {
    if (!FormDM || Memo1->toPlainText().isEmpty())
        return;
    SqlConsole console(FormDM->MainConnection);
    // The lambda bounds the life of the wait cursor: it is gone before a message box can open
    // below.
    const SqlConsole::Result r = [&] {
        const WaitCursor wait;
        return console.run(Memo1->toPlainText(), LoginName, Memo2->toPlainText());
    }();
    if (!r.message.isEmpty()) {
        Prompt::instance().message(this, r.message, QStringLiteral("提示："),
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    // Reached only when the run gave no message, so after a warning the earlier output is still
    // there.
    Memo2->setPlainText(r.output);
    Memo2->moveCursor(QTextCursor::End);
}

void TFormFxq::tbOpenClick() {
    const QString file = Prompt::instance().openFileName(this, QStringLiteral("打开"),
                                                         ProgramFolder::path(), kFilter);
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Prompt::instance().warn(f.errorString());
        return;
    }
    Memo1->setPlainText(QString::fromUtf8(f.readAll()));
    // Set only after the file could be read; a failed open leaves the previous path as the target
    // of the next save.
    scriptFile_ = file;
}

void TFormFxq::tbSaveClick() {
    if (scriptFile_.isEmpty()) {
        QString file = Prompt::instance().saveFileName(this, QStringLiteral("保存为"),
                                                       ProgramFolder::path(), kFilter);
        if (file.isEmpty())
            return;
        // A name typed without an extension gets one: "a" becomes "a.txt", while "a.sql" stays as
        // it is.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".txt");
        scriptFile_ = file;
    }
    QFile f(scriptFile_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Prompt::instance().warn(f.errorString());
        return;
    }
    f.write(Memo1->toPlainText().toUtf8());
}

// Before either box has had the focus lastFocused_ is null, and the output box is the one cleared.
void TFormFxq::tbDeleteClick() {
    (lastFocused_ == Memo1 ? Memo1 : Memo2)->clear();
}

void TFormFxq::tbExitClick() {
    close();
}
