/*
 * Checks the attendance rules and the report statements without a window. The first two tests feed
 * plain times and shifts to the pure calculations and need no database. The sign-in tests go
 * through the fixture's request() and signIn(), then compare the last message and the rows of
 * KQ_JL; where faults or two connections are involved they call record() directly. The report
 * tests store records by signing in and run the built statements through reportRows().
 */
#include "hr/attendance/AttendanceRules.h"
#include "hr/attendance/AttendanceReports.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"
#include "tests/hr/attendance/AttendanceFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/FaultInjection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The day defaults to the 28th, the same date the fixture's request() uses.
QDateTime at(const char* time, int day = 28) {
    return QDateTime(QDate(2026, 12, day), QTime::fromString(QLatin1String(time), "hh:mm:ss"));
}

// The distance is cut to whole minutes for display, but the status follows the exact time. So
// 08:30:20 is already late although it shows 0 hours 0 minutes, and 10:45:59 against 08:30 shows 2
// hours 15 minutes.
TEST(AttendanceStatus, StartAndEndAgainstTheShiftTime) {
    const QDateTime start = at("08:30:00");
    const QDateTime end = at("17:30:00");
    struct Case {
        bool end;
        const char* now;
        const char* status;
        AttendanceSpan shown;
        const char* message;
    };
    // The cases sit on the borders. An end counts as overtime from 30 whole minutes: 17:59:59
    // gives 29 and stays on time, 18:00:00 gives 30. With 0 hours 0 minutes the message leaves the
    // duration out.
    const Case cases[] = {
        {false, "08:29:00", "正常", {0, 1}, "签到成功！\n\n恭喜您按时上班！0小时1分！"},
        {false, "08:30:00", "正常", {0, 0}, "签到成功！\n\n恭喜您按时上班！"},
        {false, "08:30:20", "迟到", {0, 0}, "签到成功！\n\n不好意思，您迟到"},
        {false, "08:31:00", "迟到", {0, 1}, "签到成功！\n\n不好意思，您迟到0小时1分！"},
        {false, "06:00:00", "正常", {2, 30}, "签到成功！\n\n恭喜您按时上班！2小时30分！"},
        {false, "10:45:59", "迟到", {2, 15}, "签到成功！\n\n不好意思，您迟到2小时15分！"},
        // Right at the end is on time, as a start right at the start is.
        {true, "17:30:00", "正常", {0, 0}, "签到成功！\n\n恭喜您按时下班！"},
        {true, "17:59:59", "正常", {0, 29}, "签到成功！\n\n恭喜您按时下班！0小时29分！"},
        {true, "18:00:00", "加班", {0, 30}, "签到成功！\n\n辛苦了，您加班时间为0小时30分！"},
        {true, "20:05:00", "加班", {2, 35}, "签到成功！\n\n辛苦了，您加班时间为2小时35分！"},
        {true, "17:29:30", "早退", {0, 0}, "签到成功！\n\n不好意思，您早退"},
        {true, "16:00:00", "早退", {1, 30}, "签到成功！\n\n不好意思，您早退1小时30分！"},
    };
    for (const Case& c : cases) {
        // The two flags after c.end are absence and leave, both off here so that the time alone
        // decides. The shift time passed must match the direction, 17:30 for an end and 08:30 for
        // a start.
        const AttendanceStatus s =
            Attendance::classify(c.end, false, false, c.end ? end : start, at(c.now));
        EXPECT_EQ(s.status, QString::fromUtf8(c.status)) << c.now;
        EXPECT_EQ(s.shown, c.shown) << c.now;
        EXPECT_EQ(s.message, QString::fromUtf8(c.message)) << c.now;
    }
    // Absence and leave win over the clock: 09:00 would otherwise be a late start in the first
    // call and an early end in the second.
    EXPECT_EQ(Attendance::classify(false, true, false, start, at("09:00:00")).message,
              QStringLiteral("旷工登记成功！"));
    EXPECT_EQ(Attendance::classify(true, false, true, end, at("09:00:00")).status,
              QStringLiteral("请假"));
}

TEST(AttendanceShifts, TheNearestShiftIsPreselectedTheLaterOnATie) {
    // The result is an index into this list. The third shift has times that cannot be parsed and
    // must be passed over without moving the indexes of the others. The fourth repeats the second,
    // so those two tie at any moment and the later one, index 3, has to win.
    const QList<AttendanceShift> shifts{{"1", "早班", "08:30", "17:30"},
                                        {"2", "中班", "10:30", "19:00"},
                                        {"3", "坏班", "  :  ", "99:99"},
                                        {"4", "同班", "10:30", "19:00"}};
    EXPECT_EQ(Attendance::defaultShift(shifts, false, at("08:00:00")), 0);
    // 09:30:30 is 60 minutes after the first and 59 before the others: whole minutes tie.
    EXPECT_EQ(Attendance::defaultShift(shifts, false, at("09:30:30")), 3);
    // 59 minutes after 08:30 against 61 before 10:30, so the first shift is still nearer.
    EXPECT_EQ(Attendance::defaultShift(shifts, false, at("09:29:00")), 0);
    // For an end the closing times are compared. 18:10 is 40 minutes from 17:30 and 50 from 19:00;
    // ten minutes later the distances are swapped and the choice moves to index 3.
    EXPECT_EQ(Attendance::defaultShift(shifts, true, at("18:10:00")), 0);
    EXPECT_EQ(Attendance::defaultShift(shifts, true, at("18:20:00")), 3);
    // With the unreadable shift alone, or no shift at all, there is nothing to choose and the
    // answer is -1, which callers must not use as an index.
    EXPECT_EQ(Attendance::defaultShift(shifts.mid(2, 1), false, at("08:00:00")), -1);
    EXPECT_EQ(Attendance::defaultShift({}, false, at("08:00:00")), -1);
}

using AttendanceSignInTest = AttendanceTest;

// The refusal text is filled only for a failed look-up, and it tells an unknown code from a
// disabled employee, who is named in it.
TEST_P(AttendanceSignInTest, TheLookUpFindsByCodeOrLoginAndRefusesUnknownAndDisabled) {
    QString refusal;
    auto found = Attendance::findEmployee(db(), QStringLiteral("zhang"), refusal);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, QStringLiteral("Y1"));
    EXPECT_EQ(found->deptName, QStringLiteral("一店"));
    EXPECT_EQ(found->fingerprint.size(), 40);
    EXPECT_TRUE(Attendance::findEmployee(db(), QStringLiteral("Y4"), refusal));
    EXPECT_FALSE(Attendance::findEmployee(db(), QStringLiteral("Y9"), refusal));
    EXPECT_EQ(refusal, QStringLiteral("[工号]不存在,请重新填写!"));
    EXPECT_FALSE(Attendance::findEmployee(db(), QStringLiteral("Y3"), refusal));
    EXPECT_EQ(refusal, QStringLiteral("员工[王五]已停止使用!"));
}

// A record is a duplicate when day, employee, shift and direction are all the same. The steps
// change one of these at a time: the second start is refused, then the end of the same shift and
// the start of the next day are accepted.
TEST_P(AttendanceSignInTest, ASecondStartIsRefusedTheEndOfThatShiftIsTaken) {
    EXPECT_EQ(signIn(request("Y1", "08:29:00")), Attendance::SignInFocus::Code);
    EXPECT_EQ(prompt.last().text, QStringLiteral("签到成功！\n\n恭喜您按时上班！0小时1分！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    QSqlQuery q = db().exec(QStringLiteral("select * from KQ_JL"));
    ASSERT_TRUE(q.next());
    const QSqlRecord row = q.record();
    EXPECT_EQ(row.value("YGBM").toString(), QStringLiteral("Y1"));
    EXPECT_EQ(row.value("YGMC").toString(), QStringLiteral("张三"));
    EXPECT_EQ(row.value("BCMC").toString(), QStringLiteral("早班"));
    EXPECT_EQ(row.value("QDLX").toString(), QStringLiteral("上班"));
    EXPECT_EQ(row.value("QDZT").toString(), QStringLiteral("正常"));
    EXPECT_EQ(row.value("ZD_H").toInt(), 0);
    EXPECT_EQ(row.value("ZD_M").toInt(), 1);
    // The duration goes into the pair of columns of its status. One minute early fills ZD_H and
    // ZD_M, and the late column stays null, not 0.
    EXPECT_TRUE(row.value("CD_M").isNull());
    EXPECT_EQ(row.value("BMMC").toString(), QStringLiteral("一店"));
    EXPECT_EQ(row.value("CZYMC").toString(), QStringLiteral("管理员"));
    EXPECT_EQ(DateFormats::toText(DateFormats::fromDbValue(row.value("QDSJ"))),
              QStringLiteral("2026-12-28 08:29:00"));
    // Lets go of the open select before the next sign-ins write through the same connection. row
    // keeps its own copy of the values.
    q = QSqlQuery();

    signIn(request("Y1", "08:40:00"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("不好意思，请不要重复签到！"));
    signIn(request("Y1", "18:00:00", true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("签到成功！\n\n辛苦了，您加班时间为0小时30分！"));
    EXPECT_EQ(count("select count(*) from KQ_JL where YGBM='Y1'"), 2);
    EXPECT_EQ(count("select JB_M from KQ_JL where QDLX=?", {QStringLiteral("下班")}), 30);
    // The next day is a day of its own.
    AttendanceSignIn next = request("Y1", "08:40:00");
    // The day comes from now, so moving it is enough to leave the duplicate rule; 08:40 is then 10
    // minutes late.
    next.now = next.now.addDays(1);
    signIn(next);
    EXPECT_EQ(prompt.last().text, QStringLiteral("签到成功！\n\n不好意思，您迟到0小时10分！"));
}

// The returned focus names the field the operator has to correct. Each refusal must come before
// anything is stored, which the count of 0 in the middle proves for all the attempts above it.
TEST_P(AttendanceSignInTest, ChecksComeBeforeTheFingerprintAndTheRecord) {
    AttendanceSignIn r = request("Y1", "08:00:00");
    r.shiftCode.clear();
    EXPECT_EQ(signIn(r), Attendance::SignInFocus::Shift);
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[班次]！"));
    r = request("", "08:00:00");
    EXPECT_EQ(signIn(r), Attendance::SignInFocus::Code);
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[工号]！"));
    r = request("Y1", "08:00:00");
    r.leave = true;
    EXPECT_EQ(signIn(r), Attendance::SignInFocus::Reason);
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写[事由]呢！"));
    // No template: the bridge's own message, nothing written.
    EXPECT_EQ(signIn(request("Y2", "08:00:00")), Attendance::SignInFocus::None);
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在[基础资料-员工资料]中注册指纹信息！"));
    // From here the script answers "0000", so the absence and the leave further down could not
    // succeed if they asked for a finger.
    fingerprintProgram(false);
    EXPECT_EQ(signIn(request("Y1", "08:00:00")), Attendance::SignInFocus::None);
    EXPECT_EQ(prompt.last().text, QStringLiteral("指纹验证失败，请重新签到！"));
    EXPECT_EQ(count("select count(*) from KQ_JL"), 0);

    // Absence and leave need no finger.
    r = request("Y2", "08:00:00");
    r.absent = true;
    signIn(r);
    EXPECT_EQ(prompt.last().text, QStringLiteral("旷工登记成功！"));
    r = request("Y1", "08:00:00", true);
    r.leave = true;
    r.reason = QStringLiteral("看病");
    signIn(r);
    EXPECT_EQ(prompt.last().text, QStringLiteral("请假登记成功！"));
    EXPECT_EQ(value("select QJSY from KQ_JL where YGBM='Y1'"), QStringLiteral("看病"));
    EXPECT_EQ(value("select QDZT from KQ_JL where YGBM='Y2'"), QStringLiteral("旷工"));
    // Asked through scalar() because value() would turn a null into an empty text and hide the
    // difference.
    EXPECT_TRUE(db().scalar(QStringLiteral("select JB_M from KQ_JL where YGBM='Y1'")).isNull());
}

TEST_P(AttendanceSignInTest, AFaultAtAnyStatementLeavesNoRecordAndSaysWhy) {
    const AttendanceSignIn r = request("Y1", "08:00:00");
    // The first lambda is the work to be broken at one statement after another, the second gives
    // the rows that must not change when it breaks. The single record left afterwards comes from
    // the run that got through.
    const int through = failEachStatement(
        db(),
        [&] {
            AttendanceStatus status;
            Attendance::record(db(), r, *r.employee, status);
        },
        [&] { return rowsOf(db(), {"select * from KQ_JL"}); });
    EXPECT_GT(through, 3);
    EXPECT_EQ(count("select count(*) from KQ_JL"), 1);

    // Without this the same sign-in would be refused as a duplicate and never show the failure
    // message.
    exec("delete from KQ_JL");
    db().failAtStatement(1);
    signIn(r);
    // The fault is switched off before the count below, which runs on the same connection.
    db().failAtStatement(0);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("签到失败！原因：")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(count("select count(*) from KQ_JL"), 0);
}

// Calls record() and not signIn(), so the two threads share neither the prompt nor the fingerprint
// program. Each opens its own connection to the same account set.
TEST_P(AttendanceSignInTest, TwoWorkstationsSigningOneEmployeeInStoreOneRecord) {
    const AttendanceSignIn r = request("Y1", "08:00:00");
    const ConnectionParams params = set->params();
    // Sized before the threads start, so each writes to its own slot and the list is not resized
    // under them.
    QList<Attendance::RecordResult> results(2);
    const QStringList errors = runConcurrently(2, [&](int s) {
        Connection conn;
        conn.open(params);
        AttendanceStatus status;
        results[s] = Attendance::record(conn, r, *r.employee, status);
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("select count(*) from KQ_JL"), 1);
    // The loser of the race must come back with Duplicate; an exception would have shown up in
    // errors.
    EXPECT_EQ(results.count(Attendance::RecordResult::Recorded), 1);
    EXPECT_EQ(results.count(Attendance::RecordResult::Duplicate), 1);
}

ATTENDANCE_ENGINES(AttendanceSignInTest);

using AttendanceReportTest = AttendanceTest;

// The rows a statement gives: one text per row of the named columns.
QStringList reportRows(Connection& conn, const AttendanceReports::Statement& s,
                       const QStringList& columns) {
    QStringList rows;
    conn.query(s.sql, s.binds, [&](QSqlQuery& q) {
        while (q.next()) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = q.value(c);
                cells << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
            }
            rows << cells.join(QLatin1Char(' '));
        }
    });
    return rows;
}

// Five records are stored: three of Y1, one absence of Y2 and one late start of Y4. The
// expectations below are counted from these, so a change to one sign-in moves several of them.
TEST_P(AttendanceReportTest, ListsAndCountsByStatusDepartmentAndRights) {
    signIn(request("Y1", "08:20:00"));
    signIn(request("Y1", "17:59:00", true)); // 29 minutes after: on time
    AttendanceSignIn r = request("Y1", "18:10:00", true);
    r.now = r.now.addDays(1);
    signIn(r); // overtime the next day
    r = request("Y2", "08:00:00");
    r.absent = true;
    signIn(r);
    r = request("Y4", "08:40:00");
    signIn(r);
    ASSERT_EQ(count("select count(*) from KQ_JL"), 5);

    AttendanceReports::Filter f;
    f.from = QDate(2026, 12, 28);
    f.to = QDate(2026, 12, 29);
    f.status = QStringLiteral("加班");
    AttendanceReports::Statement s = AttendanceReports::recordList(f);
    EXPECT_EQ(reportRows(db(), s, {"JB_H", "JB_M"}), QStringList{"0 40"});
    f.status = QStringLiteral("全部");
    // Department 01 takes in its section 0101, so Y2's record joins the three of Y1, and only Y4's
    // is left out.
    f.department = QStringLiteral("01");
    EXPECT_EQ(reportRows(db(), AttendanceReports::recordList(f), {"ZD_M"}).size(), 4);
    f.employee = QStringLiteral("Y2");
    EXPECT_EQ(reportRows(db(), AttendanceReports::recordList(f), {"ZD_M"}).size(), 1);
    // "%" stands for no restriction. Ending the range on the 28th drops Y1's overtime of the 29th:
    // 4 records become 3.
    f.employee = QStringLiteral("%");
    f.to = QDate(2026, 12, 28);
    EXPECT_EQ(reportRows(db(), AttendanceReports::recordList(f), {"ZD_M"}).size(), 3);

    f.to = QDate(2026, 12, 29);
    f.department = QStringLiteral("%");
    // The summary has one row per employee, in the order Y1, Y2, Y4. A status that did not occur
    // is null and shows as "-".
    const QStringList counts{"ZCCS", "CDCS", "ZTCS", "JBCS", "KGCS", "QJCS"};
    EXPECT_EQ(reportRows(db(), AttendanceReports::summary(db().dialect(), f), counts),
              (QStringList{"2 - - 1 - -", "- - - - 1 -", "- 1 - - - -"}));

    // Without department rights "全部" shows nothing; a department right shows its rows.
    LoginName = QStringLiteral("zhang");
    // With no department right even the records of zhang himself, employee Y1, stay hidden. The
    // right is written as quoted codes, and 02 leaves just Y4, who came 10 minutes late.
    RightsDept.clear();
    EXPECT_TRUE(reportRows(db(), AttendanceReports::recordList(f), {"ZD_M"}).isEmpty());
    EXPECT_TRUE(reportRows(db(), AttendanceReports::summary(db().dialect(), f), counts).isEmpty());
    RightsDept = QStringLiteral("'02'");
    EXPECT_EQ(reportRows(db(), AttendanceReports::recordList(f), {"CD_M"}), QStringList{"10"});
}

// The duplicate test and the reports' day range read KQ_JL through its key and its day index.
TEST_P(AttendanceReportTest, TheRecordsAreFoundByIndexNotByReadingThemAll) {
    const bool server = db().dbType() == Dialect::Server;
    // On a nearly empty table PostgreSQL would choose a sequential scan even with a fitting index.
    // With this setting one appears in the plan only if no index can be used.
    if (server)
        exec("set enable_seqscan = off");
    for (const char* sql :
         {"select count(*) from KQ_JL where RQ='2026-12-28' and YGBM='Y1' and QDLX='上班' and "
          "BCBM='1'",
          "select * from KQ_JL where RQ between '2026-12-01' and '2026-12-31 23:59:59'"}) {
        QStringList plan;
        QSqlQuery q = db().exec(
            (server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) +
            QString::fromUtf8(sql));
        // PostgreSQL returns the plan text in its single column, SQLite in the fourth, after three
        // numbers. SQLite writes SCAN for reading a whole table and SEARCH for going through an
        // index.
        while (q.next())
            plan << q.value(server ? 0 : 3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QStringLiteral("Seq Scan")) ||
                     text.contains(QStringLiteral("SCAN KQ_JL")))
            << sql << "\n"
            << text.toStdString();
    }
    // The setting belongs to the session, so it is taken back on the same connection.
    if (server)
        exec("reset enable_seqscan");
}

// Both suites are aliases of the same fixture class, but GoogleTest goes by the suite name, so
// each needs its own instantiation.
ATTENDANCE_ENGINES(AttendanceReportTest);

} // namespace
