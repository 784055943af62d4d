#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Dataset;

// Rules of the product categories BM_SPLB. A category's scope is the category and every
// category below it by the parent links FL, so "1" never takes in a sibling "10".
namespace CategoryRules {

inline const QString Root = QStringLiteral("*");

// The codes of the category and all its sub-categories (the code itself first, even when no
// row of BM_SPLB has it).
QStringList scope(Connection& db, const QString& code);
// "LB in ('01','0101')" for the scope of code, values through the quoting routine.
QString scopeCondition(Connection& db, const QString& code, const QString& field);

// The refusal of deleting a category: sub-categories first, then products filed in it; "" when
// it may go.
QString deleteRefusal(Connection& db, const QString& code);

// The columns a category pushes down to its products, in this order; JFGZ is text.
const QStringList& pushedColumns();
// Pushes the non-empty values of each listed category (a row of BM_SPLB's columns) down to
// the products of its scope, all in one transaction: every update or none. Throws DbError.
// The rows are walked from the last to the first; the dataset is left where it was.
void pushDown(Connection& db, Dataset& categories);

} // namespace CategoryRules
