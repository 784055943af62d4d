#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Connection;

// A shift of KQ_BC: code, name, start and end as "hh:mm".
struct AttendanceShift {
    QString code;
    QString name;
    QString start;
    QString end;
};

// The employee a sign-in is for, as the look-up found it in BM_YG.
struct AttendanceEmployee {
    QString code;
    QString name;
    QString deptCode;
    QString deptName;
    QString fingerprint;
};

// Whole hours and the remaining whole minutes of a time difference.
struct AttendanceSpan {
    int hours = 0;
    int minutes = 0;
    bool shown() const { return hours > 0 || minutes > 0; }
    bool operator==(const AttendanceSpan&) const = default;
};

// The status of a sign-in with the differences it records and the message it shows.
struct AttendanceStatus {
    QString status; // "正常", "迟到", "早退", "加班", "旷工", "请假"
    AttendanceSpan early, late, leftEarly, overtime; // ZD, CD, ZT, JB
    AttendanceSpan shown;                            // the difference the message names
    QString message;
};

// What the attendance window hands to a sign-in.
struct AttendanceSignIn {
    QDateTime now; // the server time of the sign-in
    QString shiftCode;
    QString shiftName;
    bool end = false; // "下班" rather than "上班"
    QString employeeCode;
    std::optional<AttendanceEmployee> employee; // as the look-up found it
    bool absent = false;
    bool leave = false;
    QString reason;
    QString remark;
    QString operatorName;
};

// The attendance rules without widgets: shifts, the employee look-up, the status of a sign-in
// against its shift and the record of KQ_JL. Messages go through Prompt.
namespace Attendance {

// "上班" or "下班".
QString signTypeText(bool end);
// The day text "yyyy-MM-dd" of a server time.
QString dayText(const QDateTime& now);
// The shift's start or end on the day of now; invalid when the shift's time is not "hh:mm".
QDateTime shiftTime(const QDateTime& now, const QString& hhmm);

// The shifts in code order.
QList<AttendanceShift> loadShifts(Connection& conn);
// The index of the shift whose start (or end) on the day of now is nearest to now in whole
// minutes, the last in code order on a tie; -1 without a usable shift.
int defaultShift(const QList<AttendanceShift>& shifts, bool end, const QDateTime& now);

// The difference from a to b (b not earlier than a) in whole hours and remaining minutes.
AttendanceSpan span(const QDateTime& a, const QDateTime& b);
// The status of a start or end at now against the shift's time (absence and leave first).
AttendanceStatus classify(bool end, bool absent, bool leave, const QDateTime& shiftAt,
                          const QDateTime& now);

// The employee whose login name or code is text; a refusal message otherwise ("[工号]不存在,
// 请重新填写!" or "员工[…]已停止使用!").
std::optional<AttendanceEmployee> findEmployee(Connection& conn, const QString& text,
                                               QString& refusal);

// True when the employee already signed in with that type for the shift on that day.
bool isRecorded(Connection& conn, const QString& day, const QString& employeeCode,
                const QString& signType, const QString& shiftCode);

// What the window does after a sign-in: focus the shift or the reason, clear and focus the
// code (recorded, refused as a duplicate or failed), or nothing (the fingerprint stopped it).
enum class SignInFocus { Shift, Code, Reason, None };

// The checks of a sign-in, the fingerprint check (verify, unless absent or on leave), the
// duplicate test and the record in one transaction, each with its message. verify returns true
// when the finger matches the template (it shows its own messages when it cannot check).
SignInFocus signIn(Connection& conn, const AttendanceSignIn& request,
                   const std::function<bool(const QString& fingerprint)>& verify);

enum class RecordResult { Recorded, Duplicate };
// The status of the sign-in and its row of KQ_JL, written in one transaction after the
// duplicate test, which is repeated inside it (a duplicate writes nothing). Throws DbError.
RecordResult record(Connection& conn, const AttendanceSignIn& request,
                    const AttendanceEmployee& employee, AttendanceStatus& status);

// The check of the outside fingerprint program (VerifyFingerprint); a finger it does not
// confirm is refused with "指纹验证失败，请重新签到！".
bool verifyFingerprint(const QString& fingerprint);

} // namespace Attendance
