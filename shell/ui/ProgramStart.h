#pragma once

#include <QIcon>

#include <functional>

class GuardedApplication;

// What both programs set on the application object before their first window: Qt's own
// Simplified Chinese texts for its standard dialogs (files, printing, printer set-up, buttons)
// and the program's icon, which every window then carries. Runs once; later calls do nothing.
void PrepareApplication();

// Qt's own dialogs write dates by the system locale, which is read from the environment once
// (the file dialog's modification dates): before the application object, the dates' category
// LC_TIME becomes Chinese unless LC_ALL already is, and an LC_ALL of another language is handed
// to the other categories so that it no longer overrides the dates.
void UseChineseSystemDates();

// The program's icon (images/program.png of the resources); null when the file is missing.
QIcon ProgramIcon();

// The frame both programs run in: the guarded application object, Qt's Chinese texts and the
// icon, the program folder from the arguments, the font, the date formats and the real prompts;
// then body, whose escaping error is shown and logged and ends the program with code 1; then the
// data module, the settings files and the single-instance lock are released.
int RunProgram(int argc, char* argv[], const std::function<int(GuardedApplication&)>& body);
