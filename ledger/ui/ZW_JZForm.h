#pragma once

#include "ledger/books/MonthEndCarryForward.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog "月末结转损益": carries the current period's profit and loss into the profit account
// and moves to the next period, or undoes the last carry-forward.
class TFormZW_JZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormZW_JZ(QWidget* owner = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();
    // The first and last day of the current period; mode 1 also shows the last in the picker.
    void GetRQ(int mode);
    // Summary, year and period from the current period.
    void ShowMsg();

    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBox_PZZ = nullptr;
    QLineEdit* Edit_ZY = nullptr;
    QDateEdit* DateEdit = nullptr;
    QLineEdit* Edit_ND = nullptr;
    QLineEdit* Edit_QJ = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QDate firstDay, lastDay;
    QString profitAccount;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
