#pragma once

#include <QString>
#include <QStringList>

// A reader library bound with dlopen() at first use and kept loaded for the life of the
// program. The vendor's ".dll" name maps to the shared object of the same base name (".so") in
// the program folder.
class VendorLibrary {
public:
    // fileName as the model names it ("mwrf32.dll"); subfolder "" or "DKQ-116D".
    VendorLibrary(const QString& folder, const QString& subfolder, const QString& fileName);

    // Loads the library and resolves every function named; false when either fails (then the
    // reader is not used). Does nothing once loaded.
    bool load(const QStringList& functions);
    // The resolved address of a function (nullptr before load()).
    void* function(const char* name) const;
    const QString& fileName() const { return fileName_; }

    template <typename Fn> Fn get(const char* name) const {
        return reinterpret_cast<Fn>(function(name));
    }

private:
    QString path_;
    QString fileName_;
    void* handle_ = nullptr;
};
