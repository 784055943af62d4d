#pragma once

#include <QString>
#include <QVector>
#include <optional>

// One row of a split or assembly definition as the check sees it.
struct DefinitionLine {
    QString code;                // SPLIT_SPBM / ASS_SPBM
    double quantity = 0;         // SPLIT_NUM / ASS_NUM
    std::optional<double> share; // CBBL (splits only); empty when not filled in
};

// The result of the check before a definition is saved.
struct DefinitionFinding {
    int row = -1;           // the row the message is about, -1 for none
    QString message;        // "" when the definition may be saved
    QVector<double> shares; // every row's share, the empty or 0 ones filled in (splits)
    bool passed() const { return message.isEmpty(); }
};

// The rows from the first: a quantity not above 0 names "数量", an empty code "商品编码" (the code
// when both fail); the first such row stops the check. With shares, an empty or 0 share is filled
// while the running total is below 100: the average 100 / n (two decimals) for every row but the
// last, the rest up to 100 for the last; the shares must then total 100 at two decimals.
// The unpacking bill of the counter applies the same rule.
DefinitionFinding CheckDefinitionLines(const QVector<DefinitionLine>& lines, bool withShares);
