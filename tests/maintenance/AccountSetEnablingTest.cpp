/*
 * Tests the enabling of an account set and its cancelling: the check of the typed period, the
 * change itself and the right each direction needs. The state lives twice, in the GG_XTBL row and
 * in the login variables such as StartYear and CurrentMonth. The tests therefore compare both
 * after a change, and again after a fault at each statement.
 */
#include "maintenance/AccountSetEnabling.h"
#include "shell/datamodule/DMForm.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/FaultInjection.h"

namespace {

class EnablingTest : public MaintenanceTest {
protected:
    QStringList stored() { return rowsOf(db(), {"select QYBJ,QYND,QYYF,DQYF from GG_XTBL"}); }
    void setStored(const char* qybj, int year, int start, int current) {
        db().run(QStringLiteral("update GG_XTBL set QYBJ=?,QYND=?,QYYF=?,DQYF=?"),
                 {QString::fromLatin1(qybj), year, start, current});
        // The update reaches only the table; without reloading, the login variables would still
        // hold the earlier state.
        TFormDM::LoadOptions();
    }
};

// A plain TEST, run once rather than per engine, because CheckPeriod() takes two strings and no
// database.
TEST(EnablingCheck, YearAndMonthAreCheckedBeforeAnything) {
    const QString year = QStringLiteral("[启用年度]必须是四位数的年份！");
    const QString month = QStringLiteral("[启用月份]必须是1至12之间的数字！");
    const struct {
        const char* y;
        const char* m;
        // An empty expected text means the period is accepted. A leading blank (" 2024") and a
        // leading zero ("05") both pass.
        QString expected;
    } cases[] = {{"2024", "1", {}},   {"2024", "12", {}},   {" 2024", "05", {}},
                 {"24", "5", year},   {"20245", "5", year}, {"", "5", year},
                 {"20a4", "5", year}, {"2024", "0", month}, {"2024", "13", month},
                 {"2024", "", month}, {"2024", "x", month}, {"2024", "-1", month}};
    for (const auto& c : cases)
        EXPECT_EQ(
            AccountSetEnabling::CheckPeriod(QString::fromLatin1(c.y), QString::fromLatin1(c.m)),
            c.expected)
            << c.y << "/" << c.m;
}

TEST_P(EnablingTest, EnablingAndCancellingSetTheCurrentMonthBackToTheEnablingMonth) {
    // The current month 7 differs from both the old start 3 and the new start 4, so the 4 expected
    // below can only come from the change.
    setStored("F", 2023, 3, 7);
    AccountSetEnabling::Change(db(), true, 2024, 4, TFormDM::options);
    EXPECT_EQ(stored(), QStringList{"T|2024|4|4"});
    EXPECT_TRUE(AccountSetEnabled);
    EXPECT_EQ(StartYear, 2024);
    EXPECT_EQ(StartMonth, 4);
    EXPECT_EQ(CurrentMonth, 4);

    // Months carried forward meanwhile; cancelling goes back to the enabling month as well.
    db().run(QStringLiteral("update GG_XTBL set DQYF=9"));
    TFormDM::LoadOptions();
    AccountSetEnabling::Change(db(), false, StartYear, StartMonth, TFormDM::options);
    EXPECT_EQ(stored(), QStringList{"F|2024|4|4"});
    EXPECT_FALSE(AccountSetEnabled);
    EXPECT_EQ(CurrentMonth, 4);
    // What LoadOptions reads is what the routine left in memory.
    const LoginOptions inMemory = TFormDM::options;
    TFormDM::LoadOptions();
    EXPECT_EQ(TFormDM::options, inMemory);
}

TEST_P(EnablingTest, EachDirectionNeedsItsOwnRightTheAdministratorBoth) {
    EXPECT_TRUE(AccountSetEnabling::Allowed(true));
    EXPECT_TRUE(AccountSetEnabling::Allowed(false));
    // The administrator passes whatever the rights say, so another login name is needed before
    // RightsOther has an effect.
    LoginName = QStringLiteral("clerk");
    RightsOther = QStringLiteral("'ZTQY'");
    EXPECT_TRUE(AccountSetEnabling::Allowed(true));
    EXPECT_FALSE(AccountSetEnabling::Allowed(false));
    // Each right opens one direction only: 'ZTQY' allows enabling, 'ZTQXQY' allows cancelling.
    RightsOther = QStringLiteral("'ZTQXQY'");
    EXPECT_FALSE(AccountSetEnabling::Allowed(true));
    EXPECT_TRUE(AccountSetEnabling::Allowed(false));
    RightsOther.clear();
    EXPECT_FALSE(AccountSetEnabling::Allowed(true));
    EXPECT_FALSE(AccountSetEnabling::Allowed(false));
}

TEST_P(EnablingTest, AFaultAtAnyStatementLeavesTheRowAndTheLoginStateAsBefore) {
    setStored("F", 2023, 3, 7);
    // Joins the stored row with the four login variables, so a rollback of the table that leaves
    // memory changed is noticed too.
    auto snapshot = [&] {
        QStringList s = stored();
        s << QStringLiteral("%1|%2|%3|%4")
                 .arg(AccountSetEnabled)
                 .arg(StartYear)
                 .arg(StartMonth)
                 .arg(CurrentMonth);
        return s;
    };
    const int k = failEachStatement(
        db(), [&] { AccountSetEnabling::Change(db(), true, 2024, 6, TFormDM::options); }, snapshot);
    // More than 1 shows that at least one fault was raised before the run that went through, whose
    // result is checked next.
    EXPECT_GT(k, 1);
    EXPECT_EQ(stored(), QStringList{"T|2024|6|6"});
    EXPECT_EQ(CurrentMonth, 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, EnablingTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace
