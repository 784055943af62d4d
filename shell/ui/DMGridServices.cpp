// The window side of the grid services: the operator's layout, read-only and price columns,
// footers and user-defined columns on a DBGrid, and the layout and hot-key dialogs.
#include "shell/datamodule/DMForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/GridLayoutRows.h"
#include "shell/datamodule/NumberFormats.h"
#include "shell/datamodule/PriceColumns.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/HotKeyDefForm.h"
#include "shell/ui/InputQueryForm.h"
#include "shell/ui/SetDisplayStyleForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

// One pass settles each column in layers, and a later layer overrides an earlier one: the
// attribute caption, the number or date format, the operator's saved row, then cost hiding. The
// result is copied to the dataset field last.
void DMWindows::ApplyGridLayout(DBGrid* grid, const QString& reportName,
                                const QString& extraHidden) {
    if (!grid)
        return;
    Dataset classes(&FormDM->MainConnection);
    NumberFormats formats(classes);
    Dataset frozenRows(&FormDM->MainConnection);
    // The saved count is used only from 1 up to one less than the number of columns. With 5
    // columns, 4 can be frozen, while 5 or more is ignored, so at least one column can still
    // scroll.
    const int frozen = GridLayoutRows::frozenCount(frozenRows, reportName);
    if (frozen > 0 && frozen < grid->columnCount())
        grid->setFrozenColumns(frozen);

    Dataset layout(&FormDM->MainConnection);
    GridLayoutRows::openRows(layout, reportName);
    Dataset* ds = grid->dataset();
    grid->beginUpdate();
    for (int i = 0; i < grid->columnCount(); ++i) {
        DBGridColumn& column = grid->column(i);
        // Stays null for a grid without a dataset or a column without a field definition. Titles,
        // widths and visibility still apply then, and every use of field below is guarded.
        FieldDef* field = ds ? DatasetFields::of(*ds).field(column.fieldName) : nullptr;
        const QString label = attributeCaption(column.fieldName);
        // The test is for null, not for empty: null means there is no caption, and the column
        // keeps the title it had.
        if (!label.isNull()) {
            column.title = label;
            if (field)
                field->displayLabel = label;
        }
        // A numeric column with tag 2 keeps its own format and title alignment.
        if (field && DatasetFields::isNumeric(field->kind) && column.tag != 2) {
            formats.applyTo(*field, grid->clientDataset);
            column.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (field && DatasetFields::isDate(field->kind)) {
            field->displayFormat = QStringLiteral("YYYY-MM-DD");
        }
        // Saved rows are found by position, not by field name: the third column (i = 2) takes the
        // row whose XH is 2. Columns must therefore be added, in their usual order, before this
        // call.
        if (!reportName.isEmpty() &&
            layout.locate(QStringLiteral("XH"), i, Dataset::CaseInsensitive)) {
            column.width = layout.asInteger(QStringLiteral("DisplayWidth"));
            // Only an exact "T" shows the column; an empty value hides it.
            column.visible = layout.asString(QStringLiteral("AllowDisplay")) == QLatin1String("T");
            const QString caption = layout.asString(QStringLiteral("DisplayName_New"));
            if (!caption.isEmpty())
                column.title = caption;
        }
        // This must stay after the saved row, or a layout that stores "T" for a cost column would
        // show it again while HideCost is set.
        if (HideCost &&
            GridLayoutRows::listed(column.fieldName, GridLayoutRows::costColumns() + extraHidden))
            column.visible = false;
        // The dataset overload of ExportToExcel goes by the visible fields, so they have to follow
        // the columns.
        if (field)
            field->visible = column.visible;
    }
    grid->endUpdate();
    layout.close();
}

// The dialog receives the live grid. Its result is not looked at, and ApplyGridLayout is not
// called again here.
void DMWindows::EditGridLayout(DBGrid* grid, const QString& reportName,
                               const QString& extraHidden) {
    if (!grid)
        return;
    TFormSetDisplayStyle dialog(grid->window(), grid, reportName, extraHidden);
    Prompt::instance().runModal(&dialog);
}

// The inner block destroys the dialog before the query is touched. The dialog's result is not
// checked, so a query that was passed in is reopened after a cancel too.
void DMWindows::EditHotKeys(const QString& range, Dataset* query) {
    {
        TFormHotKeyDef dialog(FormWindows::mainWindow(), range);
        Prompt::instance().runModal(&dialog);
    }
    if (query) {
        // Reading the same statement again puts the new definitions into the window's table.
        query->close();
        query->open();
    }
}

void DMWindows::SetColumnsReadOnly(DBGrid* grid, const QString& fieldList, bool readOnly,
                                   const QColor& titleColor) {
    if (!grid)
        return;
    grid->beginUpdate();
    for (int i = 0; i < grid->columnCount(); ++i) {
        DBGridColumn& c = grid->column(i);
        // QString::contains is true for an empty string, so without the first test every column
        // without a field name would match.
        if (!c.fieldName.isEmpty() && fieldList.contains(c.fieldName, Qt::CaseInsensitive)) {
            c.readOnly = readOnly;
            // The colour is set whichever way readOnly goes. Passing pure blue also puts the
            // column among those that SetBlueColumnsReadOnly switches later.
            c.titleColor = titleColor;
        }
    }
    grid->endUpdate();
}

// The title colour serves as the marker: AddCustomFields sets blue for the flag "0", and
// SetColumnsReadOnly can set it too. Only exact Qt::blue counts, so changing that shade in one
// place breaks the link.
void DMWindows::SetBlueColumnsReadOnly(DBGrid* grid, bool readOnly) {
    if (!grid)
        return;
    grid->beginUpdate();
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).titleColor == QColor(Qt::blue))
            grid->column(i).readOnly = readOnly;
    grid->endUpdate();
}

void DMWindows::ShowPriceColumns(DBGrid* grid, const QString& visibleList) {
    if (!grid)
        return;
    grid->beginUpdate();
    for (int i = 0; i < grid->columnCount(); ++i) {
        DBGridColumn& c = grid->column(i);
        // The present visibility goes into the decision, so the order of this call and
        // ApplyGridLayout can matter. Only the column changes here, not the field's visible flag.
        if (PriceColumns::isPriceField(c.fieldName))
            c.visible = PriceColumns::shown(c.fieldName, visibleList, c.visible);
    }
    grid->endUpdate();
}

void DMWindows::SetGridFooter(DBGrid* grid, const QString& countField, const QString& sumFields) {
    if (!grid)
        return;
    Dataset* ds = grid->dataset();
    // Counted once, at the call: rows added later do not change the footer text until this runs
    // again. A missing or closed dataset counts as 0.
    const int count = ds && ds->isOpen() ? ds->recordCount() : 0;
    QStringList summed;
    // Trimming lets "A, B" match both names. An empty list still yields one empty entry, which the
    // field name test below keeps from matching unbound columns.
    for (const QString& f : sumFields.split(QLatin1Char(',')))
        summed << f.trimmed();
    grid->beginUpdate();
    for (int i = 0; i < grid->columnCount(); ++i) {
        DBGridColumn& c = grid->column(i);
        c.footerFont = QStringLiteral("宋体");
        c.footerFontSize = 9;
        // Clearing first lets a repeated call with other fields drop the old totals.
        c.footer = DBGridColumn::Footer::None;
        c.footerText.clear();
        const FieldKind kind = ds ? DatasetFields::of(*ds).kindOf(c.fieldName) : FieldKind::Unknown;
        // Whole names: "ZKJE" in the list does not sum "ZK".
        if (!c.fieldName.isEmpty() && summed.contains(c.fieldName, Qt::CaseInsensitive) &&
            DatasetFields::isNumeric(kind)) {
            // The sum comes first: a numeric count field that is also listed in sumFields shows
            // its total, not the record text.
            c.footer = DBGridColumn::Footer::Sum;
        } else if (!c.fieldName.isEmpty() &&
                   c.fieldName.compare(countField, Qt::CaseInsensitive) == 0) {
            c.footer = DBGridColumn::Footer::Text;
            c.footerText = QStringLiteral("合计(记录:%1)").arg(count);
        }
    }
    grid->endUpdate();
    grid->setFooterRowCount(1);
    grid->setSumListActive(true);
    grid->setFooterColor(QApplication::palette().color(QPalette::Button));
}

// Each named row of GG_ZD becomes a column at the end of the grid, in XH order. Call it before
// ApplyGridLayout, which matches its saved rows to the column positions.
void DMWindows::AddCustomFields(DBGrid* grid, const QString& readOnlyFlag) {
    if (!grid || !grid->dataset())
        return;
    Dataset& ds = *grid->dataset();
    Dataset q(&FormDM->MainConnection);
    q.open(QStringLiteral("select * from GG_ZD order by XH"));
    DatasetFields& fields = DatasetFields::of(ds);
    grid->beginUpdate();
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.asString(QStringLiteral("MC"));
        const QString kind = q.asString(QStringLiteral("LX"));
        if (name.isEmpty())
            continue;
        // A row of any other LX defines no field here but still gets its column below.
        if (kind == QStringLiteral("字符型")) {
            FieldDef& d = fields.define(name, FieldKind::String);
            d.size = q.asInteger(QStringLiteral("KD"));
            d.displayLabel = q.asString(QStringLiteral("SM"));
        } else if (kind == QStringLiteral("数值型")) {
            FieldDef& d = fields.define(name, FieldKind::BCD);
            // For a number, KD is the total digits and XSW the decimals: KD 10 and XSW 2 give
            // precision 10 and size 2, and the format is built from that 2.
            d.precision = q.asInteger(QStringLiteral("KD"));
            d.size = q.asInteger(QStringLiteral("XSW"));
            d.displayFormat = d.editFormat = NumberFormats::formatText(d.size);
            d.displayLabel = q.asString(QStringLiteral("SM"));
        }
        const int index = grid->addColumn(name, q.asString(QStringLiteral("SM")));
        DBGridColumn& c = grid->column(index);
        // Hidden at first; a saved row with "T" shows it when ApplyGridLayout runs afterwards.
        c.visible = false;
        // Any flag other than "0", an empty one included, locks the column and gives it the normal
        // text colour instead of the blue that SetBlueColumnsReadOnly looks for.
        if (readOnlyFlag == QLatin1String("0")) {
            c.titleColor = Qt::blue;
        } else {
            c.titleColor = QApplication::palette().color(QPalette::WindowText);
            c.readOnly = true;
        }
        // A closed dataset gets only the definitions above; an open one also gets the field,
        // unless it already has it.
        if (ds.isOpen() && !ds.hasField(name))
            ds.addField(name);
    }
    grid->endUpdate();
    q.close();
}

void DMWindows::SortQueryByColumn(Dataset& query, DBGrid* grid, int column, bool storedFields) {
    if (!grid || column < 0 || column >= grid->columnCount() || !query.isOpen())
        return;
    DBGridColumn& clicked = grid->column(column);
    if (!(storedFields ? query.hasField(clicked.fieldName) : query.isDataField(clicked.fieldName)))
        return;
    // Read before the loop below clears the markers, as clicked refers to one of those columns.
    // Repeated clicks on a column SL sort by "SL", then "SL DESC", then "SL" again.
    const bool descending = clicked.sortMarker == DBGridColumn::SortMarker::Up;
    query.setSort(descending ? clicked.fieldName + QStringLiteral(" DESC") : clicked.fieldName);
    // One sort at a time: only the clicked title keeps an arrow.
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->column(i).sortMarker = DBGridColumn::SortMarker::None;
    clicked.sortMarker = descending ? DBGridColumn::SortMarker::Down : DBGridColumn::SortMarker::Up;
    grid->applyColumns();
}

// On cancel value keeps what the caller passed in. The typed text is read inside the block, while
// the dialog and its Edit1 still exist.
bool DMWindows::InputQuery(const QString& caption, const QString& prompt, int mode,
                           QString& value) {
    bool ok = false;
    {
        TFormInputQuery dialog(FormWindows::mainWindow(), caption, prompt, value, mode);
        ok = Prompt::instance().runModal(&dialog) == QDialog::Accepted;
        if (ok)
            value = dialog.Edit1->text();
    }
    // The caller's window repaints before the caller goes on.
    QApplication::processEvents();
    // Other pending events may have run handlers by now, so a caller should not assume that its
    // window's state is unchanged.
    return ok;
}
