/*
 * Implements the purchase order's own part of the bill life cycle: presets for a new order, the
 * advance payment, and the conditions around audit and un-audit. The advance YJS is copied to the
 * settlement line while editing, becomes the open amount WJS on posting, and is later compared
 * with WJS to detect payments.
 */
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
    // Without an open bill the earlier presets stay as they are.
    if (!isOpen())
        return;
    deliveryPlace = SQL_ZB.asString(QStringLiteral("DHDD"));
    contact = SQL_ZB.asString(QStringLiteral("LXR"));
    contactPhone = SQL_ZB.asString(QStringLiteral("LXDH"));
}

bool PurchaseOrder::advanceExceedsTotal() const {
    // Both sides are rounded as money first, so a stray binary fraction doesn't count as an
    // excess.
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
bool PurchaseOrder::isSettled(const Dataset& header) const {
    return money(header.asFloat(QStringLiteral("WJS")) - header.asFloat(QStringLiteral("YJS"))) !=
           0;
}

QString PurchaseOrder::kindUnauditRefusal(const Dataset& header) {
    Connection& c = connection();
    // One referring receipt is enough to refuse, and its number goes into the message; ordering by
    // ID makes the choice repeatable.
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
    // WJS is emptied first so that an order without an advance keeps no leftover amount. An
    // advance of 500 sets WJS to 500 and raises the supplier's YUFYE by 500.
    ctx.header.setValue(QStringLiteral("WJS"), QVariant());
    if (advance > 0) {
        ctx.header.setValue(QStringLiteral("WJS"), advance);
        adjustPartner(ctx, QStringLiteral("YUFYE"), advance);
    }
}
