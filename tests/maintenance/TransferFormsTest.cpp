/*
 * Drives the clearing dialog and the import/export dialog with simulated mouse clicks and checks
 * the messages shown, the ticks and the table contents. A ScriptedPrompt records the messages and
 * supplies the answers, so a test scripts its answer before the click that raises the question.
 * The options, the login name, the rights and the transfer folder are shared program state, which
 * a test sets before the click that depends on them. For failures, one helper repeats a click with
 * a fault at a later statement each time until it succeeds.
 */
#include "maintenance/TableTransfer.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/TableTickGrid.h"
#include "maintenance/ui/ZT_ClearForm.h"
#include "maintenance/ui/ZT_InOutForm.h"
#include "platform/core/IniFile.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "tests/maintenance/TransferFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class TransferFormsTest : public TransferFixtureTest {
protected:
    void SetUp() override {
        TransferFixtureTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // With QYBJ at 'F' the set counts as not enabled, which clearing needs. The options are
        // reloaded after the update so that the program sees the change.
        db().run(QStringLiteral("update GG_XTBL set QYBJ='F'"));
        TFormDM::LoadOptions();
    }
    // Column 0 holds the table name and the match is exact. A result of -1 means that the grid
    // does not offer the table, so check it before using it as a row.
    static int rowOf(TableTickGrid* grid, const char* table) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == QLatin1String(table))
                return r;
        return -1;
    }
    // Clicks button with its k-th statement failing, k = 1, 2, ..., answering Yes to the
    // question: the last message must be success, else it starts with failure, and snapshot
    // must not change until the click goes through.
    void failEachClick(QPushButton* button, const QString& success, const QString& failure,
                       const std::function<QStringList()>& snapshot) {
        // Questions begin with 您确信 and get Yes; the closing success or failure message gets OK.
        prompt.answerEveryMessage([](const ScriptedPrompt::Shown& s) {
            return s.text.startsWith(QStringLiteral("您确信")) ? ID::YES : ID::OK;
        });
        failEachStatement(
            db(),
            [&] {
                // Emptied before each click, so that the last text belongs to this attempt. The
                // click returns after the form's handler has run, so the closing message is there
                // to read.
                prompt.clear();
                QTest::mouseClick(button, Qt::LeftButton);
                const QString last = prompt.texts().last();
                // The program shows the error instead of letting it out of the click, so it is
                // thrown again here for failEachStatement to see. An empty failure text matches
                // whatever message was shown.
                if (last != success) {
                    EXPECT_TRUE(last.startsWith(failure)) << last.toStdString();
                    throw DbError(last);
                }
            },
            snapshot);
    }
    // The argument is put straight after "from", so it may carry a condition, as in BM_SP where
    // BM='CP1'.
    int count(const char* table) {
        return db().scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
    }
    ScriptedPrompt prompt;
};

TEST_P(TransferFormsTest, ClearingEmptiesTheTickedClassesButAnUntickedRow) {
    // XSD_ZB will be cleared and XSD_MX unticked, so each needs a row to tell the two outcomes
    // apart.
    db().run(QStringLiteral("insert into XSD_ZB (ID) values ('X1')"));
    db().run(QStringLiteral("insert into XSD_MX (ID,XH,SPBM) values ('X1',1,'P')"));
    TFormZT_Clear form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("帐套数据清理"));
    // Seven boxes, against the eight of the import/export dialog.
    EXPECT_EQ(form.ClassBoxes.size(), 7);
    EXPECT_EQ(rowOf(form.DBGrid1, "GG_TB_ZB"), -1); // class 5 is never offered
    ASSERT_GE(rowOf(form.DBGrid1, "TT_ALL"), 0);
    for (int r = 0; r < form.DBGrid1->rowCount(); ++r)
        EXPECT_FALSE(form.DBGrid1->isTicked(r));

    // "基础数据" warns before it ticks.
    QCheckBox* master = form.ClassBoxes.at(0);
    QTest::mouseClick(master, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral(
                  "建议非特殊情况不要选择[基础数据]项,否则会大大增加您建帐的工作量！")});
    EXPECT_TRUE(form.DBGrid1->isTicked(rowOf(form.DBGrid1, "BM_SP")));
    QTest::mouseClick(master, Qt::LeftButton);
    EXPECT_FALSE(form.DBGrid1->isTicked(rowOf(form.DBGrid1, "BM_SP")));
    // Still one message: taking the tick away again does not warn.
    EXPECT_EQ(prompt.count(), 1);

    QTest::mouseClick(form.ClassBoxes.at(1), Qt::LeftButton); // 业务数据
    EXPECT_TRUE(form.DBGrid1->isTicked(rowOf(form.DBGrid1, "XSD_ZB")));
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "XSD_MX"), false);
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "TT_PLAIN"), true); // class 9, one by one

    prompt.clear();
    // The answer is No, so the row counted below must still be there.
    prompt.answer(ID::NO);
    QTest::mouseClick(form.tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("您确信要清理吗?")});
    // The mask 0xF00 keeps the default-button bits of the message box flags. The second button,
    // No, has to be the default, so that a hasty Enter clears nothing.
    EXPECT_EQ(prompt.last().flags & 0xF00, int(MB::DEFBUTTON2));
    EXPECT_EQ(count("XSD_ZB"), 1);

    prompt.clear();
    prompt.answer(ID::YES);
    QTest::mouseClick(form.tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("帐套数据清理成功！"));
    EXPECT_EQ(count("XSD_ZB"), 0);
    // The row unticked after its class was chosen is kept, although the rest of the class is
    // cleared.
    EXPECT_EQ(count("XSD_MX"), 1);
    EXPECT_EQ(count("TT_PLAIN"), 0);
    EXPECT_EQ(count("TT_ALL"), kFixtureRows);
}

TEST_P(TransferFormsTest, AnEnabledSetRefusesClearingButDeletesUnusedProducts) {
    db().run(QStringLiteral("insert into BM_SP (BM,MC,QY_FLAG) values ('CP1','商品','F')"));
    // Overrides the 'F' set in SetUp. The reload has to follow the update and come before the
    // click.
    db().run(QStringLiteral("update GG_XTBL set QYBJ='T'"));
    TFormDM::LoadOptions();
    TFormZT_Clear form;
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "TT_ALL"), true);
    // The refusal comes in place of the question, so no answer is scripted.
    QTest::mouseClick(form.tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("该帐套已启用，不能再执行数据清理操作！")});
    EXPECT_EQ(count("TT_ALL"), kFixtureRows);

    prompt.clear();
    prompt.answer(ID::YES);
    // Deleting products stays open in an enabled set, where clearing is refused.
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("您确信要删除吗?"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(count("BM_SP where BM='CP1'"), 0);
}

TEST_P(TransferFormsTest, WithoutTheRightNothingIsClearedOrDeleted) {
    db().run(QStringLiteral("insert into BM_SP (BM,MC,QY_FLAG) values ('CP1','商品','F')"));
    LoginName = QStringLiteral("clerk");
    // The clerk holds both transfer rights, which must open neither clearing nor the deletion of
    // products.
    RightsOther = QStringLiteral("'SJIN','SJOUT'");
    TFormZT_Clear form;
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "TT_ALL"), true);
    QTest::mouseClick(form.tbStart, Qt::LeftButton);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // One message per click, and neither may be the question: the refusal comes before the user is
    // asked.
    EXPECT_EQ(prompt.count(), 2);
    for (const QString& t : prompt.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("您确信"))) << t.toStdString();
    EXPECT_EQ(count("TT_ALL"), kFixtureRows);
    EXPECT_EQ(count("BM_SP where BM='CP1'"), 1);
}

TEST_P(TransferFormsTest, AFailedClearingShowsItsReasonAndClearsNothing) {
    TFormZT_Clear form;
    // Two tables are ticked, so a fault between them would leave one emptied if the clearing were
    // not undone as a whole.
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "TT_ALL"), true);
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "TT_PLAIN"), true);
    failEachClick(
        form.tbStart, QStringLiteral("帐套数据清理成功！"),
        QStringLiteral("帐套数据清理失败！原因："),
        [&] { return snapshot(QStringLiteral("TT_ALL")) + snapshot(QStringLiteral("TT_PLAIN")); });
    // The last click went through, so both tables are empty by now.
    EXPECT_EQ(count("TT_ALL") + count("TT_PLAIN"), 0);
}

TEST_P(TransferFormsTest, AFailedProductDeletionOrImportShowsItsReasonAndChangesNothing) {
    db().run(QStringLiteral("insert into BM_SP (BM,MC,QY_FLAG) values ('CP1','商品','F')"));
    // The dialog takes its folder from this setting when it is created, so the setting is written
    // first.
    IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("InOutPath"), folder());
    // TT_ALL alone gets a file. TT_PLAIN is ticked below without one, which an import skips.
    TableTransfer::Export(db(), folder(), ticked({QStringLiteral("TT_ALL")}),
                          TableTransfer::Kind::Dat);
    // The changed names make a finished import visible in the snapshot.
    db().run(QStringLiteral("update TT_ALL set MC='改过'"));
    TFormZT_Clear clearing;
    // The program's error handler shows the reason alone.
    failEachClick(clearing.BitBtn1, QStringLiteral("删除成功！"), QString(),
                  [&] { return rowsOf(db(), {"select BM from BM_SP where BM='CP1'"}); });
    EXPECT_EQ(count("BM_SP where BM='CP1'"), 0);

    TFormZT_InOut inout;
    // Index 1 is the replacing import; index 0 adds.
    inout.RadioGroup1.at(1)->setChecked(true);
    inout.DBGrid1->setTicked(rowOf(inout.DBGrid1, "TT_ALL"), true);
    inout.DBGrid1->setTicked(rowOf(inout.DBGrid1, "TT_PLAIN"), true);
    failEachClick(
        inout.tbStart, QStringLiteral("导入成功！"), QStringLiteral("导入失败！原因："),
        [&] { return snapshot(QStringLiteral("TT_ALL")) + snapshot(QStringLiteral("TT_PLAIN")); });
    EXPECT_EQ(count("TT_ALL where MC='改过'"), 0);
}

TEST_P(TransferFormsTest, InOutExportsAndReplacesThroughTheDialog) {
    IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("InOutPath"), folder());
    // Held by pointer so that the form can be destroyed before the saved path is read back at the
    // end.
    auto form = std::make_unique<TFormZT_InOut>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("数据导入导出"));
    // Index 2 is the export, as the first click on tbStart shows.
    EXPECT_EQ(form->OperationIndex(), 2);
    EXPECT_EQ(form->FileKindIndex(), 2);
    EXPECT_EQ(form->ClassBoxes.size(), 8);
    EXPECT_EQ(form->Edit1->text(), folder());
    ASSERT_GE(rowOf(form->DBGrid1, "GG_TB_ZB"), 0);            // every table is offered
    QTest::mouseClick(form->ClassBoxes.at(4), Qt::LeftButton); // 系统数据
    EXPECT_TRUE(form->DBGrid1->isTicked(rowOf(form->DBGrid1, "TT_ALL")));
    // A second click takes the whole class away again, which leaves TT_ALL to be ticked alone.
    QTest::mouseClick(form->ClassBoxes.at(4), Qt::LeftButton);
    form->DBGrid1->setTicked(rowOf(form->DBGrid1, "TT_ALL"), true);

    prompt.answer(ID::YES);
    QTest::mouseClick(form->tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("您确信要导出吗?"), QStringLiteral("导出成功！")}));
    // The bar must be back at zero once the work is done.
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    const QStringList before = snapshot(QStringLiteral("TT_ALL"));
    // With A1 gone five rows remain, and the import has to bring the sixth back.
    db().run(QStringLiteral("delete from TT_ALL where ID='A1'"));

    form->RadioGroup1.at(1)->setChecked(true); // 导入(替换)
    prompt.clear();
    prompt.answer(ID::NO);
    QTest::mouseClick(form->tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("您确信要导入吗?")});
    // After No the table still lacks A1: 6 - 1 = 5.
    EXPECT_EQ(count("TT_ALL"), kFixtureRows - 1);
    prompt.clear();
    prompt.answer(ID::YES);
    QTest::mouseClick(form->tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("导入成功！"));
    EXPECT_EQ(snapshot(QStringLiteral("TT_ALL")), before);

    // "导入(添加)" of the same keys fails with the database's text and adds nothing.
    form->RadioGroup1.at(0)->setChecked(true);
    prompt.clear();
    prompt.answer(ID::YES);
    QTest::mouseClick(form->tbStart, Qt::LeftButton);
    EXPECT_TRUE(
        prompt.texts().last().startsWith(QStringLiteral("导入失败！原因：表TT_ALL 文件第2行：")))
        << prompt.texts().last().toStdString();
    EXPECT_EQ(snapshot(QStringLiteral("TT_ALL")), before);

    // The folder is checked before the question, so one message is all that appears and no answer
    // is needed.
    form->Edit1->setText(folder() + QStringLiteral("/missing"));
    prompt.clear();
    QTest::mouseClick(form->tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("文件存放位置[") + folder() +
                                          QStringLiteral("/missing]不存在。请重新设置！")});
    QTest::mouseClick(form->tbExit, Qt::LeftButton);
    form.reset();
    // The path is stored as typed, even though the folder does not exist. It is read back after
    // the form has been closed and destroyed, when the setting must have been written.
    EXPECT_EQ(IniDefault->readString(QStringLiteral("Public"), QStringLiteral("InOutPath")),
              folder() + QStringLiteral("/missing"));
}

TEST_P(TransferFormsTest, WithoutSjinOrSjoutNothingMoves) {
    LoginName = QStringLiteral("clerk");
    // SJQL alone permits neither import nor export.
    RightsOther = QStringLiteral("'SJQL'");
    // The folder exists, so the refusals cannot be put down to a missing path.
    IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("InOutPath"), folder());
    TFormZT_InOut form;
    form.DBGrid1->setTicked(rowOf(form.DBGrid1, "TT_ALL"), true);
    QTest::mouseClick(form.tbStart, Qt::LeftButton);
    // The first click tried the export, the form's starting choice; the next one tries the
    // replacing import.
    form.RadioGroup1.at(1)->setChecked(true);
    QTest::mouseClick(form.tbStart, Qt::LeftButton);
    EXPECT_EQ(prompt.count(), 2);
    for (const QString& t : prompt.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("您确信"))) << t.toStdString();
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(count("TT_ALL"), kFixtureRows);
}

TEST_P(TransferFormsTest, BothDialogsAreRegistered) {
    // The registry must be filled before it is asked. The second key starts with XT although its
    // form class says ZT, so the two names must not be brought into line by mistake.
    RegisterMaintenanceForms();
    EXPECT_TRUE(FormRegistry::instance().contains(QStringLiteral("ZT_Clear")));
    EXPECT_TRUE(FormRegistry::instance().contains(QStringLiteral("XT_InOut")));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferFormsTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace
