#pragma once

#include <QString>

class BillDialog;
class QWidget;
class TBillForm;

// What the member's header-only bills (top-up, points redemption) share.

// No line grid and no settlement history; without the right HY_SG the member code cannot be
// typed, so a member comes from the pick-list only.
void PrepareMemberBill(TBillForm* form);
// The bill in its dialog: the stored bill with that number, or a new one for memberCode.
BillDialog* OpenMemberBill(TBillForm* form, QWidget* owner, const QString& number,
                           const QString& memberCode);
