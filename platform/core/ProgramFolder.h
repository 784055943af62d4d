#pragma once

#include <QString>
#include <QStringList>

// The one folder both programs share: Default.ini, PrintFormat.ini, data/, ShareDATA/, Backup/...
// Chosen by --home DIR, else the environment variable OPTICAL_HOME, else a per-user data folder.
namespace ProgramFolder {

// Reads --home from the arguments (and removes it); call once at start-up.
void initFromArguments(QStringList& arguments);
void setPath(const QString& folder);
// The folder with a trailing "/".
QString path();
// path() + relative (which uses "/").
QString file(const QString& relative);
// Folder of the shipped resources (dictionary, seed data, layouts): OPTICAL_RESOURCES, else the
// build's resources folder.
QString resourcesPath();
void setResourcesPath(const QString& folder);

} // namespace ProgramFolder
