#pragma once

#include <QDialog>
#include <QString>
#include <functional>

// The pick-list windows behind the data module's choosers belong to master data, which the
// shell must not depend on: each registers its factory here at start-up (as the form registry
// does for menu items), and the chooser routines create, run and free what it makes.

// A pick-list that returns a code and a name.
class CodeChoiceWindow : public QDialog {
public:
    using QDialog::QDialog;
    QString ChosenCode;
    QString ChosenName;
};

// The account pick-list: the chosen account's path ("1001,100101"), full name and auxiliary
// kind ("DW", "BM", "YG" or "").
class AccountChoiceWindow : public QDialog {
public:
    using QDialog::QDialog;
    QString ChosenPath;
    QString ChosenFullName;
    QString ChosenAuxKind;
};

namespace ChooserWindows {

using AccountFactory = std::function<AccountChoiceWindow*(QWidget* owner, const QString& classTab,
                                                          const QString& preselectName)>;
using AuxFactory = std::function<CodeChoiceWindow*(QWidget* owner, const QString& kind,
                                                   const QString& initialCode)>;
using PartnerFactory = std::function<CodeChoiceWindow*(QWidget* owner, const QString& kind)>;
using EmployeeFactory = std::function<CodeChoiceWindow*(
    QWidget* owner, const QString& caption, const QString& deptCode, const QString& filter)>;
using DepartmentFactory = std::function<CodeChoiceWindow*(QWidget* owner)>;

// An empty factory unregisters the window.
void setAccountWindow(AccountFactory factory);
void setAuxWindow(AuxFactory factory);
void setPartnerWindow(PartnerFactory factory);
void setEmployeeWindow(EmployeeFactory factory);
void setDepartmentWindow(DepartmentFactory factory);

} // namespace ChooserWindows
