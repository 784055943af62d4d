#include "platform/db/PrefixRange.h"

#include "platform/db/Dialect.h"

namespace PrefixRange {

namespace {

// Both engines compare by code point here: the embedded engine's texts by their UTF-8 bytes, the
// server's in the "C" collation.
QString ordinal(const Dialect& dialect, const QString& expr) {
    return dialect.dbType() == Dialect::Server ? expr + QStringLiteral(" collate \"C\"") : expr;
}

} // namespace

bool hasRange(const QString& prefix) {
    // A surrogate or beyond: no simple next character.
    return !prefix.isEmpty() && prefix.back().unicode() < 0xD7FF;
}

QString condition(const Dialect& dialect, const QString& expr, const QString& prefix,
                  QVariantList& binds) {
    if (!hasRange(prefix)) {
        binds << Dialect::likeValue(prefix, Dialect::Match::Prefix);
        return QStringLiteral(" and ") + Dialect::like(expr);
    }
    QString next = prefix;
    next.back() = QChar(char16_t(prefix.back().unicode() + 1));
    binds << prefix << next;
    const QString e = ordinal(dialect, expr);
    return QStringLiteral(" and ") + e + QStringLiteral(">=? and ") + e + QStringLiteral("<?");
}

QString indexColumn(const Dialect& dialect, const QString& column) {
    return ordinal(dialect, column);
}

QString unindexed(const Dialect& dialect, const QString& expr) {
    return dialect.dbType() == Dialect::Embedded ? QStringLiteral("+") + expr : expr;
}

} // namespace PrefixRange
