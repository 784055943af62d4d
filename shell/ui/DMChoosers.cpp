/*
 * Keeps the registered window factories in one store and runs the data module's choosers on them.
 * A chooser takes its factory, has it make a window owned by the main window, and passes the
 * window to runChooser, which shows it modally and deletes it. The chosen values are copied into
 * the caller's references only on OK. A window that is not registered, one that could not be made
 * and a cancelled one all give false.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ChooserWindows.h"
#include "shell/ui/DMFormWindows.h"

#include "platform/ui/Prompt.h"

#include <QApplication>
#include <memory>

namespace {

struct Factories {
    ChooserWindows::AccountFactory account;
    ChooserWindows::AuxFactory aux;
    ChooserWindows::PartnerFactory partner;
    ChooserWindows::EmployeeFactory employee;
    ChooserWindows::DepartmentFactory department;
};

// The store is built on first call, so a factory may be registered during static initialisation,
// whatever the order of the source files.
Factories& factories() {
    static Factories f;
    return f;
}

// Runs the window modally and frees it in every case, also after an error; true on OK.
template <class Window> bool runChooser(Window* made, const std::function<void(Window&)>& take) {
    // A factory may return null; that counts as a cancelled choice.
    if (!made)
        return false;
    bool ok = false;
    {
        const std::unique_ptr<Window> window(made);
        ok = Prompt::instance().runModal(window.get()) == QDialog::Accepted;
        // The values must be taken here, inside the block, because the window is deleted at its
        // end.
        if (ok)
            take(*window);
    }
    // The caller's window repaints before the caller goes on.
    QApplication::processEvents();
    return ok;
}

// Serves the four choosers whose result is a code and a name; both stay as they were unless OK was
// pressed.
bool chooseCode(CodeChoiceWindow* made, QString& code, QString& name) {
    return runChooser<CodeChoiceWindow>(made, [&](CodeChoiceWindow& w) {
        code = w.ChosenCode;
        name = w.ChosenName;
    });
}

} // namespace

namespace ChooserWindows {

void setAccountWindow(AccountFactory factory) {
    factories().account = std::move(factory);
}
void setAuxWindow(AuxFactory factory) {
    factories().aux = std::move(factory);
}
void setPartnerWindow(PartnerFactory factory) {
    factories().partner = std::move(factory);
}
void setEmployeeWindow(EmployeeFactory factory) {
    factories().employee = std::move(factory);
}
void setDepartmentWindow(DepartmentFactory factory) {
    factories().department = std::move(factory);
}

} // namespace ChooserWindows

bool TFormDM::ChooseAccount(const QString& classTab, const QString& preselectName,
                            QString& accountCode, QString& fullName) {
    const auto& make = factories().account;
    // Calling an empty std::function throws, so an unregistered window is caught first.
    if (!make)
        return false;
    return runChooser<AccountChoiceWindow>(
        make(FormWindows::mainWindow(), classTab, preselectName), [&](AccountChoiceWindow& w) {
            // Only the last part of the path is the account itself: "1001,100101" gives "100101".
            // An empty path still splits into one empty part, so last() has an element to return.
            accountCode = w.ChosenPath.split(QLatin1Char(',')).last();
            fullName = w.ChosenFullName;
        });
}

bool TFormDM::ChooseAccountPath(const QString& classTab, QStringList& idPath, QString& fullName,
                                QString& auxKind) {
    const auto& make = factories().account;
    if (!make)
        return false;
    return runChooser<AccountChoiceWindow>(make(FormWindows::mainWindow(), classTab, QString()),
                                           [&](AccountChoiceWindow& w) {
                                               // Keeps the whole path, top account first; an empty
                                               // path gives a list of one empty string.
                                               idPath = w.ChosenPath.split(QLatin1Char(','));
                                               fullName = w.ChosenFullName;
                                               auxKind = w.ChosenAuxKind;
                                           });
}

bool TFormDM::ChooseAuxAccounting(QString& code, QString& name, const QString& kind,
                                  const QString& initialCode) {
    const auto& make = factories().aux;
    // The && keeps an empty factory from being called and turns it into false.
    return make && chooseCode(make(FormWindows::mainWindow(), kind, initialCode), code, name);
}

bool TFormDM::ChoosePartner(QString& code, QString& name, const QString& kind) {
    const auto& make = factories().partner;
    return make && chooseCode(make(FormWindows::mainWindow(), kind), code, name);
}

bool TFormDM::ChooseEmployee(QString& code, QString& name, const QString& caption,
                             const QString& deptCode, const QString& filter) {
    const auto& make = factories().employee;
    return make &&
           chooseCode(make(FormWindows::mainWindow(), caption, deptCode, filter), code, name);
}

bool TFormDM::ChooseDepartment(QString& code, QString& name) {
    const auto& make = factories().department;
    return make && chooseCode(make(FormWindows::mainWindow()), code, name);
}
