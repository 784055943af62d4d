/*
 * Rounds, prints and parses doubles by their decimal digits rather than their binary value.
 * decompose reduces a number to 15 significant digits and an exponent, which hides binary noise;
 * roundHalfAway rounds on those digits, and decimalText falls back on them when the shortest text
 * is too long.
 */
#include "shell/datamodule/DecimalRounding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDigits = 15;

// The 15 significant digits of |value| and its decimal exponent: |value| = d.ddd... × 10^exp.
void decompose(double value, std::string& digits, int& exp) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, std::fabs(value));
    digits.assign(1, buf[0]);
    // Skips the first digit and the decimal point; the loop then stops at the exponent, whose sign
    // atoi reads.
    const char* p = buf + 2;
    while (*p && *p != 'e')
        digits += *p++;
    exp = *p ? std::atoi(p + 1) : 0;
}

} // namespace

namespace DecimalRounding {

// Exact halves go away from zero as written in decimal. 1.005 to 2 places has digits 1005..., keep
// 3 and a next digit of 5, so 100 becomes 101 and the result is 1.01, though the binary value lies
// just below the half. Negative places round left of the point: 1250 to -2 gives 1300.
double roundHalfAway(double value, int places) {
    if (!std::isfinite(value) || value == 0)
        return value;
    std::string digits;
    int exp = 0;
    decompose(value, digits, exp);
    const double sign = value < 0 ? -1.0 : 1.0;
    // Digits kept: those with a place value of at least 10^-places.
    const int keep = exp + places + 1;
    if (keep >= kDigits)
        return sign *
               std::strtod((digits + "e" + std::to_string(exp - kDigits + 1)).c_str(), nullptr);
    if (keep < 0)
        return 0.0;
    std::string kept = digits.substr(0, size_t(keep));
    int scale = exp - keep + 1; // value of the last kept digit is 10^scale
    // With keep 0 nothing is kept, yet the first digit can still round up: 0.005 to 2 places
    // becomes 1 at scale -2, or 0.01.
    if (digits[size_t(keep)] >= '5') {
        int i = keep - 1;
        // Nines carry leftwards: 9.995 to 2 places goes from 999 to 000, then 1000. The scale
        // belongs to the last digit, so it stays -2 and gives 10.
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++kept[size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    if (kept.empty())
        return 0.0;
    const double r = std::strtod((kept + "e" + std::to_string(scale)).c_str(), nullptr);
    return r == 0 ? 0.0 : sign * r;
}

// Does not go through roundHalfAway, so a value that must round half away from zero has to be
// rounded before the call.
QString moneyText(double value) {
    return QString::asprintf("%.2f", value);
}

QString decimalText(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // The shortest text that reads back as value: with at most 15 significant digits it is also
    // value rounded to 15 digits, made without the slower formatting below.
    char buf[48];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // Very large or very small values do not fit the buffer and take the digit route below.
    if (ec == std::errc()) {
        int significant = 0;
        int zeros = 0;
        for (const char* p = buf; p != end; ++p) {
            if (*p == '0') {
                // Zeros count only once a later non-zero digit follows: 100.5 has 4 significant
                // digits, 1500 has 2.
                zeros += significant > 0;
            } else if (*p >= '1' && *p <= '9') {
                significant += zeros + 1;
                zeros = 0;
            }
        }
        if (significant <= kDigits)
            return QString::fromLatin1(buf, qsizetype(end - buf));
    }
    std::string digits;
    int exp = 0;
    decompose(value, digits, exp);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    if (value < 0)
        out += '-';
    const int n = int(digits.size());
    // Places the point by exponent: digits 123 with exp -3 give 0.00123, 12 with exp 3 give 1200,
    // and 1005 with exp 2 give 100.5.
    if (exp < 0) {
        out += "0.";
        out.append(size_t(-exp - 1), '0');
        out += digits;
    } else if (exp + 1 >= n) {
        out += digits;
        out.append(size_t(exp + 1 - n), '0');
    } else {
        out += digits.substr(0, size_t(exp + 1));
        out += '.';
        out += digits.substr(size_t(exp + 1));
    }
    return QString::fromLatin1(out.c_str());
}

bool parseNumber(const QString& text, double* value) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

// Text without an exponent keeps its form, so 1.50 stays 1.50, while 1.5e3 becomes 1500. The text
// is not parsed again, so value must be the number it stands for.
QString plainNumberText(const QString& text, double value) {
    if (!text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    return decimalText(value);
}

} // namespace DecimalRounding
