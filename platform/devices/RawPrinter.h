#pragma once

#include <QByteArray>
#include <QString>

// A printer of the print system fed raw bytes (the receipt printer's own commands pass
// unchanged). Bytes are collected and handed to the spooler when the printer is closed.
class RawPrinter {
public:
    // The spooler program ("lp" on the search path by default); it takes the bytes on standard
    // input with "-o raw" and "-d" + printer name.
    static QString spoolerProgram();
    static void setSpoolerProgram(const QString& program);
    // The printer chosen last (by a receipt print); empty for the default printer.
    static QString selectedPrinter();
    static void selectPrinter(const QString& name);
    // True when the print system knows a printer of that name.
    static bool isInstalled(const QString& name);

    ~RawPrinter();
    // Opens the named printer, the default one when the name is empty or not installed; false
    // when there is no print system.
    bool open(const QString& printerName);
    bool isOpen() const { return open_; }
    void write(const QByteArray& bytes) { data_ += bytes; }
    // Hands the bytes to the spooler; false when it refused them.
    bool close();

private:
    bool open_ = false;
    QString printer_;
    QByteArray data_;
};
