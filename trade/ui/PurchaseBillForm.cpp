/*
 * Extends the general bill window with the fields and actions shared by the purchase kinds:
 * payment term, invoice data, settlement amounts, reference copying and a barcode box. Edits land
 * in the header dataset, and headerFieldChanged then lets the PurchaseBill document recompute and
 * shows the amounts again. Passes that rewrite many lines switch the ready flag off, restore the
 * current row where needed, and switch the flag back on before CalcTotals. Field names, captions
 * and the copying itself come from virtual methods, so this code works only with a fully
 * constructed derived window.
 */
#include "trade/ui/PurchaseBillForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/AssignJE1Form.h"
#include "trade/ui/CX_CKDJForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using PromptCaption::kTip;

// Falls back to DJ when no purchase price rule is set, so a price always has a column to go into.
QString priceColumn() {
    return PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule;
}

} // namespace

// Builds header rows 3 to 5. The two labels and the two reference actions are created without text
// because the captions come from pure virtual methods, which cannot be called while the base part
// is being constructed; readSettings fills them in later.
TPurchaseBillForm::TPurchaseBillForm(std::unique_ptr<PurchaseBill> document, const QString& caption,
                                     QWidget* owner)
    : TBillForm(std::move(document), caption, owner) {
    QGridLayout* h = headerLayout();
    h->addWidget(new QLabel(QStringLiteral("期限(天)"), this), 3, 0, Qt::AlignRight);
    ComboBox_QX = new QComboBox(this);
    ComboBox_QX->setObjectName(QStringLiteral("ComboBox_QX"));
    ComboBox_QX->setEditable(true);
    ComboBox_QX->addItems({"30", "50", "100", "270", "360"});
    ComboBox_QX->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(ComboBox_QX, 3, 1);
    h->addWidget(new QLabel(QStringLiteral("票据类型"), this), 3, 2, Qt::AlignRight);
    ComboBox_PJLX = new QComboBox(this);
    ComboBox_PJLX->setObjectName(QStringLiteral("ComboBox_PJLX"));
    // A bill stores the position in this list as PJLX, not the text, so reordering the kinds
    // changes what stored bills show.
    ComboBox_PJLX->addItems(InvoiceKinds().split(QLatin1Char(',')));
    ComboBox_PJLX->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(ComboBox_PJLX, 3, 3);
    DBEdit_PJHM = addHeaderEdit(QStringLiteral("DBEdit_PJHM"), QStringLiteral("PJHM"),
                                QStringLiteral("票据号码"), 3, 4);
    // The totals show two decimals as the other amounts do ("187.20", not "187.2").
    DBEdit_ZHJ = addHeaderNumberEdit(QStringLiteral("DBEdit_ZHJ"), QStringLiteral("ZHJ"),
                                     QStringLiteral("总 合 计："), 4, 0);
    DBEdit_TJE = addHeaderNumberEdit(QStringLiteral("DBEdit_TJE"), QStringLiteral("TJE"),
                                     QStringLiteral("调减"), 4, 2);
    // The caption is passed empty for YJS and XJS because Label_Due and Label_PaidNow, placed
    // below, carry a text that depends on the kind of bill.
    DBEdit_YJS =
        addHeaderNumberEdit(QStringLiteral("DBEdit_YJS"), QStringLiteral("YJS"), QString(), 4, 4);
    DBEdit_XJS =
        addHeaderNumberEdit(QStringLiteral("DBEdit_XJS"), QStringLiteral("XJS"), QString(), 5, 0);
    Label_Due = new QLabel(this);
    h->addWidget(Label_Due, 4, 4, Qt::AlignRight | Qt::AlignVCenter);
    Label_PaidNow = new QLabel(this);
    h->addWidget(Label_PaidNow, 5, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Both boxes only display results: read-only keeps typing out, and NoFocus keeps the tab order
    // and mouse clicks from stopping there.
    for (QLineEdit* e : {DBEdit_ZHJ, DBEdit_YJS}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    btAssignJE = new QPushButton(QStringLiteral("结算金额分配(&F)"), this);
    btAssignJE->setObjectName(QStringLiteral("btAssignJE"));
    // Push buttons in a Qt dialog are auto-default, so Enter in an edit could press this one.
    // Enter has to stay with the barcode box.
    btAssignJE->setAutoDefault(false);
    // The button starts outside the tab order; settlementMethodChosen lets it in when the method
    // splits over several accounts.
    btAssignJE->setFocusPolicy(Qt::NoFocus);
    btAssignJE->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(btAssignJE, 5, 2);
    h->addWidget(new QLabel(QStringLiteral("商品条码："), this), 5, 3, Qt::AlignRight);
    Edit_Codebar = new QLineEdit(this);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    setBarcodeBox(Edit_Codebar);
    h->addWidget(Edit_Codebar, 5, 4);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    h->addWidget(CheckBox_Price, 5, 5);

    auto* references = new QMenu(this);
    PopupMenu1_First = references->addAction(QString());
    PopupMenu1_Second = references->addAction(QString());
    auto* refButton = new QToolButton(this);
    refButton->setObjectName(QStringLiteral("tbReference"));
    refButton->setText(QStringLiteral("参考[&K]"));
    refButton->setPopupMode(QToolButton::InstantPopup);
    refButton->setMenu(references);
    // Position 7 counts the widgets already placed in the tool row, so adding or removing one
    // before it shifts this button.
    toolRow()->insertWidget(7, refButton);

    // Stores the term while the user types or picks. Text equal to the stored value is not written
    // again, which ends the loop when billShown or headerFieldChanged sets the box from the field.
    connect(ComboBox_QX, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (isOpenUnaudited() && SQL_ZB().asString(termField()) != text)
            SQL_ZB().setValue(termField(), TFormDM::StrToIntOrZero(text));
    });
    connect(btAssignJE, &QPushButton::clicked, this,
            [this] { guarded([this] { btAssignJEClick(); }); });
    connect(CheckBox_Price, &QCheckBox::clicked, this,
            [this] { guarded([this] { CheckBox_PriceClick(); }); });
    connect(Edit_Codebar, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { Edit_CodebarKeyPress(); }); });
    connect(PopupMenu1_First, &QAction::triggered, this,
            [this] { guarded([this] { referenceClicked(0); }); });
    connect(PopupMenu1_Second, &QAction::triggered, this,
            [this] { guarded([this] { referenceClicked(1); }); });
    // Without the JETJ right the reduction is display only. The tag is cleared too, so the box no
    // longer counts as a header editor.
    if (TFormDM::DenyOther(nullptr, QStringLiteral("JETJ"), false)) {
        DBEdit_TJE->setReadOnly(true);
        DBEdit_TJE->setFocusPolicy(Qt::NoFocus);
        DBEdit_TJE->setProperty("Tag", ControlTag::None);
        DBEdit_TJE->setEnabled(false);
    }
    // Only the display is suppressed; both amounts are still computed and kept in the header.
    if (HideCost) {
        DBEdit_ZHJ->setVisible(false);
        DBEdit_YJS->setVisible(false);
    }
}

void TPurchaseBillForm::declareCommonColumns(DBGrid* grid) {
    DeclareProductColumns(grid, true, 4);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, true);
    grid->addColumn(QStringLiteral("YJ"), QStringLiteral("原价"), 60, true);
    grid->addColumn(QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 50, true);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 60, true);
    grid->addColumn(QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, true);
    grid->addColumn(QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 70, true);
    grid->addColumn(QStringLiteral("SE"), QStringLiteral("税额"), 60, true);
    grid->addColumn(QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true);
    // kindTotals finds this column by its field name to write the discount sum into the footer;
    // under another name the footer would silently stay empty.
    grid->addColumn(QStringLiteral("ZKJE"), QStringLiteral("折扣额"), 60, false);
}

QStringList TPurchaseBillForm::lineNumberFields() const {
    return TBillForm::lineNumberFields() << QStringLiteral("ZKJE");
}

QString TPurchaseBillForm::exportTitle() const {
    return CompanyName + windowTitle();
}

// The constructor accepts only a PurchaseBill, so the static_cast holds. The result is bound to a
// const reference, so dropping const from this gives read access only.
double TPurchaseBillForm::defaultDiscount() const {
    const BusinessDocument& doc = const_cast<TPurchaseBillForm*>(this)->document();
    return static_cast<const PurchaseBill&>(doc).wholeDiscount();
}

// ---- settings ---------------------------------------------------------------------------------

void TPurchaseBillForm::readSettings() {
    ComboBox_QX->setItemText(0, QStringLiteral("30"));
    // The last used invoice kind is remembered per settings section. A missing settings file or an
    // index outside the list gives the first kind: with four kinds, a stored 5 becomes 0.
    int kindIndex =
        IniDefault ? IniDefault->readInteger(settingsSection(), QStringLiteral("PJLX"), 0) : 0;
    if (kindIndex < 0 || kindIndex >= ComboBox_PJLX->count())
        kindIndex = 0;
    ComboBox_PJLX->setCurrentIndex(kindIndex);
    const Reference first = firstReference(), second = secondReference();
    PopupMenu1_First->setText(first.text);
    PopupMenu1_Second->setText(second.text);
    // The captions of the settlement boxes differ by kind.
    Label_Due->setText(dueCaption());
    Label_PaidNow->setText(paidNowCaption());
}

void TPurchaseBillForm::writeSettings() {
    if (IniDefault)
        IniDefault->writeInteger(settingsSection(), QStringLiteral("PJLX"),
                                 ComboBox_PJLX->currentIndex());
}

// Moves the header's values into the two boxes that are not bound to a field. PJLX is text, so
// empty or non-numeric content becomes 0, and a number past the end is held at the last kind: with
// four kinds, "7" selects index 3.
void TPurchaseBillForm::billShown() {
    const int kindIndex = SQL_ZB().asString(QStringLiteral("PJLX")).toInt();
    ComboBox_PJLX->setCurrentIndex(qBound(0, kindIndex, ComboBox_PJLX->count() - 1));
    ComboBox_QX->setCurrentText(SQL_ZB().asString(termField()));
}

// ---- header -----------------------------------------------------------------------------------

void TPurchaseBillForm::headerFieldChanged(const QString& field) {
    // The follow-ups below write header fields themselves; without the flag each such write could
    // start another round.
    if (busy_ || !isOpenUnaudited())
        return;
    const QString f = field.toUpper();
    busy_ = true;
    // The destructor clears the flag on each way out, including the early returns below and
    // exceptions. A flag left set would stop all later header changes from being followed up.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy_};
    if (f == QLatin1String("ZDZK")) {
        // Applying the discount rewrites the lines, so per-change reactions are held back and the
        // totals are computed once at the end.
        ready = false;
        bill().applyWholeDiscount();
        ready = true;
        CalcTotals();
    } else if (f == QLatin1String("XJS")) {
        // The amount is spread first, so that settleTotals works on the settlement as it stands
        // after the spread.
        bill().spreadPaidNow();
        bill().settleTotals();
    } else if (f == QLatin1String("ZHJ") || f == QLatin1String("TJE")) {
        bill().settleTotals();
    } else if (f == termField().toUpper()) {
        // The box is touched only when it differs, because setting the text of an editable box
        // moves the cursor to the end while the user may still be typing.
        const QString text = SQL_ZB().asString(termField());
        if (ComboBox_QX->currentText() != text)
            ComboBox_QX->setCurrentText(text);
        // A term changes no amount, so the number boxes need no refresh.
        return;
    } else {
        return;
    }
    showHeader();
}

// Completes the header rather than judging it: each path returns true. An audited bill is left
// untouched. For others the due date is the date in the picker plus the term, so a term of 30
// falls thirty days later.
bool TPurchaseBillForm::kindCheckHeader() {
    Dataset& h = SQL_ZB();
    if (document().isAudited())
        return true;
    const QDate due =
        DateTimePicker1->date().addDays(TFormDM::StrToIntOrZero(h.asString(termField())));
    h.setValue(dueDateField(), due);
    // A combo box without a selection has index -1, which is stored as 0, the first kind.
    h.setValue(QStringLiteral("PJLX"), QString::number(qMax(0, ComboBox_PJLX->currentIndex())));
    h.post();
    return true;
}

// The sum of line discounts comes from the document and is set as footer text. A grid without the
// ZKJE column skips that step, but the totals are settled and shown either way.
void TPurchaseBillForm::kindTotals() {
    const double discounts = bill().lineDiscounts();
    const int c = DBGridEh1->indexOfField(QStringLiteral("ZKJE"));
    if (c >= 0) {
        DBGridEh1->beginUpdate();
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, 2, false, discounts);
        DBGridEh1->endUpdate();
    }
    bill().settleTotals();
    showHeader();
}

// Expects methodList to stand on the chosen method, since both the rebuilt settlement lines and
// the multi-account test read its current row.
void TPurchaseBillForm::settlementMethodChosen() {
    bill().rebuildSettlementLines(methodList);
    const bool multi = methodList.asInteger(QStringLiteral("LX")) == kMultiAccountMethod;
    btAssignJE->setFocusPolicy(multi ? Qt::StrongFocus : Qt::NoFocus);
}

void TPurchaseBillForm::btAssignJEClick() {
    if (!document().isOpen())
        return;
    // The list is positioned again because other lookups, such as a short code typed in the
    // barcode box, move its current row. Unless the bill's method is found and is the
    // multi-account one, the click does nothing.
    if (!methodList.locate(QStringLiteral("BM"), SQL_ZB().asString(QStringLiteral("JSFSBM"))) ||
        methodList.asInteger(QStringLiteral("LX")) != kMultiAccountMethod)
        return;
    TFormAssignJE1 dialog(this, SQL_ZB(), SQL_JS(), methodList, kind());
    Prompt::instance().runModal(&dialog);
    // The amounts are shown again however the dialog was closed.
    showHeader();
    if (btOK->isEnabled())
        btOK->setFocus();
}

// ---- lines ------------------------------------------------------------------------------------

bool TPurchaseBillForm::lastPriceBoxChecked() const {
    return CheckBox_Price->isChecked();
}

// Passes the partner code already in the header through its setter again, so ticking and clearing
// the box both follow the path of choosing a supplier.
void TPurchaseBillForm::CheckBox_PriceClick() {
    if (isOpenUnaudited())
        SQL_ZBDWBMSetText(SQL_ZB().asString(QStringLiteral("DWBM")), false);
}

// Does nothing while the box is unticked or there are no lines. Lines without a product are
// skipped unedited, and the user's current row is restored before the totals are computed.
void TPurchaseBillForm::repriceByLastPrice(const std::function<double(const QString&)>& fallback) {
    Dataset& line = SQL_MX();
    if (!CheckBox_Price->isChecked() || line.isEmpty())
        return;
    const int current = line.recNo();
    ready = false;
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        const QString product = line.asString(QStringLiteral("SPBM"));
        if (product.isEmpty())
            continue;
        line.edit();
        bool recompute = true;
        // With a last price above zero, the row is recalculated as after a change of quantity.
        // Otherwise the whole-bill discount and the fallback price are written first, because
        // CalcRowByPriceRule derives the rest of the row from them.
        if (LastSupplierPrice() > 0) {
            TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, recompute, true);
        } else {
            line.setValue(QStringLiteral("ZK"), bill().wholeDiscount());
            line.setValue(priceColumn(), fallback(product));
            TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line, 0, bill().wholeDiscount(),
                                        DefaultTaxRate);
        }
        line.post();
    }
    line.setRecNo(current);
    ready = true;
    CalcTotals();
}

// One box takes four kinds of input, tested in a fixed order: quantity, price, settlement method,
// product. Text accepted by an earlier test is never looked up as a product. Enter on an empty box
// moves to the next control.
void TPurchaseBillForm::Edit_CodebarKeyPress() {
    const QString text = Edit_Codebar->text().trimmed();
    if (text.isEmpty()) {
        focusNextChild();
        return;
    }
    Edit_Codebar->clear();
    if (!isOpenUnaudited())
        return;
    Dataset& line = SQL_MX();
    if (TFormDM::IsPlusNumber(text)) {
        // The leading plus sign is cut off: "+5" sets the quantity of the current line to 5. On an
        // empty bill the input is dropped.
        if (!line.isEmpty())
            line.setValue(QStringLiteral("SL"), text.mid(1).toDouble());
    } else if (TFormDM::IsDecimalText(text)) {
        if (!line.isEmpty())
            line.setValue(QStringLiteral("DJ"), text.toDouble());
    } else if (TFormDM::LocateShortCode(text, methodList)) {
        // LocateShortCode has left methodList on the matching row, whose BM selects the entry; the
        // handler is then called explicitly to carry out the change.
        DBLookupComboboxEh_JSFS->setCurrentIndex(
            DBLookupComboboxEh_JSFS->findData(methodList.value(QStringLiteral("BM"))));
        DBLookupComboboxEh_JSFSKeyValueChanged();
    } else {
        EnterProduct(text, 3);
    }
}

// The box opens with the present discount. Cancelling changes nothing, and the document, not this
// window, interprets the typed text.
void TPurchaseBillForm::AskWholeDiscount() {
    if (!isOpenUnaudited())
        return;
    QString value = TFormDM::FormatNumber(0, 2, true, bill().wholeDiscount());
    if (!DMWindows::InputQuery(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), 0,
                               value))
        return;
    bill().setWholeDiscountText(value);
}

bool TPurchaseBillForm::kindHotKey(int action) {
    // focusJump gives no value when the action is not in its table; only then is 409 considered.
    // Otherwise its own answer is passed on.
    if (const std::optional<bool> jumped = focusJump(action, {{182, ComboBox_QX},
                                                              {191, ComboBox_PJLX},
                                                              {192, DBEdit_PJHM},
                                                              {301, Edit_Codebar},
                                                              {311, DBEdit_TJE},
                                                              {321, DBEdit_XJS}}))
        return *jumped;
    if (action != 409)
        return false;
    AskWholeDiscount();
    return true;
}

// ---- audit ------------------------------------------------------------------------------------

void TPurchaseBillForm::btOKClick() {
    PostBill(AuditStep::Audit);
}

void TPurchaseBillForm::btNotOKClick() {
    PostBill(AuditStep::Unaudit);
}

void TPurchaseBillForm::kindAuditStateChanged(bool audited) {
    const bool open = document().isOpen() && !audited;
    PopupMenu1_First->setEnabled(open);
    PopupMenu1_Second->setEnabled(open);
    ComboBox_QX->setEnabled(open);
    ComboBox_PJLX->setEnabled(open);
    // Stays enabled on an audited bill, matching btAssignJEClick, which asks only for an open
    // document.
    btAssignJE->setEnabled(document().isOpen());
}

// ---- references -------------------------------------------------------------------------------

QString TPurchaseBillForm::pickReference(const Reference& ref) {
    // Lists bills of the current store, narrowed to the header's partner only if the reference
    // asks for it. Any result but 1 counts as cancelled and gives an empty number.
    TFormCX_CKDJ picker(this, storeCode(),
                        ref.withPartner ? SQL_ZB().asString(QStringLiteral("DWBM")) : QString(),
                        ref.table, ref.caption, CX_CKDJColumns(ref.table), 0);
    if (Prompt::instance().runModal(&picker) != 1)
        return {};
    return picker.chosenNumber();
}

void TPurchaseBillForm::referenceClicked(int which) {
    if (!isOpenUnaudited())
        return;
    // CheckFilled returns true when the value is missing, so this branch is the refusal.
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    const QString number = pickReference(which == 0 ? firstReference() : secondReference());
    // Called even after a cancelled picker, so an implementation of copyReference has to cope with
    // an empty number.
    copyReference(which, number);
}

// Reuses a blank current line, so copying into a new bill leaves no empty first row. The line is
// left in edit state for the caller to fill and post.
void TPurchaseBillForm::nextCopyLine() {
    Dataset& line = SQL_MX();
    if (line.isEmpty() || !line.asString(QStringLiteral("SPBM")).isEmpty())
        line.append();
    line.edit();
}
