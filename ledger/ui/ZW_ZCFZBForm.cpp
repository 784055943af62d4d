/*
 * Presents the balance sheet as a report whose rows come from an editable definition and whose
 * figures are computed for one as-of date. Opening the window fills the grid from the definition
 * alone; a summary replaces that with computed rows, and both go through tableOf, so they share
 * one column layout. summaryAllowed fixes the date and unhides the columns, summarise computes,
 * and summaryDone hides the movement columns again unless the operator has a layout. The date kept
 * in date_ is what a report file prints.
 */
#include "ledger/ui/ZW_ZCFZBForm.h"

#include "ledger/books/BalanceSheet.h"
#include "ledger/ui/LedgerWindows.h"
#include "ledger/ui/ZW_ZCFZB_DYForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/GridLayoutRows.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

// The variable names must match those that reportValue answers, and the code field is the hidden
// ID that fields() lists first.
ReportSpec ZW302Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("资产负债表");
    s.reportCode = QStringLiteral("ZW302");
    s.departmentFilter = false;
    s.conditionButton = false;
    s.codeField = QStringLiteral("ID");
    s.columnLayout = true;
    s.headerWord = QStringLiteral("截止日期：");
    s.footerWord.clear();
    s.landscape = true;
    s.variables = {QStringLiteral("截止日期"), QStringLiteral("编制单位")};
    return s;
}

// Hidden by showColumns when no layout is stored; the names must stay equal to those in fields().
const QStringList kMovements{QStringLiteral("JF1"), QStringLiteral("DF1"), QStringLiteral("JF2"),
                             QStringLiteral("DF2")};

// Cells are placed by position, not by name: the ID, then item, line, opening, debit, credit and
// closing value for each side. That makes 1 + 2 × 6 = 13 values for the 13 entries of fields(), so
// a change of order there must be made here too.
ReportSummary::Table tableOf(const QList<ReportSummary::Field>& fields,
                             const QList<BalanceSheet::Row>& rows) {
    QStringList names;
    for (const ReportSummary::Field& f : fields)
        names << QLatin1String(f.name);
    ReportSummary::Table table(names, 1);
    for (const BalanceSheet::Row& r : rows) {
        QVariantList row{r.id};
        for (const BalanceSheet::Line& l : r.side)
            row << l.item << l.line << l.nc << l.jf << l.df << l.ye;
        table.rows().append(row);
    }
    return table;
}

} // namespace

// The object name set here is also the key under which showColumns looks for the operator's stored
// layout, so renaming it would lose those layouts.
TFormZW_ZCFZB::TFormZW_ZCFZB(QWidget* owner) : ReportForm(owner, ZW302Spec()) {
    setObjectName(QStringLiteral("FormZW_ZCFZB"));
    addTool(
        "tbDefine", QStringLiteral("定义[&D]"), [this] { tbDefineClick(); }, "tbPrintFormat");
    // One date: the as-of date; the end box follows it unseen.
    for (QLabel* label : findChildren<QLabel*>()) {
        // Labels are found by their exact text, so a changed caption in the base form would leave
        // them as they are.
        if (label->text() == QStringLiteral("日期范围："))
            label->setText(QStringLiteral("截止日期："));
        else if (label->text() == QStringLiteral("至"))
            label->hide();
    }
    DateTimePicker2->hide();
    ComboBox_sd->hide();
    connect(DateTimePicker1, &QDateEdit::dateChanged, DateTimePicker2, &QDateEdit::setDate);
    // Connections from the button to this form are dropped first; otherwise one click would also
    // run a handler the base form had connected.
    if (auto* print = findChild<QPushButton*>(QStringLiteral("tbPrint"))) {
        print->disconnect(this);
        connect(print, &QPushButton::clicked, this, &TFormZW_ZCFZB::tbPrintClick);
    }
}

// The order is a contract with tableOf, which fills the columns by position. The suffix 1 marks
// the assets side and 2 the liabilities and equity side.
QList<ReportSummary::Field> TFormZW_ZCFZB::fields() const {
    return {{"ID", "", 3, 0, 0, false},      {"KMMC1", "资产", 1, 50, 25},
            {"HC1", "行次", 3, 0, 5},        {"NC1", "年初数", 8, 0, 11},
            {"JF1", "借方发生额", 8, 0, 11}, {"DF1", "贷方发生额", 8, 0, 11},
            {"YE1", "期末数", 8, 0, 11},     {"KMMC2", "负债及所有者权益", 1, 50, 25},
            {"HC2", "行次", 3, 0, 5},        {"NC2", "年初数", 8, 0, 11},
            {"JF2", "借方发生额", 8, 0, 11}, {"DF2", "贷方发生额", 8, 0, 11},
            {"YE2", "期末数", 8, 0, 11}};
}

// The base form goes first because the grid is used right after it, and the definition is loaded
// last so that the column hiding works on the finished grid.
void TFormZW_ZCFZB::FormCreate() {
    ReportForm::FormCreate();
    DateTimePicker1->setDate(ServerDate);
    for (const char* field : {"HC1", "HC2"}) {
        const int c = DBGridEh1->indexOfField(QLatin1String(field));
        if (c >= 0)
            DBGridEh1->setItemDelegateForColumn(c, new CentredCellDelegate(DBGridEh1));
    }
    LoadDefinition();
}

// Called after each fill, from LoadDefinition and from summaryDone. A stored layout, even of a
// single row, leaves the columns entirely to the operator.
void TFormZW_ZCFZB::showColumns() {
    // Without a layout of the operator's own the movement columns stay hidden.
    Dataset layout(&TFormDM::Instance().MainConnection);
    GridLayoutRows::openRows(layout, objectName());
    const bool own = layout.isOpen() && !layout.isEmpty();
    layout.close();
    if (own)
        return;
    DBGridEh1->beginUpdate();
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        DBGridColumn& column = DBGridEh1->column(c);
        if (!kMovements.contains(column.fieldName))
            continue;
        // Both the grid column and the field definition are switched off; summaryAllowed later
        // restores the definitions from fields().
        column.visible = false;
        if (FieldDef* def = DatasetFields::of(ClientDataSet1).field(column.fieldName))
            def->visible = false;
    }
    DBGridEh1->endUpdate();
}

// A database error while reading becomes a warning and the window stays usable; the columns are
// arranged either way.
void TFormZW_ZCFZB::LoadDefinition() {
    try {
        ReportSummary::Fill(
            ClientDataSet1,
            tableOf(fields(), BalanceSheet::ReadDefinition(TFormDM::Instance().MainConnection)));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    showColumns();
}

// Serves as the preparation step of a summary and refuses nothing. The date is copied into date_
// here, so moving the date box afterwards does not change what reportValue returns.
bool TFormZW_ZCFZB::summaryAllowed() {
    date_ = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Set again although the signal links the boxes, because dateChanged fires only on a change of
    // the first box.
    DateTimePicker2->setDate(DateTimePicker1->date());
    // Every column goes back into the grid, so the saved layout meets the columns it was made on.
    if (ClientDataSet1.isOpen()) {
        DatasetFields& f = DatasetFields::of(ClientDataSet1);
        for (const ReportSummary::Field& field : fields())
            if (FieldDef* def = f.field(QLatin1String(field.name)))
                def->visible = field.visible;
    }
    return true;
}

// Only the upper date of the filter counts, since the sheet is a state as of one day; the grouping
// is ignored.
ReportSummary::Table TFormZW_ZCFZB::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                              const ReportSummary::Grouping&) {
    return tableOf(fields(), BalanceSheet::Compute(conn, filter.to));
}

void TFormZW_ZCFZB::summaryDone() {
    showColumns();
}

void TFormZW_ZCFZB::tbDefineClick() {
    TFormZW_ZCFZB_DY editor(this);
    Prompt::instance().runModal(&editor);
}

// With a report file chosen the base form prints through it; without one the current dataset is
// printed as a plain table, and a closed dataset prints nothing.
void TFormZW_ZCFZB::tbPrintClick() {
    if (!reportFile.isEmpty()) {
        ReportForm::tbPrintClick();
        return;
    }
    if (!ClientDataSet1.isOpen())
        return;
    DMWindows::PrintDataSetTable(windowTitle(),
                                 QStringLiteral("截止日期：") +
                                     DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
                                 QString(), ClientDataSet1, 9, true, 0, 0);
}

// Answers the sheet's own variables and leaves other names to the base form. The date is empty
// until summaryAllowed has run once.
std::optional<QString> TFormZW_ZCFZB::reportValue(const QString& name) const {
    if (name == QStringLiteral("编制单位"))
        return CompanyName;
    if (name == QStringLiteral("截止日期"))
        return date_;
    return ReportForm::reportValue(name);
}
