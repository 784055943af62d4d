/*
 * Runs the sales bill window: it puts what the user picks or types into a SalesBill, lets that
 * calculate, and shows the result in the header, the grid footers and the settlement label.
 * Choosing a customer is the central path; it sets the store and price kind, may switch the
 * settlement method, and reprices the lines. Two flags keep the parts from calling each other
 * back: filling_ while header amounts are written, and ready, which is off while many lines
 * change. The checks before saving and auditing, the hot keys and the side dialogs build on these
 * same steps.
 */
#include "trade/ui/XS_XSDForm.h"

#include "masterdata/ui/Kc006Form.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/document/SaleNotice.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/BillDialog.h"
#include "trade/ui/XS_BHDForm.h"
#include "trade/ui/XS_QDYHForm.h"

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

const QString kSection = QStringLiteral("XSD");
using PromptCaption::kTip;

// One check serves the windows of this class. It is empty until setOverdueCheck runs, and an empty
// check lets the customer through.
TFormXS_XSD::OverdueCheck& overdueCheck() {
    static TFormXS_XSD::OverdueCheck check;
    return check;
}

void warn(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

} // namespace

void TFormXS_XSD::setOverdueCheck(OverdueCheck check) {
    overdueCheck() = std::move(check);
}

TFormXS_XSD::TFormXS_XSD(QWidget* owner)
    : TFormXS_XSD(std::make_unique<SalesBill>(TFormDM::Instance().MainConnection),
                  QStringLiteral("销售出库单"), owner) {}

// Builds the window over whichever SalesBill it is given. The document moves into the base class,
// so from here on it is reached through bill().
TFormXS_XSD::TFormXS_XSD(std::unique_ptr<SalesBill> sales, const QString& caption, QWidget* owner)
    : TSalesBillForm(std::move(sales), caption, owner) {
    setObjectName(QStringLiteral("FormXS_XSD"));
    QGridLayout* h = headerLayout();
    h->addWidget(new QLabel(QStringLiteral("销售类型"), this), 3, 0, Qt::AlignRight);
    DBComboBox_LX = new QComboBox(this);
    DBComboBox_LX->setObjectName(QStringLiteral("DBComboBox_LX"));
    DBComboBox_LX->addItems({QStringLiteral("零售"), QStringLiteral("批发")});
    DBComboBox_LX->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(DBComboBox_LX, 3, 1);
    DBEdit_SKQX = addHeaderEdit(QStringLiteral("DBEdit_SKQX"), QStringLiteral("SKQX"),
                                QStringLiteral("收款期限"), 3, 2);
    h->addWidget(new QLabel(QStringLiteral("发票类型"), this), 3, 4, Qt::AlignRight);
    ComboBox_PJLX = new QComboBox(this);
    ComboBox_PJLX->setObjectName(QStringLiteral("ComboBox_PJLX"));
    // The position in this list is the stored invoice kind: the third entry is saved in PJLX as
    // "2". Another order in InvoiceKinds() would change what saved bills show.
    ComboBox_PJLX->addItems(InvoiceKinds().split(QLatin1Char(',')));
    ComboBox_PJLX->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(ComboBox_PJLX, 3, 5);
    DBEdit_PJHM = addHeaderEdit(QStringLiteral("DBEdit_PJHM"), QStringLiteral("PJHM"),
                                QStringLiteral("发票号码"), 4, 0);
    DBEdit_TJE = addHeaderNumberEdit(QStringLiteral("DBEdit_TJE"), QStringLiteral("TJE"),
                                     QStringLiteral("调减"), 4, 2);
    h->addWidget(new QLabel(QStringLiteral("收款"), this), 4, 4, Qt::AlignRight);
    auto* pay = new QHBoxLayout;
    // Made by hand, unlike the reduction beside it: its text goes through SQL_ZBSKSetText, which
    // can turn an amount down, and showSettlement fills it.
    DBEdit_SK = new QLineEdit(this);
    DBEdit_SK->setObjectName(QStringLiteral("DBEdit_SK"));
    DBEdit_SK->setProperty("Tag", ControlTag::HeaderEditor);
    pay->addWidget(DBEdit_SK, 1);
    btAssignJE = new QPushButton(QStringLiteral("结算金额分配"), this);
    btAssignJE->setObjectName(QStringLiteral("btAssignJE"));
    btAssignJE->setProperty("Tag", ControlTag::HeaderEditor);
    pay->addWidget(btAssignJE);
    h->addLayout(pay, 4, 5);
    Label_YJS = new QLabel(this);
    Label_YJS->setObjectName(QStringLiteral("Label_YJS"));
    h->addWidget(Label_YJS, 5, 0, 1, 4);
    h->addWidget(new QLabel(QStringLiteral("条码"), this), 5, 4, Qt::AlignRight);
    addBarcodeBox(5, 5);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前客户最近一次购买价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    h->addWidget(CheckBox_Price, 6, 0, 1, 3);
    Label_Card = new QLabel(this);
    Label_Card->setObjectName(QStringLiteral("Label_Card"));
    h->addWidget(Label_Card, 6, 4, 1, 2);

    auto* references = new QMenu(this);
    const std::pair<const char*, const char*> sources[] = {
        {"采购入库单(&R)", "RKD_ZB"}, {"销售订货单(&D)", "XDD_ZB"}, {"销售出库单(&X)", "XSD_ZB"}};
    // The table name tells PopupMenu1_DHDClick which source was chosen. It is copied into a
    // QString that the lambda keeps by value, since the handler runs long after this loop.
    for (const auto& [text, table] : sources) {
        const QString header = QLatin1String(table);
        connect(references->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, header] { guarded([&] { PopupMenu1_DHDClick(header); }); });
    }
    auto* tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    tbCK->setPopupMode(QToolButton::InstantPopup);
    tbCK->setMenu(references);
    toolRow()->insertWidget(7, tbCK);
    // Describes the side buttons so that one loop can make them alike. The first entry is the
    // address of the member pointer, through which the loop stores the new button.
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        void (TFormXS_XSD::*handler)();
    } side[] = {{&tbXF, "tbXF", "消费[&X]", &TFormXS_XSD::tbXFClick},
                {&tbYG, "tbYG", "验光[&Y]", &TFormXS_XSD::tbYGClick},
                {&tbCL, "tbCL", "拆零[&C]", &TFormXS_XSD::tbCLClick},
                {&tbBH, "tbBH", "补货[&H]", &TFormXS_XSD::tbBHClick}};
    int at = 8;
    // With autoDefault off, Return in another box of a dialog does not press one of these buttons.
    for (const auto& b : side) {
        *b.button = new QPushButton(QString::fromUtf8(b.text), this);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setAutoDefault(false);
        toolRow()->insertWidget(at++, *b.button);
        // The handler is copied out of the table, because side no longer exists when a button is
        // clicked.
        const auto handler = b.handler;
        connect(*b.button, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    }

    // activated, like clicked on the check box below, comes from the user and not from
    // setCurrentText, setCurrentIndex or setChecked. Showing a bill or reading the settings
    // therefore does not start these handlers.
    connect(DBComboBox_LX, &QComboBox::activated, this,
            [this] { guarded([this] { SQL_ZBLXChange(); }); });
    connect(ComboBox_PJLX, &QComboBox::activated, this, [this](int index) {
        guarded([&] {
            if (bill().isOpen() && !bill().isAudited())
                bill().SQL_ZB.setValue(QStringLiteral("PJLX"), QString::number(index));
        });
    });
    connect(CheckBox_Price, &QCheckBox::clicked, this,
            [this] { guarded([this] { CheckBox_PriceClick(); }); });
    // editingFinished also comes when the focus just passes through, so the modified flag tells
    // real typing apart. It is cleared before the setter runs, because a warning there takes the
    // focus and can raise the signal a second time.
    connect(DBEdit_SK, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_SK->isModified())
            return;
        DBEdit_SK->setModified(false);
        guarded([this] { SQL_ZBSKSetText(DBEdit_SK->text().trimmed()); });
    });
    connect(btAssignJE, &QPushButton::clicked, this,
            [this] { guarded([this] { btAssignJEClick(); }); });
    resize(1200, 680);
}

TFormXS_XSD::~TFormXS_XSD() = default;

// Shared with the return window, which passes false and gets no location column. The cost columns
// exist only while HideCost is off, so code that looks for them must accept -1 from indexOfField,
// as CalcTotals does.
void DeclareSalesLineColumns(DBGrid* grid, bool withLocation) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, true);
    grid->addColumn(QStringLiteral("YJ"), QStringLiteral("原价"), 60, true);
    grid->addColumn(QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 50, true);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 60, true);
    grid->addColumn(QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, true);
    grid->addColumn(QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 70, true);
    grid->addColumn(QStringLiteral("SE"), QStringLiteral("税额"), 60, true);
    grid->addColumn(QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true);
    grid->addColumn(QStringLiteral("ZKJE"), QStringLiteral("折扣额"), 60, false);
    // The flags as check boxes, as the product window shows them.
    for (const auto& [field, title] : {std::pair{"ZP", "赠品"}, {"DZ", "打折"}, {"JF", "积分"}})
        grid->column(grid->addColumn(QLatin1String(field), QString::fromUtf8(title), 36, true))
            .checkBox = true;
    if (!HideCost) {
        grid->addColumn(QStringLiteral("CBJJ"), QStringLiteral("成本均价"), 60, false);
        grid->addColumn(QStringLiteral("XSCB"), QStringLiteral("销售成本"), 70, false);
        grid->addColumn(QStringLiteral("XSML"), QStringLiteral("销售毛利"), 70, false);
    }
    if (withLocation)
        grid->addColumn(QStringLiteral("HWBH"), QStringLiteral("货位"), 60, false);
    grid->endUpdate();
}

void TFormXS_XSD::declareLineColumns(DBGrid* grid) {
    DeclareSalesLineColumns(grid, true);
}

QStringList TFormXS_XSD::lineNumberFields() const {
    return TSalesBillForm::lineNumberFields() +
           QStringList{QStringLiteral("DJ_LSJ"), QStringLiteral("DJ_ZDJ")};
}

QList<QPair<QString, QString>> TFormXS_XSD::partnerBalanceFields() const {
    return {{QStringLiteral("YUSYE"), QStringLiteral("预收")},
            {QStringLiteral("YINSYE"), QStringLiteral("应收")},
            {QStringLiteral("YINFYE"), QStringLiteral("应付")}};
}

// Gives the LX of a settlement method, or -1 for a code that is not in the list. Callers compare
// with 0, 2 and 9, so an unknown method needs no allocation but is held to the amount due, like
// the kinds other than 0.
int TFormXS_XSD::methodKind(const QString& code) {
    for (int r = 0; r < methodList.recordCount(); ++r)
        if (methodList.valueAt(r, QStringLiteral("BM")).toString() == code)
            return methodList.valueAt(r, QStringLiteral("LX")).toInt();
    return -1;
}

// ---- settings ---------------------------------------------------------------------------------

void TFormXS_XSD::readSettings() {
    SalesBill& b = bill();
    // DenyOther is true when the right is missing, hence the negation.
    b.canLowPrice = !TFormDM::DenyOther(nullptr, QStringLiteral("CanLowPrice"), false);
    QString type = IniDefault ? IniDefault->readString(kSection, QStringLiteral("LX")) : QString();
    // Without the CanUsePFJ right the type is 零售 even if the settings hold 批发, and the box is
    // disabled below so that it cannot be switched. A missing setting gives 零售 as well.
    if (type.isEmpty() || TFormDM::DenyOther(nullptr, QStringLiteral("CanUsePFJ"), false))
        type = QStringLiteral("零售");
    b.salesType = type;
    DBComboBox_LX->setCurrentText(type);
    DBComboBox_LX->setEnabled(!TFormDM::DenyOther(nullptr, QStringLiteral("CanUsePFJ"), false));
    const int invoice = IniDefault ? IniDefault->readInteger(kSection, QStringLiteral("PJLX")) : 0;
    // writeSettings stores -1 when no entry was selected; that comes back as the first entry.
    ComboBox_PJLX->setCurrentIndex(qMax(0, invoice));
    // This right also decides below whether the price, discount and amount columns can be edited.
    // The quantity is not in that list and stays open.
    const bool prices = !TFormDM::DenyOther(nullptr, QStringLiteral("SJTZ"), false);
    CheckBox_Price->setVisible(prices);
    CheckBox_Price->setChecked(IniDefault &&
                               IniDefault->readBool(kSection, QStringLiteral("DJ"), false));
    b.lastPrice = CheckBox_Price->isChecked();
    DBEdit_DWBM->setReadOnly(TFormDM::DenyOther(nullptr, QStringLiteral("HY_SG"), false));
    DBEdit_TJE->setReadOnly(TFormDM::DenyOther(nullptr, QStringLiteral("JETJ"), false));
    if (!prices)
        for (const char* f : {"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "JE", "RT", "SE", "HJ", "DZ"}) {
            // YJ_HS, for example, is not among the columns that DeclareSalesLineColumns adds, so a
            // field may have no column.
            const int c = DBGridEh1->indexOfField(QLatin1String(f));
            if (c >= 0)
                DBGridEh1->column(c).readOnly = true;
        }
    guarded([this] { bill().loadPromotions(); });
}

void TFormXS_XSD::writeSettings() {
    if (!IniDefault)
        return;
    // These are the same three keys that readSettings takes. Without a settings store nothing is
    // kept, and readSettings then uses its defaults.
    IniDefault->writeInteger(kSection, QStringLiteral("PJLX"), ComboBox_PJLX->currentIndex());
    IniDefault->writeString(kSection, QStringLiteral("LX"), bill().salesType);
    IniDefault->writeBool(kSection, QStringLiteral("DJ"), CheckBox_Price->isChecked());
}

// ---- a bill shown -------------------------------------------------------------------------------

void TFormXS_XSD::newBillShown() {
    bill().cardNumber.clear();
    bill().openOptometryRecord();
    Label_Card->clear();
    // The invoice kind of the former bill carries over to the new one, and no selection (-1)
    // becomes the first entry. The header then takes the index that the box really shows.
    ComboBox_PJLX->setCurrentIndex(qMax(0, ComboBox_PJLX->currentIndex()));
    bill().SQL_ZB.setValue(QStringLiteral("PJLX"), QString::number(ComboBox_PJLX->currentIndex()));
}

void TFormXS_XSD::billShown() {
    SalesBill& b = bill();
    b.cardNumber.clear();
    Label_Card->clear();
    ComboBox_PJLX->setCurrentIndex(qMax(0, b.SQL_ZB.asInteger(QStringLiteral("PJLX"))));
    // The store follows the department saved in this bill and is set before the price kind is
    // applied.
    b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
    ApplyPriceKind();
    // Comes after ApplyPriceKind, so a ZDZK stored in the bill has the last word; a bill without
    // one keeps the discount in force.
    b.discount = b.SQL_ZB.isNull(QStringLiteral("ZDZK")) ? b.discount
                                                         : b.SQL_ZB.asFloat(QStringLiteral("ZDZK"));
    // Goes to the document directly, since settlementMethodChosen would also write SK into the
    // header of a bill that is only being shown.
    if (!b.isAudited() && b.SQL_JS.isEmpty())
        b.rebuildSettlementLines(methodList, b.SQL_ZB.asString(QStringLiteral("JSFSBM")));
    guarded([&b] { b.openOptometryRecord(); });
}

void TFormXS_XSD::kindAuditStateChanged(bool audited) {
    // Unpacking needs its window, which the counter brings.
    tbCL->setEnabled(!audited && bill().isOpen() && bool(unpackingWindow));
    // The allocation dialog belongs to methods of kind 9, and btAssignJEClick tests the same
    // condition again.
    btAssignJE->setEnabled(!audited && bill().isOpen() &&
                           methodKind(bill().SQL_ZB.asString(QStringLiteral("JSFSBM"))) == 9);
    showSettlement();
}

void TFormXS_XSD::showSettlement() {
    const Dataset& h = bill().SQL_ZB;
    // Without an open bill there are no amounts to read, so the former bill's figures are cleared
    // away.
    if (!bill().isOpen()) {
        Label_YJS->clear();
        DBEdit_SK->clear();
        return;
    }
    const auto fmt = DecimalRounding::moneyText;
    // The points part is left out when BCJF is null, so a bill without points does not show a zero
    // for them.
    Label_YJS->setText(
        QStringLiteral("应收：") + fmt(h.asFloat(QStringLiteral("YJS"))) +
        QStringLiteral("  找零：") + fmt(h.asFloat(QStringLiteral("ZL"))) +
        QStringLiteral("  欠款：") + fmt(h.asFloat(QStringLiteral("WJS"))) +
        (h.isNull(QStringLiteral("BCJF"))
             ? QString()
             : QStringLiteral("  本次积分：") + fmt(h.asFloat(QStringLiteral("BCJF")))));
    // While the user is in the box its text is left alone, or a recalculation would overwrite a
    // half-typed amount. A null SK shows as an empty box and not as zero.
    if (!DBEdit_SK->hasFocus())
        DBEdit_SK->setText(h.isNull(QStringLiteral("SK")) ? QString()
                                                          : fmt(h.asFloat(QStringLiteral("SK"))));
    showReduction(DBEdit_TJE);
}

// ---- customer -----------------------------------------------------------------------------------

bool TFormXS_XSD::createWalkInCustomer(Dataset& rows) {
    // Creates nothing itself: it fetches into rows the enabled partner with DWLX 4 that has the
    // lowest code, and returns false if there is none. The ordering keeps the choice the same from
    // call to call.
    Connection& c = bill().connection();
    rows.open(c.dialect().limit(
        QStringLiteral("select * from BM_WLDW where QY_FLAG='T' and DWLX=4 order by BM"), 1));
    return !rows.isEmpty();
}

// typed tells the user's own entry from a call by the program; the not-found warning is for typed
// text only. Passing the present customer's code with false runs the whole path again, which is
// how a change of sales type or of the last-price box reprices the bill. An empty text does
// nothing.
void TFormXS_XSD::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    SalesBill& b = bill();
    if (text.isEmpty() || !b.isOpen())
        return;
    b.discount = 100;
    b.cardNumber.clear();
    b.createWalkIn = false;
    Label_Card->clear();
    Dataset rows(&b.connection());
    findCustomers(rows, text, typed);
    // A typed code that finds nothing gets its warning and then goes on with empty rows, so the
    // steps below must cope with that; SKQX, for instance, becomes null.
    if (rows.isEmpty()) {
        if (typed) {
            warn(this, partnerNotFound());
            DBEdit_DWBM->setFocus();
        } else if (!createWalkInCustomer(rows)) {
            // No ordinary customer yet: the walk-in customer is created when the bill is saved.
            b.applyPriceKind(Dataset());
            b.takeWalkInCustomer();
            Dataset& h = b.SQL_ZB;
            // There is no customer row to take these from, so department and handler are those of
            // the current user. Each header write is followed by the call that lets the window
            // react to it.
            h.setValue(QStringLiteral("BMBM"), UserDept);
            deptSelected(UserDept);
            h.setValue(QStringLiteral("JBRBM"), UserCode);
            DBLookupComboboxEh_JBRKeyValueChanged();
            b.storeCode = StoreOfDepartment(b.connection(), UserDept);
            // Closing the row keeps the former customer's balances and points out of later steps,
            // which test isOpen() before they read it.
            partnerRow.close();
            ShowPartnerBalances();
            showHeader();
            return;
        }
    } else if (rows.recordCount() > 1) {
        if (BillChoosers::instance().PickPartnerRow(rows) && typed)
            DBEdit_DWBM->setFocus();
    }
    // Asked only for partners with DWLX below 4, so the row that createWalkInCustomer fetches
    // passes without the question. A refusal ends the change before the header is touched.
    if (!rows.isEmpty() && rows.asInteger(QStringLiteral("DWLX")) < 4 && overdueCheck() &&
        !overdueCheck()(this, rows.asString(QStringLiteral("MC")),
                        rows.asString(QStringLiteral("BM")))) {
        // The customer stays as it was; discount and card keep the old customer's.
        ApplyPriceKind();
        return;
    }
    Dataset& h = b.SQL_ZB;
    takeCustomerHeader(rows);
    h.setValue(QStringLiteral("SKQX"),
               rows.isEmpty() ? QVariant() : rows.value(QStringLiteral("XYTS")));
    // Read from the header after takeCustomerHeader, since that may have changed the department.
    b.storeCode = StoreOfDepartment(b.connection(), h.asString(QStringLiteral("BMBM")));
    openCustomerRow(rows);
    ApplyPriceKind();
    // A member whose YUSYE is not 0 is switched to the first method of kind 2, the stored-value
    // card: a balance of 50 switches, a balance of 0 leaves the method alone.
    if (partnerRow.isOpen() && !partnerRow.isEmpty() && b.member &&
        partnerRow.asFloat(QStringLiteral("YUSYE")) != 0 && !b.isAudited())
        for (int r = 0; r < methodList.recordCount(); ++r)
            if (methodList.valueAt(r, QStringLiteral("LX")).toInt() == 2) {
                // Code and name are written as a pair, and settlementMethodChosen then rebuilds
                // the settlement lines for them.
                h.setValue(QStringLiteral("JSFSBM"), methodList.valueAt(r, QStringLiteral("BM")));
                h.setValue(QStringLiteral("JSFSMC"), methodList.valueAt(r, QStringLiteral("MC")));
                settlementMethodChosen();
                break;
            }
    repriceLines();
    showHeader();
}

// Takes the type from the combo box and not from the header. partnerRow must already hold the new
// customer, so openCustomerRow comes first.
void TFormXS_XSD::ApplyPriceKind() {
    bill().salesType = DBComboBox_LX->currentText();
    bill().applyPriceKind(partnerRow);
}

void TFormXS_XSD::repriceLines() {
    SalesBill& b = bill();
    Dataset& line = b.SQL_MX;
    if (line.isEmpty())
        return;
    // priceCurrentLine works on the current line, so the loop has to move through the dataset; the
    // position is noted here and put back at the end.
    const int here = line.recNo();
    ready = false;
    // Record numbers start at 1, unlike the row index of valueAt. The count is read again on each
    // pass, as the gift step may change the number of lines. Lines without a product and gift
    // lines keep what they have.
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty() ||
            line.asString(QStringLiteral("ZP")) == QLatin1String("T"))
            continue;
        b.priceCurrentLine(true);
        line.post();
        b.applyGiftPromotion();
    }
    // Limited to the last line in case there are fewer now: position 5 with 4 lines left becomes
    // 4.
    line.setRecNo(qMin(here, line.recordCount()));
    ready = true;
    // Totals only, so the gift promotion just applied line by line is not run a second time.
    CalcTotals(true);
}

void TFormXS_XSD::SQL_ZBLXChange() {
    if (!bill().isOpen() || bill().isAudited())
        return;
    // The type goes into both header and document. Choosing the same customer again then applies
    // the new price kind and reprices the lines.
    bill().SQL_ZB.setValue(QStringLiteral("LX"), DBComboBox_LX->currentText());
    bill().salesType = DBComboBox_LX->currentText();
    SQL_ZBDWBMSetText(bill().SQL_ZB.asString(QStringLiteral("DWBM")), false);
}

void TFormXS_XSD::CheckBox_PriceClick() {
    // Set even without an open bill, so that it counts for the next one; only the repricing needs
    // a bill that can still change.
    bill().lastPrice = CheckBox_Price->isChecked();
    if (bill().isOpen() && !bill().isAudited())
        SQL_ZBDWBMSetText(bill().SQL_ZB.asString(QStringLiteral("DWBM")), false);
}

// ---- lines
// ----------------------------------------------------------------------------------------

bool TFormXS_XSD::EnterProduct(const QString& code, int mode) {
    return enterSalesProduct(bill(), code, mode);
}

void TFormXS_XSD::CalcTotals(bool totalsOnly) {
    SalesBill& b = bill();
    if (!b.isOpen() || !b.SQL_MX.isOpen() || filling_)
        return;
    // calcTotals writes header fields that would come back through headerFieldChanged, and
    // filling_ turns those calls away along with a nested CalcTotals.
    filling_ = true;
    const bool wasReady = ready;
    ready = false;
    // Promotions can change lines, so they run before the sums. Callers that have just set the
    // lines themselves, such as repriceLines and SignOff, pass true to skip them, and an audited
    // bill keeps its lines as they are.
    if (!totalsOnly && !b.isAudited()) {
        b.applyGiftPromotion();
        b.applySpendPromotions();
    }
    b.calcTotals();
    // Put back to its former value and not simply to true, because the caller may have switched it
    // off for a longer job.
    ready = wasReady;
    filling_ = false;
    TSalesBillForm::CalcTotals();
    DBGridEh1->beginUpdate();
    // Summed by row index, so the current line does not move, and an empty value counts as 0. With
    // HideCost on, the cost and margin columns are missing and their sums are passed over below.
    double cost = 0, margin = 0, off = 0;
    for (int r = 0; r < b.SQL_MX.recordCount(); ++r) {
        cost += b.SQL_MX.valueAt(r, QStringLiteral("XSCB")).toDouble();
        margin += b.SQL_MX.valueAt(r, QStringLiteral("XSML")).toDouble();
        off += b.SQL_MX.valueAt(r, QStringLiteral("ZKJE")).toDouble();
    }
    for (const auto& [field, sum] :
         {std::pair<const char*, double>{"XSCB", cost}, {"XSML", margin}, {"ZKJE", off}}) {
        const int c = DBGridEh1->indexOfField(QLatin1String(field));
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, 2, false, sum);
    }
    DBGridEh1->endUpdate();
    showSettlement();
}

bool TFormXS_XSD::barcodeMethod(const QString& text, QString& code) {
    Dataset methods(&bill().connection());
    methods.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));
    // Lets a short entry in the barcode box choose a settlement method. The length is tested
    // first, so a text of three or more characters, such as a 13-digit barcode, is never compared
    // with the methods.
    if (text.size() > 2 || !TFormDM::LocateShortCode(text, methods))
        return false;
    // Reads the row at which LocateShortCode stopped.
    code = methods.asString(QStringLiteral("BM"));
    return true;
}

// ---- header settlement --------------------------------------------------------------------------

void TFormXS_XSD::headerFieldChanged(const QString& field) {
    SalesBill& b = bill();
    // The window's own writes are marked by filling_ and need no answer here; an audited bill is
    // not recalculated at all.
    if (filling_ || !b.isOpen() || b.isAudited())
        return;
    const QString f = field.toUpper();
    if (f == QLatin1String("ZHJ") || f == QLatin1String("TJE")) {
        filling_ = true;
        b.receivableChanged();
        filling_ = false;
        showSettlement();
    } else if (f == QLatin1String("ZDZK")) {
        // filling_ stays off in this branch, because CalcTotals would return at once if it were
        // set. Totals only, so promotions are not laid over the lines just discounted.
        b.discount = b.SQL_ZB.asFloat(QStringLiteral("ZDZK"));
        applyWholeBillDiscount(b.discount);
        CalcTotals(true);
    }
}

// Returns true only when the amount was stored. After a refusal, showSettlement brings back the
// stored amount once the box has lost the focus.
bool TFormXS_XSD::SQL_ZBSKSetText(const QString& text) {
    SalesBill& b = bill();
    if (!isOpenUnaudited())
        return false;
    const int kind = methodKind(b.SQL_ZB.asString(QStringLiteral("JSFSBM")));
    if (kind == 9) {
        warn(this, QStringLiteral(
                       "使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！"));
        showSettlement();
        return false;
    }
    if (TFormDM::CheckDecimalText(b.SQL_ZB, QStringLiteral("SK"), text, QStringLiteral("收款"))) {
        showSettlement();
        return false;
    }
    const double value = text.toDouble();
    // Only a method of kind 0 may take more than is due, which leaves change to give. With 100
    // due, 120 passes for kind 0 and is refused for kind 2, while exactly 100 passes for both.
    if (kind != 0 && value > b.SQL_ZB.asFloat(QStringLiteral("YJS"))) {
        warn(this, QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！"));
        DBEdit_SK->setFocus();
        return false;
    }
    // receivedChanged works from the SK just written; filling_ covers that write and those the
    // document makes in turn.
    filling_ = true;
    b.SQL_ZB.setValue(QStringLiteral("SK"), value);
    b.receivedChanged();
    filling_ = false;
    changed();
    showSettlement();
    return true;
}

void TFormXS_XSD::settlementMethodChosen() {
    SalesBill& b = bill();
    const QString code = b.SQL_ZB.asString(QStringLiteral("JSFSBM"));
    // The lines are rebuilt for the new method before the amount is adjusted, so receivedChanged
    // finds the lines it belongs to.
    b.rebuildSettlementLines(methodList, code);
    const int kind = methodKind(code);
    btAssignJE->setEnabled(kind == 9);
    // An amount allowed under the former method may be too high for the new one: 120 received
    // against 100 due stays for kind 0 and is cut to 100 for the others.
    double sk = b.SQL_ZB.asFloat(QStringLiteral("SK"));
    if (kind != 0 && sk > b.SQL_ZB.asFloat(QStringLiteral("YJS")))
        sk = b.SQL_ZB.asFloat(QStringLiteral("YJS"));
    filling_ = true;
    b.SQL_ZB.setValue(QStringLiteral("SK"), sk);
    // For kind 9 the amounts come from the allocation dialog, so they are not derived from SK
    // here.
    if (kind != 9)
        b.receivedChanged();
    filling_ = false;
    showSettlement();
}

void TFormXS_XSD::btAssignJEClick() {
    SalesBill& b = bill();
    if (!b.isOpen() || methodKind(b.SQL_ZB.asString(QStringLiteral("JSFSBM"))) != 9)
        return;
    // The dialog works directly on the bill's header and settlement lines. filling_ stays set all
    // that time, so its header writes do not start a recalculation.
    filling_ = true;
    std::unique_ptr<TFormAssignJE2> form(
        TFormAssignJE2::CreateForBill(nullptr, this, nullptr, methodList, b.SQL_JS, b.SQL_ZB));
    // Points are passed on only for a member whose row is loaded.
    if (b.member && partnerRow.isOpen() && !partnerRow.isEmpty())
        form->setRemainingPoints(partnerRow.asFloat(QStringLiteral("SYJF")));
    form->setMember(b.member);
    Prompt::instance().runModal(form.get());
    // The form goes before filling_ is cleared, so a write made while it closes is still covered.
    form.reset();
    filling_ = false;
    changed();
    showSettlement();
    if (btOK->isEnabled())
        btOK->setFocus();
}

// ---- save and audit
// -------------------------------------------------------------------------------

bool TFormXS_XSD::kindCheckHeader() {
    SalesBill& b = bill();
    // Written again at this point, so the bill is saved with the kind that the box shows.
    b.SQL_ZB.setValue(QStringLiteral("PJLX"), QString::number(ComboBox_PJLX->currentIndex()));
    const QDate date = DateTimePicker1->date();
    // The last day for payment is the bill's date plus the term: 30 days from 1 June give 1 July.
    b.SQL_ZB.setValue(QStringLiteral("SKQZ"),
                      date.addDays(b.SQL_ZB.asInteger(QStringLiteral("SKQX"))));
    // Kind 2 is the stored-value card, which only a member can have. The user may have picked it
    // by hand, or the customer may have changed since.
    if (methodKind(b.SQL_ZB.asString(QStringLiteral("JSFSBM"))) == 2 && !b.member) {
        warn(this, QStringLiteral("普通客户不能使用[储值卡]结算方式！"));
        DBLookupComboboxEh_JSFS->setFocus();
        return false;
    }
    return true;
}

bool TFormXS_XSD::settlementChecked() {
    // The check needs current sums, but the promotions must not change the lines at the moment of
    // saving.
    CalcTotals(true);
    return CheckSettlement();
}

bool TFormXS_XSD::CheckSettlement() {
    return accepted(bill().checkSettlement());
}

bool TFormXS_XSD::kindAuditChecks() {
    SalesBill& b = bill();
    const SalesBill::CardCheck card = b.checkMemberCard();
    if (!memberCardPassed(card.refusal, card.checked, card.passwordDigest))
        return false;
    // Asked before the audit's transaction begins.
    b.belowCostConfirmed = false;
    // Asked only if the user may sell below cost and the warning is switched on; otherwise
    // belowCostConfirmed stays false. It is reset before each audit, so a consent from an earlier
    // attempt does not count again. No is the default button.
    if (b.canLowPrice && WarnBelowCost && b.sellsBelowCost()) {
        if (MsgBox(this, QStringLiteral("当前行商品的售价低于成本均价，您确信要销售吗？"),
                   QStringLiteral("提示"),
                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
            return false;
        b.belowCostConfirmed = true;
    }
    return true;
}

void TFormXS_XSD::btOKClick() {
    if (TFormDM::DenyBill(kind(), QStringLiteral("OK")))
        return;
    // The state before posting tells a fresh audit from a press of OK on an audited bill. The
    // message goes out only when this call turned the bill from unaudited to audited, and only for
    // a member whose row is loaded.
    const bool before = bill().isAudited();
    PostBill(AuditStep::Audit);
    SalesBill& b = bill();
    if (!before && b.isAudited() && b.member && partnerRow.isOpen())
        SaleNotice::instance().SendSaleSMS(partnerRow, b.cardNumber,
                                           b.SQL_ZB.asFloat(QStringLiteral("ZJE")),
                                           b.SQL_ZB.asFloat(QStringLiteral("BCJF")));
}

// ---- hot keys
// -------------------------------------------------------------------------------------

void TFormXS_XSD::InputMemberCard() {
    QString number;
    if (!DMWindows::InputQuery(QStringLiteral("会员卡"), QStringLiteral("请输入会员卡号："), 0,
                               number))
        return;
    number = number.trimmed();
    const QVariant member = bill().connection().scalar(
        QStringLiteral("select KHBM from HY_CARD where CARD=?"), {number});
    // A card that is not on file and a card without a customer are refused alike.
    if (!member.isValid() || member.toString().isEmpty()) {
        warn(this, QStringLiteral("该会员卡号不存在！"));
        return;
    }
    // SQL_ZBDWBMSetText clears the card number, so the new one can be stored only after it. The
    // header is compared first because the change of customer may have been refused, for example
    // by the overdue check, and the card must not be attached to another customer.
    SQL_ZBDWBMSetText(member.toString(), false);
    if (bill().SQL_ZB.asString(QStringLiteral("DWBM")) == member.toString()) {
        bill().cardNumber = number;
        Label_Card->setText(QStringLiteral("会员卡号：") + number);
    }
}

void TFormXS_XSD::WholeBillDiscount() {
    askWholeBillDiscount();
}

void TFormXS_XSD::SignOff() {
    // The sign-off dialog opens the bill by its number, so what is on screen has to be saved
    // first; a failed save ends here.
    if (!SaveBill(true))
        return;
    const QString number = bill().billNo();
    {
        // The inner block destroys the dialog, and with it the sign-off's own copy of the bill,
        // before this window loads the bill again.
        std::unique_ptr<TFormXS_QDYH> form(TFormXS_QDYH::CreateForBill(number, this));
        Prompt::instance().runModal(form.get());
    }
    // Loaded again whether it was signed or cancelled, because this window's datasets do not see
    // what the dialog wrote. The totals run without promotions, so the signed prices stay.
    bill().load(number);
    billShown();
    CalcTotals(true);
    showHeader();
}

// ---- printing -----------------------------------------------------------------------------------

double TFormXS_XSD::printAmount() const {
    return document().SQL_ZB.asFloat(QStringLiteral("YJS"));
}

void TFormXS_XSD::frReport1GetValue(const QString& name, QString& value) {
    SalesBill& b = bill();
    const auto number = [](double v) { return QString::number(v, 'f', 2); };
    // The number of lines on a page comes from the print format of the bill; a format without a
    // positive number counts as 7. It is resolved only for the variables that need it.
    const auto rowsPerPage = [] {
        QString file;
        bool preview = true;
        TFormDM::PrintFormatRow row;
        TFormDM::ResolveBillFormat(file, preview, QStringLiteral("XSD"), &row);
        return row.AllRows > 0 ? row.AllRows : 7;
    };
    if (name.compare(QLatin1String("AllRows"), Qt::CaseInsensitive) == 0) {
        value = QString::number(rowsPerPage());
    } else if (name.compare(QLatin1String("CurrentXJ"), Qt::CaseInsensitive) == 0) {
        value = number(b.pageSubtotal(b.SQL_MX.recNo(), rowsPerPage()));
    } else if (name.compare(QLatin1String("HYKH"), Qt::CaseInsensitive) == 0) {
        value = b.memberCardForPrint();
    } else if (name.startsWith(QLatin1String("JSFS#"), Qt::CaseInsensitive)) {
        // The method's code is the two characters after the prefix: JSFS#01 asks for method 01.
        value = number(b.settledWith(name.mid(5, 2)));
    } else if (name.startsWith(QLatin1String("YGD"), Qt::CaseInsensitive)) {
        // YGD_ZB."FIELD" or YGD_MX."FIELD": the optometry record's header or current line.
        const int dot = name.indexOf(QLatin1Char('.'));
        // For YGD_MX."ABC" the part before the dot picks the lines, and ABC is left once the
        // quotes are gone. Another table name beginning with YGD reads the header record. A name
        // without a dot, a closed or empty dataset or an unknown field gives an empty value.
        const QString table = name.left(dot).trimmed().toUpper();
        QString field = name.mid(dot + 1).trimmed();
        field.remove(QLatin1Char('"'));
        Dataset& rows = table == QLatin1String("YGD_MX") ? b.optometryLines : b.optometry;
        value = dot > 0 && rows.isOpen() && !rows.isEmpty() && rows.hasField(field)
                    ? rows.asString(field)
                    : QString();
    } else {
        TSalesBillForm::frReport1GetValue(name, value);
    }
}

// ---- side windows ---------------------------------------------------------------------------

void TFormXS_XSD::PopupMenu1_DHDClick(const QString& headerTable) {
    SalesBill& b = bill();
    // For a purchase receipt no customer is passed to the picker, while orders and sales are
    // looked up with the bill's customer.
    const bool receipt = headerTable == QLatin1String("RKD_ZB");
    const QString title = receipt ? QStringLiteral("采购入库单")
                          : headerTable == QLatin1String("XDD_ZB") ? QStringLiteral("销售订货单")
                                                                   : QStringLiteral("销售出库单");
    const QString number = pickReference(
        headerTable, title, receipt ? QString() : b.SQL_ZB.asString(QStringLiteral("DWBM")));
    if (number.isEmpty())
        return;
    // Taken from the department as it stands now, before the lines are copied.
    b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
    // ready is off while the lines come in; one calculation of the totals follows for all of them.
    ready = false;
    b.copyReferenceLines(headerTable, number);
    ready = true;
    CalcTotals(true);
    b.SQL_MX.first();
    changed();
}

void TFormXS_XSD::tbCLClick() {
    SalesBill& b = bill();
    if (!isOpenUnaudited() || !unpackingWindow)
        return;
    // A department just picked may still be in a pending edit of the header, so that is posted
    // before the field is read.
    if (b.SQL_ZB.state() != Dataset::Browse)
        b.SQL_ZB.post();
    // CheckFilled returns true when the department is missing.
    if (CheckFilled(this, b.SQL_ZB.asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    Dataset& line = b.SQL_MX;
    std::unique_ptr<QDialog> dialog(
        unpackingWindow(this, b.SQL_ZB.asString(QStringLiteral("BMBM")),
                        line.isEmpty() ? QString() : line.asString(QStringLiteral("SPBM"))));
    if (!dialog)
        return;
    Prompt::instance().runModal(dialog.get());
    // The dialog hands its result back as two properties, read while it still exists. A property
    // that was never set gives an empty text, and without both codes the bill stays as it is.
    const QString unpacked = dialog->property("PackCode").toString();
    const QString obtained = dialog->property("PieceCode").toString();
    if (unpacked.isEmpty() || obtained.isEmpty())
        return;
    // The first piece takes the pack's line or an empty one, else a line of its own.
    const QString current = line.isEmpty() ? QString() : line.asString(QStringLiteral("SPBM"));
    // If the current line holds the pack, or no product yet, the piece goes into that line. If it
    // holds another product, a new line is added so that the product is not replaced.
    if (line.isEmpty() || (!current.isEmpty() && current != unpacked))
        line.append();
    if (EnterProduct(obtained, 1) && DBGridEh1->hasFocus()) {
        // Moves on to the quantity of the entered piece. Model rows start at 0 and record numbers
        // at 1, hence the subtraction.
        const int c = DBGridEh1->indexOfField(QStringLiteral("SL"));
        if (c >= 0)
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(line.recNo() - 1, c));
    }
}

void TFormXS_XSD::tbBHClick() {
    // The number of the last replenishment bill is kept in the settings, so the window opens on it
    // next time. The dialog has to live until lastNumber() has been read from its form.
    const QString number =
        IniDefault ? IniDefault->readString(kSection, QStringLiteral("ID_BHD")) : QString();
    std::unique_ptr<BillDialog> dialog(TFormXS_BHD::CreateWithOrder(this, number, QString()));
    Prompt::instance().runModal(dialog.get());
    if (IniDefault)
        IniDefault->writeString(kSection, QStringLiteral("ID_BHD"),
                                static_cast<TFormXS_BHD*>(dialog->form())->lastNumber());
}

void TFormXS_XSD::ShowStores() {
    if (!bill().isOpen() || SQL_MX().isEmpty() ||
        SQL_MX().asString(QStringLiteral("SPBM")).isEmpty())
        return;
    TFormKc006 stores(this, SQL_MX().asString(QStringLiteral("SPBM")));
    Prompt::instance().runModal(&stores);
}

bool TFormXS_XSD::kindHotKey(int action) {
    // The focus keys are tried first, and an answer from focusJump is final even when it is false.
    if (const std::optional<bool> jumped = focusJump(action, {{171, DBComboBox_LX},
                                                              {182, DBEdit_SKQX},
                                                              {191, ComboBox_PJLX},
                                                              {192, DBEdit_PJHM},
                                                              {301, Edit_Codebar},
                                                              {311, DBEdit_TJE},
                                                              {312, DBEdit_SK}}))
        return *jumped;
    // These actions report true even if the user cancels the dialog or the bill does not allow
    // them, since the key has been dealt with.
    switch (action) {
    case 408:
        InputMemberCard();
        return true;
    case 409:
        WholeBillDiscount();
        return true;
    case 410:
        ShowStores();
        return true;
    case 430:
        SignOff();
        return true;
    default:
        return false;
    }
}
