/*
 * Lists documents not yet settled for one of four balances, up to a cut-off date and narrowed by
 * department, partner and, for two of the balances, by being overdue. The operator's choices are
 * gathered into a BillRegister::Filter, the rows found are collected first and then written to
 * ClientDataSet1, and the grid, export and print work from that table. FormCreate opens the table
 * and fills the department list before the first run. The checked radio button is shared state: it
 * selects the balance, governs the overdue box and names the output.
 */
#include "reports/ui/JS108Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "reports/ui/LookupBoxes.h"
#include "reports/ui/QueryControls.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormJS108::TFormJS108(QWidget* owner)
    : MdiChildForm(owner), ClientDataSet1(&TFormDM::Instance().MainConnection),
      SQL_BM_BM(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormJS108"));
    setWindowTitle(QStringLiteral("未结清业务单据清册"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    QueryControls::AddTool(this, tools, "tbHZ", "汇总[&H]", &TFormJS108::tbHZClick);
    QueryControls::AddTool(this, tools, "tbDC", "导出[&O]", &TFormJS108::tbDCClick);
    QueryControls::AddTool(this, tools, "tbPrint", "打印[&P]", &TFormJS108::tbPrintClick);
    QueryControls::AddTool(this, tools, "tbExit", "退出[&E]", &TFormJS108::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* filter = new QHBoxLayout(panel);
    filter->setContentsMargins(0, 0, 0, 0);
    RadioGroup1 = new QGroupBox(QStringLiteral("款项类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QGridLayout(RadioGroup1);
    balanceButtons = new QButtonGroup(this);
    // The loop index serves as the button id and as the BillRegister::Balance value, and balance()
    // casts the id straight back, so the two must stay in step. Four buttons make a two by two
    // grid: index 2 lands in row 1, column 0.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(BillRegister::caption(BillRegister::Balance(i)), RadioGroup1);
        balanceButtons->addButton(b, i);
        radios->addWidget(b, i / 2, i % 2);
    }
    balanceButtons->button(0)->setChecked(true);
    filter->addWidget(RadioGroup1);
    CheckBox1 = new QCheckBox(QStringLiteral("仅汇总已过结算期单据"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    filter->addWidget(CheckBox1);
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("截止日期："), this), 0, 0);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    boxes->addWidget(DateTimePicker1, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("部    门："), this), 0, 2);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(140);
    boxes->addWidget(DBLookupComboboxEh_BM, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("往来单位："), this), 1, 0);
    Edit_WLDW = new QLineEdit(this);
    Edit_WLDW->setObjectName(QStringLiteral("Edit_WLDW"));
    Edit_WLDW->installEventFilter(this);
    boxes->addWidget(Edit_WLDW, 1, 1);
    btWLDW = QueryControls::PickButton(this, "btWLDW");
    boxes->addWidget(btWLDW, 1, 2);
    stWLDW = QueryControls::NameBox(this, "stWLDW", 200);
    boxes->addWidget(stWLDW, 1, 3);
    filter->addLayout(boxes);
    filter->addStretch();
    root->addWidget(panel);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击－打开单据"));
    DBGridEh1->setDataset(&ClientDataSet1);
    root->addWidget(DBGridEh1, 1);

    connect(balanceButtons, &QButtonGroup::idClicked, this, &TFormJS108::RadioGroup1Click);
    connect(Edit_WLDW, &QLineEdit::textEdited, this, &TFormJS108::Edit_WLDWChange);
    connect(btWLDW, &QPushButton::clicked, this, &TFormJS108::btWLDWClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormJS108::DBGridEh1DblClick);
    resize(1000, 600);
}

TFormJS108::~TFormJS108() = default;

// Prepares the filters and an empty register. A database error skips the remaining steps in the
// try block, so the table may still be closed when applyLayout runs.
void TFormJS108::FormCreate() {
    DateTimePicker1->setDate(ServerDate);
    try {
        TFormDM::OpenDeptList(SQL_BM_BM, false, true, QStringLiteral("ALL"));
        const QSignalBlocker block(DBLookupComboboxEh_BM);
        DBLookupComboboxEh_BM->clear();
        DBLookupComboboxEh_BM->addItem(QStringLiteral("全部"), QStringLiteral("%"));
        for (int r = 0; r < SQL_BM_BM.recordCount(); ++r) {
            const QString code = SQL_BM_BM.valueAt(r, QStringLiteral("BM")).toString();
            // The entry for all departments was added above with the key "%", so a row with that
            // code is left out or the choice would show twice.
            if (code != QLatin1String("%"))
                DBLookupComboboxEh_BM->addItem(
                    SQL_BM_BM.valueAt(r, QStringLiteral("MC")).toString(), code);
        }
        ReportSummary::OpenTable(ClientDataSet1, BillRegister::fields());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    applyLayout();
}

void TFormJS108::FormClose() {
    SQL_BM_BM.close();
    ClientDataSet1.close();
}

bool TFormJS108::eventFilter(QObject* watched, QEvent* event) {
    // A filled name box means the code is already resolved, so tabbing through the field does not
    // search again.
    if (watched == Edit_WLDW && event->type() == QEvent::FocusOut && stWLDW->text().isEmpty())
        Edit_WLDWExit(true);
    return MdiChildForm::eventFilter(watched, event);
}

BillRegister::Balance TFormJS108::balance() const {
    // checkedId returns -1 when no button is checked. Raising it to 0 keeps the cast within the
    // enum values and falls back to the first balance.
    return BillRegister::Balance(std::max(0, balanceButtons->checkedId()));
}

// The overdue choice is offered for the receivable and payable balances only. Hiding the box is
// not enough: tbHZClick reads its state even while hidden, so a tick left behind would still
// filter the other two balances.
void TFormJS108::RadioGroup1Click() {
    const bool dated = balance() == BillRegister::Receivable || balance() == BillRegister::Payable;
    CheckBox1->setVisible(dated);
    if (!dated)
        CheckBox1->setChecked(false);
}

void TFormJS108::Edit_WLDWChange() {
    // Typing makes the shown name stale, and the empty name is what lets eventFilter start a new
    // lookup on leaving the box.
    stWLDW->clear();
}

void TFormJS108::Edit_WLDWExit(bool fromUser) {
    // fromUser is handed on, so the shared lookup can tell the operator leaving the box from a
    // call made by code.
    LookupBoxes::LookUpPartner(this, Edit_WLDW, stWLDW, LookupBoxes::PartnerSearch::WithPhones,
                               fromUser);
}

void TFormJS108::btWLDWClick() {
    LookupBoxes::ChoosePartner(Edit_WLDW, stWLDW, "GHS");
}

void TFormJS108::applyLayout() {
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    // The table stays closed when FormCreate failed before opening it. The grid then simply has no
    // columns.
    if (ClientDataSet1.isOpen()) {
        QueryControls::AddVisibleColumns(DBGridEh1, ClientDataSet1);
    }
    DBGridEh1->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

// Runs the query and refills the register. Controls are frozen only for the fill, and the error
// text is held back until the wait cursor is released and the grid is laid out again.
void TFormJS108::tbHZClick() {
    BillRegister::Filter f;
    f.balance = balance();
    f.cutOff = DateTimePicker1->date();
    f.partner = Edit_WLDW->text().trimmed();
    const QVariant key = DBLookupComboboxEh_BM->currentData();
    // The key is invalid when nothing is selected, as when the department list could not be read.
    // "%" then stands for every department, the same key the first entry carries.
    f.department = key.isValid() ? key.toString() : QStringLiteral("%");
    f.overdueOnly = CheckBox1->isChecked();
    // The server's date is passed separately from the cut-off, which the operator may set to
    // another day.
    f.today = ServerDate;
    QString failure;
    {
        WaitCursor wait;
        try {
            // The rows are read in full before the table is reopened, so reading and filling are
            // separate steps.
            const QList<BillRegister::Row> rows =
                BillRegister::collect(TFormDM::Instance().MainConnection, f);
            ReportSummary::OpenTable(ClientDataSet1, BillRegister::fields());
            ControlsDisabled frozen(ClientDataSet1);
            BillRegister::fill(ClientDataSet1, rows);
        } catch (const DbError& e) {
            // Never a half-filled register.
            ReportSummary::OpenTable(ClientDataSet1, BillRegister::fields());
            failure = e.text();
        }
    }
    // This also runs after a failure, since the catch block has reopened the table; the cursor is
    // put at the start whether or not there are rows.
    ClientDataSet1.first();
    applyLayout();
    if (!failure.isEmpty())
        Prompt::instance().warn(failure);
}

// Takes kind and ID from the current row, so an empty or closed table has to be turned away first.
void TFormJS108::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    OpenBill(ClientDataSet1.asString(QStringLiteral("LX")),
             ClientDataSet1.asString(QStringLiteral("ID")));
}

// Export and print share this title. It joins the window title and the caption of the checked
// balance with a hyphen, so output for different balances can be told apart.
QString TFormJS108::printTitle() const {
    return windowTitle() + QLatin1Char('-') + BillRegister::caption(balance());
}

void TFormJS108::tbDCClick() {
    if (!ClientDataSet1.isOpen())
        return;
    QueryControls::ExportTable(ClientDataSet1, printTitle());
}

void TFormJS108::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    // The date line uses the server's date, not the workstation clock or the cut-off chosen in the
    // filter.
    DMWindows::PrintDataSetTable(printTitle(), QString(),
                                 QStringLiteral("制表日期：") +
                                     ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                 ClientDataSet1, 9, false, 0, 0);
}
