#include "frontdesk/devices/CardReader.h"
#include "frontdesk/devices/CardLayouts.h"
#include "frontdesk/devices/SimulatedCardReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(CardLayouts, TrackSentinelsAndNumbers) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{";123?", "123"}, {"123", "123"}, {";123", ";123"}, {"123?", "123?"}, {";?", ""}})
        EXPECT_EQ(CardLayouts::stripTrackSentinels(c.in), QString::fromLatin1(c.out)) << c.in;

    // RF: letters F inside the number survive; a number the padding would swallow is refused.
    EXPECT_EQ(CardLayouts::rfNumber(CardLayouts::rfBlockHex("12F4f5")), "12F4f5");
    EXPECT_EQ(CardLayouts::rfBlockHex("12").size(), 32);
    EXPECT_TRUE(CardLayouts::rfBlockHex("12f").isEmpty());
    EXPECT_TRUE(CardLayouts::rfBlockHex("12G").isEmpty());

    // 4442: the whole number, up to 20 characters.
    const QString twenty = "12345678901234567890";
    EXPECT_EQ(CardLayouts::ic4442Number(CardLayouts::ic4442Bytes(twenty)), twenty);
    EXPECT_EQ(CardLayouts::ic4442Bytes("1").size(), CardLayouts::kIc4442Length);

    QByteArray record(251, 'x');
    record.replace(19, 6, "M00012");
    EXPECT_EQ(CardLayouts::clockMemberCode(record), "M00012");
}

TEST(CardReader, PortNamesAndModels) {
    EXPECT_EQ(CardReader::portNumber("COM3"), "3");
    EXPECT_EQ(CardReader::portNumber("3"), "3");
    EXPECT_EQ(CardReader::create({"NONE"}), nullptr);
}

TEST(CardReader, SimulatedReaderTakesASwipe) {
    auto reader = CardReader::create({"SIM"});
    ASSERT_TRUE(reader);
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
    ASSERT_TRUE(reader->open());
    reader->close();
    auto add = fake<void (*)(const char*)>("JBC2900.so", "fake_add_clock_record");
    ASSERT_TRUE(add);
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
    EXPECT_FALSE(reader->write("1", "M1"));
    EXPECT_TRUE(reader->failure().isEmpty());
    EXPECT_TRUE(reader->wasOpened());
}

TEST_F(VendorReaderTest, MissingLibraryAndEmptyPort) {
    CardReaderSettings s;
    s.model = "HCE300";
    s.port = "COM1";
    s.folder = dir.path();
    auto reader = CardReader::create(s);
    EXPECT_FALSE(reader->open());
    EXPECT_EQ(reader->failure().text, "打开读卡器接口(HCE300_Api.dll)失败！");
    s.port = "";
    reader = CardReader::create(s);
    QString number = "x";
    EXPECT_FALSE(reader->read(number));
    EXPECT_TRUE(number.isEmpty());
    EXPECT_TRUE(reader->failure().isEmpty());
    EXPECT_FALSE(reader->wasOpened());
}

} // namespace
