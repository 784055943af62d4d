#pragma once

#include "trade/document/BusinessDocument.h"

#include <QStringList>

// The optometry and spectacle-making bill "验光制镜单" (YGD): one header row with the
// prescription of both eyes, the findings and the three job states; no lines, no settlement,
// no effect but the audit mark. Its final inspection YGD_MX (one row, key ID) goes with the
// bill when it is deleted. An audited bill is read-only: nothing may change and be saved.
class OptometryBill : public BusinessDocument {
public:
    explicit OptometryBill(Connection& conn);

    // Codes proposed for the optometrist and the lens maker of a new bill ([YGD] YGS, ZJS).
    QString optometristCode, lensMakerCode;
    // Takes them from the header after a successful save.
    void rememberStaff();

    // The signed optical values checked before a save: (column, caption) in check order.
    static const QList<QPair<QString, QString>>& SignedFields();
    // The state refusal of an un-audit in the order the job moves backwards, "" for none.
    static QString JobStateRefusal(const QString& xjzt, const QString& jgzt, const QString& qjzt);

protected:
    void newBillDefaults(Dataset& header) override;
    QString kindUnauditRefusal(const Dataset& header) override;
};

// The drop-down values of the optical boxes (both eyes share each list).
namespace OpticalLists {
QStringList sphere();    // " -0.00" .. "-12.00", then " +0.00" .. "+12.00": 98 items
QStringList cylinder();  // "-0.00".."-6.00", "+0.00".."+6.00": 50 items
QStringList axis();      // "0".."180" by 10
QStringList addition();  // "+0.50".."+4.00"
QStringList acuity();    // "0.1".."1.6"
QStringList baseCurve(); // "8.2".."8.8"
QStringList baseDirection();
QStringList sign();
QStringList occupations();
} // namespace OpticalLists
