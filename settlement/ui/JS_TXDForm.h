#pragma once

#include "settlement/AmortisationBill.h"
#include "settlement/ui/MoneyBillForm.h"

#include <QDialog>

class QLabel;
class QTableView;
class QStandardItemModel;

// The amortisation window "待摊费用摊销单" over AmortisationBill: the open deferred lines of the
// bill's department are listed (a new bill's default department, or a department chosen on an
// open bill), the clerk types the amounts charged to the amortisation account; lines are never
// typed in.
class TFormJS_TXD : public TMoneyBillForm {
    Q_OBJECT
public:
    explicit TFormJS_TXD(QWidget* owner = nullptr);

    AmortisationBill& bill() { return static_cast<AmortisationBill&>(document()); }

    void FormCreate() override;
    bool CheckLines() override;
    void CalcTotals() override;
    void btOKClick() override;
    void btNotOKClick() override;
    // Lists the department's open deferred lines again.
    void LoadOpenLines();
    void ComboBox_KMChange();

    QComboBox* ComboBox_KM = nullptr;
    QLabel* DBText_KMQC = nullptr;
    QList<LedgerAccount> accounts;

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString defaultPartner() const override { return {}; }
    bool kindCheckHeader() override;
    void newBillShown() override;
    void billShown() override;
    void headerFieldChanged(const QString& field) override;
    void kindAuditStateChanged(bool audited) override;

private:
    void showAccount();
    bool loading_ = false;
    // The department whose open lines the bill shows.
    QString listedDept_;
};

// The amortisation history "摊销历程" of one deferred-expense line: the audited amortisations of
// it, by date, with "合 计" and their total in the grid's footer.
class TFormCX_TXLC : public QDialog {
    Q_OBJECT
public:
    // lines: the deferred expense bill's lines, on the line whose history is shown.
    TFormCX_TXLC(QWidget* owner, const Dataset& lines);
    static TFormCX_TXLC* CreateForBill(QWidget* owner, const Dataset& lines);

    const QList<AmortisationBill::HistoryRow>& rows() const { return rows_; }
    Dataset SQL_MX;
    DBGrid* DBGridEh1 = nullptr;

private:
    QList<AmortisationBill::HistoryRow> rows_;
};
