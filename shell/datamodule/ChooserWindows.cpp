/*
 * Keeps a table of runners by window name that Register fills and Run calls from, with no locking
 * around it.
 */
#include "shell/datamodule/ChooserWindows.h"

#include <QHash>

namespace ChooserWindows {

namespace {

// Local to the function, so the table exists even when a static initialiser elsewhere registers a
// window first.
QHash<QString, Runner>& runners() {
    static QHash<QString, Runner> table;
    return table;
}

} // namespace

void Register(const QString& window, Runner runner) {
    if (runner)
        runners().insert(window, std::move(runner));
    else
        runners().remove(window);
}

bool IsRegistered(const QString& window) {
    return runners().contains(window);
}

bool Run(const QString& window, ChooserCall& call) {
    const auto it = runners().constFind(window);
    if (it == runners().constEnd())
        return false;
    // A copy: the runner may register windows itself while it runs.
    const Runner runner = it.value();
    return runner(call);
}

} // namespace ChooserWindows
