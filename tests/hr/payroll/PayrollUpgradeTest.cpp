#include "shell/accountsets/DatabaseUpgrade.h"
#include "tests/hr/payroll/PayrollFixture.h"

namespace {

class PayrollUpgradeTest : public PayrollTest {
protected:
    bool upgrade() {
        DatabaseUpgrade u(db(), &set->registry());
        u.setProgramFolder(set->folder().path() + QLatin1Char('/'));
        const bool ok = u.run(DatabaseUpgrade::loadScript(db().dialect()));
        EXPECT_TRUE(ok) << u.failureText().toStdString();
        return ok;
    }
};

// A set made before the payroll has neither its tables nor the cash and bank roles the payment
// accounts hang under; the upgrade brings both, and again changes nothing.
TEST_P(PayrollUpgradeTest, AnOlderSetGetsThePayrollTablesAndTheCashAndBankRoles) {
    EXPECT_EQ(TFormDM::FindAccountCode("现金"), "1001");
    EXPECT_EQ(TFormDM::FindAccountCode("银行存款"), "1002");
    exec("delete from GG_KM where KMMC in ('现金','银行存款')");
    exec("insert into GG_KM(ID,KMMC,KMBM) values(71,'自定','9999')");
    for (const char* t : {"GZ_MX", "GZ_ZB", "GZ_SL", "GZ_XM"})
        exec(QStringLiteral("drop table %1").arg(QLatin1String(t)));
    ASSERT_TRUE(upgrade());
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(
        rowsOf(db(), {"select KMMC,KMBM from GG_KM where KMBM in ('1001','1002') order by KMBM"})
            .join(','),
        "现金|1001,银行存款|1002");
    EXPECT_EQ(number("select count(*) from GG_KM where KMMC='现金'"), 1);
    EXPECT_EQ(number("select count(*) from GZ_MX"), 0);
    EXPECT_EQ(number("select count(*) from GZ_ZB"), 0);
    EXPECT_TRUE(scalar("select FileData from GG_BB where ShortName='GZ001'").isValid());
}

PAYROLL_ENGINES(PayrollUpgradeTest);

} // namespace
