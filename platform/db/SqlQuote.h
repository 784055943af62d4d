#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The one quoting routine: a string literal in single quotes, embedded quotes doubled.
QString sqlQuote(const QString& value);

// The one quoting routine for identifiers: in double quotes, embedded double quotes doubled. Both
// engines keep the letter case of a quoted name (the server folds an unquoted one to lower case).
QString sqlQuoteIdentifier(const QString& name);

// True when text is a plain SQL identifier (letters, digits, underscore; not starting with a
// digit). Table and column names are checked with it before they are written into SQL.
bool isPlainIdentifier(const QString& text);
// Throws DbError ("无效的表名或列名：" + text) unless text is a plain identifier.
void requirePlainIdentifier(const QString& text);

// The values in runs of at most perRun, each handed over with its marks "?,?,..." and its binds:
// a look-up "... in (" + marks + ")" binds every value and stays within the engines' limits.
void ForEachBoundRun(
    const QStringList& values, int perRun,
    const std::function<void(const QString& marks, const QVariantList& binds)>& fn);
