/*
 * Lets the user collect query conditions for a report and hands them back as one text in
 * ConditionText. FormCreate must run after the constructor: it loads the items and the saved
 * conditions. Choosing an item sets current_ and shows the input page for its kind; btnAddClick
 * reads that page and appends to conditions_, from which showConditions redraws the grid. The
 * partner and product pages add only a code that lookupCode has found, held in partnerCode_ or
 * productCode_. OK builds the text and tries to save the conditions; leaving by reject empties the
 * text.
 */
#include "shell/ui/CX_TJForm.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The values are used as indexes into the stacked pages, so their order must be the order in which
// buildControls adds the pages: lookup 0, partner 1, product 2, number 3, string 4, date 5.
enum Page { LookupPage, PartnerPage, ProductPage, NumberPage, StringPage, DatePage };

const QString kSection = QStringLiteral("CX_TJ");
const QString kAutoSave = QStringLiteral("AutoSave");

// Lookup kinds are told by their prefix, so "Lookup1" gets the same page as the others; a kind not
// named here is entered as plain text.
int pageOf(const QString& kind) {
    if (kind.startsWith(QStringLiteral("Lookup")))
        return LookupPage;
    if (kind == QStringLiteral("choice1"))
        return PartnerPage;
    if (kind == QStringLiteral("choice2"))
        return ProductPage;
    if (kind == QStringLiteral("numeric"))
        return NumberPage;
    if (kind == QStringLiteral("date"))
        return DatePage;
    return StringPage;
}

// The default row picker: the matching rows in a list, OK takes the selected one.
bool pickRowFromList(QWidget* owner, Dataset& rows) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("选择"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QTableView(&dialog);
    auto* model = new DatasetModel(&rows, &dialog);
    model->setReadOnly(true);
    QStringList shown;
    // Only fields that the query returned become columns, so partner and product rows can share
    // this list.
    for (const char* f : {"BM", "MC", "JP"})
        if (rows.hasField(QLatin1String(f)))
            shown << QLatin1String(f);
    model->setColumns(shown);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With the first row selected from the start, OK has a row to take without a click.
    view->selectRow(0);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(view, &QTableView::doubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return false;
    const QModelIndex at = view->currentIndex();
    // View rows count from 0 and records from 1, so view row 2 makes record 3 current. The choice
    // is handed back through the dataset's position, not as a value.
    if (at.isValid())
        rows.setRecNo(at.row() + 1);
    return true;
}

// The data module's row pickers (partner rows carry their kind DWLX), else a plain list.
bool pickFoundRow(QWidget* owner, Dataset& rows) {
    const bool partner = rows.hasField(QStringLiteral("DWLX"));
    const QString window =
        partner ? QStringLiteral("TFormShowWLDW") : QStringLiteral("TFormShowSP");
    // The windows are looked up by name at run time; a program that did not register the one
    // needed still gets the plain list.
    if (!ChooserWindows::IsRegistered(window))
        return pickRowFromList(owner, rows);
    return partner ? TFormDM::PickPartnerRow(rows) : TFormDM::PickProductRow(rows, QString());
}

QString choosePartnerCode(QWidget*) {
    QString code, name;
    // An empty result means that nothing was chosen; chooseCode relies on this.
    return TFormDM::ChoosePartner(code, name, QStringLiteral("GHS")) ? code : QString();
}

QString chooseProductCode(QWidget*) {
    // The list works both ways: it carries the call's arguments in and, after a choice, the code
    // in its first entry.
    QStringList list = {QString(), QStringLiteral("0")};
    return TFormDM::ChooseProduct(list) ? list.value(0) : QString();
}

} // namespace

// These three are static and shared by all the forms, so replacing one changes the picker for each
// form. An empty function is allowed: the code below tests each before calling it.
std::function<bool(QWidget*, Dataset&)> TFormCX_TJ::PickRow = pickFoundRow;
std::function<QString(QWidget*)> TFormCX_TJ::ChoosePartner = choosePartnerCode;
std::function<QString(QWidget*)> TFormCX_TJ::ChooseProduct = chooseProductCode;

// Keeps the two-step creation in one place. The form is a child of owner, which deletes it when it
// is still there at the owner's end.
TFormCX_TJ* TFormCX_TJ::CreateForReport(QWidget* owner, const QString& reportKey, Dataset* query) {
    auto* form = new TFormCX_TJ(owner, reportKey, query);
    form->FormCreate();
    return form;
}

// The query is only remembered here and first read in FormCreate, so it must still exist at that
// time.
TFormCX_TJ::TFormCX_TJ(QWidget* owner, const QString& reportKey, Dataset* query)
    : QDialog(owner), key_(QueryCondition::reportKey(reportKey)), query_(query) {
    setObjectName(QStringLiteral("FormCX_TJ"));
    setWindowTitle(QStringLiteral("设置查询.检索.汇总条件"));
    buildControls();
}

TFormCX_TJ::~TFormCX_TJ() = default;

void TFormCX_TJ::buildControls() {
    auto* root = new QHBoxLayout(this);

    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    // The list also signals while FormCreate fills it; filling_ keeps those changes from loading a
    // page.
    connect(lbItems, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_)
            ItemListClick(row);
    });
    root->addWidget(lbItems);

    auto* middle = new QVBoxLayout;
    lblItem = new QLabel(this);
    middle->addWidget(lblItem);
    pages = new QStackedWidget(this);

    // Each call appends one page to the stack, so the order of the calls below fixes the page
    // numbers of the Page enum.
    auto page = [this]() {
        auto* w = new QWidget(pages);
        pages->addWidget(w);
        return w;
    };
    {
        QWidget* w = page();
        auto* l = new QVBoxLayout(w);
        cbLookup = new QComboBox(w);
        cbLookup->setObjectName(QStringLiteral("cbLookup"));
        l->addWidget(cbLookup);
        l->addStretch(1);
    }
    // The widget pointers come in by reference, so one routine sets the members of both code
    // pages. The event filter on the box is what starts the lookup when the focus leaves it.
    auto codePage = [&](QLineEdit*& edit, QPushButton*& button, QLabel*& name, const char* id) {
        QWidget* w = page();
        auto* l = new QGridLayout(w);
        edit = new QLineEdit(w);
        edit->setObjectName(QLatin1String(id));
        edit->installEventFilter(this);
        button = new QPushButton(QStringLiteral("..."), w);
        // Buttons in a dialog are auto-default otherwise, and Enter could press one instead of
        // moving on to the next field.
        button->setAutoDefault(false);
        name = new QLabel(w);
        l->addWidget(edit, 0, 0);
        l->addWidget(button, 0, 1);
        l->addWidget(name, 1, 0, 1, 2);
        l->setRowStretch(2, 1);
    };
    codePage(edPartner, btnPartner, lblPartnerName, "edPartner");
    codePage(edProduct, btnProduct, lblProductName, "edProduct");
    // textEdited reports typing only, not setText. With textChanged the code found by lookupCode
    // would be cleared as soon as it was written into the box.
    connect(edPartner, &QLineEdit::textEdited, this, [this] { edPartnerChange(); });
    connect(edProduct, &QLineEdit::textEdited, this, [this] { edProductChange(); });
    connect(btnPartner, &QPushButton::clicked, this, [this] { btnPartnerClick(); });
    connect(btnProduct, &QPushButton::clicked, this, [this] { btnProductClick(); });
    // Tested once, while the form is built: a chooser set later does not enable the button of an
    // open form.
    btnPartner->setEnabled(bool(ChoosePartner));
    btnProduct->setEnabled(bool(ChooseProduct));
    {
        QWidget* w = page();
        auto* l = new QHBoxLayout(w);
        cbNumberOp = new QComboBox(w);
        cbNumberOp->addItems({QStringLiteral(" ="), QStringLiteral(" <"), QStringLiteral(" >")});
        edNumber = new QLineEdit(w);
        edNumber->setObjectName(QStringLiteral("edNumber"));
        // The filter refuses keys that do not belong in a number before the box sees them.
        edNumber->installEventFilter(this);
        l->addWidget(cbNumberOp);
        l->addWidget(edNumber, 1);
    }
    {
        QWidget* w = page();
        auto* l = new QVBoxLayout(w);
        edString = new QLineEdit(w);
        edString->setObjectName(QStringLiteral("edString"));
        l->addWidget(edString);
        l->addStretch(1);
    }
    {
        QWidget* w = page();
        auto* l = new QGridLayout(w);
        cbPeriod = new QComboBox(w);
        dtFrom = new QDateEdit(w);
        dtTo = new QDateEdit(w);
        for (QDateEdit* d : {dtFrom, dtTo}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        l->addWidget(cbPeriod, 0, 0, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("起始日期："), w), 1, 0);
        l->addWidget(dtFrom, 1, 1);
        l->addWidget(new QLabel(QStringLiteral("终止日期："), w), 2, 0);
        l->addWidget(dtTo, 2, 1);
        // Choosing a period overwrites both dates, which can still be changed by hand afterwards.
        connect(cbPeriod, &QComboBox::currentTextChanged, this,
                [this](const QString& text) { DMWindows::ApplyPeriod(text, dtFrom, dtTo); });
    }
    middle->addWidget(pages);

    btnAdd = new QPushButton(QStringLiteral("添加条件 >>"), this);
    btnDelete = new QPushButton(QStringLiteral("<< 删除条件"), this);
    btnClear = new QPushButton(QStringLiteral("清除(&E)"), this);
    for (QPushButton* b : {btnAdd, btnDelete, btnClear}) {
        b->setAutoDefault(false);
        middle->addWidget(b);
    }
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    middle->addStretch(1);
    root->addLayout(middle);

    auto* right = new QVBoxLayout;
    // The four columns match the four cells that showConditions writes for each row.
    gridConditions = new QTableWidget(0, 4, this);
    gridConditions->setObjectName(QStringLiteral("gridConditions"));
    gridConditions->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("条件项目"),
                                               QStringLiteral("符号"), QStringLiteral("值")});
    gridConditions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridConditions->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridConditions->setSelectionMode(QAbstractItemView::SingleSelection);
    gridConditions->verticalHeader()->hide();
    gridConditions->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(gridConditions, 1);
    cbAutoSave = new QCheckBox(QStringLiteral("自动保存查询条件"), this);
    right->addWidget(cbAutoSave);
    auto* okCancel = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        okCancel->addWidget(b);
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    right->addLayout(okCancel);
    root->addLayout(right, 1);
    resize(720, 360);
}

void TFormCX_TJ::FormCreate() {
    DMWindows::FillPeriodCombo(cbPeriod);
    // Set after the period box is filled, because filling it can fire its text signal and so
    // change the dates. Without a valid server date the local one is used.
    dtFrom->setDate(ServerDate.isValid() ? ServerDate : QDate::currentDate());
    dtTo->setDate(dtFrom->date());

    // This key gets no automatic saving. The disabled box also tells btnOKClick to leave the
    // stored setting alone.
    if (key_ == QStringLiteral("PUBLIC")) {
        cbAutoSave->setChecked(false);
        cbAutoSave->setEnabled(false);
    } else {
        cbAutoSave->setChecked(IniDefault && IniDefault->readBool(kSection, kAutoSave, false));
    }

    Connection& conn = FormDM->MainConnection;
    // With a query the items come from its fields, otherwise from those kept for the report key.
    items_ = query_ ? QueryCondition::itemsForFields(conn, *query_)
                    : QueryCondition::loadItems(conn, key_);
    filling_ = true;
    lbItems->clear();
    for (const QueryCondition::Item& item : items_)
        lbItems->addItem(item.XM);
    filling_ = false;

    // Saved conditions are rebuilt against items_, so the items must be loaded before this step.
    conditions_ =
        QueryCondition::rebuildSaved(conn, items_, QueryCondition::loadSaved(conn, UserCode, key_));
    showConditions();
    if (!items_.isEmpty()) {
        // The row is selected silently and its page opened by the direct call. If the signal were
        // let through as well, a lookup item would read its entries twice.
        filling_ = true;
        lbItems->setCurrentRow(0);
        filling_ = false;
        ItemListClick(0);
    }
}

void TFormCX_TJ::ItemListClick(int row) {
    if (row < 0 || row >= items_.size())
        return;
    // btnAddClick uses this index to find the item that the input belongs to.
    current_ = row;
    const QueryCondition::Item& item = items_[row];
    const int page = pageOf(item.LX);
    if (page == LookupPage) {
        // entries_ and the box are filled in the same order, so the box's index finds the code of
        // the chosen name.
        entries_ = QueryCondition::lookupEntries(FormDM->MainConnection, item);
        cbLookup->clear();
        for (const QueryCondition::Entry& e : entries_)
            cbLookup->addItem(
                item.LX == QStringLiteral("Lookup1") ? e.code + QLatin1Char('-') + e.name : e.name);
        // The box selects its first entry by itself when filled; -1 makes the user choose, since
        // btnAddClick ignores an empty choice.
        cbLookup->setCurrentIndex(-1);
    }
    // The other pages keep what they hold, so a partner found for one item can be added for
    // another as well.
    pages->setCurrentIndex(page);
    lblItem->setText(item.XM + QStringLiteral("："));
}

// Takes a list because one input can give several rows, as a date range may.
void TFormCX_TJ::addConditions(const QList<QueryCondition::Condition>& rows) {
    conditions_ << rows;
    showConditions();
}

void TFormCX_TJ::btnAddClick() {
    if (current_ < 0 || current_ >= items_.size())
        return;
    const QueryCondition::Item& item = items_[current_];
    // The visible page decides which input is read; ItemListClick has set it from the kind of the
    // current item.
    switch (pages->currentIndex()) {
    case LookupPage: {
        const int at = cbLookup->currentIndex();
        if (at < 0 || at >= entries_.size())
            return;
        addConditions(
            {QueryCondition::lookupCondition(item, entries_[at].code, cbLookup->currentText())});
        break;
    }
    case PartnerPage:
        // Text that was typed but not found leaves the code empty and adds nothing.
        if (partnerCode_.isEmpty())
            return;
        addConditions({QueryCondition::codeCondition(item, partnerCode_, lblPartnerName->text())});
        break;
    case ProductPage:
        if (productCode_.isEmpty())
            return;
        addConditions({QueryCondition::codeCondition(item, productCode_, lblProductName->text())});
        break;
    case NumberPage: {
        const auto c =
            QueryCondition::numberCondition(item, cbNumberOp->currentText(), edNumber->text());
        // An input that gives no condition comes back empty, and the grid stays as it is.
        if (c)
            addConditions({*c});
        break;
    }
    case StringPage:
        if (edString->text().isEmpty())
            return;
        addConditions({QueryCondition::textCondition(item, edString->text())});
        break;
    case DatePage:
        addConditions(QueryCondition::dateConditions(FormDM->MainConnection, item, dtFrom->date(),
                                                     dtTo->date()));
        break;
    default:
        break;
    }
}

void TFormCX_TJ::btnDeleteClick() {
    const int row = gridConditions->currentRow();
    // Without a selected row currentRow is -1. Otherwise the grid row is the index in conditions_,
    // because showConditions draws them in the same order.
    if (row < 0 || row >= conditions_.size())
        return;
    conditions_.removeAt(row);
    showConditions();
}

void TFormCX_TJ::btnClearClick() {
    conditions_.clear();
    showConditions();
}

void TFormCX_TJ::btnOKClick() {
    // Built before saving, so the caller's text does not depend on whether the save succeeds.
    ConditionText = QueryCondition::conditionText(conditions_);
    bool saved = true;
    try {
        QueryCondition::save(FormDM->MainConnection, UserCode, key_, conditions_,
                             cbAutoSave->isChecked());
    } catch (const DbError&) {
        // The caller still gets its condition; the conditions are just not kept.
        saved = false;
    }
    // A disabled box (no report key) is no choice of the user's.
    if (saved && IniDefault && cbAutoSave->isEnabled())
        IniDefault->writeBool(kSection, kAutoSave, cbAutoSave->isChecked());
    accept();
}

void TFormCX_TJ::btnCancelClick() {
    reject();
}

// Escape and closing the window end here too, not just the cancel button, so the text is empty
// after each of them.
void TFormCX_TJ::reject() {
    ConditionText.clear();
    QDialog::reject();
}

void TFormCX_TJ::edPartnerChange() {
    // The typed text no longer matches the code found earlier; keeping that code would let
    // btnAddClick add the old partner under the new text.
    partnerCode_.clear();
    lblPartnerName->clear();
}

void TFormCX_TJ::edProductChange() {
    productCode_.clear();
    lblProductName->clear();
}

void TFormCX_TJ::edPartnerExit(bool fromPicker) {
    lookupCode(true, fromPicker);
}

void TFormCX_TJ::edProductExit(bool fromPicker) {
    lookupCode(false, fromPicker);
}

// Finds the row for the text in the box and stores its code and name. Typing reaches it when the
// focus leaves the box, a chooser through chooseCode; fromPicker tells the two apart.
void TFormCX_TJ::lookupCode(bool partner, bool fromPicker) {
    QLineEdit* edit = partner ? edPartner : edProduct;
    QLabel* name = partner ? lblPartnerName : lblProductName;
    QString& code = partner ? partnerCode_ : productCode_;
    const QString text = edit->text();
    // Nothing typed, or the box still holds the code it found.
    if (text.isEmpty() || (!fromPicker && !code.isEmpty() && code == text))
        return;
    QString sql = partner ? QStringLiteral("select * from BM_WLDW where BM=?")
                          : QStringLiteral("select * from BM_SP where BM=?");
    QVariantList binds{text};
    // Typed text may be a code or part of a JP value: "ab" finds the row with code "ab" and those
    // whose JP contains "ab". A picked code is matched exactly, so that it does not bring in other
    // rows. The binds must stay in the order of the placeholders.
    if (!fromPicker) {
        sql += QStringLiteral(" or ") + Dialect::like(QStringLiteral("JP"));
        binds << Dialect::likeValue(text, Dialect::Match::Contains);
    }
    Dataset rows(&FormDM->MainConnection);
    rows.open(sql, binds);
    if (rows.isEmpty()) {
        Prompt::instance().message(this,
                                   partner ? QStringLiteral("无符合条件的往来单位！")
                                           : QStringLiteral("无符合条件的商品！"),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        // The typed text stays in the box for correction, but without a code it cannot be added.
        code.clear();
        name->clear();
        return;
    }
    bool cancelled = false;
    // A single row is taken without asking. With several and no picker set, the row that is
    // current after opening is taken.
    if (rows.recordCount() > 1)
        cancelled = PickRow && !PickRow(this, rows);
    // A cancelled product choice changes neither the box nor the code, which typing has already
    // emptied.
    if (!partner && cancelled)
        return;
    // A partner box takes the row left current, whatever the picker answered.
    code = rows.asString(QStringLiteral("BM"));
    // The box now holds the code itself, so leaving it again finds code and text equal and runs no
    // second query.
    edit->setText(code);
    name->setText(rows.asString(QStringLiteral("MC")));
}

void TFormCX_TJ::btnPartnerClick() {
    chooseCode(true);
}

void TFormCX_TJ::btnProductClick() {
    chooseCode(false);
}

// Runs the chooser, puts its code into the box and lets lookupCode fetch the name, so a chosen
// code and a typed one are stored by the same path.
void TFormCX_TJ::chooseCode(bool partner) {
    const auto& choose = partner ? ChoosePartner : ChooseProduct;
    if (!choose)
        return;
    const QString chosen = choose(this);
    if (chosen.isEmpty())
        return;
    (partner ? edPartner : edProduct)->setText(chosen);
    (partner ? partnerCode_ : productCode_).clear();
    // setText does not fire textEdited, so the old code had to be cleared by hand above; if the
    // lookup finds nothing, no earlier code is left.
    lookupCode(partner, true);
}

bool TFormCX_TJ::acceptsNumberKey(int key, const QString& text) {
    // Delete is told by its key, since its text is no digit.
    if (key == Qt::Key_Delete)
        return true;
    if (text.size() != 1)
        return false;
    const char16_t ch = text.at(0).unicode();
    // Each key is judged alone: "5" and "." pass, a letter does not, and "1.2.3" can be typed. The
    // text as a whole is left to numberCondition.
    return (ch >= u'0' && ch <= u'9') || ch == u'.';
}

bool TFormCX_TJ::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edNumber && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool navigation = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                                key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                                key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                key->key() == Qt::Key_Escape;
        // Returning true swallows the key, so the box never receives it. The keys listed above
        // must get through, or the user could not move within the box or leave it.
        if (!navigation && !acceptsNumberKey(key->key(), key->text()))
            return true;
    }
    if ((watched == edPartner || watched == edProduct) && event->type() == QEvent::FocusOut) {
        // Leaving the box by typing counts as no picker, so the wider search applies.
        if (watched == edPartner)
            edPartnerExit(false);
        else
            edProductExit(false);
    }
    // The focus event goes on to the box as well, which needs it for its own state.
    return QDialog::eventFilter(watched, event);
}

void TFormCX_TJ::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        int key = 13;
        // The key goes in as a variable that comes back as 0 when it was used up. Otherwise the
        // dialog handles Enter in its usual way.
        DMWindows::EnterToTab(this, focusWidget(), key, 0);
        if (key == 0)
            return;
    }
    QDialog::keyPressEvent(event);
}

void TFormCX_TJ::showConditions() {
    // Redraws the whole grid from conditions_; fewer rows than before cut off the surplus ones, so
    // removing a condition also renumbers those after it.
    gridConditions->setRowCount(int(conditions_.size()));
    for (int r = 0; r < conditions_.size(); ++r) {
        const QueryCondition::Condition& c = conditions_[r];
        const QStringList cells{QString::number(r + 1), c.XM, c.FH, c.Z1};
        // The table owns its items and deletes the one that setItem replaces.
        for (int col = 0; col < cells.size(); ++col)
            gridConditions->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
}
