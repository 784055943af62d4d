/*
 * Maps item codes to factories and builds windows from them on demand. openChild reuses or creates
 * the code's MDI window, while runModal gets a dialog from createDialog and hands it to
 * runAndFree. The entry's live pointer links an MDI window to its code: openChild sets it, and the
 * callback given to the form clears it. An unknown code, or one registered for the other mode,
 * opens nothing.
 */
#include "shell/ui/FormRegistry.h"

#include "platform/ui/Prompt.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>
#include <QLoggingCategory>

namespace {

// A registration whose mode differs from how the menu opens the item is a programming slip.
void checkMode(const QString& code, MainMenuItem::How expected) {
    // A code absent from the menu passes silently, and a mismatch only warns; the registration
    // goes ahead either way.
    const MainMenuItem* item = findMainMenuItem(code.toLatin1().constData());
    if (item && item->how != expected)
        qWarning("window registered for menu item %s with a different opening mode",
                 qPrintable(code));
}

} // namespace

FormRegistry& FormRegistry::instance() {
    static FormRegistry registry;
    return registry;
}

void FormRegistry::registerChild(const QString& code, ChildFactory factory) {
    checkMode(code, MainMenuItem::OneInstance);
    // Registering a code again replaces its factory but keeps live, so a window already open is
    // still found.
    Entry& e = entries_[code];
    e.mode = Mode::MdiChild;
    e.child = std::move(factory);
    e.dialog = nullptr;
}

void FormRegistry::registerModal(const QString& code, DialogFactory factory) {
    checkMode(code, MainMenuItem::Modal);
    Entry& e = entries_[code];
    e.mode = Mode::Modal;
    e.dialog = std::move(factory);
    e.child = nullptr;
}

void FormRegistry::unregister(const QString& code) {
    entries_.remove(code);
}

// Open windows are not closed, but they are no longer found by code. createNavigator returns to
// the blank page.
void FormRegistry::clear() {
    entries_.clear();
    navigator_ = nullptr;
}

bool FormRegistry::contains(const QString& code) const {
    return entries_.contains(code);
}

QStringList FormRegistry::codes() const {
    QStringList names = entries_.keys();
    names.sort();
    return names;
}

FormRegistry::Mode FormRegistry::mode(const QString& code) const {
    const auto it = entries_.constFind(code);
    return it == entries_.constEnd() ? Mode::None : it->mode;
}

MdiChildForm* FormRegistry::openChild(const QString& code, QWidget* owner) {
    auto it = entries_.find(code);
    if (it == entries_.end() || it->mode != Mode::MdiChild || !it->child)
        return nullptr;
    // The QPointer covers a deleted window, and isClosed one that is closed but not yet deleted.
    if (it->live && !it->live->isClosed()) {
        it->live->showInMainWindow();
        return it->live;
    }
    MdiChildForm* form = it->child(owner);
    if (!form)
        return nullptr;
    it->live = form;
    // The entry is looked up again because it may have been removed or moved in the hash since.
    // Comparing with form keeps an old window from clearing the pointer to its successor.
    form->setInstanceReference([this, code, form] {
        auto e = entries_.find(code);
        if (e != entries_.end() && e->live == form)
            e->live = nullptr;
    });
    form->showInMainWindow();
    return form;
}

MdiChildForm* FormRegistry::liveChild(const QString& code) const {
    const auto it = entries_.constFind(code);
    if (it == entries_.constEnd() || !it->live || it->live->isClosed())
        return nullptr;
    return it->live;
}

QDialog* FormRegistry::createDialog(const QString& code, QWidget* owner) const {
    const auto it = entries_.constFind(code);
    if (it == entries_.constEnd() || it->mode != Mode::Modal || !it->dialog)
        return nullptr;
    return it->dialog(owner);
}

bool FormRegistry::runModal(const QString& code, QWidget* owner, const DialogInspector& inspect) {
    QDialog* dialog = createDialog(code, owner);
    if (!dialog)
        return false;
    runAndFree(dialog, inspect);
    return true;
}

// Takes over the dialog, so the caller's pointer is invalid afterwards. A null dialog gives 0, the
// same value as QDialog::Rejected.
int FormRegistry::runAndFree(QDialog* dialog, const DialogInspector& inspect) {
    if (!dialog)
        return 0;
    const int result = Prompt::instance().runModal(dialog);
    if (inspect)
        inspect(dialog, result);
    delete dialog;
    return result;
}

void FormRegistry::setNavigatorFactory(PageFactory factory) {
    navigator_ = std::move(factory);
}

QWidget* FormRegistry::createNavigator(QWidget* owner) const {
    if (navigator_)
        return navigator_(owner);
    return new QWidget(owner);
}
