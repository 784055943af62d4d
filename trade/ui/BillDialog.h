#pragma once

#include <QDialog>

class TBillForm;

// A bill window run as a modal dialog (member bills, the replenishment bill): the form fills
// the dialog, is created with it, and closing either one closes both after the form's own close
// question.
class BillDialog : public QDialog {
    Q_OBJECT
public:
    // Takes ownership of form and runs its FormCreate.
    BillDialog(QWidget* owner, TBillForm* form);
    ~BillDialog() override;

    TBillForm* form() const { return form_; }
    // Opens the stored bill with that number, or starts a new bill when number is empty. A
    // database error is shown, not thrown.
    void openBill(const QString& number);

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBillForm* form_;
    bool closing_ = false;
};
