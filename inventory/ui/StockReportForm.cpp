/*
 * Fills the selection boxes of the stock reports, manages their in-memory tables and sends those
 * tables to the printer or to Excel. The key "%" stands for no restriction and is what KeyOf()
 * falls back on. A window resolves a PrintFormat before calling Print(), which uses the layout if
 * a file was found and the plain table otherwise. Failures to find a format or to export are shown
 * here and do not reach the window.
 */
#include "inventory/ui/StockReportForm.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace StockReportForm {

namespace {

void fill(QComboBox* box, Dataset& list) {
    // Signals are held until the end of the function, so refilling the box does not look like a
    // choice by the user to handlers connected to it.
    const QSignalBlocker block(box);
    box->clear();
    for (int r = 0; r < list.recordCount(); ++r)
        box->addItem(list.valueAt(r, QStringLiteral("MC")).toString(),
                     list.valueAt(r, QStringLiteral("BM")));
    // Relies on the list holding a "%" row; without one SetKey() changes nothing.
    SetKey(box, QStringLiteral("%"));
}

} // namespace

void FillDepartments(QComboBox* box, Dataset& list) {
    TFormDM::OpenDeptList(list, true, true, QStringLiteral("ALL"));
    fill(box, list);
}

void FillCategories(QComboBox* box, Dataset& list) {
    list.setSql(QStringLiteral("select * from BM_SPLB  where QY_FLAG='T' order by BM"));
    TFormDM::IndentLookup(list, QStringLiteral("ALL"));
    // The "全部" row stands first whatever the codes.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    for (int r = 0; r < list.recordCount(); ++r) {
        const QString code = list.valueAt(r, QStringLiteral("BM")).toString();
        // The "%" row of the list is skipped because it was already added above; otherwise it
        // would appear twice.
        if (code != QLatin1String("%"))
            box->addItem(list.valueAt(r, QStringLiteral("MC")).toString(), code);
    }
    box->setCurrentIndex(0);
}

QString KeyOf(const QComboBox* box) {
    const QVariant v = box->currentData();
    // An empty box, an item without data and an item with an empty key all read as "%".
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("%");
}

void SetKey(QComboBox* box, const QString& key) {
    // An unknown key leaves the current selection as it was.
    const int i = box->findData(key);
    if (i >= 0)
        box->setCurrentIndex(i);
}

void OpenEmptyTable(Dataset& table) {
    // The condition 1=0 matches no row, so the query yields just the column SPBM with the type of
    // BM.
    table.close();
    // A row set of one product column; the report's fields stand beside it.
    table.open(QStringLiteral("select BM as SPBM from BM_SP where 1=0"));
}

void ClearTable(Dataset& table) {
    ControlsDisabled frozen(table);
    // The filter goes first: rows it hides would not be reached by the loop, which stops as soon
    // as the table looks empty.
    table.clearFilter();
    while (!table.isEmpty()) {
        table.last();
        table.remove();
    }
    table.acceptChanges();
}

void PrintFormat::resolve(const QString& code) {
    // Everything is reset first, so nothing of an earlier code survives in a reused object.
    file.clear();
    preview = true;
    layout = ReportLayout();
    try {
        TFormDM::ResolveReportFormat(file, preview, code, layout);
    } catch (const DbError& e) {
        // The file may have been set before the failure; clearing it makes Print() fall back on
        // the plain table.
        file.clear();
        Prompt::instance().warn(e.text());
    }
}

void Print(QWidget* owner, const PrintFormat& format, Dataset& data,
           const std::function<std::optional<QString>(const QString&)>& variables,
           const QString& title, const QString& pageHeader, const QString& pageFooter) {
    if (format.file.isEmpty()) {
        DMWindows::PrintDataSetTable(title, pageHeader, pageFooter, data, 9, true, 0, 0);
        return;
    }
    ReportData rd;
    rd.addDataset(QStringLiteral("SQL_BB"), &data);
    // Columns hidden for the cost right stay out of the print too.
    if (HideCost) {
        DatasetFields& fields = DatasetFields::of(data);
        QStringList hidden;
        // Every invisible field is withheld, whatever hid it, but only while HideCost is on.
        for (const QString& f : fields.names())
            if (const FieldDef* d = fields.field(f); d && !d->visible)
                hidden << f;
        rd.withhold(QStringLiteral("SQL_BB"), hidden);
    }
    rd.variable = variables;
    if (PrintBillReport(owner, format.layout, rd, format.preview, title) && !format.preview)
        MsgBox(owner, QStringLiteral("打印完成！"), QStringLiteral("提示："),
               MB::OK | MB::ICONINFORMATION);
}

void Export(Dataset& data, const QString& caption) {
    try {
        DMWindows::ExportToExcel(data, caption, QStringLiteral("黑体"), 18);
    } catch (const std::exception& e) {
        // Catches any standard exception, not just database errors; its text is read as UTF-8.
        Prompt::instance().warn(QString::fromUtf8(e.what()));
    }
}

} // namespace StockReportForm
