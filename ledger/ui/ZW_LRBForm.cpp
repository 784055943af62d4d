/*
 * Shows an income statement whose rows come from a stored definition. On opening, LoadDefinition
 * puts the definition in the grid; a summary later replaces it with rows computed for the date
 * range. Both paths go through tableOf, so they share one column layout, and both finish with
 * showColumns to set the widths. The definition itself is edited in a separate modal window opened
 * from the toolbar.
 */
#include "ledger/ui/ZW_LRBForm.h"

#include "ledger/books/IncomeStatement.h"
#include "ledger/ui/LedgerWindows.h"
#include "ledger/ui/ZW_LRB_DYForm.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QDateEdit>
#include <QProgressBar>

namespace {

ReportSpec ZW301Spec() {
    ReportSpec s = LedgerReportSpec(QStringLiteral("利润表"), QStringLiteral("ZW301"));
    s.codeField = QStringLiteral("ID"); // the rows in their stored order
    s.headerWord = QStringLiteral("日期范围:");
    s.titleAlign = 0;
    // Declares a print variable of this report; reportValue below must answer to exactly the same
    // name.
    s.variables << QStringLiteral("编制单位");
    return s;
}

ReportSummary::Table tableOf(const QList<ReportSummary::Field>& fields,
                             const QList<IncomeStatement::Row>& rows) {
    QStringList names;
    for (const ReportSummary::Field& f : fields)
        names << QLatin1String(f.name);
    ReportSummary::Table table(names, 1);
    // Values follow the order of fields(). An empty account code becomes null instead of an empty
    // string, while the operator is passed on as it is.
    for (const IncomeStatement::Row& r : rows)
        table.rows().append({r.id, r.item, r.line, r.period, r.year,
                             r.account.isEmpty() ? QVariant() : QVariant(r.account), r.op});
    return table;
}

} // namespace

TFormZW_LRB::TFormZW_LRB(QWidget* owner) : ReportForm(owner, ZW301Spec()) {
    setObjectName(QStringLiteral("FormZW_LRB"));
    // The last argument names an existing tool button, which ties the position of the new one to
    // "tbPrintFormat".
    addTool(
        "tbDefine", QStringLiteral("定义[&D]"), [this] { tbDefineClick(); }, "tbPrintFormat");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumWidth(200);
    addFilter(ProgressBar1);
}

QList<ReportSummary::Field> TFormZW_LRB::fields() const {
    return {{"ID", "", 3, 0, 0, false},     {"XM", "项目", 1, 50, 29},
            {"HC", "行次", 3, 0, 6},        {"BQ", "本期数", 8, 0, 16},
            {"LJ", "本年累计数", 8, 0, 16}, {"KMBM", "", 1, 20, 0, false},
            {"YSF", "", 1, 2, 0, false}};
}

void TFormZW_LRB::FormCreate() {
    ReportForm::FormCreate();
    // The lookup gives a negative index when the field has no column, so the delegate is set only
    // on a real one. Qt views do not take ownership of delegates; the grid is passed as parent so
    // that it is deleted with the grid.
    const int line = DBGridEh1->indexOfField(QStringLiteral("HC"));
    if (line >= 0)
        DBGridEh1->setItemDelegateForColumn(line, new CentredCellDelegate(DBGridEh1));
    // Runs last because it fills the dataset and sizes the columns that the base FormCreate
    // prepares.
    LoadDefinition();
}

// Sets pixel widths for the text and the two amount columns after the rows have been filled.
// Fields without a column are skipped, and the update bracket groups the changes.
void TFormZW_LRB::showColumns() {
    DBGridEh1->beginUpdate();
    const struct {
        const char* field;
        int width;
    } widths[] = {{"XM", 235}, {"BQ", 130}, {"LJ", 130}};
    for (const auto& w : widths) {
        const int c = DBGridEh1->indexOfField(QLatin1String(w.field));
        if (c >= 0)
            DBGridEh1->column(c).width = w.width;
    }
    DBGridEh1->endUpdate();
}

// A database error is shown as a warning and the window stays open; the widths are applied in
// either case.
void TFormZW_LRB::LoadDefinition() {
    try {
        ReportSummary::Fill(
            ClientDataSet1,
            tableOf(fields(), IncomeStatement::ReadDefinition(TFormDM::Instance().MainConnection)));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    showColumns();
}

bool TFormZW_LRB::summaryAllowed() {
    return !LedgerYearRefused(this, DateTimePicker1->date(), DateTimePicker2->date());
}

ReportSummary::Table TFormZW_LRB::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                            const ReportSummary::Grouping&) {
    // The computation is a single call that reports no steps, so the bar goes from 0 straight to 2
    // once the rows are back. If Compute throws, it stays at 0.
    ProgressBar1->setRange(0, 2);
    ProgressBar1->setValue(0);
    const QList<IncomeStatement::Row> rows = IncomeStatement::Compute(conn, filter.from, filter.to);
    ProgressBar1->setValue(2);
    return tableOf(fields(), rows);
}

void TFormZW_LRB::summaryDone() {
    showColumns();
}

void TFormZW_LRB::tbDefineClick() {
    TFormZW_LRB_DY editor(this);
    Prompt::instance().runModal(&editor);
}

// Answers the company name for this report's own variable and leaves other names to the frame.
std::optional<QString> TFormZW_LRB::reportValue(const QString& name) const {
    if (name == QStringLiteral("编制单位"))
        return CompanyName;
    return ReportForm::reportValue(name);
}
