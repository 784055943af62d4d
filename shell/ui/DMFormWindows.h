#pragma once

#include "shell/datamodule/FormPlacement.h"

#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QWidget;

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
