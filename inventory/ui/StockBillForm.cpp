/*
 * Sets up the shared look of the stock bill windows and turns typed, scanned and picked products
 * into bill lines. Text from the barcode box goes to enterBarcodeText() and picks from the
 * choosers go to enterChosenProducts(), while EnterProduct() does the look-up, settles several
 * matches and fills the line. Changes to SL or DJ go through the bill's lineChanged(). The flag
 * ready is lowered while code, not the user, writes to a line. What differs between kinds comes
 * from the traits and the virtual methods.
 */
#include "inventory/ui/StockBillForm.h"

#include "platform/ui/Prompt.h"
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

namespace {

// Windows virtual-key codes for Shift and Tab; the chord of the two moves the focus one step back.
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

// Back to the code cell after a typed code found nothing.
void backToCodeCell() {
    DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
}

} // namespace

TStockBillForm::TStockBillForm(std::unique_ptr<InventoryBill> document, const QString& caption,
                               QWidget* owner)
    : TBillForm(std::move(document), caption, owner) {
    // A kind's constructor body runs after this one, so a kind changes a trait by setting it again
    // there. Its virtual overrides are not yet in force here, which is why the differences are
    // kept as plain data.
    BillTraits& t = editTraits();
    t.hasPartner = false;
    t.partnerBalances = {};
    t.lineNumberFields = {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE")};
    t.printAmountField = QStringLiteral("ZJE");
    t.exportNamesPartner = false;
    // A kind asks for the department first, or picks from the store's stock (the loss bill).
    t.productNeedsDepartment = false;
    t.picksFromStock = false;
    // Nothing is settled on a stock bill.
    btJSLC->hide();
    // The remark stays editable on an audited bill: saving it is all an audited bill allows.
    DBEdit_BZ->setProperty("Tag", ControlTag::None);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例（片） 、库存数量"));
}

void TStockBillForm::addBarcodeBox(int row, int column) {
    headerLayout()->addWidget(new QLabel(QStringLiteral("商品条码"), this), row, column,
                              Qt::AlignRight | Qt::AlignVCenter);
    Edit_Codebar = new QLineEdit(this);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    Edit_Codebar->setProperty("Tag", ControlTag::KeepsEnter);
    setBarcodeBox(Edit_Codebar);
    headerLayout()->addWidget(Edit_Codebar, row, column + 1);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] {
        // The text is taken and the box cleared before the entry is handled, so the next scan
        // starts in an empty box even when this one ends in a message or an error.
        const QString text = Edit_Codebar->text();
        Edit_Codebar->clear();
        guarded([&] { Edit_CodebarKeyPress(text); });
    });
}

void TStockBillForm::declareQuantityColumns(DBGrid* grid) {
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, true);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 70, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 80, true);
}

// An edit of any other field leaves the amount alone. With SL 3 and DJ 2.50 the amount is 7.50;
// typing 7.00 into JE returns here and stays until SL or DJ is edited again.
void TStockBillForm::recalcRow(const QString& field) {
    if (field != QLatin1String("SL") && field != QLatin1String("DJ"))
        return;
    ready = false;
    bill().lineChanged();
    ready = true;
}

void TStockBillForm::kindTotals() {
    // The caption sits under the product code column; a grid that has no such column goes without
    // it.
    const int code = DBGridEh1->indexOfField(QStringLiteral("SPBM"));
    if (code < 0)
        return;
    DBGridEh1->beginUpdate();
    DBGridEh1->column(code).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(code).footerText = QStringLiteral("合  计");
    DBGridEh1->endUpdate();
}

void TStockBillForm::newBillShown() {
    Dataset& h = SQL_ZB();
    // The department is written to the header first, then deptSelected() is called with the same
    // value, so both start from the user's own department.
    h.setValue(traits().departmentField, UserDept);
    deptSelected(UserDept);
    // Not every header has a JBRBM field; where it is absent, the user is not filled in.
    if (h.hasField(QStringLiteral("JBRBM"))) {
        h.setValue(QStringLiteral("JBRBM"), UserCode);
        DBLookupComboboxEh_JBRKeyValueChanged();
    }
}

void TStockBillForm::fillEnteredLine(const Dataset& product) {
    // The order matters: the unit value must be on the line before lineChanged() works out the
    // amount from it.
    bill().copyProduct(product);
    SQL_MX().setValue(QStringLiteral("DJ"), unitValueOf(product));
    bill().lineChanged();
}

// Both audit buttons come through here. Only a DbError becomes a message naming the action; any
// other exception passes on to the caller.
void TStockBillForm::postNamingTheAction(AuditStep step) {
    try {
        PostBill(step);
    } catch (const DbError& e) {
        // A read of the checks before the posting failed: still the action's failure.
        MsgBoxWithReason(
            this, BusinessDocument::actionWord(step == AuditStep::Audit) + QStringLiteral("失败！"),
            e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
    }
}

int TStockBillForm::FormKeyDown(QKeyEvent* event) {
    // The action is looked up before the base class sees the key. If the look-up fails or the
    // hot-key table is closed, action stays 0 and the key is handled as usual.
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    // Returning here keeps the key from the base class, so an action listed in actionsLeftOut()
    // does nothing in this window.
    if (action > 0 && actionsLeftOut().contains(action))
        return 0;
    return TBillForm::FormKeyDown(event);
}

bool TStockBillForm::kindHotKey(int action) {
    // A window that never called addBarcodeBox() has a null Edit_Codebar, so action 301 counts as
    // not handled there.
    return action == 301 && Edit_Codebar && focusControl(Edit_Codebar);
}

void TStockBillForm::Edit_CodebarKeyPress(const QString& text) {
    if (!isOpenUnaudited())
        return;
    // Enter on blanks only moves the focus on. Other text is passed along untrimmed.
    if (text.trimmed().isEmpty()) {
        focusNextChild();
        return;
    }
    enterBarcodeText(text, true, false);
}

void TStockBillForm::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    QStringList list;
    bool chosen = false;
    if (traits().picksFromStock) {
        // A true result means the department is still missing: the choice stops before the chooser
        // opens and the focus goes to the department box.
        if (CheckFilled(this, SQL_ZB().asString(traits().departmentField),
                        traits().departmentCaption)) {
            DBLookupComboboxEh_BM->setFocus();
            return;
        }
        list = stockPickList();
        chosen = BillChoosers::instance().ChooseStockProduct(list);
    } else {
        chosen = BillChoosers::instance().ChooseProduct(list);
    }
    if (chosen)
        enterChosenProducts(list);
}

// Returns true only when a line was filled and the totals were recalculated; each refusal,
// cancelled choice or unknown code returns false with no line added.
bool TStockBillForm::EnterProduct(const QString& code, ProductEntry how) {
    if (!isOpenUnaudited())
        return false;
    if (traits().productNeedsDepartment &&
        CheckFilled(this, SQL_ZB().asString(traits().departmentField),
                    traits().departmentCaption)) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    // Any way of entry other than ByCode and Typed is looked up as a barcode.
    const InventoryBill::Match match = how == ProductEntry::ByCode  ? InventoryBill::Match::Code
                                       : how == ProductEntry::Typed ? InventoryBill::Match::Typed
                                                                    : InventoryBill::Match::Barcode;
    Dataset product(&document().connection());
    bill().findProducts(product, code, match, storeCode());
    if (product.isEmpty()) {
        if (!offersNewProduct()) {
            MsgBox(this, QStringLiteral("无符合条件的商品！"), PromptCaption::kTip,
                   MB::OK | MB::ICONWARNING);
        } else if (MsgBox(this, QStringLiteral("无符合条件的商品,您打算现在添加吗?"),
                          PromptCaption::kTip,
                          MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES) {
            // The list carries the request in and the answer out: its first entry is then taken as
            // the product code and entered by calling this method again with ByCode.
            QStringList list = {QStringLiteral("@@AddNewCode@@"), QStringLiteral("0")};
            if (BillChoosers::instance().ChooseProduct(list) && !list.isEmpty())
                return EnterProduct(list.first(), ProductEntry::ByCode);
            return false;
        }
        // Reached after the warning or a "no" to the question. Only a typed code has a cell to go
        // back to; a scan or a pick leaves the focus where it is.
        if (match == InventoryBill::Match::Typed)
            backToCodeCell();
        return false;
    }
    // A single match is taken without asking. With several, a true result from PickProductRow()
    // ends the entry and leaves the lines untouched.
    if (product.recordCount() > 1 &&
        BillChoosers::instance().PickProductRow(product, pickedPriceColumns())) {
        if (match == InventoryBill::Match::Typed)
            backToCodeCell();
        return false;
    }
    Dataset& line = SQL_MX();
    // A scan never replaces a product: if the current line already has a code, a new line is
    // appended. A typed or picked code overwrites the product of the current line, and a bill
    // without lines gets its first one here.
    if (line.isEmpty() || (match == InventoryBill::Match::Barcode &&
                           !line.asString(QStringLiteral("SPBM")).isEmpty()))
        line.append();
    ready = false;
    fillEnteredLine(product);
    ready = true;
    CalcTotals();
    changed();
    return true;
}
