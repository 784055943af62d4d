/*
 * Checks the DMWindows helpers that fill combo boxes and turn a named period into two dates, using
 * real Qt widgets. The period test controls the calculation through the global ServerDate and
 * resets it at the end. The distinct-value test runs its query against a table it creates in a
 * TestAccountSet.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "tests/support/AccountSetFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <gtest/gtest.h>

namespace {

TEST(PeriodWidgets, ComboAndDatePickers) {
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    DMWindows::FillPeriodCombo(&combo);
    // The old entry has to go: an appending fill would give 16 entries here.
    ASSERT_EQ(combo.count(), 15);
    EXPECT_EQ(combo.currentText(), QStringLiteral("时段选择"));
    EXPECT_EQ(combo.itemText(14), QStringLiteral("去年"));
    EXPECT_EQ(combo.maxVisibleItems(), 20);

    // January makes last month cross the year, so 15 January 2027 gives 1 to 31 December 2026.
    ServerDate = QDate(2027, 1, 15);
    QDateEdit from(QDate(2000, 1, 1)), to(QDate(2000, 1, 1));
    DMWindows::ApplyPeriod(QStringLiteral("上月"), &from, &to);
    EXPECT_EQ(from.date(), QDate(2026, 12, 1));
    EXPECT_EQ(to.date(), QDate(2026, 12, 31));
    // The heading entry names no period and must leave both dates alone.
    DMWindows::ApplyPeriod(QStringLiteral("时段选择"), &from, &to);
    EXPECT_EQ(from.date(), QDate(2026, 12, 1));
    ServerDate = QDate();
}

TEST(PeriodWidgets, DistinctComboSkipsEmptyValues) {
    TestAccountSet set;
    set.db().exec(QStringLiteral("create table T_DX(DXNR varchar(20), BMBM varchar(10))"));
    for (const char* v : {"短信一", "", "短信二", "短信一"})
        set.db().exec(QStringLiteral("insert into T_DX values(?, '01')"), {QString::fromUtf8(v)});
    set.db().exec(QStringLiteral("insert into T_DX values(NULL, '01')"));
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    DMWindows::FillDistinctCombo(
        QStringLiteral("DXNR from T_DX where BMBM like '01%' order by DXNR"), &combo);
    // Of five rows, the repeat, the empty text and the NULL drop out.
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("短信一"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("短信二"));
}

} // namespace
