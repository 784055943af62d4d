/*
 * Builds and runs the window for one bill of a BusinessDocument, moving data between its widgets
 * and the document's datasets SQL_ZB (header) and SQL_MX (lines). A typed or proposed number ends
 * in openNumber, which loads that bill or starts a blank one. Later edits reach the datasets,
 * whose change hooks redo the row arithmetic and the totals. Posting, printing and exporting first
 * go through SaveBill with its header and line checks. Derived kinds adapt the window through
 * traits_ and hook methods. The flags showing_, ready and settingNumber_ keep the window's own
 * writes from being handled as user input.
 */
#include "trade/ui/BillForm.h"

#include "masterdata/PartnerLookup.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatDesign.h"
#include "shell/ui/ToolButtons.h"
#include "trade/document/SalesPricing.h"
#include "trade/document/SettlementMethods.h"
#include "trade/ui/BillChoosers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
constexpr int kHeaderTag = ControlTag::HeaderEditor;
// Windows virtual-key codes; leaveCodeCell sends the two as the chord Shift+Tab.
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

// The line columns whose change makes lineFieldChanged recalculate the row and the totals. The
// constructor also uses them as the default lineNumberFields, which FormCreate gives a two-decimal
// display. A number column left out of this list can change without the row following it.
const QStringList& arithmeticFields() {
    static const QStringList fields = {"SL",    "YJ", "YJ_HS", "ZK", "DJ",
                                       "DJ_HS", "RT", "JE",    "SE", "HJ"};
    return fields;
}

// A dynamic property lets any widget class carry the number without a subclass of its own.
void tag(QWidget* w, int value) {
    w->setProperty("Tag", value);
}

// A header column's text; "" for a column the kind's header lacks (a bill without partner).
QString headerText(const Dataset& h, const QString& field) {
    return h.hasField(field) ? h.asString(field) : QString();
}

} // namespace

void ShowBillError(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

// Adds the columns from left to right. codeEditable concerns SPBM alone; the other columns are
// passed false. With attributes = 2 the columns SX01 and SX02 stand between the name and the unit,
// and with 0 there are none.
void DeclareProductColumns(DBGrid* grid, bool codeEditable, int attributes) {
    grid->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 36, false);
    grid->addColumn(QStringLiteral("SPBM"), QStringLiteral("商品编码"), 100, codeEditable);
    grid->addColumn(QStringLiteral("SPMC"), QStringLiteral("商品名称"), 140, false);
    for (int i = 1; i <= attributes; ++i)
        grid->addColumn(QStringLiteral("SX0%1").arg(i), attributeTitle(i), 60, false);
    grid->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 40, false);
}

// Builds the widgets, connects them and hooks the datasets, but opens no list and reads no bill.
// Whatever depends on the kind's traits or overrides has to wait for FormCreate. document must not
// be null, since its connection is read before it is moved in.
TBillForm::TBillForm(std::unique_ptr<BusinessDocument> document, const QString& caption,
                     QWidget* owner)
    // The lists are members declared before the document: they take its connection first.
    : MdiChildForm(owner), deptList(&document->connection()), staffList(&document->connection()),
      methodList(&document->connection()), hotKeys(&document->connection()),
      partnerRow(&document->connection()), doc_(std::move(document)) {
    setObjectName(QStringLiteral("Form") + caption);
    setWindowTitle(caption);
    setKeyPreview(true);
    // Only a default: a kind may replace the list until FormCreate reads it.
    traits_.lineNumberFields = arithmeticFields();

    auto* root = new QVBoxLayout(this);
    tools_ = new QHBoxLayout;
    // The object names matter beyond this call, because runHotKey finds tbADD, tbSave and tbPrint
    // by name.
    addToolButtons<TBillForm>(this, tools_,
                              {{"tbADD", "新增[&A]", &TBillForm::tbADDClick},
                               {"tbSave", "保存[&S]", &TBillForm::tbSaveClick},
                               {"tbDelete", "删除[&D]", &TBillForm::tbDeleteClick},
                               {"tbDC", "导出[&O]", &TBillForm::tbDCClick},
                               {"tbPrint", "打印[&P]", &TBillForm::tbPrintClick},
                               {"tbHotKey", "热键[&H]", &TBillForm::tbHotKeyClick},
                               {"tbSZBL", "表栏[&B]", &TBillForm::tbSZBLClick}});
    tools_->addStretch(1);
    addToolButtons<TBillForm>(this, tools_, {{"tbExit", "退出[&E]", &TBillForm::tbExitClick}});
    root->addLayout(tools_);

    auto* title = new QLabel(caption, this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);

    header_ = new QGridLayout;
    auto label = [this](const char* text, int row, int column) {
        header_->addWidget(new QLabel(QString::fromUtf8(text), this), row, column,
                           Qt::AlignRight | Qt::AlignVCenter);
    };
    label("单据编号", 0, 0);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    header_->addWidget(Edit_ID, 0, 1);
    label("单据日期", 0, 2);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    tag(DateTimePicker1, kHeaderTag);
    header_->addWidget(DateTimePicker1, 0, 3);
    label("部门", 0, 4);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    tag(DBLookupComboboxEh_BM, kHeaderTag);
    header_->addWidget(DBLookupComboboxEh_BM, 0, 5);

    // The kind's caption is set in FormCreate: a constructor only sees the base's.
    auto* partnerLabel = new QLabel(traits_.partnerCaption, this);
    partnerLabel->setObjectName(QStringLiteral("lbPartner"));
    header_->addWidget(partnerLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* partnerBox = new QHBoxLayout;
    DBEdit_DWBM = new QLineEdit(this);
    DBEdit_DWBM->setObjectName(QStringLiteral("DBEdit_DWBM"));
    tag(DBEdit_DWBM, kHeaderTag);
    btTS = new QPushButton(QStringLiteral("…"), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    // Inside a QDialog, such as BillDialog, push buttons are auto-default, and Enter in an edit
    // box would then click one of them. The bottom buttons switch it off for the same reason.
    btTS->setAutoDefault(false);
    btTS->setFixedWidth(28);
    // The skins pad buttons 12 pixels a side: this narrow one would show a single dot.
    btTS->setStyleSheet(QStringLiteral("padding: 0px;"));
    tag(btTS, kHeaderTag);
    DBText_DWMC = new QLabel(this);
    DBText_DWMC->setObjectName(QStringLiteral("DBText_DWMC"));
    partnerBox->addWidget(DBEdit_DWBM, 1);
    partnerBox->addWidget(btTS);
    partnerBox->addWidget(DBText_DWMC, 2);
    // Spans grid columns 1 to 3, which leaves 4 and 5 for the handler's label and box.
    header_->addLayout(partnerBox, 1, 1, 1, 3);
    label("经办人", 1, 4);
    DBLookupComboboxEh_JBR = new QComboBox(this);
    DBLookupComboboxEh_JBR->setObjectName(QStringLiteral("DBLookupComboboxEh_JBR"));
    tag(DBLookupComboboxEh_JBR, kHeaderTag);
    header_->addWidget(DBLookupComboboxEh_JBR, 1, 5);
    label("结算方式", 2, 0);
    // The caption gets a name so that FormCreate can find it and hide it together with its box for
    // a kind without partner.
    header_->itemAtPosition(2, 0)->widget()->setObjectName(QStringLiteral("lbJSFS"));
    DBLookupComboboxEh_JSFS = new QComboBox(this);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    tag(DBLookupComboboxEh_JSFS, kHeaderTag);
    header_->addWidget(DBLookupComboboxEh_JSFS, 2, 1);
    // The label goes into column 2 and the box starts one further, so a span of 3 fills columns 3
    // to 5.
    DBEdit_BZ = addHeaderEdit(QStringLiteral("DBEdit_BZ"), QStringLiteral("BZ"),
                              QStringLiteral("备注"), 2, 2, 3);
    // The boxes share the width whatever rows a kind hides: a bill without a partner row would
    // otherwise give all of it to the number box and squeeze the department and handler.
    header_->setColumnStretch(1, 3);
    header_->setColumnStretch(3, 1);
    header_->setColumnStretch(5, 2);
    for (QComboBox* box : {DBLookupComboboxEh_BM, DBLookupComboboxEh_JBR})
        box->setMinimumWidth(150);
    root->addLayout(header_);

    Label_Balance = new QLabel(this);
    Label_Balance->setObjectName(QStringLiteral("Label_Balance"));
    root->addWidget(Label_Balance);

    auto* body = new QHBoxLayout;
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&doc_->SQL_MX);
    // The window sees the grid's keys and clicks through its key preview (an application
    // filter): a filter of the grid's own would look at each key a second time.
    body->addWidget(DBGridEh1, 3);
    // Left empty here for a kind's own widgets beside the grid. Its stretch of 0 against the
    // grid's 3 leaves the spare width to the grid.
    side_ = new QHBoxLayout;
    body->addLayout(side_, 0);
    root->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    Label_State = new QLabel(this);
    Label_State->setObjectName(QStringLiteral("Label_State"));
    bottom->addWidget(Label_State, 1);
    auto addButton = [this, bottom](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    btOK = addButton("btOK", "审核通过(&T)");
    btNotOK = addButton("btNotOK", "取消审核(&Q)");
    btJSLC = addButton("btJSLC", "结算历程(&H)");
    btDYPZ = addButton("btDYPZ", "调阅凭证(&L)");
    root->addLayout(bottom);

    // A number changed by typing or by a plain setText closes the bill on show. setNumberBox
    // raises settingNumber_ to write the box without that effect.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        if (!settingNumber_)
            Edit_IDChange();
    });
    // Qt sends editingFinished on Enter and again when the focus leaves; numberEdited_ makes the
    // second call of Edit_IDExit do nothing.
    connect(Edit_ID, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { Edit_IDExit(); }); });
    // The signal also comes when the focus merely passes through the box. isModified is true only
    // after typing, because showHeader resets it, so an untouched partner is not looked up again
    // and does not reset department and handler.
    connect(DBEdit_DWBM, &QLineEdit::editingFinished, this, [this] {
        if (!DBEdit_DWBM->isModified())
            return;
        // Cleared before the lookup: a message box opened there takes the focus from this box,
        // which can send editingFinished again for the same text.
        DBEdit_DWBM->setModified(false);
        guarded([this] { SQL_ZBDWBMSetText(DBEdit_DWBM->text().trimmed(), true); });
    });
    connect(btTS, &QPushButton::clicked, this, [this] { guarded([this] { btTSClick(); }); });
    // activated is sent for a choice by the user and not for setCurrentIndex, so selectCombo can
    // set the boxes without running these handlers.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_BMKeyValueChanged(); }); });
    connect(DBLookupComboboxEh_JBR, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_JBRKeyValueChanged(); }); });
    connect(DBLookupComboboxEh_JSFS, &QComboBox::activated, this,
            [this] { guarded([this] { DBLookupComboboxEh_JSFSKeyValueChanged(); }); });
    // setDate sends this signal too, hence the test of showing_, which openNumber raises around
    // its own setDate. The date itself is not written here; CheckHeader copies it into RQ when the
    // bill is saved.
    connect(DateTimePicker1, &QDateEdit::userDateChanged, this, [this] {
        if (!showing_)
            changed();
    });
    connect(btOK, &QPushButton::clicked, this, [this] { guarded([this] { btOKClick(); }); });
    connect(btNotOK, &QPushButton::clicked, this, [this] { guarded([this] { btNotOKClick(); }); });
    connect(btJSLC, &QPushButton::clicked, this, [this] { btJSLCClick(); });
    connect(btDYPZ, &QPushButton::clicked, this, [this] { btDYPZClick(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { DBGridEh1DblClick(); }); });

    Dataset& lines = doc_->SQL_MX;
    // Answering false refuses the operation, so an audited bill neither gains nor loses lines,
    // whichever method or key asks for it.
    lines.beforeInsert = [this](Dataset&) { return !doc_->isAudited(); };
    lines.beforeDelete = [this](Dataset&) { return !doc_->isAudited(); };
    // The new line takes the record count of that moment as its XH and the bill's number as its
    // ID, so code that appends need not set either.
    lines.afterInsert = [this](Dataset& ds) {
        ds.setValue(QStringLiteral("XH"), ds.recordCount());
        ds.setValue(QStringLiteral("ID"), doc_->billNo());
    };
    lines.onFieldChange = [this](Dataset&, const QString& field) { lineFieldChanged(field); };
    // Writes made while showing_ is up do not count as a change by the user, but
    // headerFieldChanged still gets them, so a kind sees each header write the dataset reports.
    doc_->SQL_ZB.onFieldChange = [this](Dataset&, const QString& field) {
        if (!showing_)
            changed();
        headerFieldChanged(field);
    };
    connect(&lines, &Dataset::currentChanged, this,
            [this] { guarded([this] { currentLineChanged(); }); });
    // Text typed into the code cell is not stored as it stands. It goes through SQL_MXSPBMSetText
    // and EnterProduct, which look the product up and fill the whole line.
    DatasetFields::of(lines).define(QStringLiteral("SPBM"), FieldKind::String).onSetText =
        [this](Dataset&, const QString&, const QString& text) {
            guarded([&] { SQL_MXSPBMSetText(text.trimmed()); });
        };
    resize(1000, 620);
}

TBillForm::~TBillForm() {
    // The child widgets outlive the document and the kind's members, and signal while they go
    // (the focus leaves an edited box): from here on none of their handlers may run, the kind's
    // no more than this base's.
    DisconnectChildren(this);
    // The hooks capture this, while the datasets belong to doc_, which is destroyed only after
    // this body. Unhooked, they cannot call into a window whose derived part is already gone.
    doc_->SQL_MX.onFieldChange = nullptr;
    doc_->SQL_ZB.onFieldChange = nullptr;
    doc_->SQL_MX.beforeInsert = nullptr;
    doc_->SQL_MX.beforeDelete = nullptr;
    doc_->SQL_MX.afterInsert = nullptr;
}

QString TBillForm::DefaultSupplierCode() {
    return DefaultSupplier;
}

// Codes that come from a pick-list are looked up with ProductLookup::Code, typed and scanned text
// with AnyCode. A kind can override this to change the query EnterProduct runs.
ProductLookup::Query TBillForm::productQuery(const QString& code, ProductEntry how) const {
    return ProductLookup::query(code, how == ProductEntry::ByCode ? ProductLookup::Code
                                                                  : ProductLookup::AnyCode);
}

QString TBillForm::printTitle() const {
    return traits_.printTitle.isEmpty() ? windowTitle() : traits_.printTitle;
}

double TBillForm::printAmount() const {
    return traits_.printAmountField.isEmpty() ? 0 : doc_->SQL_ZB.asFloat(traits_.printAmountField);
}

// A kind with exportNamesPartner adds a hyphen and the partner's name from DWMC, which stays empty
// while no bill is open; the others get company and window title only.
QString TBillForm::exportTitle() const {
    if (!traits_.exportNamesPartner)
        return CompanyName + windowTitle();
    return CompanyName + windowTitle() + QStringLiteral("-") +
           (doc_->isOpen() ? doc_->SQL_ZB.asString(QStringLiteral("DWMC")) : QString());
}

bool TBillForm::lastPriceBoxChecked() const {
    return traits_.lastPriceBox && traits_.lastPriceBox->isChecked();
}

// ---- header editors ---------------------------------------------------------------------------

QLineEdit* TBillForm::addHeaderEdit(const QString& objectName, const QString& field,
                                    const QString& caption, int row, int column, int span) {
    header_->addWidget(new QLabel(caption, this), row, column, Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    tag(edit, kHeaderTag);
    header_->addWidget(edit, row, column + 1, 1, span);
    // The entry in bindings_ is what makes showHeader fill this box and focusField find it by its
    // column.
    bindings_.append({edit, field, caption, false});
    // textEdited is sent for typing only, so the setText in showHeader is not written back. Each
    // keystroke goes to the header at once, which suits text but not numbers; see
    // addCheckedHeaderEdit.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        if (!doc_->isOpen() || showing_)
            return;
        guarded([&] { doc_->SQL_ZB.setValue(field, text); });
        Q_UNUSED(edit);
    });
    return edit;
}

QLineEdit* TBillForm::addHeaderNumberEdit(const QString& objectName, const QString& field,
                                          const QString& caption, int row, int column) {
    return addCheckedHeaderEdit(objectName, field, caption, row, column, false);
}

QLineEdit* TBillForm::addHeaderIntegerEdit(const QString& objectName, const QString& field,
                                           const QString& caption, int row, int column) {
    return addCheckedHeaderEdit(objectName, field, caption, row, column, true);
}

// Starts from addHeaderEdit, then replaces the write on each keystroke by one checked write when
// editing ends, so that a half-typed number such as "12." is not judged too early.
QLineEdit* TBillForm::addCheckedHeaderEdit(const QString& objectName, const QString& field,
                                           const QString& caption, int row, int column,
                                           bool whole) {
    QLineEdit* edit = addHeaderEdit(objectName, field, caption, row, column);
    // last() is the binding addHeaderEdit has just appended, so nothing may add another one
    // between that call and these two lines.
    bindings_.last().number = true;
    bindings_.last().whole = whole;
    // Drops every textEdited connection from this box to the window, which here is the one made by
    // addHeaderEdit. It has to come before the connect below, or that one would be dropped as
    // well.
    disconnect(edit, &QLineEdit::textEdited, this, nullptr);
    connect(edit, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, caption, whole] {
        if (!doc_->isOpen() || !edit->isModified())
            return;
        edit->setModified(false);
        guarded([&] {
            const QString text = edit->text().trimmed();
            if (whole)
                TFormDM::SetIntegerFieldText(doc_->SQL_ZB, field, text, caption);
            else
                TFormDM::SetDecimalFieldText(doc_->SQL_ZB, field, text, caption);
        });
        // Reads the header back, so the box shows the value as stored and formatted and not the
        // text as typed.
        showHeader();
    });
    return edit;
}

// Ties a check box to a column that holds "T" or "F". showHeader ticks it for "T" alone, so null
// and any other text show as unticked.
QCheckBox* TBillForm::addHeaderCheck(const QString& objectName, const QString& field,
                                     const QString& caption, int row, int column, int tagValue) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(objectName);
    tag(box, tagValue);
    header_->addWidget(box, row, column);
    bindings_.append({box, field, caption, false});
    // clicked is sent for the user's click and not for setChecked, so showing a bill does not
    // write to its header.
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
        if (!doc_->isOpen() || showing_)
            return;
        guarded(
            [&] { doc_->SQL_ZB.setValue(field, on ? QStringLiteral("T") : QStringLiteral("F")); });
    });
    return box;
}

// Copies the header into the widgets, one way, and blanks them when no bill is open. showing_ is
// raised meanwhile so that these writes are not handled as edits. It ends as false whatever it was
// before, so a caller that needs it raised afterwards must raise it again.
void TBillForm::showHeader() {
    showing_ = true;
    const bool open = doc_->isOpen();
    for (const Binding& b : std::as_const(bindings_)) {
        if (!b.widget)
            continue;
        const QVariant v = open ? doc_->SQL_ZB.value(b.field) : QVariant();
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget.data())) {
            // A null number leaves the box empty and does not appear as 0; otherwise whole numbers
            // get no decimals and the rest two.
            if (b.number && open && !v.isNull())
                edit->setText(TFormDM::FormatNumber(0, b.whole ? 0 : 2, true, v.toDouble()));
            else
                edit->setText(v.toString());
            edit->setModified(false);
        } else if (auto* box = qobject_cast<QCheckBox*>(b.widget.data())) {
            box->setChecked(v.toString() == QLatin1String("T"));
        }
    }
    const bool partner = open && traits_.hasPartner;
    DBEdit_DWBM->setText(partner ? headerText(doc_->SQL_ZB, QStringLiteral("DWBM")) : QString());
    DBEdit_DWBM->setModified(false);
    DBText_DWMC->setText(partner ? headerText(doc_->SQL_ZB, QStringLiteral("DWMC")) : QString());
    selectCombo(DBLookupComboboxEh_BM,
                open ? doc_->SQL_ZB.asString(traits_.departmentField) : QString());
    selectCombo(DBLookupComboboxEh_JBR,
                open ? headerText(doc_->SQL_ZB, QStringLiteral("JBRBM")) : QString());
    selectCombo(DBLookupComboboxEh_JSFS,
                open ? headerText(doc_->SQL_ZB, QStringLiteral("JSFSBM")) : QString());
    QString state;
    if (open)
        state = QStringLiteral("制单人：") + doc_->SQL_ZB.asString(QStringLiteral("ZDR")) +
                QStringLiteral("    审核人：") + doc_->SQL_ZB.asString(QStringLiteral("SHR"));
    Label_State->setText(state);
    showing_ = false;
}

void TBillForm::setBarcodeBox(QLineEdit* box) {
    // Enter and the keypad's Enter reach the box (its returnPressed) instead of moving on.
    tag(box, ControlTag::KeepsEnter);
    barcodeBox_ = box;
}

// Compares column names without regard to case and takes the first match. An unknown column leaves
// the focus where it is.
void TBillForm::focusField(const QString& field) {
    for (const Binding& b : std::as_const(bindings_))
        if (b.widget && b.field.compare(field, Qt::CaseInsensitive) == 0) {
            b.widget->setFocus();
            return;
        }
}

// The items show names and carry the code as their data. With nothing selected the result is
// empty, which the handlers take as no choice.
QString TBillForm::comboCode(QComboBox* combo) const {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// An empty code, or one the list does not contain (findData then gives -1), leaves the box without
// a selection. The old value of showing_ is restored because showHeader calls this while it has
// the flag raised itself.
void TBillForm::selectCombo(QComboBox* combo, const QString& code) {
    const bool was = showing_;
    showing_ = true;
    combo->setCurrentIndex(code.isEmpty() ? -1 : combo->findData(code));
    showing_ = was;
}

// Writes the number while Edit_IDChange is held off, so the open bill is not closed. SaveBill
// relies on this to show the number after a save.
void TBillForm::setNumberBox(const QString& number) {
    settingNumber_ = true;
    Edit_ID->setText(number);
    settingNumber_ = false;
}

bool TBillForm::isOpenUnaudited() const {
    return doc_->isOpen() && !doc_->isAudited();
}

// ---- creation and closing ---------------------------------------------------------------------

void TBillForm::FormCreate() {
    // Placement and the tab come with the child window's showing.
    if (auto* partnerLabel = findChild<QLabel*>(QStringLiteral("lbPartner")))
        partnerLabel->setText(traits_.partnerCaption);
    // A kind without partner loses the whole entry: both captions, the code box, its button, the
    // name and the settlement method. The captions are found by the object names the constructor
    // gave them.
    if (!traits_.hasPartner)
        for (QWidget* w : {static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("lbPartner"))),
                           static_cast<QWidget*>(DBEdit_DWBM), static_cast<QWidget*>(btTS),
                           static_cast<QWidget*>(DBText_DWMC),
                           static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("lbJSFS"))),
                           static_cast<QWidget*>(DBLookupComboboxEh_JSFS)})
            w->hide();
    declareLineColumns(DBGridEh1);
    // Needs the columns declared just before, as it works on what the grid already has.
    DMWindows::ApplyGridLayout(DBGridEh1, windowKind(), traits_.hiddenWithCost);
    // The product code cell's "..." button opens the pick-list, as its hot key and a double
    // click on it do.
    const int code = DBGridEh1->indexOfField(QStringLiteral("SPBM"));
    // indexOfField gives -1 for a kind whose lines have no SPBM, and a read-only code column gets
    // no button either.
    if (code >= 0 && !DBGridEh1->column(code).readOnly)
        DBGridEh1->setItemDelegateForColumn(code, new ChoiceDelegate(DBGridEh1, [this] {
                                                guarded(
                                                    [this] { DBGridEh1Columns1EditButtonClick(); });
                                            }));
    if (!InputMethod.isEmpty())
        DBEdit_BZ->setProperty("InputMethod", InputMethod);
    // From here on lineFieldChanged recalculates a row when one of its number columns changes;
    // while ready is false it stops before the arithmetic.
    ready = true;
    DateTimePicker1->setDate(ServerDate);
    readSettings();
    LoadPrintFormat();
    // The two-decimal format goes in first, so ApplyFieldFormats has the last word on a column
    // that both of them set.
    DatasetFields& fields = DatasetFields::of(doc_->SQL_MX);
    for (const QString& f : std::as_const(traits_.lineNumberFields))
        fields.define(f, FieldKind::BCD).displayFormat = QStringLiteral("0.00");
    TFormDM::ApplyFieldFormats(doc_->SQL_MX);
    // A refused number names its column as the grid titles it ("[数量]的值[abc]…").
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        const DBGridColumn& column = DBGridEh1->column(i);
        FieldDef* d = fields.field(column.fieldName);
        if (d && d->displayLabel.isEmpty())
            d->displayLabel = column.title;
    }
    // The caption is looked up when a text is entered, so it finds the labels the loop above took
    // from the grid's titles.
    TFormDM::HookBCDSetText(
        doc_->SQL_MX, [](Dataset& ds, const QString& field, const QString& text) {
            TFormDM::SetDecimalFieldText(ds, field, text, DatasetFields::of(ds).caption(field));
        });
    // A failure inside ends the block and the steps after it are skipped, yet the window still
    // opens with the lists it has by then. FormKeyDown therefore tests whether hotKeys is open.
    guarded([this] {
        TFormDM::OpenHotKeys(windowKind(), hotKeys);
        TFormDM::OpenDeptList(deptList, false, true, QString());
        DBLookupComboboxEh_BM->clear();
        for (int r = 0; r < deptList.recordCount(); ++r)
            DBLookupComboboxEh_BM->addItem(deptList.valueAt(r, "MC").toString(),
                                           deptList.valueAt(r, "BM"));
        SettlementMethods::openEnabled(methodList, traits_.payKinds);
        DBLookupComboboxEh_JSFS->clear();
        for (int r = 0; r < methodList.recordCount(); ++r)
            DBLookupComboboxEh_JSFS->addItem(methodList.valueAt(r, "MC").toString(),
                                             methodList.valueAt(r, "BM"));
    });
    showHeader();
    UpdateAuditState();
}

void TBillForm::FormActivate() {
    MdiChildForm::FormActivate();
    // Opened from the menu, the window has no control of its own focused and its keys would
    // go nowhere (Ctrl+N, the hot keys): they start at the number box.
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        Edit_ID->setFocus(Qt::ActiveWindowFocusReason);
}

// Without an open, unaudited bill the window closes unasked. A new bill goes by dirty_, which
// openNumber clears once the defaults are in, so an untouched one raises no question. A stored
// bill is judged by the pending changes in its header, lines and settlement lines.
bool TBillForm::FormCloseQuery() {
    if (!isOpenUnaudited())
        return true;
    bool pending = dirty_;
    if (!doc_->isNew()) {
        pending = TFormDM::HasPendingChanges(doc_->SQL_ZB) ||
                  TFormDM::HasPendingChanges(doc_->SQL_MX) ||
                  TFormDM::HasPendingChanges(doc_->SQL_JS);
    }
    if (!pending)
        return true;
    // DEFBUTTON2 makes No the default, so a stray Enter keeps the window open.
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void TBillForm::FormClose() {
    writeSettings();
    doc_->close();
    deptList.close();
    staffList.close();
    methodList.close();
    hotKeys.close();
    partnerRow.close();
}

// ---- opening a bill ---------------------------------------------------------------------------

void TBillForm::Edit_IDChange() {
    doc_->close();
    // Tells Edit_IDExit that a number is waiting to be opened.
    numberEdited_ = true;
    clearFooters();
    Label_Balance->clear();
    showHeader();
    UpdateAuditState();
}

// Opens the number once per change. Without the flag, each pass of the focus through the box would
// load the bill again over the edits made to it.
void TBillForm::Edit_IDExit() {
    if (!numberEdited_)
        return;
    numberEdited_ = false;
    openNumber(Edit_ID->text().trimmed(), false);
}

// Loads the bill with that number or, when there is none or blank is set, starts a new one under
// it. Three rights can stop it: "See" for opening anything, SEE_ALL_DJ for a bill whose ZDR is
// another operator, and "Add" for a new bill. An empty number does nothing.
void TBillForm::openNumber(const QString& number, bool blank) {
    if (number.isEmpty() || TFormDM::DenyBill(kind(), QStringLiteral("See")))
        return;
    const bool found = !blank && doc_->load(number);
    if (found) {
        if (doc_->SQL_ZB.asString(QStringLiteral("ZDR")) != OperatorName &&
            TFormDM::DenyOther(this, QStringLiteral("SEE_ALL_DJ"))) {
            // load has already opened the bill at this point. Clearing the box runs Edit_IDChange,
            // which closes it again, so a refused bill does not stay on screen.
            Edit_ID->clear();
            return;
        }
    } else if (TFormDM::DenyBill(kind(), QStringLiteral("Add"))) {
        Edit_ID->clear();
        return;
    }
    if (!found) {
        doc_->startNew(number);
        // Keeps the date box's signal from marking the fresh bill as changed.
        showing_ = true;
        DateTimePicker1->setDate(ServerDate);
        showing_ = false;
        newBillShown();
        // Entered as not typed, so a default partner that is not found is passed over without a
        // message. It comes before the first line, since entering products may need the partner.
        const QString partner = defaultPartner();
        if (!partner.isEmpty())
            SQL_ZBDWBMSetText(partner, false);
        // A kind's defaults may have filled the lines already.
        if (doc_->SQL_MX.isEmpty() && traits_.newBillLine)
            appendLine();
        // Puts the cursor on the kind's first entry column in the first row. If the grid lacks
        // that column, indexOfField gives -1 and qMax turns it into column 0.
        DBGridEh1->setCurrentIndex(
            DBGridEh1->model()->index(0, qMax(0, DBGridEh1->indexOfField(traits_.firstLineField))));
        // Cleared after the defaults, so that they alone do not make FormCloseQuery ask about
        // unsaved data.
        dirty_ = false;
    } else {
        showing_ = true;
        // The first ten characters are the yyyy-MM-dd part, whatever time of day follows them.
        DateTimePicker1->setDate(
            QDate::fromString(doc_->SQL_ZB.asString(QStringLiteral("RQ")).left(10), Qt::ISODate));
        showing_ = false;
        openPartnerRow();
        billShown();
        if (!doc_->SQL_MX.isEmpty())
            CalcTotals();
        dirty_ = false;
    }
    showHeader();
    // Comes after showHeader because it loads the staff of this bill's department. Until then the
    // handler box still lists the staff of the department before, and fillStaffCombo then selects
    // the handler anew.
    deptSelected(doc_->SQL_ZB.asString(traits_.departmentField));
    ShowPartnerBalances();
    UpdateAuditState();
}

void TBillForm::tbADDClick() {
    const QString number = TFormDM::NextBillNo(doc_->numberKind());
    setNumberBox(QString());
    // Called by hand because setNumberBox holds off the box's own signal: it closes the old bill
    // and empties the window. It also raises numberEdited_, which is taken back below, or leaving
    // the box would open the proposal as if it had been typed.
    Edit_IDChange();
    setNumberBox(number);
    // Always a blank bill, even when another workstation has stored the proposal meanwhile:
    // the save moves it to the next free number.
    numberEdited_ = false;
    openNumber(number, true);
}

// Derives what can be clicked and edited from two facts, whether a bill is open and whether it is
// audited. It has to run after each step that changes one of them, as opening, posting and a
// changed number do.
void TBillForm::UpdateAuditState() {
    const bool open = doc_->isOpen();
    const bool audited = doc_->isAudited();
    btOK->setEnabled(open && !audited);
    btNotOK->setEnabled(open && audited);
    // Needs an installed settlementHistoryWindow as well as an audited bill; without one the
    // button stays grey.
    btJSLC->setEnabled(open && audited && bool(settlementHistoryWindow));
    // The voucher button likewise needs its window installed, and a voucher number in PZH that is
    // not just blanks.
    btDYPZ->setEnabled(open && bool(voucherWindow) &&
                       !headerText(doc_->SQL_ZB, QStringLiteral("PZH")).trimmed().isEmpty());
    // Depends on audited alone, so with no bill open the editors are not locked here. That is why
    // their handlers test for an open bill themselves.
    DMWindows::SetEditorsEnabled(this, !audited, ControlTag::Lockable);
    DMWindows::SetBlueColumnsReadOnly(DBGridEh1, audited);
    if (barcodeBox_) {
        // Nothing more to scan into an audited bill: no old code waits there either.
        barcodeBox_->setEnabled(open && !audited);
        if (audited)
            barcodeBox_->clear();
    }
    kindAuditStateChanged(audited);
}

// ---- header entry -----------------------------------------------------------------------------

void TBillForm::SQL_ZBDWBMSetText(const QString& text, bool typed) {
    // typed tells where the text comes from. Typed text goes through openTyped, and a miss is
    // reported; a code from the pick-list or a default goes through openCode, and a miss is
    // ignored. An empty text returns before the header is touched.
    if (text.isEmpty() || !doc_->isOpen())
        return;
    Dataset rows(&doc_->connection());
    const PartnerLookup::Filter filter{true, traits_.partnerType};
    if (typed)
        PartnerLookup::openTyped(rows, text, filter);
    else
        PartnerLookup::openCode(rows, text, filter);
    Dataset& h = doc_->SQL_ZB;
    if (rows.isEmpty()) {
        if (!typed)
            return;
        MsgBox(this, traits_.partnerNotFound, kTip, MB::OK | MB::ICONWARNING);
        DBEdit_DWBM->setFocus();
        // An unknown partner empties code and name and puts department and handler back to
        // UserDept and UserCode, so nothing taken over from the partner before stays in the
        // header.
        h.setValue(QStringLiteral("DWBM"), QVariant());
        h.setValue(QStringLiteral("DWMC"), QVariant());
        h.setValue(QStringLiteral("BMBM"), UserDept);
        deptSelected(UserDept);
        h.setValue(QStringLiteral("JBRBM"), UserCode);
        DBLookupComboboxEh_JBRKeyValueChanged();
        partnerRow.close();
        showHeader();
        ShowPartnerBalances();
        return;
    }
    if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows))
        DBEdit_DWBM->setFocus();
    h.edit();
    h.setValue(QStringLiteral("DWBM"), rows.value(QStringLiteral("BM")));
    h.setValue(QStringLiteral("DWMC"), rows.value(QStringLiteral("MC")));
    // The partner's row can bring its own department (LLBM) and handler (LLR). Where one is empty,
    // UserDept or UserCode stands in, so a partner with LLBM but no LLR gets its own department
    // and UserCode as handler.
    const QString dept = rows.asString(QStringLiteral("LLBM"));
    h.setValue(QStringLiteral("BMBM"), dept.isEmpty() ? UserDept : dept);
    // Has to run before the handler is set: it loads the department's staff list, in which
    // DBLookupComboboxEh_JBRKeyValueChanged looks for the name.
    deptSelected(h.asString(QStringLiteral("BMBM")));
    const QString handler = rows.asString(QStringLiteral("LLR"));
    h.setValue(QStringLiteral("JBRBM"), handler.isEmpty() ? UserCode : handler);
    DBLookupComboboxEh_JBRKeyValueChanged();
    // Opened before ShowPartnerBalances, which reads its figures from this row.
    PartnerLookup::openRow(partnerRow, rows.asString(QStringLiteral("BM")));
    showHeader();
    ShowPartnerBalances();
    // The kind's hook comes last, when header, store, staff list and balances already belong to
    // the new partner.
    afterPartnerEntered();
}

void TBillForm::openPartnerRow() {
    if (traits_.hasPartner)
        PartnerLookup::openRow(partnerRow, headerText(doc_->SQL_ZB, QStringLiteral("DWBM")));
    else
        partnerRow.close();
}

void TBillForm::btTSClick() {
    QString code, name;
    if (BillChoosers::instance().ChoosePartner(code, name, traits_.partnerChooser))
        SQL_ZBDWBMSetText(code, false);
}

// The department's name, store and staff; a changed department clears the handler.
void TBillForm::deptSelected(const QString& code) {
    if (!deptList.locate(QStringLiteral("BM"), code)) {
        // A department outside the operator's list still posts to its own store.
        storeCode_ = code.isEmpty() ? code : StoreOfDepartment(doc_->connection(), code);
    } else {
        // locate has left deptList on the department's row, and the name below is read from that
        // row too.
        GetStoreCode(storeCode_, &deptList);
        if (doc_->isOpen() && !doc_->isAudited()) {
            Dataset& h = doc_->SQL_ZB;
            const QString& name = traits_.departmentNameField;
            // Written only when it differs, so that opening a stored bill does not give it a
            // pending change and a question on closing.
            if (h.asString(name) != deptList.asString(QStringLiteral("MZ")))
                h.setValue(name, deptList.value(QStringLiteral("MZ")));
        }
    }
    TFormDM::OpenEmployeeList(staffList, code, QString());
    fillStaffCombo();
}

void TBillForm::fillStaffCombo() {
    showing_ = true;
    DBLookupComboboxEh_JBR->clear();
    for (int r = 0; r < staffList.recordCount(); ++r)
        DBLookupComboboxEh_JBR->addItem(staffList.valueAt(r, "MC").toString(),
                                        staffList.valueAt(r, "BM"));
    showing_ = false;
    // Refilling has lost the selection, so it is made again from the header. A handler who is not
    // on this staff list leaves the box blank, while the header keeps the code.
    selectCombo(DBLookupComboboxEh_JBR,
                doc_->isOpen() ? headerText(doc_->SQL_ZB, QStringLiteral("JBRBM")) : QString());
}

void TBillForm::DBLookupComboboxEh_BMKeyValueChanged() {
    if (!isOpenUnaudited())
        return;
    const QString code = comboCode(DBLookupComboboxEh_BM);
    if (code.isEmpty())
        return;
    Dataset& h = doc_->SQL_ZB;
    // Choosing the same department again keeps the handler; only a different one empties it.
    if (h.asString(traits_.departmentField) != code) {
        h.setValue(traits_.departmentField, code);
        // A kind without handler (the opening-stock bill) has no handler to clear.
        for (const char* f : {"JBRBM", "JBRMC"})
            if (h.hasField(QLatin1String(f)))
                h.setValue(QLatin1String(f), QVariant());
    }
    deptSelected(code);
    showHeader();
}

void TBillForm::DBLookupComboboxEh_JBRKeyValueChanged() {
    if (!doc_->isOpen())
        return;
    Dataset& h = doc_->SQL_ZB;
    // Only a choice made in the box itself is written. Other methods set JBRBM first and then call
    // this to fetch the name; the box may still show the handler before, and its code would
    // overwrite the new one.
    if (sender() == DBLookupComboboxEh_JBR && isOpenUnaudited())
        h.setValue(QStringLiteral("JBRBM"), comboCode(DBLookupComboboxEh_JBR));
    const QString code = h.asString(QStringLiteral("JBRBM"));
    // A handler from another department is not in staffList, so the name is then looked up in
    // BM_YG.
    const QString name = staffList.locate(QStringLiteral("BM"), code)
                             ? staffList.asString(QStringLiteral("MC"))
                             : TFormDM::LookupName("BM_YG", code);
    if (h.asString(QStringLiteral("JBRMC")) != name && isOpenUnaudited())
        h.setValue(QStringLiteral("JBRMC"), name);
    selectCombo(DBLookupComboboxEh_JBR, code);
}

void TBillForm::DBLookupComboboxEh_JSFSKeyValueChanged() {
    if (!isOpenUnaudited())
        return;
    const QString code = comboCode(DBLookupComboboxEh_JSFS);
    // Besides checking the code, locate moves methodList to the row from which the name is read
    // below.
    if (code.isEmpty() || !methodList.locate(QStringLiteral("BM"), code))
        return;
    doc_->SQL_ZB.setValue(QStringLiteral("JSFSBM"), code);
    doc_->SQL_ZB.setValue(QStringLiteral("JSFSMC"), methodList.value(QStringLiteral("MC")));
    settlementMethodChosen();
}

// Joins the kind's balance fields as caption and figure, four spaces apart. With a bill open but
// no partner row the captions stay and the figures are empty; with no bill the whole text is
// empty.
void TBillForm::ShowPartnerBalances() {
    QStringList parts;
    const bool known = partnerRow.isOpen() && !partnerRow.isEmpty();
    for (const auto& [field, caption] : std::as_const(traits_.partnerBalances))
        parts << caption + QStringLiteral("：") +
                     (known ? TFormDM::FormatNumber(0, 2, true, partnerRow.asFloat(field))
                            : QString());
    Label_Balance->setText(doc_->isOpen() ? parts.join(QStringLiteral("    ")) : QString());
}

// ---- lines ------------------------------------------------------------------------------------

void TBillForm::appendLine() {
    // The insert hooks set in the constructor do the rest: they refuse a line on an audited bill
    // and fill in XH and ID.
    if (doc_->hasLines())
        doc_->SQL_MX.append();
}

void TBillForm::DBGridEh1Columns1EditButtonClick() {
    if (!isOpenUnaudited())
        return;
    // CheckFilled answers true when the value is missing. The partner must be there first because
    // its code goes to the pick-list as the list's first item.
    if (CheckFilled(this, doc_->SQL_ZB.asString(QStringLiteral("DWBM")), traits_.partnerCaption)) {
        DBEdit_DWBM->setFocus();
        return;
    }
    if (CheckFilled(this, doc_->SQL_ZB.asString(QStringLiteral("BMBM")), QStringLiteral("部门"))) {
        DBLookupComboboxEh_BM->setFocus();
        return;
    }
    QStringList list = {doc_->SQL_ZB.asString(QStringLiteral("DWBM"))};
    if (BillChoosers::instance().ChooseProduct(list))
        enterChosenProducts(list);
}

// The first code goes into the current line and each further one into a new line, so three codes
// chosen on an empty bill give three lines. The line for the first one is then added by
// EnterProduct.
void TBillForm::enterChosenProducts(const QStringList& codes) {
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            appendLine();
        EnterProduct(codes.at(i), ProductEntry::ByCode);
    }
}

void TBillForm::SQL_MXSPBMSetText(const QString& text) {
    if (text.isEmpty()) {
        // Emptying the cell clears the code only; nothing is looked up and this method leaves the
        // other columns alone.
        doc_->SQL_MX.setValue(QStringLiteral("SPBM"), QVariant());
        return;
    }
    EnterProduct(text, ProductEntry::Typed);
}

// Turns a code into a filled and priced line, and answers true once that is done. The order is
// checks, lookup, choice among several matches, and only then the line, so a refusal or a
// cancelled choice adds no empty line. Picked codes, typed text and scans all come through here.
bool TBillForm::EnterProduct(const QString& code, ProductEntry how) {
    if (!isOpenUnaudited())
        return false;
    Dataset& h = doc_->SQL_ZB;
    if (traits_.productNeedsPartner &&
        CheckFilled(this, h.asString(QStringLiteral("DWBM")), traits_.partnerCaption)) {
        DBEdit_DWBM->setFocus();
        return false;
    }
    if (traits_.productNeedsDepartment &&
        CheckFilled(this, h.asString(traits_.departmentField), traits_.departmentCaption)) {
        DBLookupComboboxEh_BM->setFocus();
        return false;
    }
    Dataset product(&doc_->connection());
    const ProductLookup::Query query = productQuery(code, how);
    product.open(query.sql, query.binds);
    if (product.isEmpty())
        return productNotFound(code, how);
    // True means the choice was cancelled. Otherwise product is left on the chosen row, and
    // fillLineFromProduct and entryPrice read that row.
    if (product.recordCount() > 1 &&
        BillChoosers::instance().PickProductRow(product, QStringLiteral("JJ,PFJ,LSJ,HYJ"))) {
        leaveCodeCell(how);
        return false;
    }
    Dataset& line = doc_->SQL_MX;
    // A scan onto a line that already has a product opens a new line, while a typed or picked code
    // replaces the product of the current one. An empty bill gets its first line either way.
    if (line.isEmpty() ||
        (how == ProductEntry::Scanned && !line.asString(QStringLiteral("SPBM")).isEmpty()))
        appendLine();
    // Filling the line changes several number columns; with ready off, lineFieldChanged does not
    // recalculate from a half-filled row after each of them.
    ready = false;
    line.edit();
    doc_->fillLineFromProduct(product);
    // The last price is asked for only when the box is ticked, and only one above zero counts. It
    // was filled in with ready off, so the row is then worked out explicitly, as if SL had
    // changed, and the totals after it. In all other cases the document supplies the price.
    if (lastPriceBoxChecked() && LastSupplierPrice() > 0) {
        ready = true;
        TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, ready, true);
        CalcTotals();
    } else {
        const BusinessDocument::EntryPrice price = doc_->entryPrice(product);
        // Written while ready is still off, so the discount starts no arithmetic of its own. The
        // price that follows starts it, with the discount already in place.
        line.setValue(QStringLiteral("ZK"), price.discount);
        // The price goes in through the row arithmetic.
        ready = true;
        line.setValue(price.column, price.price);
    }
    ready = true;
    changed();
    return true;
}

// Offers to add the product. On yes, the first code that comes back from the pick-list is entered
// by code, and the result is that of the new EnterProduct call. On no, or when the list is
// cancelled, the answer is false and no line is filled.
bool TBillForm::productNotFound(const QString& code, ProductEntry how) {
    Q_UNUSED(code);
    if (MsgBox(this, QStringLiteral("无符合条件的商品,您打算现在添加吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES) {
        QStringList list = {QStringLiteral("@@AddNewCode@@"), QStringLiteral("0")};
        if (BillChoosers::instance().ChooseProduct(list) && !list.isEmpty())
            return EnterProduct(list.first(), ProductEntry::ByCode);
    } else {
        leaveCodeCell(how);
    }
    return false;
}

// Sorts one entry of the barcode box into quantity, price, settlement method or product. Quantity
// and price go to the current line and are ignored while there is none. A settlement method is not
// handled here: true tells the caller to do it.
bool TBillForm::enterBarcodeText(const QString& text, bool priceEditable, bool methodCode) {
    Dataset& line = SQL_MX();
    bool method = false;
    switch (SalesPricing::classifyBarcodeText(text, priceEditable, methodCode)) {
    case SalesPricing::BarcodeEntry::Quantity:
        if (!line.isEmpty())
            line.setValue(QStringLiteral("SL"), SalesPricing::barcodeNumber(text));
        break;
    case SalesPricing::BarcodeEntry::Price:
        if (!line.isEmpty())
            line.setValue(QStringLiteral("DJ"), SalesPricing::barcodeNumber(text));
        break;
    case SalesPricing::BarcodeEntry::SettlementMethod:
        method = true;
        break;
    case SalesPricing::BarcodeEntry::Product:
        EnterProduct(text.trimmed(), ProductEntry::Scanned);
        break;
    case SalesPricing::BarcodeEntry::Nothing:
        break;
    }
    // Writes a line still in edit, whatever the entry was, so the next scan starts from a stored
    // row.
    if (line.state() != Dataset::Browse)
        line.post();
    return method;
}

// Steps back with Shift+Tab only for a typed code, since picked and scanned codes were not entered
// in the cell.
void TBillForm::leaveCodeCell(ProductEntry how) {
    if (how == ProductEntry::Typed)
        DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
}

double TBillForm::LastSupplierPrice() {
    return FillLastPurchasePrice(doc_->SQL_ZB, doc_->SQL_MX);
}

// Runs for each line change the dataset reports. A new product code refreshes what hangs on the
// current line. A number column goes on to the row arithmetic and the totals, but only while ready
// is true, so code that fills several columns switches ready off first.
void TBillForm::lineFieldChanged(const QString& field) {
    if (showing_)
        return;
    changed();
    if (field.compare(QLatin1String("SPBM"), Qt::CaseInsensitive) == 0)
        currentLineChanged();
    if (!ready || !arithmeticFields().contains(field, Qt::CaseInsensitive))
        return;
    // The check above ignores case but the lookup of arithmeticNames in recalcRow does not, so the
    // name is brought to upper case here.
    recalcRow(field.toUpper());
    if (ready)
        CalcTotals();
}

// A kind whose columns mean something else to the arithmetic maps their names in arithmeticNames.
// A column without an entry passes under its own name, as value falls back to the field itself.
void TBillForm::recalcRow(const QString& field) {
    TFormDM::RecalcRowAfterChange(traits_.arithmeticNames.value(field, field), doc_->SQL_MX, ready,
                                  traits_.purchaseSide);
}

void TBillForm::deleteCurrentLine() {
    Dataset& line = doc_->SQL_MX;
    if (line.isEmpty())
        return;
    line.remove();
    // Removing a row changes no field, so lineFieldChanged does not run and the sums have to be
    // renewed here.
    CalcTotals();
}

void TBillForm::DBGridEh1DblClick() {
    // Lines of accounts or items (the money bills) have no product to show.
    if (doc_->isOpen() && !doc_->SQL_MX.isEmpty() && doc_->SQL_MX.hasField(QStringLiteral("SPBM")))
        BillChoosers::instance().ShowPicture(doc_->SQL_MX.asString(QStringLiteral("SPBM")),
                                             storeCode_);
}

// Adds up all lines, then updates the header totals and the grid's footers. Two lines with JE
// 10.00 and 5.50 give 15.50 for both ZJE and the footer under JE. valueAt reads by row number, so
// the current line stays current. For an audited bill only the footers are set and the header is
// left as stored.
void TBillForm::CalcTotals() {
    Dataset& line = doc_->SQL_MX;
    if (!doc_->isOpen() || !line.isOpen())
        return;
    double sl = 0, je = 0, se = 0, hj = 0;
    for (int r = 0; r < line.recordCount(); ++r) {
        sl += line.valueAt(r, QStringLiteral("SL")).toDouble();
        je += line.valueAt(r, QStringLiteral("JE")).toDouble();
        se += line.valueAt(r, QStringLiteral("SE")).toDouble();
        hj += line.valueAt(r, QStringLiteral("HJ")).toDouble();
    }
    if (!doc_->isAudited()) {
        Dataset& h = doc_->SQL_ZB;
        const struct {
            const char* field;
            const char* caption;
            double sum;
        } totals[] = {{"ZSL", "总数量", sl},
                      {"ZJE", "总金额", je},
                      {"ZSE", "总税额", se},
                      {"ZHJ", "总合计", hj}};
        for (const auto& t : totals) {
            // Kinds differ in the totals their header has; a missing column is skipped.
            if (!h.hasField(QLatin1String(t.field)))
                continue;
            const double v = TFormDM::RoundAmount(QString::fromUtf8(t.caption), t.sum);
            // An equal total is not written again, so opening a stored bill whose sums agree
            // leaves no pending change. The null test covers a bill that sums to 0, where a null
            // read as 0 would pass for equal and stay null.
            if (h.asFloat(QLatin1String(t.field)) != v || h.isNull(QLatin1String(t.field)))
                h.setValue(QLatin1String(t.field), v);
        }
    }
    const struct {
        const char* field;
        int decimals;
        double sum;
    } footers[] = {{"SL", QtyDecimals, sl}, {"JE", 2, je}, {"SE", 2, se}, {"HJ", 2, hj}};
    DBGridEh1->beginUpdate();
    for (const auto& f : footers) {
        const int c = DBGridEh1->indexOfField(QLatin1String(f.field));
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, f.decimals, false, f.sum);
    }
    DBGridEh1->endUpdate();
    // Called after the base figures are in, so a kind can add to them or replace them.
    kindTotals();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

void TBillForm::clearFooters() {
    DBGridEh1->beginUpdate();
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->column(c).footerText.clear();
    DBGridEh1->endUpdate();
}

// ---- save, audit, delete ----------------------------------------------------------------------

bool TBillForm::CheckHeader() {
    Dataset& h = doc_->SQL_ZB;
    if (!doc_->isAudited()) {
        // The date box does not write to the header while it is edited, so its value is taken over
        // here, and only if it differs, to avoid a needless change.
        const QDate date = DateTimePicker1->date();
        if (h.asString(QStringLiteral("RQ")).left(10) != date.toString(Qt::ISODate))
            h.setValue(QStringLiteral("RQ"), date);
    }
    h.post();
    const struct {
        const char* field;
        QString caption;
        QWidget* box;
        bool partnerSide;
    } required[] = {{"DWBM", traits_.partnerCaption, DBEdit_DWBM, true},
                    {"BMBM", QStringLiteral("部门"), DBLookupComboboxEh_BM, false},
                    {"JBRBM", QStringLiteral("经办人"), DBLookupComboboxEh_JBR, false},
                    {"JSFSBM", QStringLiteral("结算方式"), DBLookupComboboxEh_JSFS, true}};
    // Goes through the fields in this order and puts the focus on the first one missing. Those
    // marked partnerSide are skipped for a kind without partner, whose boxes are hidden and could
    // not be filled.
    for (const auto& r : required)
        if (!traits_.checksRequiredFields && (traits_.hasPartner || !r.partnerSide) &&
            h.hasField(QLatin1String(r.field)) &&
            CheckFilled(this, h.asString(QLatin1String(r.field)), r.caption)) {
            r.box->setFocus();
            return false;
        }
    return kindCheckHeader();
}

bool TBillForm::CheckLines() {
    Dataset& line = doc_->SQL_MX;
    // A header-only kind sets its summary in its own checks.
    if (doc_->isAudited() || !doc_->hasLines())
        return true;
    // normaliseLines may write to the lines, and with ready off this does not set off the row
    // arithmetic. A result above zero is the number of a record without quantity, which becomes
    // the current one so that the user sees it.
    ready = false;
    const int missing = doc_->normaliseLines();
    ready = true;
    if (missing > 0) {
        line.setRecNo(missing);
        MsgBox(this, QStringLiteral("当前行的[数量]还没有填写呢！"), kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    }
    // Tested after normaliseLines, so it judges the lines as that call has left them.
    if (line.isEmpty()) {
        MsgBox(this, QStringLiteral("还没有填写商品明细呢！"), kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    // The bill's summary is built from the product name of the first line, so the dataset has to
    // stand on that line.
    line.first();
    TFormDM::SetSummaryFromBillName(kind(), doc_->SQL_ZB, line.asString(QStringLiteral("SPMC")));
    return true;
}

// Answers true only when the bill is stored. Posting, printing and exporting call it with silent
// set and stop on false, so they work on the data as saved. A failed save keeps the bill open with
// its entries and the number box unchanged.
bool TBillForm::SaveBill(bool silent) {
    if (!doc_->isOpen())
        return false;
    if (!CheckHeader() || !CheckLines())
        return false;
    try {
        doc_->save();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    // The save may have moved the bill to another free number. setNumberBox shows it without
    // closing the bill, and numberEdited_ is cleared so that leaving the box does not load it
    // again.
    setNumberBox(doc_->billNo());
    numberEdited_ = false;
    dirty_ = false;
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    afterSave();
    showHeader();
    return true;
}

void TBillForm::tbSaveClick() {
    SaveBill(false);
}

// Audits or takes the audit back. An audit saves the bill first and then runs the kind's own
// checks; the other way saves nothing but asks the document whether it has a reason to refuse.
// Each check that fails returns before the document is posted.
void TBillForm::PostBill(AuditStep step) {
    if (!doc_->isOpen())
        return;
    const bool audit = step == AuditStep::Audit;
    const QString word = BusinessDocument::actionWord(audit);
    if (audit) {
        // With auditRightAfterSave the right is asked for only after the save, so an operator
        // without it still has the bill stored. Otherwise the refusal comes first and nothing is
        // saved.
        if (!traits_.auditRightAfterSave && TFormDM::DenyBill(kind(), QStringLiteral("OK")))
            return;
        if (!SaveBill(true))
            return;
        if (traits_.auditRightAfterSave && TFormDM::DenyBill(kind(), QStringLiteral("OK")))
            return;
        if (!kindAuditChecks())
            return;
    } else {
        if (TFormDM::DenyBill(kind(), QStringLiteral("Not OK")))
            return;
        // An empty text means no objection; any other text is the reason shown to the user.
        const QString refusal = doc_->unauditRefusal(doc_->SQL_ZB);
        if (!refusal.isEmpty()) {
            MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
            return;
        }
    }
    try {
        if (audit)
            doc_->audit();
        else
            doc_->unaudit();
    } catch (const DbError& e) {
        // The refused line becomes current, as it stood when the posting stopped on it.
        if (const auto* line = dynamic_cast<const LineRefusal*>(&e))
            doc_->SQL_MX.locate(QStringLiteral("XH"), line->line());
        MsgBoxWithReason(this, word + QStringLiteral("失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    // Read again because posting can change the partner's balances, which ShowPartnerBalances
    // takes from this row.
    openPartnerRow();
    showHeader();
    UpdateAuditState();
    ShowPartnerBalances();
    MsgBox(this, word + QStringLiteral("成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    afterPost(audit);
}

void TBillForm::btOKClick() {
    PostBill(AuditStep::Audit);
}

void TBillForm::btNotOKClick() {
    PostBill(AuditStep::Unaudit);
}

void TBillForm::tbDeleteClick() {
    if (!doc_->isOpen() || TFormDM::DenyBill(kind(), QStringLiteral("Delete")))
        return;
    if (doc_->isAudited()) {
        MsgBox(this, QStringLiteral("该单已审核通过，不能删除！"), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要删除该单吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        doc_->remove();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    // The box's change signal runs Edit_IDChange, which closes the removed bill and empties the
    // window.
    Edit_ID->clear();
    MsgBox(this, QStringLiteral("删除成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

// ---- print, export, layout, hot keys ----------------------------------------------------------

void TBillForm::LoadPrintFormat() {
    // Reset first: if loading fails, guarded ends the step and the flag stays false, and
    // tbPrintClick then prints nothing.
    printFormatLoaded = false;
    guarded(
        [this] { printFormatLoaded = LoadBillFormat(windowKind(), printLayout, previewFormat); });
}

void TBillForm::frReport1GetValue(const QString& name, QString& value) {
    TFormDM::GetReportValue(&doc_->SQL_ZB, doc_->hasLines() ? &doc_->SQL_MX : nullptr, name,
                            printTitle(), printAmount(), value);
}

void TBillForm::tbPrintClick() {
    // The order counts, as evaluation stops at the first refusal: without the print right the bill
    // is not saved, and the kind's checks see the bill as saved.
    if (!doc_->isOpen() || TFormDM::DenyBill(kind(), QStringLiteral("Print")) || !SaveBill(true) ||
        !kindPrintChecks() || !printFormatLoaded)
        return;
    guarded([this] {
        // The closing message is for direct printing only; after a preview it is left out.
        if (printReport() && !previewFormat)
            MsgBox(this, QStringLiteral("打印完成！"), kTip, MB::OK | MB::ICONINFORMATION);
    });
}

bool TBillForm::printReport() {
    ReportData data = BillReportData(&doc_->SQL_ZB, doc_->hasLines() ? &doc_->SQL_MX : nullptr,
                                     printTitle(), printAmount());
    data.variable = [this](const QString& name) -> std::optional<QString> {
        // A marker for "not set": if frReport1GetValue leaves it in place, the variable is unknown
        // and nullopt is returned. A variable whose value really is an empty text can thus be told
        // apart.
        QString value = QStringLiteral("empty");
        frReport1GetValue(name, value);
        if (value == QLatin1String("empty"))
            return std::nullopt;
        return value;
    };
    // The bill is marked as printed only after this succeeds; a print that did not go through
    // leaves the mark alone.
    if (!PrintBillReport(this, printLayout, data, previewFormat, printTitle()))
        return false;
    doc_->markPrinted();
    return true;
}

void TBillForm::tbDCClick() {
    if (!doc_->isOpen() || TFormDM::DenyBill(kind(), QStringLiteral("Export")) || !SaveBill(true))
        return;
    try {
        DMWindows::ExportToExcel(DBGridEh1, exportTitle(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        ShowBillError(this, e.text());
    } catch (const DbError& e) {
        ShowBillError(this, e.text());
    }
}

bool TBillForm::focusControl(QWidget* control) {
    // A jump to a control the window does not show (or locks) is no action of the window.
    if (!control || !control->isVisibleTo(this) || !control->isEnabled() ||
        control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// Has three answers: nullopt when the kind has no jump for this action, so that runHotKey goes on
// to kindHotKey; true when the key is used up; false when it may go on to the focused control.
std::optional<bool> TBillForm::focusJump(int action) {
    for (const FocusJump& jump : std::as_const(traits_.focusJumps)) {
        if (jump.action != action)
            continue;
        const bool focused = focusControl(jump.control);
        // With keepsKey the key counts as used even if the control is hidden or locked and could
        // not take the focus.
        return focused || jump.keepsKey;
    }
    return std::nullopt;
}

void TBillForm::postCellEdit() {
    DBGridEh1->postEdit();
}

bool TBillForm::event(QEvent* event) {
    // A button's Alt+letter runs it without taking the focus from the grid: the cell being
    // edited is written first, as a click on the button would.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out, so Alt with a keypad key counts as plain Alt, while
        // Alt together with Ctrl or Shift does not.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier)
            postCellEdit();
        // A key of the window's hot-key list is the window's: no shortcut of the child window
        // or the application takes it first (Ctrl+W would close the window).
        else if (!isClosed() && findHotKey(key, hotKeys) > 0) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press and
            // not run a shortcut, and that press then reaches the window's key preview.
            event->accept();
            return true;
        }
    }
    return MdiChildForm::event(event);
}

bool TBillForm::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the product code opens the pick-list, not the cell's editor.
    if (event->type() == QEvent::MouseButtonDblClick && DBGridEh1 &&
        watched == DBGridEh1->viewport()) {
        // The event comes from the viewport, so its position is already in the coordinates indexAt
        // expects.
        const QModelIndex cell =
            DBGridEh1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (cell.isValid() && cell.column() == DBGridEh1->indexOfField(QStringLiteral("SPBM")) &&
            isOpenUnaudited() && !DBGridEh1->column(cell.column()).readOnly) {
            // The clicked cell must be current before the pick-list opens, because the first
            // chosen code goes into the current line.
            DBGridEh1->setCurrentIndex(cell);
            guarded([this] { DBGridEh1Columns1EditButtonClick(); });
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return MdiChildForm::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    // Worked out before the base class handles the key: the action it runs may move the focus or
    // close the window, and the test would then fail for a key that was in fact previewed.
    const bool previewed =
        !isClosed() && target && target == QApplication::focusWidget() && isAncestorOf(target);
    // The preview sets HotKeyAction for the key it looked at.
    const bool swallowed = MdiChildForm::eventFilter(watched, event);
    // A key that ran an action of the window goes no further: the control that had the focus
    // neither types it nor takes it for its own (F4 opening a list, F2 editing a cell).
    if (swallowed || (previewed && HotKeyAction > 0))
        return true;
    // Lines are added by typing past the last one and deleted with hot key 801.
    const auto* key = static_cast<QKeyEvent*>(event);
    return DBGridEh1 && watched == DBGridEh1 &&
           (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier)));
}

void TBillForm::tbExitClick() {
    close();
}

void TBillForm::tbHotKeyClick() {
    DMWindows::EditHotKeys(windowKind(), &hotKeys);
}

void TBillForm::tbSZBLClick() {
    DMWindows::EditGridLayout(DBGridEh1, windowKind(), traits_.hiddenWithCost);
}

void TBillForm::stepBill(const QString& direction) {
    const QString current = Edit_ID->text().trimmed();
    const QString number = TFormDM::SeekBill(kind(), current, direction);
    if (number.isEmpty() || number == current)
        return;
    // A plain setText on purpose: its change signal closes the old bill and raises numberEdited_,
    // without which Edit_IDExit would return at once. setNumberBox would hold that back.
    Edit_ID->setText(number);
    Edit_IDExit();
}

// Returns the action's number when the key was used and 0 when it should go on to the focused
// control; eventFilter depends on this. If the action fails with an error that guarded catches,
// the number is already set, so the key still counts as used.
int TBillForm::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (!hotKeys.isOpen())
            return;
        action = findHotKey(event, hotKeys);
        if (action > 0 && !runHotKey(action))
            action = 0;
    });
    return action;
}

// Tries the actions in three stages: those that need no bill, those that need an open one, and
// those that need an open, unaudited one. A new action belongs in the stage whose condition it
// needs. False means the key was not used here and may go on to the control.
bool TBillForm::runHotKey(int action) {
    // A cell being edited is written first, as a click elsewhere would.
    postCellEdit();
    auto focus = [this](QWidget* w) { return focusControl(w); };
    // The tool buttons' actions, where the window shows the button.
    auto press = [this](const char* name) {
        // The button is found by its object name, so an action does nothing in a window that lacks
        // the button, hides it or has it disabled.
        auto* b = findChild<QPushButton*>(QLatin1String(name));
        if (!b || !b->isVisibleTo(this) || !b->isEnabled())
            return false;
        b->click();
        return true;
    };
    // False for a header-only kind or a hidden grid; the line actions below then refuse the key.
    const bool lines = doc_->hasLines() && DBGridEh1->isVisibleTo(this);
    auto focusGrid = [this, &focus] {
        if (!focus(DBGridEh1))
            return false;
        const int c = DBGridEh1->indexOfField(QStringLiteral("SPBM"));
        // Record numbers start at 1 and model rows at 0, so record 3 is row 2. Without lines the
        // grid gets the focus but no current cell.
        if (c >= 0 && !doc_->SQL_MX.isEmpty())
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(doc_->SQL_MX.recNo() - 1, c));
        return true;
    };
    switch (action) {
    case 101:
        return focus(Edit_ID);
    case 421:
        DMWindows::EditPrintFormat(QStringLiteral("DJ"), windowKind());
        // Loaded again so that the next print uses the layout as just edited.
        LoadPrintFormat();
        return true;
    case 512:
        return press("tbADD");
    case 701:
        stepBill(QStringLiteral("prior"));
        return true;
    case 702:
        stepBill(QStringLiteral("next"));
        return true;
    default:
        break;
    }
    if (!doc_->isOpen())
        return false;
    switch (action) {
    case 403:
        if (!lines)
            return false;
        DBGridEh1DblClick();
        return true;
    case 404:
        if (!lines)
            return false;
        BillChoosers::instance().SearchProduct(doc_->SQL_MX);
        return true;
    case 511:
        return press("tbSave");
    case 513:
        return press("tbPrint");
    case 502:
        // The handler is called directly, so the state that would block a click on the button has
        // to be tested here. Action 501 does the same for btOK.
        if (!btNotOK->isVisibleTo(this) || !btNotOK->isEnabled())
            return false;
        btNotOKClick();
        return true;
    default:
        break;
    }
    // From here on the actions change the bill or lead into its editors, which an audited bill
    // does not allow.
    if (doc_->isAudited())
        return false;
    switch (action) {
    case 102:
        return focus(DateTimePicker1);
    case 111:
        return focus(DBLookupComboboxEh_BM);
    case 121:
        return traits_.hasPartner && focus(DBEdit_DWBM);
    case 161:
        return focus(DBLookupComboboxEh_JBR);
    case 341:
        return traits_.hasPartner && focus(DBLookupComboboxEh_JSFS);
    case 352:
        return focus(DBEdit_BZ);
    case 361:
        return lines && focusGrid();
    case 401:
        if (!traits_.hasPartner || !btTS->isVisibleTo(this) || !btTS->isEnabled())
            return false;
        focus(DBEdit_DWBM);
        btTSClick();
        return true;
    case 402:
        // focusGrid also moves to the code cell of the current line, where the chosen products are
        // going to be entered.
        if (!lines || !focusGrid())
            return false;
        DBGridEh1Columns1EditButtonClick();
        return true;
    case 501:
        if (!btOK->isVisibleTo(this) || !btOK->isEnabled())
            return false;
        btOKClick();
        return true;
    case 801:
        if (!lines)
            return false;
        deleteCurrentLine();
        return true;
    default:
        // The kind's focus jumps are tried before its own hot keys, so an action listed in both
        // ends with the jump.
        if (const std::optional<bool> jumped = focusJump(action))
            return *jumped;
        return kindHotKey(action);
    }
}
