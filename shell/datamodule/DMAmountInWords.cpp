// Amounts in Chinese capital figures, for printed bills and spoken amounts.
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <cmath>
#include <stdexcept>

namespace {

const QString kDigitWords = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Place words counted from the last integer digit, read from the end.
const QString kPlaceWords = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元");

bool isSectionWord(QChar u) {
    return u == QChar(0x5143) /*元*/ || u == QChar(0x4E07) /*万*/ || u == QChar(0x4EBF) /*亿*/;
}

// The place words end at 万亿: a longer amount has no capital figures.
[[noreturn]] void refuse(const QString& amountText) {
    throw std::runtime_error(
        QStringLiteral("[金额]的值[%1]超出允许范围！").arg(amountText).toStdString());
}

} // namespace

QString TFormDM::AmountInWords(double amount) {
    const QChar zero = kDigitWords.at(0);
    const QString asGiven = DecimalRounding::decimalText(amount);
    if (!std::isfinite(amount))
        refuse(asGiven);
    QString sign;
    if (amount < 0) {
        amount = -amount;
        sign = QStringLiteral("负");
    }
    // Integer digits and cents from the decimal text, so 1234.56 gives 56 cents exactly.
    const QString text = DecimalRounding::decimalText(amount);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString integerDigits = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    int cents = int(DecimalRounding::roundHalfAway(
        (QStringLiteral("0.") + fraction + QLatin1Char('0')).toDouble() * 100, 0));
    if (cents >= 100) {
        // A fraction such as .999 carries into the yuan.
        cents -= 100;
        integerDigits = DecimalRounding::decimalText(integerDigits.toDouble() + 1);
    }
    if (integerDigits.size() > kPlaceWords.size())
        refuse(asGiven);

    QString r;
    QString prevWord;
    const qsizetype n = integerDigits.size();
    for (qsizetype j = 0; j < n; ++j) {
        const int d = integerDigits.at(j).digitValue();
        QString u = kPlaceWords.at(kPlaceWords.size() - n + j);
        QString w = kDigitWords.at(d);
        const QChar last = r.isEmpty() ? QChar() : r.back();
        if (w.at(0) == zero &&
            (last == zero || prevWord == QString(zero) || isSectionWord(u.at(0))))
            w.clear();
        if (d == 0 && !isSectionWord(u.at(0)))
            u.clear();
        if (!u.isEmpty() && isSectionWord(u.at(0)) && last == zero && d == 0) {
            r.chop(1);
            const QChar l = r.isEmpty() ? QChar() : r.back();
            if ((u == QStringLiteral("元") && l == QChar(0x4E07)) ||
                (u == QStringLiteral("万") && l == QChar(0x4EBF)))
                u.clear();
        }
        r += w + u;
        prevWord = w;
    }
    if (r.size() <= 1)
        r.clear();

    if (cents < 10 && amount > 0) {
        if (cents == 0)
            r += QStringLiteral("整");
        else
            r += QString(zero) + kDigitWords.at(cents) + QStringLiteral("分");
    } else if (cents >= 10) {
        r += kDigitWords.at(cents / 10) + QStringLiteral("角");
        if (cents % 10 != 0)
            r += kDigitWords.at(cents % 10) + QStringLiteral("分");
    }
    if (amount == 0)
        return QStringLiteral("零元整");
    return sign + r;
}
