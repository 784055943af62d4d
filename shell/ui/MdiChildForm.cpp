#include "shell/ui/MdiChildForm.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/VirtualKeys.h"
#include "shell/ui/DMFormWindows.h"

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
