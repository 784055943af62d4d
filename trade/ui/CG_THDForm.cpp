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

QString priceColumn() {
    return PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule;
}

} // namespace

TFormCG_THD::TFormCG_THD(QWidget* owner)
    : TPurchaseBillForm(std::make_unique<PurchaseReturn>(TFormDM::Instance().MainConnection),
                        QStringLiteral("采购退货单"), owner) {
    setObjectName(QStringLiteral("FormCG_THD"));
    BillTraits& t = editTraits();
    t.printTitle = QStringLiteral("采购退货单");
    t.productNeedsPartner = false;
}

TFormCG_THD::~TFormCG_THD() = default;

void TFormCG_THD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    declareCommonColumns(grid);
    grid->endUpdate();
}

void TFormCG_THD::afterPartnerEntered() {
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
    QStringList list = {storeCode(), priceColumn(), kind()};
    if (BillChoosers::instance().ChooseStockProduct(list))
        enterChosenProducts(list);
}

ProductLookup::Query TFormCG_THD::productQuery(const QString& code, ProductEntry how) const {
    // Only what the store holds goes back, unless stock may go negative.
    ProductLookup::Options options;
    options.store = storeCode();
    options.stock = AllowNegativeStock ? ProductLookup::Stock::Any : ProductLookup::Stock::Held;
    return ProductLookup::query(
        code, how == ProductEntry::ByCode ? ProductLookup::Code : ProductLookup::AnyCode, options);
}

bool TFormCG_THD::productNotFound(const QString& code, ProductEntry how) {
    Q_UNUSED(code);
    MsgBox(this, QStringLiteral("无符合条件的商品！"), kTip, MB::OK | MB::ICONWARNING);
    leaveCodeCell(how);
    return false;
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
            for (const char* f : {"YJ", "YJ_HS", "DJ_HS", "ZK", "DJ", "JE", "RT", "SE", "HJ"})
                line.setValue(QLatin1String(f), source.valueAt(r, QLatin1String(f)));
        } else {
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
