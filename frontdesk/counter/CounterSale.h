#pragma once

#include "trade/document/SalesBill.h"

#include <QList>

// The counter sale "前台销售": an ordinary sales bill (XSD) rung up at the till, marked "零售" with
// the station in JQH. It is hung (saved unaudited) or posted: saved, then audited in one
// transaction with stock, receivable, member account, coupons and the job states of the
// prescription it was sold from. The audit's header lock and stored SH make a second posting
// of the same bill refuse, so a sale is booked once or not at all.
class CounterSale : public SalesBill {
public:
    explicit CounterSale(Connection& conn);

    // The re-check periods offered, in days, in the order FCZQ lists them.
    static const QList<int>& recheckChoices();
    // The periods of an FCZQ text ("7,30,").
    static QList<int> periodsOf(const QString& fczq);
    // The single period a contact-lens wearing term (SX01 "月抛") stands for; 0 for others.
    static int lensPeriod(const QString& sx01);

    // The re-check boxes ticked in the window.
    QList<int> recheckPeriods;
    // The prescription (YGD_ZB.ID) the sale was opened from and the job-flow flags.
    QString prescriptionId;
    bool flowStartProcessing = false, flowProcessingDone = false, flowCustomerPickup = false;

    // Dates and re-check columns of the header; returns the caption of the first of customer,
    // department and salesperson that is empty ("客户", "部门", "营业员"), or "".
    QString checkHeader();
    // Drops empty lines, numbers the rest and sets the summary; the refusal text, or "".
    QString checkLines();
    // The header and line checks unless skipChecks, then the settlement check: the first refusal
    // (the empty field of checkHeader, or a message), or none when the bill may be saved.
    BillRefusal checks(bool skipChecks);

    // What posting does about an unpaid rest.
    enum class Arrears { None, Refused, Ask };
    Arrears arrears(bool allowArrears) const;

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
    // A prescription's ID_XSD is written with the bill.
    void writeWithBill(Connection& conn, const QString& billNo) override;
};
