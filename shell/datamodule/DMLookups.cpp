// Look-up lists of the department and staff choosers, the period choices of report windows and
// the small code queries windows ask of the account set.
#include "shell/datamodule/DMForm.h"

#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString kAll = QStringLiteral("全部");

Connection& accountSet() {
    return TFormDM::Instance().MainConnection;
}

// Every row's MC becomes 4 × CC blanks + the name. The rows are the caller's look-up copy; the
// list is never written back.
void indentNames(Dataset& q) {
    // Staff and look-up queries without a CC column stay flat; nothing in them is edited.
    if (!q.hasField(QStringLiteral("CC")))
        return;
    const ControlsDisabled walk(q);
    for (q.first(); !q.eof(); q.next()) {
        const int level = q.asInteger(QStringLiteral("CC"));
        // Top-level names stay as they are. A CC of 2 gives 8 leading blanks; a null or negative
        // level must not reach the blank count.
        if (level <= 0)
            continue;
        q.setValue(QStringLiteral("MC"),
                   QString(4 * level, QLatin1Char(' ')) + q.asString(QStringLiteral("MC")));
        q.post();
    }
}

// The "all" row: BM "%" (no restriction for the callers' like conditions), sorted first.
void appendAllRow(Dataset& q) {
    q.append();
    q.setValue(QStringLiteral("BM"), QStringLiteral("%"));
    q.setValue(QStringLiteral("MC"), kAll);
    // Only the department list selects MZ, the name that stays free of indentation. The staff list
    // has just BM and MC, so the test lets both share this row.
    if (q.hasField(QStringLiteral("MZ")))
        q.setValue(QStringLiteral("MZ"), kAll);
    q.post();
    q.setSort(QStringLiteral("BM"));
}

} // namespace

// Fills dataSet with the departments whose QY_FLAG is T, in BM order, then indents the names for
// display. It also has a side effect: an empty UserDept is set from the list. Only the exact text
// "ALL" as mode adds the "all" row.
void TFormDM::OpenDeptList(Dataset& dataSet, bool noSections, bool onlyAllowed,
                           const QString& mode) {
    dataSet.close();
    // MC is selected twice. indentNames rewrites the first copy, so callers that need the bare
    // name take it from MZ.
    QString sql = QStringLiteral("select BM,MC,CC,FL,LX,XZ,MC as MZ from BM_BM where QY_FLAG=") +
                  sqlQuote(QStringLiteral("T"));
    if (noSections)
        sql += QStringLiteral(" and LX<>") + sqlQuote(QStringLiteral("科室"));
    // DeptFilter is handed "and" because its text is appended to a where clause that already has a
    // condition.
    if (onlyAllowed)
        sql += DeptFilter(QStringLiteral("BM"), QStringLiteral("and"));
    sql += QStringLiteral(" order by BM");
    dataSet.setSql(sql);
    dataSet.open();
    // The first department listed becomes the default while none is set. This has to come before
    // appendAllRow, or the "%" row could be taken for a department. UserDept is shared, so later
    // calls keep the value found here.
    if (UserDept.isEmpty() && !dataSet.isEmpty()) {
        dataSet.first();
        UserDept = dataSet.asString(QStringLiteral("BM"));
    }
    indentNames(dataSet);
    if (mode == QLatin1String("ALL"))
        appendAllRow(dataSet);
    // Accepted last, because both the indentation and the "all" row were made as ordinary edits of
    // the rows.
    dataSet.acceptChanges();
    dataSet.first();
}

// Lists staff whose QY_FLAG is T, by department and then by code. deptCode narrows the list only
// when LimitStaffToDept is on and it names a real department; empty and "%", the code of the "all"
// row, both mean no restriction.
void TFormDM::OpenEmployeeList(Dataset& query, const QString& deptCode, const QString& mode) {
    query.close();
    QString sql =
        QStringLiteral("select BM,MC from BM_YG where QY_FLAG=") + sqlQuote(QStringLiteral("T"));
    // A child department's code begins with its parent's code.
    const bool limited = LimitStaffToDept && !deptCode.isEmpty() && deptCode != QLatin1String("%");
    if (limited)
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
    sql += QStringLiteral(" order by BMBM,BM");
    query.setSql(sql);
    // The same flag guards the condition and its parameter, so the placeholder count and the bound
    // values stay in step. With deptCode "01" the prefix match keeps staff of "01" and "0103" but
    // not of "02".
    if (limited)
        query.addParam(Dialect::likeValue(deptCode, Dialect::Match::Prefix));
    query.open();
    if (mode == QLatin1String("ALL"))
        appendAllRow(query);
    query.acceptChanges();
    query.first();
}

// For a query whose SQL the caller has already set. Reopening it first brings back the stored
// names; without that, a second call would indent names that are indented already.
void TFormDM::IndentLookup(Dataset& query, const QString& mode) {
    query.close();
    query.open();
    indentNames(query);
    if (mode == QLatin1String("ALL"))
        appendAllRow(query);
    query.acceptChanges();
    query.first();
}

// ApplyPeriod compares against these exact captions, so a change here needs the same change there.
// The first entry is a prompt with no branch in ApplyPeriod and leaves the dates alone.
QStringList TFormDM::PeriodChoices() {
    return {QStringLiteral("时段选择"), QStringLiteral("今天"), QStringLiteral("昨天"),
            QStringLiteral("前天"),     QStringLiteral("本周"), QStringLiteral("上周"),
            QStringLiteral("本月"),     QStringLiteral("上月"), QStringLiteral("上旬"),
            QStringLiteral("中旬"),     QStringLiteral("下旬"), QStringLiteral("近七天"),
            QStringLiteral("近一个月"), QStringLiteral("今年"), QStringLiteral("去年")};
}

// Turns a caption into a first and last day, counted from ServerDate and not from the clock of
// this computer. With an unknown caption or no valid server date, from and to keep what the caller
// had.
void TFormDM::ApplyPeriod(const QString& period, QDate& from, QDate& to) {
    const QDate sd = ServerDate;
    if (!sd.isValid())
        return;
    const int w = sd.dayOfWeek(); // 1 Monday .. 7 Sunday
    const QDate first(sd.year(), sd.month(), 1);
    if (period == QStringLiteral("今天")) {
        from = to = sd;
    } else if (period == QStringLiteral("昨天")) {
        from = to = sd.addDays(-1);
    } else if (period == QStringLiteral("前天")) {
        from = to = sd.addDays(-2);
    } else if (period == QStringLiteral("本周")) {
        // Weeks start on Monday. On a Wednesday w is 3, so 1 - 3 goes back two days.
        from = sd.addDays(1 - w);
        to = sd;
    } else if (period == QStringLiteral("上周")) {
        // The whole previous week: on a Wednesday the offsets are -9 and -3, the Monday and Sunday
        // before this week.
        from = sd.addDays(1 - w - 7);
        to = sd.addDays(1 - w - 1);
    } else if (period == QStringLiteral("本月")) {
        from = first;
        to = sd;
    } else if (period == QStringLiteral("上月")) {
        // Both ends are derived from day 1, so month lengths and the turn of the year need no
        // special case: in March this gives 1 February to the last day of February.
        from = first.addMonths(-1);
        to = first.addDays(-1);
    } else if (period == QStringLiteral("上旬")) {
        from = first;
        // The three ten-day periods end on their fixed day even when that is still ahead, unlike
        // the current month, which stops at today.
        to = QDate(sd.year(), sd.month(), 10);
    } else if (period == QStringLiteral("中旬")) {
        from = QDate(sd.year(), sd.month(), 11);
        to = QDate(sd.year(), sd.month(), 20);
    } else if (period == QStringLiteral("下旬")) {
        from = QDate(sd.year(), sd.month(), 21);
        // The day before the first of next month, so the last period ends on 28, 29, 30 or 31 as
        // the month requires.
        to = first.addMonths(1).addDays(-1);
    } else if (period == QStringLiteral("近七天")) {
        from = sd.addDays(-7);
        to = sd;
    } else if (period == QStringLiteral("近一个月")) {
        from = sd.addDays(-30);
        to = sd;
    } else if (period == QStringLiteral("今年")) {
        from = QDate(sd.year(), 1, 1);
        to = sd;
    } else if (period == QStringLiteral("去年")) {
        from = QDate(sd.year() - 1, 1, 1);
        to = QDate(sd.year() - 1, 12, 31);
    }
}

// expression is everything that follows "select distinct", including its from clause, and goes
// into the SQL as it stands. Only the first column is read.
QStringList TFormDM::DistinctValues(const QString& expression) {
    Dataset q(&accountSet());
    q.setSql(QStringLiteral("select distinct ") + expression);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next()) {
        const QString v = q.value(0).toString();
        // A null turns into an empty string above, so nulls and empty values are both left out.
        if (!v.isEmpty())
            values << v;
    }
    q.close();
    return values;
}

// Turns a condition built as "and ..." into a where clause: "and BM='01'" loses its leading word
// and gets " where " instead. An empty condition gives an empty string, so the result can be
// appended without a test.
QString TFormDM::MakeWhere(const QString& condition) {
    QString c = condition.trimmed();
    if (c.isEmpty())
        return QString();
    if (c.left(3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
        c.remove(0, 3);
    return QStringLiteral(" where ") + c;
}

// The forgiving look-up for display: a null code, an unacceptable table name, a missing row and a
// database error all give an empty name. SelectValue, by contrast, lets a DbError through.
QString TFormDM::LookupName(const QString& table, const QVariant& code) {
    if (code.isNull() || !code.isValid() || !isPlainIdentifier(table))
        return QString();
    try {
        Dataset q(&accountSet());
        // A table name cannot be a bound parameter, which is why it is tested above; the code is
        // bound.
        q.setSql(QStringLiteral("select MC from ") + table + QStringLiteral(" where BM=?"));
        q.addParam(code.toString());
        q.open();
        const QString name = q.isEmpty() ? QString() : q.value(0).toString();
        q.close();
        return name;
    } catch (const DbError&) {
        return QString();
    }
}

// Reads one field of the first row matching the key, which is bound as text. A missing row and a
// null field both come back as an empty string, so callers cannot tell them apart.
QString TFormDM::SelectValue(const QString& table, const QString& field, const QString& keyField,
                             const QVariant& keyValue) {
    requirePlainIdentifier(table);
    requirePlainIdentifier(field);
    requirePlainIdentifier(keyField);
    Dataset q(&accountSet());
    q.setSql(QStringLiteral("select ") + field + QStringLiteral(" from ") + table +
             QStringLiteral(" where ") + keyField + QStringLiteral("=?"));
    q.addParam(keyValue.toString());
    q.open();
    const QString value = q.isEmpty() ? QString() : q.value(0).toString();
    q.close();
    return value;
}

// Unlike SelectValue, this binds the value with its own type, not as text.
bool TFormDM::RowExists(const QString& table, const QString& field, const QVariant& value) {
    requirePlainIdentifier(table);
    requirePlainIdentifier(field);
    Dataset q(&accountSet());
    q.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + field +
             QStringLiteral("=?"));
    q.addParam(value);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// Besides answering, it warns the user when the code is taken, so the caller only has to stop. One
// row is enough for the answer, hence the limit.
bool TFormDM::CodeExists(QWidget* handle, const QString& table, const QString& code) {
    requirePlainIdentifier(table);
    Dataset q(&accountSet());
    q.setSql(FormDM->MainConnection.dialect().limit(
        QStringLiteral("select 1 from ") + table + QStringLiteral(" where BM=?"), 1));
    q.addParam(code);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    if (found)
        Prompt::instance().message(handle, QStringLiteral("该编码已存在!"),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
    return found;
}

// Codes longer than two characters are refused at once and leave the query on its current row.
bool TFormDM::LocateShortCode(const QString& code, Dataset& query) {
    if (code.size() > 2)
        return false;
    return query.locate(QStringLiteral("BM"), code, Dataset::CaseInsensitive);
}

// False means the target was already there and was left alone; true means it was copied. Every
// failure throws.
bool TFormDM::CopyFileIfMissing(const QString& source, const QString& target) {
    if (QFileInfo::exists(target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (QStringLiteral("无法打开文件") + source + QStringLiteral("：") + in.errorString())
                .toStdString());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            (QStringLiteral("无法创建文件") + target + QStringLiteral("：") + out.errorString())
                .toStdString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk before the end of the file means the read failed; without this test the
        // loop would never finish. A short write counts as a failure too.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            throw std::runtime_error((QStringLiteral("写入文件失败：") + target).toStdString());
    }
    return true;
}
