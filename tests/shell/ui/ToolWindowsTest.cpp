/*
 * Tests the smaller tool windows and the classes behind them: the SQL console, the product data
 * check, the question and answer list, the about box and the operation guide. The fixture makes a
 * new account set for each test on SQLite and on PostgreSQL. Tests call the logic classes directly
 * or drive the forms through their handlers, keys and mouse, then check widget text, scripted
 * prompts and rows read back from the database. Some tests also set global variables, which the
 * forms read when they are created.
 */
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/ProductCheck.h"
#include "shell/business/SqlConsole.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/AboutForm.h"
#include "shell/ui/CheckErrorForm.h"
#include "shell/ui/FxqForm.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/OperationGuideForm.h"
#include "shell/ui/RjylForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Holds the account set and the scripted prompts shared by these tests. The body of a test may
// call db() because SetUp has created the set by then.
class ToolWindows : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        // Empties the question table so that tests can count its rows exactly and insert their own
        // IDs without clashes.
        db().exec(QStringLiteral("delete from GG_RJYL"));
    }
    Connection& db() { return set->db(); }
    int scalar(const QString& sql) { return db().scalar(sql).toInt(); }
    // All three values are bound as parameters. An empty barcode is given as QString().
    void product(const QString& bm, const QString& mc, const QVariant& tm) {
        db().exec(QStringLiteral("insert into BM_SP(BM,MC,TM) values(?,?,?)"), {bm, mc, tm});
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// ---- console ----------------------------------------------------------------------------------

TEST(SqlConsoleKinds, ClassifiesByTheFirstWordIgnoringCaseAndBlanks) {
    // The kind depends on the first word alone, in either case and after leading blanks. Text that
    // starts with no known keyword, such as 1+1 or a function call, counts as an expression, and
    // nothing but blanks is Empty.
    const struct {
        const char* input;
        SqlConsole::Kind kind;
    } cases[] = {{"", SqlConsole::Empty},
                 {"   ", SqlConsole::Empty},
                 {" SELECT * from BM_SP", SqlConsole::Query},
                 {"Update BM_SP set MC='a'", SqlConsole::Modify},
                 {"delete from GG_LOG", SqlConsole::Modify},
                 {"insert into X values(1)", SqlConsole::Modify},
                 {"ALTER table X add Y int", SqlConsole::Modify},
                 {"drop table X", SqlConsole::Modify},
                 {"1+1", SqlConsole::Expression},
                 {"upper('a')", SqlConsole::Expression}};
    for (const auto& c : cases)
        EXPECT_EQ(SqlConsole::classify(QString::fromUtf8(c.input)), c.kind) << c.input;
}

TEST_P(ToolWindows, ConsoleEvaluatesExpressionsForEveryUserAndStatementsForTheAdministrator) {
    SqlConsole console(db());
    // The third argument is the text already in the output box. The result holds that text with
    // the new line added, so the caller replaces the box's content and does not append to it.
    SqlConsole::Result r = console.run(QStringLiteral("1+1"), QStringLiteral("zhang"), QString());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.output, QStringLiteral("1+1=2"));
    r = console.run(QStringLiteral("2*3"), QStringLiteral("zhang"), r.output);
    EXPECT_EQ(r.output, QStringLiteral("1+1=2\n2*3=6"));

    const QString refused = QStringLiteral("您不是[系统管理员]，不能执行此项操作！");
    // An ordinary user is limited to plain arithmetic. A function call or a bracketed subquery is
    // refused too, although neither begins with a statement keyword.
    for (const char* input : {" SELECT * from BM_SP", "delete from GG_LOG",
                              "(select count(*) from GG_LOG)", "upper('a')"})
        EXPECT_EQ(console.run(QString::fromUtf8(input), QStringLiteral("zhang"), "x").message,
                  refused)
            << input;
    EXPECT_GT(scalar(QStringLiteral("select count(*) from GG_TB_ZB")), 0);

    // The administrator's name is compared without regard to case: Admin is accepted here and
    // admin below.
    r = console.run(QStringLiteral("upper('a')"), QStringLiteral("Admin"), QString());
    EXPECT_EQ(r.output, QStringLiteral("upper('a')=A"));
    r = console.run(QStringLiteral("insert into GG_RJYL(ID,QUESTION) values('0001','问')"),
                    QStringLiteral("admin"), QString());
    // The time is given in whole seconds, so this text holds as long as the statement takes less
    // than one.
    EXPECT_EQ(r.message, QStringLiteral("操作成功(耗时0秒)！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GG_RJYL")), 1);
    r = console.run(QStringLiteral("select * from GG_RJYL where ID='none'"),
                    QStringLiteral("admin"), QString());
    EXPECT_EQ(r.message, QStringLiteral("无符合条件的数据！"));
    // The first word must match as a whole, so selectx is no query. After an error the earlier
    // output comes back unchanged.
    r = console.run(QStringLiteral("selectx from nowhere"), QStringLiteral("admin"), "kept");
    EXPECT_EQ(r.message, QStringLiteral("命令有误！"));
    EXPECT_EQ(r.output, QStringLiteral("kept"));
}

TEST_P(ToolWindows, ConsoleQueryPrintsAPaddedTable) {
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION) values('0001','How')"));
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION) values('0002','Why not')"));
    SqlConsole console(db());
    // The lower case aliases give the same header on both engines, since PostgreSQL folds unquoted
    // names to lower case and would otherwise print it differently from SQLite.
    const SqlConsole::Result r =
        console.run(QStringLiteral("select ID as id,QUESTION as question from GG_RJYL order by ID"),
                    QStringLiteral("admin"), QStringLiteral("1+1=2"));
    const QStringList lines = r.output.split(QLatin1Char('\n'));
    // Nine lines are the earlier output, a blank line, a rule, the header, a rule, two rows, a
    // rule and the summary. The ASSERT keeps the indexing below within the list.
    ASSERT_EQ(lines.size(), 9) << r.output.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1+1=2"));
    EXPECT_EQ(lines[1], QString());
    // A column is as wide as its longest header or value, plus one space. The first takes 4+1 from
    // 0001 and the second 8+1 from the word question, so the rules are 14 characters long.
    EXPECT_EQ(lines[3], QStringLiteral("id   question "));
    EXPECT_EQ(lines[2], QString(lines[3].size(), QLatin1Char('-')));
    EXPECT_EQ(lines[4], lines[2]);
    EXPECT_EQ(lines[5], QStringLiteral("0001 How      "));
    EXPECT_EQ(lines[6], QStringLiteral("0002 Why not  "));
    EXPECT_EQ(lines[7], QString(lines[6].size(), QLatin1Char('-')));
    EXPECT_EQ(lines[8], QStringLiteral("本次查询耗时0秒,共2条记录"));
}

TEST_P(ToolWindows, ConsoleWindowRunsOnEnterAndSavesTheScriptToTheSameFile) {
    TFormFxq form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("迷你分析器"));
    form.Memo1->setPlainText(QStringLiteral("1+1"));
    // Return runs the input instead of adding a line break to it.
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("1+1")); // Enter is swallowed
    EXPECT_EQ(form.Memo2->toPlainText(), QStringLiteral("1+1=2"));

    const QString file = set->folder().file(QStringLiteral("script.txt"));
    // Sets in advance the path that the next file dialog will return.
    prompt.answerFile(file);
    form.tbSaveClick();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("save"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("保存为"));
    const int dialogs = prompt.count();
    form.Memo1->setPlainText(QStringLiteral("2+2"));
    form.tbSaveClick();
    // The first save fixed the file name, so the second writes to the same file without asking:
    // the number of prompts has not grown.
    EXPECT_EQ(prompt.count(), dialogs);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("2+2"));

    form.Memo1->clear();
    prompt.answerFile(file);
    form.tbOpenClick();
    EXPECT_EQ(prompt.last().caption, QStringLiteral("打开"));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("2+2"));
    EXPECT_EQ(form.scriptFile(), file);

    // "删除" empties the output box unless the input box had the focus.
    form.tbDeleteClick();
    EXPECT_TRUE(form.Memo2->toPlainText().isEmpty());
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("2+2"));
    // The form is not shown here and cannot get real focus, so the event is sent to the input box
    // directly. That is enough for the delete button to choose this box.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(form.Memo1, &in);
    form.tbDeleteClick();
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

TEST_P(ToolWindows, ConsoleColumnsLineUpUnderChineseText) {
    // First columns of Chinese, mixed and Latin text of different lengths.
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION) values('0001','镜片')"));
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION) values('0002','How 调整镜架？')"));
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION) values('0003','ab')"));
    TFormFxq form;
    form.Memo1->setPlainText(QStringLiteral("select QUESTION,ID from GG_RJYL order by ID"));
    form.tbJSClick();
    const QStringList lines = form.Memo2->toPlainText().split(QLatin1Char('\n'));
    // One rule, the header, a second rule, three rows, a third rule and the summary make eight
    // lines. No blank line comes first because there was no earlier output.
    ASSERT_EQ(lines.size(), 8) << form.Memo2->toPlainText().toStdString();

    const QFontMetrics fm(form.Memo2->font());
    // Spaces can line up the columns only when a Chinese character is exactly two Latin ones wide,
    // so the font is checked before any position is compared.
    ASSERT_EQ(fm.horizontalAdvance(QStringLiteral("中")),
              2 * fm.horizontalAdvance(QLatin1Char('a')));
    // Finds the second column from the end of the line. The header may be ID or id because the
    // engines differ in the case of unquoted names.
    const QRegularExpression second(QStringLiteral("(ID|id|000\\d) *$"));
    // Measures where the second column begins in pixels and not in characters, since that is what
    // the eye sees. Returns -1 when the line has no second column, which the check of header
    // against 0 excludes.
    const auto secondColumnAt = [&](const QString& line) {
        const int at = int(line.indexOf(second));
        return at < 0 ? -1 : fm.horizontalAdvance(line.left(at));
    };
    const int header = secondColumnAt(lines[1]);
    EXPECT_GT(header, 0);
    for (int i : {4, 5})
        EXPECT_EQ(secondColumnAt(lines[i]), header) << lines[i].toStdString();
    EXPECT_EQ(secondColumnAt(lines[3]), header) << lines[3].toStdString();
    // The rules are as long as the header and the last row.
    EXPECT_EQ(fm.horizontalAdvance(lines[0]), fm.horizontalAdvance(lines[1]));
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(fm.horizontalAdvance(lines[6]), fm.horizontalAdvance(lines[5]));
}

// ---- product check ----------------------------------------------------------------------------

TEST_P(ToolWindows, ProductCheckListsMissingCodesAndSharedBarcodes) {
    // A1 and A2 share a barcode and must both be reported. A3 and A4 have none, and two empty
    // barcodes do not count as repeated.
    product(QStringLiteral("A1"), QStringLiteral("镜架"), QStringLiteral("690001"));
    product(QStringLiteral("A2"), QStringLiteral("镜片"), QStringLiteral("690001"));
    product(QStringLiteral("A3"), QStringLiteral("护理液"), QString());
    product(QStringLiteral("A4"), QStringLiteral("镜布"), QString());
    db().exec(QStringLiteral("insert into XSD_MX(ID,XH,SPBM,SPMC) values('X1',1,'A1','镜架')"));
    // Z9 is not in the product table and must be listed. The next row has an empty product code,
    // which counts as missing as well.
    db().exec(QStringLiteral("insert into XSD_MX(ID,XH,SPBM,SPMC) values('X1',2,'Z9','旧品')"));
    db().exec(QStringLiteral("insert into XSD_MX(ID,XH,SPBM,SPMC) values('X1',3,'','无码')"));
    db().exec(QStringLiteral("insert into SP_PIC(SPBM,XH) values('Z8',1)"));
    db().exec(QStringLiteral("insert into SP_PIC(SPBM,XH) values('A1',1)"));
    ProductCheck check(db());
    // The start values cannot pass the checks below, so those also prove that the progress
    // callback ran. It receives the current step and the total, and the last step must equal the
    // total.
    int steps = 0, count = -1;
    const QString text = check.run([&](int step, int n) {
        steps = step;
        count = n;
    });
    EXPECT_GT(count, 5);
    EXPECT_EQ(steps, count);
    // The section titles use the display name kept in GG_TB_ZB, so the test reads it from there
    // instead of repeating it.
    const QString mx = db().scalar(QStringLiteral("select DisplayName from GG_TB_ZB where "
                                                  "TableName='XSD_MX'"))
                           .toString();
    const QString pic = db().scalar(QStringLiteral("select DisplayName from GG_TB_ZB where "
                                                   "TableName='SP_PIC'"))
                            .toString();
    EXPECT_TRUE(text.contains(QStringLiteral("=>在[") + mx +
                              QStringLiteral("]有，在[商品编码表]不存在的商品：\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("商品编码：Z9 商品名称：旧品")));
    EXPECT_TRUE(text.contains(QStringLiteral("商品编码： 商品名称：无码")));
    // Rows of SP_PIC are reported by code alone, whereas those of XSD_MX also show the product
    // name.
    EXPECT_TRUE(text.contains(QStringLiteral("=>在[") + pic +
                              QStringLiteral("]有，在[商品编码表]不存在的商品：\n商品编码：Z8\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("商品编码：A1 商品名称")));
    // Repeated barcodes form the last section, after those for missing codes. Each product gets a
    // line of its own, so the shared barcode appears twice.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n=>在[商品编码表]中[条码]重复的商品：\n"
                                             "商品编码：A1  商品名称：镜架  商品条码：690001\n"
                                             "商品编码：A2  商品名称：镜片  商品条码：690001")))
        << text.toStdString();
    // Only the tables with wrong rows appear.
    EXPECT_EQ(text.count(QStringLiteral("不存在的商品")), 2);
}

TEST_P(ToolWindows, ProductCheckWindowReportsDone) {
    TFormCheckError form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("商品资料检测"));
    form.tbJCClick();
    // With nothing wrong the output stays empty, so the prompt is what tells the user that the
    // check has finished.
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(prompt.last().text, QStringLiteral("检测完成！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
}

// ---- questions and answers --------------------------------------------------------------------

TEST_P(ToolWindows, QuestionsAreWrittenAsTheyArePostedAndDeletedWithoutAQuestion) {
    // The rows are inserted in reverse order to show that the form sorts them by ID.
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION,ANSWER) values('0002','二','答二')"));
    db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION,ANSWER) values('0001','一','答一')"));
    TFormRjyl form;
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("日积月累"));
    ASSERT_EQ(form.query().recordCount(), 2);
    EXPECT_EQ(form.query().asString(QStringLiteral("ID")), QStringLiteral("0001"));
    EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("答一"));
    form.navNext();
    EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("答二"));

    // The new row takes its ID and question through the query and its answer through the memo.
    // navPost must write all three to the table.
    form.navInsert();
    form.query().setValue(QStringLiteral("ID"), QStringLiteral("0003"));
    form.query().setValue(QStringLiteral("QUESTION"), QStringLiteral("三"));
    form.DBMemo1->setPlainText(QStringLiteral("答三"));
    form.navPost();
    EXPECT_EQ(db().scalar(QStringLiteral("select ANSWER from GG_RJYL where ID='0003'")).toString(),
              QStringLiteral("答三"));

    form.navFirst();
    form.DBMemo1->setPlainText(QStringLiteral("新答一"));
    form.navNext(); // leaving the row posts it
    EXPECT_EQ(db().scalar(QStringLiteral("select ANSWER from GG_RJYL where ID='0001'")).toString(),
              QStringLiteral("新答一"));

    const int shown = prompt.count();
    // The form stands on 0002 after the move above, so that row is deleted. No prompt appears, and
    // 0001 and 0003 remain.
    form.navDelete();
    EXPECT_EQ(prompt.count(), shown);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GG_RJYL where ID='0002'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GG_RJYL")), 2);
}

TEST_P(ToolWindows, TheAnswerShownIsThatOfTheQuestionChosenInTheGrid) {
    for (const char* id : {"0001", "0002", "0003"})
        db().exec(QStringLiteral("insert into GG_RJYL(ID,QUESTION,ANSWER) values(?,?,?)"),
                  {QLatin1String(id), QStringLiteral("问") + QLatin1String(id),
                   QStringLiteral("答") + QLatin1String(id)});
    TFormRjyl form;
    form.FormCreate();
    form.resize(700, 500);
    form.show();
    // Lets the shown window finish its layout, so that the cell rectangles used for the clicks are
    // valid.
    QApplication::processEvents();
    DBGrid* grid = form.DBGrid1;
    // Clicks the middle of the cell in column 1. The event goes to the viewport because the
    // rectangles are given in its coordinates.
    const auto click = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 1)).center());
    };
    click(1);
    // Grid rows count from 0 and record numbers from 1, so a click on row 1 lands on record 2.
    EXPECT_EQ(form.query().recNo(), 2);
    EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("答0002"));
    click(2);
    EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("答0003"));
    // Moving by keyboard must change the record just as a click does: from row 2 back to row 1.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("答0002"));

    // The grid follows the navigator.
    form.navFirst();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("答0001"));
}

// ---- about and the operation guide ------------------------------------------------------------

TEST_P(ToolWindows, AboutShowsTitleVersionAndVendor) {
    // The form reads these globals in FormCreate, so they have to be set before it is called.
    ProductTitle = QStringLiteral("眼镜店管理系统");
    VendorName = QStringLiteral("某软件公司");
    VendorAddress = QStringLiteral("某路1号");
    VendorPhone = QStringLiteral("010-1234");
    VendorWebsite = QStringLiteral("www.example.com");
    TFormAbout form;
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("关于本软件"));
    EXPECT_EQ(form.lbTitle->text(), ProductTitle);
    EXPECT_EQ(form.lbVersion->text(), TFormDM::SoftVersion());
    EXPECT_EQ(form.lbVendor->text(), QStringLiteral("    研发单位：某软件公司"));
    EXPECT_EQ(form.lbAddress->text(), QStringLiteral("        地址：某路1号"));
    EXPECT_EQ(form.lbPhone->text(), QStringLiteral("        电话：010-1234"));
    EXPECT_EQ(form.lbWebsite->text(), QStringLiteral("        网站：www.example.com"));
    EXPECT_EQ(form.lbWebsite->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.lbSystem->text(),
              QStringLiteral("    操作系统：Windows9x,Windows2000,WindowsXP,Win7,Win8等"));
    EXPECT_EQ(form.lbDatabase->text(),
              QStringLiteral("      数据库：Access,SQLServer,Sybase,Oracle等"));
    EXPECT_EQ(form.btOK->text(), QStringLiteral("确定[&O]"));
}

TEST_P(ToolWindows, AboutNamesTheTelephoneOnceForEitherProduct) {
    // The brand is a global shared with other tests, so it is kept here and put back at the end.
    // The checks in the loop are EXPECTs, which do not leave the test early, so the last line is
    // reached even when one fails.
    const int brand = BrandNumber;
    for (int b : {1, 2}) {
        SCOPED_TRACE(b);
        BrandNumber = b;
        { TFormLogin login; } // the login takes the vendor's contact lines of the product
        TFormAbout about;
        about.FormCreate();
        // The label adds its own prefix to VendorPhone. If the login had stored the number with
        // that prefix, the word would appear twice here.
        EXPECT_EQ(about.lbPhone->text().count(QStringLiteral("电话：")), 1);
        EXPECT_EQ(about.lbPhone->text(), QStringLiteral("        电话：") + VendorPhone);
    }
    BrandNumber = brand;
}

TEST_P(ToolWindows, GuideShowsAStepPageAndKeepsTheTick) {
    // Starts from a stored false, so the true read at the end must come from the tick made in this
    // test.
    IniDefault->writeBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), false);
    TFormOperationGuide form;
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("操作向导(操作流程)"));
    EXPECT_FALSE(form.cbNoShow->isChecked());
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(form.lbCaption->text(), QStringLiteral("【1.打开软件(开始)】操作说明"));
    ASSERT_EQ(form.stepButtons.size(), 10);
    // Buttons and pages count from 0 while the captions count from 1: button 2 opens page 2, which
    // is step 3.
    form.stepButtons[2]->click();
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    EXPECT_EQ(form.lbCaption->text(), QStringLiteral("【3.设置帐套选项】操作说明"));
    form.cbNoShow->setChecked(true);
    form.btClose->click();
    // The setting is read after the window has been closed, and the default is false, so a value
    // that was not saved would fail the check.
    EXPECT_TRUE(IniDefault->readBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"),
                                     false));
}

INSTANTIATE_TEST_SUITE_P(Engines, ToolWindows, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
