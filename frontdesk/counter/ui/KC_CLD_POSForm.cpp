/*
 * Runs the window that breaks one pack into its pieces. A pack code reaches enterPack from the
 * box, the chooser or a Create function; the bill object fills header and lines, and showPack and
 * CalcTotals copy the result to the screen. While the bill itself writes lines, filling_ is set:
 * it lets rows be inserted and keeps lineChanged from answering the bill's own changes. The
 * department must be set before a new bill is opened, because the bill's store comes from it.
 * btOKClick audits, leaves the pack and the first piece for the caller and closes.
 */
#include "frontdesk/counter/ui/KC_CLD_POSForm.h"

#include "frontdesk/ui/BillDialog.h"
#include "masterdata/ProductLookup.h"
#include "masterdata/ui/SPSplitForm.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using PromptCaption::kTip;

void tell(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

} // namespace

// The base constructor has already built the header and its buttons, so this one hides what the
// bill does not use and adds its own boxes in header rows 3 to 5.
TFormKC_CLD_POS::TFormKC_CLD_POS(QWidget* owner)
    : TBillForm(std::make_unique<UnpackingBill>(TFormDM::Instance().MainConnection),
                QStringLiteral("拆零单"), owner) {
    setObjectName(QStringLiteral("FormKC_CLD_POS"));
    // No partner, no settlement: the store is the caller's.
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBEdit_DWBM, btTS, DBText_DWMC, DBLookupComboboxEh_JSFS,
                                         Label_Balance, btJSLC, btDYPZ})
        w->hide();
    // The settlement label is found by its visible text, so a changed caption in the base window
    // would leave it showing here.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName() == QLatin1String("lbPartner") ||
            l->text() == QStringLiteral("结算方式"))
            l->hide();
    // The store is given by setDepartment or by the stored bill, so the clerk cannot pick another
    // one here.
    DBLookupComboboxEh_BM->setEnabled(false);
    DBLookupComboboxEh_BM->setProperty("Tag", ControlTag::None);

    QGridLayout* g = headerLayout();
    g->addWidget(new QLabel(QStringLiteral("拆零商品"), this), 3, 0, Qt::AlignRight);
    auto* packBox = new QHBoxLayout;
    Edit_SPBM = new QLineEdit(this);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    Edit_SPBM->setProperty("Tag", ControlTag::HeaderEditor);
    btSPBM = new QPushButton(QStringLiteral("…"), this);
    btSPBM->setObjectName(QStringLiteral("btSPBM"));
    btSPBM->setAutoDefault(false);
    btSPBM->setFixedWidth(28);
    btSPBM->setProperty("Tag", ControlTag::HeaderEditor);
    DBText_SPMC = new QLabel(this);
    DBText_SPMC->setObjectName(QStringLiteral("DBText_SPMC"));
    packBox->addWidget(Edit_SPBM, 1);
    packBox->addWidget(btSPBM);
    packBox->addWidget(DBText_SPMC, 2);
    g->addLayout(packBox, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("拆零数量"), this), 3, 4, Qt::AlignRight);
    DBEdit_SL = new QLineEdit(this);
    DBEdit_SL->setObjectName(QStringLiteral("DBEdit_SL"));
    DBEdit_SL->setProperty("Tag", ControlTag::HeaderEditor);
    g->addWidget(DBEdit_SL, 3, 5);
    // Each attribute takes two grid columns, title then value: i = 0 uses columns 0 and 1, i = 2
    // uses 4 and 5. Titles and object names count from 1, so the last label is DBText_SX03.
    for (int i = 0; i < 3; ++i) {
        g->addWidget(new QLabel(attributeTitle(i + 1) + QStringLiteral("："), this), 4, i * 2,
                     Qt::AlignRight);
        DBText_SX[i] = new QLabel(this);
        DBText_SX[i]->setObjectName(QStringLiteral("DBText_SX0%1").arg(i + 1));
        g->addWidget(DBText_SX[i], 4, i * 2 + 1);
    }
    g->addWidget(new QLabel(QStringLiteral("拆零金额"), this), 5, 0, Qt::AlignRight);
    DBText_JE = new QLabel(this);
    DBText_JE->setObjectName(QStringLiteral("DBText_JE"));
    g->addWidget(DBText_JE, 5, 1);
    tbDY = new QPushButton(QStringLiteral("定义[&C]"), this);
    tbDY->setObjectName(QStringLiteral("tbDY"));
    toolRow()->insertWidget(7, tbDY);

    connect(Edit_SPBM, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { enterPack(Edit_SPBM->text().trimmed(), true); }); });
    connect(btSPBM, &QPushButton::clicked, this,
            [this] { guarded([this] { DBGridEh1Columns1EditButtonClick(); }); });
    // Qt also sends editingFinished when the box merely loses focus, so a quantity the clerk did
    // not touch is skipped.
    connect(DBEdit_SL, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_SL->isModified())
            return;
        // Cleared before the quantity is handled: a message box shown by SLSetText takes the focus
        // away, and the same text would otherwise be handled a second time.
        DBEdit_SL->setModified(false);
        guarded([this] { SLSetText(DBEdit_SL->text().trimmed()); });
    });
    connect(tbDY, &QPushButton::clicked, this, [this] { guarded([this] { tbDYClick(); }); });

    Dataset& lines = bill().SQL_MX;
    // Pieces come from the split definition only.
    lines.beforeInsert = [this](Dataset&) { return filling_ && !document().isAudited(); };
    // Fires for changes by the clerk and by the bill alike; lineChanged tells them apart by
    // filling_.
    lines.onFieldChange = [this](Dataset&, const QString& field) {
        guarded([&] { lineChanged(field); });
    };
    BillTraits& t = editTraits();
    t.hasPartner = false;
    t.printTitle = QStringLiteral("拆零单");
    t.focusJumps = {{201, Edit_SPBM, true}, {202, DBEdit_SL, true}};
    resize(900, 560);
}

TFormKC_CLD_POS::~TFormKC_CLD_POS() = default;

// A closed or empty line gives an empty product code, and the window then opens on a new bill with
// no pack entered.
BillDialog* TFormKC_CLD_POS::CreateForProduct(QWidget* owner, const Dataset& header,
                                              const Dataset& line) {
    return CreateForProduct(owner, header.asString(QStringLiteral("BMBM")),
                            line.isOpen() && !line.isEmpty() ? line.asString(QStringLiteral("SPBM"))
                                                             : QString());
}

// placed turns true only after setDepartment has returned. If that fails, the caller still gets a
// dialog to free, but no bill is opened in it.
BillDialog* TFormKC_CLD_POS::CreateForProduct(QWidget* owner, const QString& deptCode,
                                              const QString& productCode) {
    auto* form = new TFormKC_CLD_POS;
    auto* dialog = new BillDialog(owner, form);
    bool placed = false;
    form->guarded([&] {
        form->setDepartment(deptCode);
        placed = true;
    });
    if (!placed)
        return dialog;
    dialog->openBill(QString());
    // The focus goes to the audit button first, since enterPack moves it to the pack box when the
    // pack is not accepted. In the other order that move would be lost.
    if (!productCode.isEmpty() && form->document().isOpen()) {
        form->btOK->setFocus();
        form->guarded([&] { form->enterPack(productCode, false); });
    }
    return dialog;
}

// The bill number is tried first, so a code that is both a stored bill and a product opens the
// bill.
BillDialog* TFormKC_CLD_POS::CreateByName(QWidget* owner, const QString& billOrProduct) {
    const bool stored =
        !TFormDM::Instance()
             .MainConnection
             .scalar(QStringLiteral("select ID from CLD_ZB where ID=?"), {billOrProduct})
             .isNull();
    return stored ? CreateForBill(owner, billOrProduct)
                  : CreateForProduct(owner, UserDept, billOrProduct);
}

BillDialog* TFormKC_CLD_POS::CreateForBill(QWidget* owner, const QString& billNo) {
    auto* form = new TFormKC_CLD_POS;
    auto* dialog = new BillDialog(owner, form);
    dialog->openBill(billNo);
    return dialog;
}

// Must run before a new bill is opened. The department itself is not kept, just its store and that
// store's name.
void TFormKC_CLD_POS::setDepartment(const QString& deptCode) {
    UnpackingBill& b = bill();
    b.storeCode = StoreOfDepartment(b.connection(), deptCode);
    b.storeName = TFormDM::LookupName(QStringLiteral("BM_BM"), b.storeCode);
}

void TFormKC_CLD_POS::FormCreate() {
    TBillForm::FormCreate();
    DMWindows::ApplyGridLayout(DBGridEh1, kind(), QStringLiteral("[DJ][JE]"));
    guarded([this] { TFormDM::OpenHotKeys(QStringLiteral("CLD_POS"), hotKeys); });
}

// CalcTotals finds its footer columns by the names SL and JE, so renaming either field here would
// silently drop that total.
void TFormKC_CLD_POS::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, false);
    grid->addColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60, false);
    grid->addColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 60, true);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("金额"), 70, true);
    grid->addColumn(QStringLiteral("SPLIT_NUM"), QStringLiteral("拆零数"), 50, false);
    grid->addColumn(QStringLiteral("CBBL"), QStringLiteral("分摊成本比例(%)"), 70, false);
    grid->endUpdate();
}

// Forgets the result of an earlier bill, so that packCode() and pieceCode() stay empty until this
// one is audited.
void TFormKC_CLD_POS::newBillShown() {
    packCode_.clear();
    pieceCode_.clear();
}

// A stored bill brings its own store, which replaces what setDepartment may have set. The stock
// search in enterPack then looks in the right place.
void TFormKC_CLD_POS::billShown() {
    bill().storeCode = bill().SQL_ZB.asString(QStringLiteral("BMBM"));
    bill().storeName = bill().SQL_ZB.asString(QStringLiteral("BMMC"));
    showPack();
}

// Copies the header to the boxes and never the other way. With no open bill the boxes go blank,
// and a null quantity shows as blank rather than as zero.
void TFormKC_CLD_POS::showPack() {
    const bool open = document().isOpen();
    const Dataset& h = bill().SQL_ZB;
    auto text = [&](const char* f) { return open ? h.asString(QLatin1String(f)) : QString(); };
    Edit_SPBM->setText(text("SPBM"));
    DBText_SPMC->setText(text("SPMC"));
    for (int i = 0; i < 3; ++i)
        DBText_SX[i]->setText(text(i == 0 ? "SX01" : i == 1 ? "SX02" : "SX03"));
    DBEdit_SL->setText(open && !h.isNull(QStringLiteral("SL"))
                           ? TFormDM::FormatNumber(0, QtyDecimals, true, h.asFloat("SL"))
                           : QString());
    // The text now comes from the bill, so leaving the box must not count as a typed quantity.
    DBEdit_SL->setModified(false);
    DBText_JE->setText(open ? TFormDM::FormatNumber(0, 2, true, h.asFloat("JE")) : QString());
    // There is a split definition to open only once a pack is known.
    tbDY->setEnabled(open && !text("SPBM").isEmpty());
}

void TFormKC_CLD_POS::kindAuditStateChanged(bool audited) {
    Q_UNUSED(audited);
    showPack();
}

// ---- the pack ---------------------------------------------------------------------------------

void TFormKC_CLD_POS::enterPack(const QString& text, bool typed) {
    // Looks the text up as a product, hands the code to the bill, which fills header and lines,
    // then refreshes the screen. Empty text or an audited bill changes nothing.
    if (!isOpenUnaudited() || text.isEmpty())
        return;
    UnpackingBill& b = bill();
    Dataset products(&b.connection());
    // A pack the store holds, unless stock may go negative.
    ProductLookup::Options options;
    // The store limits the search, so storeCode has to be set by now.
    options.store = b.storeCode;
    options.stock = AllowNegativeStock ? ProductLookup::Stock::Any : ProductLookup::Stock::Held;
    ProductLookup::open(products, text, typed ? ProductLookup::typed : ProductLookup::byCode,
                        options);
    if (products.isEmpty()) {
        tell(this, QStringLiteral("无符合条件的商品！"));
        Edit_SPBM->setFocus();
        return;
    }
    // The picker is shown for two or more matches; a true result means no choice was made and the
    // bill stays as it was. Otherwise the current row of products is the chosen one, and its BM is
    // read below.
    if (products.recordCount() > 1 &&
        BillChoosers::instance().PickProductRow(products, QStringLiteral("JJ,LSJ"))) {
        Edit_SPBM->setFocus();
        return;
    }
    // Without this flag beforeInsert would refuse the piece lines. It is reset on the error path
    // too, or the clerk could add lines by hand and price edits would be ignored from then on.
    filling_ = true;
    QString refusal;
    try {
        refusal = b.enterPack(products.asString(QStringLiteral("BM")));
    } catch (...) {
        filling_ = false;
        throw;
    }
    // The screen is refreshed even after a refusal, before the message appears, so the clerk reads
    // it beside what the bill really holds.
    filling_ = false;
    changed();
    showPack();
    CalcTotals();
    if (!refusal.isEmpty()) {
        tell(this, refusal);
        Edit_SPBM->setFocus();
    }
}

// Sets how many packs are broken. The bill works out the effect on the lines, and this window just
// shows it.
void TFormKC_CLD_POS::SLSetText(const QString& text) {
    if (!isOpenUnaudited())
        return;
    double packs = 0;
    // Text that is no valid number never reaches the bill; showPack puts the bill's own quantity
    // back in the box.
    if (!CheckFloat(this, text, QStringLiteral("拆零数量"), packs)) {
        showPack();
        return;
    }
    filling_ = true;
    QString refusal;
    try {
        refusal = bill().setPackQuantity(packs);
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
    if (!refusal.isEmpty())
        tell(this, refusal);
    changed();
    showPack();
    CalcTotals();
}

// Any edit by the clerk marks the bill as changed, but only a price (DJ) or an amount (JE) is
// passed on to pieceChanged.
void TFormKC_CLD_POS::lineChanged(const QString& field) {
    if (filling_ || !isOpenUnaudited())
        return;
    changed();
    const QString f = field.toUpper();
    if (f != QLatin1String("DJ") && f != QLatin1String("JE"))
        return;
    // pieceChanged may write line fields itself, and each write would come back here. The flag
    // stops that loop.
    filling_ = true;
    try {
        bill().pieceChanged(f);
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
    CalcTotals();
}

// Serves the button beside the pack box as well as the grid's own edit button.
void TFormKC_CLD_POS::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    // The list works both ways: it goes in with the store first and comes back with the product
    // code first. That code is exact, so enterPack is told it was not typed.
    QStringList list = {bill().storeCode, QStringLiteral(" "), QStringLiteral(" "),
                        QStringLiteral("0")};
    if (BillChoosers::instance().ChooseStockProduct(list) && !list.isEmpty())
        enterPack(list.first(), false);
}

void TFormKC_CLD_POS::tbDYClick() {
    const QString pack =
        document().isOpen() ? bill().SQL_ZB.asString(QStringLiteral("SPBM")) : QString();
    if (!pack.isEmpty())
        TFormSPSplit::open(this, pack);
}

// ---- totals, save, audit ----------------------------------------------------------------------

void TFormKC_CLD_POS::CalcTotals() {
    // Puts the totals in the grid footer. The quantity is added up from the lines, while the
    // amount is read from the header: lines of 10 and 20 pieces show 30, next to the header's JE.
    Dataset& line = bill().SQL_MX;
    if (!document().isOpen() || !line.isOpen())
        return;
    double pieces = 0;
    for (int r = 0; r < line.recordCount(); ++r)
        pieces += line.valueAt(r, QStringLiteral("SL")).toDouble();
    DBGridEh1->beginUpdate();
    const struct {
        const char* field;
        int decimals;
        double sum;
    } footers[] = {{"SL", QtyDecimals, pieces},
                   {"JE", 2, bill().SQL_ZB.asFloat(QStringLiteral("JE"))}};
    for (const auto& f : footers) {
        const int c = DBGridEh1->indexOfField(QLatin1String(f.field));
        // A field without a column in the grid has no footer to fill.
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, f.decimals, false, f.sum);
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

// Returns true when the bill may go on. An audited bill is not checked again, and a refusal names
// either a missing field or a ready message, with the field looked at first.
bool TFormKC_CLD_POS::CheckLines() {
    if (document().isAudited())
        return true;
    filling_ = true;
    BillRefusal refusal;
    try {
        refusal = bill().check();
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
    if (!refusal.field.isEmpty()) {
        // The empty value makes CheckFilled report the field as missing. Its result is not needed,
        // since the answer here is no either way.
        CheckFilled(this, QString(), refusal.field);
        Edit_SPBM->setFocus();
        return false;
    }
    if (!refusal.message.isEmpty()) {
        tell(this, refusal.message);
        return false;
    }
    return true;
}

// PostBill's outcome is read from the bill's state: if it is not audited, the window stays open
// for the clerk to correct it.
void TFormKC_CLD_POS::btOKClick() {
    PostBill(AuditStep::Audit);
    if (!document().isOpen() || !document().isAudited())
        return;
    packCode_ = bill().SQL_ZB.asString(QStringLiteral("SPBM"));
    const Dataset& line = bill().SQL_MX;
    pieceCode_ = line.isEmpty() ? QString() : line.valueAt(0, QStringLiteral("SPBM")).toString();
    // A caller that knows only the dialog reads the result from it.
    window()->setProperty("PackCode", packCode_);
    // Both properties have to be set before close(), as the caller may read them as soon as the
    // dialog ends.
    window()->setProperty("PieceCode", pieceCode_);
    close();
}

// Key 403 is caught before the base window sees it. With no pack entered it returns 0 and does not
// fall back to the current piece.
int TFormKC_CLD_POS::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action != 403)
        return TBillForm::FormKeyDown(event);
    const QString pack =
        document().isOpen() ? SQL_ZB().asString(QStringLiteral("SPBM")) : QString();
    if (pack.isEmpty())
        return 0;
    guarded([&] { BillChoosers::instance().ShowPicture(pack, bill().storeCode); });
    return action;
}

// Key 502 works like a click on btNotOK. While that button is disabled the key is reported as not
// handled.
bool TFormKC_CLD_POS::kindHotKey(int action) {
    switch (action) {
    case 502:
        if (!btNotOK->isEnabled())
            return false;
        btNotOKClick();
        return true;
    default:
        return false;
    }
}

// Supplies SP, one text with the pack's code, name, two attributes and quantity; other names go to
// the base window.
void TFormKC_CLD_POS::frReport1GetValue(const QString& name, QString& value) {
    if (name == QLatin1String("SP")) {
        const Dataset& h = bill().SQL_ZB;
        value = QStringLiteral("商品编码：") + h.asString(QStringLiteral("SPBM")) +
                QStringLiteral("；商品名称：") + h.asString(QStringLiteral("SPMC")) +
                QStringLiteral("；") + AttrLabel1 + QStringLiteral("：") +
                h.asString(QStringLiteral("SX01")) + QStringLiteral("；") + AttrLabel2 +
                QStringLiteral("：") + h.asString(QStringLiteral("SX02")) +
                QStringLiteral("；拆零数量：") + h.asString(QStringLiteral("SL"));
        return;
    }
    TBillForm::frReport1GetValue(name, value);
}
