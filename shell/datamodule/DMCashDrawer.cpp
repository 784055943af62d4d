// The cash drawer: an ESC p pulse sent through the counter's configured port.
#include "shell/datamodule/DMForm.h"

#include "platform/devices/ComPort.h"
#include "platform/devices/DeviceFile.h"
#include "platform/devices/PortApi.h"
#include "platform/devices/PortMap.h"
#include "platform/devices/RawPrinter.h"
#include "platform/ui/Prompt.h"

#include <QProcess>
#include <stdexcept>

namespace {

// One instance for the whole process, created on first use; LoadPortApi, UnloadPortApi and the USB
// branch of OpenCashDrawer all work on it.
PortApi& portApi() {
    static PortApi api;
    return api;
}

void showNotice(const QString& text) {
    Prompt::instance().message(nullptr, text, QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
}

// The text travels as UTF-8 and is turned back with fromStdString in OpenCashDrawer, so Chinese
// messages survive the exception.
[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QString portFailure(const QString& port) {
    return QStringLiteral("未能打开") + port + QStringLiteral("端口！");
}

} // namespace

// True means that loading failed, the reverse of what load() answers; OpenCashDrawer tests it that
// way.
bool LoadPortApi() {
    return !portApi().load();
}

void UnloadPortApi() {
    portApi().unload();
}

// Each key in the section is a port name and its value the device path. Without an ini file the
// port map stays as it is.
void TFormDM::ApplyPortSettings() {
    if (!IniDefault)
        return;
    const QString section = QStringLiteral("Ports");
    for (const QString& key : IniDefault->keys(section))
        PortMap::setDevicePath(key, IniDefault->readString(section, key));
}

// Only the first two characters choose the pulse: "7 x" gives 7, while "12" and a text that is no
// number fall to the default.
QByteArray TFormDM::CashDrawerPulse(const QString& command) {
    bool ok = false;
    int n = command.left(2).trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    // The lengths are given explicitly because most pulses contain a zero byte, at which a plain C
    // string would end.
    switch (n) {
    case 1:
        return QByteArray("\x1B\x70\x07", 3);
    case 2:
        return QByteArray("\x1B\x70\x00\x11\x08", 5);
    case 3:
        return QByteArray("\x1B\x70\x00\x05\xFF", 5);
    case 5:
        return QByteArray("\x1B\x70\x00\x3C\xFF", 5);
    case 6:
        return QByteArray("\x1B\x70\x00\x3C\xF0", 5);
    case 7:
        return QByteArray("\x1B\x70\x00\x64\x96", 5);
    default:
        return QByteArray("\x1B\x70\x00\x32\xC8", 5);
    }
}

void TFormDM::OpenCashDrawer() {
    const QString port = DrawerPort;
    // Must come before the LPT branch, which looks the port up in the map filled here.
    ApplyPortSettings();
    try {
        const QByteArray pulse = CashDrawerPulse(DrawerCommand);
        // The first match decides, and case counts. A port text that fits none of the four kinds
        // makes DrawerCommand a program to start instead of a pulse number.
        if (port.contains(QLatin1String("LPT"))) {
            if (!DeviceFile::writeAll(PortMap::devicePath(port), pulse))
                fail(portFailure(port));
        } else if (port.contains(QLatin1String("USB"))) {
            if (LoadPortApi()) {
                showNotice(QStringLiteral("打开端口读写接口(PortApi.dll)失败！"));
                return;
            }
            PortApi& api = portApi();
            api.getUsbPorts();
            if (!api.isConnect(port)) {
                showNotice(QStringLiteral("打印机联机失败！"));
                UnloadPortApi();
                return;
            }
            if (!api.sendData(port, pulse))
                fail(portFailure(port));
        } else if (port == QStringLiteral("驱动")) {
            RawPrinter printer;
            if (!printer.open(RawPrinter::selectedPrinter()))
                fail(QStringLiteral("没有正确安装打印机驱动程序！"));
            printer.write(pulse);
            // A job the printer refuses shows only when it is closed, so this result decides
            // whether the driver branch succeeded.
            if (!printer.close())
                fail(QStringLiteral("打印机拒绝了打印任务"));
        } else if (port.contains(QLatin1String("COM"))) {
            bool ok = false;
            const int baud = DrawerBaudRate.trimmed().toInt(&ok);
            // Blanks around the number are allowed, " 9600 " gives 9600; an empty or other text
            // ends in the notice with the setting quoted.
            if (!ok)
                fail(QStringLiteral("'") + DrawerBaudRate + QStringLiteral("'不是有效的整数值"));
            const int number = port.right(1).toInt();
            ComPort com;
            if (!com.init(number, baud))
                fail(portFailure(port));
            if (!com.send(pulse))
                fail(portFailure(port));
        } else {
            // The operator's own program: started directly (no shell), hidden, not waited for.
            QStringList args = QProcess::splitCommand(DrawerCommand);
            // An empty command starts nothing and shows no notice.
            if (!args.isEmpty()) {
                const QString program = args.takeFirst();
                QProcess::startDetached(program, args);
            }
        }
    } catch (const std::exception& e) {
        // The failures raised above end here as one notice. The method returns nothing, so its
        // caller cannot tell whether the drawer opened.
        showNotice(QStringLiteral("弹出钱箱失败！原因：") + QString::fromStdString(e.what()));
    }
}
