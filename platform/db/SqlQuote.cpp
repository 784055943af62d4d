/*
 * Builds the text pieces an SQL statement needs around its values and names: quoted literals,
 * quoted or checked identifiers, and runs of question marks with matching binds. The functions
 * keep no state. requirePlainIdentifier turns a false answer of isPlainIdentifier into a DbError.
 */
#include "platform/db/SqlQuote.h"

#include "platform/db/DbError.h"

QString sqlQuote(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : value) {
        // Doubling keeps an embedded quote inside the literal: O'Neil becomes 'O''Neil'.
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString sqlQuoteIdentifier(const QString& name) {
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void requirePlainIdentifier(const QString& text) {
    if (!isPlainIdentifier(text))
        throw DbError(QStringLiteral("无效的表名或列名：") + text);
}

bool isPlainIdentifier(const QString& text) {
    if (text.isEmpty() || text.size() > 63)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Digits count from the second character on, so t1 passes and 1t does not.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

void ForEachBoundRun(
    const QStringList& values, int perRun,
    const std::function<void(const QString& marks, const QVariantList& binds)>& fn) {
    // Five values with perRun 2 give runs of 2, 2 and 1; an empty list never calls fn. perRun must
    // be above zero, or from would not advance.
    for (int from = 0; from < values.size(); from += perRun) {
        const int n = int(qMin<qsizetype>(perRun, values.size() - from));
        QString marks;
        marks.reserve(2 * n);
        QVariantList binds;
        binds.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                marks += QLatin1Char(',');
            marks += QLatin1Char('?');
            binds << values.at(from + i);
        }
        fn(marks, binds);
    }
}
