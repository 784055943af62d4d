/*
 * Designs, loads and prints the layouts of bills and reports. PrintBill first has LoadBillFormat
 * find and read the layout, then fills it with the bill's data and hands both to PrintBillReport,
 * which previews or prints. DesignLayoutFile opens the editor that suits a layout file, and
 * EditPrintFormat opens the format dialog after checking the operator's right. A layout that
 * cannot be read or printed raises LayoutError, which is caught here and shown as a warning, so
 * callers see just a plain return.
 */
#include "platform/db/DbError.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ReportDesigner.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/PrintFormatDesign.h"
#include "shell/ui/PrintFormatListForm.h"
#include "shell/ui/PrintFormat_ALLForm.h"
#include "shell/ui/SetupXPFormatForm.h"

#include <QFileInfo>
#include <QPrinter>
#include <memory>

namespace {

// The columns of a bill kind's tables that a layout may print.
QList<DesignerSource> billSources(const QString& shortName) {
    QList<DesignerSource> sources;
    if (!FormDM || !FormDM->MainConnection.isOpen())
        return sources;
    // The part before the first underscore names the tables: "ab_2" gives "AB", so AB_ZB is
    // offered as SQL_ZB and AB_MX as SQL_MX. A table that does not exist is left out.
    const QString base = shortName.section(QLatin1Char('_'), 0, 0).toUpper();
    for (const auto& [set, suffix] : {std::pair{"SQL_ZB", "_ZB"}, std::pair{"SQL_MX", "_MX"}}) {
        const QString table = base + QLatin1String(suffix);
        if (FormDM->MainConnection.tableExists(table))
            sources << DesignerSource{QLatin1String(set), FormDM->MainConnection.columns(table)};
    }
    return sources;
}

} // namespace

void DesignLayoutFile(QWidget* owner, const QString& kind, const QString& shortName,
                      const QString& fullName, const QString& path) {
    if (!QFileInfo::exists(path)) {
        Prompt::instance().warn(fullName + QStringLiteral("格式文件(") + path +
                                QStringLiteral(")不存在！"));
        return;
    }
    // Kind "BB" always gets the report designer; for other kinds the file itself decides between
    // that and the older-style editor below.
    const bool report = kind == QLatin1String("BB") || PrintFormatFiles::isReportLayout(path);
    if (!report) {
        TFormSetupXPFormat editor(owner, path);
        Prompt::instance().runModal(&editor);
        return;
    }
    // Declared outside the try so that only the construction is guarded and the designer outlives
    // it for runModal.
    std::unique_ptr<ReportDesigner> designer;
    try {
        // Only kind "DJ" gets table columns and bill variables to insert; other kinds get empty
        // lists.
        designer = std::make_unique<ReportDesigner>(
            owner, path,
            kind == QLatin1String("DJ") ? billSources(shortName) : QList<DesignerSource>{},
            kind == QLatin1String("DJ") ? BillReportVariables() : QStringList{});
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    Prompt::instance().runModal(designer.get());
}

bool PrintBill(QWidget* owner, const QString& shortName, const QString& titleSuffix,
               const Dataset* header, Dataset* detail, double amount) {
    ReportLayout layout;
    bool preview = true;
    if (!LoadBillFormat(shortName, layout, preview))
        return false;
    // The result is not passed on: true from PrintBill means that a layout was loaded and handed
    // over.
    PrintBillReport(owner, layout, BillReportData(header, detail, titleSuffix, amount), preview,
                    titleSuffix);
    return true;
}

// False without a message means that no report layout is set for the bill; a layout that fails to
// load warns first. The caller's layout is assigned only after a successful load.
bool LoadBillFormat(const QString& shortName, ReportLayout& layout, bool& preview) {
    QString file;
    TFormDM::PrintFormatRow row;
    TFormDM::ResolveBillFormat(file, preview, shortName, &row);
    if (file.isEmpty() || !PrintFormatFiles::isReportLayout(file))
        return false;
    try {
        layout = ReportLayout::load(file);
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
        return false;
    }
    // Values from the format row override those in the file; zero or less keeps the file's own.
    if (row.AllRows > 0)
        layout.page.linesPerPage = row.AllRows;
    if (row.AllCopies > 0)
        layout.page.copies = row.AllCopies;
    return true;
}

bool PrintBillReport(QWidget* owner, const ReportLayout& layout, const ReportData& data,
                     bool preview, const QString& title) {
    ReportDocument document = ReportDocument::prepare(layout, data);
    // Errors found while preparing go to the log and do not stop the output.
    if (!document.errors().isEmpty())
        TFormDM::WriteLog(QStringLiteral("打印") + title + QStringLiteral("：") +
                          document.errors().join(QStringLiteral("；")));
    if (preview) {
        // The document is moved into the preview, so this branch has to return; it gives true
        // however the window is closed.
        ReportPreview window(owner, std::move(document), title);
        Prompt::instance().runModal(&window);
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Places the origin at the paper's corner instead of the printable area's.
    printer.setFullPage(true);
    printer.setDocName(title);
    // The optional hook comes after the settings above, so it can override them.
    if (BillPrinterSetup)
        BillPrinterSetup(printer);
    try {
        document.print(printer, true);
        MendPrintedPdf(printer);
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
        return false;
    }
    return true;
}

void DMWindows::EditPrintFormat(const QString& Kind, const QString& ShortName) {
    // Anything but "BB", in either case, counts as a bill and is passed on as "DJ".
    const bool bill = Kind.compare(QLatin1String("BB"), Qt::CaseInsensitive) != 0;
    const QString menu = bill ? QStringLiteral("单据打印格式") : QStringLiteral("业务报表打印格式");
    // Administrators skip this check; for other operators mode "2" ends the call before the dialog
    // is made.
    if (!IsAdministrator(LoginName)) {
        if (PrintFormatFiles::operatorMode(bill ? QStringLiteral("DJ") : QStringLiteral("BB")) ==
            QLatin1String("2")) {
            Prompt::instance().message(
                nullptr,
                QStringLiteral("您在[基础资料->员工资料->") + menu +
                    QStringLiteral("]中设置的是使用[全局打印格式]。") + QStringLiteral("\r\r") +
                    QStringLiteral("您无权进行[打印格式设置(即自定义格式)]操作！"),
                QStringLiteral("提示"), MB::OK);
            return;
        }
    }
    TFormPrintFormat_ALL dialog(nullptr, bill ? QStringLiteral("DJ") : QStringLiteral("BB"),
                                ShortName);
    Prompt::instance().runModal(&dialog);
}

// Creates no form yet: each lambda makes a new one for the given owner when the registry calls it.
void RegisterPrintFormatForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerChild(QStringLiteral("XT_DJGS"),
                           [](QWidget* owner) { return new TFormPrintFormat_DJ(owner); });
    registry.registerChild(QStringLiteral("XT_BBGS"),
                           [](QWidget* owner) { return new TFormPrintFormat_BB(owner); });
}
