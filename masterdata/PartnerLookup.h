#pragma once

#include <QString>

class Connection;
class Dataset;

// The partners (BM_WLDW) that a bill's partner box, its defaults and its balances name, with
// every value bound. Rows come in code order.
namespace PartnerLookup {

// Which partners a look-up finds.
struct Filter {
    bool enabledOnly = true; // QY_FLAG = 'T'
    int kind = 0;            // DWLX (PartnerRules::PartnerKind); 0 for every kind
};

// A text typed into the partner box: the partner of that code, and those whose short code JP,
// phone DH or mobile SJ contains it.
void openTyped(Dataset& rows, const QString& text, const Filter& filter = {});
// A code the program holds (a default, a chooser's choice, a member card's owner).
void openCode(Dataset& rows, const QString& code, const Filter& filter = {});
// The whole row of the partner of that code, enabled or not: its balances beside the bill.
void openRow(Dataset& row, const QString& code);
// The first enabled partner of a kind (the walk-in customer, the first supplier); false when
// there is none.
bool openFirst(Dataset& rows, int kind);
// Whether an enabled partner has that code.
bool exists(Connection& conn, const QString& code);

} // namespace PartnerLookup
