/*
 * Checks what a customer display is sent: first the bytes computed for each model, mode and
 * amount, then what really arrives on a serial port. The second test maps a COM name to one end of
 * a pseudo-terminal and reads the other end, so no device is needed. show() has an effect only
 * between a successful open() and close().
 */
#include "frontdesk/counter/CustomerDisplay.h"
#include "platform/devices/PortMap.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

TEST(CustomerDisplayTest, BytesPerModelAndMode) {
    // Only the last eight characters of the amount are sent: 1234567.89 becomes 34567.89.
    const QByteArray led = hex("1B5141") + "34567.89" + "\r";
    const QByteArray lanDue = hex("1B0C1B7302011B0C1B730500");
    const QByteArray lanChange = hex("1B0C1B7305011B0C1B730200");
    const struct {
        const char* model;
        int mode;
        double amount;
        QByteArray bytes;
    } cases[] = {
        {"DIY PD-LED8", 2, 1234567.89, led + hex("1B7332")},
        {"VT-LED8CV", 3, 1234567.89, led + hex("1B7333")},
        {"HK-VC110", 4, 1234567.89, led + hex("1B7334")},
        {"HK-VC110", 5, 12, hex("0C")},
        {"DIY PD-LED8", 1, 0, hex("1B5141") + "0.00\r"},
        {"LANPOS IC-851", 2, 1234567.89, lanDue + led},
        {"LANPOS IC-851", 4, 5, lanChange + hex("1B5141") + "5.00\r"},
        {"LANPOS IC-851", 5, 0, hex("1B5141") + "0.00\r"},
        {"LANPOS IC-851", 3, 12.5, hex("1B5141") + "12.50\r"},
        {"无顾显", 2, 10, {}},
        {"", 2, 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomerDisplay::bytes(QString::fromUtf8(c.model), c.mode, c.amount).toHex(),
                  c.bytes.toHex())
            << c.model << " mode " << c.mode;
    EXPECT_EQ(CustomerDisplay::baudRate("VT-LED8CV"), 2400);
    EXPECT_EQ(CustomerDisplay::baudRate("HK-VC110"), 9600);
    EXPECT_EQ(CustomerDisplay::baudRate("LANPOS IC-851"), 9600);
    EXPECT_EQ(CustomerDisplay::baudRate("OTHER"), 0);
}

TEST(CustomerDisplayTest, ShowWritesToTheMappedSerialPortOnlyWhileOpen) {
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    PortMap::setDevicePath(QStringLiteral("COM3"), pty.slavePath());
    CustomerDisplay display;
    display.show(2, 1); // not open yet: nothing
    ASSERT_TRUE(display.open(QStringLiteral("DIY PD-LED8"), QStringLiteral("COM3")));
    ASSERT_TRUE(display.isOpen());
    display.show(2, 1234567.89);
    // Bytes wrongly sent by the show() before open() would arrive first and break this comparison.
    const QByteArray expected = hex("1B5141") + "34567.89\r" + hex("1B7332");
    EXPECT_EQ(pty.read(expected.size()).toHex(), expected.toHex());
    display.show(5, 0);
    EXPECT_EQ(pty.read(1).toHex(), QByteArray("0c"));
    display.close();
    display.show(2, 1);
    EXPECT_TRUE(pty.read(1, 200).isEmpty());
    // The port map is shared static state, so it is cleared to keep the mapping out of later steps
    // and tests.
    PortMap::clear();

    // Not configured: nothing to open, no failure; a port that is not there fails.
    EXPECT_TRUE(display.open(QStringLiteral("无顾显"), QStringLiteral("COM3")));
    // True from open() does not prove that a port is open; isOpen() tells the two cases apart.
    EXPECT_FALSE(display.isOpen());
    PortMap::setDevicePath(QStringLiteral("COM8"), QStringLiteral("/nonexistent/ttyS7"));
    EXPECT_FALSE(display.open(QStringLiteral("HK-VC110"), QStringLiteral("COM8")));
    PortMap::clear();
}

} // namespace
