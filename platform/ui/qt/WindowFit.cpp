#include "platform/ui/qt/WindowFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

QMargins marginsOf(const QWidget* w) {
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// The frame a top-level gets from the window system: its own once shown, else that of a shown
// window of the program, the window it belongs to first.
QMargins frameMarginsOf(const QWidget* window) {
    if (!window->isWindow())
        return {};
    if (window->isVisible())
        return marginsOf(window);
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        owner = QApplication::activeWindow();
    return owner && owner->isVisible() ? marginsOf(owner) : QMargins();
}

int placed(int at, int length, int first, int room) {
    if (length >= room)
        return first;
    return qBound(first, at, first + room - length);
}

} // namespace

namespace WindowFit {

QRect roomOf(const QWidget* window) {
    if (!window)
        return {};
    if (!window->isWindow())
        return window->parentWidget() ? window->parentWidget()->rect() : QRect();
    const QScreen* screen = window->isVisible() ? window->screen() : nullptr;
    if (!screen && window->parentWidget())
        screen = window->parentWidget()->window()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fitInto(QWidget* window, const QRect& room) {
    if (!window || room.isEmpty())
        return;
    // A window not yet sized gets the size showing it would give it, so that is what is fitted.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QRect inner = room.marginsRemoved(frameMarginsOf(window));
    const QSize size = window->size()
                           .boundedTo(inner.size())
                           .expandedTo(window->minimumSize());
    const bool standing = !window->isWindow() || window->isVisible();
    if (!standing) {
        if (size != window->size())
            window->resize(size);
        return;
    }
    const QRect now = window->geometry();
    const QRect fitted(placed(now.x(), size.width(), inner.x(), inner.width()),
                       placed(now.y(), size.height(), inner.y(), inner.height()), size.width(),
                       size.height());
    if (fitted != now)
        window->setGeometry(fitted);
}

} // namespace WindowFit
