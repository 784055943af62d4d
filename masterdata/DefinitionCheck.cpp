/*
 * Checks the rows of a split or assembly definition and, for splits, fills in missing cost shares
 * on the way.
 */
#include "masterdata/DefinitionCheck.h"

#include "shell/datamodule/DecimalRounding.h"

namespace {

double twoPlaces(double v) {
    return DecimalRounding::roundHalfAway(v, 2);
}

} // namespace

DefinitionFinding CheckDefinitionLines(const QVector<DefinitionLine>& lines, bool withShares) {
    DefinitionFinding f;
    const int n = int(lines.size());
    // For three empty shares the average is 33.33; the last row takes 100 - 66.66 = 33.34, so the
    // total still comes to 100.
    const double average = n > 0 ? twoPlaces(100.0 / n) : 0;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const DefinitionLine& line = lines[i];
        QString missing;
        // Written as a negation so that NaN fails too.
        if (!(line.quantity > 0))
            missing = QStringLiteral("数量");
        if (line.code.trimmed().isEmpty())
            missing = QStringLiteral("商品编码");
        if (!missing.isEmpty()) {
            f.row = i;
            f.message = QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！");
            return f;
        }
        if (!withShares)
            continue;
        double share = line.share.value_or(0);
        if (share == 0 && total < 100)
            share = i < n - 1 ? average : twoPlaces(100 - total);
        f.shares.append(share);
        // Rounding at each step keeps binary residue out of the running total, which the exact
        // comparison with 100 below depends on.
        total = twoPlaces(total + share);
    }
    if (withShares && n > 0 && total != 100) {
        f.message = QStringLiteral("[分摊成本比例]的合计不等于100！");
        f.row = -1;
    }
    return f;
}
