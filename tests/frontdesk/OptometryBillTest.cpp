/*
 * Tests the optometry bill and the spectacle jobs that grow out of it. A bill is started, saved
 * and audited through OptometryBill, while its selection, processing and pick-up states in YGD_ZB
 * move on through SpectacleJobs or, here, by direct updates. Both sides work on the same row, so
 * the tests check that each refuses a step which the other's stored state rules out. Plain tests
 * for the drop-down lists and the refusal order need no database.
 */
#include "frontdesk/OptometryBill.h"
#include "frontdesk/SpectacleJobs.h"
#include "tests/frontdesk/AdministratorFixture.h"

namespace {

class OptometryBillTest : public AdministratorTest {
protected:
    // A saved bill "Y1" with the given states.
    void savedBill(OptometryBill& bill, const QString& no = "Y1") {
        // The number must not exist yet, so load has to return false. A failed assertion leaves
        // only this helper, not the calling test.
        ASSERT_FALSE(bill.load(no));
        bill.startNew(no);
        bill.SQL_ZB.setValue("DWBM", "M1");
        bill.SQL_ZB.setValue("RQ", QDateTime(ServerDate, QTime(9, 0)));
        bill.save();
    }
};

TEST(OpticalLists, DropDownValues) {
    const QStringList sphere = OpticalLists::sphere();
    // Each sign has 49 values, 0.00 to 12.00 in steps of 0.25. Index 48 therefore ends the
    // negative half and 49 starts the positive one; the zeros carry a leading blank to match the
    // width of the two-digit values.
    ASSERT_EQ(sphere.size(), 98);
    EXPECT_EQ(sphere.first(), " -0.00");
    EXPECT_EQ(sphere[48], "-12.00");
    EXPECT_EQ(sphere[49], " +0.00");
    EXPECT_EQ(sphere.last(), "+12.00");
    EXPECT_EQ(OpticalLists::cylinder().size(), 50);
    EXPECT_EQ(OpticalLists::axis().size(), 19);
    EXPECT_EQ(OpticalLists::addition().size(), 15);
    // Only two entries follow index 14, which also fixes the length of the list at 16.
    EXPECT_EQ(OpticalLists::acuity().mid(14), QStringList({"1.5", "1.6"}));
    EXPECT_EQ(OpticalLists::baseCurve(),
              QStringList({"8.2", "8.3", "8.4", "8.5", "8.6", "8.7", "8.8"}));
}

// The states are tested from the last stage back to the first. In the first row all three have
// moved on, yet only the pick-up state is named; an empty text means un-audit is allowed.
TEST(OptometryUnaudit, RefusalsComeInTheJobOrder) {
    struct Case {
        const char *xj, *jg, *qj, *refusal;
    } cases[] = {
        {"已选镜", "已完工", "已取镜", "该单的[取镜状态]是[已取镜]，不能取消审核！"},
        {"已选镜", "已完工", "待取镜", "该单的[加工状态]是[已完工]，不能取消审核！"},
        {"已选镜", "加工中", "待取镜", "该单的[加工状态]是[加工中]，不能取消审核！"},
        {"已选镜", "待加工", "待取镜", "该单的[选镜状态]是[已选镜]，不能取消审核！"},
        {"待选镜", "待加工", "待取镜", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptometryBill::JobStateRefusal(c.xj, c.jg, c.qj), QString::fromUtf8(c.refusal))
            << c.jg;
}

TEST_P(OptometryBillTest, NewBillSignedValuesAndAudit) {
    OptometryBill bill(db());
    // Set before the bill is started; the stored YGSBM is compared with it below.
    bill.optometristCode = "Y01";
    savedBill(bill);
    EXPECT_EQ(text("select XJZT from YGD_ZB where ID='Y1'"), "待选镜");
    EXPECT_EQ(text("select JGZT from YGD_ZB where ID='Y1'"), "待加工");
    EXPECT_EQ(text("select YGSBM from YGD_ZB where ID='Y1'"), "Y01");
    EXPECT_EQ(text("select LX from YGD_ZB where ID='Y1'"), "近用");

    // Valid input gets a sign and two decimals, so 2 becomes +2.00, and empty input stays empty.
    // The function returns true when it refuses the value.
    struct Case {
        const char *typed, *stored;
        bool refused;
    } cases[] = {{"-1.5", "-1.50", false},
                 {"2", "+2.00", false},
                 {" +0.25 ", "+0.25", false},
                 {"", "", false},
                 {"abc", "abc", true}};
    for (const Case& c : cases) {
        bill.SQL_ZB.setValue("QJ1", c.typed);
        // Without clearing, texts() would still hold messages from earlier cases.
        prompt.clear();
        EXPECT_EQ(TFormDM::NormaliseSignedField(bill.SQL_ZB, "QJ1", "球镜(右)"), c.refused)
            << c.typed;
        if (c.refused)
            EXPECT_EQ(prompt.texts(), QStringList({"[球镜(右)]的值[abc]不是合法的数字！"}));
        else
            EXPECT_EQ(bill.SQL_ZB.asString("QJ1").trimmed(), c.stored);
    }
    // The loop ended with abc in the field, so a valid value goes back before the bill is saved.
    bill.SQL_ZB.setValue("QJ1", "-1.50");
    bill.save();
    bill.audit();
    EXPECT_EQ(text("select SH from YGD_ZB where ID='Y1'"), "T");

    // Audited: nothing changes, not even a remark.
    bill.SQL_ZB.setValue("BZ", "later");
    EXPECT_THROW(bill.save(), DbError);
    EXPECT_EQ(text("select BZ from YGD_ZB where ID='Y1'"), "");

    // Un-audit is refused once the job moved, on what is stored.
    exec("update YGD_ZB set XJZT='已选镜',JGZT='已完工' where ID='Y1'");
    try {
        bill.unaudit();
        // Reached only when un-audit does not throw, which would otherwise pass unnoticed.
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "该单的[加工状态]是[已完工]，不能取消审核！");
    }
    EXPECT_EQ(text("select SH from YGD_ZB where ID='Y1'"), "T");
}

TEST_P(OptometryBillTest, DeleteTakesTheFinalInspection) {
    OptometryBill bill(db());
    savedBill(bill);
    // The inspection row is added directly to the detail table, so remove() has to delete by bill
    // number there as well as in the header.
    exec("insert into YGD_MX(ID,ZBZL) values('Y1','合格')");
    bill.remove();
    EXPECT_EQ(text("select count(*) from YGD_ZB"), "0");
    EXPECT_EQ(text("select count(*) from YGD_MX"), "0");
}

TEST_P(OptometryBillTest, JobListTabsAndStages) {
    // Y1 keeps the starting states, Y2 has its frame and lenses selected, and Y3 is dated three
    // days back, so that tabs and date range can be told apart.
    OptometryBill bill(db());
    savedBill(bill, "Y1");
    bill.close();
    savedBill(bill, "Y2");
    exec("update YGD_ZB set XJZT='已选镜' where ID='Y2'");
    bill.close();
    savedBill(bill, "Y3");
    exec("update YGD_ZB set RQ=? where ID='Y3'", {QDateTime(ServerDate.addDays(-3), QTime(8, 0))});

    auto ids = [&](int tab, QDate from) {
        SpectacleJobs::Filter f;
        f.tab = tab;
        f.from = from;
        f.to = ServerDate;
        QVariantList binds;
        Dataset q(&db());
        // ListQuery builds the text and fills binds with the matching values, so both must come
        // from the same call.
        q.open(SpectacleJobs::ListQuery(f, binds), binds);
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, "ID").toString();
        return out;
    };
    // Tab 0 lists jobs awaiting selection, tab 1 those selected but not yet processed, and tab 4
    // both. Y3 shows up only when the range starts five days back. The expected order puts the
    // latest date first and, at equal times, the higher number.
    EXPECT_EQ(ids(0, ServerDate), QStringList({"Y1"}));
    EXPECT_EQ(ids(1, ServerDate), QStringList({"Y2"}));
    EXPECT_EQ(ids(2, ServerDate), QStringList());
    EXPECT_EQ(ids(4, ServerDate), QStringList({"Y2", "Y1"}));
    EXPECT_EQ(ids(4, ServerDate.addDays(-5)), QStringList({"Y2", "Y1", "Y3"}));
    // A job waiting for processing is at stage 2; one already picked up has no stage left and
    // gives 0.
    EXPECT_EQ(SpectacleJobs::Stage("已选镜", "待加工", "待取镜"), 2);
    EXPECT_EQ(SpectacleJobs::Stage("已选镜", "已完工", "已取镜"), 0);
}

TEST_P(OptometryBillTest, InspectionAndProcessingStateInOneTransaction) {
    OptometryBill bill(db());
    savedBill(bill);
    exec("update YGD_ZB set XJZT='已选镜',JGZT='加工中' where ID='Y1'");
    Dataset inspection(&db());
    inspection.open("select * from YGD_MX where ID=?", {"Y1"});
    inspection.append();
    inspection.setValue("ID", "Y1");
    inspection.setValue("ZBZL", "合格");
    inspection.setValue("N01", QString(200, 'x')); // longer than the column: the write fails
    // SQLite does not enforce column lengths, so the overlong text would be stored there; the
    // failure is injected at the second statement instead. PostgreSQL rejects the value by itself.
    if (GetParam() == Engine::Sqlite)
        db().failAtStatement(2);
    EXPECT_THROW(SpectacleJobs::SaveInspection(db(), "Y1", inspection, true), DbError);
    db().failAtStatement(0);
    // Neither the processing state nor the inspection row may survive the failed save.
    EXPECT_EQ(text("select JGZT from YGD_ZB where ID='Y1'"), "加工中");
    EXPECT_EQ(text("select count(*) from YGD_MX"), "0");

    // The unsaved row is still in the dataset after the failure, so correcting the field is enough
    // to save again.
    inspection.setValue("N01", "-1.00");
    SpectacleJobs::SaveInspection(db(), "Y1", inspection, true);
    EXPECT_EQ(text("select JGZT from YGD_ZB where ID='Y1'"), "已完工");
    EXPECT_EQ(text("select N01 from YGD_MX where ID='Y1'"), "-1.00");
}

TEST_P(OptometryBillTest, ManualCorrectionKeepsTheOrderOfAuditedJobs) {
    OptometryBill bill(db());
    savedBill(bill);
    exec("update YGD_ZB set XJZT='已选镜',JGZT='已完工',QJZT='已取镜',QJRQ=? where ID='Y1'",
         {QDateTime(ServerDate, QTime(0, 0))});
    // Stepping back from picked up also clears the pick-up date, which would otherwise contradict
    // the state.
    SpectacleJobs::CorrectState(db(), "Y1", "QJZT", "待取镜", ServerDate);
    EXPECT_EQ(text("select QJZT from YGD_ZB where ID='Y1'"), "待取镜");
    EXPECT_EQ(text("select QJRQ from YGD_ZB where ID='Y1'"), "");

    exec("update YGD_ZB set SH='T' where ID='Y1'");
    // On an audited job the selection cannot return to waiting while processing is finished.
    // Pick-up may still move forward, and that writes the given date to QJRQ.
    EXPECT_THROW(SpectacleJobs::CorrectState(db(), "Y1", "XJZT", "待选镜", ServerDate), DbError);
    EXPECT_EQ(text("select XJZT from YGD_ZB where ID='Y1'"), "已选镜");
    SpectacleJobs::CorrectState(db(), "Y1", "QJZT", "已取镜", ServerDate);
    EXPECT_TRUE(text("select QJRQ from YGD_ZB where ID='Y1'").startsWith("2026-03-14"));
}

FRONTDESK_ENGINES(OptometryBillTest);

} // namespace
