#pragma once

class QDialog;
class QKeyEvent;

// Registers the maintenance dialogs under their menu items.
void RegisterMaintenanceForms();

// Enter moves to the next control of the dialog (TFormDM's rule); true when the key was taken.
bool EnterMovesOn(QDialog* dialog, QKeyEvent* event);
