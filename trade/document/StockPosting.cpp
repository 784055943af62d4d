#include "trade/document/StockPosting.h"

#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

namespace {

// KCSL and KCJE are stored with four places; keeping them so makes long runs of postings add
// up to exactly what the database holds on both engines.
constexpr int kStoredPlaces = 4;

double stored(double v) {
    return DecimalRounding::roundHalfAway(v, kStoredPlaces);
}

} // namespace

void PostStockLine(Connection& conn, const QString& storeCode, const QString& productCode,
                   double quantity, double amount, bool in, const QString& actionWord,
                   const QVariantMap& rowValues) {
    TransactionScope scope(conn); // joins the caller's audit
    const QVariantList key = {storeCode, productCode};
    // The write takes the row's lock (the whole file's on the embedded engine) before anything
    // is read, as the bill-number routine does.
    const int touched =
        conn.exec(QStringLiteral("update KC_KCDTB set KCSL=KCSL where BMBM=? and SPBM=?"), key)
            .numRowsAffected();
    if (touched <= 0)
        conn.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                 "values(?,?,0,0,0) on conflict do nothing"),
                  key);

    Dataset row(&conn);
    row.open(QStringLiteral("select * from KC_KCDTB where BMBM=? and SPBM=?") +
                 conn.dialect().forUpdate(),
             key);
    if (row.isEmpty())
        throw DbError(QStringLiteral("库存记录[%1/%2]无法建立").arg(storeCode, productCode));

    const double before = row.asFloat(QStringLiteral("KCSL"));
    const double sign = in ? 1.0 : -1.0;
    const double qty = stored(before + sign * quantity);
    const double value = stored(row.asFloat(QStringLiteral("KCJE")) + sign * amount);
    row.edit();
    row.setValue(QStringLiteral("KCSL"), qty);
    row.setValue(QStringLiteral("KCJE"), value);
    if (qty > 0) {
        const double cost = value / qty;
        const double rounded = TFormDM::RoundTo(PriceDecimals, QString(), cost);
        const double exact = DecimalRounding::roundHalfAway(cost, PriceDecimals);
        if (rounded == 0 && exact != 0)
            throw DbError(QStringLiteral("[成本均价]的值[%1]超出允许范围！")
                              .arg(DecimalRounding::decimalText(exact)));
        row.setValue(QStringLiteral("CBJJ"), rounded);
    }
    if (!AllowNegativeStock && qty < 0)
        throw DbError(actionWord + QStringLiteral("后，当前行商品的库存数量(") +
                      DecimalRounding::decimalText(before) + QStringLiteral(")将为负数！"));
    for (auto it = rowValues.begin(); it != rowValues.end(); ++it)
        row.setValue(it.key(), it.value());
    row.applyUpdates();
    scope.commit();
}
