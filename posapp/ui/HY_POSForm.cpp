/*
 * Hosts the back office's member window inside a dialog and adds the counter's own rule for
 * deleting. The constructor names the hosted window, hooks its query and close event, and only
 * then runs its FormCreate. The tool methods forward to the hosted window, either to its handler
 * or through a click on its button. Each way of closing ends in done, which asks the hosted window
 * for consent before its one FormClose.
 */
#include "posapp/ui/HY_POSForm.h"

#include "frontdesk/ui/HYForm.h"
#include "masterdata/PartnerRules.h"
#include "platform/db/Dataset.h"
#include "posapp/PosMembers.h"
#include "shell/ui/BLL_1Windows.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFormHY_POS::TFormHY_POS(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormHY_POS"));
    setWindowTitle(QStringLiteral("VIP会员管理"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    members = new TFormHY(this);
    // Name and section are set before FormCreate runs, so that the hosted window starts up under
    // this dialog's name and not its own.
    members->setObjectName(objectName());
    members->section = objectName();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(members);
    // These are shortcuts to controls that belong to the hosted window; this dialog does not own
    // them.
    tv_lb = members->panel->tv;
    DBGridEh1 = members->panel->DBGrid1;
    ComboBox_FilterItems = members->ComboBox_Filter;
    Edit_FilterContent = members->Edit_Filter;
    Edit_PageSize = members->Edit_PageSize;
    CheckBox1 = members->CheckBox_SR;
    Edit_Birthdy_Alert_Dates = members->Edit_Days;
    CheckBox2 = members->CheckBox_Sum;
    // Returning true lets the delete go on. A row that is still Inserted is not stored yet, so it
    // has no balances or uses to look up and may go at once. recNo counts from 1 and rowStatus
    // from 0, hence the subtraction.
    members->query().beforeDelete = [this](Dataset& rows) {
        if (rows.rowStatus(rows.recNo() - 1) == Dataset::Inserted)
            return true;
        return !PosMembers::refuseDelete(this, *rows.connection(),
                                         rows.asString(QStringLiteral("BM")));
    };
    // The hosted window's own exit closes this one.
    members->installEventFilter(this);
    // The size is taken over before maximising, so it is what the window returns to when the user
    // restores it.
    resize(members->size());
    setWindowState(windowState() | Qt::WindowMaximized);
    members->FormCreate();
    // The enabled categories only, without the back office's category maintenance.
    BuildPartnerCategoryTree(tv_lb, QStringLiteral("VIP会员类别"), PartnerRules::Member, 2);
}

TFormHY_POS::~TFormHY_POS() = default;

// Closing the hosted widget by itself would leave an empty dialog. The event is therefore ignored
// and turned into reject, which leads to done; if the close is refused there, the hosted window is
// still visible.
bool TFormHY_POS::eventFilter(QObject* watched, QEvent* event) {
    if (watched == members && event->type() == QEvent::Close) {
        event->ignore();
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A refusal by FormCloseQuery leaves the dialog open and closed_ false, so the question comes
// again at the next attempt. closed_ is set before FormClose so that a nested call cannot run it
// twice.
void TFormHY_POS::done(int result) {
    if (!closed_) {
        if (!members->FormCloseQuery())
            return;
        closed_ = true;
        members->FormClose();
    }
    QDialog::done(result);
}

// QPushButton::click does nothing on a disabled button, so functions run this way follow the
// button's state; an unknown name is ignored. Methods that call a handler directly do not consult
// the button.
void TFormHY_POS::clickTool(const char* name) {
    if (auto* button = members->findChild<QPushButton*>(QLatin1String(name)))
        button->click();
}

void TFormHY_POS::tbSaveClick() {
    members->tbSaveClick();
}

void TFormHY_POS::tbImportClick() {
    members->tbImportClick();
}

void TFormHY_POS::tbExcelClick() {
    clickTool("tbDC");
}

void TFormHY_POS::tbPrintClick() {
    clickTool("tbPrint");
}

void TFormHY_POS::tbBLClick() {
    clickTool("tbBL");
}

void TFormHY_POS::tbTJClick() {
    members->tbTJClick();
}

void TFormHY_POS::tbHZClick() {
    clickTool("tbHZ");
}

void TFormHY_POS::tbExitClick() {
    reject();
}

void TFormHY_POS::tbCard_SaleClick() {
    members->tbFKClick();
}

void TFormHY_POS::tbCZClick() {
    members->tbCZClick();
}

void TFormHY_POS::tbDFClick() {
    members->tbDFClick();
}

void TFormHY_POS::tbCard_ListClick() {
    members->tbQDClick();
}

void TFormHY_POS::spFirstClick() {
    members->spFirstClick();
}

void TFormHY_POS::spPriorClick() {
    members->spPriorClick();
}

void TFormHY_POS::spNextClick() {
    members->spNextClick();
}

void TFormHY_POS::spLastClick() {
    members->spLastClick();
}
