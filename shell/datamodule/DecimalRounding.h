#pragma once

#include <QString>

// Decimal views of binary floating values. A double such as 2.345 is stored as
// 2.34499999999999997...; users typed 2.345, so amounts are rounded on the value's decimal
// form with 15 significant digits, half away from zero.
namespace DecimalRounding {

// value rounded half away from zero to places decimals (places may be negative: tens,
// hundreds ...). Non-finite values come back unchanged.
double roundHalfAway(double value, int places);

// An amount of money as bills store and compare it: two decimals, half away from zero.
inline double money(double value) {
    return roundHalfAway(value, 2);
}
// An amount's text with both decimals ("12.50", "0.00", "-3.10"), as the windows show it.
QString moneyText(double value);

// The shortest plain decimal text of value with up to 15 significant digits: "." as the
// separator, no exponent, no trailing zeros ("-0.13", "12345678901", "0.000001").
QString decimalText(double value);

// Typed text as a finite number. "nan", "inf" and values beyond the range of a double are no
// numbers, so they never reach a field or a sum.
bool parseNumber(const QString& text, double* value);

// The plain decimal form of typed number text, the form the digit limits count: the text
// itself, or the value's decimalText when it was typed with an exponent ("1e20").
QString plainNumberText(const QString& text, double value);

} // namespace DecimalRounding
