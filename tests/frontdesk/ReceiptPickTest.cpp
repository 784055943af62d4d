/*
 * Tests choosing receipt lines for label printing. Open reads a receipt's lines into a dataset if
 * the operator's department rights allow it, the test changes the ticks there, SaveSelection
 * writes them back, and Extract passes the ticked lines to a LabelWorkList. Whether the receipt is
 * audited decides if the ticks may be stored, but not whether they can be extracted.
 */
#include "frontdesk/ReceiptPick.h"
#include "frontdesk/LabelWorkList.h"
#include "tests/frontdesk/FrontDeskFixture.h"

namespace {

class ReceiptPickTest : public FrontDeskTest {
protected:
    void SetUp() override {
        FrontDeskTest::SetUp();
        // Stops after a skipped or failed base SetUp, because the inserts below need its database.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('02','门店02','','自营',1,'T')");
        for (const char* code : {"45678", "55667"})
            exec("insert into BM_SP(BM,MC,TM,JLDW,PFJ,LSJ,HYJ,QY_FLAG,LB) "
                 "values(?,'镜架','','副',8,12.5,10,'T','01')",
                 {QString::fromLatin1(code)});
        receipt("R1", "01", "F");
        // The flag is null here, as on a line that was never ticked; Open has to show it as F.
        line("R1", 1, "45678", 2, QVariant());
        line("R1", 2, "55667", 3, QStringLiteral("T"));
        // A line whose product was deleted is not offered.
        line("R1", 3, "GONE", 1, QStringLiteral("T"));
        // An audited receipt of the other store, used for both the rights check and the write
        // protection.
        receipt("R2", "02", "T");
        line("R2", 1, "45678", 4, QStringLiteral("F"));
        // An operator of store 01.
        LoginName = "wf";
        // A list of quoted codes; only receipts of these departments can be opened.
        RightsDept = "'01'";
    }
    void receipt(const char* id, const char* dept, const char* sh) {
        exec("insert into RKD_ZB(ID,BMBM,SH) values(?,?,?)",
             {QString::fromLatin1(id), QString::fromLatin1(dept), QString::fromLatin1(sh)});
    }
    // The flag is a QVariant so that a line can be stored with null as well as T or F.
    void line(const char* id, int xh, const char* code, double sl, const QVariant& flag) {
        exec("insert into RKD_MX(ID,XH,SPBM,SPMC,SL,FLAG) values(?,?,?,'镜架',?,?)",
             {QString::fromLatin1(id), xh, QString::fromLatin1(code), sl, flag});
    }
    QStringList flags(const Dataset& lines) {
        QStringList out;
        for (int r = 0; r < lines.recordCount(); ++r)
            out << lines.valueAt(r, "FLAG").toString();
        return out;
    }
};

TEST_P(ReceiptPickTest, TheSelectionOfAnUnauditedReceiptIsStoredAndExtracted) {
    Dataset lines;
    ASSERT_TRUE(ReceiptPick::Open(lines, db(), "R1"));
    // Two flags for three stored lines: the null reads as F, and the line with the missing product
    // is gone.
    EXPECT_EQ(flags(lines), QStringList({"F", "T"}));
    // Swaps both ticks, so neither stored value can match the new selection by accident.
    lines.setValueAt(0, lines.fieldIndex("FLAG"), "T");
    lines.setValueAt(1, lines.fieldIndex("FLAG"), "F");
    EXPECT_TRUE(ReceiptPick::SaveSelection(lines, db(), "R1"));
    // The next look-up starts from the same selection.
    Dataset again;
    ASSERT_TRUE(ReceiptPick::Open(again, db(), "R1"));
    EXPECT_EQ(flags(again), QStringList({"T", "F"}));
    LabelWorkList list(db(), true);
    list.load("001");
    // Only the first line is ticked now, so one product arrives with its receipt quantity of 2.
    EXPECT_EQ(ReceiptPick::Extract(again, db(), list, "01"), 1);
    EXPECT_EQ(list.list.asString("SPBM"), "45678");
    EXPECT_EQ(list.list.asInteger("SL"), 2);
}

TEST_P(ReceiptPickTest, DepartmentRightsAndAuditedReceipts) {
    Dataset lines;
    // Another store's receipt is not found; a typed quote stays a value.
    EXPECT_FALSE(ReceiptPick::Open(lines, db(), "R2"));
    EXPECT_FALSE(ReceiptPick::Open(lines, db(), "R1' or '1'='1"));
    // With store 02 added, the same call that failed above finds the receipt.
    RightsDept = "'01','02'";
    ASSERT_TRUE(ReceiptPick::Open(lines, db(), "R2"));
    // An audited receipt keeps its lines; the ticks shown still make the extraction.
    ReceiptPick::SelectAll(lines, true);
    // Returns false and leaves F in the table, although the dataset now shows T.
    EXPECT_FALSE(ReceiptPick::SaveSelection(lines, db(), "R2"));
    EXPECT_EQ(db().scalar("select FLAG from RKD_MX where ID='R2'").toString(), "F");
    LabelWorkList list(db(), true);
    list.load("001");
    // The extraction follows the dataset, not the table: the line ticked only on screen is taken
    // with its quantity of 4.
    EXPECT_EQ(ReceiptPick::Extract(lines, db(), list, "02"), 1);
    EXPECT_EQ(list.list.asInteger("SL"), 4);
}

FRONTDESK_ENGINES(ReceiptPickTest);

} // namespace
