/*
 * Builds a year's payroll summary into one of two tables and shows it in a grid. FormCreate opens
 * both tables and binds the per-employee one; tbHZClick empties the chosen table, refills it from
 * PayrollSummary with a closing total row and rebinds the grid. shown_ and shownKind_ remember
 * which summary was built last, and export, print and the title go by them, not by the radio
 * button as it stands now. FormClose closes both tables, after which the summary, export and print
 * handlers return at once.
 */
#include "hr/ui/GZ_HZBForm.h"

#include "hr/payroll/PayrollSummary.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "reports/ReportSummary.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using ReportSummary::Field;

// Code and name as wide as the employee's columns (BM_YG.BM, MC) in GBK bytes.
QList<Field> employeeFields() {
    static const char* const months[] = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                                         "7月", "8月", "9月", "10月", "11月", "12月"};
    // Parallel to months by index: entry 0 pairs L1 with 1月, entry 11 pairs L12 with 12月.
    // tbHZClick builds the same names again from its month index plus 1, so a renamed field has to
    // change in both places.
    static const char* const names[] = {"L1", "L2", "L3", "L4",  "L5",  "L6",
                                        "L7", "L8", "L9", "L10", "L11", "L12"};
    QList<Field> f{{"BM", "编码", ReportSummary::kText, 10, 10},
                   {"MC", "姓名", ReportSummary::kText, 20, 12}};
    for (int m = 0; m < 12; ++m)
        f.append({names[m], months[m], ReportSummary::kNumber, 0, 10});
    f.append({"HJ", "合计", ReportSummary::kNumber, 0, 12});
    return f;
}

// The closing total row writes 合计 into YF, so this field has to stay text and hold those two
// characters, which take 4 bytes in GBK.
QList<Field> monthFields() {
    return {{"YF", "月份", ReportSummary::kText, 4, 8},
            {"ZJE", "实发工资", ReportSummary::kNumber, 0, 14}};
}

// A sum shown only when it is not 0.
QVariant cell(double v) {
    // The test is made on the rounded value, so an amount that rounds to 0 also leaves the cell
    // null.
    return DecimalRounding::money(v) == 0 ? QVariant() : QVariant(DecimalRounding::money(v));
}

} // namespace

TFormGZ_HZB::TFormGZ_HZB(QWidget* owner)
    : MdiChildForm(owner), PerEmployee(&TFormDM::Instance().MainConnection),
      PerMonth(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("TFormGZ_HZB"));
    setWindowTitle(QStringLiteral("工资汇总表"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto tool = [&](QPushButton*& b, const char* name, const char* caption,
                    void (TFormGZ_HZB::*fn)()) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        tools->addWidget(b);
        // fn is captured by value because it is a parameter of the tool lambda and is gone when
        // the click comes. Errors end here as a warning, since an exception must not travel
        // through Qt's event loop.
        connect(b, &QPushButton::clicked, this, [this, fn] {
            try {
                (this->*fn)();
            } catch (const DbError& e) {
                Prompt::instance().warn(e.text());
            } catch (const OfficeError& e) {
                Prompt::instance().warn(e.text());
            }
        });
    };
    tool(tbHZ, "tbHZ", "汇总[&H]", &TFormGZ_HZB::tbHZClick);
    tool(tbDC, "tbDC", "导出[&O]", &TFormGZ_HZB::tbDCClick);
    tool(tbPrint, "tbPrint", "打印[&P]", &TFormGZ_HZB::tbPrintClick);
    tool(tbExit, "tbExit", "退出[&E]", &TFormGZ_HZB::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("报表类型："), this));
    RadioButton1 = new QRadioButton(QStringLiteral("分人汇总表"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("分月汇总表"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    filter->addWidget(RadioButton1);
    filter->addWidget(RadioButton2);
    filter->addWidget(new QLabel(QStringLiteral("年度："), this));
    Edit_ND = new QLineEdit(this);
    Edit_ND->setObjectName(QStringLiteral("Edit_ND"));
    Edit_ND->setMaxLength(4);
    Edit_ND->setFixedWidth(60);
    filter->addWidget(Edit_ND);
    filter->addStretch();
    root->addLayout(filter);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    root->addWidget(DBGridEh1, 1);
}

// Has to happen in this destructor: QWidget deletes its child widgets in the base destructor, when
// the datasets and the other members of this class are already gone, and a handler running then
// would touch them.
TFormGZ_HZB::~TFormGZ_HZB() {
    DisconnectChildren(this);
}

void TFormGZ_HZB::FormCreate() {
    Edit_ND->setText(QString::number(ServerDate.year()));
    try {
        // If one open throws, the rest of FormCreate still runs and the window appears; tbHZClick
        // then returns at once because it needs both tables open.
        ReportSummary::OpenTable(PerEmployee, employeeFields());
        ReportSummary::OpenTable(PerMonth, monthFields());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    shown_ = &PerEmployee;
    shownKind_ = RadioButton1->text();
    DBGridEh1->setDataset(shown_);
    DBGridEh1->addColumnsFromDataset();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

// Uses the caption stored at the last build, so choosing the other radio button without pressing
// tbHZ does not put a wrong heading over the rows.
QString TFormGZ_HZB::title() const {
    return CompanyName + shownKind_;
}

void TFormGZ_HZB::tbHZClick() {
    if (!PerEmployee.isOpen() || !PerMonth.isOpen())
        return;
    const QString year = Edit_ND->text().trimmed();
    Connection& c = TFormDM::Instance().MainConnection;
    WaitCursor wait;
    const bool perEmployee = RadioButton1->isChecked();
    Dataset& table = perEmployee ? PerEmployee : PerMonth;
    {
        ControlsDisabled quiet(table);
        while (!table.isEmpty()) {
            table.last();
            table.remove();
        }
        if (perEmployee) {
            // Sums are built from the amounts as delivered and rounded only by cell in the total
            // row. Two employees with 3000 and 2000 in January give sums[0] = 5000, shown in L1 of
            // the last row.
            std::array<double, 12> sums{};
            double total = 0;
            for (const PayrollSummary::EmployeeRow& r : PayrollSummary::PerEmployee(c, year)) {
                table.append();
                table.setValue(QStringLiteral("BM"), r.code);
                table.setValue(QStringLiteral("MC"), r.name);
                for (int m = 0; m < 12; ++m) {
                    table.setValue(QStringLiteral("L%1").arg(m + 1), cell(r.months[size_t(m)]));
                    sums[size_t(m)] += r.months[size_t(m)];
                }
                table.setValue(QStringLiteral("HJ"), cell(r.total));
                total += r.total;
                table.post();
            }
            // Added even when the year has no payroll: the sums are then 0, cell gives null and
            // the row shows just its caption.
            table.append();
            table.setValue(QStringLiteral("MC"), QStringLiteral("合计"));
            for (int m = 0; m < 12; ++m)
                table.setValue(QStringLiteral("L%1").arg(m + 1), cell(sums[size_t(m)]));
            table.setValue(QStringLiteral("HJ"), cell(total));
            table.post();
        } else {
            double total = 0;
            for (const PayrollSummary::MonthRow& r : PayrollSummary::PerMonth(c, year)) {
                table.append();
                table.setValue(QStringLiteral("YF"), r.month);
                table.setValue(QStringLiteral("ZJE"), r.total);
                total += r.total;
                table.post();
            }
            table.append();
            table.setValue(QStringLiteral("YF"), QStringLiteral("合计"));
            table.setValue(QStringLiteral("ZJE"), cell(total));
            table.post();
        }
        table.acceptChanges();
        table.first();
    }
    // Reached only after a complete build; a DbError leaves earlier, through the button handler,
    // with the previous choice still in place.
    shown_ = &table;
    shownKind_ = perEmployee ? RadioButton1->text() : RadioButton2->text();
    // The two tables have no field in common, so the old columns must go before the new dataset is
    // bound, and the new ones can be made only after it.
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    DBGridEh1->setDataset(shown_);
    DBGridEh1->addColumnsFromDataset();
    DBGridEh1->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

void TFormGZ_HZB::tbDCClick() {
    if (shown_ && shown_->isOpen())
        DMWindows::ExportToExcel(*shown_, title(), QStringLiteral("黑体"), 18);
}

void TFormGZ_HZB::tbPrintClick() {
    if (shown_ && shown_->isOpen())
        DMWindows::PrintDataSetTable(
            title(), QString(),
            QStringLiteral("制表日期：") +
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
            *shown_, 9, false, 1, 0);
}

void TFormGZ_HZB::tbExitClick() {
    close();
}

void TFormGZ_HZB::FormClose() {
    PerEmployee.close();
    PerMonth.close();
}
