#pragma once

#include "platform/db/Dataset.h"
#include "trade/document/BillRecords.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QStandardItemModel;
class QTableView;

// "调阅记帐凭证": the vouchers booked under a bill's voucher number and the lines of the chosen
// one. Modal, read only; without a ledger it lists nothing.
class TFormCX_JZPZ : public QDialog {
    Q_OBJECT
public:
    TFormCX_JZPZ(QWidget* owner, const QString& pzh);
    ~TFormCX_JZPZ() override;

    void ComboBox_IDChange();
    void FormClose();

    QComboBox* ComboBox_ID = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset lines;
};

// "结算历程": how a bill's amount was settled, with the total row last. Modal, read only.
class TFormCX_JSLC : public QDialog {
    Q_OBJECT
public:
    TFormCX_JSLC(QWidget* owner, const QString& kind, const Dataset& header);

    const QList<SettlementStep>& steps() const { return steps_; }
    QTableView* DBGridEh1 = nullptr;

private:
    QList<SettlementStep> steps_;
    QStandardItemModel* model_ = nullptr;
};
