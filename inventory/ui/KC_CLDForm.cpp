/*
 * Edits a bill that splits one header product into pieces. Choosing the product clears the old
 * pieces and lets SplitBill enter new ones; changing the quantity or a piece's price or amount
 * hands the arithmetic to SplitBill as well. Those calls run inside filling(), which permits line
 * inserts and keeps the window from reacting to the bill's own writes. Afterwards showProduct puts
 * the header's values back into the boxes and CalcTotals refreshes the footers.
 */
#include "inventory/ui/KC_CLDForm.h"

#include "masterdata/ui/SPSplitForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormKC_CLD::TFormKC_CLD(QWidget* owner)
    : THeaderProductForm(std::make_unique<SplitBill>(TFormDM::Instance().MainConnection),
                         QStringLiteral("拆零单"), QStringLiteral("拆零商品"),
                         QStringLiteral("拆零数量"), 3, owner) {
    setObjectName(QStringLiteral("FormKC_CLD"));
    editTraits().lineNumberFields = {QStringLiteral("DJ"), QStringLiteral("JE")};
    btDYPZ->hide();
    headerLayout()->addWidget(new QLabel(QStringLiteral("拆零数量"), this), 3, 4,
                              Qt::AlignRight | Qt::AlignVCenter);
    DBEdit_SL = new QLineEdit(this);
    DBEdit_SL->setObjectName(QStringLiteral("DBEdit_SL"));
    DBEdit_SL->setProperty("Tag", ControlTag::HeaderEditor);
    headerLayout()->addWidget(DBEdit_SL, 3, 5);
    // editingFinished also comes when the box merely loses focus, so unmodified text is ignored.
    // The flag is cleared before the handler runs: a warning shown there takes the focus and could
    // otherwise start the same entry again.
    connect(DBEdit_SL, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_SL->isModified())
            return;
        DBEdit_SL->setModified(false);
        guarded([this] { SQL_ZBSLSetText(DBEdit_SL->text().trimmed()); });
    });
    // Pieces come from the definition only.
    SQL_MX().beforeInsert = [this](Dataset&) { return filling_ && !document().isAudited(); };
    // The box pointers are copied into the list, so this has to stand after DBEdit_SL is created.
    editTraits().focusJumps = {{201, Edit_SPBM, true}, {202, DBEdit_SL, true}};
}

TFormKC_CLD::~TFormKC_CLD() = default;

void TFormKC_CLD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, false, 4);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, false);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 70, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 80, true);
    grid->endUpdate();
}

void TFormKC_CLD::showProduct() {
    THeaderProductForm::showProduct();
    const Dataset& h = SQL_ZB();
    // A null quantity leaves the box empty instead of showing a zero. Without an open bill it is
    // empty too.
    DBEdit_SL->setText(document().isOpen() && !h.isNull(QStringLiteral("SL"))
                           ? TFormDM::FormatNumber(0, QtyDecimals, true, h.asFloat("SL"))
                           : QString());
    DBEdit_SL->setModified(false);
}

void TFormKC_CLD::SQL_ZBSPBMSetText(const QString& text, bool typed) {
    if (!isOpenUnaudited() || text.isEmpty() || !departmentFilled())
        return;
    SplitBill& b = splitBill();
    // The old pieces go before the look-up, so a product that is not found, or a cancelled pick,
    // leaves the bill without pieces.
    filling([&] { b.removeLines(); });
    changed();
    Dataset products(&b.connection());
    b.findProducts(products, text, typed ? InventoryBill::Match::Typed : InventoryBill::Match::Code,
                   storeCode());
    const bool chosen = oneProductOf(products);
    QString refusal;
    // enterPack needs filling(): outside it beforeInsert turns every new piece down.
    if (chosen)
        filling(
            [&] { refusal = b.enterPack(products.asString(QStringLiteral("BM")), storeCode()); });
    // Runs whatever the outcome, so the box shows the product the header holds and not the text
    // that was typed.
    showProduct();
    CalcTotals();
    if (!refusal.isEmpty())
        warn(refusal);
    if (!chosen || !refusal.isEmpty())
        Edit_SPBM->setFocus();
}

void TFormKC_CLD::btSPBMClick() {
    if (!isOpenUnaudited() || !departmentFilled())
        return;
    Edit_SPBM->setFocus();
    // The store code goes in as the first element, and the chosen product's code is read back from
    // the same place.
    QStringList list = {storeCode(), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("0")};
    if (BillChoosers::instance().ChooseStockProduct(list) && !list.isEmpty())
        SQL_ZBSPBMSetText(list.first(), false);
}

void TFormKC_CLD::SQL_ZBSLSetText(const QString& text) {
    if (!isOpenUnaudited())
        return;
    SplitBill& b = splitBill();
    // A true result means the text was refused; showProduct then restores the stored quantity.
    if (TFormDM::CheckDecimalText(b.SQL_ZB, QStringLiteral("SL"), text,
                                  QStringLiteral("拆零数量"))) {
        showProduct();
        return;
    }
    double packs = 0;
    // Zero, negative numbers and text that is no number end in the same warning, so
    // setPackQuantity gets positive values only.
    if (!CheckFloat(this, text, QString(), packs) || packs <= 0) {
        warn(QStringLiteral("拆零数量必须大于零！"));
        showProduct();
        return;
    }
    filling([&] { b.setPackQuantity(packs); });
    changed();
    showProduct();
    CalcTotals();
}

// pieceChanged may write the other fields of the lines, and filling_ stops those writes from
// coming back in here. For example, a typed JE is passed on once, and a DJ set in answer is
// ignored.
void TFormKC_CLD::recalcRow(const QString& field) {
    if (filling_ || (field != QLatin1String("DJ") && field != QLatin1String("JE")))
        return;
    filling([&] { splitBill().pieceChanged(field); });
}

void TFormKC_CLD::tbDefineClick() {
    if (!headerProduct().isEmpty())
        TFormSPSplit::open(this, headerProduct());
}

// Reports that nothing was entered, whatever the code: a product cannot become a line by itself.
bool TFormKC_CLD::EnterProduct(const QString& code, ProductEntry how) {
    Q_UNUSED(code);
    Q_UNUSED(how);
    return false;
}

void TFormKC_CLD::CalcTotals() {
    if (!document().isOpen() || !SQL_MX().isOpen())
        return;
    // The base goes first because the amount footer it may have set is overwritten below.
    THeaderProductForm::CalcTotals();
    // The amount footer is the header's: the pieces total it, and it shows without pieces too.
    const int amount = DBGridEh1->indexOfField(QStringLiteral("JE"));
    if (amount < 0)
        return;
    DBGridEh1->beginUpdate();
    DBGridEh1->column(amount).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(amount).footerText =
        TFormDM::FormatNumber(12, 2, false, SQL_ZB().asFloat(QStringLiteral("JE")));
    DBGridEh1->endUpdate();
}

bool TFormKC_CLD::kindCheckHeader() {
    return requireFilled({{"BMBM", "部门", DBLookupComboboxEh_BM},
                          {"SPBM", "拆零商品", Edit_SPBM},
                          {"JBRBM", "经办人", DBLookupComboboxEh_JBR}});
}

bool TFormKC_CLD::CheckLines() {
    if (document().isAudited())
        return true;
    BillRefusal refusal;
    filling([&] { refusal = splitBill().check(); });
    if (!refusal)
        return true;
    warn(refusal.message);
    // The refusal is recognised by its wording, so this text must stay identical to the message
    // SplitBill gives, or the focus no longer moves to the quantity.
    if (refusal.message == QStringLiteral("[拆零数量]不正确！"))
        DBEdit_SL->setFocus();
    return false;
}
