#pragma once

#include <QIcon>

// What both programs set on the application object before their first window: Qt's own
// Simplified Chinese texts for its standard dialogs (files, printing, printer set-up, buttons)
// and the program's icon, which every window then carries. Runs once; later calls do nothing.
void PrepareApplication();

// The program's icon (images/program.png of the resources); null when the file is missing.
QIcon ProgramIcon();
