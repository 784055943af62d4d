/*
 * Checks the handover of a cashier's shift: adding up the audited bills, moving the cash float to
 * the incoming operator, and stamping the bills with the handover number. A handover is built
 * first, then the incoming operator's password is checked, then confirm writes everything, and
 * switchOperator changes the login at the end. The last test covers the rights to the shift's menu
 * entries.
 */
#include "frontdesk/ShiftHandover.h"
#include "tests/frontdesk/CashierFixture.h"

namespace {

class ShiftHandoverTest : public CashierTest {
protected:
    // An audited bill of the kind with one settlement line.
    void bill(const char* kind, const QString& id, const QString& method, int methodKind,
              double amount, const QString& auditor = QStringLiteral("王芳")) {
        // The kind is the table prefix, so XSD fills XSD_ZB and XSD_JS. The auditor decides whose
        // shift the bill belongs to.
        const QString k = QLatin1String(kind);
        exec(QStringLiteral("insert into %1_ZB(ID,RQ,SHR,SH) values(?,?,?,'T')").arg(k),
             {id, ServerDate, auditor});
        exec(QStringLiteral("insert into %1_JS(ID,XH,BM,MC,LX,JSJE) values(?,1,?,?,?,?)").arg(k),
             {id, method, method == "01" ? QStringLiteral("现金") : QStringLiteral("刷卡"),
              methodKind, amount});
    }
};

TEST_P(ShiftHandoverTest, CashOfTheShiftFloatsAndStamps) {
    bill("XSD", "S1", "01", 0, 500);
    bill("XTD", "T1", "01", 0, 50);
    bill("XTD", "T2", "02", 1, 30); // a method used only on returns
    bill("CZD", "C1", "01", 0, 200);
    bill("XSD", "S9", "01", 0, 999, QStringLiteral("李强")); // another operator's shift
    exec("update BM_YG set CSJE=100 where BM='001'");

    ShiftHandover h(db());
    // Cash is 500 sold less 50 returned plus 200 from C1, which makes 650; the float of 100 brings
    // the drawer to 750. T2 counts as a return but not as cash.
    h.build(OperatorName, UserCode, "JB2603140001");
    EXPECT_EQ(h.kinds[0].SL, 1);
    EXPECT_EQ(h.kinds[1].SL, 2);
    EXPECT_DOUBLE_EQ(h.YYJE, 650);
    EXPECT_DOUBLE_EQ(h.CSJE, 100);
    // A float already stored for the operator can't be edited; once it has passed on, the next
    // handover lets it be entered.
    EXPECT_FALSE(h.initialCashEditable());
    EXPECT_DOUBLE_EQ(h.QXJE, 750);
    ASSERT_EQ(h.lines.size(), 2);
    EXPECT_DOUBLE_EQ(h.lines[1].TK, 30);
    EXPECT_DOUBLE_EQ(h.lines[1].YE, -30);
    // Of the 750 in the drawer 100 stay behind, so 650.00 are handed in. On confirm the 100 become
    // the float of operator 002.
    h.setKeptCash(100);
    QString v;
    ASSERT_TRUE(h.reportValue("sjje", -1, v));
    EXPECT_EQ(v, "650.00");

    QString message;
    EXPECT_FALSE(h.checkIncoming("002", "wrong", message));
    EXPECT_EQ(message, "[密码]错,请重新填写!");
    ASSERT_TRUE(h.checkIncoming("002", "2", message));
    h.confirm();

    EXPECT_EQ(number("select CSJE from BM_YG where BM='002'"), 100);
    EXPECT_EQ(number("select CSJE from BM_YG where BM='001'"), 0);
    EXPECT_EQ(scalar("select ID_JBD from XTD_ZB where ID='T2'").toString(), h.ID);
    EXPECT_TRUE(scalar("select ID_JBD from XSD_ZB where ID='S9'").toString().isEmpty());
    EXPECT_EQ(number("select QXJE from JBD_ZB where ID=?", {h.ID}), 750);
    EXPECT_FALSE(scalar("select SJ from JBD_ZB where ID=?", {h.ID}).isNull());
    EXPECT_EQ(scalar("select count(*) from JBD_MX where ID=?", {h.ID}).toInt(), 2);

    // Stamped bills are never counted again; the same day's number steps on.
    ShiftHandover next(db());
    next.build(OperatorName, UserCode, "JB2603140001");
    EXPECT_EQ(next.ID, "JB2603140002");
    EXPECT_EQ(next.kinds[0].SL, 0);
    EXPECT_DOUBLE_EQ(next.YYJE, 0);
    EXPECT_TRUE(next.initialCashEditable());

    // The login switches to the incoming operator, whose rights hide costs.
    h.switchOperator();
    EXPECT_EQ(UserCode, "002");
    EXPECT_EQ(LoginName, "lq");
    EXPECT_EQ(OperatorName, QStringLiteral("李强"));
    EXPECT_TRUE(HideCost);
}

TEST_P(ShiftHandoverTest, AFailedHandoverStampsNothing) {
    bill("XSD", "S1", "01", 0, 500);
    ShiftHandover h(db());
    h.build(OperatorName, UserCode, "JB2603140001");
    QString message;
    ASSERT_TRUE(h.checkIncoming("002", "2", message));
    // The number was free at build, so the clash shows up only in confirm, which must then leave
    // the sale unstamped.
    exec("insert into JBD_ZB(ID,SH) values(?,'T')", {h.ID}); // the number taken meanwhile
    EXPECT_ANY_THROW(h.confirm());
    EXPECT_TRUE(scalar("select ID_JBD from XSD_ZB where ID='S1'").toString().isEmpty());
    EXPECT_FALSE(h.confirmed());
}

TEST(ShiftMenuRights, EmptyListGrantsNothing) {
    // ADMIN needs no list. For others the whole quoted name must match, so QT_XSMX2 doesn't grant
    // QT_XSMX.
    EXPECT_TRUE(ShiftMenuAllowed("ADMIN", "", "QT_XSMX"));
    EXPECT_FALSE(ShiftMenuAllowed("wf", "", "QT_XSMX"));
    EXPECT_TRUE(ShiftMenuAllowed("wf", "'QT_XSMX'", "QT_XSMX"));
    EXPECT_FALSE(ShiftMenuAllowed("wf", "'QT_XSMX2'", "QT_XSMX"));
}

FRONTDESK_ENGINES(ShiftHandoverTest);

} // namespace
