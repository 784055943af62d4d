/*
 * Builds one query window for many reports out of a ReportSpec: the spec decides which tools and
 * filters appear, and summarise() supplies the rows. The constructor only makes controls;
 * FormCreate must follow to set the dates, fill the lookups and open ClientDataSet1, the table
 * that grid, chart, export and print share. tbHZClick then reads the filters, refills that table
 * and ranks or sorts it, and applyLayout rebuilds the grid columns from its field definitions.
 * ReportDialog hosts such a form in a dialog and runs its FormCreate and FormClose itself.
 */
#include "reports/ui/ReportForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/QueryControls.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/ChartForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/PrintFormatDesign.h"
#include "trade/ui/BillChoosers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

namespace {

// Fields that tbPrintClick leaves unset in the copy it makes when HideCost is set, in addition to
// those the spec names.
const QStringList kCostFields{
    QStringLiteral("JJ"),   QStringLiteral("GZJ"),  QStringLiteral("CBJJ"), QStringLiteral("KCJE"),
    QStringLiteral("XSCB"), QStringLiteral("XSML"), QStringLiteral("XSMLL")};

// Puts one "all" entry with the key "%" on top and skips a "%" row from the table, so it cannot
// appear twice. Signals are blocked because clearing and refilling would otherwise report index
// changes.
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

// A missing box, no selection and an empty code all mean no restriction, so each becomes "%"; an
// entry with code 03 gives "03".
QString keyOf(const QComboBox* box) {
    if (!box)
        return QStringLiteral("%");
    const QVariant v = box->currentData();
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("%");
}

// Hourglass and disabled tools while a summary runs; restored however it ends.
class Busy {
public:
    explicit Busy(QList<QPushButton*> tools) : tools_(std::move(tools)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QPushButton* b : tools_)
            b->setEnabled(false);
    }
    // Qt stacks override cursors, so each one set needs exactly one restore; doing it in the
    // destructor covers early returns and exceptions too.
    ~Busy() {
        for (QPushButton* b : tools_)
            b->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }

private:
    QList<QPushButton*> tools_;
};

} // namespace

ReportForm::ReportForm(QWidget* owner, ReportSpec spec)
    : MdiChildForm(owner), ClientDataSet1(&TFormDM::Instance().MainConnection),
      SQL_BM_BM(&TFormDM::Instance().MainConnection),
      SQL_BM_LB(&TFormDM::Instance().MainConnection), spec_(std::move(spec)) {
    setWindowTitle(spec_.caption);
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    struct Tool {
        const char* name;
        const char* caption;
        void (ReportForm::*handler)();
        bool shown;
    };
    // The array order is the button order from left to right. A tool whose last value is false is
    // never created, so it cannot be found by name later.
    const Tool all[] = {
        {"tbHZ", "汇总[&H]", &ReportForm::tbHZClick, true},
        {"tbChart", "图表[&T]", &ReportForm::tbChartClick, !spec_.chartTitle.isEmpty()},
        {"tbTJ", "条件[&T]", &ReportForm::tbTJClick, spec_.condition && spec_.conditionButton},
        {"tbDC", "导出[&O]", &ReportForm::tbDCClick, true},
        {"tbPrint", "打印[&P]", &ReportForm::tbPrintClick, true},
        {"tbPrintFormat", "格式[&G]", &ReportForm::tbPrintFormatClick, !spec_.reportCode.isEmpty()},
        {"tbBL", "表栏[&B]", &ReportForm::tbBLClick, spec_.columnLayout},
        {"tbExit", "退出[&E]", &ReportForm::tbExitClick, true}};
    for (const Tool& t : all) {
        if (!t.shown)
            continue;
        auto* b = new QPushButton(QString::fromUtf8(t.caption), this);
        b->setObjectName(QLatin1String(t.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, t.handler);
        tools->addWidget(b);
        // The summary button is made even when the spec hides it, so tbHZ is set in every form.
        if (t.handler == &ReportForm::tbHZClick) {
            tbHZ = b;
            b->setVisible(spec_.summaryButton);
        }
    }
    tools->addStretch();
    root->addLayout(tools);
    toolRow_ = tools;

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    Panel1 = panel;
    auto* filter = new QHBoxLayout(panel);
    filter->setContentsMargins(0, 0, 0, 0);
    auto label = [this, filter](const QString& text) { filter->addWidget(new QLabel(text, this)); };
    label(QStringLiteral("日期范围："));
    DateTimePicker1 = QueryControls::DateBox(this, "DateTimePicker1");
    DateTimePicker2 = QueryControls::DateBox(this, "DateTimePicker2");
    ComboBox_sd = QueryControls::ComboBox(this, "ComboBox_sd");
    filter->addWidget(DateTimePicker1);
    if (spec_.oneDay) {
        // One day: the end box and the periods stay out of sight.
        DateTimePicker2->hide();
        ComboBox_sd->hide();
    } else {
        label(QStringLiteral("至"));
        filter->addWidget(DateTimePicker2);
        filter->addWidget(ComboBox_sd);
    }
    // Unlike the category box, which stays null when not wanted, this one always exists and is
    // only hidden. FormCreate still fills it, and its first entry "%" then leaves the departments
    // unrestricted.
    DBLookupComboboxEh_BM = QueryControls::ComboBox(this, "DBLookupComboboxEh_BM");
    if (spec_.departmentFilter) {
        label(spec_.departmentLabel);
        filter->addWidget(DBLookupComboboxEh_BM);
    } else {
        DBLookupComboboxEh_BM->hide();
    }
    if (spec_.categoryFilter) {
        label(QStringLiteral("商品类别："));
        DBLookupComboboxEh_LB = QueryControls::ComboBox(this, "DBLookupComboboxEh_LB");
        filter->addWidget(DBLookupComboboxEh_LB);
    }
    if (!spec_.groupings.isEmpty()) {
        label(QStringLiteral("汇总方式："));
        ComboBox1 = QueryControls::ComboBox(this, "ComboBox1");
        ComboBox1->addItems(spec_.groupings);
        filter->addWidget(ComboBox1);
    }
    if (!spec_.rankings.isEmpty()) {
        RadioGroup1 = new QGroupBox(QStringLiteral("排行榜类型"), this);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        auto* items = new QHBoxLayout(RadioGroup1);
        rankButtons = new QButtonGroup(this);
        for (int i = 0; i < spec_.rankings.size(); ++i) {
            auto* item = new QRadioButton(spec_.rankings[i].first, RadioGroup1);
            items->addWidget(item);
            // The button id is the index into spec_.rankings, which rankingColumn relies on.
            rankButtons->addButton(item, i);
        }
        // The last ranking is the one preselected: of three, the button with id 2.
        rankButtons->button(int(spec_.rankings.size()) - 1)->setChecked(true);
        filter->addWidget(RadioGroup1);
    }
    filter->addStretch();
    root->addWidget(panel);
    filterRow_ = filter;
    // A hidden panel still has its controls, so the dates and keys are read from them as usual.
    panel->setVisible(spec_.filterPanel);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (spec_.pictures)
        DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例(片)"));
    else if (!spec_.billNoField.isEmpty())
        DBGridEh1->setToolTip(QStringLiteral("双击－打开单据"));
    DBGridEh1->setDataset(&ClientDataSet1);
    body_ = new QHBoxLayout;
    bodyRow_ = body_;
    body_->addWidget(DBGridEh1, 1);
    root->addLayout(body_, 1);

    // Connected only after the boxes are built: adding the groupings already selects the first
    // one, which would run ComboBox1Change before the periods are filled and the table is open.
    // FormCreate makes that first call itself.
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &ReportForm::ComboBox_sdChange);
    if (ComboBox1)
        connect(ComboBox1, &QComboBox::currentIndexChanged, this, &ReportForm::ComboBox1Change);
    if (rankButtons)
        connect(rankButtons, &QButtonGroup::idClicked, this, &ReportForm::RadioGroup1Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &ReportForm::DBGridEh1DblClick);
    resize(1100, 640);
}

ReportForm::~ReportForm() = default;

// Adds a button behind the tool named by after, or at the end of the row when after is empty or no
// such button exists. after is dereferenced, so it must not be null.
QPushButton* ReportForm::addTool(const char* name, const QString& caption,
                                 std::function<void()> handler, const char* after) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
    // The stretch is the last item: with five buttons the count is 6 and the new one goes in at
    // index 5, still left of the stretch.
    int at = toolRow_->count() - 1; // before the stretch
    if (*after)
        if (auto* before = findChild<QPushButton*>(QLatin1String(after)))
            at = toolRow_->indexOf(before) + 1;
    toolRow_->insertWidget(at, b);
    return b;
}

// Inserts before the closing stretch so that filters stay packed to the left. filterRow_ is
// Panel1's own layout, so addFilterWidget reaches the same row.
void ReportForm::addFilter(QWidget* control) {
    filterRow_->insertWidget(filterRow_->count() - 1, control);
}

void ReportForm::addSidePanel(QWidget* panel) {
    // Position 0 puts the panel left of the grid, and left of a panel added earlier. bodyRow_ and
    // body_ are the same layout.
    bodyRow_->insertWidget(0, panel);
}

// Brings the built form to its first usable state, and must run before a summary. The lookups and
// the table share one try block, so a failure in a lookup also leaves ClientDataSet1 unopened; the
// other methods therefore test isOpen.
void ReportForm::FormCreate() {
    // With startAtMonth the range begins on the 1st of ServerDate's month, otherwise on ServerDate
    // itself.
    DateTimePicker1->setDate(spec_.startAtMonth ? QDate(ServerDate.year(), ServerDate.month(), 1)
                                                : ServerDate);
    DateTimePicker2->setDate(ServerDate);
    {
        // Filling the box would otherwise select an entry and call ComboBox_sdChange, which would
        // overwrite the dates just set.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    resolveFormat();
    try {
        if (DBLookupComboboxEh_BM) {
            TFormDM::OpenDeptList(SQL_BM_BM, false, true, QStringLiteral("ALL"));
            fillLookup(DBLookupComboboxEh_BM, SQL_BM_BM);
        }
        if (DBLookupComboboxEh_LB) {
            SQL_BM_LB.setSql(QStringLiteral("select * from BM_SPLB where QY_FLAG='T' order by BM"));
            TFormDM::IndentLookup(SQL_BM_LB, QStringLiteral("ALL"));
            fillLookup(DBLookupComboboxEh_LB, SQL_BM_LB);
        }
        ReportSummary::OpenTable(ClientDataSet1, fields());
        ClientDataSet1.setSort(spec_.order.isEmpty() ? spec_.codeField : spec_.order);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // ComboBox1Change takes over the preselected grouping and its headings and ends in
    // applyLayout, so the layout is applied directly only for a form without groupings.
    if (ComboBox1)
        ComboBox1Change();
    else
        applyLayout();
}

void ReportForm::FormClose() {
    ClientDataSet1.close();
    SQL_BM_BM.close();
    SQL_BM_LB.close();
}

// Reads which print format to use. The fields are reset first so that nothing of an earlier format
// survives, and an empty reportFile makes tbPrintClick fall back to the plain table print.
void ReportForm::resolveFormat() {
    if (spec_.reportCode.isEmpty())
        return;
    reportFile.clear();
    reportPreview = true;
    report = ReportLayout();
    try {
        TFormDM::ResolveReportFormat(reportFile, reportPreview, spec_.reportCode, report);
    } catch (const DbError& e) {
        // The call fills reportFile by reference and may have set it before failing, so it is
        // cleared again.
        reportFile.clear();
        Prompt::instance().warn(e.text());
    }
}

// Removes the rows but keeps the table open, so its fields, labels and grid link remain.
void ReportForm::emptyResult() {
    if (!ClientDataSet1.isOpen())
        return;
    ControlsDisabled frozen(ClientDataSet1);
    // Rows hidden by a filter would not be counted by isEmpty and would survive the loop.
    ClientDataSet1.clearFilter();
    while (!ClientDataSet1.isEmpty()) {
        ClientDataSet1.last();
        ClientDataSet1.remove();
    }
    ClientDataSet1.acceptChanges();
}

// Rebuilds the columns from scratch, because ComboBox1Change alters labels and visibility in the
// field definitions, which existing columns do not follow by themselves. The begin and end of the
// update keep the grid from being redrawn for each column.
void ReportForm::applyLayout() {
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    if (ClientDataSet1.isOpen()) {
        QueryControls::AddVisibleColumns(DBGridEh1, ClientDataSet1);
    }
    const int rank = DBGridEh1->indexOfField(QStringLiteral("IsMC"));
    if (rank >= 0)
        DBGridEh1->column(rank).titleAlignment = Qt::AlignCenter;
    DBGridEh1->endUpdate();
    // The layout is keyed by objectName, the same key tbBLClick edits under; an empty key is
    // passed for reports without their own column layout.
    DMWindows::ApplyGridLayout(DBGridEh1, spec_.columnLayout ? objectName() : QString(),
                               spec_.costColumns);
    // Done after ApplyGridLayout so that the spec has the last word on alignment.
    for (const QString& name : std::as_const(spec_.centred)) {
        const int c = DBGridEh1->indexOfField(name);
        if (c >= 0)
            DBGridEh1->column(c).alignment = Qt::AlignCenter;
    }
}

void ReportForm::addFilterWidget(QWidget* widget) {
    auto* filter = static_cast<QHBoxLayout*>(Panel1->layout());
    filter->insertWidget(filter->count() - 1, widget);
}

QRadioButton* ReportForm::addFilterRadio(QButtonGroup* group, const char* name,
                                         const char* caption) {
    auto* b = new QRadioButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    group->addButton(b);
    addFilterWidget(b);
    return b;
}

void ReportForm::addLeftPane(QWidget* widget) {
    // Does the same as addSidePanel: the newest widget becomes the leftmost.
    body_->insertWidget(0, widget);
}

void ReportForm::resetResult() {
    emptyResult();
    applyLayout();
}

// Switches the grouping and empties the result, since the rows shown belong to the previous
// grouping and would stand under the wrong headings.
void ReportForm::ComboBox1Change() {
    const QString name = ComboBox1->currentText();
    grouping_ = ReportSummary::GroupingOf(TFormDM::Instance().MainConnection.dialect(), name);
    // A month grouping starts from this year's months.
    if (grouping_.name == QStringLiteral("年月"))
        ComboBox_sd->setCurrentIndex(ComboBox_sd->findText(QStringLiteral("今年")));
    emptyResult();
    if (!ClientDataSet1.isOpen())
        return;
    DatasetFields& f = DatasetFields::of(ClientDataSet1);
    // The grouping 部门 gives the headings 部门编码 and 部门名称. A dated grouping needs only one column, so
    // MC is hidden and BM carries the plain name; the last branch shows MC again after such a
    // grouping. A table with BM is expected to have MC too.
    if (FieldDef* bm = f.field(QStringLiteral("BM"))) {
        FieldDef* mc = f.field(QStringLiteral("MC"));
        if (spec_.nameColumnOnly) {
            mc->displayLabel = name;
        } else if (grouping_.dated) {
            bm->displayLabel = name;
            mc->visible = false;
        } else {
            bm->displayLabel = name + QStringLiteral("编码");
            mc->displayLabel = name + QStringLiteral("名称");
            mc->visible = true;
        }
    }
    applyLayout();
}

void ReportForm::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

// Without ranking buttons, or with none checked (id -1), the code field stands in, so Rank always
// gets a column to work on.
QString ReportForm::rankingColumn() const {
    if (!rankButtons || rankButtons->checkedId() < 0)
        return spec_.codeField;
    return spec_.rankings.value(rankButtons->checkedId()).second;
}

// Runs the summary in a fixed order: checks first, then the filter, then emptying, filling,
// ranking and layout. start_ and end_ are only texts for the print header and report variables;
// the query gets real dates through the filter.
void ReportForm::tbHZClick() {
    const QString day = QStringLiteral("yyyy-MM-dd");
    start_ = DateTimePicker1->date().toString(day);
    end_ = DateTimePicker2->date().toString(day);
    if (spec_.timedTexts) {
        start_ += QStringLiteral(" 00:00:00");
        end_ += QStringLiteral(" 23:59:59");
    }
    // The hidden end box keeps its first date, so for a one-day report the end text is taken from
    // the first box, as filter.to is below.
    if (spec_.oneDay)
        end_ = DateTimePicker1->date().toString(day) +
               (spec_.timedTexts ? QStringLiteral(" 23:59:59") : QString());
    if (ComboBox1 && !grouping_.valid()) {
        MsgBox(this, QStringLiteral("请选择汇总方式！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    if (!summaryAllowed())
        return;
    ReportSummary::Filter filter;
    filter.from = DateTimePicker1->date();
    filter.to = spec_.oneDay ? filter.from : DateTimePicker2->date();
    filter.department = keyOf(DBLookupComboboxEh_BM);
    filter.category = keyOf(DBLookupComboboxEh_LB);
    filter.condition = condition_;
    // Created after the checks so that a refused run never disables anything. findChildren also
    // catches the buttons added later through addTool.
    Busy busy(findChildren<QPushButton*>());
    try {
        emptyResult();
        const ReportSummary::Table rows =
            summarise(TFormDM::Instance().MainConnection, filter, grouping_);
        ReportSummary::Fill(ClientDataSet1, rows);
        // The radio buttons win over a fixed spec_.ranking, and only a report with neither is
        // sorted: by spec_.order, or by the code field when that is empty.
        if (rankButtons)
            ReportSummary::Rank(ClientDataSet1, rankingColumn(), spec_.codeField);
        else if (!spec_.ranking.isEmpty())
            ReportSummary::Rank(ClientDataSet1, spec_.ranking, spec_.codeField);
        else
            ClientDataSet1.setSort(spec_.order.isEmpty() ? spec_.codeField : spec_.order);
        ClientDataSet1.first();
        // Still inside the try block, so a DbError here also empties the table.
        afterSummary();
    } catch (const DbError& e) {
        // Never a half-filled result.
        emptyResult();
        Prompt::instance().warn(e.text());
        return;
    }
    applyLayout();
    // Reached only after a successful run; a refused or failed one returns earlier.
    summaryDone();
}

void ReportForm::RadioGroup1Click() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    // Ranks the rows already loaded by the newly chosen column, without a new query.
    ReportSummary::Rank(ClientDataSet1, rankingColumn(), spec_.codeField);
}

void ReportForm::tbChartClick() {
    if (!ClientDataSet1.isOpen())
        return;
    // A table with a Sort field passes on its rows with Sort = 1; one without it drops the rows
    // marked 合计 in BM or MC, since a total would dwarf the single values.
    const QString filter = ClientDataSet1.hasField(QStringLiteral("Sort"))
                               ? QStringLiteral("Sort = 1")
                               : QStringLiteral("BM<>'合计' and MC<>'合计'");
    try {
        TFormChart chart(this, spec_.chartTitle, spec_.chartLabel, spec_.chartValue, filter,
                         &ClientDataSet1);
        Prompt::instance().runModal(&chart);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// The chosen condition is only stored and takes effect at the next tbHZClick; cancelling keeps the
// previous one.
void ReportForm::tbTJClick() {
    try {
        // The dialog is a child of this form, but deleting it through the pointer first takes it
        // off the parent, so it is not deleted twice.
        std::unique_ptr<TFormCX_TJ> dialog(TFormCX_TJ::CreateForReport(this, spec_.conditionKey));
        if (Prompt::instance().runModal(dialog.get()) == QDialog::Accepted)
            condition_ = dialog->ConditionText;
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// With titleWithGrouping the title becomes the window caption, a dash and the chosen grouping;
// print and export share it.
QString ReportForm::printTitle() const {
    if (spec_.titleWithGrouping && ComboBox1)
        return windowTitle() + QLatin1Char('-') + ComboBox1->currentText();
    return windowTitle();
}

void ReportForm::tbDCClick() {
    if (!ClientDataSet1.isOpen())
        return;
    QueryControls::ExportTable(ClientDataSet1, printTitle());
}

// Answers a variable of a print layout. ownVariable comes first and can override the common names;
// after that a name counts only if the spec lists it. nullopt means unknown, while an empty string
// is a known variable without a value.
std::optional<QString> ReportForm::reportValue(const QString& name) const {
    if (const std::optional<QString> own = ownVariable(name))
        return own;
    if (!spec_.variables.contains(name))
        return std::nullopt;
    if (name == QStringLiteral("起始日期") || name == QStringLiteral("开单日期"))
        return start_;
    if (name == QStringLiteral("截止日期"))
        return end_;
    if (name == QStringLiteral("名称"))
        return ComboBox1 ? ComboBox1->currentText() : QString();
    if (name == QStringLiteral("部门"))
        return DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText().trimmed() : QString();
    return std::nullopt;
}

void ReportForm::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    // Without the cost right the print gets the rows without their cost cells: the fixed cost
    // columns and the report's own.
    Dataset shown(&TFormDM::Instance().MainConnection);
    // rows is what a report layout will print: the live table, or the stripped copy once that has
    // been filled.
    Dataset* rows = &ClientDataSet1;
    if (HideCost) {
        const auto hidden = [this](const QString& f) {
            return kCostFields.contains(f) ||
                   spec_.costColumns.contains(QLatin1Char('[') + f + QLatin1Char(']'));
        };
        // The copy has the same fields as the live table, so a layout that names a cost field
        // still finds it, only without a value.
        ReportSummary::OpenTable(shown, fields());
        ControlsDisabled frozen(ClientDataSet1);
        // The operator's row is remembered and restored after the copy, so printing does not move
        // the selection.
        const int keep = ClientDataSet1.recNo();
        for (int r = 0; r < ClientDataSet1.recordCount(); ++r) {
            shown.append();
            for (const QString& f : shown.fieldNames())
                if (!hidden(f) && ClientDataSet1.hasField(f))
                    shown.setValue(f, ClientDataSet1.valueAt(r, f));
            shown.post();
        }
        shown.acceptChanges();
        shown.first();
        ClientDataSet1.setRecNo(keep);
        rows = &shown;
    }
    if (reportFile.isEmpty()) {
        const QString footer =
            spec_.footerWord.isEmpty()
                ? QString()
                : spec_.footerWord + ServerDate.toString(QStringLiteral("yyyy-MM-dd"));
        // A range is printed as start, 至, end; a one-day report shows the start text alone. There
        // is no header without a header word.
        const QString header = !spec_.pageHeader || spec_.headerWord.isEmpty()
                                   ? QString()
                                   : spec_.headerWord + start_ +
                                         (spec_.oneDay ? QString() : QStringLiteral("至") + end_);
        // The grid's own labels, unless the report hides more than the fixed cost columns.
        Dataset& table = spec_.costColumns.isEmpty() ? ClientDataSet1 : *rows;
        DMWindows::PrintDataSetTable(printTitle(), header, footer, table, spec_.paper,
                                     spec_.landscape, spec_.titleCentred ? 1 : spec_.titleAlign, 0);
        return;
    }
    ReportData data;
    data.addDataset(QStringLiteral("ClientDataSet1"), rows);
    data.variable = [this](const QString& name) { return reportValue(name); };
    // The message is for direct printing only: with a preview, a true result does not announce a
    // finished print.
    if (PrintBillReport(this, report, data, reportPreview, windowTitle()) && !reportPreview)
        MsgBox(this, QStringLiteral("打印完成！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
}

void ReportForm::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), spec_.reportCode);
    // Read again at once so that the next print uses the format just edited.
    resolveFormat();
}

void ReportForm::tbBLClick() {
    DMWindows::EditGridLayout(DBGridEh1, objectName(), QString());
}

// Inside a ReportDialog, closing the form alone would leave an empty dialog standing; its reject
// also runs FormClose.
void ReportForm::tbExitClick() {
    if (auto* dialog = qobject_cast<ReportDialog*>(parentWidget()))
        dialog->reject();
    else
        close();
}

// A report with a bill number field opens the bill and never reaches the picture part. The kind of
// bill comes from the row when billKindField is set, otherwise it is the same for the whole
// report.
void ReportForm::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    if (!spec_.billNoField.isEmpty()) {
        // The total row has no number: nothing opens.
        const QString number = ClientDataSet1.asString(spec_.billNoField);
        const QString kind = spec_.billKindField.isEmpty()
                                 ? spec_.billKind
                                 : ClientDataSet1.asString(spec_.billKindField);
        if (!number.isEmpty())
            OpenBill(kind, number);
        return;
    }
    if (!spec_.pictures)
        return;
    const QString code = ClientDataSet1.asString(spec_.codeField);
    if (!code.isEmpty())
        BillChoosers::instance().ShowPicture(code, QString());
}

// Takes the form over as its child, so it is deleted with the dialog. The form's constructor has
// only built controls, so FormCreate is called here, once the form has its final parent.
ReportDialog::ReportDialog(QWidget* owner, ReportForm* form) : QDialog(owner), form_(form) {
    setObjectName(form_->objectName() + QStringLiteral("Dialog"));
    setWindowTitle(form_->windowTitle());
    form_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    resize(form_->size());
    form_->FormCreate();
}

// Esc, the title bar's close button and tbExitClick all end here, so the datasets are closed
// before the dialog goes.
void ReportDialog::reject() {
    form_->FormClose();
    QDialog::reject();
}
