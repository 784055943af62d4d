#pragma once

#include "platform/db/Connection.h"

#include <optional>

// Income tax of a payroll row from the brackets of GZ_SL.
namespace IncomeTax {

// The monthly tax-free allowance taken off the base before the bracket look-up.
constexpr double kAllowance = 3500;

struct Bracket {
    double rate = 0;      // SL, percent
    double deduction = 0; // SSKCS
};

// The bracket whose SX <= amount and whose XX >= amount or is 0; of several, the lowest JS.
std::optional<Bracket> FindBracket(Connection& conn, double amount);

// amount x rate / 100 - deduction, computed on the decimal values (amount and deduction in
// cents, the rate to four places) and rounded to the cent, a tie to the even cent.
double TaxOf(double amount, const Bracket& bracket);

// The tax of the taxable amount: 0 unless taxing is on and the amount is above 0; 0 without a
// bracket.
double Tax(Connection& conn, double amount, bool taxing);

} // namespace IncomeTax
