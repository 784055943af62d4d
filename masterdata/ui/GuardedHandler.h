#pragma once

#include "masterdata/MasterEditor.h"
#include "platform/db/DbError.h"

#include <QWidget>

// A handler for a signal: it runs from the event loop, so a database error is shown (owned by
// window), never passed on to Qt.
template <class Object>
auto guardedHandler(QWidget* window, Object* object, void (Object::*handler)()) {
    return [window, object, handler] {
        try {
            (object->*handler)();
        } catch (const DbError& e) {
            warnOwner(window, e.text());
        }
    };
}
