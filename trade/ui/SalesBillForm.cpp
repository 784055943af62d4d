/*
 * Holds what the sales windows have in common: finding a customer, entering products, discounts,
 * barcode input, member cards and the checks before saving. A customer search yields rows, from
 * which takeCustomerHeader fills the header and openCustomerRow refreshes the balances. Products
 * reach the lines through enterSalesProduct, a template over the concrete document types. A
 * refused step warns and returns false or an empty text, so callers must stop on that result.
 * Passes that rewrite lines switch the ready flag off first and on again afterwards.
 */
#include "trade/ui/SalesBillForm.h"

#include "masterdata/PartnerLookup.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/document/SalesBill.h"
#include "trade/document/SalesOrder.h"
#include "trade/document/SalesPricing.h"
#include "trade/document/SalesReturn.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CX_CKDJForm.h"
#include "trade/ui/CustomerRecordForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using PromptCaption::kTip;

void warn(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

} // namespace

// One hook shared by all sales windows. It starts empty, and calling an empty std::function
// throws, so it has to be assigned or tested before use.
std::function<QDialog*(QWidget*, const QString&, const QString&)> TSalesBillForm::unpackingWindow;

TSalesBillForm::TSalesBillForm(std::unique_ptr<BusinessDocument> document, const QString& caption,
                               QWidget* owner)
    : TBillForm(std::move(document), caption, owner) {
    BillTraits& t = editTraits();
    t.customerPartner(QStringLiteral("客户"), QStringLiteral("无符合条件的客户！"));
    // Emptied first so that only the codes of PayKinds() remain, in that order; the number fields
    // below are added to those already listed.
    t.payKinds.clear();
    for (const PayKind& k : PayKinds())
        t.payKinds << k.code;
    t.lineNumberFields << QStringLiteral("ZKJE") << QStringLiteral("CBJJ") << QStringLiteral("XSCB")
                       << QStringLiteral("XSML");
    t.purchaseSide = false;
}

TSalesBillForm::~TSalesBillForm() = default;

QString TSalesBillForm::defaultPartner() const {
    return DefaultCustomer;
}

// An empty refusal means the check passed; any other text is shown to the user as the reason.
bool TSalesBillForm::accepted(const QString& refusal) {
    if (refusal.isEmpty())
        return true;
    warn(this, refusal);
    return false;
}

// ---- customer ---------------------------------------------------------------------------------

void TSalesBillForm::findCustomers(Dataset& rows, const QString& text, bool typed) {
    if (typed)
        PartnerLookup::openTyped(rows, text);
    else
        PartnerLookup::openCode(rows, text);
}

void TSalesBillForm::FormCreate() {
    TBillForm::FormCreate();
    // Windows with this trait route text typed into ZK through SQL_MXZKSetText, which decides
    // whether it is stored. The others keep the field's usual handling.
    if (traits().guardsLineDiscount)
        DatasetFields::of(SQL_MX()).define(QStringLiteral("ZK")).onSetText =
            [this](Dataset&, const QString&, const QString& text) {
                guarded([&] { SQL_MXZKSetText(text.trimmed()); });
            };
}

void TSalesBillForm::SQL_MXZKSetText(const QString& text) {
    Dataset& line = SQL_MX();
    // CheckDecimalText returns true when it rejects the text, and the line then keeps its old
    // discount.
    if (TFormDM::CheckDecimalText(line, QStringLiteral("ZK"), text, QStringLiteral("折扣")))
        return;
    // Only a line whose DZ is "T" may be discounted.
    if (line.asString(QStringLiteral("DZ")) != QLatin1String("T")) {
        warn(this, QStringLiteral("该商品不允许打折！"));
        return;
    }
    // Clearing the cell stores null rather than zero: "" becomes null, "85" becomes 85.
    line.setValue(QStringLiteral("ZK"), text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
}

// The customer is read only from an open document; with no document or no customer the button does
// nothing.
void TSalesBillForm::tbXFClick() {
    const QString customer =
        document().isOpen() ? SQL_ZB().asString(QStringLiteral("DWBM")) : QString();
    if (customer.isEmpty())
        return;
    TFormCX_XFJL record(this, customer);
    Prompt::instance().runModal(&record);
}

void TSalesBillForm::tbYGClick() {
    const QString customer =
        document().isOpen() ? SQL_ZB().asString(QStringLiteral("DWBM")) : QString();
    if (customer.isEmpty())
        return;
    TFormCX_YGJL record(this, customer);
    Prompt::instance().runModal(&record);
}

// Returns false only when a code that was not typed finds nothing, and does so silently. A failed
// typed search warns and returns true with empty rows, which takeCustomerHeader turns into a
// cleared customer.
bool TSalesBillForm::lookupCustomer(Dataset& rows, const QString& text, bool typed) {
    findCustomers(rows, text, typed);
    if (rows.isEmpty()) {
        if (!typed)
            return false;
        warn(this, traits().partnerNotFound);
        // The picker opens for any search with several matches, typed or not; the typed flag
        // decides only whether the focus returns to the customer box after a cancel.
        DBEdit_DWBM->setFocus();
    } else if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows) && typed) {
        DBEdit_DWBM->setFocus();
    }
    return true;
}

QString TSalesBillForm::pickReference(const QString& table, const QString& title,
                                      const QString& partner) {
    // An empty result covers three cases: the bill cannot be edited, the department is missing, or
    // the picker was not accepted. The department comes first because it determines the store
    // whose bills are listed.
    if (!isOpenUnaudited())
        return {};
    const QString dept = SQL_ZB().asString(QStringLiteral("BMBM"));
    if (CheckFilled(this, dept, QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return {};
    }
    TFormCX_CKDJ picker(this, StoreOfDepartment(document().connection(), dept), partner, table,
                        title, CX_CKDJColumns(table), 0);
    return Prompt::instance().runModal(&picker) == 1 ? picker.chosenNumber() : QString();
}

// Only lines with DZ "T" take the new discount, but each line is recalculated. With 90, a "T" line
// gets ZK 90 and another keeps its own. The current row ends on the last line and no totals are
// computed here, so both are left to the caller.
void TSalesBillForm::applyWholeBillDiscount(double zdzk) {
    Dataset& line = SQL_MX();
    ready = false;
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        line.edit();
        if (line.asString(QStringLiteral("DZ")) == QLatin1String("T"))
            line.setValue(QStringLiteral("ZK"), zdzk);
        TFormDM::CalcRowByPriceRule(QStringLiteral("ZK_XS"), line, 0, 100, 0);
        line.post();
    }
    ready = true;
}

void TSalesBillForm::takeCustomerHeader(const Dataset& rows) {
    Dataset& h = SQL_ZB();
    // Without a match the customer's code and name are cleared, while department and handler still
    // fall back to those of the logged-in user, as they do for a customer without its own.
    const bool found = !rows.isEmpty();
    h.setValue(QStringLiteral("DWBM"), found ? rows.value(QStringLiteral("BM")) : QVariant());
    h.setValue(QStringLiteral("DWMC"), found ? rows.value(QStringLiteral("MC")) : QVariant());
    const QString dept = found ? rows.asString(QStringLiteral("LLBM")) : QString();
    h.setValue(QStringLiteral("BMBM"), dept.isEmpty() ? UserDept : dept);
    deptSelected(h.asString(QStringLiteral("BMBM")));
    // Written after deptSelected, so the customer's handler has the last word over anything the
    // department change does to that field.
    const QString handler = found ? rows.asString(QStringLiteral("LLR")) : QString();
    h.setValue(QStringLiteral("JBRBM"), handler.isEmpty() ? UserCode : handler);
    DBLookupComboboxEh_JBRKeyValueChanged();
}

// The row is closed for an empty result before the balances are shown, so those of the previous
// customer do not linger.
void TSalesBillForm::openCustomerRow(const Dataset& rows) {
    if (rows.isEmpty())
        partnerRow.close();
    else
        PartnerLookup::openRow(partnerRow, rows.asString(QStringLiteral("BM")));
    ShowPartnerBalances();
}

// ---- lines ------------------------------------------------------------------------------------

template <class Doc>
bool TSalesBillForm::enterSalesProduct(Doc& b, const QString& code, ProductEntry how) {
    // Returns true only when a product has been written to a line. Each refusal comes before the
    // lines are touched, so a failed entry leaves the bill as it was.
    if (!isOpenUnaudited())
        return false;
    if (traits().productNeedsDepartment &&
        CheckFilled(this, b.SQL_ZB.asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    // Worked out on each entry, before the search, because the department may have changed since
    // the last one.
    b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
    Dataset product(&b.connection());
    b.findProducts(product, code, how);
    // A single match is taken without asking. The picker returns true when the user cancels.
    bool cancelled = false;
    if (product.recordCount() > 1)
        cancelled = BillChoosers::instance().PickProductRow(product, b.priceColumn);
    if (product.isEmpty() || cancelled) {
        // Cancelling is the user's own choice and stays silent; only a search without matches
        // warns.
        if (!cancelled)
            warn(this, QStringLiteral("无符合条件的商品！"));
        leaveCodeCell(how);
        return false;
    }
    Dataset& line = b.SQL_MX;
    // A scan onto a line that already holds a product starts a new one, so successive scans add up
    // as separate lines. Other ways of entry replace the product on the current line.
    if (line.isEmpty() ||
        (how == ProductEntry::Scanned && !line.asString(QStringLiteral("SPBM")).isEmpty()))
        line.append();
    // Filling sets many fields at once, so reactions to single changes are off until the line is
    // complete; pricing then runs with them on.
    ready = false;
    line.edit();
    b.fillLineFromProduct(product);
    ready = true;
    b.priceCurrentLine(false);
    line.post();
    CalcTotals();
    changed();
    return true;
}

// The template body is visible only in this unit, so each document type used from elsewhere needs
// an instantiation here, or linking fails.
template bool TSalesBillForm::enterSalesProduct<SalesBill>(SalesBill&, const QString&,
                                                           ProductEntry);
template bool TSalesBillForm::enterSalesProduct<SalesReturn>(SalesReturn&, const QString&,
                                                             ProductEntry);
template bool TSalesBillForm::enterSalesProduct<SalesOrder>(SalesOrder&, const QString&,
                                                            ProductEntry);
template bool TSalesBillForm::enterSalesProduct<ReplenishmentBill>(ReplenishmentBill&,
                                                                   const QString&, ProductEntry);

void TSalesBillForm::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    const QString dept = SQL_ZB().asString(QStringLiteral("BMBM"));
    if (traits().productNeedsDepartment && CheckFilled(this, dept, QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    // The list works both ways: it carries the request to the chooser and, after a choice, the
    // products to enterChosenProducts. Choosing from stock needs store, price column and kind, in
    // that order.
    QStringList list;
    bool chosen = false;
    if (traits().picksFromStock) {
        list = {StoreOfDepartment(document().connection(), dept), pickPriceColumn(), kind()};
        chosen = BillChoosers::instance().ChooseStockProduct(list);
    } else {
        list = {QString()};
        chosen = BillChoosers::instance().ChooseProduct(list);
    }
    if (chosen)
        enterChosenProducts(list);
}

// The box is not tied to the header here; the calling window keeps the pointer and connects it.
// Index 0 is 零售 and 1 is 批发.
QComboBox* TSalesBillForm::addSalesTypeBox(int row) {
    QGridLayout* h = headerLayout();
    h->addWidget(new QLabel(QStringLiteral("销售类型"), this), row, 0, Qt::AlignRight);
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("DBComboBox_LX"));
    box->addItems({QStringLiteral("零售"), QStringLiteral("批发")});
    box->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(box, row, 1);
    return box;
}

void TSalesBillForm::addBarcodeBox(int row, int column) {
    Edit_Codebar = new QLineEdit(this);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    setBarcodeBox(Edit_Codebar);
    headerLayout()->addWidget(Edit_Codebar, row, column);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] {
        // The text is taken and the box cleared before anything is processed, so the next scan
        // starts clean even when this one ends in a message.
        const QString text = Edit_Codebar->text();
        Edit_Codebar->clear();
        guarded([&] { Edit_CodebarKeyPress(text); });
    });
}

void TSalesBillForm::Edit_CodebarKeyPress(const QString& text) {
    if (!isOpenUnaudited())
        return;
    if (text.trimmed().isEmpty()) {
        focusNextChild();
        return;
    }
    // A typed number may serve as a price only where the user could also edit the DJ column; a
    // grid without that column counts as not editable.
    const int dj = DBGridEh1->indexOfField(QStringLiteral("DJ"));
    const bool priceEditable = dj >= 0 && !DBGridEh1->column(dj).readOnly;
    QString method;
    const bool methodCode = barcodeMethod(text.trimmed(), method);
    if (enterBarcodeText(text, priceEditable, methodCode)) {
        const int index = DBLookupComboboxEh_JSFS->findData(method);
        // A method missing from the list gives -1, and the present selection is then kept.
        if (index >= 0) {
            DBLookupComboboxEh_JSFS->setCurrentIndex(index);
            DBLookupComboboxEh_JSFSKeyValueChanged();
        }
    }
}

// ---- save and audit ---------------------------------------------------------------------------

bool TSalesBillForm::CheckLines() {
    // Tidies and checks the lines before saving; an audited bill passes unchanged.
    BusinessDocument& b = document();
    if (b.isAudited())
        return true;
    Dataset& line = b.SQL_MX;
    // A pending edit is posted before the loops move to other rows.
    if (line.state() != Dataset::Browse)
        line.post();
    ready = false;
    // Runs from the last row up because removing one shifts those below it. With rows 2 and 3 of
    // three empty, going down would remove row 2 and then miss the old row 3, now at 2.
    for (int r = line.recordCount(); r >= 1; --r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty())
            line.remove();
    }
    ready = true;
    // A gift may go without a quantity; negative quantities pass.
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asFloat(QStringLiteral("SL")) == 0 &&
            line.asString(QStringLiteral("ZP")) != QLatin1String("T")) {
            warn(this, QStringLiteral("当前行的[数量]还没有填写呢！"));
            // The current row stays on the faulty line, so the user sees which quantity is
            // missing.
            return false;
        }
    }
    // Also catches a bill whose lines were all blank and have just been removed.
    if (line.isEmpty()) {
        warn(this, QStringLiteral("还没有填写商品明细呢！"));
        return false;
    }
    ready = false;
    b.normaliseLines();
    ready = true;
    // The summary takes the product name of the first line, so the row is set after normalising.
    line.first();
    TFormDM::SetSummaryFromBillName(windowKind(), b.SQL_ZB, line.asString(QStringLiteral("SPMC")));
    return settlementChecked();
}

bool TSalesBillForm::askWholeBillDiscount() {
    if (TFormDM::DenyOther(this, QStringLiteral("SJTZ")))
        return false;
    Dataset& h = SQL_ZB();
    QString text = TFormDM::FormatNumber(0, 2, false, h.asFloat(QStringLiteral("ZDZK")));
    if (!DMWindows::InputQuery(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), 0,
                               text))
        return false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that is not a number, including an empty one, gives 100; "85" is stored after rounding.
    // Only the header is written here, and true tells the caller that a value was entered.
    h.setValue(QStringLiteral("ZDZK"),
               ok ? TFormDM::RoundAmount(QStringLiteral("整单折扣"), value) : 100.0);
    return true;
}

// Each value is written only if it differs, so the follow-up handlers do not run needlessly. The
// storeCode argument changes only together with the department.
void TSalesBillForm::keepCounterStaff(const QVariant& dept, const QVariant& salesperson,
                                      QString& storeCode) {
    Dataset& h = SQL_ZB();
    if (h.value(QStringLiteral("BMBM")) != dept) {
        h.setValue(QStringLiteral("BMBM"), dept);
        deptSelected(dept.toString());
        storeCode = StoreOfDepartment(document().connection(), dept.toString());
    }
    if (h.value(QStringLiteral("JBRBM")) != salesperson) {
        h.setValue(QStringLiteral("JBRBM"), salesperson);
        DBLookupComboboxEh_JBRKeyValueChanged();
    }
}

// A refusal ends the check at once. The password is requested only if checked is set and the card
// has a digest; a card without one passes unasked. There is a single try, and cancelling the
// prompt fails without a message.
bool TSalesBillForm::memberCardPassed(const QString& refusal, bool checked,
                                      const QString& passwordDigest) {
    if (!refusal.isEmpty()) {
        warn(this, refusal);
        return false;
    }
    if (checked && !passwordDigest.isEmpty()) {
        QString typed;
        if (!DMWindows::InputQuery(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："),
                                   1, typed))
            return false;
        if (!SalesBill::cardPasswordMatches(passwordDigest, typed)) {
            warn(this, QStringLiteral("密码错!"));
            return false;
        }
    }
    return true;
}

// A text the user has edited is left alone until something sets it again, as setText clears Qt's
// modified mark. A null reduction shows as blank rather than zero, and windows without the box may
// pass null.
void TSalesBillForm::showReduction(QLineEdit* box) {
    if (!box || box->isModified())
        return;
    const Dataset& h = SQL_ZB();
    box->setText(!document().isOpen() || h.isNull(QStringLiteral("TJE"))
                     ? QString()
                     : TFormDM::FormatNumber(0, 2, true, h.asFloat(QStringLiteral("TJE"))));
}
