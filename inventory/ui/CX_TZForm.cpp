/*
 * Runs the stock ledger window: a product is picked on the left, a summary is run, and its rows
 * appear on the right. tbHZClick has StockLedger::Build fill ledger_, then fillLedger copies the
 * rows marked as shown into ClientDataSet1 and notes in shownRows_ which ledger row each one came
 * from. Opening a bill and both repairs go back through that state, so they act on the last
 * summary and not on what the controls say now. FormCreate has to run before a summary, because it
 * adds the ledger fields and opens the product list.
 */
#include "inventory/ui/CX_TZForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/ToolButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString kTip = QStringLiteral("提示：");

// One entry describes both a dataset field and its grid column; buildLedgerTable reads the list
// once for the two.
struct LedgerColumn {
    const char* field;
    // UTF-8 text, decoded with fromUtf8 when the field is added.
    const char* title;
    int kind; // TFormDM::AddField type
    int size;
    // The grid takes 7 pixels for each unit, so 20 gives 140; 0 stands for the default of 80.
    int width;
    bool cost; // hidden without the cost right
};

// The ledger table's columns, in order.
const LedgerColumn kLedgerColumns[] = {
    {"SORT", "", 3, 0, 0, false},           {"RQ", "单据日期", 11, 10, 10, false},
    {"LX", "单据类型", 1, 10, 0, false},    {"ID", "单据编号", 1, 16, 0, false},
    {"ZY", "摘要", 1, 50, 20, false},       {"RKSL", "增加|数量", 8, 0, 10, false},
    {"RKDJ", "增加|单价", 8, 0, 10, true},  {"RKJE", "增加|金额", 8, 0, 10, true},
    {"CKSL", "减少|数量", 8, 0, 10, false}, {"CKDJ", "减少|单价", 8, 0, 10, true},
    {"CKJE", "减少|金额", 8, 0, 10, true},  {"JCSL", "结存|数量", 8, 0, 10, false},
    {"CBJJ", "结存|均价", 8, 0, 10, true},  {"JCJE", "结存|金额", 8, 0, 10, true},
    {"JBRMC", "经办人", 1, 10, 0, false},
};

// The server's date goes before the clock of this computer, so the default range and the stock
// update follow the server's day whenever it is known.
QDate today() {
    return ServerDate.isValid() ? ServerDate : QDate::currentDate();
}

} // namespace

TFormCX_TZ::TFormCX_TZ(QWidget* owner)
    : MdiChildForm(owner), SQL_BM_SP(FormDM ? &FormDM->MainConnection : nullptr),
      SQL_BM(FormDM ? &FormDM->MainConnection : nullptr),
      ClientDataSet1(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormCX_TZ"));
    setWindowTitle(QStringLiteral("商品进销存台帐"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    const QList<QPushButton*> buttons =
        addToolButtons<TFormCX_TZ>(this, tools,
                                   {{"tbHZ", "汇总[&H]", &TFormCX_TZ::tbHZClick},
                                    {"tbPrint", "打印[&P]", &TFormCX_TZ::tbPrintClick},
                                    {"tbDC", "导出[&O]", &TFormCX_TZ::tbDCClick},
                                    {"tbUpdateKC", "更新库存[&U]", &TFormCX_TZ::tbUpdateKCClick},
                                    {"tbUpdateCB", "重摊成本[&C]", &TFormCX_TZ::tbUpdateCBClick},
                                    {"tbExit", "退出[&E]", &TFormCX_TZ::tbExitClick}});
    // These positions count the button list above: 0 is tbHZ, 3 is tbUpdateKC and 4 is tbUpdateCB.
    // A button inserted before them shifts the numbers.
    tbHZ = buttons.at(0);
    tbUpdateKC = buttons.at(3);
    tbUpdateCB = buttons.at(4);
    tools->addStretch();
    root->addLayout(tools);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("查找："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    filter->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filter->addWidget(Edit_FilterContent, 1);
    left->addLayout(filter);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击查询"));
    DBGridEh1->setDataset(&SQL_BM_SP);
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("BM"), QStringLiteral("商品编码"), 90);
    DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("商品名称"), 120);
    for (int n = 1; n <= 6; ++n)
        DBGridEh1->addColumn(QStringLiteral("SX0%1").arg(n), attributeTitle(n), 70);
    DBGridEh1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 40);
    DBGridEh1->endUpdate();
    left->addWidget(DBGridEh1, 1);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    conditions->addWidget(DBLookupComboboxEh_BM);
    conditions->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    conditions->addWidget(dtFrom);
    conditions->addWidget(new QLabel(QStringLiteral("至"), this));
    conditions->addWidget(dtTo);
    conditions->addStretch();
    right->addLayout(conditions);
    DBGridEh2 = new DBGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->clientDataset = true;
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setToolTip(QStringLiteral("双击 － 打开单据"));
    right->addWidget(DBGridEh2, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    right->addWidget(ProgressBar1);
    body->addLayout(right, 4);
    root->addLayout(body, 1);

    // The handlers are live from here on, before FormCreate fills the controls; that is why
    // FormCreate blocks the signals of the search field box while filling it.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormCX_TZ::DBGridEh1DblClick);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TFormCX_TZ::DBGridEh2DblClick);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            &TFormCX_TZ::ComboBox_FilterItemsChange);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormCX_TZ::Edit_FilterContentChange);
    connect(Edit_FilterContent, &QLineEdit::returnPressed, this,
            &TFormCX_TZ::Edit_FilterContentKeyDown);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes this window only while the focus is inside it. The default context would cover
    // the whole top-level window, including its other child windows.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFormCX_TZ::tbExitClick);
    setKeyPreview(true);
}

TFormCX_TZ::~TFormCX_TZ() {
    // The child widgets are destroyed by the base class, after the datasets and shownRows_ of this
    // class are gone. Cutting the connections first keeps a late signal from reaching a handler
    // that uses them.
    DisconnectChildren(this);
}

bool TFormCX_TZ::LedgerAllowed() {
    // A list of nothing but blanks counts as empty and grants the ledger too.
    if (IsAdministrator(LoginName) || RightsMenu.trimmed().isEmpty())
        return true;
    return TFormDM::RightsContain(RightsMenu, QStringLiteral("KC_TZ"));
}

TFormCX_TZ* TFormCX_TZ::OpenOnProduct(QWidget* owner, const QString& department,
                                      const QString& product, std::optional<QDate> from,
                                      std::optional<QDate> to) {
    if (!LedgerAllowed())
        return nullptr;
    auto* form = qobject_cast<TFormCX_TZ*>(
        FormRegistry::instance().openChild(QStringLiteral("KC_TZ"), owner));
    if (!form)
        return nullptr;
    // Lets events that are already queued run before the controls are set, so that they do not
    // come in between the steps below.
    QCoreApplication::processEvents();
    // With "%" the department is left as it is, which in a window that was already open is the one
    // chosen there before.
    if (department != QLatin1String("%"))
        form->setDepartmentKey(department);
    if (from)
        form->dtFrom->setDate(*from);
    if (to)
        form->dtTo->setDate(*to);
    {
        // A change of search field would clear the search text through ComboBox_FilterItemsChange
        // and could reopen the product list for nothing; the text is set right after.
        const QSignalBlocker block(form->ComboBox_FilterItems);
        form->ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
    }
    // Setting a different text reopens the product list through Edit_FilterContentChange. Under
    // ForcePage that handler does nothing, so the search is started by hand below.
    form->Edit_FilterContent->setText(product);
    if (ForcePage)
        form->Edit_FilterContentKeyDown();
    // The search can bring several products, while the summary takes the current row of the list;
    // the list is therefore moved to the code before the summary runs.
    form->SQL_BM_SP.locate(QStringLiteral("BM"), product, Dataset::CaseInsensitive);
    form->tbHZClick();
    return form;
}

void TFormCX_TZ::FormCreate() {
    // From the first of the current month to today: on the 17th the range runs from the 1st to the
    // 17th.
    dtFrom->setDate(QDate(today().year(), today().month(), 1));
    dtTo->setDate(today());
    TFormDM::OpenDeptList(SQL_BM, true, true, QStringLiteral("ALL"));
    {
        const QSignalBlocker block(DBLookupComboboxEh_BM);
        // Each item shows the name and carries the code as its data, which is what departmentKey
        // returns and setDepartmentKey looks for.
        DBLookupComboboxEh_BM->clear();
        for (int r = 0; r < SQL_BM.recordCount(); ++r)
            DBLookupComboboxEh_BM->addItem(SQL_BM.valueAt(r, QStringLiteral("MC")).toString(),
                                           SQL_BM.valueAt(r, QStringLiteral("BM")));
    }
    setDepartmentKey(QStringLiteral("%"));
    // fillLedger sets every ledger field by name, so the fields have to exist before the first
    // summary.
    buildLedgerTable();
    {
        // Filling the box and choosing its first item would otherwise run the change handler;
        // openProducts below loads the list once, with the final search field.
        const QSignalBlocker block(ComboBox_FilterItems);
        FillProductSearchFields(ComboBox_FilterItems, false);
        ComboBox_FilterItems->setCurrentIndex(0);
    }
    openProducts();
}

void TFormCX_TZ::FormClose() {
    SQL_BM_SP.close();
    SQL_BM.close();
    ClientDataSet1.close();
}

// With no item selected the key is an empty string, not "%".
QString TFormCX_TZ::departmentKey() const {
    return DBLookupComboboxEh_BM->currentData().toString();
}

// A code that is not in the list leaves the selection unchanged.
void TFormCX_TZ::setDepartmentKey(const QString& code) {
    const int i = DBLookupComboboxEh_BM->findData(code);
    if (i >= 0)
        DBLookupComboboxEh_BM->setCurrentIndex(i);
}

void TFormCX_TZ::buildLedgerTable() {
    ClientDataSet1.close();
    // An empty row set of the shape of one product column; the ledger's fields stand beside it.
    ClientDataSet1.open(QStringLiteral("select BM as SPBM from BM_SP where 1=0"));
    DatasetFields& fields = DatasetFields::of(ClientDataSet1);
    // SPBM only gives the query a column to select; fillLedger does not set it and the grid gets
    // no column for it.
    fields.define(QStringLiteral("SPBM")).visible = false;
    DBGridEh2->beginUpdate();
    for (const LedgerColumn& c : kLedgerColumns) {
        const QString name = QLatin1String(c.field);
        // SORT is the one entry of kind 3 and stays hidden. Cost columns go when HideCost is set,
        // but they are still added as fields, so fillLedger can set all of them without asking for
        // the right.
        const bool visible = c.kind != 3 && !(c.cost && HideCost);
        TFormDM::AddField(ClientDataSet1, name, QString::fromUtf8(c.title), c.kind, c.size, c.width,
                          visible);
        // The date column has a fixed 95 pixels; ZY with width 20 gets 140, and LX with width 0
        // gets 80.
        if (visible)
            DBGridEh2->addColumn(name, QString::fromUtf8(c.title),
                                 name == QLatin1String("RQ") ? 95
                                 : c.width > 0               ? c.width * 7
                                                             : 80);
    }
    DBGridEh2->endUpdate();
    DBGridEh2->setDataset(&ClientDataSet1);
}

// Each load of the product list goes through here, so the field formats are applied again after
// every search.
void TFormCX_TZ::openProducts() {
    OpenProductList(ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), SQL_BM_SP, 0);
    TFormDM::ApplyFieldFormats(SQL_BM_SP);
}

void TFormCX_TZ::ComboBox_FilterItemsChange() {
    // Clearing a text that is not empty fires Edit_FilterContentChange, which reopens the list
    // unless ForcePage is set. If the text was already empty, no signal comes and the list stays
    // as it is.
    Edit_FilterContent->clear();
}

void TFormCX_TZ::Edit_FilterContentChange() {
    // Under ForcePage typing does not query; the search waits for Enter.
    if (ForcePage)
        return;
    openProducts();
}

// The counterpart of Edit_FilterContentChange: Enter searches only under ForcePage, since
// otherwise the list has already followed the typing.
void TFormCX_TZ::Edit_FilterContentKeyDown() {
    if (ForcePage)
        openProducts();
}

void TFormCX_TZ::DBGridEh1DblClick() {
    tbHZClick();
}

void TFormCX_TZ::tbHZClick() {
    // The product is the current row of the list, so without a row there is nothing to sum up.
    if (!SQL_BM_SP.isOpen() || SQL_BM_SP.isEmpty())
        return;
    StockLedger::Request request;
    request.product = SQL_BM_SP.asString(QStringLiteral("BM"));
    request.department = departmentKey();
    request.from = dtFrom->date();
    request.to = dtTo->date();
    StockLedger::Outcome outcome = StockLedger::Outcome::Built;
    try {
        WaitCursor wait;
        ProgressBar1->setRange(0, 16);
        ProgressBar1->setValue(0);
        // The old result is dropped from ledger_ and from the grid before the new one is built.
        // Whatever Build returns, the grid and shownRows_ then hold nothing of the previous
        // product.
        ledger_ = StockLedger::Ledger();
        fillLedger();
        outcome = StockLedger::Build(FormDM->MainConnection, request, PriceDecimals, ledger_,
                                     [this](int n) { ProgressBar1->setValue(n); });
        // Only a built ledger reaches the grid; for any other outcome it keeps the empty state set
        // above.
        if (outcome == StockLedger::Outcome::Built) {
            fillLedger();
            DMWindows::ApplyGridLayout(DBGridEh2, QString(), QString());
        }
        ProgressBar1->setValue(16);
    } catch (const DbError& e) {
        // A summary that failed shows nothing half-built, and the repairs act on nothing.
        ledger_ = StockLedger::Ledger();
        fillLedger();
        Prompt::instance().warn(e.text());
        return;
    }
    if (outcome == StockLedger::Outcome::CrossesYears) {
        // shownRows_ is already empty from the first fillLedger, so no index is left pointing into
        // the cleared rows. With no rows, both repairs return at their first test.
        ledger_.rows.clear();
        MsgBox(this, StockLedger::kCrossesYears, kTip, MB::OK | MB::ICONWARNING);
    }
}

// Rebuilds the grid rows and shownRows_ together from ledger_. It has to be called after each
// change of ledger_ that should show, or currentRow would look up the wrong row.
void TFormCX_TZ::fillLedger() {
    ControlsDisabled frozen(ClientDataSet1);
    // Removes the records from the end until none is left; the fields and the grid columns stay.
    while (!ClientDataSet1.isEmpty()) {
        ClientDataSet1.last();
        ClientDataSet1.remove();
    }
    shownRows_.clear();
    for (int i = 0; i < ledger_.rows.size(); ++i) {
        const StockLedger::Row& r = ledger_.rows.at(i);
        if (!r.shown)
            continue;
        // Entry k belongs to record k + 1. If ledger rows 0 and 2 are shown and 1 is not,
        // shownRows_ is {0, 2} and the second record leads to ledger row 2.
        shownRows_ << i;
        ClientDataSet1.append();
        auto set = [this](const char* f, const QVariant& v) {
            ClientDataSet1.setValue(QLatin1String(f), v);
        };
        set("SORT", r.SORT);
        set("RQ", r.RQ);
        set("LX", r.LX);
        set("ID", r.ID);
        set("ZY", r.ZY);
        set("RKSL", r.RKSL);
        set("RKDJ", r.RKDJ);
        set("RKJE", r.RKJE);
        set("CKSL", r.CKSL);
        set("CKDJ", r.CKDJ);
        set("CKJE", r.CKJE);
        set("JCSL", r.JCSL);
        set("CBJJ", r.CBJJ);
        set("JCJE", r.JCJE);
        set("JBRMC", r.JBRMC);
        ClientDataSet1.post();
    }
    // Neither the removals nor the new rows stay behind as pending changes.
    ClientDataSet1.acceptChanges();
    if (!ClientDataSet1.isEmpty())
        ClientDataSet1.first();
}

// Record numbers start at 1 and shownRows_ at 0, hence the subtraction; a position outside the
// list gives nullptr. The pointer leads into ledger_ and is valid only until the next summary
// replaces it.
const StockLedger::Row* TFormCX_TZ::currentRow() const {
    const int at = ClientDataSet1.recNo() - 1;
    if (at < 0 || at >= shownRows_.size())
        return nullptr;
    return &ledger_.rows.at(shownRows_.at(at));
}

void TFormCX_TZ::DBGridEh2DblClick() {
    const StockLedger::Row* r = currentRow();
    // A row with SORT 99 opens nothing; any other is opened by its type and number.
    if (!r || r->SORT == 99)
        return;
    OpenBill(r->LX, r->ID);
}

void TFormCX_TZ::tbUpdateKCClick() {
    // The test for rows comes first, so with an empty ledger the right is not even asked for.
    if (ledger_.rows.isEmpty() || TFormDM::DenyOther(this, QStringLiteral("KCTZ")))
        return;
    Connection& conn = FormDM->MainConnection;
    QString refusal;
    try {
        // Asked before the confirmation, so the user is not made to confirm an update that is then
        // refused. A text that is not empty is the reason and ends the update.
        refusal = StockLedger::UpdateStockRefusal(conn, ledger_, today());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // "No" is the default button, so pressing Enter by habit does not overwrite the stock row.
    if (MsgBox(this, QStringLiteral("您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?"),
               kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        // Writes from ledger_, the result of the last summary, even if another product or
        // department has been selected since.
        StockLedger::UpdateStock(conn, ledger_, today(), TFormDM::options);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// Suggests the average cost of the shown row above the current one: on record 3 that is record 2.
// The first record has none above and offers its own. The step is taken in shownRows_, so rows
// that are not shown are passed over. Without a current row the result is a null value.
QVariant TFormCX_TZ::proposal() const {
    const int at = ClientDataSet1.recNo() - 1;
    if (at < 0 || at >= shownRows_.size())
        return {};
    const int shown = at > 0 ? at - 1 : at;
    return ledger_.rows.at(shownRows_.at(shown)).CBJJ;
}

void TFormCX_TZ::tbUpdateCBClick() {
    if (ledger_.rows.isEmpty() || TFormDM::DenyOther(this, QStringLiteral("KCTZ")))
        return;
    const StockLedger::Row* r = currentRow();
    // The kind stays empty both without a current row and for a bill type that ReallocatableKind
    // does not accept, so one message serves the two cases.
    const QString kind = r ? StockLedger::ReallocatableKind(r->LX) : QString();
    if (kind.isEmpty()) {
        MsgBox(this, StockLedger::kNotReallocatable, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // Copies, because the summary run at the end replaces ledger_ and r would then point to a row
    // that is gone. The product is taken from the ledger and not from the product list, whose
    // current row may have moved.
    const QString lx = r->LX, id = r->ID, product = ledger_.product;
    Connection& conn = FormDM->MainConnection;
    QString refusal;
    try {
        refusal = StockLedger::ReallocationRefusal(conn, kind, id);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    const QVariant proposed = proposal();
    // Without a proposal the input starts empty instead of showing a figure.
    QString text = proposed.isNull() ? QString() : proposed.toString();
    if (!DMWindows::InputQuery(QStringLiteral("重新分摊成本"),
                               QStringLiteral("请输入新分摊的成本均价："), 0, text))
        return;
    double cost = 0;
    // CheckFloat leaves the number in cost; if it does not accept the text, nothing is written.
    if (!CheckFloat(this, text, QStringLiteral("成本均价"), cost))
        return;
    try {
        StockLedger::ReallocateCost(conn, kind, id, product, cost, TFormDM::options);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, StockLedger::kReallocationFailed, e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, StockLedger::kReallocated, kTip, MB::OK | MB::ICONINFORMATION);
    // The figures on screen predate the new cost, so the ledger is built again.
    tbHZClick();
    // The new summary starts on its first row; this returns to the first row of the same bill,
    // comparing type and number without regard to case. If the bill is no longer shown, the first
    // row stays current.
    for (int i = 0; i < shownRows_.size(); ++i) {
        const StockLedger::Row& row = ledger_.rows.at(shownRows_.at(i));
        if (row.LX.compare(lx, Qt::CaseInsensitive) == 0 &&
            row.ID.compare(id, Qt::CaseInsensitive) == 0) {
            ClientDataSet1.setRecNo(i + 1);
            break;
        }
    }
}

void TFormCX_TZ::tbPrintClick() {
    if (!SQL_BM_SP.isOpen())
        return;
    DMWindows::PrintDataSetTable(
        windowTitle(),
        QStringLiteral("商品编码：") + SQL_BM_SP.asString(QStringLiteral("BM")) +
            QStringLiteral("  商品名称：") + SQL_BM_SP.asString(QStringLiteral("MC")),
        QStringLiteral("日期:") + ledger_.ledgerFrom + QStringLiteral("至") + ledger_.ledgerTo,
        ClientDataSet1, 8, true, 1, 0);
}

void TFormCX_TZ::tbDCClick() {
    if (!SQL_BM_SP.isOpen())
        return;
    try {
        // The handler below takes any std::exception, not only DbError, since an export can fail
        // outside the database as well.
        DMWindows::ExportToExcel(ClientDataSet1, windowTitle(), QStringLiteral("黑体"), 18);
    } catch (const std::exception& e) {
        Prompt::instance().warn(QString::fromUtf8(e.what()));
    }
}

void TFormCX_TZ::tbExitClick() {
    close();
}
