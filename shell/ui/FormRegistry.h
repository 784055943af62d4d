#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class MdiChildForm;
class QDialog;
class QWidget;

// The one place that knows which window a main-menu item opens. Every window registers its
// factory under its item code ("XS_XSD") with its opening mode: an MDI child with one live
// instance and a tab, or a modal dialog. An item without a registered window stays disabled.
class FormRegistry {
public:
    enum class Mode { None, MdiChild, Modal };
    using ChildFactory = std::function<MdiChildForm*(QWidget* owner)>;
    using DialogFactory = std::function<QDialog*(QWidget* owner)>;
    using PageFactory = std::function<QWidget*(QWidget* owner)>;
    // Sees the dialog and its result before the dialog is freed.
    using DialogInspector = std::function<void(QDialog* dialog, int result)>;

    static FormRegistry& instance();

    void registerChild(const QString& code, ChildFactory factory);
    void registerModal(const QString& code, DialogFactory factory);
    void unregister(const QString& code);
    void clear();

    bool contains(const QString& code) const;
    // Every registered code, sorted.
    QStringList codes() const;
    Mode mode(const QString& code) const;

    // One live instance: the open window brought to the front, else a new one shown in the
    // main window. Nothing when no MDI window is registered under the code.
    MdiChildForm* openChild(const QString& code, QWidget* owner);
    MdiChildForm* liveChild(const QString& code) const;

    // A new dialog for the code (the caller runs and frees it), or nullptr.
    QDialog* createDialog(const QString& code, QWidget* owner) const;
    // Creates the dialog, runs it modally through Prompt and frees it. False when no dialog is
    // registered under the code.
    bool runModal(const QString& code, QWidget* owner, const DialogInspector& inspect = {});
    // Runs and frees a dialog made earlier by createDialog.
    static int runAndFree(QDialog* dialog, const DialogInspector& inspect = {});

    // The navigator page of the main window's first tab (an empty page until one is set).
    void setNavigatorFactory(PageFactory factory);
    QWidget* createNavigator(QWidget* owner) const;

private:
    struct Entry {
        Mode mode = Mode::None;
        ChildFactory child;
        DialogFactory dialog;
        QPointer<MdiChildForm> live;
    };
    QHash<QString, Entry> entries_;
    PageFactory navigator_;
};
