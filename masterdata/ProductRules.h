#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Dataset;
class MasterEditor;

// Rules of the product table BM_SP that the product window and the power grid apply.
namespace ProductRules {

// Declares the product table's cycle on an editor: table BM_SP, codes "0001" under the
// category LB, the save right "SPTZ", required LB then BM, the new-row flags, the in-use check
// on SPBM and the field rules (MC or SX03 -> JP, JJ -> GZJ, QGD, SGD or ZSL -> SX03).
void configure(MasterEditor& editor);

// The optical summary SX03 of a row: sphere + "/" + cylinder + "/" + index with three decimals
// ("-2.00/-0.50/1.560"; an empty index reads "0.000"). Empty when all three are empty.
QString opticalSummary(const QVariant& sphere, const QVariant& cylinder, const QVariant& index);

// Sets SX03 from QGD, SGD and ZSL of the current row (cleared when all three are empty) and the
// short code JP from MC + SX03.
void refreshSummary(Dataset& row);
void refreshShortCode(Dataset& row);

// Steps of the power grid: sphere from/to/step, cylinder from/to/step (absolute values) and
// the signs of the sign pattern ("+/+", "-/-", "+/-", "-/+").
struct PowerRange {
    double sphereFrom = 0, sphereTo = 8, sphereStep = 0.25;
    double cylinderFrom = 0, cylinderTo = 3, cylinderStep = 0.25;
    QString signs = QStringLiteral("+/+");
};
inline const QStringList kSignPatterns = {QStringLiteral("+/+"), QStringLiteral("-/-"),
                                          QStringLiteral("+/-"), QStringLiteral("-/+")};

// "" when the range can be built; else the reason (a step of zero or below would never end).
QString rangeFinding(const PowerRange& range);
// The (sphere, cylinder) powers of the grid in their order: cylinder outer, sphere inner, each
// from its lower bound while not above the upper one. Empty for a refused range.
QList<QPair<QString, QString>> powerGrid(const PowerRange& range);

// Multiplies the current row into the power grid: the first combination overwrites the row,
// every later one is a new row by the editor's insert rule carrying the row's other values
// (all but BM). All stay pending. Returns the number of rows (0 for a refused or empty range).
int buildPowerGrid(MasterEditor& editor, const PowerRange& range);

// The coded list rows (BM, MC) of table whose BM equals text or whose MC or JP contains it.
QList<QPair<QString, QString>> listMatches(Connection& db, const QString& table,
                                           const QString& text);

// The list tables behind the attribute columns: SX02 BM_YS, SX04 BM_JMLX, SX05 BM_CZ, SX06
// BM_CD; "" for any other field.
QString attributeList(const QString& field);

} // namespace ProductRules
