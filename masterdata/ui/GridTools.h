#pragma once

#include <functional>
#include <initializer_list>

class Dataset;
class DBGrid;
class QPushButton;
class QToolBar;
class QWidget;

// Runs a handler from the event loop: a database error is shown as a warning owned by window,
// never passed on to Qt.
void runGuarded(QWidget* window, const std::function<void()>& handler);

// A push button (no auto-default) whose clicks run handler guarded for window.
QPushButton* guardedPushButton(QWidget* window, QWidget* parent, const char* name,
                               const char* caption, std::function<void()> handler);

struct NavigatorAction {
    const char* text;
    const char* hint; // the tool tip
    std::function<void()> handler;
};

// The record navigator "DBNavigator1", its actions in the order given, each run guarded.
QToolBar* recordNavigator(QWidget* window, QWidget* parent,
                          std::initializer_list<NavigatorAction> actions);

enum class RowStep { First, Prior, Next, Last };
// A navigator step over rows; nothing while they are closed.
void stepRows(Dataset& rows, RowStep step);

// Moves the grid's current cell to the current row of rows, in the column it stands in.
void syncGridToRow(DBGrid* grid, Dataset& rows);
// Hands the text of the grid's open cell editors to the dataset and closes them, as a save must.
void commitGridEditors(DBGrid* grid);
