/*
 * Finds the print format of a window's short name and prints with it, either as a report layout or
 * as a receipt file. load must come before print; it prefers the report layout and looks for a
 * receipt file only when there is none.
 */
#include "frontdesk/ui/MemberPrint.h"

#include "platform/core/IniFile.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "shell/ui/PrintFormatDesign.h"

void WindowPrintFormat::load(const QString& shortName) {
    // Cleared first, so a receipt file from an earlier load cannot outlive a change of format.
    receiptFile.clear();
    reportLoaded = LoadBillFormat(shortName, layout, preview);
    if (reportLoaded)
        return;
    QString file;
    bool filePreview = false;
    TFormDM::ResolveBillFormat(file, filePreview, shortName);
    if (!file.isEmpty() && !PrintFormatFiles::isReportLayout(file))
        receiptFile = file;
}

bool WindowPrintFormat::print(
    QWidget* owner, const QString& title, Dataset& header, Dataset& detail,
    const std::function<void(const QString& name, QString& value)>& getValue) const {
    if (!reportLoaded) {
        if (receiptFile.isEmpty())
            return false;
        TFormDM::PrintReceipt(header, detail, IniFile(receiptFile));
        return true;
    }
    ReportData data = BillReportData(&header, &detail, title, 0);
    // The captured getValue is the caller's reference, so data must not be kept beyond this call.
    data.variable = [&getValue](const QString& name) -> std::optional<QString> {
        // The word empty marks a variable that nobody answered. If getValue leaves it, nullopt is
        // returned in place of a value.
        QString value = QStringLiteral("empty");
        getValue(name, value);
        if (value == QLatin1String("empty"))
            return std::nullopt;
        return value;
    };
    PrintBillReport(owner, layout, data, preview, title);
    return true;
}
