#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

// A push button of a master-data window (no auto-default, tag 8 so Enter stays its own) whose
// handler runs guarded: an error it throws is shown as a warning owned by owner, prefixed by
// failurePrefix (for example "保存失败！原因："), and never reaches the event loop. Added to row
// when one is given.
QPushButton* guardedButton(QWidget* owner, QBoxLayout* row, const char* name, const char* caption,
                           std::function<void()> handler, const QString& failurePrefix = {});
