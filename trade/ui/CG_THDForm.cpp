/*
 * Runs the purchase return window on top of TPurchaseBillForm, adding its own rules for finding
 * products, pricing lines, checking quantities and copying other bills. Lines come in through
 * EnterProduct, also for the codes picked with the grid's edit button, or through copyReference
 * from a receipt or a transfer. Both paths write to SQL_MX with the inherited ready flag off, turn
 * it on again and finish with CalcTotals. Product entry needs an open, unaudited bill with a
 * department filled in, because products are joined to one store's stock.
 */
#include "trade/ui/CG_THDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QAction>
#include <QComboBox>

namespace {

using PromptCaption::kTip;
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

// The rule's text is itself used as the name of the line column that receives the price, so it
// must name a column of SQL_MX; an empty rule means DJ.
QString priceColumn() {
    return PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule;
}

} // namespace

// purchaseReturn() reaches the base's document with a static_cast, so the object made here has to
// remain a PurchaseReturn.
TFormCG_THD::TFormCG_THD(QWidget* owner)
    : TPurchaseBillForm(std::make_unique<PurchaseReturn>(TFormDM::Instance().MainConnection),
                        QStringLiteral("采购退货单"), owner) {
    setObjectName(QStringLiteral("FormCG_THD"));
}

TFormCG_THD::~TFormCG_THD() = default;

void TFormCG_THD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    declareCommonColumns(grid);
    grid->endUpdate();
}

void TFormCG_THD::afterPartnerEntered() {
    // Without a partner row SKQX keeps its value, but the lines are repriced all the same.
    if (!partnerRow.isEmpty())
        SQL_ZB().setValue(QStringLiteral("SKQX"), partnerRow.asInteger(QStringLiteral("XYTS")));
    repriceByLastPrice(
        [](const QString& product) { return GetProductFloat(QStringLiteral("JJ"), product); });
}

bool TFormCG_THD::kindCheckHeader() {
    TPurchaseBillForm::kindCheckHeader();
    // Every line must take goods back: zero and negative quantities alike are refused.
    const int bad = purchaseReturn().firstLineWithoutQuantity();
    if (bad > 0) {
        // The message speaks of the current line, so the cursor moves to the offending one first.
        SQL_MX().setRecNo(bad);
        MsgBox(this, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"), kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    }
    return true;
}

void TFormCG_THD::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    // The list works both ways: it goes in as store, price column and bill kind, and comes back
    // holding the chosen product codes.
    QStringList list = {storeCode(), priceColumn(), kind()};
    if (!BillChoosers::instance().ChooseStockProduct(list))
        return;
    // The first code goes to the current line and later ones each get a new line: three codes fill
    // the current line and two appended ones.
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            SQL_MX().append();
        EnterProduct(list.at(i), 1);
    }
}

// Returns true only when a line was filled. Mode 1 matches the product code exactly, other values
// search more widely; mode 2 sends Shift+Tab when nothing is entered, and mode 3 keeps a line that
// already has a product.
bool TFormCG_THD::EnterProduct(const QString& code, int mode) {
    if (!isOpenUnaudited())
        return false;
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    // The left join keeps products without a stock row in this store, while the inner join drops
    // them along with those at zero or below. The store's placeholder stands before the where
    // clause, so storeCode() must be the first bind.
    const QString join =
        AllowNegativeStock
            ? QStringLiteral(" left join KC_KCDTB K on K.SPBM=P.BM and K.BMBM=?")
            : QStringLiteral(" join KC_KCDTB K on K.SPBM=P.BM and K.BMBM=? and K.KCSL>0");
    const QString base = QStringLiteral("select P.*,K.KCSL,K.CBJJ from BM_SP P") + join +
                         QStringLiteral(" where P.QY_FLAG='T' and ");
    Dataset product(&document().connection());
    if (mode == 1)
        product.open(base + QStringLiteral("P.BM=? order by P.LB,P.BM"), {storeCode(), code});
    else
        product.open(base + QStringLiteral("(P.TM=? or P.BM=? or %1) order by P.LB,P.BM")
                                .arg(Dialect::like(QStringLiteral("P.JP"))),
                     {storeCode(), code, code, Dialect::likeValue(code, Dialect::Match::Contains)});
    if (product.isEmpty()) {
        MsgBox(this, QStringLiteral("无符合条件的商品！"), kTip, MB::OK | MB::ICONWARNING);
        if (mode == 2)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    // A true result from the picker ends the entry before any line is touched.
    if (product.recordCount() > 1 &&
        BillChoosers::instance().PickProductRow(product, QStringLiteral("JJ,PFJ,LSJ,HYJ"))) {
        if (mode == 2)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    Dataset& line = SQL_MX();
    // Outside mode 3 an existing current line is overwritten, not added to.
    if (line.isEmpty() || (mode == 3 && !line.asString(QStringLiteral("SPBM")).isEmpty()))
        line.append();
    ready = false;
    line.edit();
    const std::pair<const char*, const char*> fromProduct[] = {
        {"SPBM", "BM"},   {"SPMC", "MC"},   {"SX01", "SX01"}, {"SX02", "SX02"},
        {"SX03", "SX03"}, {"SX04", "SX04"}, {"JLDW", "JLDW"}};
    for (const auto& [to, from] : fromProduct)
        line.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    line.setValue(QStringLiteral("SL"), 1);
    if (DefaultTaxRate > 0)
        line.setValue(QStringLiteral("RT"), DefaultTaxRate);
    // An overwritten line may still hold the list prices of its former product, so both are
    // emptied.
    line.setValue(QStringLiteral("YJ"), QVariant());
    line.setValue(QStringLiteral("YJ_HS"), QVariant());
    if (lastPriceBoxChecked() && LastSupplierPrice() > 0) {
        ready = true;
        TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, ready, true);
    } else {
        line.setValue(QStringLiteral("ZK"), bill().wholeDiscount());
        // GZJ comes first, then JJ, both into the rule's column; CBJJ is the last resort and goes
        // straight to DJ. With GZJ 0 and JJ 12.5 the rule's column gets 12.5; with both 0 and CBJJ
        // 8, DJ gets 8. The flag is on again before the price is written.
        double price = product.asFloat(QStringLiteral("GZJ"));
        if (price == 0)
            price = product.asFloat(QStringLiteral("JJ"));
        ready = true;
        if (price == 0)
            line.setValue(QStringLiteral("DJ"), product.asFloat(QStringLiteral("CBJJ")));
        else
            line.setValue(priceColumn(), price);
    }
    ready = true;
    changed();
    CalcTotals();
    return true;
}

TPurchaseBillForm::Reference TFormCG_THD::firstReference() const {
    return {QStringLiteral("入库单(&R)"), QStringLiteral("RKD_ZB"), QStringLiteral("采购入库单"),
            true};
}

TPurchaseBillForm::Reference TFormCG_THD::secondReference() const {
    return {QStringLiteral("调拨单(&D)"), QStringLiteral("DBD_ZB"), QStringLiteral("调拨单"),
            false};
}

void TFormCG_THD::copyReference(int which, const QString& number) {
    if (number.isEmpty())
        return;
    const bool receipt = which == 0;
    Dataset source(&document().connection());
    source.open(QStringLiteral("select * from ") +
                    (receipt ? QStringLiteral("RKD_MX") : QStringLiteral("DBD_MX")) +
                    QStringLiteral(" where ID=? order by XH"),
                {number});
    Dataset& line = SQL_MX();
    ready = false;
    for (int r = 0; r < source.recordCount(); ++r) {
        nextCopyLine();
        for (const char* f : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "SL"})
            line.setValue(QLatin1String(f), source.valueAt(r, QLatin1String(f)));
        if (receipt) {
            // A receipt line brings its prices, discount, tax and totals along unchanged, so the
            // return carries the receipt's own figures and no recalculation follows.
            for (const char* f : {"YJ", "YJ_HS", "DJ_HS", "ZK", "DJ", "JE", "RT", "SE", "HJ"})
                line.setValue(QLatin1String(f), source.valueAt(r, QLatin1String(f)));
        } else {
            // For a transfer only the cost CBJJ is taken; the row's other amounts are calculated
            // from it with this bill's discount and the default tax rate.
            line.setValue(QStringLiteral("ZK"), bill().wholeDiscount());
            line.setValue(priceColumn(), source.valueAt(r, QStringLiteral("CBJJ")));
            TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line, 0, bill().wholeDiscount(),
                                        DefaultTaxRate);
        }
        line.post();
    }
    line.first();
    ready = true;
    CalcTotals();
}
