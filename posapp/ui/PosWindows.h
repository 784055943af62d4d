#pragma once

#include <QString>

class QDialog;
class QWidget;

// The windows the front desk opens by class name: registered as modal bill windows (BillWindows)
// or as modal dialogs of the form registry, each run modally and freed.
namespace PosWindows {

// Runs the window (maximised when asked); when nothing is registered under the name, says that
// the window (caption names it) is not available in this build. Returns the window's result, 0
// when none ran.
int runByName(QWidget* owner, const QString& windowClass, const QString& caption,
              bool maximised = false);

// Shows the dialog maximised when it is run.
void maximise(QDialog* dialog);

} // namespace PosWindows
