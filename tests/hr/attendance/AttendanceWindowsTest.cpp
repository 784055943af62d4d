/*
 * Drives the attendance windows as a clerk would and checks what they show, what they say and what
 * they store. Time comes from a clock fixed on the account set's dialect, so a test sets it before
 * it builds the window and again before a tick or key that should see a new time. Most steps call
 * the window's handlers directly, one test sends real key presses to an active window. Results are
 * read from the widgets, from prompt and from the tables.
 */
#include "hr/ui/KQ_BCForm.h"
#include "hr/ui/KQ_HZBForm.h"
#include "hr/ui/KQ_MXBForm.h"
#include "hr/ui/KQ_MainForm.h"
#include "platform/db/Dialect.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "tests/hr/attendance/AttendanceFixture.h"
#include "tests/support/ClerkKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class AttendanceWindowTest : public AttendanceTest {
protected:
    void clock(const char* when) {
        db().dialect().setFixedClock(
            QDateTime::fromString(QString::fromLatin1(when), "yyyy-MM-dd hh:mm:ss"));
    }
    // Setting the text from code moves no focus, so the change and exit handlers are called by
    // hand, in the order typing and leaving the field would cause them. The look-up and its
    // message come with the exit.
    void type(TFormKQ_Main& f, const char* code) {
        f.Edit_BM->setText(QString::fromUtf8(code));
        f.Edit_BMChange();
        f.Edit_BMExit();
    }
};

// Follows one window through several sign-ins, so later steps depend on what the earlier ones left
// in it: direction, chosen shift and ticked boxes.
TEST_P(AttendanceWindowTest, AClerkSignsInAndOffWithTheNearestShift) {
    clock("2026-12-28 12:40:00");
    TFormKQ_Main f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("考勤管理"));
    EXPECT_EQ(f.Edit_Time->text(), QStringLiteral("2026-12-28 12:40:00"));
    EXPECT_EQ(f.shiftCode(), QStringLiteral("2")); // 13:00 is nearer than 08:30
    EXPECT_EQ(f.DBLookupComboboxEh_BC->currentText(), QStringLiteral("晚班"));
    EXPECT_TRUE(f.RB_SB->isChecked());

    // A login name becomes the code; the name shows.
    type(f, "zhang");
    EXPECT_EQ(f.Edit_BM->text(), QStringLiteral("Y1"));
    EXPECT_EQ(f.Edit_MC->text(), QStringLiteral("张三"));
    f.btnQDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("签到成功！\n\n恭喜您按时上班！0小时20分！"));
    // A successful sign-in empties the code and the name, ready for the next employee.
    EXPECT_TRUE(f.Edit_BM->text().isEmpty());
    EXPECT_TRUE(f.Edit_MC->text().isEmpty());
    EXPECT_EQ(value("select BCBM from KQ_JL"), QStringLiteral("2"));

    type(f, "Y9");
    EXPECT_EQ(prompt.last().text, QStringLiteral("[工号]不存在,请重新填写!"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(f.Edit_BM->text().isEmpty());
    type(f, "Y3");
    EXPECT_EQ(prompt.last().text, QStringLiteral("员工[王五]已停止使用!"));

    // F1 turns to the end: the end nearest now (17:30) is chosen.
    clock("2026-12-28 17:10:00");
    // 17:10 is 20 minutes before the end of shift 1 and 230 before that of shift 2, so turning to
    // the end changes the shift as well.
    f.FormKeyDown(Qt::Key_F1);
    EXPECT_TRUE(f.RB_XB->isChecked());
    EXPECT_EQ(f.shiftCode(), QStringLiteral("1"));
    // The operator's own choice stays through the clock's ticks.
    f.DBLookupComboboxEh_BC->setCurrentIndex(1);
    f.Timer1Timer();
    EXPECT_EQ(f.shiftCode(), QStringLiteral("2"));
    EXPECT_EQ(f.Edit_Time->text(), QStringLiteral("2026-12-28 17:10:00"));

    // F4 ticks absence, F5 leave (which unticks absence and opens the reason).
    f.FormKeyDown(Qt::Key_F4);
    EXPECT_TRUE(f.CB_KG->isChecked());
    EXPECT_FALSE(f.ComboBox_SY->isEnabled());
    f.FormKeyDown(Qt::Key_F5);
    EXPECT_TRUE(f.CB_QJ->isChecked());
    EXPECT_FALSE(f.CB_KG->isChecked());
    EXPECT_TRUE(f.ComboBox_SY->isEnabled());
    // Y2 has no fingerprint template, so the sign-in can succeed only because leave asks for no
    // finger.
    type(f, "Y2");
    f.btnQDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[事由]呢！"));
    // The refused attempt keeps the code and the leave box, so filling in the reason is enough for
    // the second click.
    f.ComboBox_SY->setCurrentText(QStringLiteral("小孩过生日"));
    f.btnQDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请假登记成功！"));
    EXPECT_EQ(value("select QJSY from KQ_JL where YGBM='Y2'"), QStringLiteral("小孩过生日"));
    // setChecked() does not emit clicked, so the click handler has to be called. It locks the
    // reason again and empties it.
    f.CB_QJ->setChecked(false);
    f.CB_QJClick();
    EXPECT_FALSE(f.ComboBox_SY->isEnabled());
    EXPECT_TRUE(f.ComboBox_SY->currentText().isEmpty());
}

// At the keyboard: F3 to the code, the login name and Enter, F1 for the end, Enter on the
// button; F4 for an absence, which needs no finger.
TEST_P(AttendanceWindowTest, AClerkUsesTheKeysOnly) {
    clock("2026-12-28 17:45:00");
    TFormKQ_Main f;
    f.show();
    QApplication::setActiveWindow(&f);
    // Keys and focus reach the fields only while the window is active, so the test stops here if
    // it does not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ClerkKeys::key(Qt::Key_F3);
    EXPECT_EQ(ClerkKeys::focus(), f.Edit_BM);
    ClerkKeys::typeLatin(QStringLiteral("zhang"));
    ClerkKeys::key(Qt::Key_Return);
    EXPECT_EQ(f.Edit_BM->text(), QStringLiteral("Y1"));
    EXPECT_EQ(f.Edit_MC->text(), QStringLiteral("张三"));
    EXPECT_NE(ClerkKeys::focus(), f.Edit_BM); // on to the next field
    ClerkKeys::key(Qt::Key_F1);
    EXPECT_TRUE(f.RB_XB->isChecked());
    f.btnQD->setFocus();
    ClerkKeys::key(Qt::Key_Return);
    EXPECT_EQ(prompt.last().text, QStringLiteral("签到成功！\n\n恭喜您按时下班！0小时15分！"));
    // After a sign-in the focus returns to the code field, so the next employee can be typed at
    // once.
    EXPECT_EQ(ClerkKeys::focus(), f.Edit_BM);

    ClerkKeys::typeLatin(QStringLiteral("Y2"));
    ClerkKeys::key(Qt::Key_F4);
    EXPECT_EQ(ClerkKeys::focus(), f.btnQD);
    ClerkKeys::key(Qt::Key_Return);
    EXPECT_EQ(prompt.last().text, QStringLiteral("旷工登记成功！"));
    EXPECT_EQ(value("select QDZT from KQ_JL where YGBM='Y2'"), QStringLiteral("旷工"));
    f.close();
}

// A lost server shows one message, not one per tick while that message is open; a code the
// look-up refuses at the sign-in gets its own message only.
TEST_P(AttendanceWindowTest, ALostClockAndARefusedCodeEachSayItOnce) {
    TFormKQ_Main f;
    prompt.clear();
    int nested = 0;
    // The handler runs while the message is open and plays the next tick, again with a failing
    // statement. The limit of 3 keeps a window that did show nested messages from recursing
    // without end.
    prompt.answerEveryMessage([&](const ScriptedPrompt::Shown&) {
        if (nested++ < 3) {
            db().failAtStatement(1);
            f.Timer1Timer(); // the next tick while the message is open
        }
        return ID::OK;
    });
    db().failAtStatement(1);
    f.Timer1Timer();
    // Switched off only now because the handler may have armed the fault again.
    db().failAtStatement(0);
    EXPECT_EQ(prompt.count(), 1);

    prompt.answerEveryMessage({});
    prompt.clear();
    // The exit handler is left out on purpose: the unknown code is first looked up by the sign-in
    // itself. The list compared below must hold that one refusal and no second message about a
    // missing code.
    f.Edit_BM->setText(QStringLiteral("Y9"));
    f.Edit_BMChange();
    f.btnQDClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("[工号]不存在,请重新填写!")});
}

// The date must come from the moment of signing in and not from when the window was opened. At
// 23:59:58 shift 2 is nearest by start, 659 minutes against 929; at 08:25 the next day shift 1 is,
// with 5.
TEST_P(AttendanceWindowTest, AWindowLeftOpenPastMidnightRecordsTheNewDay) {
    clock("2026-12-28 23:59:58");
    TFormKQ_Main f;
    EXPECT_EQ(f.shiftCode(), QStringLiteral("2")); // 13:00 of that day is nearer than 08:30
    clock("2026-12-29 08:25:00");
    f.Timer1Timer();
    // A new day preselects its nearest shift again.
    EXPECT_EQ(f.shiftCode(), QStringLiteral("1"));
    type(f, "Y1");
    f.btnQDClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("签到成功！\n\n恭喜您按时上班！0小时5分！"));
    EXPECT_EQ(count("select count(*) from KQ_JL where RQ=?", {QDate(2026, 12, 29)}), 1);
}

// The proposed code counts rows that are not saved yet: the second insert gets 2 while 1 exists
// only in the window.
TEST_P(AttendanceWindowTest, TheShiftListProposesCodesRefusesTakenOnesAndSaves) {
    exec("delete from KQ_BC");
    TFormKQ_BC f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("基础资料－考勤班次"));
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("1"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("早班"));
    f.query().setValue(QStringLiteral("SBSJ"), QStringLiteral("08:30"));
    f.query().setValue(QStringLiteral("XBSJ"), QStringLiteral("17:30"));
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("2"));
    // An empty code stops the save with a message, and the row stays open to be corrected and
    // saved.
    f.query().setValue(QStringLiteral("BM"), QString());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("2"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count("select count(*) from KQ_BC"), 2);
    f.panel->navInsert();
    // A taken code is refused as soon as it is entered, without waiting for the save.
    EXPECT_FALSE(f.SQL_BCBMSetText(QStringLiteral("1")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该编码已存在!"));
    // Set before reject(), because the question is asked inside that call. The row inserted after
    // the save is what makes it ask.
    prompt.answer(ID::NO);
    f.reject();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
}

TEST_P(AttendanceWindowTest, TheRecordListAndTheSummaryFilterAndCount) {
    // The records are written directly, so this test does not depend on the sign-in rules. Columns
    // left out stay null.
    for (const char* sql :
         {"insert into KQ_JL(RQ,YGBM,YGMC,BCBM,BCMC,QDLX,QDZT,BMBM,BMMC,JB_H,JB_M) values"
          "('2026-12-28','Y1','张三','1','早班','下班','加班','01','一店',0,40)",
          "insert into KQ_JL(RQ,YGBM,YGMC,BCBM,BCMC,QDLX,QDZT,BMBM,BMMC) values"
          "('2026-12-28','Y1','张三','1','早班','上班','正常','01','一店')",
          "insert into KQ_JL(RQ,YGBM,YGMC,BCBM,BCMC,QDLX,QDZT,BMBM,BMMC) values"
          "('2026-12-28','Y2','李四','1','早班','上班','旷工','0101','验光室')",
          "insert into KQ_JL(RQ,YGBM,YGMC,BCBM,BCMC,QDLX,QDZT,BMBM,BMMC) values"
          "('2026-12-28','Y4','赵六','1','早班','上班','迟到','02','二店')"})
        exec(sql);
    TFormKQ_MXB list;
    KQ_RecordReport* r = list.report();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("考勤记录"));
    r->DateTimePicker1->setDate(QDate(2026, 12, 28));
    r->DateTimePicker2->setDate(QDate(2026, 12, 28));
    r->RadioGroup_ZT->button(4)->setChecked(true); // 加班
    EXPECT_EQ(r->statusText(), QStringLiteral("加班"));
    r->tbHZClick();
    // Stops here if the row is missing, as the reads below need a current row.
    ASSERT_EQ(r->ClientDataSet1.recordCount(), 1);
    EXPECT_EQ(r->ClientDataSet1.asString(QStringLiteral("RQ")), QStringLiteral("2026-12-28"));
    EXPECT_EQ(r->ClientDataSet1.asString(QStringLiteral("JB_M")), QStringLiteral("40"));
    // Button 0 lifts the status filter: overtime, on time and absent are all counted in the 3
    // records below.
    r->RadioGroup_ZT->button(0)->setChecked(true);
    r->DBLookupComboboxEh_BM->setCurrentIndex(r->DBLookupComboboxEh_BM->findData("01"));
    // Choosing an entry from code is not a user's pick for the combo box, so the handler is called
    // by hand.
    r->DBLookupComboBox_BMClick();
    r->tbHZClick();
    EXPECT_EQ(r->ClientDataSet1.recordCount(), 3); // the section's record too
    // The department stays at 01, and Y2 is still found because 0101 is its section.
    r->DBLookupComboBox_YG->setCurrentIndex(r->DBLookupComboBox_YG->findData("Y2"));
    r->tbHZClick();
    EXPECT_EQ(r->ClientDataSet1.recordCount(), 1);

    TFormKQ_HZB summary;
    KQ_SummaryReport* s = summary.report();
    EXPECT_EQ(summary.windowTitle(), QStringLiteral("考勤汇总表"));
    s->DateTimePicker1->setDate(QDate(2026, 12, 28));
    s->DateTimePicker2->setDate(QDate(2026, 12, 28));
    s->tbHZClick();
    Dataset& rows = s->ClientDataSet1;
    // The four records become three rows, one per employee: Y1's two fall together as one on time
    // and one overtime.
    ASSERT_EQ(rows.recordCount(), 3);
    rows.first();
    EXPECT_EQ(rows.asString(QStringLiteral("YGBM")), QStringLiteral("Y1"));
    EXPECT_EQ(rows.asFloat(QStringLiteral("ZCCS")), 1);
    EXPECT_EQ(rows.asFloat(QStringLiteral("JBCS")), 1);
    EXPECT_TRUE(rows.value(QStringLiteral("KGCS")).isNull());
    rows.next();
    EXPECT_EQ(rows.asString(QStringLiteral("YGBM")), QStringLiteral("Y2"));
    EXPECT_EQ(rows.asFloat(QStringLiteral("KGCS")), 1);
    // Statuses that Y2 does not have must be null and not 0, so they are tested with isNull(), as
    // asFloat() gives a number.
    for (const char* empty : {"ZCCS", "CDCS", "ZTCS", "JBCS", "QJCS"})
        EXPECT_TRUE(rows.value(QLatin1String(empty)).isNull()) << empty;
}

ATTENDANCE_ENGINES(AttendanceWindowTest);

} // namespace
