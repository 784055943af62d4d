/*
 * Finds the room a window has, takes off the frame and sets size and position to fit. fit does
 * this once; keepInside attaches a Keeper, which filters the events of the window and of its
 * parent and calls fit again when they call for it. Since fitting can itself resize the window,
 * the Keeper holds a flag that stops its own change from starting another round.
 */
#include "platform/ui/qt/WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

// The width of the frame on each side: a frame starting at x = 100 around contents starting at x =
// 108 gives a left margin of 8.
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

// Bounds one coordinate. With a room from 0 to 1000 and a length of 300, 900 becomes 700 and -50
// becomes 0. A length that fills or exceeds the room starts at its beginning, which also keeps the
// bounds of qBound in order.
int placed(int at, int length, int first, int room) {
    if (length >= room)
        return first;
    return qBound(first, at, first + room - length);
}

// Watches a window and its parent; lives as long as the window.
class Keeper : public QObject {
public:
    static constexpr const char* kName = "WindowFitKeeper";

    explicit Keeper(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        watchParent();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A new parent means another rectangle to watch, so the filter moves along with the
        // window.
        if (watched == window_ && type == QEvent::ParentChange)
            watchParent();
        else if ((watched == window_ && (type == QEvent::Resize || type == QEvent::Show)) ||
                 (watched == parent_ && type == QEvent::Resize))
            refit();
        return false;
    }

private:
    void watchParent() {
        if (parent_)
            parent_->removeEventFilter(this);
        // A top-level window is fitted to its screen, so its parent's size does not matter and is
        // not watched.
        parent_ = window_->isWindow() ? nullptr : window_->parentWidget();
        if (parent_)
            parent_->installEventFilter(this);
    }
    void refit() {
        // Setting the geometry of a visible window sends a Resize back here before fit returns;
        // the flag ends that inner call.
        if (fitting_ || window_->isMinimized() || window_->isMaximized())
            return;
        fitting_ = true;
        WindowFit::fit(window_);
        fitting_ = false;
    }

    QWidget* window_;
    // Turns null when the parent is destroyed, so watchParent never removes a filter from a dead
    // widget.
    QPointer<QWidget> parent_;
    bool fitting_ = false;
};

} // namespace

namespace WindowFit {

QRect roomOf(const QWidget* window) {
    if (!window)
        return {};
    if (!window->isWindow())
        return window->parentWidget() ? window->parentWidget()->rect() : QRect();
    // A hidden window takes the screen of its parent's window, and without a parent the primary
    // screen.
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
    // The minimum size wins over the room: with 600 pixels free and a minimum height of 700, the
    // height stays 700 and placed puts the window at the top.
    const QSize size = window->size().boundedTo(inner.size()).expandedTo(window->minimumSize());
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

void keepInside(QWidget* window) {
    // A second call finds the Keeper by its object name and adds none. Nothing is fitted here;
    // that waits for the next event.
    if (window &&
        !window->findChild<QObject*>(QLatin1String(Keeper::kName), Qt::FindDirectChildrenOnly))
        new Keeper(window);
}

} // namespace WindowFit
