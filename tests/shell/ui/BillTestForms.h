#pragma once

#include "shell/ui/MdiChildForm.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

// A document window stand-in: a bill-number box and the handler that loads the number in it.
class TestBillForm : public MdiChildForm {
    Q_OBJECT
public:
    explicit TestBillForm(QWidget* owner = nullptr) : MdiChildForm(owner) {
        setObjectName(QStringLiteral("FormTestBill"));
        setWindowTitle(QStringLiteral("测试单据"));
        auto* layout = new QVBoxLayout(this);
        Edit_ID = new QLineEdit(this);
        Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
        layout->addWidget(Edit_ID);
    }
    QLineEdit* Edit_ID = nullptr;
    QStringList loaded;

public slots:
    void Edit_IDExit() { loaded << Edit_ID->text(); }
};

// The opening-stock window stand-in: the number goes into a combo.
class TestComboBillForm : public MdiChildForm {
    Q_OBJECT
public:
    explicit TestComboBillForm(QWidget* owner = nullptr) : MdiChildForm(owner) {
        setObjectName(QStringLiteral("FormTestComboBill"));
        setWindowTitle(QStringLiteral("期初库存单"));
        auto* layout = new QVBoxLayout(this);
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setEditable(true);
        layout->addWidget(ComboBox1);
    }
    QComboBox* ComboBox1 = nullptr;
    QStringList calls;

public slots:
    void ComboBox1Change() { calls << QStringLiteral("Change:") + ComboBox1->currentText(); }
    void ComboBox1Exit() { calls << QStringLiteral("Exit:") + ComboBox1->currentText(); }
};

// A modal document stand-in made for one bill number.
class TestBillDialog : public QDialog {
    Q_OBJECT
public:
    TestBillDialog(const QString& billNo, QWidget* owner = nullptr)
        : QDialog(owner), billNo(billNo) {
        setObjectName(QStringLiteral("TestBillDialog"));
        setWindowTitle(billNo);
    }
    QString billNo;
};
