#pragma once

#include "frontdesk/counter/CounterReceipt.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "收款单" at the counter: the unpaid rest of one sale collected in cash or from a deposit. The
// receipt is drawn and filled from the sale when the window opens; "审核通过(&T)" stores and books
// it and closes the window with OK. Closing before that stores nothing.
class TFormJS_SKD_POS : public QDialog {
    Q_OBJECT
public:
    TFormJS_SKD_POS(QWidget* owner, const QString& saleBillNo);
    ~TFormJS_SKD_POS() override;

    // The window for the sale; the caller runs it modally and frees it.
    static TFormJS_SKD_POS* CreateForCustomer(QWidget* owner, const QString& saleBillNo);

    CounterReceipt& receipt() { return *receipt_; }
    // False when no receipt could be started (rights, an existing number, no such sale).
    bool isReady() const { return receipt_->isOpen(); }

    void btOKClick();
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    void ZJESetText(const QString& text);

    QLineEdit* Edit_ID = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLabel* DBText_DWMC = nullptr;
    QLabel* DBText_DJID = nullptr;
    QLabel* DBText_YJS = nullptr;
    QLabel* DBText_EJS = nullptr;
    QLabel* DBText_WJS = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLineEdit* DBEdit_ZJE = nullptr;
    QLineEdit* DBEdit_BZ = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btExit = nullptr;
    Dataset methodList;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(const QString& saleBillNo);
    void showReceipt();
    std::unique_ptr<CounterReceipt> receipt_;
};
