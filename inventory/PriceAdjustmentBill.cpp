/*
 * Fills the lines of a price-adjustment bill from product records and computes new prices on them.
 * One table of price columns drives both: fillLine walks it to copy each price into the old and
 * the new column, and generate finds in it the column that a choice means. extract calls fillLine
 * for each product it reads, and checkLines tidies the lines and sets the summary.
 */
#include "inventory/PriceAdjustmentBill.h"

#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

PriceAdjustmentBill::PriceAdjustmentBill(Connection& conn)
    : InventoryBill(QStringLiteral("TJD"), conn) {}

const QList<PriceAdjustmentBill::PriceColumn>& PriceAdjustmentBill::priceColumns() {
    static const QList<PriceColumn> columns = {
        {QStringLiteral("PFJ"), QStringLiteral("PFJ_OLD"), QStringLiteral("批发价生成幅度"),
         QStringLiteral("批发价")},
        {QStringLiteral("LSJ"), QStringLiteral("LSJ_OLD"), QStringLiteral("零售价生成幅度"),
         QStringLiteral("零售价")},
        {QStringLiteral("HYJ"), QStringLiteral("HYJ_OLD"), QStringLiteral("会员价生成幅度"),
         QStringLiteral("会员价")},
        {QStringLiteral("P1"), QStringLiteral("P1_OLD"), QStringLiteral("售价一生成幅度"),
         QStringLiteral("参考售价一")},
        {QStringLiteral("P2"), QStringLiteral("P2_OLD"), QStringLiteral("售价二生成幅度"),
         QStringLiteral("参考售价二")},
        {QStringLiteral("P3"), QStringLiteral("P3_OLD"), QStringLiteral("售价三生成幅度"),
         QStringLiteral("参考售价三")},
        {QStringLiteral("P4"), QStringLiteral("P4_OLD"), QStringLiteral("售价四生成幅度"),
         QStringLiteral("参考售价四")},
        {QStringLiteral("P5"), QStringLiteral("P5_OLD"), QStringLiteral("售价五生成幅度"),
         QStringLiteral("参考售价五")},
    };
    return columns;
}

void PriceAdjustmentBill::fillLine(const Dataset& product) {
    copyProduct(product);
    // The line keeps its own JJ because generate computes from it and does not read the product
    // again.
    SQL_MX.setValue(QStringLiteral("JJ"), product.value(QStringLiteral("JJ")));
    for (const PriceColumn& p : priceColumns()) {
        const QVariant price = product.value(p.column);
        SQL_MX.setValue(p.oldColumn, price);
        SQL_MX.setValue(p.column, price);
    }
}

void PriceAdjustmentBill::extract(const QString& category) {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    QString sql = QStringLiteral("select * from BM_SP where QY_FLAG='T' and DZ_FLAG='T'");
    QVariantList binds;
    // For "%" the condition is left out altogether; a like on LB would drop products whose LB is
    // null.
    if (category != QLatin1String("%")) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("LB"));
        binds << Dialect::likeValue(category, Dialect::Match::Prefix);
    }
    Dataset products(&connection());
    products.open(sql + QStringLiteral(" order by LB,BM"), binds);
    {
        ControlsDisabled walk(SQL_MX);
        for (products.first(); !products.eof(); products.next()) {
            // A current line without a product is filled rather than left blank. Once it has a
            // code, each further product gets a new line.
            if (SQL_MX.isEmpty() || !SQL_MX.asString(QStringLiteral("SPBM")).isEmpty())
                SQL_MX.append();
            fillLine(products);
            SQL_MX.post();
        }
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
}

bool PriceAdjustmentBill::generate(const QString& choice, double percent) {
    const PriceColumn* chosen = nullptr;
    for (const PriceColumn& p : priceColumns())
        if (p.choice == choice)
            chosen = &p;
    // Checked before the lines are touched, so an unknown choice changes nothing.
    if (!chosen)
        return false;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const int column = SQL_MX.fieldIndex(chosen->column);
    // With JJ 10 and percent 25 the price is 10 x (0.25 + 1) = 12.5, and percent 0 gives JJ
    // itself. The start is JJ and not the current price, so generating twice does not add up.
    for (int r = SQL_MX.recordCount() - 1; r >= 0; --r)
        SQL_MX.setValueAt(r, column,
                          TFormDM::RoundTo(PriceDecimals, chosen->label,
                                           SQL_MX.valueAt(r, QStringLiteral("JJ")).toDouble() *
                                               (percent / 100 + 1)));
    SQL_MX.post();
    return true;
}

BillRefusal PriceAdjustmentBill::checkLines() {
    // Must come first: it drops lines without a product, so the emptiness test and the summary
    // from row 0 see only real lines.
    normaliseLines();
    if (SQL_MX.isEmpty())
        return BillRefusal::because(QStringLiteral("还没有填写商品明细呢！"));
    TFormDM::SetSummaryFromBillName(QStringLiteral("TJD"), SQL_ZB,
                                    SQL_MX.valueAt(0, QStringLiteral("SPMC")).toString());
    return {};
}
