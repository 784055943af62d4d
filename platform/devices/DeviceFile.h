#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A port or file opened for writing raw bytes (a parallel or USB printer, a file that collects
// receipts). Closed when destroyed.
class DeviceFile {
public:
    DeviceFile() = default;
    ~DeviceFile() { close(); }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    // Opens the path for writing (a regular file is started afresh); false when it cannot.
    bool open(const QString& path);
    bool isOpen() const { return file_.isOpen(); }
    // Throws std::runtime_error when the bytes cannot be written.
    void write(const QByteArray& bytes);
    void flush();
    void close();
    QString errorString() const { return file_.errorString(); }

    // Opens, writes and closes; false when the path cannot be opened or written.
    static bool writeAll(const QString& path, const QByteArray& bytes);

private:
    QFile file_;
};
