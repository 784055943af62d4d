#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the wait cursor for as long as the scope lives and puts the cursor back however the
// scope ends. Close the scope before a message box, so the box is not shown busy.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
