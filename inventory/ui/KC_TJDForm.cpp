/*
 * Edits one price-adjustment bill: the constructor builds the header controls, FormCreate gives
 * them starting values, and lines then arrive by EnterProduct for single products or by
 * BitBtn1Click for a whole category. BitBtn2Click fills in new prices by percentage. The lines and
 * header belong to the bill object; the window only gathers input, calls the bill and reports
 * refusals. Methods that change lines first require an open, unaudited bill, lower the shared
 * ready flag while the bill works, and call changed() once it has succeeded. The validity dates
 * travel from header to pickers in billShown and back in kindCheckHeader.
 */
#include "inventory/ui/KC_TJDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Only the first ten characters are parsed, so "2024-03-05 08:30:00" gives 5 March 2024. A null or
// malformed field gives an invalid QDate, which the caller has to test.
QDate dateOf(const Dataset& header, const char* field) {
    return QDate::fromString(header.asString(QLatin1String(field)).left(10), Qt::ISODate);
}

} // namespace

TFormKC_TJD::TFormKC_TJD(QWidget* owner)
    : TStockBillForm(std::make_unique<PriceAdjustmentBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("调价(促销)单"), owner),
      categories_(&document().connection()) {
    setObjectName(QStringLiteral("FormKC_TJD"));
    BillTraits& t = editTraits();
    t.printTitle = QStringLiteral("调价单");
    t.printAmountField.clear();
    t.auditRightAfterSave = true;
    // The numeric line fields are the purchase price plus an old and a new column for each entry
    // of priceColumns(), so a price added there is covered here too.
    QStringList numbers = {QStringLiteral("JJ")};
    for (const auto& p : PriceAdjustmentBill::priceColumns())
        numbers << p.oldColumn << p.column;
    t.lineNumberFields = numbers;
    btDYPZ->hide();

    QGridLayout* g = headerLayout();
    // The barcode box looks every text up as a product, also an empty one.
    g->addWidget(new QLabel(QStringLiteral("商品条码"), this), 2, 0,
                 Qt::AlignRight | Qt::AlignVCenter);
    Edit_Codebar = new QLineEdit(this);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    Edit_Codebar->setProperty("Tag", ControlTag::KeepsEnter);
    setBarcodeBox(Edit_Codebar);
    g->addWidget(Edit_Codebar, 2, 1);
    connect(Edit_Codebar, &QLineEdit::returnPressed, this, [this] {
        const QString text = Edit_Codebar->text();
        // The box is emptied before the lookup, so the next scan starts from a blank box even when
        // this one finds nothing or fails.
        Edit_Codebar->clear();
        guarded([&] { EnterProduct(text.trimmed(), ProductEntry::Scanned); });
    });

    auto dateBox = [this](const char* name) {
        auto* box = new QDateEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        box->setProperty("Tag", ControlTag::HeaderEditor);
        connect(box, &QDateEdit::userDateChanged, this, [this] { changed(); });
        return box;
    };
    g->addWidget(new QLabel(QStringLiteral("生效日期："), this), 3, 0,
                 Qt::AlignRight | Qt::AlignVCenter);
    DateTimePicker2 = dateBox("DateTimePicker2");
    g->addWidget(DateTimePicker2, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), this), 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    DateTimePicker3 = dateBox("DateTimePicker3");
    g->addWidget(DateTimePicker3, 3, 3);

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    ComboBox_LB = new QComboBox(this);
    ComboBox_LB->setObjectName(QStringLiteral("ComboBox_LB"));
    ComboBox_LB->setProperty("Tag", ControlTag::HeaderEditor);
    tools->addWidget(ComboBox_LB, 2);
    BitBtn1 = new QPushButton(QStringLiteral("提取[&T]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // In a dialog an auto-default button can be pressed by Enter from another field; here that
    // would start an extraction.
    BitBtn1->setAutoDefault(false);
    tools->addWidget(BitBtn1);
    tools->addSpacing(24);
    ComboBox_JG = new QComboBox(this);
    ComboBox_JG->setObjectName(QStringLiteral("ComboBox_JG"));
    // The item text is also the key: BitBtn2Click passes it unchanged to generate(), so it has to
    // stay the choice text of priceColumns().
    for (const auto& p : PriceAdjustmentBill::priceColumns())
        ComboBox_JG->addItem(p.choice);
    ComboBox_JG->setCurrentText(QStringLiteral("零售价生成幅度"));
    tools->addWidget(ComboBox_JG, 1);
    Edit_FD = new QLineEdit(this);
    Edit_FD->setObjectName(QStringLiteral("Edit_FD"));
    tools->addWidget(Edit_FD, 1);
    tools->addWidget(new QLabel(QStringLiteral("%"), this));
    BitBtn2 = new QPushButton(QStringLiteral("执行[&R]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    tools->addWidget(BitBtn2);
    tools->addStretch(1);
    g->addLayout(tools, 4, 0, 1, 6);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn2Click(); }); });
    t.focusJumps = {{184, DateTimePicker2, true}};
}

TFormKC_TJD::~TFormKC_TJD() = default;

void TFormKC_TJD::FormCreate() {
    TStockBillForm::FormCreate();
    DateTimePicker2->setDate(ServerDate);
    // A new bill starts valid from the server's date to 30 days later, for example 1 March to 31
    // March. The server's date is used, not the workstation's clock.
    DateTimePicker3->setDate(ServerDate.addDays(30));
    guarded([this] {
        categories_.setSql(
            QStringLiteral("select BM,MC,CC from BM_SPLB where QY_FLAG='T' order by BM"));
        TFormDM::IndentLookup(categories_, QStringLiteral("ALL"));
    });
    for (int r = 0; r < categories_.recordCount(); ++r)
        ComboBox_LB->addItem(categories_.valueAt(r, "MC").toString(), categories_.valueAt(r, "BM"));
    // findData gives -1 when no category has the code "%"; qMax then falls back to the first
    // entry.
    ComboBox_LB->setCurrentIndex(qMax(0, ComboBox_LB->findData(QStringLiteral("%"))));
}

void TFormKC_TJD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    grid->addColumn(QStringLiteral("JJ"), QStringLiteral("最近一次进货价"), 90, false);
    // Matched to priceColumns() by position: the order must agree, and a ninth price column would
    // need a ninth title. The old and new columns of a price share the part before the bar, and
    // only the new one is editable.
    const QStringList titles = {QStringLiteral("批发价"), QStringLiteral("零售价"),
                                QStringLiteral("会员价"), QStringLiteral("售价一"),
                                QStringLiteral("售价二"), QStringLiteral("售价三"),
                                QStringLiteral("售价四"), QStringLiteral("售价五")};
    const auto& prices = PriceAdjustmentBill::priceColumns();
    for (int i = 0; i < prices.size(); ++i) {
        const int old = grid->addColumn(prices.at(i).oldColumn,
                                        titles.at(i) + QStringLiteral("|旧"), 60, false);
        const int now =
            grid->addColumn(prices.at(i).column, titles.at(i) + QStringLiteral("|新"), 60, true);
        // The sale prices one to five show once the operator lays the grid out so.
        if (i >= 3)
            grid->column(old).visible = grid->column(now).visible = false;
    }
    grid->endUpdate();
}

// A header without a usable date leaves that picker as it stands, so the defaults from FormCreate
// survive.
void TFormKC_TJD::billShown() {
    const Dataset& h = SQL_ZB();
    for (const auto& [box, field] :
         {std::pair{DateTimePicker2, "SSSJ1"}, std::pair{DateTimePicker3, "SSSJ2"}})
        if (dateOf(h, field).isValid())
            box->setDate(dateOf(h, field));
}

// Despite being a check it refuses nothing: it moves the picker dates into the header before the
// save. An audited bill returns first, so its stored dates stay untouched.
bool TFormKC_TJD::kindCheckHeader() {
    if (document().isAudited())
        return true;
    Dataset& h = SQL_ZB();
    h.setValue(QStringLiteral("SSSJ1"), DateTimePicker2->date());
    h.setValue(QStringLiteral("SSSJ2"), DateTimePicker3->date());
    return true;
}

// Returns true only when a line was filled. No match, or a true result from PickProductRow among
// several matches, leaves the lines as they were and hands the focus question to leaveCodeCell.
bool TFormKC_TJD::EnterProduct(const QString& code, ProductEntry how) {
    if (!isOpenUnaudited())
        return false;
    PriceAdjustmentBill& b = priceBill();
    const InventoryBill::Match match = how == ProductEntry::ByCode  ? InventoryBill::Match::Code
                                       : how == ProductEntry::Typed ? InventoryBill::Match::Typed
                                                                    : InventoryBill::Match::Barcode;
    Dataset product(&b.connection());
    b.findProducts(product, code, match, storeCode());
    if (product.isEmpty()) {
        MsgBox(this, QStringLiteral("无符合条件的商品！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        leaveCodeCell(how);
        return false;
    }
    if (product.recordCount() > 1 &&
        BillChoosers::instance().PickProductRow(product, QStringLiteral("JJ,PFJ,LSJ,HYJ"))) {
        leaveCodeCell(how);
        return false;
    }
    Dataset& line = SQL_MX();
    if (line.isEmpty() ||
        (how == ProductEntry::Scanned && !line.asString(QStringLiteral("SPBM")).isEmpty()))
        line.append();
    ready = false;
    b.fillLine(product);
    line.post();
    ready = true;
    changed();
    return true;
}

void TFormKC_TJD::BitBtn1Click() {
    if (!isOpenUnaudited())
        return;
    if (MsgBox(this, QStringLiteral("您确信要提取选中类别中的全部商品吗?"), PromptCaption::kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // An empty combo box has no current data, and the empty code then becomes "%", the same value
    // that FormCreate selects.
    const QString category = ComboBox_LB->currentData().toString();
    ready = false;
    try {
        priceBill().extract(category.isEmpty() ? QStringLiteral("%") : category);
    } catch (...) {
        // The flag goes up again before the exception travels on to guarded(), otherwise one
        // failed extraction would leave the form with ready down for good.
        ready = true;
        throw;
    }
    ready = true;
    changed();
}

void TFormKC_TJD::BitBtn2Click() {
    if (!isOpenUnaudited())
        return;
    const QString caption = ComboBox_JG->currentText();
    const QString text = Edit_FD->text().trimmed();
    double percent = 0;
    // Both an empty percentage and one that is not a number end here, before any line is touched;
    // percent is set by CheckFloat and is used only after it succeeds.
    if (CheckFilled(this, text, caption) || !CheckFloat(this, text, caption, percent)) {
        ComboBox_JG->setFocus();
        return;
    }
    ready = false;
    try {
        priceBill().generate(caption, percent);
    } catch (...) {
        ready = true;
        throw;
    }
    ready = true;
    changed();
}

// A refusal converts to true and carries the message to show. Audited bills pass unchecked, as
// their lines are no longer open to change.
bool TFormKC_TJD::CheckLines() {
    if (document().isAudited())
        return true;
    ready = false;
    const BillRefusal refusal = priceBill().checkLines();
    ready = true;
    if (!refusal)
        return true;
    MsgBox(this, refusal.message, PromptCaption::kTip, MB::OK | MB::ICONWARNING);
    return false;
}
