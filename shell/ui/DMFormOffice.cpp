// The window side of the data module's list export and table print: the save dialog, the
// hourglass, opening the workbook and the print preview.
#include "shell/datamodule/DMForm.h"

#include "platform/office/TCovExcel.h"
#include "platform/office/TablePrint.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

namespace {

// Restores the cursor and the dataset's controls however the export ends.
struct BusyScope {
    explicit BusyScope(Dataset& dataSet) : dataSet_(dataSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dataSet_.disableControls();
    }
    ~BusyScope() {
        dataSet_.enableControls();
        QApplication::restoreOverrideCursor();
    }
    Dataset& dataSet_;
};

// The table-print component keeps its styles between calls, as one per data module.
TablePrint& publicTablePrint() {
    static TablePrint table;
    return table;
}

} // namespace

void DMWindows::ExportToExcel(Dataset& dataSet, const QString& title, const QString& fontName,
                            int fontSize) {
    QString fileName = Prompt::instance().saveFileName(nullptr, QStringLiteral("另存为"), title,
                                                       QStringLiteral("Excel files (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");

    QApplication::processEvents();
    {
        BusyScope busy(dataSet);
        if (!dataSet.isOpen())
            dataSet.open();
        TCovExcel excel;
        excel.FileName = fileName;
        excel.DataSet = &dataSet;
        excel.Title = title;
        QFont font(fontName);
        font.setPointSize(fontSize > 0 ? fontSize : 18);
        excel.setTitleFont(font);
        excel.Export();
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void DMWindows::PrintDataSetTable(const QString& title, const QString& pageHeader,
                                const QString& pageFooter, Dataset& dataSet, int paperSize,
                                bool landscape, int titleAlign, int headerAlign) {
    TablePrint& table = publicTablePrint();
    table.title = title;
    table.titleAlign = TablePrint::alignmentOf(titleAlign);
    // An empty header clears the last one: another list's header must not carry over.
    table.pageHeader = pageHeader;
    if (!pageHeader.isEmpty())
        table.headerAlign = TablePrint::alignmentOf(headerAlign);
    table.pageFooter = pageFooter.isEmpty() ? QStringLiteral("第[PAGE#]页")
                                            : pageFooter + QStringLiteral("    第[PAGE#]页");
    table.dataSet = &dataSet;
    table.columns.clear();
    table.pageSize = TablePrint::paperSizeOf(paperSize);
    table.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;

    if (dataSet.isOpen())
        dataSet.first();
    QPrinter printer(QPrinter::HighResolution);
    table.applyPageLayout(printer);
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&table](QPrinter* target) { table.print(*target); });
    Prompt::instance().runModal(&preview);
    table.dataSet = nullptr;
    if (dataSet.isOpen())
        dataSet.first();
}
