/*
 * Turns typed or computed lens powers into signed text with two decimals. normalise splits typed
 * text into sign and digits and passes both to withSign, so either route rounds alike.
 */
#include "shell/datamodule/LensPower.h"

#include "shell/datamodule/DecimalRounding.h"

#include <QRegularExpression>
#include <cmath>

namespace LensPower {

QString withSign(QChar sign, double magnitude) {
    const double rounded = DecimalRounding::roundHalfAway(std::fabs(magnitude), 2);
    return QString(sign == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('+')) +
           QString::number(rounded, 'f', 2);
}

std::optional<QString> normalise(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // The sign is captured apart from the digits because a number would lose it at zero: "-0"
    // gives '-' and 0, hence "-0.00".
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d+\\.?\\d*|\\.\\d+)$"));
    const QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double magnitude = m.captured(2).toDouble(&ok);
    if (!ok || !std::isfinite(magnitude))
        return std::nullopt;
    const QString stored = withSign(
        m.captured(1) == QLatin1String("-") ? QLatin1Char('-') : QLatin1Char('+'), magnitude);
    // Measured after formatting, which adds characters: "1234567" becomes "+1234567.00", eleven
    // characters, and is refused.
    if (stored.size() > kWidth)
        return std::nullopt;
    return stored;
}

} // namespace LensPower
