/*
 * Runs the purchase receipt window on top of the common purchase bill form. It adds three sale
 * prices to each line, copying from a purchase order or another receipt, and an import through a
 * window installed from outside. The receipt document holds the state the handlers share: the
 * store, whether sale prices are set per department, and whether the user typed any. Copying and
 * importing switch ready off while they write lines, then switch it on and compute the totals
 * once.
 */
#include "trade/ui/CG_RKDForm.h"

#include "masterdata/PartnerLookup.h"
#include "masterdata/PartnerRules.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kSection = QStringLiteral("RKD");

// One hook serves all receipt windows. As a function-local static it exists from the first call
// on, so it can be set before any window is made; until then it is empty and tbImportClick does
// nothing.
TFormCG_RKD::ImportWindow& importHook() {
    static TFormCG_RKD::ImportWindow hook;
    return hook;
}

// The line column that holds the purchase price: the one named by PurchasePriceRule, or DJ when
// the rule is empty. The import looks here for a missing price.
QString priceColumn() {
    return PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule;
}

} // namespace

// Pairs of line field and caption. Not all need a value in the source: tbImportClick can fill in
// the name, the unit, the purchase price and the amounts.
QList<QPair<QString, QString>> ReceiptImportColumns() {
    return {{"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"JLDW", "单位"},   {"SL", "数量"},
            {"YJ", "原价"},       {"ZK", "折扣(%)"},    {"DJ", "单价"},     {"RT", "税率(%)"},
            {"JE", "金额"},       {"SE", "税额"},       {"HJ", "价税合计"}, {"PFJ", "批发价"},
            {"LSJ", "零售价"},    {"HYJ", "会员价"}};
}

void TFormCG_RKD::setImportWindow(ImportWindow window) {
    importHook() = std::move(window);
}

TFormCG_RKD::ImportWindow TFormCG_RKD::importWindow() {
    return importHook();
}

// The new PurchaseReceipt passes into the ownership of the base, which has to be built first
// because the layouts, the grid and the datasets used below come from it.
TFormCG_RKD::TFormCG_RKD(QWidget* owner)
    : TPurchaseBillForm(std::make_unique<PurchaseReceipt>(TFormDM::Instance().MainConnection),
                        QStringLiteral("采购入库单"), owner) {
    setObjectName(QStringLiteral("FormCG_RKD"));
    CheckBox_Price2 = new QCheckBox(QStringLiteral("分部门填写售价"), this);
    CheckBox_Price2->setObjectName(QStringLiteral("CheckBox_Price2"));
    // Below the other price box: row 4 holds the amount due.
    headerLayout()->addWidget(CheckBox_Price2, 6, 5);
    // Copies the tick as it is; readSettings and kindAuditChecks set the flag again with
    // AutoSalePrices taken into account.
    connect(CheckBox_Price2, &QCheckBox::toggled, this,
            [this](bool on) { receipt().pricesPerDepartment = on; });
    auto* import = new QPushButton(QStringLiteral("导入[&I]"), this);
    import->setObjectName(QStringLiteral("tbImport"));
    import->setAutoDefault(false);
    // Position 8 counts from 0 among the items the base has put in the tool row, so a change to
    // the base's buttons moves this one.
    toolRow()->insertWidget(8, import);
    connect(import, &QPushButton::clicked, this, [this] { guarded([this] { tbImportClick(); }); });
    // A changed bill number drops the mark, so typed prices of one bill do not count for the next.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] { receipt().salePricesTyped = false; });
    // One handler serves the three sale prices, as the field name comes in as a parameter. The
    // mark is set after the text is stored, so an exception from SetDecimalFieldText leaves it
    // unchanged.
    for (const char* f : {"PFJ", "LSJ", "HYJ"}) {
        FieldDef& def = DatasetFields::of(SQL_MX()).define(QLatin1String(f), FieldKind::BCD);
        def.onSetText = [this](Dataset& ds, const QString& field, const QString& text) {
            TFormDM::SetDecimalFieldText(ds, field, text, DatasetFields::of(ds).caption(field));
            receipt().salePricesTyped = true;
        };
    }
    BillTraits& t = editTraits();
    t.printTitle = QStringLiteral("采购入库单");
    // The sale prices are appended to the number fields the traits already hold, whereas the
    // balances below replace the whole list.
    t.lineNumberFields << QStringLiteral("PFJ") << QStringLiteral("LSJ") << QStringLiteral("HYJ");
    t.partnerBalances = {{QStringLiteral("YUFYE"), QStringLiteral("预付余额")},
                         {QStringLiteral("YINFYE"), QStringLiteral("应付余额")},
                         {QStringLiteral("YINSYE"), QStringLiteral("应收余额")}};
}

TFormCG_RKD::~TFormCG_RKD() = default;

// The columns common to purchase bills come first, then the sale prices, whose handlers the
// constructor has defined.
void TFormCG_RKD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    declareCommonColumns(grid);
    grid->addColumn(QStringLiteral("PFJ"), QStringLiteral("批发价"), 60, true);
    grid->addColumn(QStringLiteral("LSJ"), QStringLiteral("零售价"), 60, true);
    grid->addColumn(QStringLiteral("HYJ"), QStringLiteral("会员价"), 60, true);
    grid->endUpdate();
    DMWindows::AddCustomFields(grid, QStringLiteral("F"));
    TFormDM::ApplyFieldFormats(SQL_ZB());
}

// ---- settings and defaults --------------------------------------------------------------------

void TFormCG_RKD::readSettings() {
    TPurchaseBillForm::readSettings();
    if (IniDefault) {
        // The first price box belongs to the base form, but its tick is kept here under the
        // receipt's own section.
        CheckBox_Price->setChecked(IniDefault->readBool(kSection, QStringLiteral("DJ1"), false));
        CheckBox_Price2->setChecked(IniDefault->readBool(kSection, QStringLiteral("DJ2"), false));
    }
    CheckBox_Price2->setVisible(!AutoSalePrices);
    // Has to follow the setChecked calls: they fire the toggled handler, which would leave the
    // flag on from a saved tick even when AutoSalePrices hides the box. With AutoSalePrices on,
    // the flag ends up false.
    receipt().pricesPerDepartment = CheckBox_Price2->isChecked() && !AutoSalePrices;
}

void TFormCG_RKD::writeSettings() {
    TPurchaseBillForm::writeSettings();
    if (!IniDefault)
        return;
    IniDefault->writeBool(kSection, QStringLiteral("DJ1"), CheckBox_Price->isChecked());
    // Saves the tick even while the box is hidden, so the choice is still there once
    // AutoSalePrices is turned off.
    IniDefault->writeBool(kSection, QStringLiteral("DJ2"), CheckBox_Price2->isChecked());
}

void TFormCG_RKD::newBillShown() {
    receipt().salePricesTyped = false;
    // A default supplier that no longer exists gives way to the first supplier, or to the one
    // the save creates.
    if (!PartnerLookup::exists(document().connection(), DefaultSupplier))
        supplierMissing();
}

// Takes the first supplier on file through the same path as a typed supplier code. Only when there
// is none does it go on to the fallback supplier and fill the header fields itself.
void TFormCG_RKD::supplierMissing() {
    Dataset first(&document().connection());
    if (PartnerLookup::openFirst(first, PartnerRules::Supplier)) {
        SQL_ZBDWBMSetText(first.asString(QStringLiteral("BM")), false);
        return;
    }
    receipt().useFallbackSupplier();
    SQL_ZB().setValue(QStringLiteral("BMBM"), UserDept);
    SQL_ZB().setValue(QStringLiteral("JBRBM"), UserCode);
    // The person was set in the dataset and not picked in the combo, so the combo's change handler
    // is called by hand.
    DBLookupComboboxEh_JBRKeyValueChanged();
    SQL_ZB().setValue(QStringLiteral("FKQX"), 30);
    // Comes last so that the header shows all the values set above.
    showHeader();
}

void TFormCG_RKD::billShown() {
    TPurchaseBillForm::billShown();
    // Cleared after the base call, so a mark made while the bill is being shown does not stay.
    receipt().salePricesTyped = false;
}

// Entering a partner sets FKQX to 30 whatever it held before. The function passed on supplies a
// price from the product: GZJ if it is above zero, otherwise JJ, so GZJ 0 and JJ 12 give 12.
void TFormCG_RKD::afterPartnerEntered() {
    SQL_ZB().setValue(QStringLiteral("FKQX"), 30);
    repriceByLastPrice([](const QString& product) {
        double price = GetProductFloat(QStringLiteral("GZJ"), product);
        return price > 0 ? price : GetProductFloat(QStringLiteral("JJ"), product);
    });
}

// ---- lines ------------------------------------------------------------------------------------

void TFormCG_RKD::DBGridEh1Columns1EditButtonClick() {
    // On a closed or audited bill the chooser does not open at all.
    if (!isOpenUnaudited())
        return;
    QStringList list;
    if (BillChoosers::instance().ChooseProduct(list))
        enterChosenProducts(list);
}

// The store is read at each entry because the header may have changed since the last line, and it
// must be set before the base fills the line.
bool TFormCG_RKD::EnterProduct(const QString& code, ProductEntry how) {
    // The line shows the sale prices of the bill's store.
    receipt().storeCode = storeCode();
    return TPurchaseBillForm::EnterProduct(code, how);
}

// Writes to the current line and leaves posting to the caller. The prices passed in go through
// salePrices for the bill's store first; being copies, they do not change the caller's values.
void TFormCG_RKD::FillSalePrices(const QString& product, double pfj, double lsj, double hyj) {
    receipt().storeCode = storeCode();
    receipt().storeName = TFormDM::LookupName(QStringLiteral("BM_BM"), storeCode());
    receipt().salePrices(product, pfj, lsj, hyj);
    Dataset& line = SQL_MX();
    line.setValue(QStringLiteral("PFJ"), pfj);
    line.setValue(QStringLiteral("LSJ"), lsj);
    line.setValue(QStringLiteral("HYJ"), hyj);
}

// ---- references -------------------------------------------------------------------------------

TPurchaseBillForm::Reference TFormCG_RKD::firstReference() const {
    // copyReference receives this entry as 0. The table named here is the header table; the lines
    // are read from DHD_MX.
    return {QStringLiteral("采购订货单(&D)"), QStringLiteral("DHD_ZB"),
            QStringLiteral("采购订货单"), true};
}

TPurchaseBillForm::Reference TFormCG_RKD::secondReference() const {
    return {QStringLiteral("采购入库单(&R)"), QStringLiteral("RKD_ZB"),
            QStringLiteral("采购入库单"), true};
}

// Appends the lines of the chosen bill to this one, with quantity, amounts and sale prices worked
// out anew and not simply copied.
void TFormCG_RKD::copyReference(int which, const QString& number) {
    const bool order = which == 0;
    // Done before the test for an empty number, so that choosing no bill, or copying a receipt,
    // clears the link to an earlier order.
    SQL_ZB().setValue(QStringLiteral("ID_DHD"),
                      order && !number.isEmpty() ? QVariant(number) : QVariant());
    if (number.isEmpty())
        return;
    Dataset source(&document().connection());
    // Only the two fixed table names are joined into the text; the number is bound as a parameter.
    // Sorting by XH keeps the line order of the source.
    source.open(QStringLiteral("select * from ") +
                    (order ? QStringLiteral("DHD_MX") : QStringLiteral("RKD_MX")) +
                    QStringLiteral(" where ID=? order by XH"),
                {number});
    Dataset& line = SQL_MX();
    // Stays false while lines are written. Any new exit from the loop has to set it back to true.
    ready = false;
    for (int r = 0; r < source.recordCount(); ++r) {
        nextCopyLine();
        for (const char* f : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "YJ", "YJ_HS",
                              "ZK", "DJ", "DJ_HS", "RT"})
            line.setValue(QLatin1String(f), source.valueAt(r, QLatin1String(f)));
        // An order gives its WDSL, not its SL: with SL 100 and WDSL 40 the receipt line gets 40. A
        // receipt gives its full SL.
        line.setValue(QStringLiteral("SL"),
                      source.valueAt(r, order ? QStringLiteral("WDSL") : QStringLiteral("SL")));
        bool recompute = true;
        // JE, SE and HJ are not among the copied fields, so the row is recalculated as if the
        // quantity had just been entered.
        TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, recompute, true);
        const QString code = source.valueAt(r, QStringLiteral("SPBM")).toString();
        // The sale prices start from the product's present ones and not from those on the source
        // line.
        FillSalePrices(code, GetProductFloat(QStringLiteral("PFJ"), code),
                       GetProductFloat(QStringLiteral("LSJ"), code),
                       GetProductFloat(QStringLiteral("HYJ"), code));
        line.post();
    }
    line.first();
    ready = true;
    CalcTotals();
}

// ---- import, audit, print ---------------------------------------------------------------------

void TFormCG_RKD::tbImportClick() {
    if (!isOpenUnaudited() || !importHook())
        return;
    Dataset& line = SQL_MX();
    // The import window's outcome is judged by the line count alone: the same number of lines as
    // before means there is nothing to complete.
    const int before = line.recordCount();
    importHook()(this, QStringLiteral("RKD"), DBGridEh1);
    if (line.recordCount() == before)
        return;
    ready = false;
    const double discount = bill().wholeDiscount();
    // Visits all lines, including those present before the import; record numbers start at 1.
    // Lines without a product code are skipped.
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        const QString code = line.asString(QStringLiteral("SPBM"));
        if (code.isEmpty())
            continue;
        Dataset product(&document().connection());
        ProductLookup::Options anyProduct;
        // Lets products that are no longer enabled be found too. For an unknown code the result is
        // empty and the line keeps its imported texts.
        anyProduct.enabledOnly = false;
        ProductLookup::open(product, code, ProductLookup::byCode, anyProduct);
        line.edit();
        if (!product.isEmpty())
            for (const char* f : {"SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW"}) {
                // The product's name field is MC but the line's is SPMC; the other five have the
                // same name on both sides. Only empty line fields are filled.
                const QString from = QLatin1String(f) == QLatin1String("SPMC")
                                         ? QStringLiteral("MC")
                                         : QLatin1String(f);
                if (line.asString(QLatin1String(f)).isEmpty())
                    line.setValue(QLatin1String(f), product.value(from));
            }
        // Gives the row the bill's whole discount and, if the default is above zero, the default
        // tax rate, then computes it. It can run after a price was filled in and again if JE is
        // still zero.
        auto computeRow = [&] {
            line.setValue(QStringLiteral("ZK"), discount);
            if (DefaultTaxRate > 0)
                line.setValue(QStringLiteral("RT"), DefaultTaxRate);
            TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line, 0, discount, DefaultTaxRate);
        };
        // A missing price comes from the product: GZJ unless it is zero, else JJ. With GZJ 0 and
        // JJ 8 the price becomes 8.
        if (line.asFloat(priceColumn()) == 0 && !product.isEmpty()) {
            const double tracked = product.asFloat(QStringLiteral("GZJ"));
            line.setValue(priceColumn(),
                          tracked != 0 ? tracked : product.asFloat(QStringLiteral("JJ")));
            computeRow();
        }
        // Completes an imported amount that lacks its total: JE 100 and SE 13 give HJ 113. This
        // precedes the next test, which recomputes only rows without JE, so imported amounts are
        // kept.
        if (line.asFloat(QStringLiteral("JE")) != 0 && line.asFloat(QStringLiteral("HJ")) == 0)
            line.setValue(QStringLiteral("HJ"),
                          TFormDM::RoundAmount(QStringLiteral("价税合计"),
                                               line.asFloat(QStringLiteral("JE")) +
                                                   line.asFloat(QStringLiteral("SE"))));
        if (line.asFloat(QStringLiteral("JE")) == 0)
            computeRow();
        line.post();
    }
    // Set back before the totals are computed, in the same order as in copyReference.
    ready = true;
    changed();
    CalcTotals();
}

// Refuses nothing itself: it brings the receipt's store and price flag up to date, since the
// header or the box may have changed after the last line was entered.
bool TFormCG_RKD::kindAuditChecks() {
    receipt().storeCode = storeCode();
    receipt().storeName = TFormDM::LookupName(QStringLiteral("BM_BM"), storeCode());
    receipt().pricesPerDepartment = CheckBox_Price2->isChecked() && !AutoSalePrices;
    return true;
}
