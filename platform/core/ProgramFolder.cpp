/*
 * Settles once per process where the program's data and resources live. Both folders are worked
 * out on first use and then kept, so overrides must come before the first path() or
 * resourcesPath() call.
 */
#include "platform/core/ProgramFolder.h"

#include <QDir>
#include <QStandardPaths>

#ifndef OPTICAL_SOURCE_RESOURCES
#define OPTICAL_SOURCE_RESOURCES ""
#endif

namespace {
QString g_path;
QString g_resources;

QString withSlash(QString p) {
    p = QDir::fromNativeSeparators(p);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

namespace ProgramFolder {

void initFromArguments(QStringList& arguments) {
    // Starts at 1 to skip the program name. A final "--home" without a folder is left in the list.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            setPath(arguments.at(i + 1));
            arguments.remove(i, 2);
            // Returns at once, as the removal invalidates both a and the loop's position.
            return;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // "--home=" has 7 characters, so "--home=/srv/x" yields "/srv/x".
            setPath(a.mid(7));
            arguments.removeAt(i);
            return;
        }
    }
}

void setPath(const QString& folder) {
    // Made absolute, so a later change of working directory does not move it.
    g_path = withSlash(QDir(folder).absolutePath());
    QDir().mkpath(g_path);
}

QString path() {
    if (g_path.isEmpty()) {
        const QString env = qEnvironmentVariable("OPTICAL_HOME");
        if (!env.isEmpty())
            setPath(env);
        else
            setPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/OpticalSuite"));
    }
    return g_path;
}

QString file(const QString& relative) {
    return path() + QDir::fromNativeSeparators(relative);
}

QString resourcesPath() {
    if (g_resources.isEmpty()) {
        const QString env = qEnvironmentVariable("OPTICAL_RESOURCES");
        g_resources = withSlash(env.isEmpty() ? QStringLiteral(OPTICAL_SOURCE_RESOURCES) : env);
    }
    return g_resources;
}

void setResourcesPath(const QString& folder) {
    g_resources = withSlash(folder);
}

} // namespace ProgramFolder
