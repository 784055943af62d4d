// The window side of the data module's services: placing children in the main window, their
// tabs, and Enter as a move to the next field.
#include "shell/ui/DMFormWindows.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/VirtualKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QVariantMap>

namespace {

// QPointer turns null when its widget is destroyed, so the functions below test these before use
// and do nothing once the main window's parts are gone.
QPointer<QWidget> g_mainWindow;
QPointer<QTabBar> g_tabBar;
QPointer<QMdiArea> g_clientArea;
FormPlacement g_measures;

// A null widget and one without the property both count as tag 0.
int tagOf(const QWidget* w) {
    return w ? w->property("Tag").toInt() : 0;
}

// Grids keep Enter for their own cell navigation, their cell editors included.
bool insideGrid(QWidget* control, QWidget* form) {
    // The climb starts at the control itself and tests the form before stopping there, so a view
    // that merely contains the form does not count.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(w))
            return true;
        if (w == form)
            break;
    }
    return false;
}

// The next control in tab order inside the form, as the dialog manager moves the focus.
QWidget* nextControl(QWidget* form, QWidget* from) {
    QWidget* root = form ? form : from->window();
    // The focus chain is a ring, so the walk ends when it comes back to the starting control.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // Visibility is judged relative to the root, so a control on a hidden page is passed over.
        if (!root->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(root))
            continue;
        // A widget with a focus proxy would only hand the focus on, so it is skipped.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy())
            continue;
        return w;
    }
    return nullptr;
}

bool isEditor(QWidget* w) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
        qobject_cast<QPushButton*>(w))
        return true;
    return false;
}

} // namespace

namespace FormWindows {

QWidget* mainWindow() {
    return g_mainWindow;
}

QTabBar* tabBar() {
    return g_tabBar;
}

QMdiArea* clientArea() {
    return g_clientArea;
}

const FormPlacement& measures() {
    return g_measures;
}

QWidget* windowOf(QWidget* form) {
    if (!form)
        return nullptr;
    // An MDI child sits inside a QMdiSubWindow, and that frame is what must be moved, shown or
    // raised; a free form is its own window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

// The handle is the window's address used as a key: it is compared with other handles and not
// turned back into a pointer.
quintptr handleOf(QWidget* form) {
    return quintptr(windowOf(form));
}

// 0 stands for no such tab or no tag, and subWindowOf answers 0 with null.
quintptr tabTag(int index) {
    if (!g_tabBar || index < 0 || index >= g_tabBar->count())
        return 0;
    return g_tabBar->tabData(index).toMap().value(QStringLiteral("tag")).value<quintptr>();
}

void setTabTag(int index, quintptr handle) {
    if (!g_tabBar || index < 0 || index >= g_tabBar->count())
        return;
    // The stored map is read, changed and written back whole, so the tab's name survives.
    QVariantMap data = g_tabBar->tabData(index).toMap();
    data.insert(QStringLiteral("tag"), QVariant::fromValue(handle));
    g_tabBar->setTabData(index, data);
}

QString tabName(int index) {
    if (!g_tabBar || index < 0 || index >= g_tabBar->count())
        return QString();
    return g_tabBar->tabData(index).toMap().value(QStringLiteral("name")).toString();
}

QMdiSubWindow* subWindowOf(quintptr handle) {
    if (!g_clientArea || !handle)
        return nullptr;
    const QList<QMdiSubWindow*> subs = g_clientArea->subWindowList(QMdiArea::CreationOrder);
    // The handle is looked up among the existing sub-windows, so one that matches none of them
    // gives null instead of a stale pointer.
    for (qsizetype i = subs.size() - 1; i >= 0; --i)
        if (quintptr(subs[i]) == handle)
            return subs[i];
    return nullptr;
}

void bringForward(QMdiSubWindow* window) {
    if (!window)
        return;
    // A minimized or hidden window is restored first, since raising alone would not show it.
    if (window->isMinimized() || window->isHidden())
        window->showNormal();
    window->raise();
    if (g_clientArea)
        g_clientArea->setActiveSubWindow(window);
}

} // namespace FormWindows

void DMWindows::PublishMainWindow(QWidget* mainWindow, QTabBar* pc, QMdiArea* clientArea,
                                  const FormPlacement& measures) {
    g_mainWindow = mainWindow;
    g_tabBar = pc;
    g_clientArea = clientArea;
    g_measures = measures;
}

void DMWindows::PlaceForm(QWidget* form, const QString& position, const QString& captionMode) {
    QWidget* window = FormWindows::windowOf(form);
    if (!window)
        return;
    if (captionMode == QLatin1String("N")) {
        // Changing the window flags hides a widget in Qt, so one that was visible has to be shown
        // again.
        const bool visible = window->isVisible();
        window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
        if (visible)
            window->show();
    }
    // When place() yields no rectangle, the window keeps its geometry.
    if (const std::optional<QRect> r = g_measures.place(position, window->geometry()))
        window->setGeometry(*r);
}

void DMWindows::AddFormTab(QWidget* form) {
    if (!g_tabBar || !form)
        return;
    // Adding the first tab to an empty bar changes the current index; the blocker keeps that from
    // reaching the bar's listeners.
    const QSignalBlocker quiet(g_tabBar);
    const int index = g_tabBar->addTab(form->windowTitle());
    QVariantMap data;
    data.insert(QStringLiteral("name"), QStringLiteral("ts_") + form->objectName());
    // The handle is taken now, so a form meant for a sub-window must already be inside it;
    // otherwise its handle differs later and RemoveFormTab finds no tab.
    data.insert(QStringLiteral("tag"), QVariant::fromValue(FormWindows::handleOf(form)));
    g_tabBar->setTabData(index, data);
}

void DMWindows::ActivateFormTab(QWidget* form) {
    if (!g_tabBar || !form)
        return;
    // Found by caption, the later tab first: a window renamed after its tab was made is missed.
    for (int i = g_tabBar->count() - 1; i >= 0; --i) {
        if (g_tabBar->tabText(i) != form->windowTitle())
            continue;
        {
            // The selection follows the form here, so listeners must not take it for a click on
            // the tab.
            const QSignalBlocker quiet(g_tabBar);
            g_tabBar->setCurrentIndex(i);
        }
        QWidget* window = FormWindows::windowOf(form);
        if (window->isMinimized() || window->isHidden())
            window->showNormal();
        return;
    }
}

void DMWindows::RemoveFormTab(QWidget* form) {
    if (!g_tabBar || !form)
        return;
    const quintptr handle = FormWindows::handleOf(form);
    // Read before the removal, because removeTab can itself move the current index.
    const int selected = g_tabBar->currentIndex();
    {
        const QSignalBlocker quiet(g_tabBar);
        // The navigator's tab (index 0) is never freed: it stays for the navigator page.
        for (int i = g_tabBar->count() - 1; i >= 1; --i) {
            if (FormWindows::tabTag(i) != handle)
                continue;
            g_tabBar->removeTab(i);
            // The tab to the left of the former selection becomes current: with 3 selected it is
            // 2, and with 1 selected it is the navigator at 0.
            if (selected >= 1)
                g_tabBar->setCurrentIndex(selected - 1);
            break;
        }
    }
    const int now = g_tabBar->currentIndex();
    // No window is brought forward for the navigator's tab or an empty bar. Signals were blocked
    // above, so for other tabs the window has to be raised explicitly.
    if (now <= 0)
        return;
    FormWindows::bringForward(FormWindows::subWindowOf(FormWindows::tabTag(now)));
}

void DMWindows::EnterToTab(QWidget* form, QWidget* activeControl, int& key, int hotKeyAction) {
    if (hotKeyAction > 0) {
        // The character of a hot key never reaches the focused control.
        key = 0;
        return;
    }
    // 13 is Enter. Other keys, controls tagged KeepsEnter and anything within a grid leave key
    // unchanged for the control to handle.
    if (!activeControl || key != 13 || tagOf(activeControl) == ControlTag::KeepsEnter ||
        insideGrid(activeControl, form))
        return;
    if (QWidget* next = nextControl(form, activeControl))
        next->setFocus(Qt::TabFocusReason);
    // Enter is used up even when no next control was found.
    key = 0;
}

void DMWindows::SetEditorsEnabled(QWidget* form, bool enabled, int minTag) {
    if (!form)
        return;
    // The search takes in nested children. Untagged widgets count as 0, so a minTag above 0 leaves
    // them as they are.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (tagOf(w) >= minTag && isEditor(w))
            w->setEnabled(enabled);
}

void DMWindows::SendKeyChord(int key1, int key2, int key3, int key4) {
    const int keys[4] = {key1, key2, key3, key4};
    Qt::KeyboardModifiers held;
    const auto modifierOf = [](int vk) {
        switch (vk) {
        case 0x10:
            return Qt::ShiftModifier;
        case 0x11:
            return Qt::ControlModifier;
        case 0x12:
            return Qt::AltModifier;
        default:
            return Qt::NoModifier;
        }
    };
    const auto send = [](QEvent::Type type, int vk, Qt::KeyboardModifiers modifiers) {
        // The focus is looked up for each event, because an earlier key of the chord may have
        // moved it.
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        bool keypad = false;
        const int qtKey = VirtualKeys::toQtKey(vk, &keypad);
        if (qtKey == Qt::Key_unknown)
            return;
        QKeyEvent event(type, qtKey, modifiers | (keypad ? Qt::KeypadModifier : Qt::NoModifier));
        QApplication::sendEvent(target, &event);
    };
    // Presses go out in order and add up their modifiers, skipping zero slots: for 0x11, 0x43 the
    // second press carries Control.
    for (int vk : keys) {
        if (!vk)
            continue;
        held |= modifierOf(vk);
        send(QEvent::KeyPress, vk, held);
    }
    // Releases go in the same order as the presses, so in that example Control is let go first and
    // 0x43 is released without it.
    for (int vk : keys) {
        if (!vk)
            continue;
        held &= ~modifierOf(vk);
        send(QEvent::KeyRelease, vk, held);
    }
}
