/*
 * Edits an assembly bill, where one product in the header is built from the component lines.
 * Choosing the product in SQL_ZBSPBMSetText or changing its quantity in headerFieldChanged lets
 * AssemblyBill rework the bill inside filling(), and CalcTotals then brings costs and footer up to
 * date. A changed fee needs only the totals. The last seen quantity and fee are kept in shownSL_
 * and shownFY_, so they must be remembered again after each such step.
 */
#include "inventory/ui/KC_ZZDForm.h"

#include "masterdata/ProductLookup.h"
#include "masterdata/ui/SPAssembleForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>

TFormKC_ZZD::TFormKC_ZZD(QWidget* owner)
    : THeaderProductForm(std::make_unique<AssemblyBill>(TFormDM::Instance().MainConnection),
                         QStringLiteral("组装单"), QStringLiteral("组装商品"),
                         QStringLiteral("组装数量"), 2, owner) {
    setObjectName(QStringLiteral("FormKC_ZZD"));
    BillTraits& t = editTraits();
    t.productNeedsDepartment = true;
    t.picksFromStock = true;
    addBarcodeBox(2, 0);
    DBEdit_SL = addHeaderNumberEdit(QStringLiteral("DBEdit_SL"), QStringLiteral("SL"),
                                    QStringLiteral("组装数量"), 3, 4);
    DBEdit_FY = addHeaderNumberEdit(QStringLiteral("DBEdit_FY"), QStringLiteral("FY"),
                                    QStringLiteral("组装费用"), 4, 4);
    DBEdit_DJ = addHeaderNumberEdit(QStringLiteral("DBEdit_DJ"), QStringLiteral("DJ"),
                                    QStringLiteral("组装单价："), 5, 2);
    DBEdit_JE = addHeaderNumberEdit(QStringLiteral("DBEdit_JE"), QStringLiteral("JE"),
                                    QStringLiteral("组装金额："), 5, 4);
    // Unit cost and cost are results, so these two boxes can be neither typed into nor reached by
    // Tab, and lose the tag of an editor.
    for (QLineEdit* shown : {DBEdit_DJ, DBEdit_JE}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
        shown->setProperty("Tag", ControlTag::None);
    }
    t.focusJumps = {{211, Edit_SPBM, true}, {212, DBEdit_SL, true}, {213, DBEdit_FY, true}};
}

TFormKC_ZZD::~TFormKC_ZZD() = default;

void TFormKC_ZZD::FormCreate() {
    THeaderProductForm::FormCreate();
    // Who may not see costs sees neither the unit cost nor the cost of the assembly.
    if (HideCost)
        for (const auto& [row, column] : {std::pair{5, 2}, std::pair{5, 4}})
            for (int c : {column, column + 1})
                if (QLayoutItem* item = headerLayout()->itemAtPosition(row, c))
                    if (item->widget())
                        item->widget()->hide();
}

void TFormKC_ZZD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    declareQuantityColumns(grid);
    grid->endUpdate();
}

void TFormKC_ZZD::showProduct() {
    THeaderProductForm::showProduct();
    rememberQuantityAndFee();
}

void TFormKC_ZZD::rememberQuantityAndFee() {
    const bool open = document().isOpen();
    // With no bill open both become null, so they cannot be mistaken for the values of a former
    // bill.
    shownSL_ = open ? SQL_ZB().value(QStringLiteral("SL")) : QVariant();
    shownFY_ = open ? SQL_ZB().value(QStringLiteral("FY")) : QVariant();
}

void TFormKC_ZZD::headerFieldChanged(const QString& field) {
    if (filling_ || !isOpenUnaudited())
        return;
    // Only a new quantity or fee counts: the header taking the values it holds again (from an
    // audit's or save's write-back) rebuilds nothing.
    auto changedFrom = [this](const QString& name, const QVariant& shown) {
        const QVariant now = SQL_ZB().value(name);
        // Null and 0 count as different, though both convert to 0.0; 2 and 2.0 count as equal.
        return now.isNull() != shown.isNull() || now.toDouble() != shown.toDouble();
    };
    const QString f = field.toUpper();
    if (f == QLatin1String("SL") && changedFrom(f, shownSL_)) {
        QString refusal;
        // filling_ makes header changes caused by the bill itself return at the top of this method
        // instead of starting another round. A refusal is shown last, when the totals already
        // match the lines.
        filling([&] { refusal = assemblyBill().quantityChanged(storeCode()); });
        rememberQuantityAndFee();
        CalcTotals();
        if (!refusal.isEmpty())
            warn(refusal);
    } else if (f == QLatin1String("FY") && changedFrom(f, shownFY_)) {
        rememberQuantityAndFee();
        CalcTotals();
    }
}

// A typed text and a picked code use different lookups. Unless oneProductOf settles on one
// product, the header is shown again and the focus returns to the box, with the bill unchanged.
void TFormKC_ZZD::SQL_ZBSPBMSetText(const QString& text, bool typed) {
    if (!isOpenUnaudited() || text.isEmpty() || !departmentFilled())
        return;
    AssemblyBill& b = assemblyBill();
    Dataset products(&b.connection());
    ProductLookup::open(products, text, typed ? ProductLookup::typed : ProductLookup::byCode);
    if (!oneProductOf(products)) {
        showProduct();
        Edit_SPBM->setFocus();
        return;
    }
    QString refusal;
    filling(
        [&] { refusal = b.enterProduct(products.asString(QStringLiteral("BM")), storeCode()); });
    changed();
    // Besides the display this remembers quantity and fee again, so whatever enterProduct left in
    // them is not later taken for an edit.
    showProduct();
    showHeader();
    CalcTotals();
    if (!refusal.isEmpty())
        warn(refusal);
}

void TFormKC_ZZD::btSPBMClick() {
    if (!isOpenUnaudited() || !departmentFilled())
        return;
    Edit_SPBM->setFocus();
    QStringList list = {QString(), QStringLiteral("0")};
    // The pick gives an exact code, hence typed is false.
    if (BillChoosers::instance().ChooseProduct(list) && !list.isEmpty())
        SQL_ZBSPBMSetText(list.first(), false);
}

void TFormKC_ZZD::tbDefineClick() {
    if (!headerProduct().isEmpty())
        TFormSPAssemble::open(this, headerProduct());
}

int TFormKC_ZZD::FormKeyDown(QKeyEvent* event) {
    // Stays 0 when the hot-key lookup fails, so the key goes on to the base class.
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    // 402 picks the assembled product; the components' pick-list is the code cell's button.
    if (action != 402)
        return THeaderProductForm::FormKeyDown(event);
    // A cell still being edited is posted before the product, and with it the component lines, can
    // change.
    postCellEdit();
    if (!isOpenUnaudited())
        return 0;
    guarded([this] { btSPBMClick(); });
    return action;
}

void TFormKC_ZZD::CalcTotals() {
    if (!document().isOpen() || !SQL_MX().isOpen())
        return;
    // headerCost has to run before showHeader. Its result is set as the JE footer's text, so that
    // footer is not a sum made by the grid.
    const double components = assemblyBill().headerCost();
    showHeader();
    DBGridEh1->beginUpdate();
    const int je = DBGridEh1->indexOfField(QStringLiteral("JE"));
    if (je >= 0) {
        DBGridEh1->column(je).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(je).footerText = TFormDM::FormatNumber(12, 2, false, components);
    }
    DBGridEh1->endUpdate();
    kindTotals();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

bool TFormKC_ZZD::kindCheckHeader() {
    if (!requireFilled({{"BMBM", "部门", DBLookupComboboxEh_BM},
                        {"JBRBM", "经办人", DBLookupComboboxEh_JBR},
                        {"SPBM", "组装商品", Edit_SPBM}}))
        return false;
    const BillRefusal refusal = assemblyBill().checkHeader();
    if (!refusal.message.isEmpty()) {
        warn(refusal.message);
        DBEdit_SL->setFocus();
        return false;
    }
    return true;
}

bool TFormKC_ZZD::CheckLines() {
    if (document().isAudited())
        return true;
    int bad = 0;
    BillRefusal refusal;
    filling([&] { refusal = assemblyBill().checkLines(bad); });
    if (!refusal)
        return true;
    // Rows count from 1; 0 means the refusal points at no particular line, and the cursor stays.
    if (bad > 0)
        SQL_MX().setRecNo(bad);
    warn(refusal.message);
    return false;
}
