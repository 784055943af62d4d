#pragma once

#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "reports/ReportSummary.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <optional>

class DBGrid;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

// What a report window declares: its caption, codes, filters, grouping and ranking choices,
// the chart and the print texts. The frame does the rest.
struct ReportSpec {
    QString caption;
    QString reportCode;   // print format code ("XS101"); empty: plain table print only
    QString conditionKey; // condition items ("XS_101")
    QString departmentLabel = QStringLiteral("部门：");
    bool categoryFilter = false;
    // Grouping names, the preset one first; empty: no grouping combo.
    QStringList groupings;
    // Ranking captions and their columns; the last one is the code column, preset.
    QList<QPair<QString, QString>> rankings;
    QString codeField = QStringLiteral("BM");
    // Chart title and preselected column; empty title: no chart button.
    QString chartTitle;
    QString chartValue;
    // The start date is preset to the first day of the server date's month.
    bool startAtMonth = false;
    // The start and end texts carry " 00:00:00" and " 23:59:59".
    bool timedTexts = false;
    QString headerWord = QStringLiteral("日期范围:");
    bool titleWithGrouping = false;
    // Double-click shows the row's product pictures (the product list hint).
    bool pictures = false;
    // The variables a print format may ask for.
    QStringList variables;
    bool columnLayout = false;
    // Columns hidden from a user without the cost right beyond the cost columns ("[JE][SE]").
    QString costColumns;
    // The grouping names only MC; BM stays hidden for every grouping.
    bool nameColumnOnly = false;
    // The department box and the condition button ("条件[&T]").
    bool departmentFilter = true;
    bool conditionButton = true;
    // The plain table print: the footer word before the server date (empty: page number only),
    // the title's alignment (0 left, 1 centred) and the orientation.
    QString footerWord = QStringLiteral("制表日期：");
    int titleAlign = 0;
    bool landscape = false;
    // The paper code (9 A4, 8 A3); an empty headerWord prints no page header.
    int paper = 9;
    // Double-click opens the row's document through OpenBill: its number in billNoField, its
    // kind in billKindField or, when that is empty, billKind.
    QString billNoField;
    QString billKindField;
    QString billKind;
    // The report dialogs (ReportDialog) have no filter panel; some reports no department box
    // (the login's departments then).
    bool filterPanel = true;
    // One day: the start date only, without the end date and the period combo; the page header
    // is headerWord + the start text.
    bool oneDay = false;
    // "条件[&T]" and "汇总[&H]" in the toolbar (a dialog filled when it opens has no summary).
    bool condition = true;
    bool summaryButton = true;
    // Without a ranking choice: the column every summary ranks by (IsMC), "" for none.
    QString ranking;
    // The chart's label column.
    QString chartLabel = QStringLiteral("MC");
    // The plain table print: landscape, without a page header, the title centred.
    bool pageHeader = true;
    bool titleCentred = false;
    // The order of the result after a summary without ranking ("" the code column).
    QString order;
    // The columns whose cells are centred.
    QStringList centred;
};

// The report window: filter panel, toolbar "汇总[&H]" to "退出[&E]", a read-only grid over the
// in-memory result. A report gives its spec, its fields and its summary.
class ReportForm : public MdiChildForm {
    Q_OBJECT
public:
    ReportForm(QWidget* owner, ReportSpec spec);
    ~ReportForm() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbChartClick();
    void tbTJClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbBLClick();
    // Closes the window, or the dialog that holds it.
    void tbExitClick();
    void ComboBox1Change();
    void ComboBox_sdChange();
    void RadioGroup1Click();
    virtual void DBGridEh1DblClick();
    // A print format's variable, or none when the report does not answer it.
    virtual std::optional<QString> reportValue(const QString& name) const;

    const ReportSpec& spec() const { return spec_; }
    QString conditionText() const { return condition_; }
    void setConditionText(const QString& text) { condition_ = text; }
    QString startText() const { return start_; }
    QString endText() const { return end_; }
    // The print and export title: the caption, with "-" and the grouping name where the report
    // says so.
    virtual QString printTitle() const;
    // The ranking column chosen ("" for none).
    QString rankingColumn() const;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QComboBox* DBLookupComboboxEh_LB = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* rankButtons = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QPushButton* tbHZ = nullptr;
    QWidget* Panel1 = nullptr;
    Dataset ClientDataSet1;
    Dataset SQL_BM_BM, SQL_BM_LB;
    QString reportFile;
    bool reportPreview = true;
    ReportLayout report;

protected:
    // A report's own control in the filter panel, after the others.
    void addFilterWidget(QWidget* widget);
    // Left of the grid (a list the summary reads from).
    void addLeftPane(QWidget* widget);
    // A radio button of group there.
    QRadioButton* addFilterRadio(QButtonGroup* group, const char* name, const char* caption);
    // The result emptied (a grouping change) and the grid's columns laid out again.
    void resetResult();
    const ReportSummary::Grouping& grouping() const { return grouping_; }
    // Checked before a summary runs, after the start and end texts are taken: false stops it
    // (after the report's message).
    virtual bool summaryAllowed() { return true; }
    // After a summary filled and ordered the result.
    virtual void afterSummary() {}
    // The report's own print variables, asked before the frame's.
    virtual std::optional<QString> ownVariable(const QString&) const { return std::nullopt; }

    // The report's result fields and its summary (throws DbError).
    virtual QList<ReportSummary::Field> fields() const = 0;
    virtual ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping& grouping) = 0;
    // The step after a summary filled the result and the grid shows it.
    virtual void summaryDone() {}
    // Room of a report's own: a tool button placed after another ("" at the end), a filter
    // control at the end of the panel, a side panel left of the grid.
    QPushButton* addTool(const char* name, const QString& caption, std::function<void()> handler,
                         const char* after = "");
    void addFilter(QWidget* control);
    void addSidePanel(QWidget* panel);

private:
    void resolveFormat();
    QHBoxLayout* toolRow_ = nullptr;
    QHBoxLayout* filterRow_ = nullptr;
    QHBoxLayout* bodyRow_ = nullptr;
    void emptyResult();
    void setBusy(bool busy);
    void applyLayout();

    ReportSpec spec_;
    QHBoxLayout* body_ = nullptr;
    ReportSummary::Grouping grouping_;
    QString condition_;
    QString start_, end_;
};

// A report as a modal dialog opened from another report: the frame without its filter panel in
// a dialog that closes on Esc and on "退出[&E]". It takes the form and runs its FormCreate; the
// opener runs the dialog modally and frees it.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(QWidget* owner, ReportForm* form);
    ReportForm* form() const { return form_; }

public Q_SLOTS:
    void reject() override;

private:
    ReportForm* form_;
};
