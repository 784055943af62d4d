#pragma once

#include <QString>
#include <optional>

// Optical powers (sphere, cylinder, addition) as products and prescriptions store them: a sign
// followed by the absolute value with two decimals ("+1.50", "-0.25"). A zero keeps its sign:
// "-0.00" is the plano lens of a minus series, "+0.00" that of a plus series, and a shop stocks
// them as two articles.
namespace LensPower {

// The stored form of typed text, with the sign typed ("+" when none): "" for blank text;
// nullopt for anything that is not a plain decimal number with at most one leading sign ("--1",
// "1e2", "nan") or that does not fit the ten characters of a power column.
std::optional<QString> normalise(const QString& text);

// A computed power: sign ('+' or '-') and the magnitude, rounded half away from zero to two
// decimals; a magnitude that rounds to zero keeps the sign ("-0.00").
QString withSign(QChar sign, double magnitude);

// The width of a power column.
constexpr int kWidth = 10;

} // namespace LensPower
