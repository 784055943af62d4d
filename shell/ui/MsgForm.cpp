/*
 * Edits the MSG text of one GG_XTBL row through a dataset. FormCreate loads the text into the box,
 * later edits are copied into the dataset, and saving posts the row and applies the updates inside
 * one transaction. The constructor only builds the widgets, so FormCreate has to run before an
 * edit can reach the dataset.
 */
#include "shell/ui/MsgForm.h"

#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ToolButtons.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormMsg::TFormMsg(QWidget* parent)
    : QDialog(parent), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormMsg"));
    setWindowTitle(QStringLiteral("公告信息"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const QList<QPushButton*> made =
        addToolButtons<TFormMsg>(this, tools,
                                 {{"tbSave", "保存[&S]", &TFormMsg::tbSaveClick},
                                  {"tbClear", "清空[&C]", &TFormMsg::tbClearClick},
                                  {"tbExit", "退出[&E]", &TFormMsg::tbExitClick}});
    // The indexes follow the order of the button list above, so a button added there must shift
    // them too.
    tbSave = made[0];
    tbClear = made[1];
    tbExit = made[2];
    tools->addStretch();
    root->addLayout(tools);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    root->addWidget(Memo1);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            postText();
    });
    resize(520, 360);
}

TFormMsg::~TFormMsg() = default;

void TFormMsg::FormCreate() {
    query_.open(QStringLiteral("select * from GG_XTBL "));
    // setPlainText emits textChanged before it returns; the flag keeps that signal from being
    // treated as an edit.
    loading_ = true;
    Memo1->setPlainText(query_.isEmpty() ? QString() : query_.asString(QStringLiteral("MSG")));
    loading_ = false;
}

void TFormMsg::postText() {
    // Without a row there is no MSG to write, so the text stays in the box only.
    if (!query_.isOpen() || query_.isEmpty())
        return;
    if (query_.asString(QStringLiteral("MSG")) != Memo1->toPlainText())
        query_.setValue(QStringLiteral("MSG"), Memo1->toPlainText());
}

void TFormMsg::tbClearClick() {
    Memo1->clear();
    postText();
}

void TFormMsg::tbSaveClick() {
    postText();
    if (!query_.isOpen())
        return;
    try {
        // A row still being edited is posted first so that applyUpdates includes it.
        if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
            query_.post();
        TransactionScope tx(FormDM->MainConnection);
        query_.applyUpdates();
        tx.commit();
    } catch (const std::exception& e) {
        Prompt::instance().message(this,
                                   QStringLiteral("保存失败！原因：") + QString::fromUtf8(e.what()),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONWARNING);
}

void TFormMsg::tbExitClick() {
    reject();
}
