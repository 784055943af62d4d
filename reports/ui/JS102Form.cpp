/*
 * Adds handler, maker and auditor lookups to the shared report form and builds the report per
 * settlement method on top. The department drives the three lists: a change reloads them from one
 * staff dataset, and moneyFilter later turns the choices into query terms. In all the lookups the
 * key "%" stands for no restriction. A double-click on a row carries the method, period and filter
 * choices into the analysis window and runs it there.
 */
#include "reports/ui/JS102Form.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/JS107Form.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

// The department signal is connected last because its handler clears the three lookups, which must
// exist by then.
StaffFilteredReport::StaffFilteredReport(QWidget* owner, ReportSpec spec)
    : ReportForm(owner, std::move(spec)), SQL_BM_YG(&TFormDM::Instance().MainConnection) {
    DBLookupComboBox_JBR = addLookup("DBLookupComboBox_JBR", QStringLiteral("经办人："));
    DBLookupComboBox_ZDR = addLookup("DBLookupComboBox_ZDR", QStringLiteral("制单人："));
    DBLookupComboBox_SHR = addLookup("DBLookupComboBox_SHR", QStringLiteral("审核人："));
    connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this,
            &StaffFilteredReport::DBLookupComboboxEh_BMKeyValueChanged);
}

QComboBox* StaffFilteredReport::addLookup(const char* name, const QString& label) {
    auto* cell = new QWidget(this);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, cell));
    auto* box = new QComboBox(cell);
    box->setObjectName(QLatin1String(name));
    box->setMaxVisibleItems(20);
    row->addWidget(box);
    addFilter(cell);
    return box;
}

void StaffFilteredReport::FormCreate() {
    ReportForm::FormCreate();
    // The initial department "%" loads the staff lists.
    DBLookupComboboxEh_BMKeyValueChanged();
}

void StaffFilteredReport::FormClose() {
    // The staff dataset belongs to this class, so it is closed here before the base form closes
    // down.
    SQL_BM_YG.close();
    ReportForm::FormClose();
}

// Empties the lists before the query and refills them after it. When the query fails, the user is
// warned and each list still gets its "全部" entry, so key() keeps working.
void StaffFilteredReport::DBLookupComboboxEh_BMKeyValueChanged() {
    QList<QComboBox*> boxes{DBLookupComboBox_JBR, DBLookupComboBox_ZDR, DBLookupComboBox_SHR};
    for (QComboBox* box : boxes) {
        const QSignalBlocker block(box);
        box->clear();
    }
    try {
        TFormDM::OpenEmployeeList(SQL_BM_YG, key(DBLookupComboboxEh_BM), QStringLiteral("ALL"));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    for (QComboBox* box : boxes) {
        // Without the block, adding the first item and selecting it would emit change signals
        // while the list is half filled.
        const QSignalBlocker block(box);
        box->addItem(QStringLiteral("全部"), QStringLiteral("%"));
        for (int r = 0; SQL_BM_YG.isOpen() && r < SQL_BM_YG.recordCount(); ++r) {
            const QString code = SQL_BM_YG.valueAt(r, QStringLiteral("BM")).toString();
            // The row with the key "%" is skipped because "全部" with that key was already added at
            // the top.
            if (code != QLatin1String("%"))
                box->addItem(SQL_BM_YG.valueAt(r, QStringLiteral("MC")).toString(), code);
        }
        box->setCurrentIndex(0);
    }
}

// An unknown key leaves the current choice as it was. A successful change emits the box's signal,
// so on the department box it also reloads the staff lists.
bool StaffFilteredReport::setKey(QComboBox* box, const QString& key) {
    const int at = box->findData(key);
    if (at < 0)
        return false;
    box->setCurrentIndex(at);
    return true;
}

// A null box, no selection and an empty key each count as "%", so callers need no checks of their
// own.
QString StaffFilteredReport::key(const QComboBox* box) {
    const QVariant v = box ? box->currentData() : QVariant();
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("%");
}

MoneyReports::MoneyFilter
StaffFilteredReport::moneyFilter(const ReportSummary::Filter& filter) const {
    MoneyReports::MoneyFilter f;
    static_cast<ReportSummary::Filter&>(f) = filter;
    f.handler = key(DBLookupComboBox_JBR);
    // Documents keep the maker and the auditor by name.
    auto name = [](const QComboBox* box) {
        // The caption "全部" must not reach the query as if it were a person's name. With code 012
        // chosen in both boxes, the handler becomes 012 while the maker becomes the name shown
        // beside it.
        return key(box) == QLatin1String("%") ? QStringLiteral("%") : box->currentText();
    };
    f.maker = name(DBLookupComboBox_ZDR);
    f.auditor = name(DBLookupComboBox_SHR);
    return f;
}

std::optional<QString> StaffFilteredReport::reportValue(const QString& name) const {
    if (name == QStringLiteral("部门"))
        return DBLookupComboboxEh_BM->currentText();
    return ReportForm::reportValue(name);
}

namespace {

ReportSpec JS102Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("收款付款情况明细表");
    s.reportCode = QStringLiteral("JS102");
    s.departmentLabel = QStringLiteral("部    门：");
    s.conditionButton = false;
    s.timedTexts = true;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("部门")};
    return s;
}

} // namespace

TFormJS102::TFormJS102(QWidget* owner) : StaffFilteredReport(owner, JS102Spec()) {
    setObjectName(QStringLiteral("FormJS102"));
    DBGridEh1->setToolTip(QStringLiteral("双击 －收款付款情况分析"));
}

QList<ReportSummary::Field> TFormJS102::fields() const {
    return MoneyReports::MethodFields();
}

// The grouping is ignored: rows are per settlement method whatever is passed in.
ReportSummary::Table TFormJS102::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    return MoneyReports::MethodSummary(conn, moneyFilter(filter));
}

void TFormJS102::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    const QString method = ClientDataSet1.asString(QStringLiteral("BM"));
    if (method.isEmpty())
        return; // the total row
    const QString methodName = ClientDataSet1.asString(QStringLiteral("MC"));
    // The cast gives null both for no window and for a window of another class, so one check
    // covers the two.
    auto* analysis = qobject_cast<TFormJS107*>(
        FormRegistry::instance().openChild(QStringLiteral("JS_SFKFXB"), parentWidget()));
    if (!analysis)
        return;
    // Lets queued events of the newly opened window run before its filters are overwritten.
    QApplication::processEvents();
    // Choices left at "全部" here are not copied: an open analysis keeps its own.
    if (key(DBLookupComboboxEh_BM) != QLatin1String("%"))
        setKey(analysis->DBLookupComboboxEh_BM, key(DBLookupComboboxEh_BM));
    // Staff choices come after the department, since a department change in a staff-filtered
    // report resets these boxes to "全部" and would wipe them out.
    const QList<QPair<QComboBox*, QComboBox*>> staff{
        {DBLookupComboBox_JBR, analysis->DBLookupComboBox_JBR},
        {DBLookupComboBox_ZDR, analysis->DBLookupComboBox_ZDR},
        {DBLookupComboBox_SHR, analysis->DBLookupComboBox_SHR}};
    for (const auto& [from, to] : staff)
        if (key(from) != QLatin1String("%"))
            setKey(to, key(from));
    analysis->DateTimePicker1->setDate(DateTimePicker1->date());
    analysis->DateTimePicker2->setDate(DateTimePicker2->date());
    analysis->setMethod(method, methodName);
    analysis->tbHZClick();
}
