/*
 * Searches business documents of one kind at a time, with the kind list on the left steering the
 * rest of the form. Moving to a row there runs SQL_DJAfterScroll, which sets kind_, enables the
 * filters that kind supports and opens an empty result. tbHZClick then gathers the filters and
 * condition_ into a DocumentFinder::Filter and passes the statement from Search to openResult,
 * which adjusts the fields and rebuilds the columns. Searching, printing, export and opening a
 * document do nothing while kind_ is null, and a change of kind discards condition_.
 */
#include "reports/ui/CX_FindDJForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "reports/ui/LookupBoxes.h"
#include "reports/ui/QueryControls.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/ui/BillChoosers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <memory>

namespace {

QComboBox* comboBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(120);
    return c;
}

// Puts "全部" with the code "%" first and then the rows of the list. A row that itself has the code
// "%" is skipped, as it would show the same choice twice: rows %, 01, 02 give 全部 and the names of
// 01 and 02. The blocker keeps the refill from looking like a choice by the user.
void fillLookup(QComboBox* box, const Dataset& rows) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString code = rows.valueAt(r, QStringLiteral("BM")).toString();
        if (code != QLatin1String("%"))
            box->addItem(rows.valueAt(r, QStringLiteral("MC")).toString(), code);
    }
    box->setCurrentIndex(0);
}

// Falls back to "%" when nothing is selected, as in a box whose list failed to load, and also when
// the selected entry has an empty code. Callers thus get a non-empty key in each case.
QString keyOf(const QComboBox* box) {
    const QVariant v = box->currentData();
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("%");
}

} // namespace

// Builds and connects the widgets without reading data. The result grid gets its dataset here,
// while the kind grid waits until FormCreate has filled SQL_DJ.
TFormCX_FindDJ::TFormCX_FindDJ(QWidget* owner)
    : MdiChildForm(owner), SQL_DJ(&TFormDM::Instance().MainConnection),
      SQL_ZB(&TFormDM::Instance().MainConnection), SQL_BM_BM(&TFormDM::Instance().MainConnection),
      SQL_BM_LB(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormCX_FindDJ"));
    setWindowTitle(QStringLiteral("业务单据查找"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    QueryControls::AddTool(this, tools, "tbHZ", "汇总[&H]", &TFormCX_FindDJ::tbHZClick);
    QueryControls::AddTool(this, tools, "tbTJ", "条件[&T]", &TFormCX_FindDJ::tbTJClick);
    QueryControls::AddTool(this, tools, "tbPrint", "打印[&P]", &TFormCX_FindDJ::tbPrintClick);
    QueryControls::AddTool(this, tools, "tbDC", "导出[&O]", &TFormCX_FindDJ::tbDCClick);
    QueryControls::AddTool(this, tools, "tbExit", "退出[&E]", &TFormCX_FindDJ::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("开单日期："), this), 0, 0);
    auto* dates = new QHBoxLayout;
    const QueryControls::DateRange range = QueryControls::AddDateRange(this, dates);
    DateTimePicker1 = range.from;
    DateTimePicker2 = range.to;
    ComboBox_sd = range.period;
    grid->addLayout(dates, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("商品名称："), this), 1, 0);
    Edit_SPBM = new QLineEdit(this);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    Edit_SPBM->installEventFilter(this);
    grid->addWidget(Edit_SPBM, 1, 1);
    btCode = QueryControls::PickButton(this, "btCode");
    grid->addWidget(btCode, 1, 2);
    stSPMC = QueryControls::NameBox(this, "stSPMC");
    grid->addWidget(stSPMC, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("往来单位："), this), 2, 0);
    Edit_WLDW = new QLineEdit(this);
    Edit_WLDW->setObjectName(QStringLiteral("Edit_WLDW"));
    Edit_WLDW->installEventFilter(this);
    grid->addWidget(Edit_WLDW, 2, 1);
    btWLDW = QueryControls::PickButton(this, "btWLDW");
    grid->addWidget(btWLDW, 2, 2);
    stWLDW = QueryControls::NameBox(this, "stWLDW");
    grid->addWidget(stWLDW, 2, 3);
    lbBM1 = new QLabel(QStringLiteral("部    门："), this);
    lbBM1->setObjectName(QStringLiteral("lbBM1"));
    grid->addWidget(lbBM1, 0, 4);
    DBLookupComboboxEh_BM1 = comboBox(this, "DBLookupComboboxEh_BM1");
    grid->addWidget(DBLookupComboboxEh_BM1, 0, 5);
    lbBM2 = new QLabel(QStringLiteral("调入部门："), this);
    lbBM2->setObjectName(QStringLiteral("lbBM2"));
    grid->addWidget(lbBM2, 1, 4);
    DBLookupComboboxEh_BM2 = comboBox(this, "DBLookupComboboxEh_BM2");
    grid->addWidget(DBLookupComboboxEh_BM2, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("商品类别："), this), 2, 4);
    DBLookupComboboxEh_LB = comboBox(this, "DBLookupComboboxEh_LB");
    grid->addWidget(DBLookupComboboxEh_LB, 2, 5);
    outer->addLayout(grid);
    RadioGroup1 = new QGroupBox(QStringLiteral("单据状态"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* states = new QVBoxLayout(RadioGroup1);
    stateButtons = new QButtonGroup(this);
    int id = 0;
    // The button ids follow the order of these captions, 0 to 2, and tbHZClick reads 1 as audited
    // and 2 as pending. Reordering the captions without changing that test would swap the states.
    for (const char* s : {"全部", "已审核", "待审核"}) {
        auto* b = new QRadioButton(QString::fromUtf8(s), RadioGroup1);
        stateButtons->addButton(b, id++);
        states->addWidget(b);
    }
    stateButtons->button(0)->setChecked(true);
    outer->addWidget(RadioGroup1);
    outer->addStretch();
    root->addWidget(panel);

    auto* split = new QSplitter(Qt::Horizontal, this);
    DBGridEh1 = new DBGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击 － 汇总"));
    DBGridEh2 = new DBGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->clientDataset = true;
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setToolTip(QStringLiteral("双击 － 打开单据"));
    DBGridEh2->setDataset(&SQL_ZB);
    split->addWidget(DBGridEh1);
    split->addWidget(DBGridEh2);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 900});
    root->addWidget(split, 1);

    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormCX_FindDJ::ComboBox_sdChange);
    // textEdited fires for edits by the user but not for setText, so code that writes into the box
    // does not clear the name beside it. The partner box below relies on the same distinction.
    connect(Edit_SPBM, &QLineEdit::textEdited, this, &TFormCX_FindDJ::Edit_SPBMChange);
    connect(btCode, &QPushButton::clicked, this, &TFormCX_FindDJ::btCodeClick);
    connect(Edit_WLDW, &QLineEdit::textEdited, this, &TFormCX_FindDJ::Edit_WLDWChange);
    connect(btWLDW, &QPushButton::clicked, this, &TFormCX_FindDJ::btWLDWClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormCX_FindDJ::tbHZClick);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TFormCX_FindDJ::DBGridEh2DblClick);
    resize(1200, 660);
}

TFormCX_FindDJ::~TFormCX_FindDJ() = default;

// Loads the lookups first, then the kind list, and connects the row changes last. A database error
// skips the remaining loads and shows a warning, but the grid and its connection are still set up,
// so the checks on SQL_DJ further down are needed.
void TFormCX_FindDJ::FormCreate() {
    DateTimePicker1->setDate(ServerDate);
    DateTimePicker2->setDate(ServerDate);
    try {
        TFormDM::OpenDeptList(SQL_BM_BM, false, true, QStringLiteral("ALL"));
        fillLookup(DBLookupComboboxEh_BM1, SQL_BM_BM);
        fillLookup(DBLookupComboboxEh_BM2, SQL_BM_BM);
        SQL_BM_LB.setSql(QStringLiteral("select * from BM_SPLB where QY_FLAG='T' order by BM"));
        TFormDM::IndentLookup(SQL_BM_LB, QStringLiteral("ALL"));
        fillLookup(DBLookupComboboxEh_LB, SQL_BM_LB);
        // The kind list: the dictionary's kinds the finder reads.
        ReportSummary::OpenTable(
            SQL_DJ, {{"TableName", "", 1, 30, 0, false}, {"BillName", "单据类型", 1, 30, 16}});
        // Held to the end of the try block, so that bound controls do not follow each appended
        // row. The rows come from OfferedKinds, and first() leaves the cursor on the kind that is
        // applied at the end of this method.
        ControlsDisabled frozen(SQL_DJ);
        for (const DocumentFinder::Offered& o :
             DocumentFinder::OfferedKinds(TFormDM::Instance().MainConnection)) {
            SQL_DJ.append();
            SQL_DJ.setValue(QStringLiteral("TableName"), o.table);
            SQL_DJ.setValue(QStringLiteral("BillName"), o.name);
            SQL_DJ.post();
        }
        SQL_DJ.acceptChanges();
        SQL_DJ.first();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    DBGridEh1->setDataset(&SQL_DJ);
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    DBGridEh1->addColumn(QStringLiteral("BillName"), QStringLiteral("单据类型"), 140);
    DBGridEh1->column(0).readOnly = true;
    DBGridEh1->endUpdate();
    // A Qt item view creates a new selection model when its model is set, so the connection has to
    // wait until setDataset has run.
    if (QItemSelectionModel* s = DBGridEh1->selectionModel())
        connect(s, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    // The index is invalid when the selection is cleared, and the row may lie
                    // beyond the dataset; both cases leave the current kind in place. Grid rows
                    // count from 0 and records from 1, so row 2 becomes record 3.
                    if (!current.isValid() || current.row() >= SQL_DJ.recordCount())
                        return;
                    SQL_DJ.setRecNo(current.row() + 1);
                    SQL_DJAfterScroll();
                });
    {
        // Filling the combo would otherwise fire ComboBox_sdChange, and ApplyPeriod could replace
        // the dates set at the top of this method.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    // Applies the first kind by hand, since no row change has to occur for it. Should a signal
    // arrive for the same row as well, SQL_DJAfterScroll returns early.
    if (SQL_DJ.isOpen() && !SQL_DJ.isEmpty())
        SQL_DJAfterScroll();
}

void TFormCX_FindDJ::FormClose() {
    SQL_ZB.close();
    SQL_DJ.close();
    SQL_BM_LB.close();
    SQL_BM_BM.close();
}

// Leaving a box looks up its name only while the name field is empty. Editing the text empties
// that field, so a code that is already resolved is not looked up again. The event still goes on
// to the base class, because the line edit needs its own focus handling.
bool TFormCX_FindDJ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == Edit_SPBM && stSPMC->text().isEmpty())
            Edit_SPBMExit(true);
        else if (watched == Edit_WLDW && stWLDW->text().isEmpty())
            Edit_WLDWExit(true);
    }
    return MdiChildForm::eventFilter(watched, event);
}

// Moves the dataset, the grid and the filters to the kind with this header table. The direct call
// to SQL_DJAfterScroll covers the case where the row was already current and the grid sends no
// signal; if the signal did run first, the second call finds the same kind and returns. When the
// table is not listed, nothing changes.
bool TFormCX_FindDJ::chooseKind(const QString& table) {
    for (int r = 0; r < SQL_DJ.recordCount(); ++r) {
        if (SQL_DJ.valueAt(r, QStringLiteral("TableName")).toString() == table) {
            SQL_DJ.setRecNo(r + 1);
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(r, 0));
            SQL_DJAfterScroll();
            return true;
        }
    }
    return false;
}

void TFormCX_FindDJ::SQL_DJAfterScroll() {
    const DocumentFinder::Kind* next =
        DocumentFinder::FindKind(SQL_DJ.asString(QStringLiteral("TableName")));
    // Staying on the same kind keeps the condition and the rows found so far.
    if (!next || next == kind_)
        return;
    // The condition was composed against the fields of the previous kind's result, so it cannot be
    // carried over. kind_ has to be set before openResult below, which reads its columns from it.
    condition_.clear();
    SQL_ZB.close();
    kind_ = next;
    const bool transfer = kind_->transfer();
    lbBM1->setText(transfer ? QStringLiteral("调出部门：") : QStringLiteral("部    门："));
    lbBM2->setVisible(transfer);
    DBLookupComboboxEh_BM2->setVisible(transfer);
    // A filter that the new kind lacks is reset as well as disabled: combos go back to entry 0,
    // "全部", and text boxes are emptied together with their names. Nothing from an earlier kind
    // then reappears when the filter is enabled again.
    DBLookupComboboxEh_BM1->setEnabled(kind_->departments());
    if (!kind_->departments())
        DBLookupComboboxEh_BM1->setCurrentIndex(0);
    if (!transfer)
        DBLookupComboboxEh_BM2->setCurrentIndex(0);
    const bool products = kind_->products != DocumentFinder::Products::None;
    Edit_SPBM->setEnabled(products);
    btCode->setEnabled(products);
    DBLookupComboboxEh_LB->setEnabled(products);
    if (!products) {
        Edit_SPBM->clear();
        stSPMC->clear();
        DBLookupComboboxEh_LB->setCurrentIndex(0);
    }
    const bool partner = kind_->partner();
    Edit_WLDW->setEnabled(partner);
    btWLDW->setEnabled(partner);
    if (!partner) {
        Edit_WLDW->clear();
        stWLDW->clear();
    }
    try {
        // Gives the grid its headings and the condition dialog its fields before the first search.
        openResult(DocumentFinder::EmptyStatement(*kind_), {});
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// Opens a statement for the current kind and prepares its fields. The definitions can be adjusted
// only after the open, and a column that the result lacks is skipped. Errors pass to the caller,
// so kind_ must be set and DbError caught there.
void TFormCX_FindDJ::openResult(const QString& sql, const QVariantList& binds) {
    SQL_ZB.close();
    DatasetFields& fields = DatasetFields::of(SQL_ZB);
    SQL_ZB.open(sql, binds);
    // The summed columns count as amounts whatever the engine reports for them.
    for (const QString& c : kind_->footerSums())
        if (fields.field(c))
            fields.define(c, FieldKind::BCD);
    for (const QString& c : kind_->columns)
        if (FieldDef* f = fields.field(c)) {
            f->displayLabel = kind_->caption(c);
            f->visible = !kind_->hidden(c);
        }
    applyLayout();
}

// Rebuilds the columns in the order given by the kind. Columns the kind hides are not added at
// all, while cost columns are added but kept invisible when HideCost is set, so they still exist
// for the layout and the footer.
void TFormCX_FindDJ::applyLayout() {
    DBGridEh2->beginUpdate();
    DBGridEh2->clearColumns();
    const QStringList costs = HideCost ? kind_->costColumns() : QStringList();
    for (const QString& c : kind_->columns) {
        if (kind_->hidden(c))
            continue;
        const int i = DBGridEh2->addColumn(c, kind_->caption(c), 90);
        DBGridEh2->column(i).readOnly = true;
        DBGridEh2->column(i).visible = !costs.contains(c);
    }
    DBGridEh2->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh2, QString(), QString());
    // ApplyGridLayout may set visibility itself, so the cost columns are hidden once more after
    // it; otherwise a layout could show them despite HideCost.
    for (int i = 0; i < DBGridEh2->columnCount(); ++i)
        if (costs.contains(DBGridEh2->column(i).fieldName))
            DBGridEh2->column(i).visible = false;
}

// Checks the "See" right for the kind before any query runs. Filters that are disabled are left at
// the defaults of Filter and do not narrow the search by a leftover value.
void TFormCX_FindDJ::tbHZClick() {
    if (!kind_)
        return;
    if (TFormDM::DenyBill(kind_->code(), QStringLiteral("See")))
        return;
    DocumentFinder::Filter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    if (Edit_SPBM->isEnabled())
        f.product = Edit_SPBM->text().trimmed();
    if (DBLookupComboboxEh_LB->isEnabled())
        f.category = keyOf(DBLookupComboboxEh_LB);
    if (Edit_WLDW->isEnabled())
        f.partner = Edit_WLDW->text().trimmed();
    if (DBLookupComboboxEh_BM1->isEnabled())
        f.department = keyOf(DBLookupComboboxEh_BM1);
    // isVisible() is false for every child while the form itself is not shown, so the kind is
    // asked too. A transfer search started before the form is shown still gets its receiving
    // department.
    if (DBLookupComboboxEh_BM2->isVisible() || kind_->transfer())
        f.receivingDepartment = keyOf(DBLookupComboboxEh_BM2);
    const int state = stateButtons->checkedId();
    // Ids other than 1 and 2, including the -1 that a group without a checked button returns, mean
    // all states.
    f.state = state == 1   ? DocumentFinder::State::Audited
              : state == 2 ? DocumentFinder::State::Pending
                           : DocumentFinder::State::All;
    f.condition = condition_;
    // The message is kept until the block with the wait cursor has ended, so the prompt does not
    // open under a busy cursor.
    QString failure;
    {
        WaitCursor wait;
        try {
            const ReportSummary::Statement s = DocumentFinder::Search(*kind_, f);
            openResult(s.sql, s.binds);
        } catch (const DbError& e) {
            failure = e.text();
            try {
                // After a failed search the grid goes back to the kind's empty result. If that
                // fails too, the dataset is just closed and the first error remains the one shown.
                openResult(DocumentFinder::EmptyStatement(*kind_), {});
            } catch (const DbError&) {
                SQL_ZB.close();
            }
        }
    }
    // Comes after openResult because applyLayout has thrown away the old columns.
    DMWindows::SetGridFooter(DBGridEh2, QStringLiteral("ID"),
                             kind_->footerSums().join(QLatin1Char(',')));
    if (!failure.isEmpty())
        Prompt::instance().warn(failure);
}

// Lets the user compose an extra condition from the fields of the current result. It is stored
// only when the dialog is accepted and takes effect at the next tbHZClick; cancelling keeps the
// earlier one.
void TFormCX_FindDJ::tbTJClick() {
    if (!kind_)
        return;
    try {
        std::unique_ptr<TFormCX_TJ> dialog(TFormCX_TJ::CreateForReport(this, QString(), &SQL_ZB));
        if (Prompt::instance().runModal(dialog.get()) == QDialog::Accepted)
            condition_ = dialog->ConditionText;
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TFormCX_FindDJ::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void TFormCX_FindDJ::Edit_SPBMChange() {
    stSPMC->clear();
}

void TFormCX_FindDJ::Edit_SPBMExit(bool fromUser) {
    LookupBoxes::LookUpProduct(this, Edit_SPBM, stSPMC, fromUser);
}

void TFormCX_FindDJ::btCodeClick() {
    // The list carries values both ways: it goes in with two preset entries and, after a confirmed
    // choice, its first entry is taken as the product code.
    QStringList list{QString(), QStringLiteral("0")};
    if (!BillChoosers::instance().ChooseProduct(list) || list.isEmpty())
        return;
    {
        const QSignalBlocker block(Edit_SPBM);
        Edit_SPBM->setText(list.first());
    }
    // setText does not emit textEdited, so the old name has to be cleared here before the lookup
    // fills in the new one.
    stSPMC->clear();
    Edit_SPBMExit(false);
}

void TFormCX_FindDJ::Edit_WLDWChange() {
    stWLDW->clear();
}

void TFormCX_FindDJ::Edit_WLDWExit(bool fromUser) {
    LookupBoxes::LookUpPartner(this, Edit_WLDW, stWLDW, LookupBoxes::PartnerSearch::WithPhones,
                               fromUser);
}

void TFormCX_FindDJ::btWLDWClick() {
    LookupBoxes::ChoosePartner(Edit_WLDW, stWLDW, "GHS");
}

// A double-click can arrive with an empty result, hence the checks. The header table of the kind
// and the ID of the current row identify the document to open.
void TFormCX_FindDJ::DBGridEh2DblClick() {
    if (!kind_ || !SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    OpenBill(tableName(), SQL_ZB.asString(QStringLiteral("ID")));
}

void TFormCX_FindDJ::tbPrintClick() {
    // The right is asked last, so DenyBill is not called when there is nothing to print. "Print"
    // and "Export" are rights of their own, apart from the "See" needed to search.
    if (!kind_ || !SQL_ZB.isOpen() || TFormDM::DenyBill(kind_->code(), QStringLiteral("Print")))
        return;
    DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                 QStringLiteral("制表日期：") +
                                     ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                 SQL_ZB, 9, true, 0, 0);
}

void TFormCX_FindDJ::tbDCClick() {
    if (!kind_ || !SQL_ZB.isOpen() || TFormDM::DenyBill(kind_->code(), QStringLiteral("Export")))
        return;
    QueryControls::ExportTable(SQL_ZB, windowTitle());
}
