#pragma once

#include "masterdata/PaymentMethodRules.h"

#include <QList>
#include <QString>

class Dataset;

// The settlement methods (BM_JSFS) a bill's method box offers, and the rules their kinds
// (PaymentMethodRules::Kind) set for the amount a sales bill receives at once (SK).
namespace SettlementMethods {

// The enabled methods of these kinds (of every kind for none), in code order.
void openEnabled(Dataset& rows, const QList<int>& kinds = {});
// The kind of the method code among rows; -1 when it is not listed.
int kindOf(const Dataset& rows, const QString& code);
// The row (from 0) of the first method of a kind among rows; -1 when there is none.
int firstOfKind(const Dataset& rows, int kind);

// The multi-account method: its dialog splits the amount received over the other methods, so
// the amount is not typed in the header.
bool isSplit(int kind);
// Why the amount received may not be typed with the method, "" when it may.
QString receivedTypingRefusal(int kind);
// Only cash takes more than is due (the rest is change): the refusal of a larger amount, "".
QString receivedRefusal(int kind, double received, double due);
// The amount received a newly chosen method keeps: no more than is due, but in cash.
double receivedKept(int kind, double received, double due);
// The stored-value card settles members' bills only: the refusal for an ordinary customer, "".
QString customerRefusal(int kind, bool member);

} // namespace SettlementMethods
