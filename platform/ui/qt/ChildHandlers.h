#pragma once

#include <QObject>

// Disconnects every child's signals from owner's handlers. A window calls it first thing in its
// destructor: its children outlive its members and still signal while they go (the focus leaves
// an edited box), so none of its handlers may run on the half-destroyed window.
inline void DisconnectChildren(QObject* owner) {
    const QList<QObject*> parts = owner->findChildren<QObject*>();
    for (QObject* part : parts)
        QObject::disconnect(part, nullptr, owner, nullptr);
}
