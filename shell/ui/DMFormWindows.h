#pragma once

#include "shell/datamodule/FormPlacement.h"

#include <QString>

class Dataset;
class DBGrid;
class QColor;
class QComboBox;
class QDateEdit;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QWidget;

// Markers the controls (and datasets) of a window carry in their "Tag" property.
namespace ControlTag {
enum : int {
    // No marker: the routines leave the control as it is (one disabled for good stays so).
    None = 0,
    // A category tree or a list being filled by code (BuildCategoryTree, a list import): the
    // handlers of its selection or insert events leave them alone.
    Filling = 1,
    // SetEditorsEnabled(form, !audited, Lockable) locks the control while a bill is audited.
    Lockable = 5,
    // EnterToTab leaves Enter to the control (a barcode box, a button); locked like the above.
    KeepsEnter = 8,
    // A bill's header editor, locked while the bill is audited.
    HeaderEditor = 9,
    // The main window's update item once the user asked for the update: the program closes.
    UpdateRequested = 88,
};
} // namespace ControlTag

// The window services of the data module: placing windows and their tabs, keyboard moves, grid
// layouts and columns, Excel export and table print, the hot-key dialog and the period and
// value choosers of report windows. Their data halves stay with TFormDM.
namespace DMWindows {

// ---- windows, tabs and keyboard (DMFormWindows.cpp) ---------------------------------------
// Set once by the main window: itself, its tab bar Pc, its client area and the measures every
// placement uses from then on.
void PublishMainWindow(QWidget* mainWindow, QTabBar* pc, QMdiArea* clientArea,
                       const FormPlacement& measures);
// Position "C", "L", "F" or "LT"; CaptionMode "N" removes the caption bar.
void PlaceForm(QWidget* form, const QString& position, const QString& captionMode);
void AddFormTab(QWidget* form);
void ActivateFormTab(QWidget* form);
void RemoveFormTab(QWidget* form);
// Key is the typed character (13 for Enter); it becomes 0 when swallowed.
void EnterToTab(QWidget* form, QWidget* activeControl, int& key, int hotKeyAction);
// Enables or disables the editing controls of the form whose "Tag" property is >= minTag.
void SetEditorsEnabled(QWidget* form, bool enabled, int minTag);
// Presses the virtual keys in order (0 = none), then releases them in the same order, on the
// focused control: (VK_SHIFT, VK_TAB, 0, 0) moves the focus back one field.
void SendKeyChord(int key1, int key2, int key3, int key4);

// ---- grids and the hot-key dialog (DMGridServices.cpp) ------------------------------------
// Decimals, the operator's layout and frozen columns, and cost hiding for the grid.
void ApplyGridLayout(DBGrid* grid, const QString& reportName, const QString& extraHidden);
void EditGridLayout(DBGrid* grid, const QString& reportName, const QString& extraHidden);
void SetColumnsReadOnly(DBGrid* grid, const QString& fieldList, bool readOnly,
                        const QColor& titleColor);
void SetBlueColumnsReadOnly(DBGrid* grid, bool readOnly);
void ShowPriceColumns(DBGrid* grid, const QString& visibleList);
void SetGridFooter(DBGrid* grid, const QString& countField, const QString& sumFields);
void AddCustomFields(DBGrid* grid, const QString& readOnlyFlag);
// Shows the hot-key dialog for the range, then reopens the caller's hot-key query (when given)
// so the new keys take effect at once.
void EditHotKeys(const QString& range, Dataset* query);

// ---- title-click sorting and one-line input (DMGridServices.cpp) --------------------------
// Sorts the fetched rows of the open query by the field of the grid's column (the statement is
// not run again): descending when the column's marker shows ascending, else ascending; the
// marker follows and the other columns lose theirs. A closed query, or a column whose field the
// query did not read (calculated, look-up), changes nothing; storedFields also sorts by the
// fields an in-memory table holds (the report results, whose fields are all added).
void SortQueryByColumn(Dataset& query, DBGrid* grid, int column, bool storedFields = false);
// The one-line input window prefilled with value; mode 0 plain, 1 shown as "*", 2 without a
// cancel button. True on OK, with the typed text in value.
bool InputQuery(const QString& caption, const QString& prompt, int mode, QString& value);

// ---- Excel export and table print (DMFormOffice.cpp) --------------------------------------
// Asks for the workbook's name ("另存为", proposed Title), writes the dataset's visible fields
// there and opens it with the desktop's application. Without the cost right the cost and margin
// columns are left out, here and in the table print. Cancel does nothing; a failure
// (OfficeError) reaches the caller after the dataset's controls are enabled again.
void ExportToExcel(Dataset& dataSet, const QString& title, const QString& fontName, int fontSize);
// The same for the grid's dataset with the columns the grid shows, in its order and under its
// titles: what the operator sees on screen is what the workbook holds.
void ExportToExcel(DBGrid* grid, const QString& title, const QString& fontName, int fontSize);
// The dataset as a plain table in the print preview. PaperSize is a Windows paper code (9 A4,
// 8 A3); alignments 0 left, 1 centred, else right.
void PrintDataSetTable(const QString& title, const QString& pageHeader, const QString& pageFooter,
                       Dataset& dataSet, int paperSize, bool landscape, int titleAlign,
                       int headerAlign);

// ---- print formats (DMFormPrintFormat.cpp) ------------------------------------------------
// Kind "DJ" or "BB": the per-kind format dialog.
void EditPrintFormat(const QString& Kind, const QString& ShortName);

// ---- period and value choosers (DMFormPeriods.cpp) ----------------------------------------
void FillPeriodCombo(QComboBox* combo);
// TFormDM::ApplyPeriod on the two date edits.
void ApplyPeriod(const QString& period, QDateEdit* from, QDateEdit* to);
void FillDistinctCombo(const QString& expression, QComboBox* combo);

} // namespace DMWindows

// What the window services of TFormDM share with the windows of shell/ui: the main-window
// references published by the main window and the tab bookkeeping. A tab holds its name
// ("ts_" + form name) and its tag, the handle of the window it stands for.
namespace FormWindows {

QWidget* mainWindow();
QTabBar* tabBar();
QMdiArea* clientArea();
const FormPlacement& measures();

// The window that stands for a form in the client area: its sub-window, else the form itself.
QWidget* windowOf(QWidget* form);
// The handle a tab's tag holds for a form (0 for none).
quintptr handleOf(QWidget* form);

quintptr tabTag(int index);
void setTabTag(int index, quintptr handle);
QString tabName(int index);

// The client area's sub-window with that handle, searched from the last opened to the first.
QMdiSubWindow* subWindowOf(quintptr handle);
// Shows a sub-window restored (it may be minimised or hidden) and brings it to the front.
void bringForward(QMdiSubWindow* window);

} // namespace FormWindows
