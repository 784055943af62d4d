/*
 * Runs a two-page dialog that creates a database login on one page and changes a login's password
 * on the other. Each handler first passes the text of its boxes to a ServerLogins check and stops
 * with a message when that returns any text. Otherwise it calls the matching ServerLogins
 * operation on the connection handed in by the caller, and a DbError becomes a message with its
 * reason. The dialog stays open after success and failure, with the typed text left in the boxes.
 * Enter in a box goes through an event filter to the shared Enter-to-Tab helper.
 */
#include "shell/ui/UserManagerForm.h"

#include "platform/db/Connection.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/ServerLogins.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Applies to names and passwords alike. QLineEdit cuts longer input, so a pasted text of 15
// characters keeps its first 12.
const int kMaxLength = 12;

} // namespace

// The connection is kept as a reference, so it must outlive the dialog.
TFormUserManager::TFormUserManager(QWidget* owner, Connection& connection)
    : QDialog(owner), connection_(connection) {
    setObjectName(QStringLiteral("FormUserManager"));
    setWindowTitle(QStringLiteral("SQLServer数据库登录用户维护"));
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);

    // The filter goes on each box because a key press is delivered to the box with the focus
    // before the dialog gets a chance at it.
    auto box = [this](QWidget* page, const char* name, bool secret) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(kMaxLength);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        edit->installEventFilter(this);
        return edit;
    };

    auto* pageNew = new QWidget;
    auto* formNew = new QFormLayout(pageNew);
    Edit11 = box(pageNew, "Edit11", false);
    Edit12 = box(pageNew, "Edit12", true);
    Edit13 = box(pageNew, "Edit13", true);
    formNew->addRow(QStringLiteral("用户名："), Edit11);
    formNew->addRow(QStringLiteral("密  码："), Edit12);
    formNew->addRow(QStringLiteral("验证密码："), Edit13);
    BitBtn11 = new QPushButton(QStringLiteral("新建[&N]"), pageNew);
    formNew->addRow(QString(), BitBtn11);
    PageControl1->addTab(pageNew, QStringLiteral("新建用户"));

    auto* pageChange = new QWidget;
    auto* formChange = new QFormLayout(pageChange);
    Edit21 = box(pageChange, "Edit21", false);
    Edit22 = box(pageChange, "Edit22", true);
    Edit23 = box(pageChange, "Edit23", true);
    Edit24 = box(pageChange, "Edit24", true);
    formChange->addRow(QStringLiteral("用户名："), Edit21);
    formChange->addRow(QStringLiteral("原密码："), Edit22);
    formChange->addRow(QStringLiteral("新密码："), Edit23);
    formChange->addRow(QStringLiteral("验证密码："), Edit24);
    BitBtn21 = new QPushButton(QStringLiteral("修改[&M]"), pageChange);
    formChange->addRow(QString(), BitBtn21);
    PageControl1->addTab(pageChange, QStringLiteral("修改密码"));
    root->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    buttons->addWidget(BitBtnExit);
    root->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter in a box could click one of them.
    // Switched off, Enter is left to eventFilter.
    for (QPushButton* b : {BitBtn11, BitBtn21, BitBtnExit})
        b->setAutoDefault(false);

    connect(BitBtn11, &QPushButton::clicked, this, &TFormUserManager::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormUserManager::BitBtn21Click);
    connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormUserManager::tell(const QString& text) {
    Prompt::instance().message(this, text, QStringLiteral("提示："), MB::OK);
}

void TFormUserManager::BitBtn11Click() {
    // An empty answer means the input may go to the server. The repeated password in Edit13 takes
    // part only in this check.
    const QString check = ServerLogins::checkNew(Edit11->text(), Edit12->text(), Edit13->text());
    if (!check.isEmpty()) {
        tell(check);
        return;
    }
    try {
        ServerLogins::createLogin(connection_, Edit11->text(), Edit12->text());
    } catch (const DbError& e) {
        tell(QStringLiteral("新建用户失败！原因：") + e.text());
        return;
    }
    tell(QStringLiteral("新建用户成功！"));
}

void TFormUserManager::BitBtn21Click() {
    // The check gets all four boxes; changePassword then gets the name, the old and the new
    // password, without the repetition in Edit24.
    const QString check =
        ServerLogins::checkChange(Edit21->text(), Edit22->text(), Edit23->text(), Edit24->text());
    if (!check.isEmpty()) {
        tell(check);
        return;
    }
    try {
        ServerLogins::changePassword(connection_, Edit21->text(), Edit22->text(), Edit23->text());
    } catch (const DbError& e) {
        tell(QStringLiteral("修改密码失败！原因：") + e.text());
        return;
    }
    tell(QStringLiteral("修改密码成功！"));
}

bool TFormUserManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && watched == focus) {
                // The helper takes the code by reference and sets it to 0 when it has used the
                // key. Returning true then keeps Enter from the box; with the code still 13 the
                // event goes on as usual.
                int code = 13;
                DMWindows::EnterToTab(this, focus, code, 0);
                if (code == 0)
                    return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
