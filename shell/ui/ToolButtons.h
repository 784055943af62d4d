#pragma once

#include <QBoxLayout>
#include <QList>
#include <QPushButton>
#include <initializer_list>

// One button of a window's tool row: object name, caption and handler.
template <class Form> struct ToolButton {
    const char* name;
    const char* caption;
    void (Form::*handler)();
};

// Adds the buttons to row in order, each wired to its handler. None becomes the dialog's
// default button, so Enter stays with the fields.
template <class Form>
QList<QPushButton*> addToolButtons(Form* form, QBoxLayout* row,
                                   std::initializer_list<ToolButton<Form>> buttons) {
    QList<QPushButton*> made;
    for (const ToolButton<Form>& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), form);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, form, b.handler);
        row->addWidget(button);
        made << button;
    }
    return made;
}
