/*
 * Binds a shared library at run time and looks up its functions by name. Handles sit in a
 * process-wide table keyed by path, so objects for the same library share one handle and none of
 * them closes it.
 */
#include "platform/devices/VendorLibrary.h"

#include <QHash>
#include <dlfcn.h>

namespace {

// Handles by path: a library stays loaded once bound.
QHash<QString, void*>& loaded() {
    static QHash<QString, void*> table;
    return table;
}

} // namespace

VendorLibrary::VendorLibrary(const QString& folder, const QString& subfolder,
                             const QString& fileName)
    : fileName_(fileName) {
    QString base = fileName;
    // mwrf32.dll with folder /opt/app and subfolder X becomes /opt/app/X/mwrf32.so.
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (!subfolder.isEmpty())
        dir += subfolder + QLatin1Char('/');
    path_ = dir + base + QStringLiteral(".so");
}

bool VendorLibrary::load(const QStringList& functions) {
    if (!handle_) {
        handle_ = loaded().value(path_);
        if (!handle_) {
            // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later
            // call.
            handle_ = dlopen(path_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle_)
                return false;
            loaded().insert(path_, handle_);
        }
    }
    for (const QString& f : functions)
        if (!function(f.toLatin1().constData()))
            return false;
    return true;
}

void* VendorLibrary::function(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}
