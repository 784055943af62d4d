#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A pay item of GZ_XM. Earnings and deductions are mapped to the sheet's F and K columns by
// their position among the items of their kind in XH order (the first earnings item is F1), so
// the stored months of GZ_MX read their values through that order.
struct PayItem {
    int xh = 0;
    QString name;
    bool deduction = false;
    bool shown = true;
};

namespace PayItems {

// The columns GZ_MX carries: F1..F30 and K1..K20.
constexpr int kEarningsColumns = 30;
constexpr int kDeductionColumns = 20;

// Every item in XH order.
QList<PayItem> Load(Connection& conn);
// The items of one kind in XH order.
QList<PayItem> OfKind(const QList<PayItem>& items, bool deduction);
// "F" + n or "K" + n.
QString Column(bool deduction, int position);

// An item as the editor holds it: originalXh is the XH the row was read with (null for a
// row added in the editor).
struct EditedItem {
    QVariant originalXh;
    int xh = 0;
    QString name;
    bool deduction = false;
    bool shown = true;
};

// The refusal of an edited list (in XH order) against the stored one, "" when it may be saved:
// more items of a kind than GZ_MX has columns, or, while any month holds rows, a stored item
// deleted, changed in kind or no longer at its position among its kind (an item added before
// it moves it too). Renaming, hiding and adding at the end stay allowed.
QString ChangeRefusal(const QList<PayItem>& stored, const QList<EditedItem>& edited,
                      bool monthsHoldRows);

// True when GZ_MX holds any row.
bool MonthsHoldRows(Connection& conn);

} // namespace PayItems
