/*
 * Checks the yearly payroll summaries per employee and per month. Each case stores months through
 * a PayrollMonth, some audited and some only saved, and then queries the year; the unaudited ones
 * must stay out of the result.
 */
#include "hr/payroll/PayrollSummary.h"
#include "tests/hr/payroll/PayrollFixture.h"

namespace {

class PayrollSummaryTest : public PayrollTest {
protected:
    // One audited (or not) month of the year with the rows (code, name, net pay).
    void month(const QString& m, bool audit, const QList<QPair<QString, double>>& pay) {
        auto sheet = open("2026", m);
        for (const auto& [code, net] : pay)
            row(*sheet, code, code == "001" ? "张三" : "李四", net, 0, 0);
        // Computed without tax and with no deductions, the net pay equals the amount passed in.
        // audit() stores the sheet itself, so that branch needs no save().
        sheet->compute(false);
        if (audit)
            sheet->audit(OperatorName);
        else
            sheet->save();
    }
};

TEST_P(PayrollSummaryTest, PerEmployeeCountsAuditedMonthsOnlyAndKeepsOneApartFromEleven) {
    EXPECT_TRUE(PayrollSummary::PerEmployee(db(), "2026").isEmpty());
    month("1", true, {{"001", 100}});
    month("11", true, {{"001", 1100}});
    month("3", true, {{"002", 300}});
    month("4", false, {{"001", 9999}, {"002", 9999}});
    const QList<PayrollSummary::EmployeeRow> rows = PayrollSummary::PerEmployee(db(), "2026");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].code, "001");
    EXPECT_EQ(rows[0].months[0], 100);
    // months counts from 0, so November is at index 10. The total is 100 + 1100 = 1200; the 9999
    // of unaudited April is in neither.
    EXPECT_EQ(rows[0].months[10], 1100);
    EXPECT_EQ(rows[0].months[3], 0);
    EXPECT_EQ(rows[0].total, 1200);
    EXPECT_EQ(rows[1].name, "李四");
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(rows[1].months[size_t(m)], m == 2 ? 300 : 0) << m;
    EXPECT_EQ(rows[1].total, 300);
    EXPECT_TRUE(PayrollSummary::PerEmployee(db(), "2025").isEmpty());
}

// Months are stored as text and sort as text, so "10" comes before "2". March is saved but not
// audited and is missing from the list.
TEST_P(PayrollSummaryTest, PerMonthRunsInTheMonthTextsOrder) {
    for (int m : {2, 10, 1, 12, 11})
        month(QString::number(m), true, {{"001", double(m)}});
    month("3", false, {{"001", 3}});
    QStringList shown;
    for (const PayrollSummary::MonthRow& r : PayrollSummary::PerMonth(db(), "2026"))
        shown << r.month + "=" + QString::number(r.total);
    EXPECT_EQ(shown.join(','), "1=1,10=10,11=11,12=12,2=2");
}

PAYROLL_ENGINES(PayrollSummaryTest);

} // namespace
