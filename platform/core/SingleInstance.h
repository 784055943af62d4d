#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Holds an operating-system lock named by a key for the life of the process. A crashed holder
// leaves no lasting lock: the next start takes it over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& key);
    ~SingleInstance();
    // False when another live process holds the same key.
    bool acquired() const { return acquired_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};
