#pragma once

class QApplication;

// The front-desk program after the application object: settings files, title and the
// single-instance lock, the data module and skin, the windows it opens, the login and the main
// window. Returns the exit code.
int RunFrontDesk(QApplication& app);

// Registers every window the front desk opens by name (counter, member, optometry and shift
// windows, pick-lists); registering again replaces the same entries.
void RegisterPosForms();
