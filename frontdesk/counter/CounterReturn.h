#pragma once

#include "trade/document/SalesReturn.h"

// The counter return "前台退货": a sales return (XTD) taken back at the till and paid back in one
// step. Beside the back-office return it keeps the department and salesperson the clerk chose,
// is always "零售", finds products by the end of their barcode, dates the bill at the audit and
// lets stock coming back go below zero (a negative quantity takes goods out).
class CounterReturn : public SalesReturn {
public:
    explicit CounterReturn(Connection& conn);

    // The department last chosen: the next new bill's department (the operator's when empty).
    QString chosenDept;
    // [POS] BX: the salesperson is chosen by the clerk, not preset to the operator.
    bool salespersonChosen = false;

    // The customer's terms once a customer is entered: FKQX 1.
    void customerEntered();
    // RQ the server's date and time, FKQZ, PJLX; then the caption of the first of customer,
    // department and salesperson that is empty ("客户", "部门", "营业员"), or "".
    QString checkHeader();
    // ZDZK changed: the member discount, ZK of every discountable line and the rows.
    void wholeBillDiscountChanged();
    // Nothing is paid back now: the clerk confirms before the audit.
    bool nothingPaidBack() const;

protected:
    void newBillDefaults(Dataset& header) override;
};
