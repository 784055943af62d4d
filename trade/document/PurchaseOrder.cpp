#include "trade/document/PurchaseOrder.h"

#include "shell/datamodule/DecimalRounding.h"

using DecimalRounding::money;

PurchaseOrder::PurchaseOrder(Connection& conn) : BusinessDocument(QStringLiteral("DHD"), conn) {}

void PurchaseOrder::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("DHDD"), deliveryPlace);
    header.setValue(QStringLiteral("LXR"), contact);
    header.setValue(QStringLiteral("LXDH"), contactPhone);
    header.setValue(QStringLiteral("ZZ"), QStringLiteral("F"));
}

void PurchaseOrder::rememberHeaderDefaults() {
    if (!isOpen())
        return;
    deliveryPlace = SQL_ZB.asString(QStringLiteral("DHDD"));
    contact = SQL_ZB.asString(QStringLiteral("LXR"));
    contactPhone = SQL_ZB.asString(QStringLiteral("LXDH"));
}

bool PurchaseOrder::advanceExceedsTotal() const {
    return isOpen() && money(SQL_ZB.asFloat(QStringLiteral("YJS"))) >
                           money(SQL_ZB.asFloat(QStringLiteral("ZHJ")));
}

void PurchaseOrder::copyAdvanceToSettlement() {
    if (!SQL_JS.isOpen() || SQL_JS.isEmpty())
        return;
    SQL_JS.first();
    SQL_JS.setValue(QStringLiteral("JSJE"), SQL_ZB.value(QStringLiteral("YJS")));
    SQL_JS.post();
}

// Payments settle the advance out of WJS, so WJS differing from YJS means they exist.
void PurchaseOrder::fillLineFromProduct(const Dataset& product) {
    BusinessDocument::fillLineFromProduct(product);
    SQL_MX.setValue(QStringLiteral("WDSL"), 1);
    SQL_MX.setValue(QStringLiteral("YDSL"), QVariant());
    for (const char* f : {"PFJ", "LSJ", "HYJ"})
        SQL_MX.setValue(QLatin1String(f), product.value(QLatin1String(f)));
}

void PurchaseOrder::openReplenishedProducts(Dataset& rows, const QString& replenishmentNo) {
    rows.open(QStringLiteral("select P.BM,P.MC,P.SX01,P.SX02,P.SX03,P.SX04,P.JLDW,P.PFJ,P.LSJ,"
                             "P.HYJ,P.GZJ,P.JJ,S.SL from (select SPBM,sum(SL) as SL from BHD_MX "
                             "where ID=? group by SPBM) S join BM_SP P on P.BM=S.SPBM "
                             "order by P.LB,P.BM"),
              {replenishmentNo});
}

bool PurchaseOrder::isSettled(const Dataset& header) const {
    return money(header.asFloat(QStringLiteral("WJS")) - header.asFloat(QStringLiteral("YJS"))) !=
           0;
}

QString PurchaseOrder::kindUnauditRefusal(const Dataset& header) {
    Connection& c = connection();
    const QVariant receipt = c.scalar(
        c.dialect().limit(QStringLiteral("select ID from RKD_ZB where ID_DHD=? order by ID"), 1),
        {header.asString(QStringLiteral("ID"))});
    if (receipt.isValid())
        return QStringLiteral("该单已被采购入库单(") + receipt.toString() +
               QStringLiteral(")引用，不能取消审核！");
    return {};
}

void PurchaseOrder::applyEffects(PostContext& ctx) {
    const double advance = money(ctx.header.asFloat(QStringLiteral("YJS")));
    ctx.header.edit();
    ctx.header.setValue(QStringLiteral("WJS"), QVariant());
    if (advance > 0) {
        ctx.header.setValue(QStringLiteral("WJS"), advance);
        adjustPartner(ctx, QStringLiteral("YUFYE"), advance);
    }
}
