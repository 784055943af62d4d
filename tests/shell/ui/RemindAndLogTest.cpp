/*
 * Runs the reminder counts, the reminder window, the announcement window and the system log window
 * against an account database, each test once on SQLite and once on PostgreSQL. The helpers bill,
 * partner and log insert raw rows, which the counters or a form then read back. A form built by
 * hand needs FormCreate after its constructor, as that loads the settings and starting values.
 * Tests also steer the code through globals such as ServerDate, LoginName, RightsDept and
 * IniDefault, and those that register windows take them out of the shared registry again.
 */
#include "shell/business/LunarCalendar.h"
#include "shell/business/ReminderCounts.h"
#include "shell/business/SystemLogQuery.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MsgForm.h"
#include "shell/ui/RemindForm.h"
#include "shell/ui/SystemLogForm.h"
#include "shell/ui/ToolForms.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A fixed day keeps the counts independent of the clock. As the last of April it also makes the
// day after fall into another month.
const QDate kToday(2027, 4, 30);

class RemindAndLog : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Comes before the account set is built, because building it for PostgreSQL already needs
        // the server.
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    Connection& db() { return set->db(); }

    // An audited bill unless sh says otherwise; null dates and texts where none is given.
    void bill(const QString& id, const QString& dept, const QVariant& hfzq, const QVariant& hfqz,
              const QVariant& hfqk, const QVariant& fccs = {}, const QVariant& fcqz = {},
              double wjs = 0, const QDate& rq = kToday, const QString& sh = QStringLiteral("T")) {
        // The values follow the column list, not the order of the arguments. In the tests below
        // HFZQ, HFQZ and HFQK drive the return visits, FCCS and FCQZ the re-checks, WJS is the
        // open amount, and SH is T for an audited bill.
        db().exec(QStringLiteral("insert into XSD_ZB(ID,RQ,BMBM,SH,WJS,HFZQ,HFQZ,HFQK,FCCS,FCQZ) "
                                 "values(?,?,?,?,?,?,?,?,?,?)"),
                  {id, rq, dept, sh, wjs, hfzq, hfqz, hfqk, fccs, fcqz});
    }
    // The code serves as the name too. A dwlx of 3 makes a member, the only kind the birthday
    // count takes here; sr is text, so both ways of writing a birthday can be stored.
    void partner(const QString& bm, int dwlx, const QString& sr) {
        db().exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,SR) values(?,?,?,?)"),
                  {bm, bm, dwlx, sr});
    }
    // The time is passed as text so that a row can sit exactly on the edge of a day.
    void log(const QString& bm, const QString& mc, const QString& when, const QString& content,
             const QString& computer = QStringLiteral("PC1"),
             const QString& ip = QStringLiteral("10.0.0.1")) {
        db().exec(QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,"
                                 "COMPUTER_IP) values(?,?,?,?,?,?)"),
                  {bm, mc, when, content, computer, ip});
    }
    int scalar(const QString& sql) { return db().scalar(sql).toInt(); }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// ---- reminder counts --------------------------------------------------------------------------

TEST_P(RemindAndLog, ReturnVisitsCountDueAndOverdueVisitsWithoutAResult) {
    const QDate d = kToday;
    bill("B01", "01", 30, d, QVariant());             // due today, no result
    bill("B02", "01", 30, d.addDays(-20), QString()); // overdue, empty result
    bill("B03", "01", 30, QStringLiteral("2027-04-30 15:30:00"), QVariant()); // today, a time
    bill("B04", "01", 30, d.addDays(1), QVariant());                          // tomorrow
    bill("B05", "01", 30, d.addDays(-1), QStringLiteral("已回访"));           // done
    bill("B06", "01", 0, d, QVariant());                                      // no visit planned
    bill("B07", "01", 30, d, QVariant(), {}, {}, 0, d, QStringLiteral("F"));  // not audited
    ReminderCounts counts(db(), kToday);
    // B01, B02 and B03 count for today, and one day ahead adds B04. B03 carries a time of day, so
    // comparing it with the bare date would lose it.
    EXPECT_EQ(counts.returnVisits(QStringLiteral("%"), 0), 3);
    EXPECT_EQ(counts.returnVisits(QStringLiteral("%"), 1), 4);
    // Text that is not a number acts as 0 days, hence the same 3 as above.
    EXPECT_EQ(counts.returnVisits(QStringLiteral("%"), ReminderCounts::dayCount("abc")), 3);
}

TEST_P(RemindAndLog, RechecksAndDepartmentsNarrowTheCount) {
    const QDate d = kToday;
    bill("R01", "0101", 0, {}, {}, 2, d.addDays(1));
    bill("R02", "01", 0, {}, {}, 1, d.addDays(-3));
    bill("R03", "02", 0, {}, {}, 1, d);
    bill("R04", "01", 0, {}, {}, 0, d); // no re-check planned
    ReminderCounts counts(db(), kToday);
    // R01 falls due tomorrow, so one day ahead counts R01, R02 and R03, while today alone leaves
    // R02 and R03.
    EXPECT_EQ(counts.rechecks(QStringLiteral("%"), 1), 3);
    EXPECT_EQ(counts.rechecks(QStringLiteral("%"), 0), 2);
    // A department takes the departments under it along.
    EXPECT_EQ(counts.rechecks(QStringLiteral("01"), 1), 2);
    EXPECT_EQ(counts.rechecks(QStringLiteral("02"), 1), 1);
    EXPECT_EQ(counts.rechecks(QStringLiteral("03"), 1), 0);
}

TEST_P(RemindAndLog, BirthdaysMatchTheGregorianOrTheLunarDayOfMembersOnly) {
    const QDate day = kToday.addDays(1); // 2027-05-01
    const QString lunar = SolarToLunar(day);
    // The lunar date comes as eight digits, year first; the check makes sure that the last four
    // used below are month and day.
    ASSERT_EQ(lunar.size(), 8);
    partner("M1", 3, QStringLiteral("1990-05-01"));
    // A lunar birthday is stored as eight digits without dashes, a Gregorian one with them. The
    // year differs on purpose, as only month and day may matter.
    partner("M2", 3, QStringLiteral("1980") + lunar.right(4));
    partner("M3", 3, QStringLiteral("1990-05-02"));
    partner("S1", 1, QStringLiteral("1990-05-01")); // a supplier has no birthday reminder
    ReminderCounts counts(db(), kToday);
    // The argument is an exact distance and not a range: one day ahead finds M1 and M2 on 1 May,
    // two days ahead finds M3 alone on 2 May.
    EXPECT_EQ(counts.birthdays(1), 2);
    EXPECT_EQ(counts.birthdays(2), 1);
}

TEST_P(RemindAndLog, OpenBillsGiveTheOldestDateTheNumberAndTheSum) {
    ReminderCounts counts(db(), kToday);
    // Without a single bill the result must still be usable and report that there is nothing.
    EXPECT_FALSE(counts.openBills(QStringLiteral("%")).any());
    bill("Q01", "01", 0, {}, {}, {}, {}, 100, kToday.addDays(-10));
    bill("Q02", "02", 0, {}, {}, {}, {}, 50.5, kToday.addDays(-3));
    bill("Q03", "01", 0, {}, {}, {}, {}, 0, kToday.addDays(-40));                       // paid
    bill("Q04", "01", 0, {}, {}, {}, {}, 70, kToday.addDays(-50), QStringLiteral("F")); // draft
    const ReminderCounts::OpenBills all = counts.openBills(QStringLiteral("%"));
    // Only Q01 and Q02 are left, 100 + 50.5 = 150.5. Q03 and Q04 are older, so an age of 40 or 50
    // days instead of 10 would show that a paid bill or a draft slipped in.
    EXPECT_EQ(all.count, 2);
    EXPECT_DOUBLE_EQ(all.sum, 150.5);
    EXPECT_EQ(counts.daysSince(all.earliest), 10);
    EXPECT_EQ(counts.openBills(QStringLiteral("02")).count, 1);
}

TEST_P(RemindAndLog, AnOperatorSeesOnlyHisDepartmentsUnderAll) {
    bill("D01", "01", 30, kToday, QVariant());
    bill("D02", "02", 30, kToday, QVariant());
    LoginName = QStringLiteral("zhang");
    // Holds department codes already in SQL quotes. For an operator the pattern % is narrowed to
    // this list, so of the two bills only D02 counts.
    RightsDept = QStringLiteral("'02'");
    ReminderCounts counts(db(), kToday);
    EXPECT_EQ(counts.returnVisits(QStringLiteral("%"), 0), 1);
    RightsDept.clear();
    // An empty list means no department at all, not all of them.
    EXPECT_EQ(counts.returnVisits(QStringLiteral("%"), 0), 0);
}

// ---- reminder window --------------------------------------------------------------------------

TEST_P(RemindAndLog, TheWindowCountsRightAwayAndWritesTheDayBoxesBackAsTyped) {
    // The form is not handed a date, so these bills are placed around the real current day instead
    // of kToday.
    const QDate today = QDate::currentDate();
    bill("W01", "01", 30, today, QVariant());
    bill("W02", "01", 0, {}, {}, 0, {}, 80, today.addDays(-2));
    // Has to be written before FormCreate reads the settings. The odd text is there to see that it
    // survives unchanged.
    IniDefault->writeString(QStringLiteral("Remind"), QStringLiteral("HF_Days"), "abc");
    IniDefault->writeBool(QStringLiteral("Remind"), QStringLiteral("Show"), false);
    TFormRemind form;
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("今日提醒"));
    EXPECT_EQ(form.cbBM->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(form.deptCode(), QStringLiteral("%"));
    // The box is the opposite of the stored value: Show is false, so "do not remind" is ticked.
    EXPECT_TRUE(form.cbNoRemind->isChecked());
    EXPECT_EQ(form.edFCDays->text(), QStringLiteral("1"));
    EXPECT_EQ(form.edSRDays->text(), QStringLiteral("1"));
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1);
    // The timer can fire only once events are processed, which has not happened here, so the
    // refresh is called directly.
    form.btRefreshClick();
    // W01 is due today and counts although the day box holds abc, which acts as 0. W02 supplies
    // the open amount: one bill, two days old, shown with two decimals.
    EXPECT_EQ(form.edHFCount->text(), QStringLiteral("1"));
    EXPECT_EQ(form.edFCCount->text(), QStringLiteral("0"));
    EXPECT_EQ(form.edQKDays->text(), QStringLiteral("2"));
    EXPECT_EQ(form.edQKCount->text(), QStringLiteral("1"));
    EXPECT_EQ(form.edQKSum->text(), QStringLiteral("80.00"));
    EXPECT_EQ(form.StatusBar1->text(), QStringLiteral("检索完成！"));
    EXPECT_TRUE(form.edHFCount->isReadOnly());
    form.cbNoRemind->setChecked(false);
    form.edSRDays->setText(QStringLiteral("7"));
    form.btExitClick();
    // The box is written back as it stands, not as the number it was taken for.
    EXPECT_EQ(IniDefault->readString(QStringLiteral("Remind"), QStringLiteral("HF_Days")), "abc");
    EXPECT_EQ(IniDefault->readString(QStringLiteral("Remind"), QStringLiteral("SR_Days")), "7");
    // The default is false here, so true can only come from unticking the box.
    EXPECT_TRUE(IniDefault->readBool(QStringLiteral("Remind"), QStringLiteral("Show"), false));
}

TEST_P(RemindAndLog, WithNoOpenBillsThePastBoxesStayEmpty) {
    TFormRemind form;
    form.FormCreate();
    form.btRefreshClick();
    // With nothing open the boxes stay blank instead of showing a zero, unlike the visit counts.
    EXPECT_EQ(form.edQKDays->text(), QString());
    EXPECT_EQ(form.edQKCount->text(), QString());
    EXPECT_EQ(form.edQKSum->text(), QString());
}

TEST_P(RemindAndLog, DetailButtonsCloseAndRunTheirMenuItems) {
    // Pairs each detail button's handler with the code of the menu item it must run.
    const struct {
        void (TFormRemind::*click)();
        const char* item;
    } cases[] = {{&TFormRemind::btHFClick, "FZ_HFTX"},
                 {&TFormRemind::btFCClick, "FZ_FCTX"},
                 {&TFormRemind::btSRClick, "FZ_HY"},
                 {&TFormRemind::btQKClick, "CX_WJQDJQC"}};
    for (const auto& c : cases) {
        TFormRemind form;
        form.FormCreate();
        QString ran;
        // Starts as true so that a callback that never runs fails the check below.
        bool visibleWhenRun = true;
        form.runMenuItem = [&](const QString& code) {
            ran = code;
            // Taken at the moment of the call: the reminder has to be gone from the screen before
            // the next window opens.
            visibleWhenRun = form.isVisible();
        };
        form.show();
        (form.*c.click)();
        EXPECT_EQ(ran, QLatin1String(c.item));
        EXPECT_FALSE(visibleWhenRun) << c.item;
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
}

TEST_P(RemindAndLog, MenuItemsOpenTheirWindowsReady) {
    RegisterToolForms();
    set->db().exec(QStringLiteral("update GG_XTBL set MSG=?"), {QStringLiteral("盘点通知")});
    QString msg;
    bool remindStarted = false;
    // The answers are used in the order they are given, first for the announcement and then for
    // the reminder. A wrong window fails the cast and leaves msg empty or remindStarted false.
    prompt.answerModal([&](QDialog* d) {
        if (auto* f = qobject_cast<TFormMsg*>(d))
            msg = f->Memo1->toPlainText();
        return 0;
    });
    prompt.answerModal([&](QDialog* d) {
        if (auto* f = qobject_cast<TFormRemind*>(d))
            remindStarted = f->Timer1->isActive();
        return 0;
    });
    EXPECT_TRUE(FormRegistry::instance().runModal(QStringLiteral("FZ_MSG"), nullptr));
    EXPECT_TRUE(FormRegistry::instance().runModal(QStringLiteral("FZ_Remind"), nullptr));
    // The text is in place while the dialog runs, so the registry has prepared the form before
    // showing it.
    EXPECT_EQ(msg, QStringLiteral("盘点通知"));
    EXPECT_TRUE(remindStarted);
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("FZ_SystemLog")),
              FormRegistry::Mode::MdiChild);
    // The registry is shared by the whole process, so the codes are taken out again for the tests
    // that follow.
    for (const char* code : {"FZ_MSG", "FZ_Remind", "FZ_SystemLog", "FZ_FXQ", "Help_Rjyl",
                             "Help_About", "Help_OperationGuide", "SP_CheckError"})
        FormRegistry::instance().unregister(QLatin1String(code));
}

// ---- announcement -----------------------------------------------------------------------------

TEST_P(RemindAndLog, AnnouncementIsWrittenOnlyBySave) {
    TFormMsg form;
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("公告信息"));
    form.Memo1->setPlainText(QStringLiteral("明天盘点"));
    form.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(db().scalar(QStringLiteral("select MSG from GG_XTBL")).toString(),
              QStringLiteral("明天盘点"));

    // A second form has to get the text from the database, as it shares nothing with the first.
    TFormMsg again;
    again.FormCreate();
    EXPECT_EQ(again.Memo1->toPlainText(), QStringLiteral("明天盘点"));
    again.tbClearClick();
    EXPECT_TRUE(again.Memo1->toPlainText().isEmpty());
    again.tbExitClick(); // closing without saving drops the change
    EXPECT_EQ(db().scalar(QStringLiteral("select MSG from GG_XTBL")).toString(),
              QStringLiteral("明天盘点"));
}

TEST_P(RemindAndLog, AFailedAnnouncementSaveKeepsTheText) {
    TFormMsg form;
    form.FormCreate();
    form.Memo1->setPlainText(QStringLiteral("新公告"));
    // Another workstation changed the row meanwhile: the optimistic check refuses the write.
    db().exec(QStringLiteral("update GG_XTBL set MSG=?"), {QStringLiteral("别处改过")});
    form.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // Neither text is lost: the window keeps what was typed, and the row keeps what the other
    // place wrote.
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("新公告"));
    EXPECT_EQ(db().scalar(QStringLiteral("select MSG from GG_XTBL")).toString(),
              QStringLiteral("别处改过"));
}

// ---- system log -------------------------------------------------------------------------------

TEST_P(RemindAndLog, LogListsTheRangeNewestFirstAndFiltersTheLoadedRows) {
    // The row counts below are exact, so the table has to start empty.
    db().exec(QStringLiteral("delete from GG_LOG"));
    log("001", "张三", "2027-04-29 08:00:00", "进入系统(后台)");
    log("002", "李四", "2027-04-30 09:00:00", "进入系统(前台)", "CASHIER", "10.0.0.9");
    log("102", "王五", "2027-04-30 23:59:59", "退出系统(后台)");
    log("003", "赵六", "2027-05-01 00:00:00", "进入系统(后台)");
    ServerDate = kToday;
    TFormSystemLog form;
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("系统日志"));
    EXPECT_EQ(form.dtFrom->date(), kToday);
    EXPECT_EQ(form.dtTo->date(), kToday);
    // Opening the window runs no query; the list is filled only by tbHZClick.
    EXPECT_FALSE(form.query().isOpen());
    form.dtFrom->setDate(kToday.addDays(-1));
    form.tbHZClick();
    // The end date covers its whole day: the row at 23:59:59 on 30 April is in, the one at
    // midnight on 1 May is out.
    ASSERT_EQ(form.query().recordCount(), 3);
    EXPECT_EQ(form.query().valueAt(0, QStringLiteral("BM")).toString(), QStringLiteral("102"));
    EXPECT_EQ(form.query().valueAt(2, QStringLiteral("BM")).toString(), QStringLiteral("001"));
    EXPECT_EQ(form.listedFrom(), QStringLiteral("2027-04-29"));
    EXPECT_EQ(form.listedTo(), QStringLiteral("2027-04-30"));

    // The employee code is matched from its start, so 0 finds 001 and 002 but not 102, and 02
    // finds nothing. The other fields match anywhere in the text, as ASH does in CASHIER, and 全部
    // looks through several fields at once.
    const struct {
        const char* field;
        const char* text;
        int rows;
    } cases[] = {{"员工编码", "0", 2},  {"员工编码", "02", 0},    {"操作内容", "进入", 2},
                 {"员工名称", "王", 1}, {"计算机名称", "ASH", 1}, {"计算机IP", ".9", 1},
                 {"全部", "0", 3},      {"全部", "李", 1},        {"全部", "", 3}};
    for (const auto& c : cases) {
        // The field has to be set before the text, because changing the field clears the text.
        form.cbFilterField->setCurrentText(QString::fromUtf8(c.field));
        form.edFilter->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(form.query().recordCount(), c.rows) << c.field << " " << c.text;
    }
    // Another filter field starts with an empty text.
    form.cbFilterField->setCurrentText(QStringLiteral("员工编码"));
    form.edFilter->setText(QStringLiteral("1"));
    // Only 102 starts with 1; 001 merely contains it.
    EXPECT_EQ(form.query().recordCount(), 1);
    form.cbFilterField->setCurrentText(QStringLiteral("操作内容"));
    EXPECT_TRUE(form.edFilter->text().isEmpty());
    EXPECT_EQ(form.query().recordCount(), 3);
    // A quote in the text stays a literal.
    form.edFilter->setText(QStringLiteral("x' or 'a'='a"));
    EXPECT_EQ(form.query().recordCount(), 0);
}

TEST_P(RemindAndLog, ClearingTheLogEmptiesTheWholeTableAfterTheQuestion) {
    log("001", "张三", "2020-01-01 08:00:00", "进入系统(后台)");
    log("002", "李四", "2027-04-30 09:00:00", "进入系统(后台)");
    ServerDate = kToday;
    TFormSystemLog form;
    form.FormCreate();
    form.tbHZClick();
    // Counted instead of written as 2, since the account set may hold log rows of its own.
    const int before = scalar(QStringLiteral("select count(*) from GG_LOG"));
    prompt.answer(ID::NO);
    form.tbClearClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("您确信要清空日志吗?\n\n日志被清空后将不能再恢复！"));
    EXPECT_EQ(prompt.last().flags, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GG_LOG")), before);
    prompt.answer(ID::YES);
    form.tbClearClick();
    // The window lists 30 April only, yet the row from 2020 goes too: clearing works on the table
    // and not on the listed range.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GG_LOG")), 0);
    EXPECT_EQ(form.query().recordCount(), 0);
    EXPECT_EQ(SystemLogQuery::reportTitle(form.windowTitle(), kToday),
              QStringLiteral("系统日志-20270430"));
}

TEST_P(RemindAndLog, AltHInTheLogListsItWhileTheMainMenuKeepsItOtherwise) {
    // Starts from an empty registry, so the window opened below is the one registered here.
    FormRegistry::instance().clear();
    RegisterToolForms();
    ServerDate = kToday;
    {
        TFormMain main;
        main.resize(1200, 800);
        main.show();
        main.activateWindow();
        // Key presses and focus only behave as for a user once the window is active, so the test
        // stops here if it never is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        ASSERT_TRUE(main.RunMenuItem(QStringLiteral("FZ_SystemLog")));
        auto* form = qobject_cast<TFormSystemLog*>(
            FormRegistry::instance().liveChild(QStringLiteral("FZ_SystemLog")));
        ASSERT_NE(form, nullptr);
        form->edFilter->setFocus();
        // The focus has to be inside the child window, as that decides who gets Alt+H.
        ASSERT_EQ(QApplication::focusWidget(), form->edFilter);

        // As a keyboard sends it: Alt goes down first and comes up last.
        const auto altH = [](QWidget* at) {
            QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyClick(at, Qt::Key_H, Qt::AltModifier);
            QTest::keyRelease(at, Qt::Key_Alt);
        };
        altH(form->edFilter);
        // The shortcut may take effect only when events are processed, hence the wait. The two
        // checks after it show that the Help menu did not open as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->query().isOpen(); }, 2000));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(main.topMenu(QStringLiteral("Help"))->isVisible());

        // With the focus outside the child window, Alt+H is the menu's again.
        main.Pc()->setFocus();
        altH(main.Pc());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return main.topMenu(QStringLiteral("Help"))->isVisible(); }, 2000));
        // An open popup grabs mouse and keyboard, so it is closed before the main window is
        // destroyed.
        main.topMenu(QStringLiteral("Help"))->close();
    }
    // Runs after the block, when the main window and its child are already gone.
    FormRegistry::instance().clear();
}

TEST_P(RemindAndLog, APeriodSetsBothDates) {
    ServerDate = kToday;
    TFormSystemLog form;
    form.FormCreate();
    EXPECT_EQ(form.cbPeriod->itemText(0), QStringLiteral("时段选择"));
    QDate from = kToday, to = kToday;
    // Neither the period's name nor its dates are written out. The expected dates come from
    // TFormDM::ApplyPeriod with the same ServerDate, so this checks that the combo drives both
    // date boxes, not the date arithmetic.
    const QString period = form.cbPeriod->itemText(2);
    TFormDM::ApplyPeriod(period, from, to);
    form.cbPeriod->setCurrentIndex(2);
    EXPECT_EQ(form.dtFrom->date(), from);
    EXPECT_EQ(form.dtTo->date(), to);
}

// The engine's name becomes the suffix of each test name, which must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, RemindAndLog, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
