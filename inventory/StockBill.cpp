#include "inventory/StockBill.h"

#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

namespace {

QString kindCode(StockBill::Kind kind) {
    return kind == StockBill::Kind::Loss ? QStringLiteral("BSD") : QStringLiteral("BYD");
}

} // namespace

StockBill::StockBill(Kind kind, Connection& conn)
    : InventoryBill(kindCode(kind), conn), kind_(kind) {}

void StockBill::findProducts(Dataset& rows, const QString& text, Match mode, const QString& store) {
    if (kind_ == Kind::Overflow) {
        InventoryBill::findProducts(rows, text, mode, store);
        return;
    }
    // Without negative stock only what the store holds can be written off.
    const QString join =
        AllowNegativeStock
            ? QStringLiteral(" left join KC_KCDTB K on K.SPBM=P.BM and K.BMBM=?")
            : QStringLiteral(" inner join KC_KCDTB K on K.SPBM=P.BM and K.BMBM=? and K.KCSL>0");
    QVariantList binds = {store};
    QString where;
    if (mode == Match::Code) {
        where = QStringLiteral("P.BM=?");
        binds << text;
    } else {
        where = QStringLiteral("P.TM=? or P.BM=? or ") + Dialect::like(QStringLiteral("P.JP"));
        binds << text << text << Dialect::likeValue(text, Dialect::Match::Contains);
    }
    rows.open(QStringLiteral("select P.*,K.KCSL as SL,K.CBJJ as KC_CBJJ from BM_SP P") + join +
                  QStringLiteral(" where P.QY_FLAG='T' and (") + where +
                  QStringLiteral(") order by P.LB,P.BM"),
              binds);
}

double StockBill::unitValue(const Dataset& product) const {
    if (kind_ == Kind::Overflow)
        return product.asFloat(QStringLiteral("JJ"));
    const double cost = product.asFloat(QStringLiteral("KC_CBJJ"));
    if (AllowNegativeStock && cost == 0)
        return product.asFloat(QStringLiteral("JJ"));
    return cost;
}

void StockBill::applyEffects(PostContext& ctx) {
    postLines(ctx, kind_ == Kind::Overflow ? StockMove::In : StockMove::Out, QStringLiteral("JE"));
}
