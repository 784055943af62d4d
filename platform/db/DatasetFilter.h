#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// A parsed filter text of a Dataset: comparisons joined by and/or/not with parentheses.
class DatasetFilter {
public:
    // Resolves a field name to a column index (-1 when unknown).
    using FieldResolver = std::function<int(const QString&)>;
    using ValueGetter = std::function<QVariant(int column)>;

    // Throws DbError on a malformed text or an unknown field.
    static std::shared_ptr<DatasetFilter> parse(const QString& text, const FieldResolver& resolve);
    virtual ~DatasetFilter() = default;
    virtual bool matches(const ValueGetter& value) const = 0;

    // SQL LIKE with % and _, ignoring letter case; a character after escape (when given) stands
    // for itself.
    static bool likeMatch(const QString& text, const QString& pattern, QChar escape = QChar());
    // Orders two values: numbers numerically, everything else as text. Nulls come first.
    static int compareValues(const QVariant& a, const QVariant& b);
};
