/*
 * Drives the settings dialog of a workstation and follows its values to the ini file and into the
 * global options. BitBtn1Click checks the shown values and writes them, and closing the dialog
 * with reject loads the options again from what was saved. BitBtn_TestClick puts the shown drawer
 * values in force without saving, so the same reload undoes them. For that test a pseudo-terminal
 * stands in for the serial port and records both the bytes and the line speed.
 */
#include "posapp/ui/SetupPosCSForm.h"
#include "posapp/PosSettings.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <set>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// An entry of the command list, number and colon included. The part after the colon stands for
// five bytes: Chr(27) is 1b, 'p' is 70, and the last three are 00, 05 and ff, so the tests expect
// 1b700005ff.
const QString kCommand3 = QStringLiteral("03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)");

// A serial line whose far end reads nothing for a while: its buffer is filled first, so whatever
// is sent waits on the open line, at the speed it was opened with, until reading starts.
class StalledLine {
public:
    // Any failure to get a terminal leaves filled_ at 0, which isValid reports as false.
    StalledLine() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        path_ = QString::fromLocal8Bit(ptsname(master_));
        // Non-blocking, because the filling below ends when a write is refused. A blocking
        // descriptor would hang there once the buffer is full.
        near_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        tcgetattr(near_, &t);
        // Raw mode passes bytes such as 1b, 00 and ff through unchanged, with no echo and no
        // line-end translation that would upset the byte count.
        cfmakeraw(&t);
        // A starting speed that no test asks for. When saw(B4800) is true, the speed must have
        // been changed by the sender.
        cfsetspeed(&t, B1200);
        tcsetattr(near_, TCSANOW, &t);
        const QByteArray block(256, 'x');
        ssize_t n = 0;
        // Counts the bytes really accepted, since a write may take less than the whole block. The
        // sum later marks where the sender's own bytes begin.
        while ((n = ::write(near_, block.constData(), block.size())) > 0)
            filled_ += n;
    }
    ~StalledLine() {
        // The thread uses both descriptors and must end before they are closed. Destroying a
        // std::thread that is still joinable would also terminate the program.
        if (reader_.joinable())
            reader_.join();
        for (int fd : {near_, master_})
            if (fd >= 0)
                ::close(fd);
    }
    bool isValid() const { return filled_ > 0; }
    const QString& path() const { return path_; }
    // After waitMs, reads everything at the far end; the speeds the line had meanwhile are kept.
    void startReading(int waitMs) {
        // The thread alone writes speeds_ and received_, and the other methods read them only
        // after joining it. That order replaces a lock, so a new reader of these fields must join
        // first too.
        reader_ = std::thread([this, waitMs] {
            QElapsedTimer clock;
            clock.start();
            // The speed belongs to the terminal and not to one descriptor, so a change made
            // through the sender's own descriptor is visible through near_.
            auto sample = [this] {
                termios t{};
                if (tcgetattr(near_, &t) == 0)
                    speeds_.insert(cfgetospeed(&t));
            };
            // Runs without a pause so that a speed set only for a moment is still noticed.
            while (clock.elapsed() < waitMs)
                sample();
            // Reading ends when five bytes beyond the filling have arrived, the length of the
            // expected command, or three seconds after the wait. With a wait of 1500 ms the thread
            // gives up at 4500 ms.
            char buffer[4096];
            // Sampled on while the sent bytes drain: on a loaded machine the sender may open
            // the line only after the wait.
            while (clock.elapsed() < waitMs + 3000 && received_.size() < filled_ + 5) {
                sample();
                pollfd p{master_, POLLIN, 0};
                // Waits at most 50 ms, so that a silent line cannot keep the loop from sampling
                // again and checking the clock.
                if (poll(&p, 1, 50) > 0) {
                    const ssize_t n = ::read(master_, buffer, sizeof buffer);
                    if (n > 0)
                        received_.append(buffer, int(n));
                }
            }
        });
    }
    // The bytes sent after the filling, once reading is over.
    QByteArray sent() {
        if (reader_.joinable())
            reader_.join();
        // The line keeps its order, so the first filled_ bytes are the filling and the rest is the
        // sender's.
        return received_.mid(int(filled_));
    }
    // Joins the reader as sent() does, so the two can be called in either order. The second call
    // finds nothing left to join.
    bool saw(speed_t speed) {
        if (reader_.joinable())
            reader_.join();
        return speeds_.count(speed) > 0;
    }

private:
    int master_ = -1;
    int near_ = -1;
    QString path_;
    qint64 filled_ = 0;
    QByteArray received_;
    std::set<speed_t> speeds_;
    std::thread reader_;
};

class SetupPosCSFormTest : public CashierTest {
protected:
    QString ini(const char* section, const char* key) {
        return IniDefault->readString(QLatin1String(section), QLatin1String(key), "<none>");
    }
    // An executable script in the program folder.
    QString script(const QString& name, bool executable) {
        // Without the owner's execute bit the file exists but cannot be run, which is a refusal of
        // its own in the dialog.
        const QString path = set->folder().file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        f.setPermissions(p);
        return path;
    }
};

TEST_P(SetupPosCSFormTest, AWorkstationWithoutSettingsShowsTheDefaults) {
    TFormSetupPosCS f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("参数配置"));
    for (QComboBox* box :
         {f.ComboBox_srf, f.DBLookupComboboxEh_JSFS, f.ComboBox_QX_FS, f.ComboBox_QX_KZF,
          f.ComboBox_GX_XH, f.ComboBox_GX_DK, f.ComboBox_Card_XH, f.ComboBox_Card_DK})
        EXPECT_EQ(box->currentText(), QString()) << box->objectName().toStdString();
    EXPECT_EQ(f.ComboBox_QX_BTL->currentText(), "9600");
    EXPECT_TRUE(f.CheckBox1->isChecked());
    for (QCheckBox* box : {f.CheckBox2, f.CheckBox3, f.CheckBox4, f.CheckBox5})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    // The lengths pin the lists themselves, because saving refuses a value outside its list.
    EXPECT_EQ(f.ComboBox_QX_FS->count(), 14);
    EXPECT_EQ(f.ComboBox_QX_KZF->count(), 7);
    EXPECT_EQ(f.ComboBox_Card_DK->itemText(8), "USB");
    // The settlement methods by code, the name shown beside.
    EXPECT_EQ(f.DBLookupComboboxEh_JSFS->count(), 2);
    f.DBLookupComboboxEh_JSFS->setCurrentText("02");
    EXPECT_EQ(f.st_jsfsmc->text(), QStringLiteral("刷卡"));
}

TEST_P(SetupPosCSFormTest, EnterMovesToTheNextFieldAndEscCloses) {
    TFormSetupPosCS f;
    f.show();
    f.activateWindow();
    // Until the window is active, QApplication::focusWidget() may be null and the key clicks would
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.ComboBox_srf->setFocus();
    // The key goes to whatever holds the focus, so the same call serves before and after the move.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.DBLookupComboboxEh_JSFS);
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(prompt.count(), 0);
}

TEST_P(SetupPosCSFormTest, SavingWritesTheShownValuesAndTheCommandText) {
    {
        TFormSetupPosCS f;
        f.ComboBox_QX_FS->setCurrentText("COM2");
        f.ComboBox_QX_BTL->setCurrentText("4800");
        f.ComboBox_QX_KZF->setCurrentText(kCommand3);
        f.ComboBox_GX_XH->setCurrentText(QStringLiteral("无顾显"));
        f.ComboBox_Card_XH->setCurrentText("YLE4442");
        f.ComboBox_Card_DK->setCurrentText("USB");
        f.DBLookupComboboxEh_JSFS->setCurrentText("01");
        f.CheckBox1->setChecked(false);
        f.CheckBox4->setChecked(true);
        f.BitBtn1Click();
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_TRUE(f.isVisible() || !f.result()); // the dialog stays open
        // Closing is part of the test: the checks of DrawerCommand and the other globals below
        // depend on the reload it starts.
        f.reject();
    }
    EXPECT_EQ(ini("Public", "QXSTR"), kCommand3);
    EXPECT_EQ(ini("Public", "QXFS"), "COM2");
    EXPECT_EQ(ini("Public", "QXBTL"), "4800");
    EXPECT_EQ(ini("Public", "JSFS"), "01");
    EXPECT_EQ(ini("Public", "GXType"), QStringLiteral("无顾显"));
    EXPECT_EQ(ini("Public", "CardPort"), "USB");
    EXPECT_EQ(ini("Public", "SRF"), "");
    // Each default is the opposite of the expected value, so a key that was never written fails
    // the check.
    EXPECT_FALSE(IniDefault->readBool("POS", "DH", true));
    EXPECT_TRUE(IniDefault->readBool("POS", "LJ", false));
    // Closing reloads the options: the saved values are in force, "无顾显" as no display.
    EXPECT_EQ(DrawerCommand, kCommand3);
    EXPECT_EQ(TFormDM::CashDrawerPulse(DrawerCommand).toHex(), QByteArray("1b700005ff"));
    EXPECT_EQ(CustomerDisplayType, QString());
    EXPECT_EQ(DefaultSettlementMethod, "01");
}

TEST_P(SetupPosCSFormTest, ValuesOutsideTheirListsAndBadProgramsAreRefused) {
    const QString runnable = script("drawer.sh", true);
    const QString plain = script("notes.sh", false);
    // With a COM port the command must come from the list. With "指令" it is a program line: the
    // first word must be a file that can be run or a name found on the path, and the messages name
    // that word without its arguments. Quotes around the program are allowed, as the seventh case
    // shows.
    const struct {
        const char* port;
        QString command;
        QString message; // empty: saved
    } cases[] = {
        {"COM9", kCommand3, QStringLiteral("[弹出方式(端口)]的值[COM9]不在可选范围内！")},
        {"COM1", QStringLiteral("99:chr(27)"),
         QStringLiteral("[控 制 符(指令)]的值[99:chr(27)]不在可选范围内！")},
        {"指令", QString(), QStringLiteral("请先填写[控 制 符(指令)]！")},
        {"指令", QStringLiteral("/no/such/opener --pulse"),
         QStringLiteral("钱箱指令的程序[/no/such/opener]不存在！")},
        {"指令", plain + " 1", QStringLiteral("钱箱指令的程序[") + plain + "]不能执行！"},
        {"指令", QStringLiteral("no-such-opener-on-path"),
         QStringLiteral("钱箱指令的程序[no-such-opener-on-path]不存在！")},
        {"指令", "\"" + runnable + "\" --pulse 2", QString()},
        {"指令", QStringLiteral("sh -c true"), QString()},
    };
    // An ASSERT in here leaves only the lambda, so the remaining cases still run. The prompts are
    // cleared first so that the count covers this one click.
    auto save = [&](TFormSetupPosCS& f, const QString& message, const QString& command) {
        prompt.clear();
        f.BitBtn1Click();
        ASSERT_EQ(prompt.count(), 1) << message.toStdString();
        if (message.isEmpty()) {
            EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
            EXPECT_EQ(ini("Public", "QXSTR"), command);
        } else {
            EXPECT_EQ(prompt.last().text, message);
            EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
            // Port and command are checked before the first write. Otherwise a bad command would
            // leave the port already saved.
            EXPECT_EQ(ini("Public", "QXFS"), "<none>"); // nothing written
        }
    };
    for (const auto& c : cases) {
        // Emptied for each case, since a value saved by an earlier one would hide whether this one
        // wrote anything.
        IniDefault->eraseSection("Public");
        TFormSetupPosCS f;
        f.ComboBox_QX_FS->setCurrentText(QString::fromUtf8(c.port));
        f.ComboBox_QX_KZF->setCurrentText(c.command);
        save(f, c.message, c.command);
        f.reject();
    }
    // Every other setting against its own list.
    const struct {
        // A pointer to member, because every case builds a new dialog and the table cannot hold
        // its widgets in advance.
        QComboBox* TFormSetupPosCS::*box;
        const char* value;
        const char* label;
    } others[] = {
        {&TFormSetupPosCS::ComboBox_srf, "no-such-input", "汉字输入法"},
        {&TFormSetupPosCS::DBLookupComboboxEh_JSFS, "09", "结算方式"},
        {&TFormSetupPosCS::ComboBox_QX_BTL, "2400", "波特率"},
        {&TFormSetupPosCS::ComboBox_GX_XH, "HK-VC111", "顾显型号"},
        {&TFormSetupPosCS::ComboBox_GX_DK, "COM9", "顾显端口"},
        {&TFormSetupPosCS::ComboBox_Card_XH, "HCE301", "读写器型号"},
        {&TFormSetupPosCS::ComboBox_Card_DK, "USB1", "读写器端口"},
    };
    for (const auto& o : others) {
        IniDefault->eraseSection("Public");
        TFormSetupPosCS f;
        (f.*o.box)->setCurrentText(QLatin1String(o.value));
        // The row for the baud rate, for example, expects "[波特率]的值[2400]不在可选范围内！". The command
        // stays empty because it is compared only after a successful save.
        save(f,
             QLatin1Char('[') + QString::fromUtf8(o.label) + QStringLiteral("]的值[") +
                 QLatin1String(o.value) + QStringLiteral("]不在可选范围内！"),
             QString());
        f.reject();
    }
}

TEST_P(SetupPosCSFormTest, TheDrawerTestSendsTheShownCommandAtTheShownBaud) {
    StalledLine line;
    ASSERT_TRUE(line.isValid());
    // The Ports section maps a port name to a device path, so COM2 leads to the pseudo-terminal.
    set->folder().setIni("Ports", "COM2", line.path());
    // The saved drawer differs from the tried one in port and command, so the checks after closing
    // can tell which of the two is in force.
    set->setOption("QXFS", "COM5");
    set->setOption("QXSTR", "01:chr(27)+'p'+chr(7)");
    {
        TFormSetupPosCS f;
        EXPECT_EQ(f.ComboBox_QX_FS->currentText(), "COM5");
        f.ComboBox_QX_FS->setCurrentText("COM2");
        f.ComboBox_QX_BTL->setCurrentText("4800");
        f.ComboBox_QX_KZF->setCurrentText(kCommand3);
        // Long enough for the sender to open the line and set its speed while the line is
        // still stalled, on a loaded machine too.
        line.startReading(1500);
        f.BitBtn_TestClick();
        EXPECT_EQ(prompt.count(), 0) << prompt.texts().join("|").toStdString();
        EXPECT_EQ(line.sent().toHex(), QByteArray("1b700005ff"));
        EXPECT_TRUE(line.saw(B4800));
        // While the dialog is open the tried port is the one in force. Closing it brings COM5
        // back.
        EXPECT_EQ(DrawerPort, "COM2");
        f.reject();
    }
    // Only tried, never saved: the saved drawer is back.
    EXPECT_EQ(DrawerPort, "COM5");
    EXPECT_EQ(DrawerCommand, "01:chr(27)+'p'+chr(7)");
    EXPECT_EQ(ini("Public", "QXBTL"), "<none>");
}

FRONTDESK_ENGINES(SetupPosCSFormTest);

} // namespace
