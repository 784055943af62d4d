/*
 * Searches the enabled products into the caller's dataset and settles on one row. A single hit is
 * taken without asking; several go to the pickProductRow hook, whose answer becomes the result.
 */
#include "masterdata/ProductPicker.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

bool ProductPicker::find(QWidget* owner, Dataset& rows, const QString& columns, const QString& text,
                         bool exactCode) {
    rows.close();
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from BM_SP where ");
    QVariantList binds{text};
    if (exactCode) {
        sql += QStringLiteral("BM=?");
    } else {
        sql += QStringLiteral("(BM=? or ") +
               rows.connection()->dialect().likeNoCase(QStringLiteral("JP")) + QStringLiteral(")");
        // Second value for the second placeholder; the exact search has one placeholder and binds
        // the text alone.
        binds << Dialect::likeValue(text, Dialect::Match::Contains);
    }
    sql += QStringLiteral(" and QY_FLAG='T' order by LB,BM");
    rows.open(sql, binds);
    if (rows.isEmpty()) {
        Prompt::instance().message(owner, QStringLiteral("无符合条件的商品！"),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return false;
    }
    rows.first();
    if (rows.recordCount() == 1)
        return true;
    return pickProductRow && pickProductRow(owner, rows);
}
