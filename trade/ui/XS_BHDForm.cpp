/*
 * Runs the replenishment bill as a modal dialog over its document. The static factory takes a bill
 * number or a sales order, fetches the order's department and a fresh number where needed, and
 * opens that number through the number box. A new bill then gets its department and handler, and
 * its lines if an order is waiting. The order number is kept in the window until that step, so it
 * has to be set before the number is opened.
 */
#include "trade/ui/XS_BHDForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "trade/ui/BillDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormXS_BHD::TFormXS_BHD(QWidget* owner)
    : TSalesBillForm(std::make_unique<ReplenishmentBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("销售补货单"), owner) {
    setObjectName(QStringLiteral("FormXS_BHD"));
    headerLayout()->addWidget(new QLabel(QStringLiteral("条码"), this), 2, 0, Qt::AlignRight);
    addBarcodeBox(2, 1);
    // Nothing is settled or booked on a replenishment bill.
    btJSLC->hide();
    btDYPZ->hide();
    // Follows confirmed edits only; editingFinished does not fire while the user is still typing.
    connect(Edit_ID, &QLineEdit::editingFinished, this,
            [this] { lastNumber_ = Edit_ID->text().trimmed(); });
    resize(900, 560);
}

TFormXS_BHD::~TFormXS_BHD() = default;

BillDialog* TFormXS_BHD::CreateWithOrder(QWidget* owner, const QString& billNo,
                                         const QString& orderNo) {
    auto* form = new TFormXS_BHD;
    form->orderNo_ = orderNo;
    auto* dialog = new BillDialog(owner, form);
    // With neither a number nor an order, nothing is opened and the dialog comes back without a
    // bill.
    form->guarded([&] {
        QString number = billNo;
        if (!orderNo.isEmpty()) {
            // An order that does not exist leaves the department empty.
            form->orderDept_ =
                form->bill()
                    .connection()
                    .scalar(QStringLiteral("select BMBM from XDD_ZB where ID=?"), {orderNo})
                    .toString();
            // A number is drawn only when the caller gave none; a given one is kept even with an
            // order.
            if (number.isEmpty())
                number = TFormDM::NextBillNo(QStringLiteral("BHD"));
        }
        if (!number.isEmpty())
            form->openNumber(number);
    });
    return dialog;
}

// lastNumber_ is set by hand because setText does not emit editingFinished, so the constructor's
// connection would miss it.
void TFormXS_BHD::openNumber(const QString& number) {
    lastNumber_ = number;
    Edit_ID->setText(number);
    guarded([this] { Edit_IDExit(); });
}

void TFormXS_BHD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, true);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("零售价"), 60, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 70, true);
    grid->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 120, true);
    grid->endUpdate();
}

QStringList TFormXS_BHD::lineNumberFields() const {
    return {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE")};
}

// With DJ 2.50, a new SL of 4 makes JE 10.00. Typing 9.90 into JE then leaves by the early return
// and stands until SL or DJ changes again. ready is down while the document writes the line.
void TFormXS_BHD::recalcRow(const QString& field) {
    // JE = DJ x SL; a typed JE is kept as typed.
    if (field != QLatin1String("SL") && field != QLatin1String("DJ"))
        return;
    ready = false;
    bill().lineChanged();
    ready = true;
}

// The department goes in first because deptSelected reads it back from the header, and the lines
// come last, onto a finished header. Clearing orderNo_ makes a second new bill in this window
// start with the user's department and no generated lines.
void TFormXS_BHD::newBillShown() {
    ReplenishmentBill& b = bill();
    lastNumber_ = b.billNo();
    Dataset& h = b.SQL_ZB;
    const bool fromOrder = !orderNo_.isEmpty();
    h.setValue(QStringLiteral("BMBM"), fromOrder ? orderDept_ : UserDept);
    deptSelected(h.asString(QStringLiteral("BMBM")));
    h.setValue(QStringLiteral("JBRBM"), UserCode);
    DBLookupComboboxEh_JBRKeyValueChanged();
    if (fromOrder) {
        ready = false;
        b.generateFromOrder(orderNo_);
        ready = true;
        // Generated once per window.
        orderNo_.clear();
    }
}

void TFormXS_BHD::billShown() {
    lastNumber_ = bill().billNo();
    bill().storeCode = storeCode();
}

// The store is taken again for each product because the department may have changed since the bill
// was shown.
bool TFormXS_BHD::EnterProduct(const QString& code, int mode) {
    bill().storeCode = storeCode();
    return enterSalesProduct(bill(), code, mode);
}

// False leaves the key to the caller; only 301 is taken here.
bool TFormXS_BHD::kindHotKey(int action) {
    if (action != 301)
        return false;
    Edit_Codebar->setFocus();
    return true;
}

double TFormXS_BHD::printAmount() const {
    return document().SQL_ZB.asFloat(QStringLiteral("ZJE"));
}

QString TFormXS_BHD::exportTitle() const {
    return CompanyName + windowTitle();
}
