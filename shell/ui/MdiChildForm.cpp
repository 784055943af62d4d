#include "shell/ui/MdiChildForm.h"

#include "platform/ui/qt/WindowFit.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/VirtualKeys.h"
#include "shell/ui/DMFormWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

MdiChildForm::MdiChildForm(QWidget* owner) : QWidget(owner) {
    // The owner is the main window; the client area becomes the parent when the form is shown.
}

MdiChildForm::~MdiChildForm() {
    if (keyPreview_)
        qApp->removeEventFilter(this);
}

QMdiSubWindow* MdiChildForm::showInMainWindow() {
    if (created_) {
        FormWindows::bringForward(subWindow_);
        return subWindow_;
    }
    created_ = true;
    FormCreate();
    if (QMdiArea* area = FormWindows::clientArea()) {
        subWindow_ = area->addSubWindow(this);
        subWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(subWindow_, &QMdiSubWindow::windowStateChanged, this,
                &MdiChildForm::onWindowStateChanged);
    }
    DMWindows::PlaceForm(this, QStringLiteral("F"), QStringLiteral("H"));
    // The placement measures are those of the main window's creation; the client area may be
    // smaller by now (a window manager's frame, a smaller screen), and it may shrink later.
    QWidget* window = subWindow_ ? static_cast<QWidget*>(subWindow_) : this;
    WindowFit::fit(window);
    WindowFit::keepInside(window);
    DMWindows::AddFormTab(this);
    if (subWindow_) {
        subWindow_->show();
        FormWindows::clientArea()->setActiveSubWindow(subWindow_);
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
    return subWindow_;
}

QMdiSubWindow* MdiChildForm::subWindow() const {
    return subWindow_;
}

void MdiChildForm::setInstanceReference(std::function<void()> clear) {
    clearReference_ = std::move(clear);
}

void MdiChildForm::FormActivate() {
    DMWindows::ActivateFormTab(this);
}

void MdiChildForm::onWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
    if (!closed_ && newState.testFlag(Qt::WindowActive) && !oldState.testFlag(Qt::WindowActive))
        FormActivate();
}

bool MdiChildForm::event(QEvent* event) {
    // The main menu's Alt+letter and a button's of this window are the same window shortcut, and
    // the menu would win; while the focus is in here the button does. Claiming the key keeps it
    // from the shortcut map.
    if (event->type() == QEvent::ShortcutOverride && !closed_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::AltModifier && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_Z) {
            const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
            const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
            for (QAbstractButton* button : buttons) {
                if (!button->isEnabled() || !button->isVisibleTo(this) ||
                    QKeySequence::mnemonic(button->text()) != pressed)
                    continue;
                event->accept();
                button->animateClick();
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void MdiChildForm::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    closed_ = true;
    FormClose();
    if (clearReference_) {
        const std::function<void()> clear = std::move(clearReference_);
        clearReference_ = nullptr;
        clear();
    }
    DMWindows::RemoveFormTab(this);
    event->accept();
    // Closing the form closes its window in the client area too (a no-op when the window is
    // what is closing).
    if (subWindow_)
        subWindow_->close();
}

void MdiChildForm::setKeyPreview(bool on) {
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

int MdiChildForm::FormKeyDown(QKeyEvent* event) {
    Q_UNUSED(event);
    return 0;
}

void MdiChildForm::FormKeyPress(int& key) {
    DMWindows::EnterToTab(this, QApplication::focusWidget(), key, HotKeyAction);
}

bool MdiChildForm::eventFilter(QObject* watched, QEvent* event) {
    if (!keyPreview_ || closed_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // A key reaches the focused control first and then its parents; look at it only once.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target != QApplication::focusWidget() || !isAncestorOf(target))
        return QWidget::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    HotKeyAction = FormKeyDown(keyEvent);
    const QString text = keyEvent->text();
    int key = text.isEmpty() ? 0 : text.at(0).unicode();
    if (key == 0)
        return false;
    FormKeyPress(key);
    return key == 0;
}

int MdiChildForm::findHotKey(const QKeyEvent* event, Dataset& hotKeys) {
    const int key = VirtualKeys::fromQtKey(event->key(), event->modifiers());
    if (key == 0)
        return 0;
    return TFormDM::FindHotKey(key, event->modifiers(), hotKeys);
}
