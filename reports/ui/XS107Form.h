#pragma once

#include "reports/Commission.h"
#include "reports/ui/ReportForm.h"

class QPushButton;

// "员工提成明细表": the commission of every handler (only the operator's own without
// SEE_ALL_TC), ranked by the total; "提成分析[&F]" or a double-click lists a handler's lines.
// The basis ([Public] TC) is read when the window is created.
class TFormXS107 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS107(QWidget* owner = nullptr);

    void BitBtn_FXClick();
    void DBGridEh1DblClick() override;
    Commission::Basis basis() const { return basis_; }

    QPushButton* BitBtn_FX = nullptr;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;

private:
    Commission::Basis basis_;
    ReportSummary::Filter last_;
};

// "提成分析": the commission lines of one handler, filled when it is made; export, print and
// exit only, Esc closes it. Its opener runs it modally and frees it.
class TFormCX_TCFX : public ReportDialog {
    Q_OBJECT
public:
    // filter: the dates and the department of the opener's summary.
    static TFormCX_TCFX* CreateForEmployee(QWidget* owner, const QString& employee,
                                           const ReportSummary::Filter& filter,
                                           Commission::Basis basis);

private:
    TFormCX_TCFX(QWidget* owner, ReportForm* form);
};
