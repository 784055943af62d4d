#pragma once

#include <QDialog>
#include <QString>

// A pick-list that returns a code and a name.
class CodeChoiceWindow : public QDialog {
public:
    using QDialog::QDialog;
    QString ChosenCode;
    QString ChosenName;
};

// The account pick-list: the chosen account's path ("1001,100101"), full name and auxiliary
// kind ("DW", "BM", "YG" or "").
class AccountChoiceWindow : public QDialog {
public:
    using QDialog::QDialog;
    QString ChosenPath;
    QString ChosenFullName;
    QString ChosenAuxKind;
};
