#pragma once

#include <QRect>

class QWidget;

// A window never reaches past the room it is shown in, so its buttons stay within reach: a
// child window (an MDI sub-window) the rectangle of its parent, a top-level window the work
// area of its screen.
namespace WindowFit {

// The room of a window, in the coordinates its geometry is given in.
QRect roomOf(const QWidget* window);

// Shrinks the window where it is larger than the room and, once it stands somewhere (a child,
// or a top-level already shown), moves it so that its frame lies inside. A top-level that is
// not shown yet keeps its position: the window system places it when it is shown.
void fitInto(QWidget* window, const QRect& room);

inline void fit(QWidget* window) {
    fitInto(window, roomOf(window));
}

// Keeps the window fitted from now on: whenever it is shown or resized, and whenever the parent
// of a child window is resized. A minimised or maximised window is left to the window system.
void keepInside(QWidget* window);

} // namespace WindowFit
