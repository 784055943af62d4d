#pragma once

#include <QString>
#include <optional>

// Optical powers (sphere, cylinder, addition) as products and prescriptions store them: a sign
// followed by the absolute value with two decimals ("+1.50", "-0.25"). Zero has one form,
// "+0.00", however it was typed or computed, so equal powers always compare equal as text.
namespace LensPower {

// The stored form of typed text: "" for blank text; nullopt for anything that is not a plain
// decimal number with at most one leading sign ("--1", "1e2", "nan") or that does not fit the
// ten characters of a power column.
std::optional<QString> normalise(const QString& text);

// A computed power: sign ('+' or '-') and the magnitude, rounded half away from zero to two
// decimals. A magnitude that rounds to zero gives "+0.00".
QString withSign(QChar sign, double magnitude);

// The width of a power column.
constexpr int kWidth = 10;

} // namespace LensPower
