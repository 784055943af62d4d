/*
 * Runs the purchase and the sales journal with one form class; kind_, set in the constructor,
 * selects the caption, fields, hidden columns, partner list and report key. FormCreate opens
 * SQL_ZB without rows so that the grid has its columns, and tbHZClick fills it through
 * Journals::Load. summarised_ records whether the last load succeeded, and opening a document,
 * printing and export return while it is false. After SQL_ZB is reopened, applyLayout must run
 * before the footer is set, because it recreates the columns. resolveFormat keeps the print format
 * in members until the format editor has been used.
 */
#include "reports/ui/CX_LSZForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "reports/ui/LookupBoxes.h"
#include "reports/ui/QueryControls.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

TJournalForm::TJournalForm(QWidget* owner, Journals::Kind kind)
    : MdiChildForm(owner), SQL_ZB(&TFormDM::Instance().MainConnection),
      SQL_BM_BM(&TFormDM::Instance().MainConnection), kind_(kind) {
    // The object name also serves as the key for the grid layout in applyLayout and tbBLClick, so
    // the two journals keep separate column settings. Renaming it would detach the form from
    // layouts stored under the old name.
    setObjectName(kind == Journals::Purchase ? QStringLiteral("FormCX_LSZ_CG")
                                             : QStringLiteral("FormCX_LSZ_XS"));
    setWindowTitle(Journals::caption(kind));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    QueryControls::AddTool(this, tools, "tbHZ", "汇总[&H]", &TJournalForm::tbHZClick);
    QueryControls::AddTool(this, tools, "tbTJ", "条件[&T]", &TJournalForm::tbTJClick);
    QueryControls::AddTool(this, tools, "tbPrint", "打印[&P]", &TJournalForm::tbPrintClick);
    QueryControls::AddTool(this, tools, "tbDC", "导出[&O]", &TJournalForm::tbDCClick);
    QueryControls::AddTool(this, tools, "tbPrintFormat", "格式[&G]",
                           &TJournalForm::tbPrintFormatClick);
    QueryControls::AddTool(this, tools, "tbBL", "表栏[&B]", &TJournalForm::tbBLClick);
    QueryControls::AddTool(this, tools, "tbExit", "退出[&E]", &TJournalForm::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* filter = new QHBoxLayout(panel);
    filter->setContentsMargins(0, 0, 0, 0);
    filter->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    const QueryControls::DateRange dates = QueryControls::AddDateRange(this, filter);
    DateTimePicker1 = dates.from;
    DateTimePicker2 = dates.to;
    ComboBox_sd = dates.period;
    filter->addWidget(new QLabel(QStringLiteral("往来单位："), this));
    Edit_WLDW = new QLineEdit(this);
    Edit_WLDW->setObjectName(QStringLiteral("Edit_WLDW"));
    Edit_WLDW->installEventFilter(this);
    filter->addWidget(Edit_WLDW);
    btWLDW = QueryControls::PickButton(this, "btWLDW");
    filter->addWidget(btWLDW);
    stWLDW = QueryControls::NameBox(this, "stWLDW", 160);
    filter->addWidget(stWLDW);
    filter->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(120);
    filter->addWidget(DBLookupComboboxEh_BM);
    CheckBox1 = new QCheckBox(QStringLiteral("未结清(未结算>0)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    filter->addWidget(CheckBox1);
    CheckBox2 = new QCheckBox(QStringLiteral("已结清(未结算=0)"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    filter->addWidget(CheckBox2);
    filter->addStretch();
    root->addWidget(panel);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击－打开单据"));
    DBGridEh1->setDataset(&SQL_ZB);
    root->addWidget(DBGridEh1, 1);

    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TJournalForm::ComboBox_sdChange);
    connect(CheckBox1, &QCheckBox::clicked, this, &TJournalForm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TJournalForm::CheckBox2Click);
    connect(Edit_WLDW, &QLineEdit::textEdited, this, &TJournalForm::Edit_WLDWChange);
    connect(btWLDW, &QPushButton::clicked, this, &TJournalForm::btWLDWClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TJournalForm::DBGridEh1DblClick);
    resize(1200, 640);
}

TJournalForm::~TJournalForm() = default;

void TJournalForm::FormCreate() {
    DateTimePicker1->setDate(ServerDate);
    DateTimePicker2->setDate(ServerDate);
    {
        // ApplyPeriod must not run while the combo is filled, as it could replace the dates just
        // set.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    // Handles its own database errors, so a format that cannot be read does not keep the lists
    // below from loading.
    resolveFormat();
    try {
        TFormDM::OpenDeptList(SQL_BM_BM, false, true, QStringLiteral("ALL"));
        const QSignalBlocker block(DBLookupComboboxEh_BM);
        DBLookupComboboxEh_BM->clear();
        DBLookupComboboxEh_BM->addItem(QStringLiteral("全部"), QStringLiteral("%"));
        for (int r = 0; r < SQL_BM_BM.recordCount(); ++r) {
            const QString code = SQL_BM_BM.valueAt(r, QStringLiteral("BM")).toString();
            // The entry "全部" added above already has the code "%".
            if (code != QLatin1String("%"))
                DBLookupComboboxEh_BM->addItem(
                    SQL_BM_BM.valueAt(r, QStringLiteral("MC")).toString(), code);
        }
        // An open table without rows gives the grid its headings and the condition dialog its
        // fields before the first load.
        ReportSummary::OpenTable(SQL_ZB, Journals::fields(kind_));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // Stands outside the try block because it also copes with a closed dataset: it then clears the
    // grid and adds no columns.
    applyLayout();
}

void TJournalForm::FormClose() {
    SQL_ZB.close();
    SQL_BM_BM.close();
}

bool TJournalForm::eventFilter(QObject* watched, QEvent* event) {
    // An empty name box marks a partner text that has not been resolved, since Edit_WLDWChange
    // clears it at each edit. A resolved partner is therefore not looked up again when the focus
    // leaves.
    if (watched == Edit_WLDW && event->type() == QEvent::FocusOut && stWLDW->text().isEmpty())
        Edit_WLDWExit(true);
    return MdiChildForm::eventFilter(watched, event);
}

// Field names in brackets, run together in one string. Applying and editing the layout both pass
// it, so the purchase journal's five columns are treated alike in both places; the sales journal
// adds none.
QString TJournalForm::extraHidden() const {
    return kind_ == Journals::Purchase ? QStringLiteral("[YJ][DJ][SE][JE][HJ]") : QString();
}

// Resets the three results before asking for the format, so nothing of an earlier one survives. On
// an error reportFile is cleared again, as the call may have set it before failing; an empty
// reportFile makes tbPrintClick print the plain table.
void TJournalForm::resolveFormat() {
    reportFile.clear();
    reportPreview = true;
    report = ReportLayout();
    try {
        TFormDM::ResolveReportFormat(reportFile, reportPreview, Journals::reportKey(kind_), report);
    } catch (const DbError& e) {
        reportFile.clear();
        Prompt::instance().warn(e.text());
    }
}

// Recreates the columns from the field definitions of SQL_ZB, in their order. It has to follow
// each opening of the dataset, and the saved layout is applied last, once the columns exist.
void TJournalForm::applyLayout() {
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    if (SQL_ZB.isOpen()) {
        DatasetFields& fields = DatasetFields::of(SQL_ZB);
        for (const QString& name : fields.names()) {
            const FieldDef* def = fields.field(name);
            if (!def)
                continue;
            // A display width is multiplied by 8 to get pixels, so 12 gives 96; a field without a
            // width gets 80.
            const int c = DBGridEh1->addColumn(name, fields.caption(name),
                                               def->displayWidth > 0 ? def->displayWidth * 8 : 80);
            DBGridEh1->column(c).readOnly = true;
            DBGridEh1->column(c).visible = def->visible;
            if (name == QLatin1String("JLDW") || name == QLatin1String("RT"))
                DBGridEh1->column(c).titleAlignment = Qt::AlignCenter;
        }
    }
    DBGridEh1->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh1, objectName(), extraHidden());
    // The sales journal shows the time along with the date. In this pattern NN holds the minutes,
    // since MM is already the month.
    if (kind_ == Journals::Sales && SQL_ZB.isOpen())
        if (FieldDef* rq = DatasetFields::of(SQL_ZB).field(QStringLiteral("RQ")))
            rq->displayFormat = QStringLiteral("YYYY-MM-DD HH:NN:SS");
}

void TJournalForm::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

// One box unticks the other: both ticked would match nothing.
void TJournalForm::CheckBox1Click() {
    // setChecked does not emit clicked, so unticking the other box does not call its handler in
    // turn. Both boxes may be clear, which leaves settled and unsettled false in the filter.
    if (CheckBox1->isChecked())
        CheckBox2->setChecked(false);
}

void TJournalForm::CheckBox2Click() {
    if (CheckBox2->isChecked())
        CheckBox1->setChecked(false);
}

void TJournalForm::Edit_WLDWChange() {
    stWLDW->clear();
}

void TJournalForm::Edit_WLDWExit(bool fromUser) {
    LookupBoxes::LookUpPartner(this, Edit_WLDW, stWLDW, LookupBoxes::PartnerSearch::CodeOrShortCode,
                               fromUser);
}

void TJournalForm::btWLDWClick() {
    // The kind decides which partner list is offered. ChoosePartner receives both boxes, so no
    // separate lookup follows here.
    LookupBoxes::ChoosePartner(Edit_WLDW, stWLDW, kind_ == Journals::Purchase ? "GHS" : "KH");
}

// The accepted text goes through Journals::conditionText before it is stored and is used at the
// next tbHZClick. Cancelling the dialog leaves the earlier condition in force.
void TJournalForm::tbTJClick() {
    try {
        std::unique_ptr<TFormCX_TJ> dialog(
            TFormCX_TJ::CreateForReport(this, Journals::reportKey(kind_), &SQL_ZB));
        if (Prompt::instance().runModal(dialog.get()) == QDialog::Accepted)
            condition_ = Journals::conditionText(dialog->ConditionText);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TJournalForm::tbHZClick() {
    Journals::Filter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    const QVariant key = DBLookupComboboxEh_BM->currentData();
    // The combo has no current data if the department list failed to load; the search then uses
    // "%", the same code as the entry "全部".
    f.department = key.isValid() ? key.toString() : QStringLiteral("%");
    f.partner = Edit_WLDW->text().trimmed();
    f.unsettled = CheckBox1->isChecked();
    f.settled = CheckBox2->isChecked();
    f.condition = condition_;
    QString failure;
    {
        WaitCursor wait;
        try {
            Journals::Load(TFormDM::Instance().MainConnection, kind_, f, SQL_ZB);
            // Reached only when Load has not thrown, so the flag is never set for a failed load.
            summarised_ = true;
        } catch (const DbError& e) {
            // A failed load may leave SQL_ZB closed or partly filled. Opening it again without
            // rows brings the headings back, and clearing the flag stops the user from printing or
            // exporting an empty journal as if it were a result.
            ReportSummary::OpenTable(SQL_ZB, Journals::fields(kind_));
            summarised_ = false;
            failure = e.text();
        }
    }
    // Runs after success and failure alike, because both paths reopen the dataset. The footer
    // follows it, as it needs the new columns, and the error is shown last, after the wait
    // cursor's block has ended.
    applyLayout();
    DMWindows::SetGridFooter(DBGridEh1, QStringLiteral("DJID"),
                             Journals::footerSums(kind_).join(QLatin1Char(',')));
    if (!failure.isEmpty())
        Prompt::instance().warn(failure);
}

void TJournalForm::DBGridEh1DblClick() {
    if (!summarised_ || SQL_ZB.isEmpty())
        return;
    // One journal can mix document types, so the type is read from the current row together with
    // the number.
    OpenBill(SQL_ZB.asString(QStringLiteral("DJLX")), SQL_ZB.asString(QStringLiteral("DJID")));
}

// Supplies the two dates of the filter to the report by name. Other names give nullopt, which
// tells the caller that this form has no value for them. The dates are read from the pickers at
// the moment of printing.
std::optional<QString> TJournalForm::reportValue(const QString& name) const {
    if (name == QStringLiteral("起始日期"))
        return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QStringLiteral("截止日期"))
        return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    return std::nullopt;
}

void TJournalForm::tbPrintClick() {
    if (!summarised_)
        return;
    // Without a report file the rows are printed as a plain table. Otherwise the resolved layout
    // is used, with the rows offered to it under the dataset name SQL_ZB.
    if (reportFile.isEmpty()) {
        DMWindows::PrintDataSetTable(
            windowTitle(), QString(),
            QStringLiteral("制表日期：") +
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
            SQL_ZB, 8, true, 1, 0);
        return;
    }
    ReportData data;
    data.addDataset(QStringLiteral("SQL_ZB"), &SQL_ZB);
    // The lambda refers to this form, and data is local, so it does not outlive the call that
    // prints.
    data.variable = [this](const QString& name) { return reportValue(name); };
    // The completion message appears only after a successful direct print; with a preview the user
    // sees the outcome on screen.
    if (PrintBillReport(this, report, data, reportPreview, windowTitle()) && !reportPreview)
        MsgBox(this, QStringLiteral("打印完成！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
}

void TJournalForm::tbDCClick() {
    if (!summarised_)
        return;
    QueryControls::ExportTable(SQL_ZB, windowTitle());
}

void TJournalForm::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), Journals::reportKey(kind_));
    // Printing uses the format held in the members, so it must be read again or the next print
    // would still use the one from before the edit.
    resolveFormat();
}

void TJournalForm::tbBLClick() {
    // Uses the same key and hidden fields as applyLayout, so that what is edited here is what the
    // next summary applies.
    DMWindows::EditGridLayout(DBGridEh1, objectName(), extraHidden());
}
