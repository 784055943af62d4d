/*
 * Drives the position list window and checks what reaches table BM_ZW. Edits made through the
 * panel, the grid model or the query stay pending in the query until the save button writes them
 * as one batch, so the tests compare pendingCount with row counts read from the database. Rows are
 * seeded before the form is built, and messages are checked through the recorded prompts.
 */
#include "masterdata/ui/ZL_ZWForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/masterdata/MasterDataFixture.h"

namespace {

using PositionFormTest = MasterDataTest;

// Reads the row under the cursor, so the result changes with every move; after navInsert it is the
// new row.
QString code(TFormZL_ZW& f) {
    return f.query().asString(QStringLiteral("BM"));
}

TEST_P(PositionFormTest, InsertsGetConsecutiveCodesAndOneSaveWritesThem) {
    TFormZL_ZW f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("职务资料"));
    // Saving with nothing pending still succeeds.
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));

    f.panel->navInsert();
    EXPECT_EQ(code(f), QStringLiteral("01"));
    EXPECT_EQ(f.query().asString(QStringLiteral("QY_FLAG")), QStringLiteral("T"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("店长"));
    f.panel->navInsert();
    EXPECT_EQ(code(f), QStringLiteral("02")); // counted from the row not yet saved
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("验光师"));
    // Two rows exist in the form but none in the table until the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW")), 0);
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select MC from BM_ZW where BM='02'")),
              QStringLiteral("验光师"));

    // A typed code that exists is refused through the grid and the old one stays.
    f.panel->navInsert();
    // recNo counts from 1 and model rows from 0, so record 3 is row 2. Column 0 holds the code.
    const QModelIndex bm = f.panel->DBGrid1->model()->index(f.query().recNo() - 1, 0);
    // Goes through the model because that is the path of a typed edit, where the duplicate check
    // answers at once.
    f.panel->DBGrid1->model()->setData(bm, QStringLiteral("01"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(code(f), QStringLiteral("03"));
    f.panel->DBGrid1->model()->setData(bm, QStringLiteral("09"));
    EXPECT_EQ(code(f), QStringLiteral("09"));
}

TEST_P(PositionFormTest, AMissingCodeStopsTheSaveOnItsRowAndWritesNothing) {
    TFormZL_ZW f;
    f.panel->navInsert();
    f.panel->navInsert();
    // The cursor is still on the second insert, so that row loses its code.
    f.query().setValue(QStringLiteral("BM"), QString());
    // Moves away from the faulty row, so that record 2 below proves the save went back to it.
    f.panel->navFirst();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(f.query().recNo(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW")), 0);
    // The first row was valid, yet it stays pending along with the faulty one.
    EXPECT_EQ(f.query().pendingCount(), 2);
}

TEST_P(PositionFormTest, AKeyClashInTheMiddleOfTheBatchWritesNothingAndKeepsEveryRowPending) {
    exec(QStringLiteral("insert into BM_ZW(BM,MC,QY_FLAG) values('05','店员','T')"));
    exec(QStringLiteral("insert into BM_ZW(BM,MC,QY_FLAG) values('06','收银','T')"));
    exec(QStringLiteral("insert into BM_ZW(BM,MC,QY_FLAG) values('07','财务','T')"));
    TFormZL_ZW f;
    f.query().first();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("营业员")); // a change
    f.query().post();
    f.panel->navInsert(); // 08
    f.panel->navInsert(); // 09, made to clash with 07 below
    f.panel->navInsert(); // 10
    f.query().locate(QStringLiteral("BM"), QStringLiteral("09"));
    // Setting the field on the query is not refused as the grid edit is, which lets the duplicate
    // get as far as the database.
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("07"));
    f.query().post();
    f.query().locate(QStringLiteral("BM"), QStringLiteral("06"));
    f.panel->navDelete();
    f.query().first();
    const int pending = f.query().pendingCount();
    // One change, three inserts and one delete. The rest of the test depends on this mix, so it
    // stops here if the count differs.
    ASSERT_EQ(pending, 5);

    f.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // Still the three seeded rows. The checks that follow cover each kind of edit: 05 keeps its
    // old name, 06 is not deleted and 07 is not doubled.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW")), 3);
    EXPECT_EQ(value(QStringLiteral("select MC from BM_ZW where BM='05'")), QStringLiteral("店员"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW where BM='06'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW where BM='07'")), 1);
    // A failed save must keep the batch intact, or the user could not correct it and save again.
    EXPECT_EQ(f.query().pendingCount(), pending);

    // Corrected, the same batch goes through.
    f.query().locate(QStringLiteral("BM"), QStringLiteral("07"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("09"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // Three seeded rows, less the deleted 06, plus three inserts make five.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW")), 5);
    EXPECT_EQ(f.query().pendingCount(), 0);
}

TEST_P(PositionFormTest, APositionGivenToAnEmployeeIsNeverDeleted) {
    exec(QStringLiteral("insert into BM_ZW(BM,MC,QY_FLAG) values('01','店长','T')"));
    exec(QStringLiteral("insert into BM_ZW(BM,MC,QY_FLAG) values('02','店员','T')"));
    // The fourth value links this employee to position 01; nobody holds 02.
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,ZW,QY_FLAG) values('0101','张伟','ZW','01','T')"));
    TFormZL_ZW f;
    f.query().first();
    f.panel->navDelete();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该[职务]在[员工资料]中已使用，不能删除！"));
    EXPECT_EQ(f.query().recordCount(), 2);
    // The refusal comes at the delete itself, not at the save, so nothing is left to undo.
    EXPECT_FALSE(f.query().hasPendingChanges());
    // The last row is 02, which is free, so the same button now works.
    f.query().last();
    f.panel->navDelete();
    EXPECT_EQ(f.query().recordCount(), 1);
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_ZW")), 1);
}

TEST_P(PositionFormTest, ClosingWithPendingRowsAsksAndNoKeepsThem) {
    TFormZL_ZW f;
    EXPECT_TRUE(f.FormCloseQuery()); // nothing pending: no question
    EXPECT_EQ(prompt.count(), 0);
    f.panel->navInsert();
    prompt.answer(ID::NO);
    // Goes through the closing question, and the queued No must leave the form as it was.
    f.reject();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    // Masked because flags also carries other bits. The second button is the default, so a hasty
    // Enter does not discard the rows.
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_EQ(f.result(), 0);
    // A result of 0 equals QDialog::Rejected as well, so the open query and its pending row are
    // the stronger proof that the form stayed.
    EXPECT_TRUE(f.query().isOpen());
    EXPECT_EQ(f.query().pendingCount(), 1);
    // The row is still pending, so the question comes again and this time Yes lets the form close.
    prompt.answer(ID::YES);
    EXPECT_TRUE(f.FormCloseQuery());
}

MASTERDATA_ENGINES(PositionFormTest);

} // namespace
