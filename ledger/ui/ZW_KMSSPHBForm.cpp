/*
 * Builds a trial balance report on top of the shared ReportForm frame. The constructor passes a
 * layout spec, and the overrides supply what differs: a check on the date range, the column list
 * and the rows themselves. The figures come from LedgerReading::ReadTrialBalance for the filter's
 * dates and are copied into an in-memory table, account rows first and the total after them. The
 * column list, the row values and the spec's sort key depend on one another and must change
 * together.
 */
#include "ledger/ui/ZW_KMSSPHBForm.h"

#include "ledger/books/LedgerReading.h"
#include "ledger/ui/LedgerWindows.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QDateEdit>

using LedgerReading::AmountCell;

namespace {

ReportSpec ZW202Spec() {
    ReportSpec s = LedgerReportSpec(QStringLiteral("科目试算平衡表"), QStringLiteral("ZW202"));
    s.codeField = QStringLiteral("PX,KMBM"); // the total row last
    s.headerWord = QStringLiteral("日期范围:");
    s.footerWord.clear();
    s.titleAlign = 0;
    s.landscape = true;
    return s;
}

} // namespace

TFormZW_KMSSPHB::TFormZW_KMSSPHB(QWidget* owner) : ReportForm(owner, ZW202Spec()) {
    setObjectName(QStringLiteral("FormZW_KMSSPHB"));
}

bool TFormZW_KMSSPHB::summaryAllowed() {
    return !LedgerYearRefused(this, DateTimePicker1->date(), DateTimePicker2->date());
}

// FX and PX carry no caption and zero width. PX is here because the sort key in ZW202Spec names
// it.
QList<ReportSummary::Field> TFormZW_KMSSPHB::fields() const {
    return {{"KMBM", "科目|编码", 1, 20, 10},
            {"KMMC", "科目|名称", 1, 30, 20},
            {"FX", "", 1, 2, 0, false},
            {"QCJFYE", "期初余额|借方", 8, 0, 12},
            {"QCDFYE", "期初余额|贷方", 8, 0, 12},
            {"BQJFJE", "本期发生额|借方", 8, 0, 12},
            {"BQDFJE", "本期发生额|贷方", 8, 0, 12},
            {"QMJFYE", "期末余额|借方", 8, 0, 12},
            {"QMDFYE", "期末余额|贷方", 8, 0, 12},
            {"PX", "", 3, 0, 0, false}};
}

ReportSummary::Table TFormZW_KMSSPHB::summarise(Connection& conn,
                                                const ReportSummary::Filter& filter,
                                                const ReportSummary::Grouping&) {
    // Column names are taken from fields(), so the values appended below must follow that order
    // exactly; a new field needs a value at the same position in both append calls.
    QStringList names;
    for (const ReportSummary::Field& f : fields())
        names << QLatin1String(f.name);
    ReportSummary::Table table(names, 2);
    const LedgerReading::TrialBalance t =
        LedgerReading::ReadTrialBalance(conn, filter.from, filter.to);
    for (const LedgerReading::TrialRow& r : t.rows) {
        // An opening or closing balance goes on the account's own side and the other side stays
        // null. A debit account with qcJf 500 gets 500 in QCJFYE and nothing in QCDFYE.
        const bool debit = LedgerReading::IsDebit(r.direction);
        table.rows().append({r.code, r.name, r.direction, debit ? QVariant(r.qcJf) : QVariant(),
                             debit ? QVariant() : QVariant(r.qcDf), AmountCell(r.bqJf),
                             AmountCell(r.bqDf), debit ? QVariant(r.qmJf) : QVariant(),
                             debit ? QVariant() : QVariant(r.qmDf), 0});
    }
    // The total has no direction and fills both sides. Its PX is 1 against 0 for the accounts, so
    // sorting by PX first puts it after them whatever its code is.
    const LedgerReading::TrialRow& s = t.total;
    table.rows().append({s.code, s.name, QVariant(), AmountCell(s.qcJf), AmountCell(s.qcDf),
                         AmountCell(s.bqJf), AmountCell(s.bqDf), AmountCell(s.qmJf),
                         AmountCell(s.qmDf), 1});
    return table;
}
