/*
 * Traces partner balances document by document over a date range. The two dates and an optional
 * partner code go to PartnerLedger::summarise, its result fills ClientDataSet1, and the grid, the
 * export and the print all read that one table. FormCreate has to run before the other steps,
 * because it opens the table with the ledger fields that later runs only empty and refill. The
 * print layout is resolved there too, and again after the operator edits the format. A typed
 * partner code is looked up when the box loses focus, and the name box shows whether that has
 * succeeded.
 */
#include "reports/ui/JS106Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "reports/PartnerLedger.h"
#include "reports/ui/QueryControls.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/PrintFormatDesign.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormJS106::TFormJS106(QWidget* owner)
    : MdiChildForm(owner), ClientDataSet1(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormJS106"));
    setWindowTitle(QStringLiteral("应收应付账款分析表"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    QueryControls::AddTool(this, tools, "tbHZ", "汇总[&H]", &TFormJS106::tbHZClick);
    QueryControls::AddTool(this, tools, "tbDC", "导出[&O]", &TFormJS106::tbDCClick);
    QueryControls::AddTool(this, tools, "tbPrint", "打印[&P]", &TFormJS106::tbPrintClick);
    QueryControls::AddTool(this, tools, "tbPrintFormat", "格式[&G]",
                           &TFormJS106::tbPrintFormatClick);
    QueryControls::AddTool(this, tools, "tbExit", "退出[&E]", &TFormJS106::tbExitClick);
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
    stWLDW = QueryControls::NameBox(this, "stWLDW", 200);
    filter->addWidget(stWLDW);
    filter->addStretch();
    root->addWidget(panel);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击－打开单据"));
    DBGridEh1->setDataset(&ClientDataSet1);
    // A document not yet settled in full stands out in red.
    DBGridEh1->cellColor = [this](int row, int) {
        // The grid may ask for a colour while the table is closed or has fewer rows than the row
        // asked for, so the row number is checked before the value is read.
        if (!ClientDataSet1.isOpen() || row >= ClientDataSet1.recordCount())
            return QColor();
        // The test is for non-zero, not for positive: -5.00 turns red just as 5.00 does, and an
        // empty value reads as 0 and keeps the default colour.
        const double open = ClientDataSet1.valueAt(row, QStringLiteral("BDWJS")).toDouble();
        return open != 0 ? QColor(Qt::red) : QColor();
    };
    root->addWidget(DBGridEh1, 1);

    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormJS106::ComboBox_sdChange);
    connect(Edit_WLDW, &QLineEdit::textEdited, this, &TFormJS106::Edit_WLDWChange);
    connect(btWLDW, &QPushButton::clicked, this, &TFormJS106::btWLDWClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormJS106::DBGridEh1DblClick);
    resize(1100, 640);
}

// The grid is a child widget, so QWidget deletes it after the members of this class are gone. Its
// colour callback reads ClientDataSet1 through this, and dropping it here keeps the grid from
// calling into a destroyed table.
TFormJS106::~TFormJS106() {
    DBGridEh1->cellColor = nullptr;
}

void TFormJS106::FormCreate() {
    DateTimePicker1->setDate(ServerDate);
    DateTimePicker2->setDate(ServerDate);
    {
        // Filling the combo moves its current index, which would run ComboBox_sdChange and replace
        // the server date just set in both date boxes.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    // The table must be open before applyLayout, which makes the grid columns from the table's
    // fields.
    resolveFormat();
    ReportSummary::OpenTable(ClientDataSet1, PartnerLedger::fields());
    applyLayout();
}

void TFormJS106::FormClose() {
    ClientDataSet1.close();
}

// Leaving the partner box starts the lookup. The event still goes on to the base class, so the
// line edit does its own focus handling.
bool TFormJS106::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_WLDW && event->type() == QEvent::FocusOut)
        Edit_WLDWExit(true);
    return MdiChildForm::eventFilter(watched, event);
}

// Starts from blank settings, so nothing of an earlier format survives a failed lookup. An empty
// reportFile is also a working state: tbPrintClick then prints the plain table.
void TFormJS106::resolveFormat() {
    reportFile.clear();
    reportPreview = true;
    report = ReportLayout();
    try {
        TFormDM::ResolveReportFormat(reportFile, reportPreview, QStringLiteral("JS106"), report);
    } catch (const DbError& e) {
        // The call fills reportFile by reference and may have set it before throwing, so it is
        // cleared again.
        reportFile.clear();
        Prompt::instance().warn(e.text());
    }
}

// Removes the rows but keeps the table open with its fields, ready for the next fill. Rows go from
// the end until none is left, with the bound controls frozen, and acceptChanges then settles the
// deletions.
void TFormJS106::emptyResult() {
    if (!ClientDataSet1.isOpen())
        return;
    ControlsDisabled frozen(ClientDataSet1);
    while (!ClientDataSet1.isEmpty()) {
        ClientDataSet1.last();
        ClientDataSet1.remove();
    }
    ClientDataSet1.acceptChanges();
}

void TFormJS106::applyLayout() {
    DBGridEh1->beginUpdate();
    // This runs again after each successful summary, so the old columns are dropped first or they
    // would appear twice.
    DBGridEh1->clearColumns();
    QueryControls::AddVisibleColumns(DBGridEh1, ClientDataSet1);
    DBGridEh1->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

void TFormJS106::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void TFormJS106::Edit_WLDWChange() {
    // An empty name marks the code as not yet looked up. Edit_WLDWExit skips the lookup while a
    // name stands here, so a typed change has to wipe it.
    stWLDW->clear();
}

// Turns the typed text into a partner code and name. With fromUser, "ab" finds the partner whose
// BM is exactly "ab" and also those whose JP contains "ab"; without it only the exact BM counts,
// so a call from code does not match on part of a JP.
void TFormJS106::Edit_WLDWExit(bool fromUser) {
    const QString text = Edit_WLDW->text().trimmed();
    if (text.isEmpty() || !stWLDW->text().isEmpty())
        return;
    try {
        Dataset rows(&TFormDM::Instance().MainConnection);
        if (fromUser)
            rows.open(QStringLiteral("select * from BM_WLDW where BM=? or ") +
                          Dialect::like(QStringLiteral("JP")),
                      {text, Dialect::likeValue(text, Dialect::Match::Contains)});
        else
            rows.open(QStringLiteral("select * from BM_WLDW where BM=?"), {text});
        if (rows.isEmpty()) {
            MsgBox(this, QStringLiteral("无符合条件的往来单位！"), PromptCaption::kTip,
                   MB::OK | MB::ICONWARNING);
            Edit_WLDW->clear();
            stWLDW->clear();
            return;
        }
        // A single hit is taken without asking. With several, a true result from the picker leaves
        // both boxes as they are, and a false one goes on with the current row of the list.
        if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows))
            return;
        const QSignalBlocker block(Edit_WLDW);
        // The typed text may have matched on JP, so it is replaced by the real BM, which is what
        // tbHZClick passes on as the partner.
        Edit_WLDW->setText(rows.asString(QStringLiteral("BM")));
        stWLDW->setText(rows.asString(QStringLiteral("MC")));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TFormJS106::btWLDWClick() {
    QString code, name;
    if (!BillChoosers::instance().ChoosePartner(code, name, QStringLiteral("GHS")))
        return;
    const QSignalBlocker block(Edit_WLDW);
    Edit_WLDW->setText(code);
    stWLDW->setText(name);
}

// Rebuilds the ledger for the chosen dates and partner. The old rows go first, so a refusal or a
// database error leaves an empty table and not figures from an earlier query. Both kinds of
// message are kept until the inner block has ended and the wait cursor is released.
void TFormJS106::tbHZClick() {
    start_ = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    end_ = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    QString failure;
    PartnerLedger::Result result;
    {
        WaitCursor wait;
        emptyResult();
        try {
            result = PartnerLedger::summarise(TFormDM::Instance().MainConnection,
                                              DateTimePicker1->date(), DateTimePicker2->date(),
                                              Edit_WLDW->text().trimmed());
            // A refusal is a normal answer that carries a text for the operator, unlike a DbError.
            // Rows and net balance are taken over only when that text is empty.
            if (result.refusal.isEmpty()) {
                ControlsDisabled frozen(ClientDataSet1);
                PartnerLedger::fill(ClientDataSet1, result);
                ClientDataSet1.acceptChanges();
                net_ = result.netBalance;
            }
        } catch (const DbError& e) {
            // Never a half-filled ledger.
            emptyResult();
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        Prompt::instance().warn(failure);
        return;
    }
    if (!result.refusal.isEmpty()) {
        MsgBox(this, result.refusal, PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    ClientDataSet1.first();
    applyLayout();
}

void TFormJS106::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    const QString kind = ClientDataSet1.asString(QStringLiteral("LX"));
    const QString id = ClientDataSet1.asString(QStringLiteral("ID"));
    // Rows without an ID and rows of the opening kind are not opened.
    if (id.isEmpty() || kind == QStringLiteral("期初往来单"))
        return;
    OpenBill(kind, id);
}

void TFormJS106::tbDCClick() {
    if (!ClientDataSet1.isOpen())
        return;
    QueryControls::ExportTable(ClientDataSet1, windowTitle());
}

// Supplies the values a report layout asks for by name; nullopt means the name is not known here.
// The balance is given two decimals, so 1234.5 prints as "1234.50".
std::optional<QString> TFormJS106::reportValue(const QString& name) const {
    if (name == QStringLiteral("起始日期"))
        return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QStringLiteral("截止日期"))
        return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QStringLiteral("往来余额"))
        return QString::number(net_, 'f', 2);
    if (name == QStringLiteral("往来单位"))
        return stWLDW->text();
    return std::nullopt;
}

void TFormJS106::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    // Without a resolved layout the table itself is printed, so printing does not depend on a
    // stored format.
    if (reportFile.isEmpty()) {
        DMWindows::PrintDataSetTable(
            windowTitle(), QString(),
            QStringLiteral("制表日期：") +
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
            ClientDataSet1, 8, true, 1, 0);
        return;
    }
    ReportData data;
    data.addDataset(QStringLiteral("ClientDataSet1"), &ClientDataSet1);
    data.variable = [this](const QString& name) { return reportValue(name); };
    // The completion message appears only when the report went out without a preview and the call
    // reported success.
    if (PrintBillReport(this, report, data, reportPreview, windowTitle()) && !reportPreview)
        MsgBox(this, QStringLiteral("打印完成！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
}

void TFormJS106::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), QStringLiteral("JS106"));
    // The edit may have changed the file, the preview choice or the layout, so all three are read
    // again for the next print.
    resolveFormat();
}
