/*
 * Runs the sales return window: what the user types, picks or copies goes into a SalesReturn,
 * which works out prices, totals and settlement, and the window shows the result. A new customer
 * replaces the header data and reprices the lines. Changes to the total, the reduction or the
 * amount paid now come back through headerFieldChanged. While the document writes such fields
 * itself, filling_ is set, so that these writes do not start another calculation.
 */
#include "trade/ui/XS_THDForm.h"

#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/XS_XSDForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using PromptCaption::kTip;

void warn(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

} // namespace

TFormXS_THD::TFormXS_THD(QWidget* owner)
    : TFormXS_THD(std::make_unique<SalesReturn>(TFormDM::Instance().MainConnection),
                  QStringLiteral("销售退货单"), owner) {
    setObjectName(QStringLiteral("FormXS_THD"));
}

// Builds the controls for whichever return document it is given. The object name is left to the
// calling constructor, which sets its own once this one has run.
TFormXS_THD::TFormXS_THD(std::unique_ptr<SalesReturn> document, const QString& caption,
                         QWidget* owner)
    : TSalesBillForm(std::move(document), caption, owner) {
    DBEdit_FKQX = addHeaderIntegerEdit(QStringLiteral("DBEdit_FKQX"), QStringLiteral("FKQX"),
                                       QStringLiteral("付款期限"), 3, 0);
    DBEdit_TJE = addHeaderNumberEdit(QStringLiteral("DBEdit_TJE"), QStringLiteral("TJE"),
                                     QStringLiteral("调减"), 3, 2);
    DBEdit_XJS = addHeaderNumberEdit(QStringLiteral("DBEdit_XJS"), QStringLiteral("XJS"),
                                     QStringLiteral("本次现付"), 3, 4);
    headerLayout()->addWidget(new QLabel(QStringLiteral("条码"), this), 4, 0,
                              Qt::AlignRight | Qt::AlignVCenter);
    addBarcodeBox(4, 1);
    tbCK = new QPushButton(QStringLiteral("参考[&K]"), this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbXF = new QPushButton(QStringLiteral("消费[&X]"), this);
    tbXF->setObjectName(QStringLiteral("tbXF"));
    toolRow()->insertWidget(7, tbCK);
    toolRow()->insertWidget(8, tbXF);
    connect(tbCK, &QPushButton::clicked, this, [this] { guarded([this] { tbCKClick(); }); });
    connect(tbXF, &QPushButton::clicked, this, [this] { guarded([this] { tbXFClick(); }); });
    resize(1200, 680);
}

TFormXS_THD::~TFormXS_THD() = default;

void TFormXS_THD::declareLineColumns(DBGrid* grid) {
    DeclareSalesLineColumns(grid, false);
}

QList<QPair<QString, QString>> TFormXS_THD::partnerBalanceFields() const {
    return {{QStringLiteral("YUSYE"), QStringLiteral("预收余额")},
            {QStringLiteral("YINSYE"), QStringLiteral("应收余额")},
            {QStringLiteral("YINFYE"), QStringLiteral("应付余额")}};
}

void TFormXS_THD::settlementMethodChosen() {
    bill().rebuildSettlementLines(methodList, bill().SQL_ZB.asString(QStringLiteral("JSFSBM")));
}

void TFormXS_THD::newBillShown() {
    bill().cardNumber.clear();
    bill().SQL_ZB.setValue(QStringLiteral("LX"), bill().salesType);
}

// Restores what the window keeps beside the bill: the store of its department, the customer's row
// and the discount. ZDZK is read after applyPartner, so the discount stored in the bill has the
// last word.
void TFormXS_THD::billShown() {
    SalesReturn& b = bill();
    b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
    partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                    {b.SQL_ZB.value(QStringLiteral("DWBM"))});
    b.applyPartner(partnerRow);
    if (!b.SQL_ZB.isNull(QStringLiteral("ZDZK")))
        b.discount = b.SQL_ZB.asFloat(QStringLiteral("ZDZK"));
    // An unaudited bill without settlement lines gets them from its header's method; an audited
    // one stays as stored.
    if (!b.isAudited() && b.SQL_JS.isEmpty())
        settlementMethodChosen();
}

// ---- customer ---------------------------------------------------------------------------------

void TFormXS_THD::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    SalesReturn& b = bill();
    if (text.isEmpty() || !b.isOpen())
        return;
    // The former customer's discount and card are dropped before the new customer is looked up.
    b.discount = 100;
    b.cardNumber.clear();
    Dataset rows(&b.connection());
    if (!lookupCustomer(rows, text, typed))
        return;
    takePartner(rows);
    // Every line follows the new customer's prices.
    repriceEachLine([&b] { b.priceCurrentLine(true); });
    CalcTotals();
    showHeader();
}

// The order matters: the department is read from the header only after takeCustomerHeader, which
// may have changed it, and applyPartner needs the row that openCustomerRow has just opened.
void TFormXS_THD::takePartner(const Dataset& rows) {
    SalesReturn& b = bill();
    Dataset& h = b.SQL_ZB;
    takeCustomerHeader(rows);
    // The term starts again at 30 for a newly taken customer, whatever it was before; the user can
    // still change it in DBEdit_FKQX.
    h.setValue(QStringLiteral("FKQX"), 30);
    b.storeCode = StoreOfDepartment(b.connection(), h.asString(QStringLiteral("BMBM")));
    openCustomerRow(rows);
    b.applyPartner(partnerRow);
}

// ---- lines ------------------------------------------------------------------------------------

bool TFormXS_THD::EnterProduct(const QString& code, int mode) {
    return enterSalesProduct(bill(), code, mode);
}

void TFormXS_THD::CalcTotals() {
    SalesReturn& b = bill();
    if (!b.isOpen() || !b.SQL_MX.isOpen() || filling_)
        return;
    // filling_ turns away both headerFieldChanged and a nested call of this method while the
    // document writes its totals. ready goes back to its former value and not simply to true,
    // because the caller may have cleared it. Both are restored before the base class shows the
    // totals.
    filling_ = true;
    const bool wasReady = ready;
    ready = false;
    b.calcTotals();
    ready = wasReady;
    filling_ = false;
    TSalesBillForm::CalcTotals();
    showReduction(DBEdit_TJE);
}

void TFormXS_THD::headerFieldChanged(const QString& field) {
    SalesReturn& b = bill();
    if (filling_ || !b.isOpen() || b.isAudited())
        return;
    const QString f = field.toUpper();
    // The document may answer by writing other header fields, which would come back here if
    // filling_ were not set.
    filling_ = true;
    if (f == QLatin1String("ZHJ") || f == QLatin1String("TJE"))
        b.dueChanged();
    else if (f == QLatin1String("XJS"))
        b.paidNowChanged();
    filling_ = false;
}

bool TFormXS_THD::kindHotKey(int action) {
    // The focus keys come first, and an answer from focusJump is final even when it is false. For
    // 409 on a closed or audited bill the key is reported as not handled.
    if (const std::optional<bool> jumped = focusJump(
            action,
            {{182, DBEdit_FKQX}, {301, Edit_Codebar}, {311, DBEdit_TJE}, {321, DBEdit_XJS}}))
        return *jumped;
    if (action != 409 || !isOpenUnaudited())
        return false;
    // The header is shown again only if the discount went through, but the key counts as handled
    // either way.
    if (askWholeBillDiscount())
        showHeader();
    return true;
}

// ---- save and audit ---------------------------------------------------------------------------

bool TFormXS_THD::kindCheckHeader() {
    Dataset& h = bill().SQL_ZB;
    // The last day of payment is the bill's date plus the term in days: 30 days from 1 March give
    // 31 March. It is worked out here, so a later change of date or term is included.
    h.setValue(QStringLiteral("FKQZ"), DateTimePicker1->date()
                                           .addDays(h.asInteger(QStringLiteral("FKQX")))
                                           .toString(QStringLiteral("yyyy-MM-dd")));
    if (h.isNull(QStringLiteral("PJLX")))
        h.setValue(QStringLiteral("PJLX"), QStringLiteral("0"));
    return true;
}

bool TFormXS_THD::settlementChecked() {
    // The check must see the totals of the lines as they are now, so they are calculated first.
    CalcTotals();
    return accepted(bill().checkSettlement());
}

bool TFormXS_THD::kindAuditChecks() {
    const SalesReturn::CardCheck card = bill().checkMemberCard();
    return memberCardPassed(card.refusal, card.checked, card.passwordDigest);
}

// ---- other windows ----------------------------------------------------------------------------

void TFormXS_THD::tbCKClick() {
    const QString number = pickReference(QStringLiteral("XSD_ZB"), QStringLiteral("销售出库单"),
                                         bill().SQL_ZB.asString(QStringLiteral("DWBM")));
    // An empty number means that no sale was picked, and the return stays unchanged.
    if (!number.isEmpty())
        copySale(number);
}

void TFormXS_THD::copySale(const QString& saleNo) {
    SalesReturn& b = bill();
    // The customer comes from the sale and not from the return's header. Its row is opened and
    // tested before copyFromSale, so a missing customer ends the copy before a line has changed.
    const QVariant customer =
        b.connection().scalar(QStringLiteral("select DWBM from XSD_ZB where ID=?"), {saleNo});
    partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"), {customer});
    if (partnerRow.isEmpty()) {
        warn(this, QStringLiteral("参考单据中的客户不存在！"));
        return;
    }
    // ready is off while the lines come in, and one CalcTotals follows for all of them.
    // Department, balances and partner are set before it, so the totals are worked out for the
    // copied customer.
    ready = false;
    b.copyFromSale(saleNo);
    ready = true;
    deptSelected(b.SQL_ZB.asString(QStringLiteral("BMBM")));
    ShowPartnerBalances();
    b.applyPartner(partnerRow);
    CalcTotals();
    changed();
    showHeader();
}
