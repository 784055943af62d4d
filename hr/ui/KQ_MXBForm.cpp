/*
 * Lists single attendance records, narrowed by dates, department, employee and sign-in status. The
 * frame supplies dates and department; this report adds the employee box and the status buttons,
 * and refills the employees when the department changes. When the list is computed, these choices
 * become one filter, and the resulting rows are matched to the fields by column name. The report
 * settings shared with the attendance summary are built here too.
 */
#include "hr/ui/KQ_MXBForm.h"

#include "hr/attendance/AttendanceReports.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The text a cell of the list shows for a day or a time of the record.
QVariant cellValue(const QString& field, const QVariant& v) {
    if (v.isNull())
        return {};
    // RQ is cut to its date while QDSJ keeps the time of day; other fields pass through unchanged.
    if (field == QLatin1String("RQ"))
        return DateFormats::toText(DateFormats::fromDbValue(v).date());
    if (field == QLatin1String("QDSJ"))
        return DateFormats::toText(DateFormats::fromDbValue(v));
    return v;
}

} // namespace

// Both reports take their settings from here, so a change shows in each. Only the caption, the
// department label and the sort order differ between them.
ReportSpec AttendanceReportSpec(const QString& caption, const QString& departmentLabel,
                                const QString& order) {
    ReportSpec s;
    s.caption = caption;
    s.departmentLabel = departmentLabel;
    s.condition = false;
    s.conditionButton = false;
    s.codeField = QStringLiteral("YGBM");
    s.order = order;
    s.headerWord = QStringLiteral("日期:");
    return s;
}

KQ_RecordReport::KQ_RecordReport(QWidget* owner)
    : ReportForm(owner,
                 AttendanceReportSpec(QStringLiteral("考勤记录"), QStringLiteral("部    门："),
                                      QStringLiteral("RQ,BMBM,YGBM"))),
      SQL_YG(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormKQ_MXBReport"));
    auto* employee = new QWidget(this);
    auto* row = new QHBoxLayout(employee);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("员    工："), employee));
    DBLookupComboBox_YG = new QComboBox(employee);
    DBLookupComboBox_YG->setObjectName(QStringLiteral("DBLookupComboBox_YG"));
    DBLookupComboBox_YG->setMinimumWidth(100);
    row->addWidget(DBLookupComboBox_YG);
    addFilter(employee);

    auto* group = new QGroupBox(QStringLiteral("签到状态"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QHBoxLayout(group);
    RadioGroup_ZT = new QButtonGroup(group);
    // Ids follow the list order, so 0 is always "全部", the button checked at the start, and the
    // statuses count up from 1.
    int id = 0;
    for (const QString& s : QStringList{QStringLiteral("全部")} + AttendanceReports::Statuses()) {
        auto* b = new QRadioButton(s, group);
        radios->addWidget(b);
        RadioGroup_ZT->addButton(b, id++);
    }
    RadioGroup_ZT->button(0)->setChecked(true);
    addFilter(group);
    // activated comes only from a user's choice, not from a change made in code, so FormCreate()
    // has to fill the employees itself.
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { DBLookupComboBox_BMClick(); });
}

// The frame is set up first because the employee list is then read for the department its box
// shows.
void KQ_RecordReport::FormCreate() {
    ReportForm::FormCreate();
    DBLookupComboBox_BMClick();
}

void KQ_RecordReport::FormClose() {
    ReportForm::FormClose();
    SQL_YG.close();
}

void KQ_RecordReport::DBLookupComboBox_BMClick() {
    // A department box with no current entry gives an invalid variant, which is replaced by "%",
    // the pattern that matches every code.
    const QVariant dept = DBLookupComboboxEh_BM->currentData();
    TFormDM::OpenEmployeeList(SQL_YG, dept.isValid() ? dept.toString() : QStringLiteral("%"),
                              QStringLiteral("ALL"));
    // Emptying and refilling the box moves its current index, so its signals are held back until
    // the list is complete.
    const QSignalBlocker block(DBLookupComboBox_YG);
    DBLookupComboBox_YG->clear();
    DBLookupComboBox_YG->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    for (int r = 0; r < SQL_YG.recordCount(); ++r) {
        const QString code = SQL_YG.valueAt(r, QStringLiteral("BM")).toString();
        // A "%" row in the employee list is skipped, since the "全部" entry added above already
        // stands for it.
        if (code != QLatin1String("%"))
            DBLookupComboBox_YG->addItem(SQL_YG.valueAt(r, QStringLiteral("MC")).toString(), code);
    }
    // The earlier employee may not belong to the new department, so the choice falls back to "全部".
    DBLookupComboBox_YG->setCurrentIndex(0);
}

// The button's caption is itself the filter value: the captions come from Statuses(), so they must
// not be reworded for display alone.
QString KQ_RecordReport::statusText() const {
    QAbstractButton* b = RadioGroup_ZT->checkedButton();
    return b ? b->text() : QStringLiteral("全部");
}

QList<ReportSummary::Field> KQ_RecordReport::fields() const {
    using namespace ReportSummary;
    return {
        {"RQ", "日期", kText, 10, 10},         {"BMBM", "部门编码", kText, 10, 8, false},
        {"BMMC", "部门", kText, 50, 11},       {"YGBM", "员工编码", kText, 10, 8, false},
        {"YGMC", "员工", kText, 10, 9},        {"BCBM", "班次编码", kText, 2, 5, false},
        {"BCMC", "班次", kText, 20, 9},        {"QDLX", "签到类型", kText, 4, 8},
        {"QDSJ", "签到时间", kText, 19, 16},   {"QDZT", "签到状态", kText, 4, 8},
        {"QJSY", "请假事由", kText, 50, 10},   {"ZD_H", "早到|小时", kInteger, 0, 5},
        {"ZD_M", "早到|分钟", kInteger, 0, 5}, {"CD_H", "迟到|小时", kInteger, 0, 5},
        {"CD_M", "迟到|分钟", kInteger, 0, 5}, {"ZT_H", "早退|小时", kInteger, 0, 5},
        {"ZT_M", "早退|分钟", kInteger, 0, 5}, {"JB_H", "加班|小时", kInteger, 0, 5},
        {"JB_M", "加班|分钟", kInteger, 0, 5}, {"CZYMC", "操作员", kText, 10, 8},
        {"BZ", "备注", kText, 250, 15},
    };
}

ReportSummary::Table KQ_RecordReport::summarise(Connection& conn,
                                                const ReportSummary::Filter& filter,
                                                const ReportSummary::Grouping&) {
    AttendanceReports::Filter f;
    f.from = filter.from;
    f.to = filter.to;
    f.department = filter.department;
    const QVariant employee = DBLookupComboBox_YG->currentData();
    // With nothing chosen the filter takes "%", the same value the "全部" entry carries.
    f.employee = employee.isValid() ? employee.toString() : QStringLiteral("%");
    f.status = statusText();
    const AttendanceReports::Statement s = AttendanceReports::recordList(f);
    const QStringList names = ReportSummary::FieldNames(fields());
    ReportSummary::Table table(names, int(names.size()));
    conn.query(s.sql, s.binds, [&](QSqlQuery& q) {
        // Column positions are looked up once per result, before the first row. A field the
        // statement doesn't return gets -1 and its cell stays empty, so the statement may order
        // its columns freely, unlike in the summary.
        QList<int> at;
        for (const QString& n : names)
            at << q.record().indexOf(n);
        while (q.next()) {
            QVariantList row(names.size());
            for (int c = 0; c < names.size(); ++c)
                if (at[c] >= 0)
                    row[c] = cellValue(names[c], q.value(at[c]));
            table.rows().append(row);
        }
    });
    return table;
}

// The dialog's report() relies on this exact type, as it casts without a check.
TFormKQ_MXB::TFormKQ_MXB(QWidget* owner) : ReportDialog(owner, new KQ_RecordReport(nullptr)) {
    setObjectName(QStringLiteral("FormKQ_MXB"));
    resize(900, 520);
}
