/*
 * Exercises the voucher template manager TFormZW_JzpzMB, both through its datasets and through its
 * grids, and the entry window that uses its templates. SQL_ZB holds the templates stored in
 * BM_PZMB, and SQL_MX holds the lines of the current one from JZPZ_MB. The lines follow a change
 * of template through the event loop, so tests call processEvents before they rely on SQL_MX.
 * Added and changed rows stay in the datasets until tbSaveClick writes templates and lines
 * together, whereas tbDeleteClick reaches the database at once. The form reports failures as
 * messages, so the tests judge the outcome by the last prompt and by the stored rows.
 */
#include "ledger/ui/LedgerForms.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "ledger/ui/ZW_JzpzMBForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/FormRegistry.h"
#include "tests/ledger/LedgerFixture.h"
#include "tests/support/FaultInjection.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class VoucherTemplateFormTest : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The third column is the short code that can be typed for a summary. ZF matches only the
        // start of ZFFZ, so addTemplate gets 支付房租 from it.
        exec("insert into BM_ZY(BM,MC,JP) values('01','提现','TX'),('02','支付房租','ZFFZ')");
        // The second template is disabled. The manager lists it, but the entry window's tree must
        // leave it out.
        exec("insert into BM_PZMB(BM,MC,ZY,QY_FLAG) values('01','提现模板','提现','T'),"
             "('02','停用模板','停用','F')");
        // The null debit of the second line is deliberate: a template line may name an account
        // without an amount.
        exec("insert into JZPZ_MB(BM,XH,KM1BM,KMBM,KMQC,JFJE) "
             "values('01',1,'1001','1001','现金',50),"
             "('01',2,'5502','5502','管理费用',null)");
        // Stands in for the account picker. The code is the whole path, so 5502,550201 is expected
        // to fill KM2BM and KMBM with 550201.
        ChooserWindows::Register("TFormChoiceKM", [this](ChooserCall& call) {
            ++accountPicks;
            call.code = "5502,550201";
            call.name = "管理费用-办公费";
            return true;
        });
    }
    // The picker callback captures this fixture, so it is replaced by an empty one before the
    // fixture goes away.
    void TearDown() override {
        ChooserWindows::Register("TFormChoiceKM", {});
        TFormZW_Jzpz::templateManagerWindow = nullptr;
        for (const char* code : {"ZW_JZPZ", "ZW_PZCX"})
            FormRegistry::instance().unregister(QLatin1String(code));
        LedgerTest::TearDown();
    }
    // A snapshot of both tables in a fixed order, one text per row with the columns joined by a
    // bar. The coalesce shows a null amount as 0, so this snapshot cannot tell the two apart.
    QStringList templateTables() {
        return rowsOf(
            {"select BM,MC,ZY,QY_FLAG from BM_PZMB order by BM",
             "select BM,XH,KM1BM,KM2BM,KMBM,KMQC,coalesce(JFJE,0),coalesce(DFJE,0) from JZPZ_MB "
             "order by BM,XH"});
    }
    // Enters text as typing does, so the field's own handling runs: a typed account code also
    // fills KMQC, and an existing template code is refused. Only a browsing dataset is put into
    // edit, because a row just appended already accepts values.
    static void type(Dataset& ds, const char* field, const QString& text) {
        if (ds.state() == Dataset::Browse)
            ds.edit();
        DatasetFields::of(ds).setText(QLatin1String(field), text);
    }
    // A new template "03" with a summary typed as its short code and two lines, one of them
    // without account.
    static void addTemplate(TFormZW_JzpzMB& m) {
        m.tbAddClick();
        QApplication::processEvents(); // the empty lines of the new template
        type(m.SQL_ZB, "MC", "房租模板");
        // Expected to become 支付房租 through the short code.
        type(m.SQL_ZB, "ZY", "ZF");
        m.SQL_ZB.post();
        m.SQL_MX.append();
        type(m.SQL_MX, "KMBM", "1131");
        type(m.SQL_MX, "DFJE", "12.5");
        m.SQL_MX.post();
        // This line has an amount but no account. It is not stored, so the 5502 line after it is
        // saved with number 2 instead of 3.
        m.SQL_MX.append();
        type(m.SQL_MX, "JFJE", "3");
        m.SQL_MX.post();
        m.SQL_MX.append();
        type(m.SQL_MX, "KMBM", "5502");
        m.SQL_MX.post();
    }
    // Counts the calls of the picker, which lets a test show that typing a code does not open it.
    int accountPicks = 0;
};

TEST_P(VoucherTemplateFormTest, AManagerAddsATemplateWithItsLinesAndSavesThemTogether) {
    TFormZW_JzpzMB m;
    EXPECT_EQ(m.windowTitle(), "记帐凭证模板管理");
    ASSERT_EQ(m.SQL_ZB.recordCount(), 2);
    QApplication::processEvents();
    EXPECT_EQ(m.SQL_MX.recordCount(), 2); // the lines of the first template
    // The account list of the drop-down: every account, names indented by level.
    EXPECT_EQ(m.SQL_KM.recordCount(), 5);
    // 550201 is a second-level account, and its name is expected with four leading spaces.
    ASSERT_TRUE(m.SQL_KM.locate("BM", "550201"));
    EXPECT_EQ(m.SQL_KM.asString("MC"), "    办公费");

    addTemplate(m);
    // The next code after 01 and 02 is proposed by the form; addTemplate never types one.
    EXPECT_EQ(m.SQL_ZB.asString("BM"), "03");
    EXPECT_EQ(m.SQL_ZB.asString("QY_FLAG"), "T");
    EXPECT_EQ(m.SQL_ZB.asString("ZY"), "支付房租");
    EXPECT_EQ(m.SQL_MX.valueAt(0, "KMQC").toString(), "应收账款");
    // A code typed that exists already is refused.
    type(m.SQL_ZB, "BM", "01");
    EXPECT_EQ(prompt.last().text, "该编码已存在!");
    EXPECT_EQ(m.SQL_ZB.asString("BM"), "03");
    // Ends the edit that the refused code had opened.
    m.SQL_ZB.post();

    prompt.clear();
    m.tbSaveClick();
    EXPECT_EQ(prompt.texts(), QStringList({"保存成功！"}));
    // Template 01 was not touched and keeps its two lines. Of the three lines given to 03 only
    // those with an account are stored, numbered 1 and 2 without a gap.
    EXPECT_EQ(templateTables(),
              QStringList({"01|提现模板|提现|T", "02|停用模板|停用|F", "03|房租模板|支付房租|T",
                           "01|1|1001||1001|现金|50|0", "01|2|5502||5502|管理费用|0|0",
                           "03|1|1131||1131|应收账款|0|12.5", "03|2|5502||5502|管理费用|0|0"}));
    EXPECT_TRUE(m.FormCloseQuery());
    EXPECT_EQ(prompt.count(), 1); // nothing asked once saved

    // A double click on a line picks its account through the picker.
    m.SQL_MX.first();
    // Calls the double-click handler directly. It changes the line, which gives the close question
    // below something unsaved to ask about.
    m.ShowKM();
    EXPECT_EQ(accountPicks, 1);
    EXPECT_EQ(m.SQL_MX.asString("KMBM"), "550201");
    EXPECT_EQ(m.SQL_MX.asString("KM2BM"), "550201");
    EXPECT_EQ(m.SQL_MX.asString("KMQC"), "管理费用-办公费");
    // Unsaved edits ask before leaving; No keeps the dialog.
    prompt.answer(ID::NO);
    EXPECT_FALSE(m.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, "数据还没有保存，您确信要退出吗？");
}

TEST_P(VoucherTemplateFormTest, ATemplateWithoutCodeIsRefusedAndNothingIsSaved) {
    TFormZW_JzpzMB m;
    const QStringList before = templateTables();
    m.tbAddClick();
    // Clears the code the form had proposed for the new row.
    type(m.SQL_ZB, "BM", "");
    m.SQL_ZB.post();
    // Moves away from the faulty row, so the check has to find it and return to it; that is what
    // record 3 shows below.
    m.SQL_ZB.first();
    m.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "当前行[编码]还没有填呢！");
    EXPECT_EQ(m.SQL_ZB.recNo(), 3);
    EXPECT_EQ(templateTables(), before);
    // Nor does a delete of another template go through while one has no code.
    m.SQL_ZB.first();
    prompt.answer(ID::YES);
    // The confirmation is answered with Yes, so only the missing code in the third row can stop
    // the delete of the first template.
    m.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "当前行[编码]还没有填呢！");
    EXPECT_EQ(templateTables(), before);
}

TEST_P(VoucherTemplateFormTest, ATemplateGivenAnotherCodeTakesItsLinesAlong) {
    TFormZW_JzpzMB m;
    QApplication::processEvents();
    ASSERT_EQ(m.SQL_MX.recordCount(), 2);
    type(m.SQL_ZB, "BM", "05");
    m.SQL_ZB.post();
    QApplication::processEvents();
    // The lines must still be found after the rename, although the database holds them under 01
    // until the save.
    ASSERT_EQ(m.SQL_MX.recordCount(), 2);
    m.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(rowsOf({"select BM,XH,KMBM from JZPZ_MB order by BM,XH"}),
              QStringList({"05|1|1001", "05|2|5502"}));
    // The stored template was renamed, not copied: nothing may remain under the old code.
    EXPECT_EQ(scalar("select count(*) from BM_PZMB where BM='01'").toInt(), 0);
}

// A template goes with its lines at once after the question; No keeps both; a failure at any
// statement leaves both stored and the template in the list.
TEST_P(VoucherTemplateFormTest, DeletingATemplateTakesItsLinesInOneGo) {
    TFormZW_JzpzMB m;
    QApplication::processEvents();
    prompt.answer(ID::NO);
    m.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "您确信要删除当前行模板吗?");
    EXPECT_EQ(scalar("select count(*) from JZPZ_MB").toInt(), 2);

    // Repeats the step with a different statement failing each time until it goes through. After
    // each failure the snapshot must be unchanged and the last callback checks the window. The
    // returned count is compared below so that a run without real failures cannot pass.
    const int k = failEachStatement(
        db(),
        [&] {
            prompt.clear();
            prompt.answer(ID::YES);
            // Each try must aim at template 01 again, wherever the failed one left the current
            // record.
            m.SQL_ZB.first();
            m.tbDeleteClick();
            // The form turns a database error into a message. If the last prompt is still the
            // question itself, the delete worked; anything else is thrown again so the helper sees
            // the failure.
            if (prompt.last().text != QStringLiteral("您确信要删除当前行模板吗?"))
                throw DbError(prompt.last().text);
        },
        [&] { return templateTables(); },
        [&](int n, const QString& shown) {
            // The message must also name a reason; a text that stops right after the colon fails.
            ASSERT_TRUE(shown.startsWith("删除失败！原因：") && !shown.endsWith("原因："))
                << n << " " << shown.toStdString();
            ASSERT_EQ(m.SQL_ZB.recordCount(), 2) << n;
            ASSERT_EQ(m.SQL_ZB.valueAt(0, "BM").toString(), "01") << n;
        });
    EXPECT_GT(k, 2);
    EXPECT_EQ(templateTables(), QStringList({"02|停用模板|停用|F"}));
    EXPECT_EQ(m.SQL_ZB.recordCount(), 1);
    QApplication::processEvents();
    // Template 02 is now current and was seeded without lines.
    EXPECT_TRUE(m.SQL_MX.isEmpty());
    // Nothing is left to save.
    EXPECT_TRUE(m.FormCloseQuery());
}

TEST_P(VoucherTemplateFormTest, AFailedSaveWritesNothingAndARetrySucceeds) {
    TFormZW_JzpzMB m;
    QApplication::processEvents();
    addTemplate(m);
    // Taken after addTemplate on purpose: the new template exists only in the window so far, so a
    // failed save must leave exactly these rows.
    const QStringList before = templateTables();
    const int k = failEachStatement(
        db(),
        [&] {
            prompt.clear();
            m.tbSaveClick();
            if (prompt.last().text != QStringLiteral("保存成功！"))
                throw DbError(prompt.last().text);
        },
        [&] { return templateTables(); },
        [&](int n, const QString& shown) {
            ASSERT_TRUE(shown.startsWith("保存失败！原因：") && !shown.endsWith("原因："))
                << n << " " << shown.toStdString();
            ASSERT_EQ(m.SQL_ZB.recordCount(), 3) << n;
            // The two lines with an account must outlive each failed try, or the retry would store
            // an incomplete template.
            ASSERT_EQ(m.SQL_MX.recordCount(), 2) << n;
        });
    EXPECT_GT(k, 3);
    EXPECT_NE(templateTables(), before);
    EXPECT_EQ(scalar("select count(*) from JZPZ_MB where BM='03'").toInt(), 2);
}

// The entry window's "新增模板" runs the manager; the tree shows the enabled templates as they
// stand when it closes.
TEST_P(VoucherTemplateFormTest, TheEntryWindowsTreeOpensTheManagerAndShowsWhatItSaved) {
    RegisterLedgerForms();
    TFormZW_Jzpz f;
    f.FormCreate();
    // Only the enabled template 01 counts; 02 is disabled.
    ASSERT_EQ(f.tv_mb->topLevelItem(0)->childCount(), 1);
    bool ran = false;
    prompt.answerModal([&](QDialog* dialog) {
        auto* m = qobject_cast<TFormZW_JzpzMB*>(dialog);
        // Any other dialog is closed without being counted, so ran proves that the manager itself
        // came up.
        if (!m)
            return 0;
        ran = true;
        addTemplate(*m);
        m->tbSaveClick();
        return 0;
    });
    f.tv_mbClick(f.tv_mb->topLevelItem(1));
    ASSERT_TRUE(ran);
    // The tree is filled again when the manager closes, so its items are looked up only now.
    QTreeWidgetItem* root = f.tv_mb->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), "房租模板");
    // The template fills a new voucher: its lines with the template's summary, empty amounts
    // kept empty.
    prompt.answer(ID::YES);
    f.tv_mbClick(root->child(1));
    ASSERT_TRUE(f.voucher().isOpen());
    ASSERT_EQ(f.SQL_MX().recordCount(), 2);
    EXPECT_EQ(f.SQL_MX().valueAt(0, "ZY").toString(), "支付房租");
    EXPECT_EQ(f.SQL_MX().valueAt(0, "DFJE").toDouble(), 12.5);
    // The 5502 line was given no amount. It must arrive as null and not as 0, and the save below
    // stops on it.
    EXPECT_TRUE(f.SQL_MX().valueAt(1, "JFJE").isNull());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "当前行的借方或贷方金额还没有填写呢！");
}

// The clerk's way: a click on "增加[&A]", the name typed into its cell, an account code and an
// amount typed into a line, a click on "保存[&S]".
TEST_P(VoucherTemplateFormTest, AClerkTypesATemplateIntoTheGrids) {
    TFormZW_JzpzMB m;
    m.show();
    QApplication::setActiveWindow(&m);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    // Types through the grid's cell editor and hides the fixture's helper of the same name, which
    // writes to the dataset directly.
    auto type = [](DBGrid* grid, int row, const char* field, const QString& text) {
        typeIntoCell(grid, row, field, text);
    };
    auto click = [&m](const char* name) {
        auto* button = m.findChild<QPushButton*>(QLatin1String(name));
        // This assertion only leaves the lambda, not the test, but it does so before the null
        // button would be clicked.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    };
    click("tbAdd");
    ASSERT_EQ(m.SQL_ZB.recNo(), 3);
    // Grid rows count from 0, so row 2 is the template that recNo reports as 3.
    type(m.DBGridEh1, 2, "MC", "FKMB");
    EXPECT_EQ(m.SQL_ZB.asString("MC"), "FKMB");
    // Puts an empty line into the lower grid so that there is a row 0 to type into.
    m.SQL_MX.append();
    m.SQL_MX.post();
    type(m.DBGridEh2, 0, "KMBM", "5502");
    EXPECT_EQ(m.SQL_MX.asString("KMQC"), "管理费用");
    type(m.DBGridEh2, 0, "JFJE", "88.8");
    EXPECT_DOUBLE_EQ(m.SQL_MX.asFloat("JFJE"), 88.8);
    EXPECT_EQ(accountPicks, 0);
    click("tbSave");
    EXPECT_EQ(prompt.last().text, "保存成功！") << prompt.texts().join('\n').toStdString();
    // The join finds the row only if both header and line were stored under 03.
    EXPECT_EQ(rowsOf({"select H.MC,L.XH,L.KMBM,L.JFJE from BM_PZMB H join JZPZ_MB L on L.BM=H.BM "
                      "where H.BM='03'"}),
              QStringList({"FKMB|1|5502|88.8"}));
}

LEDGER_ENGINES(VoucherTemplateFormTest);

} // namespace
