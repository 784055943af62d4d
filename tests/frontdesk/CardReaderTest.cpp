/*
 * Tests the card readers from the bottom up: first the pure conversions between card numbers and
 * card layouts, then readers made by CardReader::create over a simulated card, a fake vendor
 * library loaded at run time and a serial line. Readers share one pattern: read fills a number and
 * returns success, and failure() holds the message when there is one. The serial tests run the
 * device in a second thread on a pseudo-terminal, which has to be joined before its recorded
 * request is looked at. The last test drives the same line through the global settings and the two
 * helper functions.
 */
#include "frontdesk/devices/CardReader.h"
#include "frontdesk/devices/CardHelper.h"
#include "frontdesk/devices/CardLayouts.h"
#include "frontdesk/devices/SerialCardReader.h"
#include "frontdesk/devices/SimulatedCardReader.h"
#include "frontdesk/devices/VendorCardReader.h"
#include "platform/devices/PortMap.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(CardLayouts, TrackSentinelsAndNumbers) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The first entry names Case so that the list's element type can be deduced. Sentinels are
    // removed only as a pair: ";123" stays whole, while ";?" leaves an empty number.
    for (const Case& c :
         {Case{";123?", "123"}, {"123", "123"}, {";123", ";123"}, {"123?", "123?"}, {";?", ""}})
        EXPECT_EQ(CardLayouts::stripTrackSentinels(c.in), QString::fromLatin1(c.out)) << c.in;

    // RF: letters F inside the number survive; a number the padding would swallow is refused.
    EXPECT_EQ(CardLayouts::rfNumber(CardLayouts::rfBlockHex("12F4f5")), "12F4f5");
    // Short numbers are padded to the full block: 32 hexadecimal characters, or 16 bytes.
    EXPECT_EQ(CardLayouts::rfBlockHex("12").size(), 32);
    EXPECT_TRUE(CardLayouts::rfBlockHex("12f").isEmpty());
    // G is not a hexadecimal digit, so the number has no block form and the result is empty.
    EXPECT_TRUE(CardLayouts::rfBlockHex("12G").isEmpty());

    // 4442: the whole number, up to 20 characters.
    const QString twenty = "12345678901234567890";
    EXPECT_EQ(CardLayouts::ic4442Number(CardLayouts::ic4442Bytes(twenty)), twenty);
    EXPECT_EQ(CardLayouts::ic4442Bytes("1").size(), CardLayouts::kIc4442Length);

    // The code takes the six bytes 19 to 24. The x filler on both sides would show up in the
    // result if the cut were misplaced.
    QByteArray record(251, 'x');
    record.replace(19, 6, "M00012");
    EXPECT_EQ(CardLayouts::clockMemberCode(record), "M00012");
}

TEST(CardReader, PortNamesAndModels) {
    EXPECT_EQ(CardReader::portNumber("COM3"), "3");
    EXPECT_EQ(CardReader::portNumber("3"), "3");
    // The model NONE gives a null pointer, so a caller has to test the result before using it.
    EXPECT_EQ(CardReader::create({"NONE"}), nullptr);
}

TEST(CardReader, SimulatedReaderTakesASwipe) {
    auto reader = CardReader::create({"SIM"});
    ASSERT_TRUE(reader);
    // The card is set through static calls, not through the reader, so the test first removes
    // whatever may be present.
    SimulatedCardReader::removeCard();
    QString number;
    EXPECT_FALSE(reader->read(number));
    EXPECT_EQ(reader->failure().text, "读卡器无卡！");
    SimulatedCardReader::present(";123?");
    ASSERT_TRUE(reader->read(number));
    EXPECT_EQ(number, "123");
    EXPECT_TRUE(reader->write("456", "M1"));
    ASSERT_TRUE(reader->read(number));
    EXPECT_EQ(number, "456");
}

// The fake vendor library copied under the model's library name into a program folder.
class VendorReaderTest : public ::testing::Test {
protected:
    // With sub the library is copied one level down while s.folder stays the top folder, so the
    // reader has to find the subfolder itself.
    CardReaderSettings settings(const char* model, const char* library, const QString& sub = {}) {
        const QString folder = dir.path() + (sub.isEmpty() ? QString() : QStringLiteral("/") + sub);
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(FAKE_CARD_READER),
                    folder + QStringLiteral("/") + QLatin1String(library));
        CardReaderSettings s;
        s.model = QLatin1String(model);
        s.port = "COM1";
        s.folder = dir.path();
        return s;
    }
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the test reaches the
    // same instance as the reader and gets null before the reader has loaded it. Only the top
    // folder is looked in, not a sub folder.
    template <typename Fn> Fn fake(const char* library, const char* name) {
        void* h = dlopen(
            (dir.path() + QStringLiteral("/") + QLatin1String(library)).toLocal8Bit().constData(),
            RTLD_NOW | RTLD_NOLOAD);
        return h ? reinterpret_cast<Fn>(dlsym(h, name)) : nullptr;
    }
    QTemporaryDir dir;
};

TEST_F(VendorReaderTest, RfDigitsRoundTrip) {
    auto reader = CardReader::create(settings("URF-R330", "mwrf32.so"));
    ASSERT_TRUE(reader->write("20260314001", "M1"));
    QString number;
    ASSERT_TRUE(reader->read(number));
    EXPECT_EQ(number, "20260314001");
}

TEST_F(VendorReaderTest, Ic4442ReadsTheWholeNumber) {
    auto reader = CardReader::create(settings("YLE4442", "MWIC_32.so"));
    ASSERT_TRUE(reader->write("1234567890123456", "M1"));
    QString number;
    ASSERT_TRUE(reader->read(number));
    EXPECT_EQ(number, "1234567890123456");
}

TEST_F(VendorReaderTest, CardClockIsSearchedAndReadBeforeClearing) {
    auto reader = CardReader::create(settings("JBC2900", "JBC2900.so"));
    // Opening loads the library, which fake needs. It must stay loaded after close, or the lookup
    // below gives null.
    ASSERT_TRUE(reader->open());
    reader->close();
    auto add = fake<void (*)(const char*)>("JBC2900.so", "fake_add_clock_record");
    ASSERT_TRUE(add);
    // Nineteen filler characters put each code at offset 19. With two records waiting, read
    // returns the later code, M00012.
    add("xxxxxxxxxxxxxxxxxxxM00011xxxx");
    add("xxxxxxxxxxxxxxxxxxxM00012xxxx");
    QString code;
    ASSERT_TRUE(reader->read(code));
    EXPECT_EQ(code, "M00012");
    EXPECT_EQ(fake<int (*)()>("JBC2900.so", "fake_clock_records")(), 0);
    EXPECT_EQ(fake<int (*)()>("JBC2900.so", "fake_clock_cleared")(), 1);

    fake<void (*)(int)>("JBC2900.so", "fake_set_clock_address")(11);
    EXPECT_FALSE(reader->open());
    EXPECT_EQ(reader->failure().text, "搜索卡钟失败,请检查设备！");
}

TEST_F(VendorReaderTest, IdentityReaderReadsButNeverWrites) {
    auto reader = CardReader::create(settings("DKQ-116D", "Syn_IDCardRead.so", "DKQ-116D"));
    QString number;
    ASSERT_TRUE(reader->read(number));
    EXPECT_EQ(number, "110101199001011234");
    // A refused write returns false with no failure text, so false alone does not promise a
    // message. wasOpened is true here, unlike after a read with an empty port.
    EXPECT_FALSE(reader->write("1", "M1"));
    EXPECT_TRUE(reader->failure().isEmpty());
    EXPECT_TRUE(reader->wasOpened());
}

TEST_F(VendorReaderTest, MissingLibraryAndEmptyPort) {
    // Filled in by hand because settings() would copy the library into the folder, and this test
    // needs it absent.
    CardReaderSettings s;
    s.model = "HCE300";
    s.port = "COM1";
    s.folder = dir.path();
    auto reader = CardReader::create(s);
    EXPECT_FALSE(reader->open());
    EXPECT_EQ(reader->failure().text, "打开读卡器接口(HCE300_Api.dll)失败！");
    s.port = "";
    reader = CardReader::create(s);
    // The x shows that read empties the number even when it gives up before opening anything.
    QString number = "x";
    EXPECT_FALSE(reader->read(number));
    EXPECT_TRUE(number.isEmpty());
    EXPECT_TRUE(reader->failure().isEmpty());
    EXPECT_FALSE(reader->wasOpened());
}

// A magnetic reader on a serial line: the test plays the device on the pseudo-terminal's
// other side, the port name mapped to it as a workstation maps its wiring.
class SerialReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isValid());
        PortMap::setDevicePath(QStringLiteral("COM7"), pty.slavePath());
    }
    void TearDown() override {
        // A test that ends before its own join leaves the thread running. It still uses pty and
        // request, and destroying a joinable std::thread terminates the process.
        if (device.joinable())
            device.join();
        // The mapping is static and would otherwise outlast the pseudo-terminal it points to.
        PortMap::clear();
    }
    CardReaderSettings settings(const char* port = "COM7") {
        CardReaderSettings s;
        s.model = "HCE300";
        s.port = QLatin1String(port);
        s.serial = true;
        return s;
    }
    // The device takes a request of requestSize bytes, then sends answer.
    void answer(int requestSize, const QByteArray& reply) {
        // The reply is captured by value because the thread outlives this call. An empty reply
        // plays a device that takes the request and stays silent.
        device = std::thread([this, requestSize, reply] {
            request = pty.read(requestSize, 3000);
            if (!reply.isEmpty())
                pty.write(reply);
        });
    }
    PtyPair pty;
    std::thread device;
    // Written by the device thread, so it may be read only after the join.
    QByteArray request;
};

TEST_F(SerialReaderTest, TheMagneticModelsTakeTheSerialLineWhenTheInstallationSaysSo) {
    CardReaderSettings s = settings();
    for (const char* model : {"HCE300", "YLE300"}) {
        s.model = QLatin1String(model);
        EXPECT_TRUE(dynamic_cast<SerialCardReader*>(CardReader::create(s).get())) << model;
    }
    // Other models keep their library; without the setting the magnetic ones do too.
    s.model = "YLE4442";
    EXPECT_TRUE(dynamic_cast<VendorCardReader*>(CardReader::create(s).get()));
    s.model = "HCE300";
    s.serial = false;
    EXPECT_TRUE(dynamic_cast<VendorCardReader*>(CardReader::create(s).get()));
}

TEST_F(SerialReaderTest, ReadsTheSwipedTrackAndRefusesAFailedOrMissingAnswer) {
    // The replies are split after \x1B because a hex escape takes in all hexadecimal digits that
    // follow, so a 0 or 1 written directly behind it would become part of the escape. That digit
    // is the status: 0 lets the read succeed, 1 makes it fail.
    const struct {
        const char* reply;
        const char* number; // null: the read fails
    } cases[] = {
        {";20260314001?\x1B"
         "0",
         "20260314001"},
        {"\x1B"
         "1",
         nullptr},
        {"20260314001\x1B"
         "0",
         nullptr},     // no track sentinels: not a card
        {"", nullptr}, // the reader never answers
    };
    for (const auto& c : cases) {
        SerialCardReader reader(settings());
        // The silent case has to wait this out, so it is kept short.
        reader.timeoutMs = 300;
        // The device must be started before read, which waits for its answer. The 2 has to match
        // the length of readRequest(), or the comparison below fails.
        answer(2, QByteArray(c.reply));
        QString number = QStringLiteral("x");
        const bool ok = reader.read(number);
        device.join();
        EXPECT_EQ(request, SerialCardReader::readRequest()) << c.reply;
        EXPECT_EQ(ok, c.number != nullptr) << c.reply;
        EXPECT_EQ(number, c.number ? QString::fromLatin1(c.number) : QString()) << c.reply;
        if (!c.number) {
            EXPECT_EQ(reader.failure().text, QStringLiteral("读取会员卡号失败！"));
        }
    }
}

TEST_F(SerialReaderTest, WritesTheNumberBetweenTheSentinelsAndReportsTheResult) {
    ScriptedPrompt prompt;
    TestFolder folder;
    folder.setIni("CardReader", "Connection", "serial");
    CardReaderType = "YLE300";
    // The bare 7 reaches the line that SetUp mapped as COM7.
    CardReaderPort = "7";
    const QByteArray expected = SerialCardReader::writeRequest("M0001");
    // Nine bytes: escape, w, the opening sentinel, five characters and the closing sentinel. The
    // size tells the device thread how much to take before it answers.
    EXPECT_EQ(expected, QByteArray("\x1Bw;M0001?"));
    for (const char* status : {"0", "1"}) {
        answer(int(expected.size()), QByteArray("\x1B") + status);
        WriteMemberCardNo("M0001", "M0001");
        device.join();
        EXPECT_EQ(request, expected);
        EXPECT_EQ(prompt.last().text,
                  *status == '0' ? QStringLiteral("写卡成功！") : QStringLiteral("写卡失败！"));
    }
    // Through the helper the read gives the number, a port that cannot be opened its message.
    answer(2, ";77?\x1B"
              "0");
    QString number;
    ReadMemberCardNo(number);
    device.join();
    EXPECT_EQ(number, "77");
    CardReaderPort = "COM9";
    // The mapped path does not exist, so opening the port fails before any request is sent and no
    // device thread is needed.
    PortMap::setDevicePath(QStringLiteral("COM9"), QStringLiteral("/nonexistent/ttyS8"));
    ReadMemberCardNo(number);
    // The number still held 77 from the read before, so this shows that the helper clears it on
    // failure.
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(prompt.last().text, QStringLiteral("打开读卡器失败,请检查设备！"));
    // No port: nothing, and no message.
    CardReaderPort.clear();
    // The count is compared because last() would still return the earlier message.
    const int shown = prompt.count();
    ReadMemberCardNo(number);
    WriteMemberCardNo("1", "M1");
    EXPECT_EQ(prompt.count(), shown);
    // The reader type is global, so it is emptied, as the port was above, to keep later tests from
    // inheriting it.
    CardReaderType.clear();
}

} // namespace
