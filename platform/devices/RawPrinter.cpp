/*
 * Collects raw bytes in memory and pipes them to the spooler program as one job. open checks that
 * the program can be found and picks the printer, write appends, and close starts the process and
 * waits for its exit. The destructor closes a job still open, so its bytes are sent too.
 */
#include "platform/devices/RawPrinter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString& spoolerSetting() {
    static QString program = QStringLiteral("lp");
    return program;
}

QString& selectedSetting() {
    static QString name;
    return name;
}

QString spoolerPath() {
    const QString program = spoolerSetting();
    // A name with a slash is tested as a path; a bare name is searched on PATH.
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

} // namespace

QString RawPrinter::spoolerProgram() {
    return spoolerSetting();
}

void RawPrinter::setSpoolerProgram(const QString& program) {
    spoolerSetting() = program;
}

QString RawPrinter::selectedPrinter() {
    return selectedSetting();
}

void RawPrinter::selectPrinter(const QString& name) {
    selectedSetting() = name;
}

bool RawPrinter::isInstalled(const QString& name) {
    if (name.isEmpty())
        return false;
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return false;
    QProcess p;
    p.start(lpstat, {QStringLiteral("-p"), name});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

RawPrinter::~RawPrinter() {
    if (open_)
        close();
}

bool RawPrinter::open(const QString& printerName) {
    data_.clear();
    open_ = false;
    if (spoolerPath().isEmpty())
        return false;
    printer_ = isInstalled(printerName) ? printerName : QString();
    open_ = true;
    return true;
}

bool RawPrinter::close() {
    if (!open_)
        return false;
    // Cleared before a step can fail, so neither a second close nor the destructor sends the job
    // again.
    open_ = false;
    QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("raw")};
    if (!printer_.isEmpty())
        args << QStringLiteral("-d") << printer_;
    QProcess p;
    p.start(spoolerPath(), args);
    if (!p.waitForStarted(5000))
        return false;
    p.write(data_);
    // The end of input tells the spooler that the job is complete; without it the program would
    // keep waiting for bytes.
    p.closeWriteChannel();
    data_.clear();
    return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
