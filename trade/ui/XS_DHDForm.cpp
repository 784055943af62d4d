/*
 * Runs the sales order window: customer, sales type, advance payment, lines and a side list of the
 * customer's past sales of the current product. Choosing a customer or a type goes through one
 * path that refreshes header, store, partner row and price kind before it reprices the lines,
 * since each step reads what the one before it set. Header edits of the advance and the whole-bill
 * discount pass through a guarded handler. An unaudited order can copy another order, and an
 * audited one can open its replenishment bill.
 */
#include "trade/ui/XS_DHDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillDialog.h"
#include "trade/ui/XS_BHDForm.h"
#include "trade/ui/XS_XSDForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both readSettings and writeSettings use this section, so the remembered type is found again only
// while they share it.
const QString kSection = QStringLiteral("XDD");

} // namespace

TFormXS_DHD::TFormXS_DHD(QWidget* owner)
    : TSalesBillForm(std::make_unique<SalesOrder>(TFormDM::Instance().MainConnection),
                     QStringLiteral("销售订货单"), owner),
      SQL_XSJL(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormXS_DHD"));
    QGridLayout* h = headerLayout();
    h->addWidget(new QLabel(QStringLiteral("销售类型"), this), 3, 0, Qt::AlignRight);
    DBComboBox_LX = new QComboBox(this);
    DBComboBox_LX->setObjectName(QStringLiteral("DBComboBox_LX"));
    DBComboBox_LX->addItems({QStringLiteral("零售"), QStringLiteral("批发")});
    DBComboBox_LX->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(DBComboBox_LX, 3, 1);
    DBEdit_YJS = addHeaderNumberEdit(QStringLiteral("DBEdit_YJS"), QStringLiteral("YJS"),
                                     QStringLiteral("预收"), 3, 2);
    btGenerate = new QPushButton(QStringLiteral("生成补货单(&B)"), this);
    btGenerate->setObjectName(QStringLiteral("btGenerate"));
    btGenerate->setAutoDefault(false);
    h->addWidget(btGenerate, 3, 5);
    tbCK = new QPushButton(QStringLiteral("参考[&K]"), this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    toolRow()->insertWidget(7, tbCK);

    auto* panel = new QVBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("销售记录"), this));
    DBGridEh2 = new DBGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataset(&SQL_XSJL);
    DBGridEh2->beginUpdate();
    const std::pair<const char*, const char*> columns[] = {
        {"RQ", "日期"}, {"ID", "单据编号"}, {"SL", "数量"},      {"DJ", "单价"}, {"JE", "金额"},
        {"SE", "税额"}, {"HJ", "价税合计"}, {"JBRMC", "经办人"}, {"BZ", "备注"}};
    // Field names are plain ASCII, so Latin-1 will do; the Chinese titles are narrow literals and
    // must be decoded as UTF-8.
    for (const auto& [field, title] : columns)
        DBGridEh2->addColumn(QLatin1String(field), QString::fromUtf8(title), 70);
    DBGridEh2->endUpdate();
    panel->addWidget(DBGridEh2, 1);
    auto* side = new QWidget(this);
    side->setLayout(panel);
    side->setMinimumWidth(300);
    sideRow()->addWidget(side);

    // activated fires only on the user's choice, so setCurrentText in readSettings does not set
    // off a repricing.
    connect(DBComboBox_LX, &QComboBox::activated, this,
            [this] { guarded([this] { SQL_ZBLXChange(); }); });
    connect(tbCK, &QPushButton::clicked, this, [this] { guarded([this] { tbCKClick(); }); });
    connect(btGenerate, &QPushButton::clicked, this,
            [this] { guarded([this] { btGenerateClick(); }); });
    resize(1200, 680);
}

TFormXS_DHD::~TFormXS_DHD() = default;

void TFormXS_DHD::declareLineColumns(DBGrid* grid) {
    DeclareSalesLineColumns(grid, false);
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("DJ_LSJ"), QStringLiteral("零售价"), 60, false);
    grid->addColumn(QStringLiteral("DJ_ZDJ"), QStringLiteral("最低价"), 60, false);
    grid->addColumn(QStringLiteral("KCSL"), QStringLiteral("库存数量"), 60, false);
    grid->endUpdate();
}

// Builds on the list of TBillForm directly, passing over the override in TSalesBillForm.
QStringList TFormXS_DHD::lineNumberFields() const {
    return TBillForm::lineNumberFields() +
           QStringList{QStringLiteral("DJ_LSJ"), QStringLiteral("DJ_ZDJ"), QStringLiteral("KCSL")};
}

QList<QPair<QString, QString>> TFormXS_DHD::partnerBalanceFields() const {
    return {{QStringLiteral("YUSYE"), QStringLiteral("预收")},
            {QStringLiteral("YINSYE"), QStringLiteral("应收")},
            {QStringLiteral("YINFYE"), QStringLiteral("应付")}};
}

// ---- settings and defaults --------------------------------------------------------------------

void TFormXS_DHD::readSettings() {
    // Without the CanUsePFJ right the type is forced to 零售 and the box locked, even if 批发 was
    // remembered. An empty or absent setting also gives 零售.
    const bool wholesale = !TFormDM::DenyOther(nullptr, QStringLiteral("CanUsePFJ"), false);
    QString type = IniDefault ? IniDefault->readString(kSection, QStringLiteral("LX")) : QString();
    if (type.isEmpty() || !wholesale)
        type = QStringLiteral("零售");
    order().salesType = type;
    DBComboBox_LX->setCurrentText(type);
    DBComboBox_LX->setEnabled(wholesale);
}

void TFormXS_DHD::writeSettings() {
    if (IniDefault)
        IniDefault->writeString(kSection, QStringLiteral("LX"), order().salesType);
}

// Clears the store so that the previous bill's does not carry over; choosing a customer sets it
// again from the department.
void TFormXS_DHD::newBillShown() {
    order().storeCode.clear();
    mirrorMethod();
}

// locate puts methodList on the header's method, the row the document is then handed along with
// the advance. A method that is not in the list leaves the settlement as it is.
void TFormXS_DHD::mirrorMethod() {
    SalesOrder& o = order();
    if (methodList.locate(QStringLiteral("BM"), o.SQL_ZB.asString(QStringLiteral("JSFSBM"))))
        o.mirrorSettlementMethod(methodList, o.SQL_ZB.asFloat(QStringLiteral("YJS")));
}

// Rebuilds what the document keeps outside the header row: store, price kind and discount. An
// empty ZDZK leaves the discount untouched instead of reading it as 0.
void TFormXS_DHD::billShown() {
    SalesOrder& o = order();
    o.storeCode = StoreOfDepartment(o.connection(), o.SQL_ZB.asString(QStringLiteral("BMBM")));
    o.applyPriceKind(partnerRow);
    if (!o.SQL_ZB.isNull(QStringLiteral("ZDZK")))
        o.discount = o.SQL_ZB.asFloat(QStringLiteral("ZDZK"));
    // Only an open bill without settlement rows gets one mirrored; stored rows and audited bills
    // stay as they are.
    if (!o.isAudited() && o.SQL_JS.isEmpty())
        mirrorMethod();
    DBEdit_SPBMChange();
}

// The two buttons exclude each other: a replenishment bill needs an audited order, while copying a
// reference changes the lines and so needs an unaudited one.
void TFormXS_DHD::kindAuditStateChanged(bool audited) {
    btGenerate->setEnabled(audited);
    tbCK->setEnabled(order().isOpen() && !audited);
}

// ---- customer and prices ----------------------------------------------------------------------

void TFormXS_DHD::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    SalesOrder& o = order();
    if (text.isEmpty() || !o.isOpen())
        return;
    o.discount = 100;
    Dataset rows(&o.connection());
    // False stops only a program-set code that finds nothing. A refused typed text carries on with
    // empty rows, so the steps below also run for no customer.
    if (!lookupCustomer(rows, text, typed))
        return;
    takeCustomerHeader(rows);
    // Must follow takeCustomerHeader, which may have changed the department the store is derived
    // from.
    o.storeCode = StoreOfDepartment(o.connection(), o.SQL_ZB.asString(QStringLiteral("BMBM")));
    openCustomerRow(rows);
    // Reads the partner row opened just above, and must come before the repricing, which depends
    // on the price kind.
    o.applyPriceKind(partnerRow);
    DBEdit_SPBMChange();
    // Every line takes the customer's prices; its discount stays.
    repriceEachLine([&o] { o.priceCurrentLine(true); });
    // Totals are taken once, after the last line has its new price.
    CalcTotals();
    showHeader();
}

// Reuses the customer path with the customer already set, so the new type reaches the price kind
// and the lines. The type has to be stored first, and with no customer yet that path returns at
// once.
void TFormXS_DHD::SQL_ZBLXChange() {
    if (!isOpenUnaudited())
        return;
    order().salesType = DBComboBox_LX->currentText();
    order().SQL_ZB.setValue(QStringLiteral("LX"), order().salesType);
    SQL_ZBDWBMSetText(order().SQL_ZB.asString(QStringLiteral("DWBM")), false);
}

bool TFormXS_DHD::EnterProduct(const QString& code, int mode) {
    return enterSalesProduct(order(), code, mode);
}

// Reloads the sales record for the header's customer and the current line's product. Without an
// open bill or a line it passes empty codes, so the list does not keep showing the previous
// product.
void TFormXS_DHD::DBEdit_SPBMChange() {
    const bool open = order().isOpen() && SQL_MX().isOpen() && !SQL_MX().isEmpty();
    SalesOrder::openSalesRecord(
        SQL_XSJL, order().isOpen() ? SQL_ZB().asString(QStringLiteral("DWBM")) : QString(),
        open ? SQL_MX().asString(QStringLiteral("SPBM")) : QString());
}

// ---- header -----------------------------------------------------------------------------------

void TFormXS_DHD::headerFieldChanged(const QString& field) {
    SalesOrder& o = order();
    // filling_ blocks re-entry: the branches below may write header fields themselves, and each
    // such write would otherwise land here again.
    if (filling_ || !o.isOpen() || o.isAudited())
        return;
    filling_ = true;
    const QString f = field.toUpper();
    if (f == QLatin1String("YJS")) {
        o.advanceChanged();
    } else if (f == QLatin1String("ZDZK")) {
        // The document's discount is updated before the lines, so both hold the same value when
        // the totals are taken.
        o.discount = o.SQL_ZB.asFloat(QStringLiteral("ZDZK"));
        applyWholeBillDiscount(o.discount);
        CalcTotals();
    }
    filling_ = false;
}

void TFormXS_DHD::settlementMethodChosen() {
    order().mirrorSettlementMethod(methodList, order().SQL_ZB.asFloat(QStringLiteral("YJS")));
}

bool TFormXS_DHD::kindCheckHeader() {
    // accepted shows the refusal itself; what remains is to put the user back in the advance box
    // and stop.
    if (!accepted(order().checkAdvance())) {
        DBEdit_YJS->setFocus();
        return false;
    }
    return true;
}

// True means the key was used up here.
bool TFormXS_DHD::kindHotKey(int action) {
    switch (action) {
    case 171:
        DBComboBox_LX->setFocus();
        return true;
    case 316:
        DBEdit_YJS->setFocus();
        return true;
    case 409:
        // The result can be ignored: the answer goes into the header's ZDZK, and
        // headerFieldChanged is where that field is spread over the lines.
        askWholeBillDiscount();
        return true;
    default:
        return false;
    }
}

// ---- other bills ------------------------------------------------------------------------------

void TFormXS_DHD::tbCKClick() {
    // An empty number stands for a refused or cancelled pick and leaves the bill unchanged.
    const QString number = pickReference(QStringLiteral("XDD_ZB"), QStringLiteral("销售订货单"),
                                         SQL_ZB().asString(QStringLiteral("DWBM")));
    if (number.isEmpty())
        return;
    SalesOrder& o = order();
    // The store is set before the copy so that the copied lines are handled for this bill's
    // department, not for an earlier one.
    o.storeCode = StoreOfDepartment(o.connection(), o.SQL_ZB.asString(QStringLiteral("BMBM")));
    // ready is down while the lines are filled in, so the totals and the changed mark follow once
    // afterwards.
    ready = false;
    o.copyFromOrder(number);
    ready = true;
    CalcTotals();
    changed();
}

void TFormXS_DHD::btGenerateClick() {
    SalesOrder& o = order();
    if (!o.isAudited())
        return;
    // Exactly one of the two arguments is filled. If the order already has bill B7, the call gets
    // "B7" and no order and reopens that bill; if it has none, the call gets an empty number and
    // the order, and a new bill is generated. This keeps a second click from generating the lines
    // again once the first bill is saved.
    const QString made = SalesOrder::replenishmentOf(o.connection(), o.billNo());
    std::unique_ptr<BillDialog> dialog(
        TFormXS_BHD::CreateWithOrder(this, made, made.isEmpty() ? o.billNo() : QString()));
    // The dialog is the caller's to free, so the unique_ptr destroys it when the modal run is
    // over.
    Prompt::instance().runModal(dialog.get());
}
