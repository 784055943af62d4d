/*
 * Holds the common settings, the year check and the centred cell drawing of the ledger windows.
 * The spec is returned by value, so a window can adjust its own copy, as the account ledger does
 * with codeField.
 */
#include "ledger/ui/LedgerWindows.h"

#include "ledger/books/LedgerReading.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"

ReportSpec LedgerReportSpec(const QString& caption, const QString& reportCode) {
    ReportSpec s;
    s.caption = caption;
    s.reportCode = reportCode;
    s.departmentFilter = false;
    s.conditionButton = false;
    s.startAtMonth = true;
    s.headerWord = QStringLiteral("日期:");
    s.footerWord = QStringLiteral("打印日期：");
    s.titleAlign = 1;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期")};
    return s;
}

bool LedgerYearRefused(QWidget* window, const QDate& from, const QDate& to) {
    if (!LedgerReading::SpansYears(from, to))
        return false;
    MsgBox(window, LedgerReading::YearMessage(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
    return true;
}

void CentredCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    // The base call comes first because it fills the alignment from the model and would otherwise
    // overwrite the centring.
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
}
