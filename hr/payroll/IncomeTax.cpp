/*
 * Works out the tax on a payroll amount in two steps: a query picks the bracket, then integer
 * arithmetic applies its rate and deduction. Tax() joins the two and skips the query when nothing
 * is taxable.
 */
#include "hr/payroll/IncomeTax.h"

#include "shell/datamodule/DecimalRounding.h"

#include <cmath>
#include <cstdlib>

namespace IncomeTax {

// Both bounds are inclusive, so an amount on the border of two brackets matches both and the order
// by JS decides.
std::optional<Bracket> FindBracket(Connection& conn, double amount) {
    std::optional<Bracket> found;
    conn.query(conn.dialect().limit(QStringLiteral("select SL,SSKCS from GZ_SL where SX<=? and "
                                                   "(XX>=? or XX=0) order by JS"),
                                    1),
               {amount, amount}, [&](QSqlQuery& q) {
                   if (q.next())
                       found = Bracket{q.value(0).toDouble(), q.value(1).toDouble()};
               });
    return found;
}

double TaxOf(double amount, const Bracket& bracket) {
    // The decimal value: cents x rate in 1/10000 percent, less the deduction in the same unit.
    constexpr long long kUnit = 1000000; // cents of amount x rate units per cent of tax
    const long long cents = std::llround(DecimalRounding::roundHalfAway(amount, 2) * 100);
    const long long rate = std::llround(DecimalRounding::roundHalfAway(bracket.rate, 4) * 10000);
    const long long deduction =
        std::llround(DecimalRounding::roundHalfAway(bracket.deduction, 2) * 100);
    // 1500.00 at 10 percent less 105.00 gives 150000 x 100000 - 10500 x 1000000 = 4500000000,
    // which is 4500 cents or 45.00.
    const long long exact = cents * rate - deduction * kUnit;
    const long long magnitude = std::llabs(exact);
    long long whole = magnitude / kUnit;
    const long long rest = magnitude % kUnit;
    // 0.50 at 3 percent is 1.5 cents and goes up to 2; at 5 percent it is 2.5 cents and stays at
    // 2.
    if (rest * 2 > kUnit || (rest * 2 == kUnit && whole % 2 == 1))
        ++whole;
    return double(exact < 0 ? -whole : whole) / 100.0;
}

double Tax(Connection& conn, double amount, bool taxing) {
    if (!taxing || DecimalRounding::money(amount) <= 0)
        return 0;
    const std::optional<Bracket> bracket = FindBracket(conn, DecimalRounding::money(amount));
    return bracket ? TaxOf(amount, *bracket) : 0;
}

} // namespace IncomeTax
