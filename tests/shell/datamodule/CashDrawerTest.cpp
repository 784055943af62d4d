/*
 * Checks how OpenCashDrawer reaches a cash drawer by the route that DrawerPort selects: parallel
 * port, serial port, USB printer, print system or a program of the operator's. Plain files, a
 * pseudo-terminal and a small script take the place of the devices, so the tests can compare the
 * bytes that arrive, and ScriptedPrompt captures the messages shown on failure. The settings and
 * device mappings are shared by the whole process, so SetUp and TearDown save, set and clear them
 * around each test.
 */
#include "platform/devices/PortApi.h"
#include "platform/devices/PortMap.h"
#include "platform/devices/RawPrinter.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The length is given because the third byte is zero, and a plain C string would end there.
const QByteArray kPulse4("\x1B\x70\x00\x32\xC8", 5);

class CashDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder = PortApi::deviceFolder();
        savedSpooler = RawPrinter::spoolerProgram();
        DrawerBaudRate = QStringLiteral("9600");
        // An empty command selects kPulse4, which the USB test relies on.
        DrawerCommand.clear();
    }
    void TearDown() override {
        PortMap::clear();
        PortApi::setDeviceFolder(savedFolder);
        RawPrinter::setSpoolerProgram(savedSpooler);
        DrawerPort.clear();
        DrawerCommand.clear();
    }
    // A missing file reads as empty, so a comparison with an expected pulse fails in that case
    // too.
    QByteArray fileBytes(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void touch(const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    ScriptedPrompt prompt;
    QString savedFolder, savedSpooler;
};

// The number before the colon picks the pulse, and "02:" shows that the text after it may be
// absent. An empty command, one without a number and the unknown number 09 all fall back to
// kPulse4.
TEST_F(CashDrawerTest, PulseCommandsByTheirNumber) {
    struct Case {
        const char* command;
        QByteArray bytes;
    } cases[] = {
        {"01:chr(27)+'p'+chr(7)", QByteArray("\x1B\x70\x07", 3)},
        {"02:", QByteArray("\x1B\x70\x00\x11\x08", 5)},
        {"03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)", QByteArray("\x1B\x70\x00\x05\xFF", 5)},
        {"04:", kPulse4},
        {"05:", QByteArray("\x1B\x70\x00\x3C\xFF", 5)},
        {"06:", QByteArray("\x1B\x70\x00\x3C\xF0", 5)},
        {"07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)", QByteArray("\x1B\x70\x00\x64\x96", 5)},
        {"", kPulse4},
        {"ab", kPulse4},
        {"09:", kPulse4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFormDM::CashDrawerPulse(QString::fromUtf8(c.command)).toHex(), c.bytes.toHex())
            << c.command;
}

TEST_F(CashDrawerTest, ParallelPortGetsThePulse) {
    PortMap::setDevicePath(QStringLiteral("LPT2"), dir.filePath("lp1"));
    DrawerPort = QStringLiteral("LPT2");
    DrawerCommand = QStringLiteral("01:chr(27)+'p'+chr(7)");
    TFormDM::OpenCashDrawer();
    EXPECT_EQ(fileBytes("lp1"), QByteArray("\x1B\x70\x07", 3));
    EXPECT_EQ(prompt.count(), 0);

    // The folder "none" does not exist, so opening the device fails, and the message names the
    // configured port rather than the mapped path.
    PortMap::setDevicePath(QStringLiteral("LPT2"), dir.filePath("none/lp1"));
    TFormDM::OpenCashDrawer();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().caption, "提示");
    EXPECT_EQ(prompt.last().text, "弹出钱箱失败！原因：未能打开LPT2端口！");
}

TEST_F(CashDrawerTest, SerialPortByItsLastDigit) {
    // The drawer code opens the slave end as if it were COM3, and the test reads the sent bytes
    // from the other end.
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    // The workstation's wiring comes from Default.ini [Ports].
    IniFile ini(dir.filePath("Default.ini"));
    ini.writeString("Ports", "COM3", pty.slavePath());
    IniFile* savedIni = IniDefault;
    IniDefault = &ini;
    DrawerPort = QStringLiteral("COM3");
    DrawerCommand = QStringLiteral("03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)");
    TFormDM::OpenCashDrawer();
    EXPECT_EQ(prompt.count(), 0) << prompt.texts().join("|").toStdString();
    EXPECT_EQ(pty.read(5).toHex(), QByteArray("\x1B\x70\x00\x05\xFF", 5).toHex());
    // Put back before ini goes out of scope, or the global would point to a destroyed object.
    IniDefault = savedIni;

    // A baud rate that is not a number must end in a message; only its fixed beginning is
    // compared.
    DrawerBaudRate = QStringLiteral("fast");
    TFormDM::OpenCashDrawer();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith("弹出钱箱失败！原因："))
        << prompt.last().text.toStdString();

    // A valid rate again, so that the failure below can come only from the missing device file.
    DrawerBaudRate = QStringLiteral("9600");
    PortMap::setDevicePath(QStringLiteral("COM3"), dir.filePath("ttyS2"));
    TFormDM::OpenCashDrawer();
    EXPECT_EQ(prompt.last().text, "弹出钱箱失败！原因：未能打开COM3端口！");
}

TEST_F(CashDrawerTest, UsbPrinterThroughThePortLibrary) {
    DrawerPort = QStringLiteral("USB2");
    PortApi::setDeviceFolder(dir.filePath("usb"));
    // LoadPortApi returns true when loading fails, here because the device folder does not exist
    // yet, and false once it does.
    EXPECT_TRUE(LoadPortApi());
    TFormDM::OpenCashDrawer();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "打开端口读写接口(PortApi.dll)失败！");
    EXPECT_EQ(prompt.last().caption, "提示");

    ASSERT_TRUE(QDir(dir.path()).mkdir("usb"));
    EXPECT_FALSE(LoadPortApi());
    // The folder is there but holds no printer device, which gives a different message from the
    // failed load.
    TFormDM::OpenCashDrawer();
    EXPECT_EQ(prompt.last().text, "打印机联机失败！");

    touch("usb/lp1");
    // Drops the two earlier messages, so a count of 0 proves that this attempt was silent.
    prompt.clear();
    TFormDM::OpenCashDrawer();
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_EQ(fileBytes("usb/lp1"), kPulse4);
}

TEST_F(CashDrawerTest, PrinterOfThePrintSystem) {
    DrawerPort = QStringLiteral("驱动");
    RawPrinter::setSpoolerProgram(dir.filePath("absent-lp"));
    TFormDM::OpenCashDrawer();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "弹出钱箱失败！原因：没有正确安装打印机驱动程序！");

    const QString script = dir.filePath("lp");
    {
        // The inner block closes the script before it is run; until then its text may be
        // unwritten, and Linux refuses to execute a file that is open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script copies its standard input to "job", which shows exactly what was handed to
        // the spooler.
        f.write(QStringLiteral("#!/bin/sh\ncat > '%1'\n").arg(dir.filePath("job")).toLocal8Bit());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RawPrinter::setSpoolerProgram(script);
    DrawerCommand = QStringLiteral("01:");
    TFormDM::OpenCashDrawer();
    // Still 1 from the failed attempt above, so the successful one added no message.
    EXPECT_EQ(prompt.count(), 1);
    EXPECT_EQ(fileBytes("job"), QByteArray("\x1B\x70\x07", 3));
}

TEST_F(CashDrawerTest, OtherPortsRunTheOperatorsProgram) {
    // Before any configuration the command text names no program: nothing happens, silently.
    DrawerPort.clear();
    DrawerCommand = QStringLiteral("04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)");
    TFormDM::OpenCashDrawer();
    EXPECT_EQ(prompt.count(), 0);

    // The command line is split into a program and its arguments, never given to a shell.
    DrawerPort = QStringLiteral("指令");
    // A shell would turn $(echo x) into x and create "opened;x" instead. The quotes in the command
    // keep the name, with its space, as one argument.
    const QString marker = dir.filePath("opened;$(echo x)");
    DrawerCommand = "touch \"" + marker + "\"";
    TFormDM::OpenCashDrawer();
    // The program may still be running when OpenCashDrawer returns, so the file is awaited for up
    // to 100 times 20 ms, about 2 seconds.
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(dir.filePath("opened;x")));
    EXPECT_EQ(prompt.count(), 0);
}

} // namespace
