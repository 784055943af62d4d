#pragma once

#include "trade/document/BillPaymentSplit.h"

#include <QDialog>

class DBGrid;
class QLabel;
class QPushButton;

// "结算金额分配": the split of the amount paid at once over the settlement methods, on the
// caller's header, settlement lines and method list (receipt, purchase return, sales and counter
// returns). Modal; OK keeps the split, any other way out puts the lines back as they were.
class TFormAssignJE1 : public QDialog {
    Q_OBJECT
public:
    TFormAssignJE1(QWidget* owner, Dataset& header, Dataset& lines, Dataset& methods,
                   const QString& kind);
    ~TFormAssignJE1() override;

    BillPaymentSplit& split() { return split_; }

    void FormShow();
    void btOKClick();
    void btResetClick();
    bool FormCloseQuery();

    DBGrid* DBGridEh1 = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btReset = nullptr;
    QLabel* Label_Sum = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSums();
    Dataset& header_;
    Dataset& lines_;
    BillPaymentSplit split_;
    bool shown_ = false;
    bool accepted_ = false;
};
