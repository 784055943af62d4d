/*
 * Decides what a sign-in counts as and stores it as one row of KQ_JL. signIn checks the request,
 * has the finger verified and hands over to record, which reads the shift's time, lets classify
 * judge it and inserts the row under a lock on the employee. A sign-in is identified by day,
 * employee, sign type and shift, and that combination is tested before and inside the transaction.
 * The caller supplies the time, so one moment serves the day, the status and the stored time.
 */
#include "hr/attendance/AttendanceRules.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdlib>

namespace Attendance {

namespace {

void warnTip(const QString& text, const QString& caption = PromptCaption::kTip) {
    MsgBox(nullptr, text, caption, MB::OK | MB::ICONWARNING);
}

const QString kDuplicate = QStringLiteral("不好意思，请不要重复签到！");

} // namespace

QString signTypeText(bool end) {
    return end ? QStringLiteral("下班") : QStringLiteral("上班");
}

QString dayText(const QDateTime& now) {
    return now.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Text that does not parse gives an invalid time, which defaultShift skips and record turns into a
// DbError.
QDateTime shiftTime(const QDateTime& now, const QString& hhmm) {
    const QTime t = QTime::fromString(hhmm.trimmed(), QStringLiteral("hh:mm"));
    if (!t.isValid())
        return {};
    return QDateTime(now.date(), t);
}

QList<AttendanceShift> loadShifts(Connection& conn) {
    QList<AttendanceShift> shifts;
    conn.query(QStringLiteral("select BM,MC,SBSJ,XBSJ from KQ_BC order by BM"), {},
               [&](QSqlQuery& q) {
                   while (q.next())
                       shifts.append({q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString(), q.value(3).toString()});
               });
    return shifts;
}

int defaultShift(const QList<AttendanceShift>& shifts, bool end, const QDateTime& now) {
    int best = -1;
    qint64 bestMinutes = 0;
    for (int i = 0; i < shifts.size(); ++i) {
        const QDateTime at = shiftTime(now, end ? shifts[i].end : shifts[i].start);
        if (!at.isValid())
            continue;
        // Seconds are dropped before comparing, so near misses count as ties. At 08:29:20, starts
        // of 08:00 and 08:59 are 1760 and 1780 seconds away, both 29 minutes, and the 08:59 shift
        // is chosen.
        const qint64 minutes = std::llabs(at.secsTo(now)) / 60;
        // The later shift wins a tie.
        if (best < 0 || minutes <= bestMinutes) {
            best = i;
            bestMinutes = minutes;
        }
    }
    return best;
}

AttendanceSpan span(const QDateTime& a, const QDateTime& b) {
    // A b earlier than a gives a zero span rather than negative parts.
    const qint64 seconds = std::max<qint64>(0, a.secsTo(b));
    AttendanceSpan s;
    s.hours = int(seconds / 3600);
    // 3725 seconds give 1 hour and 62 - 60 = 2 minutes; the last 5 seconds are dropped.
    s.minutes = int(seconds / 60 - qint64(s.hours) * 60);
    return s;
}

// Absence wins over leave when both are set. Neither looks at shiftAt, which is why record may
// pass an invalid time for them.
AttendanceStatus classify(bool end, bool absent, bool leave, const QDateTime& shiftAt,
                          const QDateTime& now) {
    AttendanceStatus r;
    if (absent) {
        r.status = QStringLiteral("旷工");
        r.message = QStringLiteral("旷工登记成功！");
        return r;
    }
    if (leave) {
        r.status = QStringLiteral("请假");
        r.message = QStringLiteral("请假登记成功！");
        return r;
    }
    if (!end) {
        // The added millisecond makes the exact start count as on time: with a shift at 08:00, a
        // start at 08:00:00.000 is "正常" and one at 08:00:00.001 is "迟到".
        if (shiftAt.addMSecs(1) > now) {
            r.status = QStringLiteral("正常");
            r.early = r.shown = span(now, shiftAt);
        } else {
            r.status = QStringLiteral("迟到");
            r.late = r.shown = span(shiftAt, now);
        }
    } else if (now >= shiftAt) {
        // A sign-off right at the end is on time, as a start right at the start is.
        r.overtime = r.shown = span(shiftAt, now);
        // Staying less than 30 minutes is still "正常", but the span is kept: 29 minutes are
        // recorded and named in the message under "正常", 30 make it "加班".
        r.status = r.overtime.hours * 60 + r.overtime.minutes < 30 ? QStringLiteral("正常")
                                                                   : QStringLiteral("加班");
    } else {
        r.status = QStringLiteral("早退");
        r.leftEarly = r.shown = span(now, shiftAt);
    }
    QString text;
    if (r.status == QStringLiteral("正常"))
        text = QStringLiteral("恭喜您按时") + signTypeText(end) + QStringLiteral("！");
    else if (r.status == QStringLiteral("加班"))
        text = QStringLiteral("辛苦了，您加班时间为");
    else
        text = QStringLiteral("不好意思，您") + r.status;
    // A difference under a minute has no text. A start 40 seconds late is "迟到" all the same, but
    // its message names no time.
    if (r.shown.shown())
        text += QString::number(r.shown.hours) + QStringLiteral("小时") +
                QString::number(r.shown.minutes) + QStringLiteral("分！");
    r.message = QStringLiteral("签到成功！\n\n") + text;
    return r;
}

// The text may match one employee's login name and another's code; the lowest code is then taken.
// Only a QY_FLAG of exactly "T" passes, so a null or empty flag refuses the employee too. The
// department name is looked up last, for accepted employees only.
std::optional<AttendanceEmployee> findEmployee(Connection& conn, const QString& text,
                                               QString& refusal) {
    refusal.clear();
    std::optional<AttendanceEmployee> found;
    QString enabled;
    conn.query(QStringLiteral("select BM,MC,BMBM,QY_FLAG,Fingerprint from BM_YG where DLMC=? or "
                              "BM=? order by BM"),
               {text, text}, [&](QSqlQuery& q) {
                   if (!q.next())
                       return;
                   found =
                       AttendanceEmployee{q.value(0).toString(), q.value(1).toString(),
                                          q.value(2).toString(), QString(), q.value(4).toString()};
                   enabled = q.value(3).toString();
               });
    if (!found) {
        refusal = QStringLiteral("[工号]不存在,请重新填写!");
        return std::nullopt;
    }
    if (enabled != QLatin1String("T")) {
        refusal = QStringLiteral("员工[") + found->name + QStringLiteral("]已停止使用!");
        return std::nullopt;
    }
    found->deptName = TFormDM::LookupName(QStringLiteral("BM_BM"), found->deptCode);
    return found;
}

// The status is not part of the test, so a recorded absence or leave also blocks a later sign-in
// of the same type for that shift and day.
bool isRecorded(Connection& conn, const QString& day, const QString& employeeCode,
                const QString& signType, const QString& shiftCode) {
    return conn.scalar(
                   QStringLiteral("select count(*) from KQ_JL where RQ=? and YGBM=? and QDLX=? and "
                                  "BCBM=?"),
                   {QDate::fromString(day, QStringLiteral("yyyy-MM-dd")), employeeCode, signType,
                    shiftCode})
               .toInt() > 0;
}

namespace {

// A difference that does not apply is stored as a null integer, which keeps it apart from a real
// zero, such as a start exactly on time.
QVariant hoursOf(const AttendanceSpan& s, bool used) {
    return used ? QVariant(s.hours) : QVariant(QMetaType(QMetaType::Int));
}
QVariant minutesOf(const AttendanceSpan& s, bool used) {
    return used ? QVariant(s.minutes) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

// The checks run from the cheapest to the fingerprint, so nobody is asked for a finger while the
// form is incomplete. The returned focus tells the window where to continue.
SignInFocus signIn(Connection& conn, const AttendanceSignIn& r,
                   const std::function<bool(const QString& fingerprint)>& verify) {
    if (CheckFilled(nullptr, r.shiftCode, QStringLiteral("班次")))
        return SignInFocus::Shift;
    if (CheckFilled(nullptr, r.employeeCode, QStringLiteral("工号")))
        return SignInFocus::Code;
    if (r.leave && r.reason.isEmpty()) {
        warnTip(QStringLiteral("还没有填写[事由]呢！"));
        return SignInFocus::Reason;
    }
    // The code is only taken once the look-up found its employee.
    if (!r.employee || r.employee->code != r.employeeCode) {
        // The employee held by the request may belong to a code typed earlier, so a mismatch is
        // refused as if nothing had been found.
        warnTip(QStringLiteral("[工号]不存在,请重新填写!"), QStringLiteral("提示"));
        return SignInFocus::Code;
    }
    const AttendanceEmployee& e = *r.employee;
    // An empty verify counts as a finger not confirmed, so a timed sign-in is never recorded
    // without a check.
    if (!r.absent && !r.leave && !(verify ? verify(e.fingerprint) : false))
        return SignInFocus::None;

    RecordResult result = RecordResult::Recorded;
    AttendanceStatus status;
    try {
        result = record(conn, r, e, status);
    } catch (const DbError& err) {
        MsgBoxWithReason(nullptr, QStringLiteral("签到失败！"), err.text(), PromptCaption::kTip,
                         MB::OK | MB::ICONWARNING);
        return SignInFocus::Code;
    }
    if (result == RecordResult::Duplicate)
        warnTip(kDuplicate);
    else
        MsgBox(nullptr, status.message, PromptCaption::kTip, MB::OK | MB::ICONINFORMATION);
    return SignInFocus::Code;
}

RecordResult record(Connection& conn, const AttendanceSignIn& r, const AttendanceEmployee& e,
                    AttendanceStatus& status) {
    const QString type = signTypeText(r.end);
    const QString day = dayText(r.now);
    // Tested before the shift is read, so a repeated sign-in is reported as a duplicate even if
    // the shift's time has become unusable.
    if (isRecorded(conn, day, e.code, type, r.shiftCode))
        return RecordResult::Duplicate;
    const bool timed = !r.absent && !r.leave;
    QDateTime at;
    if (timed) {
        // The times are read afresh by shift code, not taken from the request. A shift that no
        // longer exists leaves both texts empty and ends in the DbError below, before a
        // transaction is opened.
        QString start, finish;
        conn.query(QStringLiteral("select SBSJ,XBSJ from KQ_BC where BM=?"), {r.shiftCode},
                   [&](QSqlQuery& q) {
                       if (q.next()) {
                           start = q.value(0).toString();
                           finish = q.value(1).toString();
                       }
                   });
        const QString hhmm = r.end ? finish : start;
        at = shiftTime(r.now, hhmm);
        if (!at.isValid())
            throw DbError(QStringLiteral("班次[") + r.shiftName + QStringLiteral("]的时间[") +
                          hhmm + QStringLiteral("]无效"));
    }
    status = classify(r.end, r.absent, r.leave, at, r.now);
    // At most one of these four flags is true, and it selects the pair of hour and minute columns
    // that gets values; the other pairs stay null. Absence and leave set none, so all eight
    // columns are null.
    const bool onTime = timed && !r.end && status.status == QStringLiteral("正常");
    const bool late = timed && !r.end && !onTime;
    const bool early = timed && r.end && status.status == QStringLiteral("早退");
    // Covers "正常" as well as "加班", so a sign-off 10 minutes after the end stores 0 and 10 as
    // overtime.
    const bool after = timed && r.end && !early;
    try {
        TransactionScope tx(conn);
        // Two workstations signing one employee in take turns here; the test is repeated
        // under that lock, since the other may have signed in meanwhile.
        conn.lockRow(QStringLiteral("BM_YG"), QStringLiteral("BM"), e.code);
        if (isRecorded(conn, day, e.code, type, r.shiftCode))
            return RecordResult::Duplicate;
        // The 21 values follow the column list by position. RQ takes the bare date that isRecorded
        // compares, QDSJ the full time.
        conn.run(
            QStringLiteral(
                "insert into KQ_JL(RQ,YGBM,YGMC,BCBM,BCMC,QDLX,QDSJ,QDZT,QJSY,BZ,ZD_H,ZD_M,CD_H,"
                "CD_M,ZT_H,ZT_M,JB_H,JB_M,BMBM,BMMC,CZYMC) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {r.now.date(),
             e.code,
             e.name,
             r.shiftCode,
             r.shiftName,
             type,
             r.now,
             status.status,
             r.reason,
             r.remark,
             hoursOf(status.early, onTime),
             minutesOf(status.early, onTime),
             hoursOf(status.late, late),
             minutesOf(status.late, late),
             hoursOf(status.leftEarly, early),
             minutesOf(status.leftEarly, early),
             hoursOf(status.overtime, after),
             minutesOf(status.overtime, after),
             e.deptCode,
             e.deptName,
             r.operatorName});
        tx.commit();
    } catch (const DbError&) {
        // The loser of two workstations writing one key hears it as a duplicate.
        bool duplicate = false;
        // The transaction scope has already ended here, so this reads what is stored now. If the
        // test fails as well, its error is dropped and the throw below passes on the original one.
        try {
            duplicate = isRecorded(conn, day, e.code, type, r.shiftCode);
        } catch (const DbError&) {
        }
        if (duplicate)
            return RecordResult::Duplicate;
        throw;
    }
    return RecordResult::Recorded;
}

// In the first branch the outcome is returned as it is, so the user does not get a second warning
// on top of the one already shown.
bool verifyFingerprint(const QString& fingerprint) {
    // Without a template or the program, VerifyFingerprint says why itself.
    if (fingerprint.size() < 10 || !QFileInfo::exists(FingerprintExchange::programPath()))
        return VerifyFingerprint(fingerprint);
    if (VerifyFingerprint(fingerprint))
        return true;
    warnTip(QStringLiteral("指纹验证失败，请重新签到！"));
    return false;
}

} // namespace Attendance
