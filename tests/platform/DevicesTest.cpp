/*
 * Exercises text layout, port naming and byte output to serial lines, device files, a USB folder
 * and a print spooler without real hardware. A pseudo-terminal, temporary folders and a shell
 * script stand in for the devices, and the bytes that arrive are compared with those sent. The
 * port map, device folder and spooler program are settings shared across the process, so tests
 * that change them put them back at the end.
 */
#include "platform/devices/ComPort.h"
#include "platform/devices/DeviceFile.h"
#include "platform/devices/GbkText.h"
#include "platform/devices/PortApi.h"
#include "platform/devices/PortMap.h"
#include "platform/devices/RawPrinter.h"
#include "tests/support/PtyPair.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An unopenable file reads as empty, so comparing it with expected bytes fails as an ordinary
// mismatch.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(GbkTextTest, WidthsCountBytesAndPaddingNeverSplitsACharacter) {
    EXPECT_EQ(GbkText::encode(QStringLiteral("中")), QByteArray("\xD6\xD0"));
    // Two Chinese characters of two bytes each plus two ASCII characters give 2*2 + 2 = 6.
    EXPECT_EQ(GbkText::width(QStringLiteral("镜片A1")), 6);

    struct Case {
        const char* text;
        int width;
        bool right;
        const char* expected;
    } cases[] = {
        {"镜片", 10, false, "镜片      "}, {"1234.50", 6, true, "234.50"}, {"12", 5, true, "   12"},
        {"镜片框", 5, false, "镜片 "}, // the third character would be split
        {"镜片框", 5, true, " 片框"},      {"abcdef", 3, false, "abc"},    {"", 3, false, "   "},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Padding on the left keeps the end of a text that is too long, so 1234.50 in 6 becomes
        // 234.50; padding on the right keeps the start.
        const QString got =
            c.right ? GbkText::padLeft(text, c.width) : GbkText::padRight(text, c.width);
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.text << " width " << c.width;
        // A cut text must still fill its field: three characters need 6 bytes, so in 5 one is
        // dropped whole and a space takes the odd byte.
        EXPECT_EQ(GbkText::width(got), c.width) << c.text;
    }
}

TEST(PortMapTest, PortNamesMapToLinuxDevicesUnlessConfigured) {
    PortMap::clear();
    EXPECT_EQ(PortMap::devicePath(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
    // Port names count from 1 and the devices from 0, so com3 is ttyS2; letter case does not
    // matter.
    EXPECT_EQ(PortMap::devicePath(QStringLiteral("com3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(PortMap::devicePath(QStringLiteral("USB2")), QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(PortMap::devicePath(QStringLiteral("/tmp/receipt.txt")),
              QStringLiteral("/tmp/receipt.txt"));
    PortMap::setDevicePath(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PortMap::devicePath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB0"));
    PortMap::clear();
    EXPECT_EQ(PortMap::portNumber(QStringLiteral("COM12"), QStringLiteral("COM")), 12);
    // A name with another prefix gives 0, which is therefore no port number; init(0, ...) below
    // fails as well.
    EXPECT_EQ(PortMap::portNumber(QStringLiteral("LPT1"), QStringLiteral("COM")), 0);
}

TEST(ComPortTest, BytesSentReachTheOtherSideOfTheLine) {
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    PortMap::setDevicePath(QStringLiteral("COM4"), pty.slavePath());
    ComPort port;
    ASSERT_TRUE(port.init(4, 9600)) << port.errorString().toStdString();
    // The length is given because the third byte is zero, where a plain C string would end.
    const QByteArray bytes("\x1B\x70\x00\x32\xC8\r\n", 7);
    EXPECT_TRUE(port.send(bytes));
    port.close();
    // The port is already closed here, so closing must not lose bytes still on their way.
    EXPECT_EQ(pty.read(bytes.size()), bytes);
    PortMap::clear();

    ComPort missing;
    EXPECT_FALSE(missing.openPath(QStringLiteral("/nonexistent/ttyS9"), 9600));
    EXPECT_FALSE(missing.init(0, 9600));
}

TEST(DeviceFileTest, WritesStartAfreshAndReportUnopenablePaths) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("port"));
    ASSERT_TRUE(DeviceFile::writeAll(path, "old bytes"));
    // The second text is shorter on purpose: without truncation the file would hold "new bytes".
    ASSERT_TRUE(DeviceFile::writeAll(path, "new"));
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_FALSE(DeviceFile::writeAll(dir.filePath(QStringLiteral("no/such/port")), "x"));
}

TEST(PortApiTest, PrintersAreTheDeviceFilesOfTheUsbFolder) {
    QTemporaryDir dir;
    const QString saved = PortApi::deviceFolder();
    PortApi api;
    PortApi::setDeviceFolder(dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(api.load());
    EXPECT_FALSE(api.isConnect(QStringLiteral("USB1")));

    PortApi::setDeviceFolder(dir.path());
    ASSERT_TRUE(api.load());
    EXPECT_FALSE(api.isConnect(QStringLiteral("USB2")));
    // The file appears after load() and must be found without loading again; lp1 counts from 0, so
    // it is USB2.
    ASSERT_TRUE(DeviceFile::writeAll(dir.filePath(QStringLiteral("lp1")), {}));
    EXPECT_EQ(api.getUsbPorts(), QStringList{QStringLiteral("USB2")});
    EXPECT_TRUE(api.isConnect(QStringLiteral("USB2")));
    EXPECT_TRUE(api.sendData(QStringLiteral("USB2"), "\x1B\x70\x07"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("lp1"))), QByteArray("\x1B\x70\x07"));
    EXPECT_FALSE(api.isConnect(QStringLiteral("COM1")));
    PortApi::setDeviceFolder(saved);
}

TEST(RawPrinterTest, BytesGoToTheSpoolerOnClose) {
    QTemporaryDir dir;
    const QString saved = RawPrinter::spoolerProgram();
    const QString out = dir.filePath(QStringLiteral("job"));
    const QString script = dir.filePath(QStringLiteral("lp"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\ncat > '%1'\n")
                    .arg(out)
                    .toLocal8Bit());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RawPrinter::setSpoolerProgram(script);
    {
        RawPrinter printer;
        ASSERT_TRUE(printer.open(QStringLiteral("no such printer")));
        printer.write("\x1C\x26");
        printer.write("abc\r\n");
        EXPECT_TRUE(printer.close());
    }
    // The literal is split because a, b and c are hex digits and would otherwise continue the \x26
    // escape.
    EXPECT_EQ(readFile(out), QByteArray("\x1C\x26"
                                        "abc\r\n"));
    // An unknown printer name falls back to the default printer (no -d).
    EXPECT_EQ(readFile(out + QStringLiteral(".args")).trimmed(), QByteArray("-s -o raw"));

    // A spooler that cannot be started is reported by open(), before anything is written.
    RawPrinter::setSpoolerProgram(dir.filePath(QStringLiteral("absent")));
    RawPrinter none;
    EXPECT_FALSE(none.open({}));
    RawPrinter::setSpoolerProgram(saved);
}
