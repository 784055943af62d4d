/*
 * Lays out a one-line input dialog whose mode decides whether the text is masked and whether a
 * cancel button is shown. The buttons only end the dialog as accepted or rejected; the text is not
 * checked, so an empty entry can be accepted too.
 */
#include "shell/ui/InputQueryForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormInputQuery::TFormInputQuery(QWidget* owner, const QString& caption, const QString& prompt,
                                 const QString& text, int mode)
    : QDialog(owner) {
    setObjectName(QStringLiteral("FormInputQuery"));
    setWindowTitle(caption);
    Label1 = new QLabel(prompt, this);
    Edit1 = new QLineEdit(text, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    if (mode == 1) {
        Edit1->setEchoMode(QLineEdit::Password);
        // The system's password character.
        Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消[&C]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    if (mode == 2) {
        // The OK button takes the cancel button's place and comes first after the edit box.
        BitBtn2->hide();
        // With the stretch at 0, OK at 1 and cancel at 2, taking OK out moves cancel to 1, and OK
        // is inserted there. The hidden cancel button takes no room, so OK ends at the right edge.
        // Esc still rejects the dialog in this mode.
        buttons->removeWidget(BitBtn1);
        buttons->insertWidget(buttons->indexOf(BitBtn2), BitBtn1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    setTabOrder(Edit1, BitBtn1);
    if (mode != 2)
        setTabOrder(BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}
