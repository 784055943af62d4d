#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class Dataset;
class QKeyEvent;
class QMdiSubWindow;

// Base of every document, list and report window that lives in the main window's client area.
// It runs the steps every such window shares, once: on creation it places itself full size and
// adds its tab, on activation it selects its tab, and on closing it frees itself, clears its
// one-instance reference and removes its tab. It never reaches past the client area, also when
// that shrinks later, and its own Alt+letter buttons come before the main menu's. Subclasses set
// their caption in the constructor and add their own work in the hooks.
class MdiChildForm : public QWidget {
    Q_OBJECT
public:
    explicit MdiChildForm(QWidget* owner = nullptr);
    ~MdiChildForm() override;

    // Puts the form into the main window's client area (a top-level window when there is no
    // main window) and shows it. Runs FormCreate, the placement and the tab once.
    QMdiSubWindow* showInMainWindow();
    QMdiSubWindow* subWindow() const;

    // Whoever keeps the form's one-instance reference hands in how to clear it; the form runs it
    // when it closes.
    void setInstanceReference(std::function<void()> clear);

    // True once the form has closed (it is freed right after).
    bool isClosed() const { return closed_; }

    // Hooks. FormCreate runs before the placement and the tab; FormCloseQuery may keep the
    // window open; FormClose closes the window's datasets.
    virtual void FormCreate() {}
    virtual void FormActivate();
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}

    // Key preview: the form sees every key of its controls first. FormKeyDown returns the hot-key
    // action the key resolved to (0 for none, the default); FormKeyPress then gets the typed
    // character and turns Enter into a move to the next field.
    void setKeyPreview(bool on);
    virtual int FormKeyDown(QKeyEvent* event);
    virtual void FormKeyPress(int& key);

    // The hot-key action of a key event on a query opened by TFormDM::OpenHotKeys.
    static int findHotKey(const QKeyEvent* event, Dataset& hotKeys);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    QPointer<QMdiSubWindow> subWindow_;
    std::function<void()> clearReference_;
    bool created_ = false;
    bool closed_ = false;
    bool keyPreview_ = false;
};
