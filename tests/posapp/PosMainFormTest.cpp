/*
 * Checks the front desk main window from login display to exit: its panels, rights, digit keys,
 * child windows, reconnecting and closing. Account set, rights, date and ini values are globals
 * that the tests set before constructing the window, since it reads several of them while it is
 * being built. Keys and clicks then start a function, and handlers queued beforehand with
 * prompt.answerModal play the clerk in the windows that open. Results are read from the prompt's
 * record, the panels, the GG_LOG table and the ini file.
 */
#include "posapp/ui/PosMainForm.h"
#include "posapp/PosSession.h"
#include "shell/business/LunarCalendar.h"
#include "shell/ui/ChangeZTForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LockScreenForm.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class PosMainFormTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests compare exact numbers of log entries, so nothing from the base setup may
        // remain.
        exec("delete from GG_LOG");
        AccountSetName = QStringLiteral("测试帐套");
        ComputerName = QStringLiteral("POS-01");
        AccountSetType = 1;
        // Grants the full set of rights used here; tests of a refusal narrow it afterwards.
        RightsMenu = "'QT_XS','QT_JB','QT_XSMX','QT_HYGL','QT_XGMM','QT_SCXZ','QT_CSPZ'";
    }
    // Registered creators can capture a test's local variables by reference, so they are dropped
    // here even when a failed assertion ended the test early.
    void TearDown() override {
        BillWindows::clear();
        FormRegistry::instance().clear();
        CashierTest::TearDown();
    }
    // The birthday is stored as the text given, which lets a test mix solar dates with dashes and
    // lunar ones without.
    void member(const QString& code, const QString& birthday) {
        exec("insert into BM_WLDW(BM,MC,DWLX,LB,SR,QY_FLAG) values(?,?,3,'301',?,'T')",
             {code, code, birthday});
    }
    void setDays(const QString& days) {
        set->folder().setIni("Public", "Birthdy_Alert_Days", days);
    }
    int logCount(const QString& text) {
        return scalar("select count(*) from GG_LOG where CONTENT=?", {text}).toInt();
    }
    QString ini(const char* section, const char* key) {
        return IniDefault->readString(QLatin1String(section), QLatin1String(key));
    }
};

TEST_P(PosMainFormTest, BirthdayNoticeLooksAheadByTheConfiguredDays) {
    ServerDate = QDate(2024, 5, 3);
    const QDate ahead(2024, 5, 6);
    // A lunar birthday is a year followed by the last four characters of the converted date, so B
    // falls on the same day as A, and D on the same day as C, by the other calendar.
    const QString lunarAhead = SolarToLunar(ahead).right(4);
    const QString lunarToday = SolarToLunar(ServerDate).right(4);
    member("A", "1990-05-06");
    member("B", "1985" + lunarAhead);
    member("C", "1990-05-03");
    member("D", "1970" + lunarToday);
    member("F", "1991-05-06");
    exec("update BM_WLDW set DWLX=1 where BM='F'"); // a supplier's birthday is not counted

    // Three days after 2024-05-03 is 2024-05-06, the day of A and B. C and D fall on the 3rd
    // itself, so a count of 2 and not 4 shows that the notice covers that single day, not the span
    // up to it.
    setDays("3");
    {
        TFormPosMain f;
        EXPECT_EQ(f.Panels[3]->text(), QStringLiteral("[3]天后将有[2]位会员过生日"));
    }
    // A missing, empty or non-numeric setting counts as zero days and gets the wording for today.
    // A negative one is used as it stands: -3 leads back to 2024-04-30, when nobody here has a
    // birthday.
    const struct {
        const char* days;
        const char* notice;
    } todayForms[] = {{nullptr, "今天共有[2]位过生日的会员"},
                      {"", "今天共有[2]位过生日的会员"},
                      {"abc", "今天共有[2]位过生日的会员"},
                      {"-3", "[-3]天后将有[0]位会员过生日"}};
    for (const auto& c : todayForms) {
        // The key has to be deleted for the first case, or the 3 written above would still apply.
        if (c.days)
            setDays(QLatin1String(c.days));
        else
            IniDefault->deleteKey("Public", "Birthdy_Alert_Days");
        TFormPosMain f;
        EXPECT_EQ(f.Panels[3]->text(), QString::fromUtf8(c.notice)) << (c.days ? c.days : "none");
    }
}

TEST_P(PosMainFormTest, CreationShowsTheLoginAndLogsTheEntry) {
    ProductTitle = QStringLiteral("明镜眼镜连锁管理系统");
    VendorName = QStringLiteral("明镜软件工作室");
    VendorPhone = QStringLiteral("025-83000002");
    TFormPosMain f;
    EXPECT_EQ(f.windowTitle(),
              QStringLiteral("明镜眼镜连锁管理系统-前台销售 ") + TFormDM::SoftVersion());
    EXPECT_EQ(f.size(), QSize(592, 366));
    EXPECT_EQ(f.lbCorp->text(), QStringLiteral("版权：明镜软件工作室"));
    EXPECT_EQ(f.lbTele->text(), QStringLiteral("电话：025-83000002"));
    EXPECT_EQ(f.Panels[0]->text(), QStringLiteral("测试帐套"));
    EXPECT_EQ(f.Panels[1]->text(), QStringLiteral("王芳"));
    EXPECT_EQ(f.Panels[2]->text(), QStringLiteral("POS-01"));
    EXPECT_EQ(logCount(QStringLiteral("进入系统(前台)")), 1);
    // The query has no condition: it relies on SetUp having emptied the log, so that the entry
    // just written is the row read.
    EXPECT_EQ(scalar("select BM from GG_LOG").toString(), "001");
    EXPECT_EQ(prompt.count(), 0);
}

TEST_P(PosMainFormTest, RightsNeedTheQuotedCodeExceptForTheAdministrator) {
    // A code counts only with its quotes around it: 'QT_XSMX' contains QT_XS but not 'QT_XS', so
    // the longer code does not grant the shorter one. The administrator's login passes with no
    // rights at all, in either spelling of its case.
    const struct {
        const char* login;
        const char* rights;
        const char* code;
        bool allowed;
    } cases[] = {
        {"Admin", "", "QT_SCXZ", true},
        {"ADMIN", "", "QT_XS", true},
        {"wf", "'QT_XSMX'", "QT_XS", false}, // a part of another code
        {"wf", "'QT_XS'", "QT_XS", true},
        {"wf", "QT_XS", "QT_XS", false}, // without its quotes
        {"wf", "'QT_XS','QT_JB'", "QT_JB", true},
        {"wf", "", "QT_CSPZ", false},
    };
    for (const auto& c : cases) {
        LoginName = QLatin1String(c.login);
        RightsMenu = QLatin1String(c.rights);
        prompt.clear();
        TFormPosMain f;
        // Cleared again after construction, so that the count below covers the rights check alone.
        prompt.clear();
        // The result is true when access is denied, the reverse of the table's allowed column.
        EXPECT_EQ(f.DenyFrontDeskRight(QLatin1String(c.code), QStringLiteral("验光制镜")),
                  !c.allowed)
            << c.login << " " << c.rights << " " << c.code;
        if (!c.allowed) {
            ASSERT_EQ(prompt.count(), 1);
            EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
            EXPECT_EQ(prompt.last().text,
                      QStringLiteral("对不起，您没有[验光制镜]权！\n\n"
                                     "请在[系统维护->权限设置->菜单->前台]中设置！"));
        } else {
            EXPECT_EQ(prompt.count(), 0);
        }
    }
}

TEST_P(PosMainFormTest, UploadIsRefusedOnTheHeadOfficeSetAfterTheRightsCheck) {
    const QString headOffice = QStringLiteral("您当前使用的是[总店帐套],禁止使用[上传下载]功能！");
    TFormPosMain f;
    f.show();
    // Type 0 is the head office set. The rights from SetUp still include QT_SCXZ, so the refusal
    // comes from the second check.
    AccountSetType = 0;
    prompt.clear();
    QTest::keyClick(&f, Qt::Key_6, Qt::KeypadModifier);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, headOffice);
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));

    // Now both checks would refuse, as the set is still the head office's. The single message is
    // the one about rights, which proves that they are checked first.
    RightsMenu = "'QT_XS'";
    prompt.clear();
    QTest::keyClick(&f, Qt::Key_6, Qt::KeypadModifier);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("对不起，您没有[上传下载]权！")));

    // A store's set passes both and reaches the exchange, not built into this program yet.
    RightsMenu = "'QT_SCXZ'";
    AccountSetType = 1;
    prompt.clear();
    // The key goes to a button instead of the window: the digits have to work wherever the focus
    // is.
    QTest::keyClick(f.BitBtn1, Qt::Key_6);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("本版本中还没有[上传下载]窗口！"));
    EXPECT_TRUE(f.isVisible());
}

TEST_P(PosMainFormTest, DigitKeysRunTheirFunctionsAndNineNothing) {
    int runs = 0;
    FormRegistry::instance().registerModal("FZ_YGZJ", [&](QWidget* owner) {
        ++runs;
        auto* d = new QDialog(owner);
        d->setWindowTitle(QStringLiteral("验光制镜"));
        return d;
    });
    TFormPosMain f;
    f.show();
    prompt.clear();
    bool maximised = false;
    // Only the first opening has a handler, which looks at the window state; the three later ones
    // are just counted.
    prompt.answerModal([&](QDialog* d) {
        maximised = d->windowState().testFlag(Qt::WindowMaximized);
        return 0;
    });
    QTest::keyClick(&f, Qt::Key_1);
    EXPECT_TRUE(maximised);
    QTest::keyClick(&f, Qt::Key_1, Qt::KeypadModifier | Qt::ControlModifier);
    // Shift+1 of the main row arrives as "!", the keypad's Shift+1 as End; their key codes
    // still say 1.
    for (auto [key, code] : {std::pair{Qt::Key_Exclam, 10u}, std::pair{Qt::Key_End, 87u}}) {
        // Built by hand because the digit is carried only by the native scan code, the argument
        // after the modifiers, while key() says "!" or End.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier, code, 0, 0);
        QApplication::sendEvent(&f, &press);
    }
    // One plain press, one on the keypad with Ctrl held and the two shifted events make four.
    EXPECT_EQ(runs, 4);
    ASSERT_EQ(prompt.count(), 4);
    EXPECT_EQ(prompt.last().kind, "modal");
    EXPECT_EQ(prompt.last().caption, QStringLiteral("验光制镜"));

    prompt.clear();
    QTest::keyClick(&f, Qt::Key_9);
    EXPECT_EQ(prompt.count(), 0);
    QTest::keyClick(&f, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, "modal");
    EXPECT_EQ(prompt.last().caption, QStringLiteral("屏幕锁定"));

    // Without a registered job list the clerk is told so.
    FormRegistry::instance().unregister("FZ_YGZJ");
    prompt.clear();
    f.BitBtn1->click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("本版本中还没有[验光制镜]窗口！"));
}

TEST_P(PosMainFormTest, ThreeOpensTheDetailMenuAtTheMousePointer) {
    TFormPosMain f;
    f.show();
    QCursor::setPos(QPoint(40, 60));
    // The position is read back because not every platform honours setPos.
    const QPoint pointer = QCursor::pos();
    QTest::keyClick(&f, Qt::Key_3);
    ASSERT_TRUE(f.PopupMenu1->isVisible());
    EXPECT_EQ(f.PopupMenu1->pos(), pointer);
    // Guards the comparison above: with the pointer on the button's corner, a menu opened at the
    // button would pass too.
    EXPECT_NE(f.PopupMenu1->pos(), f.BitBtn3->mapToGlobal(QPoint(0, 0)));
    f.PopupMenu1->hide();
    EXPECT_EQ(f.MXB_DJ->text(), QStringLiteral("单据明细表(&D)"));
    EXPECT_EQ(f.MXB_SP->text(), QStringLiteral("商品明细表(&S)"));
    prompt.clear();
    for (QAction* item : {f.MXB_DJ, f.MXB_SP}) {
        bool maximised = false;
        prompt.answerModal([&](QDialog* d) {
            maximised = d->windowState().testFlag(Qt::WindowMaximized);
            return 0;
        });
        item->trigger();
        EXPECT_TRUE(maximised) << item->text().toStdString();
    }
    ASSERT_EQ(prompt.count(), 2);
    EXPECT_EQ(prompt.last().kind, "modal");
}

TEST_P(PosMainFormTest, HandoverShowsTheCashierOnlyWhenConfirmed) {
    TFormPosMain f;
    prompt.answerModal([](QDialog*) { return int(QDialog::Rejected); });
    f.BitBtn2Click();
    EXPECT_EQ(f.Panels[0]->text(), QStringLiteral("测试帐套"));
    // Plays a confirmed handover: the user code changes while the window is open, and only the
    // accepted result makes panel 0 show it in place of the account set.
    prompt.answerModal([](QDialog*) {
        UserCode = "002";
        return int(QDialog::Accepted);
    });
    f.BitBtn2Click();
    EXPECT_EQ(f.Panels[0]->text(), QStringLiteral("收银员：002"));
}

// Reconnecting: leaving at once changes nothing, a failed attempt ends the program, a new login
// reloads the options and shows the login again.
TEST_P(PosMainFormTest, ReconnectOutcomeDecidesWhatFollows) {
    // Queues the clerk's behaviour for the next modal window, so it has to be called before the
    // key or click that opens it. A null login leaves the window untouched and returns 0, which
    // stands for leaving at once.
    auto reconnect = [this](const char* login, const char* password) {
        prompt.answerModal([login, password](QDialog* d) {
            auto* z = qobject_cast<TFormChangeZT*>(d);
            if (!z || !login)
                return 0;
            z->edLoginName->setText(QLatin1String(login));
            z->edPassword->setText(QLatin1String(password));
            z->btLoginClick();
            return z->result();
        });
    };
    TFormPosMain f;
    f.show();
    reconnect(nullptr, nullptr);
    QTest::keyClick(&f, Qt::Key_7);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(logCount(QStringLiteral("进入系统(前台)")), 1);

    // An outdated name is put on the panel first, so that the new operator's name below can only
    // come from a refresh after the login.
    OperatorName = QStringLiteral("旧班");
    f.ShowLoginInfo();
    reconnect("lq", "2");
    f.BitBtn7Click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Panels[1]->text(), QStringLiteral("李强"));
    // Construction wrote the first entry, so the successful reconnect accounts for two more.
    EXPECT_EQ(logCount(QStringLiteral("进入系统(前台)")), 3);

    reconnect("lq", "wrong");
    f.BitBtn7Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(logCount(QStringLiteral("退出系统(前台)")), 1);
}

TEST_P(PosMainFormTest, EveryWayOfClosingLogsTheExitAndWritesTheUpdateKeys) {
    enum Way { Escape, ExitButton, ZeroKey, CloseBox };
    for (Way way : {Escape, ExitButton, ZeroKey, CloseBox}) {
        exec("delete from GG_LOG");
        // Update1 starts empty and Update2 has only a path. After closing, both must hold the
        // server address, and Update1 must have taken over the path of Update2.
        IniDefault->eraseSection("Update1");
        IniDefault->writeString("Update2", "Path", "/opt/optical/update");
        {
            TFormPosMain f;
            f.show();
            switch (way) {
            case Escape:
                QTest::keyClick(&f, Qt::Key_Escape);
                break;
            case ExitButton:
                f.BitBtn0->click();
                break;
            case ZeroKey:
                QTest::keyClick(f.BitBtn4, Qt::Key_0);
                break;
            case CloseBox:
                f.close();
                break;
            }
            EXPECT_FALSE(f.isVisible()) << way;
            // The window is already closed here; the exit must still be logged exactly once.
            f.reject(); // a second close writes nothing more
        }
        EXPECT_EQ(logCount(QStringLiteral("退出系统(前台)")), 1) << way;
        EXPECT_EQ(ini("Update1", "URL"), PosSession::updateServerAddress()) << way;
        EXPECT_EQ(ini("Update2", "URL"), PosSession::updateServerAddress()) << way;
        EXPECT_EQ(ini("Update1", "Path"), "/opt/optical/update") << way;
    }
    // With an empty address the URL comparisons in the loop could pass although no key had been
    // written.
    EXPECT_FALSE(PosSession::updateServerAddress().isEmpty());
    // No updater program is carried here: nothing is written out next to the program.
    EXPECT_FALSE(QFileInfo::exists(set->folder().file("Vernup.exe")));
}

TEST_P(PosMainFormTest, TheFrontDeskLoginCarriesItsCaption) {
    ProductTitle = QStringLiteral("慧视眼镜管理系统");
    // Created without a parent, so the unique_ptr is the sole owner. The product title is set
    // beforehand because the caption is made from it.
    std::unique_ptr<TFormLogin> login(TFormLogin::CreateForFrontDesk(nullptr));
    EXPECT_EQ(login->windowTitle(),
              QStringLiteral("慧视眼镜管理系统-前台销售 ") + TFormDM::SoftVersion());
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so a new
// fixture of this kind needs such a line too.
FRONTDESK_ENGINES(PosMainFormTest);

} // namespace
