/*
 * Connects the maintenance dialogs to the rest of the program by storing, under menu codes, small
 * factories that build a dialog when one is asked for. It also gives the connection code a
 * recovery routine to call, and holds the Enter key rule that the dialogs' key handlers share.
 */
#include "maintenance/ui/MaintenanceForms.h"

#include "maintenance/AccountSetBackup.h"
#include "maintenance/ui/ZT_BackupForm.h"
#include "maintenance/ui/ZT_ClearForm.h"
#include "maintenance/ui/ZT_InOutForm.h"
#include "maintenance/ui/ZT_JKForm.h"
#include "maintenance/ui/ZT_JZForm.h"
#include "maintenance/ui/ZT_QYForm.h"
#include "maintenance/ui/ZT_RestoreForm.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"

#include <QKeyEvent>

void RegisterMaintenanceForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerModal(QStringLiteral("XT_ZTQY"),
                    [](QWidget* owner) { return new TFormZT_QY(owner); });
    r.registerModal(QStringLiteral("XT_Backup"),
                    [](QWidget* owner) { return new TFormZT_Backup(owner); });
    r.registerModal(QStringLiteral("XT_Restore"),
                    [](QWidget* owner) { return new TFormZT_Restore(owner); });
    // Clearing the set and table import and export.
    r.registerModal(QStringLiteral("ZT_Clear"),
                    [](QWidget* owner) { return new TFormZT_Clear(owner); });
    r.registerModal(QStringLiteral("XT_InOut"),
                    [](QWidget* owner) { return new TFormZT_InOut(owner); });

    // Year-end carry-over.
    r.registerModal(QStringLiteral("XT_JZ"), [](QWidget* owner) { return new TFormZT_JZ(owner); });

    r.registerChild(QStringLiteral("XT_JK"), [](QWidget* owner) { return new TFormZT_JK(owner); });
    // The connection code reaches the restore recovery only through this function pointer, so
    // registration has to run before any connection that relies on the repair.
    AccountSetConnect::repairMissingServerSet = &ServerBackup::recoverInterruptedRestore;
}

bool EnterMovesOn(QDialog* dialog, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Return and the keypad's Enter are both passed on as 13. EnterToTab reports through this
    // variable: 0 means it used the key, while any other value leaves the event to the caller's
    // default handling.
    int key = 13;
    DMWindows::EnterToTab(dialog, dialog->focusWidget(), key, HotKeyAction);
    return key == 0;
}
