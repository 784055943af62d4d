#pragma once

// Registers the session windows with the main window's FormRegistry: re-login (XT_ReLogin),
// account switch (XT_ChangeZT), password change (XT_ChangePass), screen lock (XT_LockScreen,
// also Ctrl+Alt+L) and the database upgrade (XT_UpdateDB). Call once before the main window is
// created.
void RegisterSessionForms();
