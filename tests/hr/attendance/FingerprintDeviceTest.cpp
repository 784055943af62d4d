/*
 * Tests the way from a fingerprint reader to the hex template that the dialog and the staff form
 * receive. The fixture's tests run the vendor device over copies of a fake library: install() lays
 * out the folder and loads the copy, fake() steers it, a capture runs, and the status texts and
 * call counters are then checked. Steering therefore has to come after install(). The remaining
 * tests cover the stored password, the exchange between staff form and dialog, and the simulated
 * device.
 */
#include "hr/attendance/FingerprintDevice.h"
#include "hr/attendance/FingerprintCapture.h"
#include "hr/attendance/SimulatedFingerprintDevice.h"
#include "hr/attendance/VendorFingerprintDevice.h"
#include "hr/ui/FingerprintForm.h"
#include "hr/ui/HrForms.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/FormRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The fake reader copied under the three libraries' names into a program folder's
// "Fingerprint/"; fake() reaches the steering calls of its ZAZAPIt copy.
class FingerprintReaderTest : public ::testing::Test {
protected:
    // The settings name the program folder, not the "Fingerprint" folder below it. Every test has
    // its own temporary folder, so its library copy starts with fresh counters. withAll = false
    // leaves out eAlgDLL, while ZAZAPIt can still be loaded here to read those counters.
    FingerprintSettings install(bool withAll = true) {
        const QString folder = dir.path() + QStringLiteral("/Fingerprint");
        QDir().mkpath(folder);
        for (const char* name : {"ZAZAPIt.so", "ARTH_DLL.so", "eAlgDLL.so"}) {
            if (!withAll && QLatin1String(name) == QLatin1String("eAlgDLL.so"))
                continue;
            // QFile::copy does not overwrite an existing file, so a second install() within one
            // test would fail here.
            EXPECT_TRUE(QFile::copy(QStringLiteral(FAKE_FINGERPRINT_READER),
                                    folder + QStringLiteral("/") + QLatin1String(name)));
        }
        // Bound here first, so the steering below reaches the copy the reader uses.
        handle = dlopen((folder + QStringLiteral("/ZAZAPIt.so")).toLocal8Bit().constData(),
                        RTLD_NOW | RTLD_LOCAL);
        FingerprintSettings s;
        s.folder = dir.path();
        s.password = FingerprintSettings::factoryPassword();
        return s;
    }
    // dlsym() knows no types, so Fn has to match the exported signature exactly. Null comes back
    // when the library did not load.
    template <typename Fn> Fn fake(const char* name) {
        return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
    }
    // Runs one capture, collecting its status lines.
    QString capture(const FingerprintSettings& s) {
        VendorFingerprintDevice device(s);
        FingerprintCapture c(device);
        c.status = [this](const FingerprintStatus& st) { lines.append(st); };
        // Without a pause, the hundreds of tries of a capture with no finger run through at once.
        c.pause = [] {};
        const QString t = c.run();
        // Closing before the return lets a test read the final close count, which is expected to
        // be 1 after a capture even when no open call succeeded.
        device.close();
        return t;
    }
    QStringList texts() const {
        QStringList t;
        for (const FingerprintStatus& s : lines)
            t << s.text;
        return t;
    }

    QTemporaryDir dir;
    // Held open so that the copy and its counters stay loaded after the device has let go of it.
    void* handle = nullptr;
    // Grows across the captures of one test, so a test that captures again clears it first to see
    // just the new texts.
    QList<FingerprintStatus> lines;
};

TEST_F(FingerprintReaderTest, NoReaderTriesEveryFormThenGivesUp) {
    const FingerprintSettings s = install();
    fake<void (*)(int)>("fake_set_present")(0);
    EXPECT_TRUE(capture(s).isEmpty());
    EXPECT_EQ(texts(), QStringList{"打开设备失败，请检查连接!"});
    EXPECT_EQ(lines.last().closeAfter, 2);
    auto arg = fake<int (*)(int, int)>("fake_open_argument");
    // 1 + 1 + 16 calls: one of type 0, one of type 2, then type 1 with the ports 1 to 16.
    ASSERT_EQ(fake<int (*)()>("fake_open_calls")(), 18);
    const int first[][5] = {{0, 0, 1, 2, 0}, {2, 0, 1, 2, 0}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(arg(i, k), first[i][k]) << i << "," << k;
    for (int n = 1; n <= 16; ++n) {
        // Calls 0 and 1 are the two checked above, so port n is call n + 1: port 1 is call 2, and
        // port 16 is call 17, the last.
        const int expected[5] = {1, n, 6, 2, 0};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(arg(n + 1, k), expected[k]) << n << "," << k;
    }
    // The reader is closed whenever the libraries are there.
    EXPECT_EQ(fake<int (*)()>("fake_closes")(), 1);
}

TEST_F(FingerprintReaderTest, AMissingLibraryIsRefusedBeforeAnyCall) {
    const FingerprintSettings s = install(false);
    EXPECT_TRUE(capture(s).isEmpty());
    EXPECT_EQ(texts(), QStringList{"打开接口失败!"});
    // ZAZAPIt itself is in place, so a count of zero shows that one absent library is enough to
    // stop the capture before the reader is touched.
    EXPECT_EQ(fake<int (*)()>("fake_open_calls")(), 0);
    EXPECT_EQ(fake<int (*)()>("fake_closes")(), 0);
}

TEST_F(FingerprintReaderTest, AWrongPasswordNoFingerAndNoFeaturesEachEndTheCapture) {
    FingerprintSettings s = install();
    const unsigned char password[4] = {1, 2, 3, 4};
    fake<void (*)(const unsigned char*)>("fake_set_password")(password);
    EXPECT_TRUE(capture(s).isEmpty());
    // No line asks for a finger, so the capture ended at the password step.
    EXPECT_EQ(texts(), (QStringList{"打开设备成功!", "较验密码失败!"}));

    s.password = QByteArray("\x01\x02\x03\x04", 4);
    lines.clear();
    fake<void (*)(int)>("fake_set_finger_after")(0);
    EXPECT_TRUE(capture(s).isEmpty());
    EXPECT_EQ(texts(),
              (QStringList{"打开设备成功!", "请将手指压在指纹仪上...", "生成指纹图出错!"}));
    // The first capture ended before taking an image, so these 301 tries belong to the second one
    // alone.
    EXPECT_EQ(fake<int (*)()>("fake_image_tries")(), 301);

    lines.clear();
    fake<void (*)(int)>("fake_set_finger_after")(310); // the 9th try of this capture
    fake<void (*)(int)>("fake_set_features_fail")(1);
    EXPECT_TRUE(capture(s).isEmpty());
    EXPECT_EQ(texts().last(), QStringLiteral("生成指纹特征码失败!"));
    // The fake's counter runs on across captures: 301 + 9 = 310. The finger was found, so the
    // failure comes from the features step and not from the image.
    EXPECT_EQ(fake<int (*)()>("fake_image_tries")(), 310);
}

TEST_F(FingerprintReaderTest, AGoodCaptureGivesTheFirst256FeatureBytesAndLeavesNoImage) {
    const FingerprintSettings s = install();
    // The bytes count down from 255 and start over after 256 of them: bytes 0 to 3 are FF FE FD
    // FC, bytes 254 and 255 are 01 00. The 44 bytes beyond must not reach the template.
    unsigned char features[300];
    for (int i = 0; i < 300; ++i)
        features[i] = static_cast<unsigned char>(255 - i % 256);
    fake<void (*)(const unsigned char*, int)>("fake_set_features")(features, 300);
    fake<void (*)(int)>("fake_set_finger_after")(3);
    const QString t = capture(s);
    ASSERT_EQ(t.size(), 512);
    EXPECT_TRUE(t.startsWith(QStringLiteral("FFFEFDFC")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("0100")));
    // fromHex() below accepts either case, so the upper case needs a check of its own.
    EXPECT_EQ(t, t.toUpper());
    EXPECT_EQ(QByteArray::fromHex(t.toLatin1()),
              QByteArray(reinterpret_cast<const char*>(features), 256));
    EXPECT_EQ(texts(),
              (QStringList{"打开设备成功!", "请将手指压在指纹仪上...", "采集指纹特征码完成!"}));
    EXPECT_EQ(lines.last().closeAfter, 2);
    EXPECT_EQ(fake<int (*)()>("fake_closes")(), 1);
    // The bitmap went to a private folder that is gone again, and nowhere else.
    const QString bitmap = QString::fromLocal8Bit(fake<const char* (*)()>("fake_bitmap_path")());
    // The fake writes a file at the path it records, so the absence checked below means that the
    // capture removed it.
    ASSERT_TRUE(bitmap.endsWith(QStringLiteral("/finger.bmp"))) << bitmap.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bitmap));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bitmap).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("finger.bmp"))));
    QDirIterator it(dir.path(), {QStringLiteral("*.bmp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

TEST_F(FingerprintReaderTest, TheDialogShowsTheStepsClosesAfterTwoSecondsAndClosesTheReader) {
    ScriptedPrompt prompt;
    const FingerprintSettings s = install();
    TFormFingerprint f(nullptr, QStringLiteral("1"), s);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("注册指纹信息"));
    EXPECT_EQ(TFormFingerprint(nullptr, QStringLiteral("2"), s).windowTitle(),
              QStringLiteral("验证指纹信息"));
    f.FormActivate();
    EXPECT_EQ(f.Template.size(), 512);
    // Each status text is followed by a line holding a single blank, hence the blank at the very
    // end.
    EXPECT_EQ(
        f.Memo1->toPlainText(),
        QStringLiteral("打开设备成功!\n \n请将手指压在指纹仪上...\n \n采集指纹特征码完成!\n "));
    EXPECT_TRUE(f.Timer1->isActive());
    // The last status asks for closing after 2 seconds; the timer counts in milliseconds.
    EXPECT_EQ(f.Timer1->interval(), 2000);
    // Read before the timer step, so the + 1 below counts just the close which that step makes.
    // Calling Timer1Timer() directly also saves the two seconds of waiting.
    const int closes = fake<int (*)()>("fake_closes")();
    f.Timer1Timer();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(fake<int (*)()>("fake_closes")(), closes + 1);
    EXPECT_EQ(f.Template.size(), 512);
}

TEST_F(FingerprintReaderTest, AnActivationDuringTheWaitStartsNoSecondCapture) {
    ScriptedPrompt prompt;
    const FingerprintSettings s = install();
    // With the finger there at the fifth try, the capture has to wait, which gives the posted
    // activation its chance to run inside the first one.
    fake<void (*)(int)>("fake_set_finger_after")(5);
    TFormFingerprint f(nullptr, QStringLiteral("1"), s);
    int activations = 0;
    // Runs from the wait's message processing.
    QTimer::singleShot(0, &f, [&] {
        ++activations;
        f.FormActivate();
    });
    f.FormActivate();
    // The nested activation did run, and the single open call below shows that it returned without
    // starting a capture.
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(fake<int (*)()>("fake_open_calls")(), 1);
    EXPECT_EQ(f.Template.size(), 512);
    // After the final status a new activation captures again.
    f.FormActivate();
    // The fake's try count has already reached 5, so this second capture finds the finger at its
    // first try.
    EXPECT_EQ(fake<int (*)()>("fake_open_calls")(), 2);
}

TEST(FingerprintSettingsTest, ThePasswordIsSealedAndDefaultsToTheFactoryValue) {
    TestFolder folder;
    SecretStore::forgetKey();
    EXPECT_EQ(CurrentFingerprintSettings().password, FingerprintSettings::factoryPassword());
    IniDefault->writeString(QStringLiteral("Fingerprint"), QStringLiteral("Password"),
                            SecretStore::encrypt(QStringLiteral("0A0B0C0D")));
    EXPECT_NE(IniDefault->readString(QStringLiteral("Fingerprint"), QStringLiteral("Password")),
              QStringLiteral("0A0B0C0D"));
    // Once opened, the stored text is read as hex with two digits a byte, so its eight digits give
    // four password bytes.
    EXPECT_EQ(CurrentFingerprintSettings().password, QByteArray("\x0a\x0b\x0c\x0d", 4));
    // A value that does not open fails the password step rather than using another value.
    IniDefault->writeString(QStringLiteral("Fingerprint"), QStringLiteral("Password"),
                            QStringLiteral("$sb1$damaged"));
    EXPECT_TRUE(CurrentFingerprintSettings().password.isEmpty());
    SecretStore::forgetKey();
}

TEST(FingerprintExchangeTest, TheStaffFormsReadTakesTheDialogsTemplateForDeviceOne) {
    TestFolder folder;
    ScriptedPrompt prompt;
    folder.setIni(QStringLiteral("Public"), QStringLiteral("Fingerprint"),
                  QStringLiteral("设备(1)"));
    folder.setIni(QStringLiteral("Fingerprint"), QStringLiteral("Model"), QStringLiteral("SIM"));
    RegisterAttendanceForms();
    SimulatedFingerprintDevice::placeFinger(QByteArray(256, '\x7f'));
    // The answer activates the dialog by hand, which makes the capture, and returns 1, the value
    // of QDialog::Accepted. On 0 there would be no accepted template to hand over.
    prompt.answerModal([](QDialog* d) {
        auto* f = qobject_cast<TFormFingerprint*>(d);
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("注册指纹信息"));
        f->FormActivate();
        return 1;
    });
    EXPECT_EQ(ReadFingerprint(), QStringLiteral("7F").repeated(256));
    // The dialog hook and the form registry are shared by the whole test program, so both entries
    // are taken out again for the tests that follow.
    FingerprintExchange::setDialogCapture({});
    FormRegistry::instance().unregister(QStringLiteral("FZ_KQ"));
}

TEST(FingerprintSimulated, TheSimulatedReaderGivesItsFingerOrNone) {
    SimulatedFingerprintDevice device;
    FingerprintCapture c(device);
    c.pause = [] {};
    // The finger is static state, so it reaches the device although that was made before the
    // finger was placed.
    SimulatedFingerprintDevice::placeFinger(QByteArray(256, '\x5a'));
    EXPECT_EQ(c.run(), QStringLiteral("5A").repeated(256));
    SimulatedFingerprintDevice::liftFinger();
    QStringList texts;
    c.status = [&](const FingerprintStatus& s) { texts << s.text; };
    EXPECT_TRUE(c.run().isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral("生成指纹图出错!"));
    SimulatedFingerprintDevice::placeFinger(QByteArray(256, '\x01'));
    FingerprintSettings s;
    s.model = QStringLiteral("SIM");
    EXPECT_TRUE(dynamic_cast<SimulatedFingerprintDevice*>(FingerprintDevice::create(s).get()));
}

} // namespace
