/*
 * Checks which sales are due for a return visit or a recheck, how the recheck schedule moves on,
 * and which phone numbers a bulk notice collects. Each test inserts posted sales straight into
 * XSD_ZB and then works on a Dataset row or runs the list query. Changes made to a Dataset row
 * reach the database only through applyUpdates, so a test calls it before it queries the table
 * again.
 */
#include "frontdesk/Reminders.h"
#include "frontdesk/sms/SMS.h"
#include "tests/frontdesk/AdministratorFixture.h"

namespace {

class RemindersTest : public AdministratorTest {
protected:
    // Takes five values in extra, in the order HFZQ, HFQZ, FCZQ, FCCS, FCQZ. With the three bound
    // here they fill the eight placeholders.
    void sale(const QString& id, const QString& phone, const QVariantList& extra = {}) {
        exec("insert into XSD_ZB(ID,RQ,SH,BMBM,LXDH,HFZQ,HFQZ,FCZQ,FCCS,FCQZ) "
             "values(?,?,'T','01',?,?,?,?,?,?)",
             QVariantList{id, QDateTime(QDate(2026, 3, 1), QTime(15, 30)), phone} + extra);
    }
    QStringList ids(Reminders::Kind kind, const Reminders::Filter& f) {
        QVariantList binds;
        Dataset q(&db());
        q.open(Reminders::ListQuery(kind, f, binds), binds);
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, "ID").toString();
        return out;
    }
};

TEST_P(RemindersTest, RecheckScheduleAdvancesFromTheSaleDate) {
    // Every period counts from the sale on 1 March, not from the previous recheck: 7 days give 8
    // March, 30 give 31 March and 90 give 30 May.
    sale("S1", "", {0, QVariant(), "7,30,90,", 1, QDateTime(QDate(2026, 3, 8), QTime())});
    Dataset row(&db());
    row.open("select * from XSD_ZB where ID='S1'");
    ASSERT_TRUE(Reminders::AdvanceRecheck(row));
    EXPECT_EQ(row.value("FCCS").toInt(), 2);
    EXPECT_EQ(row.value("FCQZ").toDateTime().date(), QDate(2026, 3, 31));
    ASSERT_TRUE(Reminders::AdvanceRecheck(row));
    EXPECT_EQ(row.value("FCCS").toInt(), 3);
    EXPECT_EQ(row.value("FCQZ").toDateTime().date(), QDate(2026, 5, 30));
    ASSERT_TRUE(Reminders::AdvanceRecheck(row));
    // After the third and last period the count falls to 0, and a row with count 0 can't be
    // advanced.
    EXPECT_EQ(row.value("FCCS").toInt(), 0);
    EXPECT_FALSE(Reminders::AdvanceRecheck(row));
    row.applyUpdates();
    EXPECT_EQ(text("select FCCS from XSD_ZB where ID='S1'"), "0");

    row.setValue("FCZQ", "7,");
    row.setValue("FCCS", 2);
    EXPECT_FALSE(Reminders::AdvanceRecheck(row)); // fewer periods than the count needs
    EXPECT_EQ(row.value("FCCS").toInt(), 2);
}

TEST_P(RemindersTest, DueListsFollowTheServerDateAndWholeDays) {
    // S1 fell due yesterday, S2 is due tomorrow and S3 is due at midnight today, so only S1 and S3
    // may appear.
    sale("S1", "", {30, QDateTime(ServerDate.addDays(-1), QTime()), "", 0, QVariant()});
    sale("S2", "", {30, QDateTime(ServerDate.addDays(1), QTime()), "", 0, QVariant()});
    sale("S3", "", {0, QVariant(), "7,", 1, QDateTime(ServerDate, QTime(0, 0))});
    Reminders::Filter f;
    f.today = ServerDate;
    EXPECT_EQ(ids(Reminders::Kind::ReturnVisit, f), QStringList({"S1"}));
    EXPECT_EQ(ids(Reminders::Kind::Recheck, f), QStringList({"S3"}));

    Dataset row(&db());
    row.open("select * from XSD_ZB where ID='S1'");
    Reminders::RecordVisit(row, "满意", ServerDate);
    row.applyUpdates();
    EXPECT_TRUE(ids(Reminders::Kind::ReturnVisit, f).isEmpty());

    // Tab 1 lists by the chosen date column, so all three sales appear under Recheck, whether or
    // not one is planned.
    f.tab = 1;
    f.dateColumn = "RQ";
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 1); // the sale at 15:30 on the last day is listed
    EXPECT_EQ(ids(Reminders::Kind::Recheck, f).size(), 3);
}

TEST_P(RemindersTest, BulkNoticeCollectsEachMobileOnceAndWritesOnlyAfterAcceptance) {
    // S1 and S3 share a mobile number, which may appear once; S2 has just a landline, and the 170
    // number of S4 is not taken as a mobile here.
    sale("S1", "0571-8888 13912345678", {30, QDateTime(ServerDate, QTime()), "", 0, QVariant()});
    sale("S2", "0571-7777", {30, QDateTime(ServerDate, QTime()), "", 0, QVariant()});
    sale("S3", "13912345678", {30, QDateTime(ServerDate, QTime()), "", 0, QVariant()});
    sale("S4", "17012345678", {30, QDateTime(ServerDate, QTime()), "", 0, QVariant()});
    Dataset rows(&db());
    rows.open("select * from XSD_ZB order by ID");
    EXPECT_EQ(Reminders::CollectAndMark(Reminders::Kind::ReturnVisit, rows, ServerDate),
              QStringList({"13912345678"}));
    // Record numbers start at 1, so with the order by ID this is S2.
    rows.setRecNo(2);
    EXPECT_EQ(rows.asString("HFQK"), ""); // no mobile, no mark
    rows.setRecNo(1);
    EXPECT_EQ(rows.asString("HFQK"), "已发回访短信");
}

FRONTDESK_ENGINES(RemindersTest);

} // namespace
