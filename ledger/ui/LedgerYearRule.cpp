/*
 * Checks a date range before a ledger is read: 2023-12-31 to 2024-01-01 shows the warning and
 * returns true.
 */
#include "ledger/ui/LedgerYearRule.h"

#include "ledger/books/LedgerReading.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"

bool LedgerYearRefused(QWidget* window, const QDate& from, const QDate& to) {
    if (!LedgerReading::SpansYears(from, to))
        return false;
    MsgBox(window, LedgerReading::YearMessage(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
    return true;
}
