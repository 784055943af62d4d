#include "trade/ui/XS_THDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/document/SalesBill.h"
#include "trade/document/SalesPricing.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CX_CKDJForm.h"
#include "trade/ui/CustomerRecordForms.h"
#include "trade/ui/XS_XSDForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTip = QStringLiteral("提示：");
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

void warn(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

} // namespace

TFormXS_THD::TFormXS_THD(QWidget* owner)
    : TBillForm(std::make_unique<SalesReturn>(TFormDM::Instance().MainConnection),
                QStringLiteral("销售退货单"), owner) {
    setObjectName(QStringLiteral("FormXS_THD"));
    QGridLayout* h = headerLayout();
    DBEdit_FKQX = addHeaderNumberEdit(QStringLiteral("DBEdit_FKQX"), QStringLiteral("FKQX"),
                                      QStringLiteral("付款期限"), 3, 0);
    DBEdit_TJE = addHeaderNumberEdit(QStringLiteral("DBEdit_TJE"), QStringLiteral("TJE"),
                                     QStringLiteral("调减"), 3, 2);
    DBEdit_XJS = addHeaderNumberEdit(QStringLiteral("DBEdit_XJS"), QStringLiteral("XJS"),
                                     QStringLiteral("本次现付"), 3, 4);
    Edit_Codebar = new QLineEdit(this);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    h->addWidget(Edit_Codebar, 4, 1);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] {
        const QString text = Edit_Codebar->text();
        Edit_Codebar->clear();
        guarded([&] { Edit_CodebarKeyPress(text); });
    });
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

QString TFormXS_THD::defaultPartner() const {
    return DefaultCustomer;
}

void TFormXS_THD::declareLineColumns(DBGrid* grid) {
    DeclareSalesLineColumns(grid, false);
}

QStringList TFormXS_THD::lineNumberFields() const {
    return TBillForm::lineNumberFields() +
           QStringList{QStringLiteral("ZKJE"), QStringLiteral("CBJJ"), QStringLiteral("XSCB"),
                       QStringLiteral("XSML")};
}

QString TFormXS_THD::acceptedPayKinds() const {
    return PayKindCodes();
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

void TFormXS_THD::billShown() {
    SalesReturn& b = bill();
    b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
    partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"), {b.SQL_ZB.value(QStringLiteral("DWBM"))});
    b.applyPartner(partnerRow);
    if (!b.SQL_ZB.isNull(QStringLiteral("ZDZK")))
        b.discount = b.SQL_ZB.asFloat(QStringLiteral("ZDZK"));
    if (!b.isAudited() && b.SQL_JS.isEmpty())
        settlementMethodChosen();
}

// ---- customer ---------------------------------------------------------------------------------

void TFormXS_THD::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    SalesReturn& b = bill();
    if (text.isEmpty() || !b.isOpen())
        return;
    b.discount = 100;
    b.cardNumber.clear();
    Dataset rows(&b.connection());
    if (typed) {
        const QString like = QLatin1Char('%') + text + QLatin1Char('%');
        rows.open(QStringLiteral("select * from BM_WLDW where QY_FLAG='T' and "
                                 "(BM=? or JP like ? or DH like ? or SJ like ?) order by BM"),
                  {text, like, like, like});
    } else {
        rows.open(QStringLiteral("select * from BM_WLDW where QY_FLAG='T' and BM=?"), {text});
    }
    if (rows.isEmpty()) {
        if (!typed)
            return;
        warn(this, partnerNotFound());
        DBEdit_DWBM->setFocus();
    } else if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows) && typed) {
        DBEdit_DWBM->setFocus();
    }
    takePartner(rows);
    // Every line follows the new customer's prices.
    Dataset& line = b.SQL_MX;
    const int here = line.recNo();
    ready = false;
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty())
            continue;
        line.edit();
        b.priceCurrentLine(true);
        line.post();
    }
    if (!line.isEmpty())
        line.setRecNo(qMax(1, qMin(here, line.recordCount())));
    ready = true;
    CalcTotals();
    showHeader();
}

void TFormXS_THD::takePartner(const Dataset& rows) {
    SalesReturn& b = bill();
    Dataset& h = b.SQL_ZB;
    const bool found = !rows.isEmpty();
    h.setValue(QStringLiteral("DWBM"), found ? rows.value(QStringLiteral("BM")) : QVariant());
    h.setValue(QStringLiteral("DWMC"), found ? rows.value(QStringLiteral("MC")) : QVariant());
    const QString dept = found ? rows.asString(QStringLiteral("LLBM")) : QString();
    h.setValue(QStringLiteral("BMBM"), dept.isEmpty() ? UserDept : dept);
    deptSelected(h.asString(QStringLiteral("BMBM")));
    const QString handler = found ? rows.asString(QStringLiteral("LLR")) : QString();
    h.setValue(QStringLiteral("JBRBM"), handler.isEmpty() ? UserCode : handler);
    DBLookupComboboxEh_JBRKeyValueChanged();
    h.setValue(QStringLiteral("FKQX"), 30);
    b.storeCode = StoreOfDepartment(b.connection(), h.asString(QStringLiteral("BMBM")));
    if (found)
        partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"), {rows.value(QStringLiteral("BM"))});
    else
        partnerRow.close();
    ShowPartnerBalances();
    b.applyPartner(partnerRow);
}

// ---- lines ------------------------------------------------------------------------------------

bool TFormXS_THD::EnterProduct(const QString& code, int mode) {
    SalesReturn& b = bill();
    if (!isOpenUnaudited())
        return false;
    if (CheckFilled(this, b.SQL_ZB.asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    b.storeCode = StoreOfDepartment(b.connection(), b.SQL_ZB.asString(QStringLiteral("BMBM")));
    Dataset product(&b.connection());
    b.findProducts(product, code, mode);
    bool cancelled = false;
    if (product.recordCount() > 1)
        cancelled = BillChoosers::instance().PickProductRow(product, b.priceColumn);
    if (product.isEmpty() || cancelled) {
        if (!cancelled)
            warn(this, QStringLiteral("无符合条件的商品！"));
        if (mode == 2)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    Dataset& line = b.SQL_MX;
    if (line.isEmpty() || (mode == 3 && !line.asString(QStringLiteral("SPBM")).isEmpty()))
        line.append();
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

void TFormXS_THD::Edit_CodebarKeyPress(const QString& text) {
    SalesReturn& b = bill();
    if (!isOpenUnaudited())
        return;
    if (text.trimmed().isEmpty()) {
        focusNextChild();
        return;
    }
    const int dj = DBGridEh1->indexOfField(QStringLiteral("DJ"));
    const bool priceEditable = dj >= 0 && !DBGridEh1->column(dj).readOnly;
    switch (SalesPricing::classifyBarcodeText(text, priceEditable, false)) {
    case SalesPricing::BarcodeEntry::Quantity:
        if (!b.SQL_MX.isEmpty())
            b.SQL_MX.setValue(QStringLiteral("SL"), SalesPricing::barcodeNumber(text));
        break;
    case SalesPricing::BarcodeEntry::Price:
        if (!b.SQL_MX.isEmpty())
            b.SQL_MX.setValue(QStringLiteral("DJ"), SalesPricing::barcodeNumber(text));
        break;
    case SalesPricing::BarcodeEntry::Product:
        EnterProduct(text.trimmed(), 3);
        break;
    default:
        break;
    }
    if (b.SQL_MX.state() != Dataset::Browse)
        b.SQL_MX.post();
}

void TFormXS_THD::CalcTotals() {
    SalesReturn& b = bill();
    if (!b.isOpen() || !b.SQL_MX.isOpen() || filling_)
        return;
    filling_ = true;
    const bool wasReady = ready;
    ready = false;
    b.calcTotals();
    ready = wasReady;
    filling_ = false;
    TBillForm::CalcTotals();
}

void TFormXS_THD::headerFieldChanged(const QString& field) {
    SalesReturn& b = bill();
    if (filling_ || !b.isOpen() || b.isAudited())
        return;
    const QString f = field.toUpper();
    filling_ = true;
    if (f == QLatin1String("ZHJ") || f == QLatin1String("TJE"))
        b.dueChanged();
    else if (f == QLatin1String("XJS"))
        b.paidNowChanged();
    filling_ = false;
}

// ---- save and audit ---------------------------------------------------------------------------

bool TFormXS_THD::kindCheckHeader() {
    Dataset& h = bill().SQL_ZB;
    h.setValue(QStringLiteral("FKQZ"), DateTimePicker1->date()
                                           .addDays(h.asInteger(QStringLiteral("FKQX")))
                                           .toString(QStringLiteral("yyyy-MM-dd")));
    if (h.isNull(QStringLiteral("PJLX")))
        h.setValue(QStringLiteral("PJLX"), QStringLiteral("0"));
    return true;
}

bool TFormXS_THD::CheckLines() {
    SalesReturn& b = bill();
    if (b.isAudited())
        return true;
    Dataset& line = b.SQL_MX;
    if (line.state() != Dataset::Browse)
        line.post();
    ready = false;
    for (int r = line.recordCount(); r >= 1; --r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty())
            line.remove();
    }
    ready = true;
    // A gift may come back without a quantity; negative quantities pass.
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asFloat(QStringLiteral("SL")) == 0 && line.asString(QStringLiteral("ZP")) != QLatin1String("T")) {
            warn(this, QStringLiteral("当前行的[数量]还没有填写呢！"));
            return false;
        }
    }
    if (line.isEmpty()) {
        warn(this, QStringLiteral("还没有填写商品明细呢！"));
        return false;
    }
    ready = false;
    b.normaliseLines();
    ready = true;
    line.first();
    TFormDM::SetSummaryFromBillName(kind(), b.SQL_ZB, line.asString(QStringLiteral("SPMC")));
    CalcTotals();
    const QString why = b.checkSettlement();
    if (!why.isEmpty()) {
        warn(this, why);
        return false;
    }
    return true;
}

bool TFormXS_THD::kindAuditChecks() {
    const SalesReturn::CardCheck card = bill().checkMemberCard();
    if (!card.refusal.isEmpty()) {
        warn(this, card.refusal);
        return false;
    }
    if (card.checked && !card.passwordDigest.isEmpty()) {
        QString typed;
        if (!DMWindows::InputQuery(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), 1, typed))
            return false;
        if (!SalesBill::cardPasswordMatches(card.passwordDigest, typed)) {
            warn(this, QStringLiteral("密码错!"));
            return false;
        }
    }
    return true;
}

// ---- other windows ----------------------------------------------------------------------------

void TFormXS_THD::tbCKClick() {
    if (!isOpenUnaudited())
        return;
    if (CheckFilled(this, bill().SQL_ZB.asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    const QString table = QStringLiteral("XSD_ZB");
    TFormCX_CKDJ picker(this, bill().storeCode, bill().SQL_ZB.asString(QStringLiteral("DWBM")), table,
                        QStringLiteral("销售出库单"), CX_CKDJColumns(table), 0);
    if (Prompt::instance().runModal(&picker) == 1 && !picker.chosenNumber().isEmpty())
        copySale(picker.chosenNumber());
}

void TFormXS_THD::copySale(const QString& saleNo) {
    SalesReturn& b = bill();
    const QVariant customer = b.connection().scalar(QStringLiteral("select DWBM from XSD_ZB where ID=?"), {saleNo});
    partnerRow.open(QStringLiteral("select * from BM_WLDW where BM=?"), {customer});
    if (partnerRow.isEmpty()) {
        warn(this, QStringLiteral("参考单据中的客户不存在！"));
        return;
    }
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

void TFormXS_THD::tbXFClick() {
    const QString customer = bill().isOpen() ? bill().SQL_ZB.asString(QStringLiteral("DWBM")) : QString();
    if (customer.isEmpty())
        return;
    TFormCX_XFJL record(this, customer);
    Prompt::instance().runModal(&record);
}
