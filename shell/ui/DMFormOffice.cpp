// The window side of the data module's list export and table print: the save dialog, the
// hourglass, opening the workbook and the print preview.
#include "shell/datamodule/DMForm.h"

#include "platform/office/TCovExcel.h"
#include "platform/office/TablePrint.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/datamodule/GridLayoutRows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMultiHash>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlQuery>
#include <QUrl>
#include <functional>

namespace {

TableColumn::Kind kindOfType(const QString& lx) {
    const QString type = lx.toLower();
    if (type == QLatin1String("datetime"))
        return TableColumn::DateTime;
    if (type == QLatin1String("numeric"))
        return TableColumn::Float;
    if (type == QLatin1String("int") || type == QLatin1String("identity"))
        return TableColumn::Integer;
    return TableColumn::Text;
}

// The account set's data dictionary for the fields a window did not declare: the column of the
// dataset's own table, else the column of that name where every table that has one agrees on
// its type. Titles take the dictionary's spelling (PostgreSQL folds the names to lower case).
TableColumn::Lookup dictionaryLookup(Dataset& dataSet) {
    Connection* conn = dataSet.connection();
    if (!conn || !conn->isOpen() || dataSet.fieldCount() == 0 ||
        !conn->tableExists(QStringLiteral("GG_TB_MX")))
        return {};
    QStringList marks;
    QVariantList names;
    for (const QString& name : dataSet.fieldNames()) {
        marks << QStringLiteral("?");
        names << name.toUpper();
    }
    struct Entry {
        QString table;
        TableColumn::Known known;
    };
    QMultiHash<QString, Entry> entries;
    QSqlQuery q = conn->exec(QStringLiteral("select TableName, MC, LX from GG_TB_MX where "
                                            "upper(MC) in (%1)")
                                 .arg(marks.join(QLatin1Char(','))),
                             names);
    while (q.next())
        entries.insert(
            q.value(1).toString().toUpper(),
            {q.value(0).toString(), {q.value(1).toString(), kindOfType(q.value(2).toString())}});
    const QString own = dataSet.updateTable();
    return [entries, own](const QString& field) -> std::optional<TableColumn::Known> {
        const QList<Entry> found = entries.values(field.toUpper());
        if (found.isEmpty())
            return std::nullopt;
        for (const Entry& e : found)
            if (e.table.compare(own, Qt::CaseInsensitive) == 0)
                return e.known;
        for (const Entry& e : found)
            if (e.known.kind != found.first().known.kind)
                return std::nullopt;
        return found.first().known;
    };
}

// An operator without the cost right never gets the cost and margin columns on paper or in a
// workbook, whatever a window's layout shows.
QList<TableColumn> withoutHiddenCost(QList<TableColumn> columns) {
    if (HideCost)
        columns.removeIf([](const TableColumn& c) {
            return GridLayoutRows::listed(c.field, GridLayoutRows::costColumns());
        });
    return columns;
}

// The columns a grid shows, in its order and under its titles (a two-level title by its own
// part below the group).
QList<TableColumn> gridColumns(DBGrid& grid, Dataset& dataSet) {
    QList<TableColumn::Shown> shown;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const DBGridColumn& c = grid.column(i);
        if (!c.visible || c.fieldName.isEmpty())
            continue;
        shown.append({c.fieldName, c.title.section(QLatin1Char('|'), -1), c.displayFormat});
    }
    return TableColumn::fromFields(dataSet, shown, dictionaryLookup(dataSet));
}

// Asks for the workbook and writes the columns made once the dataset is open.
void exportColumns(Dataset& dataSet, const std::function<QList<TableColumn>()>& columnsOf,
                   const QString& title, const QString& fontName, int fontSize) {
    QString fileName = Prompt::instance().saveFileName(nullptr, QStringLiteral("另存为"), title,
                                                       QStringLiteral("Excel 文件 (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");

    QApplication::processEvents();
    {
        const WaitCursor wait;
        const ControlsDisabled walk(dataSet);
        if (!dataSet.isOpen())
            dataSet.open();
        TCovExcel excel;
        excel.FileName = fileName;
        excel.DataSet = &dataSet;
        excel.Title = title;
        excel.Columns = withoutHiddenCost(columnsOf());
        QFont font(fontName);
        font.setPointSize(fontSize > 0 ? fontSize : 18);
        excel.setTitleFont(font);
        excel.Export();
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// The table-print component keeps its styles between calls, as one per data module.
TablePrint& publicTablePrint() {
    static TablePrint table;
    return table;
}

} // namespace

void DMWindows::ExportToExcel(Dataset& dataSet, const QString& title, const QString& fontName,
                              int fontSize) {
    exportColumns(
        dataSet,
        [&dataSet] { return TableColumn::fromDataset(dataSet, dictionaryLookup(dataSet)); }, title,
        fontName, fontSize);
}

void DMWindows::ExportToExcel(DBGrid* grid, const QString& title, const QString& fontName,
                              int fontSize) {
    Dataset* dataSet = grid ? grid->dataset() : nullptr;
    if (!dataSet)
        return;
    exportColumns(
        *dataSet, [grid, dataSet] { return gridColumns(*grid, *dataSet); }, title, fontName,
        fontSize);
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
    table.columns = withoutHiddenCost(TableColumn::fromDataset(dataSet, dictionaryLookup(dataSet)));
    table.pageSize = TablePrint::paperSizeOf(paperSize);
    table.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;

    if (dataSet.isOpen())
        dataSet.first();
    QPrinter printer(QPrinter::HighResolution);
    table.applyPageLayout(printer);
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&table](QPrinter* target) {
                         table.print(*target);
                         MendPrintedPdf(*target);
                     });
    Prompt::instance().runModal(&preview);
    table.dataSet = nullptr;
    if (dataSet.isOpen())
        dataSet.first();
}
