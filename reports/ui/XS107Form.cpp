/*
 * Shows commission per employee and opens a second, modal window with the lines of one of them.
 * The summary stores its filter in last_; BitBtn_FXClick combines that with the current pickers
 * and hands it to CommissionLines, which is wrapped in a TFormCX_TCFX dialog. basis_ is read once
 * in the constructor and passed along, so summary and lines are computed on the same basis.
 */
#include "reports/ui/XS107Form.h"

#include "platform/core/IniFile.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QDateEdit>
#include <QPushButton>
#include <memory>

namespace {

ReportSpec XS107Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("员工提成明细表");
    s.condition = false;
    s.ranking = QStringLiteral("TC_HJ");
    s.pageHeader = false;
    s.footerWord = QStringLiteral("制表日期:");
    return s;
}

// No summary button and no filter panel: CommissionLines starts the query itself and its filter is
// fixed by the opener.
ReportSpec LinesSpec() {
    ReportSpec s;
    s.caption = QStringLiteral("提成分析");
    s.condition = false;
    s.summaryButton = false;
    s.filterPanel = false;
    s.codeField = QStringLiteral("RQ,SORT,ID");
    s.pageHeader = false;
    return s;
}

// The lines of one handler under the opener's filter.
class CommissionLines : public ReportForm {
public:
    // The filter is copied into the form, because the one in BitBtn_FXClick is a local variable.
    CommissionLines(const QString& employee, const ReportSummary::Filter& filter,
                    Commission::Basis basis)
        : ReportForm(nullptr, LinesSpec()), employee_(employee), filter_(filter), basis_(basis) {
        setObjectName(QStringLiteral("FormCX_TCFX"));
    }
    // The base has to create the form before the pickers are set. They then show the opener's
    // period, and tbHZClick fills the grid without any action by the user.
    void FormCreate() override {
        ReportForm::FormCreate();
        DateTimePicker1->setDate(filter_.from);
        DateTimePicker2->setDate(filter_.to);
        tbHZClick();
    }

protected:
    QList<ReportSummary::Field> fields() const override { return Commission::LineFields(HideCost); }
    // The filter passed in is ignored in favour of filter_, which also carries the department, for
    // which this form has no panel.
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter&,
                                   const ReportSummary::Grouping&) override {
        return Commission::Lines(conn, filter_, basis_, employee_);
    }

private:
    QString employee_;
    ReportSummary::Filter filter_;
    Commission::Basis basis_;
};

} // namespace

// Without an ini file BasisOf receives an empty string; with a file that lacks the key it receives
// "0".
TFormXS107::TFormXS107(QWidget* owner)
    : ReportForm(owner, XS107Spec()),
      basis_(Commission::BasisOf(IniDefault ? IniDefault->readString(QStringLiteral("Public"),
                                                                     QStringLiteral("TC"),
                                                                     QStringLiteral("0"))
                                            : QString())) {
    setObjectName(QStringLiteral("FormXS107"));
    BitBtn_FX = new QPushButton(QStringLiteral("提成分析[&F]"), this);
    BitBtn_FX->setObjectName(QStringLiteral("BitBtn_FX"));
    BitBtn_FX->setAutoDefault(false);
    connect(BitBtn_FX, &QPushButton::clicked, this, &TFormXS107::BitBtn_FXClick);
    addFilterWidget(BitBtn_FX);
    // Gives last_ defined dates until the first summary replaces it.
    last_.from = last_.to = QDate::currentDate();
}

QList<ReportSummary::Field> TFormXS107::fields() const {
    return Commission::SummaryFields(HideCost);
}

ReportSummary::Table TFormXS107::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    // Kept for BitBtn_FXClick, which takes the department from here.
    last_ = filter;
    // A true result restricts the query to the operator's own code; the empty string stands for
    // all employees.
    const bool own = TFormDM::DenyOther(this, QStringLiteral("SEE_ALL_TC"), false);
    return Commission::Summary(conn, filter, basis_, own ? UserCode : QString());
}

void TFormXS107::BitBtn_FXClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    const QString employee = ClientDataSet1.asString(QStringLiteral("BM"));
    if (employee.isEmpty())
        return;
    // The pickers as they stand now, the department of the last summary.
    ReportSummary::Filter f = last_;
    // If the summary was made for March and the pickers now stand on April, the dialog lists
    // April's lines. A condition text left in last_ is not passed on.
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.condition.clear();
    try {
        // The unique_ptr frees the dialog when runModal returns or throws. Deleting it early is
        // fine despite its Qt parent, since a destroyed child removes itself from the parent.
        std::unique_ptr<TFormCX_TCFX> dialog(
            TFormCX_TCFX::CreateForEmployee(this, employee, f, basis_));
        Prompt::instance().runModal(dialog.get());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TFormXS107::DBGridEh1DblClick() {
    BitBtn_FXClick();
}

TFormCX_TCFX::TFormCX_TCFX(QWidget* owner, ReportForm* form) : ReportDialog(owner, form) {
    setObjectName(QStringLiteral("FormCX_TCFX"));
    // The flag is added to the current window state, so other state bits survive.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The constructor is private, so this is the way to get a dialog. The caller owns the returned
// object; the inner form is created without an owner and handed to ReportDialog.
TFormCX_TCFX* TFormCX_TCFX::CreateForEmployee(QWidget* owner, const QString& employee,
                                              const ReportSummary::Filter& filter,
                                              Commission::Basis basis) {
    return new TFormCX_TCFX(owner, new CommissionLines(employee, filter, basis));
}
