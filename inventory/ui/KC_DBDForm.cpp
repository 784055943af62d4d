/*
 * Edits a bill that moves stock from an out department to an in department, valued by a chosen
 * price kind. The header boxes write to the bill and keep the price kind and InStoreCode in step
 * with it; showTransferHeader copies the other way. Lines are entered one by one or filled in bulk
 * from stock, a receipt, a transfer or a replenishment bill. Each bulk fill passes fillAllowed,
 * switches ready off, lets TransferBill write the lines and ends in filled(), which switches it on
 * again and totals once.
 */
#include "inventory/ui/KC_DBDForm.h"

#include "masterdata/ui/Kc006Form.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CX_CKDJForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using PromptCaption::kTip;
const QString kSection = QStringLiteral("DBD");
const QString kOutCaption = QStringLiteral("调出部门");
const QString kInCaption = QStringLiteral("调入部门");
const QString kCostKind = QStringLiteral("成本价");

// A combo with nothing selected gives an empty code, which callers treat as no choice.
QString chosenCode(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// The name is what the list shows and the code is the item's data, so findData can select by code.
// Clearing first keeps a second call from doubling the entries.
void fillCombo(QComboBox* combo, const Dataset& rows) {
    combo->clear();
    for (int r = 0; r < rows.recordCount(); ++r)
        combo->addItem(rows.valueAt(r, "MC").toString(), rows.valueAt(r, "BM"));
}

} // namespace

// The two look-up datasets take their connection from document(), which works because the base
// class, and the bill with it, is built before the members.
TFormKC_DBD::TFormKC_DBD(QWidget* owner)
    : TStockBillForm(std::make_unique<TransferBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("调拨单"), owner),
      inDeptList(&document().connection()), categoryList(&document().connection()) {
    setObjectName(QStringLiteral("FormKC_DBD"));
    // The base window knows one department. These traits point it at the out department's fields,
    // so its department box and checks serve DCBMBM, and the in department gets a box of its own
    // below.
    BillTraits& t = editTraits();
    t.departmentField = QStringLiteral("DCBMBM");
    t.departmentNameField = QStringLiteral("DCBMMC");
    t.departmentCaption = kOutCaption;
    t.productNeedsDepartment = true;
    t.picksFromStock = true;
    // In department, out department, handler: in that order, by the kind.
    t.checksRequiredFields = true;
    t.hiddenWithCost = QStringLiteral("[DJ][JE][DBCB][DBCE]");

    QGridLayout* h = headerLayout();
    // The base window's own label is reworded in place. It is found by its grid position, so
    // moving it in the base layout leaves the old wording here.
    if (QLayoutItem* item = h->itemAtPosition(0, 4); item && item->widget())
        if (auto* label = qobject_cast<QLabel*>(item->widget()))
            label->setText(QStringLiteral("调出部门："));
    h->addWidget(new QLabel(QStringLiteral("调入部门："), this), 1, 0,
                 Qt::AlignRight | Qt::AlignVCenter);
    DBLookupComboboxEh_DRBM = new QComboBox(this);
    DBLookupComboboxEh_DRBM->setObjectName(QStringLiteral("DBLookupComboboxEh_DRBM"));
    DBLookupComboboxEh_DRBM->setProperty("Tag", ControlTag::HeaderEditor);
    h->addWidget(DBLookupComboboxEh_DRBM, 1, 1);
    h->addWidget(new QLabel(QStringLiteral("适用价格："), this), 2, 0,
                 Qt::AlignRight | Qt::AlignVCenter);
    DBComboBox_JG = new QComboBox(this);
    DBComboBox_JG->setObjectName(QStringLiteral("DBComboBox_JG"));
    DBComboBox_JG->addItems(PriceKindNames(true).split(QLatin1Char(',')));
    // Enabled by the kind itself: it stays locked for good without the right to choose.
    DBComboBox_JG->setProperty("Tag", ControlTag::None);
    h->addWidget(DBComboBox_JG, 2, 1);
    addBarcodeBox(3, 0);
    h->addWidget(new QLabel(QStringLiteral("商品类别："), this), 3, 2,
                 Qt::AlignRight | Qt::AlignVCenter);
    ComboBox_LB = new QComboBox(this);
    ComboBox_LB->setObjectName(QStringLiteral("ComboBox_LB"));
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(ComboBox_LB, 1);
    btALL = new QPushButton(QStringLiteral("全部调拨(&V)"), this);
    btALL->setObjectName(QStringLiteral("btALL"));
    btALL->setAutoDefault(false);
    allRow->addWidget(btALL);
    h->addLayout(allRow, 3, 3);
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    QFont red = lbMessage->font();
    red.setBold(true);
    lbMessage->setFont(red);
    lbMessage->setStyleSheet(QStringLiteral("color: red;"));
    lbMessage->hide();
    h->addWidget(lbMessage, 3, 4, 1, 2);

    auto* references = new QMenu(this);
    PopupMenu1_RKD = references->addAction(QStringLiteral("入库单(&R)"));
    PopupMenu1_DBD = references->addAction(QStringLiteral("调拨单(&D)"));
    PopupMenu1_BHD = references->addAction(QStringLiteral("补货单(&B)"));
    auto* refButton = new QToolButton(this);
    refButton->setObjectName(QStringLiteral("tbReference"));
    refButton->setText(QStringLiteral("参考[&K]"));
    refButton->setPopupMode(QToolButton::InstantPopup);
    refButton->setMenu(references);
    // The index counts the items already in the tool row, so the button's place shifts when the
    // base adds or removes some before it.
    toolRow()->insertWidget(7, refButton);

    // Copies the pointers, so both boxes must exist by now.
    t.focusJumps = {{131, DBLookupComboboxEh_BM}, {132, DBLookupComboboxEh_DRBM}};

    // activated comes only from the user's choice, not from setCurrentIndex. That lets
    // showTransferHeader set both boxes without revaluing the lines or writing the department
    // back.
    connect(DBComboBox_JG, &QComboBox::activated, this,
            [this] { guarded([this] { DBComboBox_JGClick(); }); });
    connect(DBLookupComboboxEh_DRBM, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_DRBMKeyValueChanged(); }); });
    connect(btALL, &QPushButton::clicked, this, [this] { guarded([this] { btALLClick(); }); });
    connect(PopupMenu1_RKD, &QAction::triggered, this,
            [this] { guarded([this] { PopupMenu1_RKDClick(); }); });
    connect(PopupMenu1_DBD, &QAction::triggered, this,
            [this] { guarded([this] { PopupMenu1_DBDClick(); }); });
    connect(PopupMenu1_BHD, &QAction::triggered, this,
            [this] { guarded([this] { PopupMenu1_BHDClick(); }); });
    // A number being typed closes the bill: nothing is confirmed or waiting any more.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] { lbMessage->hide(); });
}

TFormKC_DBD::~TFormKC_DBD() = default;

void TFormKC_DBD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    declareQuantityColumns(grid);
    const std::pair<const char*, const char*> costs[] = {
        {"CBJJ", "成本均价"}, {"DBCB", "调拨成本"}, {"DBCE", "调拨差额"}};
    // The cost columns start hidden and cannot be typed into.
    for (const auto& [field, title] : costs) {
        const int c = grid->addColumn(QLatin1String(field), QString::fromUtf8(title), 80, false);
        grid->column(c).visible = false;
    }
    grid->endUpdate();
}

void TFormKC_DBD::readSettings() {
    QString kind = IniDefault ? IniDefault->readString(kSection, QStringLiteral("SYJG"), kCostKind)
                              : kCostKind;
    // DenyOther answers true when the right is missing, hence the negation.
    mayChoosePriceKind_ = !TFormDM::DenyOther(nullptr, QStringLiteral("YJDB"), false);
    // Cost price is the fallback in three cases: no settings file, no right to choose, or a saved
    // name the box does not offer. In the last case findText gives -1, which would otherwise leave
    // the box blank.
    if (!mayChoosePriceKind_ || DBComboBox_JG->findText(kind) < 0)
        kind = kCostKind;
    transfer().setPriceKind(kind);
    DBComboBox_JG->setCurrentIndex(DBComboBox_JG->findText(kind));
}

void TFormKC_DBD::writeSettings() {
    if (IniDefault)
        IniDefault->writeString(kSection, QStringLiteral("SYJG"), PriceKindName());
}

void TFormKC_DBD::FormCreate() {
    TStockBillForm::FormCreate();
    guarded([this] {
        TFormDM::OpenDeptList(inDeptList, false, false, QString());
        fillCombo(DBLookupComboboxEh_DRBM, inDeptList);
        categoryList.setSql(
            QStringLiteral("select BM,MC,CC from BM_SPLB where QY_FLAG='T' order by BM"));
        TFormDM::IndentLookup(categoryList, QStringLiteral("ALL"));
        fillCombo(ComboBox_LB, categoryList);
        // Starts on the entry whose code is "%". If there is none, nothing is selected and
        // chosenCode gives an empty category.
        ComboBox_LB->setCurrentIndex(ComboBox_LB->findData(QStringLiteral("%")));
    });
    // Comes after the boxes are filled: in an empty box findData gives -1, and the in department
    // would look blank although the bill has one.
    showTransferHeader();
    kindAuditStateChanged(document().isAudited());
}

void TFormKC_DBD::showTransferHeader() {
    const bool open = document().isOpen();
    const QString in = open ? SQL_ZB().asString(QStringLiteral("DRBMBM")) : QString();
    // An empty code selects nothing, and so does a code missing from the list; the bill's field
    // itself is not touched.
    DBLookupComboboxEh_DRBM->setCurrentIndex(in.isEmpty() ? -1
                                                          : DBLookupComboboxEh_DRBM->findData(in));
    DBComboBox_JG->setCurrentIndex(DBComboBox_JG->findText(PriceKindName()));
    // The confirmation state is shown for saved bills only, and only where transfers need
    // confirming. A QR value other than "T", null included, reads as unconfirmed.
    const bool shown = open && !document().isNew() && TransferNeedsConfirm;
    lbMessage->setText(open && SQL_ZB().asString(QStringLiteral("QR")) == QLatin1String("T")
                           ? QStringLiteral("【已确认调入】")
                           : QStringLiteral("【未确认调入】"));
    lbMessage->setVisible(shown);
}

void TFormKC_DBD::newBillShown() {
    TStockBillForm::newBillShown();
    // Without the right to choose, every new bill is valued at cost, whatever was shown last.
    if (!mayChoosePriceKind_)
        transfer().setPriceKind(kCostKind);
    // Stored in the header after the kind is settled, so billShown finds the same kind when the
    // bill is opened again.
    SQL_ZB().setValue(QStringLiteral("SYJG"), PriceKindName());
    // A new bill has no receiving store yet; without this the previous bill's store would still be
    // held.
    InStoreCode.clear();
    showTransferHeader();
}

void TFormKC_DBD::billShown() {
    // The bill keeps the kind it was made with; its lines are not valued again.
    const QString kind = SQL_ZB().asString(QStringLiteral("SYJG"));
    // A bill with no stored kind is taken as valued at cost.
    transfer().setPriceKind(kind.isEmpty() ? kCostKind : kind);
    // Read from the bill and not from the box, which may lack the department.
    InStoreCode = transfer().inStore();
    showTransferHeader();
}

void TFormKC_DBD::kindAuditStateChanged(bool audited) {
    const bool editing = document().isOpen() && !audited;
    // Two conditions must hold: the right read by readSettings and an open bill that is not
    // audited. Opening a new bill therefore cannot unlock the box for an operator without the
    // right.
    DBComboBox_JG->setEnabled(mayChoosePriceKind_ && editing);
    ComboBox_LB->setEnabled(editing);
    btALL->setEnabled(editing);
    for (QAction* a : {PopupMenu1_RKD, PopupMenu1_DBD, PopupMenu1_BHD})
        a->setEnabled(editing);
    if (document().isOpen())
        showTransferHeader();
    else
        lbMessage->hide();
}

void TFormKC_DBD::DBComboBox_JGClick() {
    // The kind is taken over even when no bill can be edited; the header and lines below are
    // touched only for an open, unaudited one.
    transfer().setPriceKind(DBComboBox_JG->currentText());
    if (!isOpenUnaudited())
        return;
    // An unchanged kind is not written again, which spares the header a needless edit.
    if (SQL_ZB().asString(QStringLiteral("SYJG")) != PriceKindName())
        SQL_ZB().setValue(QStringLiteral("SYJG"), PriceKindName());
    if (SQL_MX().isEmpty())
        return;
    // revalue rewrites the lines, so the window's own arithmetic rests meanwhile, and the totals
    // are worked out once at the end.
    ready = false;
    transfer().revalue();
    ready = true;
    CalcTotals();
    changed();
}

void TFormKC_DBD::DBLookupComboboxEh_DRBMKeyValueChanged() {
    if (!document().isOpen())
        return;
    const QString code = chosenCode(DBLookupComboboxEh_DRBM);
    // An audited bill skips the writes, but InStoreCode is still brought up to date below.
    if (isOpenUnaudited()) {
        if (code.isEmpty())
            return;
        Dataset& h = SQL_ZB();
        if (h.asString(QStringLiteral("DRBMBM")) != code)
            h.setValue(QStringLiteral("DRBMBM"), code);
        // The stored name comes from the MZ column, whereas the box lists MC. locate also makes
        // the department the current row, from which value() reads.
        if (inDeptList.locate(QStringLiteral("BM"), code) &&
            h.asString(QStringLiteral("DRBMMC")) != inDeptList.asString(QStringLiteral("MZ")))
            h.setValue(QStringLiteral("DRBMMC"), inDeptList.value(QStringLiteral("MZ")));
    }
    // GetStoreCode is given the list itself, so locate must first have put it on the chosen
    // department. If the code is not in the list, the bill supplies the store.
    if (inDeptList.locate(QStringLiteral("BM"), code))
        GetStoreCode(InStoreCode, &inDeptList);
    else
        InStoreCode = transfer().inStore();
}

bool TFormKC_DBD::kindCheckHeader() {
    Dataset& h = SQL_ZB();
    const struct {
        const char* field;
        QString caption;
        QWidget* box;
    } required[] = {{"DRBMBM", kInCaption, DBLookupComboboxEh_DRBM},
                    {"DCBMBM", kOutCaption, DBLookupComboboxEh_BM},
                    {"JBRBM", QStringLiteral("经办人"), DBLookupComboboxEh_JBR}};
    // CheckFilled answers true when the value is missing. The loop stops at the first such field,
    // so one warning appears at a time and the focus goes to its box.
    for (const auto& r : required)
        if (CheckFilled(this, h.asString(QLatin1String(r.field)), r.caption)) {
            r.box->setFocus();
            return false;
        }
    return true;
}

void TFormKC_DBD::CalcTotals() {
    if (!document().isOpen() || !SQL_MX().isOpen())
        return;
    // The earlier state is restored instead of setting true, so a call made while ready is off
    // does not switch the arithmetic on too early.
    const bool was = ready;
    ready = false;
    const TransferBill::Totals t = transfer().transferTotals();
    ready = was;
    const struct {
        const char* field;
        int decimals;
        double sum;
    } footers[] = {{"SL", QtyDecimals, t.quantity},
                   {"JE", 2, t.amount},
                   {"DBCB", 2, t.cost},
                   {"DBCE", 2, t.difference}};
    DBGridEh1->beginUpdate();
    // A column that is not in the grid is skipped, and the other footers are still set.
    for (const auto& f : footers) {
        const int c = DBGridEh1->indexOfField(QLatin1String(f.field));
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, f.decimals, false, f.sum);
    }
    DBGridEh1->endUpdate();
    kindTotals();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

QStringList TFormKC_DBD::stockPickList() {
    return {OutStoreCode(), PriceColumn()};
}

// The retail column LSJ is needed with every kind but must not be listed twice: price column "LSJ"
// gives "LSJ", while a column "P" would give "P,LSJ".
QString TFormKC_DBD::pickedPriceColumns() const {
    const QString price = transfer_().priceColumn();
    return price == QLatin1String("LSJ") ? price : price + QStringLiteral(",LSJ");
}

void TFormKC_DBD::fillEnteredLine(const Dataset& product) {
    transfer().fillLine(product);
}

// The common gate of the bulk fills. The out department is always required; the in department only
// where the caller asks for it, as the transfer and replenishment sources do. A refusal puts the
// focus on the empty box.
bool TFormKC_DBD::fillAllowed(bool needsInDepartment) {
    if (!isOpenUnaudited())
        return false;
    SQL_ZB().post();
    if (CheckFilled(this, SQL_ZB().asString(QStringLiteral("DCBMBM")), kOutCaption)) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    if (needsInDepartment &&
        CheckFilled(this, SQL_ZB().asString(QStringLiteral("DRBMBM")), kInCaption)) {
        DBLookupComboboxEh_DRBM->setFocus();
        return false;
    }
    return true;
}

// Closes a fill: each caller has set ready to false before it let the bill write lines.
void TFormKC_DBD::filled() {
    ready = true;
    CalcTotals();
    changed();
}

void TFormKC_DBD::btALLClick() {
    if (!fillAllowed(false))
        return;
    ready = false;
    // An empty grid is not required; how lines already there are treated is up to fillFromStock.
    transfer().fillFromStock(chosenCode(ComboBox_LB));
    filled();
}

// Lets the operator pick a bill from the given header table and returns its number, or an empty
// string when the picker is cancelled. The columns follow the table: receipts have a supplier and
// tax, replenishment bills one department, and any other table gets the two departments of a
// transfer.
QString TFormKC_DBD::pickReference(const QString& table, const QString& suffix,
                                   const QString& dept) {
    PickerColumns columns;
    if (table == QLatin1String("RKD_ZB"))
        columns = {{"ID", "单据编号"},  {"RQ", "单据日期"}, {"BMMC", "部门"},  {"DWMC", "供货商"},
                   {"ZSL", "总数量"},   {"ZJE", "总金额"},  {"ZSE", "总税额"}, {"ZHJ", "总合计"},
                   {"JBRMC", "经办人"}, {"ZDR", "制单人"},  {"SHR", "审核人"}, {"BZ", "备注"}};
    else if (table == QLatin1String("BHD_ZB"))
        columns = {{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"},
                   {"ZSL", "总数量"},  {"ZJE", "总金额"},  {"JBRMC", "经办人"},
                   {"ZDR", "制单人"},  {"SHR", "审核人"},  {"BZ", "备注"}};
    else
        columns = {{"ID", "单据编号"},     {"RQ", "单据日期"}, {"DCBMMC", "调出部门"},
                   {"DRBMMC", "调入部门"}, {"ZSL", "总数量"},  {"ZJE", "总金额"},
                   {"JBRMC", "经办人"},    {"ZDR", "制单人"},  {"SHR", "审核人"},
                   {"BZ", "备注"}};
    TFormCX_CKDJ picker(this, dept, QString(), table, suffix, columns, 0);
    if (Prompt::instance().runModal(&picker) != 1)
        return {};
    return picker.chosenNumber();
}

void TFormKC_DBD::PopupMenu1_RKDClick() {
    if (!fillAllowed(false))
        return;
    const QString number =
        pickReference(QStringLiteral("RKD_ZB"), QStringLiteral("采购入库单"), OutStoreCode());
    if (number.isEmpty())
        return;
    // Switched off only once a number is known, so a cancelled pick can return early without a
    // call to filled().
    ready = false;
    transfer().fillFromReceipt(number);
    filled();
}

void TFormKC_DBD::PopupMenu1_DBDClick() {
    // Asks for both departments, unlike the receipt source, although the picker below is given the
    // out store alone.
    if (!fillAllowed(true))
        return;
    const QString number =
        pickReference(QStringLiteral("DBD_ZB"), QStringLiteral("调拨单"), OutStoreCode());
    if (number.isEmpty())
        return;
    ready = false;
    transfer().fillFromBill(TransferBill::Source::Transfer, number);
    filled();
}

void TFormKC_DBD::PopupMenu1_BHDClick() {
    if (!fillAllowed(true))
        return;
    // Here the receiving store goes to the picker, not the sending one as in the other two
    // sources. InStoreCode comes from the in department, which is why fillAllowed is asked to
    // require it.
    const QString number =
        pickReference(QStringLiteral("BHD_ZB"), QStringLiteral("销售补货单"), InStoreCode);
    if (number.isEmpty())
        return;
    ready = false;
    transfer().fillFromBill(TransferBill::Source::Replenishment, number);
    filled();
}

void TFormKC_DBD::btNotOKClick() {
    if (!document().isOpen() || TFormDM::DenyBill(kind(), QStringLiteral("Not OK")))
        return;
    // A confirmed bill waits for its confirmation to be cancelled first, booked or not.
    if (TransferNeedsConfirm && SQL_ZB().asString(QStringLiteral("QR")) == QLatin1String("T")) {
        MsgBox(this, TransferBill::confirmedRefusal(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // The base handler runs only after the right and the confirmation have been checked.
    TStockBillForm::btNotOKClick();
}

bool TFormKC_DBD::kindPrintChecks() {
    // CheckCompanyInfo answers true when printing has to stop, so the result is turned round.
    return !TFormDM::CheckCompanyInfo(false);
}

void TFormKC_DBD::frReport1GetValue(const QString& name, QString& value) {
    if (name.compare(QLatin1String("KCSL"), Qt::CaseInsensitive) == 0) {
        const QVariant held = document().connection().scalar(
            QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM=? and SPBM=?"),
            {OutStoreCode(), SQL_MX().asString(QStringLiteral("SPBM"))});
        value = DecimalRounding::decimalText(held.toDouble());
        return;
    }
    TStockBillForm::frReport1GetValue(name, value);
}

void TFormKC_DBD::ShowStores() {
    if (SQL_MX().isEmpty() || SQL_MX().asString(QStringLiteral("SPBM")).isEmpty())
        return;
    // The window lives on the stack and runs modally, so it is gone when this returns.
    TFormKc006 stores(this, SQL_MX().asString(QStringLiteral("SPBM")));
    Prompt::instance().runModal(&stores);
}

bool TFormKC_DBD::kindHotKey(int action) {
    // Action 410 is answered here and reported as handled even when there is no product to show;
    // other actions go to the base.
    if (action == 410) {
        ShowStores();
        return true;
    }
    return TStockBillForm::kindHotKey(action);
}
