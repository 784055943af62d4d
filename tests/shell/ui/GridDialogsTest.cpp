/*
 * Runs the services for grid layout, footers, custom columns, sorting and hot keys against a test
 * account set on SQLite and on Postgres, and the input dialog without a database. The fixture
 * shows a two-product query in a five-column grid. Tests then change table rows or the shared
 * operator variables and drive the dialogs by calling their handlers directly. In the layout
 * dialog FormCloseQuery decides first, FormClose applies the rows to the grid, and saving is left
 * to tbSaveClick. Messages and modal dialogs go to ScriptedPrompt, which gives the queued answers
 * and records what was asked.
 */
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/GridLayoutRows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/HotKeyDefForm.h"
#include "shell/ui/InputQueryForm.h"
#include "shell/ui/SetDisplayStyleForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The engine is the test parameter, so each TEST_P body runs once per engine and has to use SQL
// that both accept.
class GridDialogsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        products.setConnection(&set->db());
        set->db().exec(QStringLiteral(
            "insert into BM_SP(BM,MC,SX01,JJ,LSJ) values('01','镜片','1.56',12.5,30)"));
        set->db().exec(
            QStringLiteral("insert into BM_SP(BM,MC,SX01,JJ,LSJ) values('02','镜架','',20,88.8)"));
        products.setSql(QStringLiteral("select BM,MC,SX01,JJ,LSJ from BM_SP order by BM"));
        // Both prices are declared as BCD before the query opens. The tests rely on this for the
        // two decimals in cells and footers and for sorting by number.
        DatasetFields& f = DatasetFields::of(products);
        f.define(QStringLiteral("JJ"), FieldKind::BCD);
        f.define(QStringLiteral("LSJ"), FieldKind::BCD);
        products.open();
        grid = std::make_unique<DBGrid>();
        grid->setDataset(&products);
        ASSERT_EQ(grid->columnCount(), 5);
        // Each column gets its own width, 50 to 54, so a test can tell a width that was kept from
        // one that was overwritten.
        for (int i = 0; i < 5; ++i)
            grid->column(i).width = 50 + i;
        // One column starts hidden, which leaves four of the five displayed. The layout dialog
        // tests count on that number.
        grid->column(1).visible = false;
        grid->applyColumns();
    }
    // The grid shows the products dataset and therefore goes first. HideCost is shared beyond this
    // fixture, so a test that turns it on must not leave it on for the next.
    void TearDown() override {
        grid.reset();
        HideCost = false;
    }

    // Stores one column's layout for the current operator and the report FormTest. xh is the
    // column index counted from 0: the row with 2 lands on grid column 2. allow is "T" to show the
    // column or "F" to hide it.
    void addLayoutRow(int xh, int width, const char* allow, const QString& caption = {}) {
        set->db().exec(
            QStringLiteral("insert into GG_TB_GS(CZYBM,BBName,XH,DisplayName_Old,"
                           "DisplayName_New,DisplayWidth,AllowDisplay) values(?,?,?,?,?,?,?)"),
            {UserCode, QStringLiteral("FormTest"), xh, QStringLiteral("旧"), caption, width,
             QString::fromLatin1(allow)});
    }

    // Members are destroyed in reverse order, so the dataset goes before the account set whose
    // connection it uses.
    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    Dataset products;
    std::unique_ptr<DBGrid> grid;
};

TEST_P(GridDialogsTest, AppliesTheOperatorsLayoutDecimalsAndCostHiding) {
    // The label is the fallback title for column 2. The layout row below has a caption of its own
    // and wins over it; the plain grid further down, which has no layout, shows the label.
    AttrLabel1 = QStringLiteral("折射率");
    addLayoutRow(2, 99, "F", QStringLiteral("属性"));
    addLayoutRow(3, 77, "T");
    // The number of frozen columns is kept apart from the column rows, one value per operator and
    // report.
    set->db().exec(QStringLiteral("insert into GG_TB_LS(CZYBM,BBName,LS) values(?,?,2)"),
                   {UserCode, QStringLiteral("FormTest")});
    HideCost = true;
    // The last argument lists further cost columns of the window in brackets. It is empty here, so
    // JJ is the only one hidden for cost.
    DMWindows::ApplyGridLayout(grid.get(), QStringLiteral("FormTest"), QString());

    // Columns without a layout row keep their design-time visibility and width.
    EXPECT_FALSE(grid->column(1).visible);
    EXPECT_EQ(grid->column(1).width, 51);
    EXPECT_TRUE(grid->column(4).visible);
    EXPECT_EQ(grid->column(4).width, 54);
    EXPECT_EQ(grid->column(2).width, 99);
    EXPECT_FALSE(grid->column(2).visible);
    EXPECT_EQ(grid->column(2).title, QStringLiteral("属性"));
    // The column record and the header of the view are separate states; this checks that the
    // hiding has reached the view.
    EXPECT_TRUE(grid->isColumnHidden(2));
    // The cost column stays hidden whatever the layout says.
    EXPECT_EQ(grid->column(3).width, 77);
    EXPECT_FALSE(grid->column(3).visible);
    EXPECT_FALSE(DatasetFields::of(products).field(QStringLiteral("JJ"))->visible);
    EXPECT_EQ(grid->frozenColumns(), 2);
    // The stored 88.8 is shown with two decimals.
    EXPECT_EQ(grid->cellText(1, 4), QStringLiteral("88.80"));
    EXPECT_EQ(grid->column(4).titleAlignment, Qt::AlignRight | Qt::AlignVCenter);

    // Without a report name only captions and decimals change.
    DBGrid plain;
    plain.setDataset(&products);
    // HideCost is still on, so naming LSJ as a cost column is enough to hide it even without a
    // layout.
    DMWindows::ApplyGridLayout(&plain, QString(), QStringLiteral("[LSJ]"));
    EXPECT_EQ(plain.column(2).title, QStringLiteral("折射率"));
    EXPECT_TRUE(plain.column(2).visible);
    EXPECT_FALSE(plain.column(4).visible); // the window's own cost column
    EXPECT_EQ(plain.frozenColumns(), 0);
    // TearDown does not reset this label, so the test clears it itself.
    AttrLabel1.clear();
}

TEST_P(GridDialogsTest, LayoutDialogChecksFrozenColumnsAndAppliesOnClose) {
    TFormSetDisplayStyle dialog(nullptr, grid.get(), QStringLiteral("FormTest"), QString());
    // Nothing is saved yet, so the five rows come from the grid itself, with the hidden column 1
    // counted as not displayed.
    ASSERT_EQ(dialog.Query1.recordCount(), 5);
    EXPECT_EQ(GridLayoutRows::displayedCount(dialog.Query1), 4);
    // More columns must be displayed than are frozen, so 3 frozen columns need at least 4
    // displayed. Hiding the first row brings the count from 4 down to 3, and closing is refused.
    dialog.SpinEdit1->setValue(3);
    // Record numbers start at 1 while grid columns start at 0: record 1 describes column 0, and
    // record 2 describes column 1.
    dialog.Query1.setRecNo(1);
    dialog.Query1.setValue(QStringLiteral("AllowDisplay"), QStringLiteral("F"));
    dialog.Query1.setValue(QStringLiteral("DisplayName_New"), QStringLiteral("代码"));
    bool canClose = true;
    dialog.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(prompt.last().text, QStringLiteral("显示列不能少于4！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);

    // Showing the second row brings the count back to 4, which just meets the limit.
    dialog.Query1.setRecNo(2);
    dialog.Query1.setValue(QStringLiteral("AllowDisplay"), QStringLiteral("T"));
    dialog.Query1.setValue(QStringLiteral("DisplayWidth"), 111);
    dialog.FormCloseQuery(canClose);
    ASSERT_TRUE(canClose);
    // The handlers are called directly, so the dialog object lives on after its close step and can
    // still be saved below.
    dialog.FormClose();
    EXPECT_EQ(grid->frozenColumns(), 3);
    EXPECT_EQ(grid->column(0).title, QStringLiteral("代码"));
    EXPECT_FALSE(grid->column(0).visible);
    EXPECT_TRUE(grid->column(1).visible);
    EXPECT_EQ(grid->column(1).width, 111);
    // Nothing was saved.
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 0);

    // Earlier messages are dropped so that the list compared next holds only what saving reports.
    prompt.clear();
    dialog.tbSaveClick();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(set->db()
                  .scalar(QStringLiteral("select count(*) from GG_TB_GS where AllowDisplay='T'"))
                  .toInt(),
              4);
    EXPECT_EQ(set->db().scalar(QStringLiteral("select LS from GG_TB_LS")).toInt(), 3);
}

TEST_P(GridDialogsTest, FailedSaveRollsBackAndKeepsTheRowsForAnotherTry) {
    TFormSetDisplayStyle dialog(nullptr, grid.get(), QStringLiteral("FormTest"), QString());
    // With the table renamed away, writing the layout rows fails on either engine without any
    // special hook in the dialog.
    set->db().exec(QStringLiteral("alter table GG_TB_GS rename to GG_TB_GS_AWAY"));
    dialog.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // The frozen count goes to another table that is still there. It must be empty all the same,
    // because both tables are saved together or not at all.
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_LS")).toInt(), 0);
    // No field was edited here. The rows built from the grid count as unsaved, and a failed save
    // must not mark them as saved, or the second try would write nothing.
    EXPECT_TRUE(TFormDM::HasPendingChanges(dialog.Query1));
    set->db().exec(QStringLiteral("alter table GG_TB_GS_AWAY rename to GG_TB_GS"));
    dialog.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 5);
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_LS")).toInt(), 1);
}

TEST_P(GridDialogsTest, ClearedLayoutClosesAndAppliesNothing) {
    {
        // The first dialog only puts a layout into the database and is gone before the second one
        // opens and reads it.
        TFormSetDisplayStyle dialog(nullptr, grid.get(), QStringLiteral("FormTest"), QString());
        dialog.tbSaveClick();
    }
    TFormSetDisplayStyle dialog(nullptr, grid.get(), QStringLiteral("FormTest"), QString());
    ASSERT_EQ(dialog.Query1.recordCount(), 5);
    dialog.tbClearClick();
    EXPECT_TRUE(dialog.Query1.isEmpty());
    dialog.Query1.append(); // no rows are added after opening
    EXPECT_TRUE(dialog.Query1.isEmpty());
    // A width that no layout row holds shows whether closing touches the grid: it would change if
    // the cleared layout were applied.
    grid->column(4).width = 200;
    // Starts as false so that the check proves the handler sets it. An empty layout is exempt from
    // the rule about displayed and frozen columns.
    bool canClose = false;
    dialog.FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    dialog.FormClose();
    EXPECT_EQ(grid->column(4).width, 200);
    // Still saved until the clearing is saved.
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 5);
    dialog.tbSaveClick();
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 0);
}

TEST_P(GridDialogsTest, OperatorWithoutTheRightTriesLayoutsButKeepsNothing) {
    // Rights are looked up through these shared variables, so assigning them switches the operator
    // for the dialogs opened afterwards.
    LoginName = QStringLiteral("zhang");
    UserCode = QStringLiteral("0101");
    RightsOther.clear();
    TFormSetDisplayStyle dialog(nullptr, grid.get(), QStringLiteral("FormTest"), QString());
    dialog.Query1.setRecNo(5);
    dialog.Query1.setValue(QStringLiteral("AllowDisplay"), QStringLiteral("F"));
    dialog.tbSaveClick();
    // Exactly one message appears, and it is not the success text. Its wording is left open.
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_NE(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(set->db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 0);
    dialog.tbClearClick();
    EXPECT_EQ(prompt.count(), 2);
    // Clearing is refused as well, so the five rows are still there.
    EXPECT_EQ(dialog.Query1.recordCount(), 5);
    bool canClose = false;
    dialog.FormCloseQuery(canClose);
    // Missing the right does not hold the dialog open; it only keeps the changed rows from
    // reaching the grid.
    ASSERT_TRUE(canClose);
    dialog.FormClose();
    EXPECT_TRUE(grid->column(4).visible);

    // The list of rights holds quoted names. With SetupBL in it the same edit is applied on
    // closing, without being saved first.
    RightsOther = QStringLiteral("'SetupBL'");
    TFormSetDisplayStyle allowed(nullptr, grid.get(), QStringLiteral("FormTest"), QString());
    allowed.Query1.setRecNo(5);
    allowed.Query1.setValue(QStringLiteral("AllowDisplay"), QStringLiteral("F"));
    allowed.FormClose();
    EXPECT_FALSE(grid->column(4).visible);
}

TEST_P(GridDialogsTest, FooterReadOnlyAndCustomColumns) {
    // The first field carries the record count and the comma list names the fields to add up: 30 +
    // 88.8 gives 118.80 under LSJ.
    DMWindows::SetGridFooter(grid.get(), QStringLiteral("BM"), QStringLiteral("JJ,LSJ,MC"));
    EXPECT_EQ(grid->footerValue(0), QStringLiteral("合计(记录:2)"));
    EXPECT_EQ(grid->footerValue(1), QString()); // text fields are not summed
    EXPECT_EQ(grid->footerValue(4), QStringLiteral("118.80"));
    EXPECT_EQ(grid->column(4).footerFont, QStringLiteral("宋体"));
    EXPECT_TRUE(grid->sumListActive());

    // Both price titles start blue. The next call turns the LSJ title red, which leaves JJ as the
    // one blue column for the call after it; BM is never blue and stays editable.
    grid->column(3).titleColor = Qt::blue;
    grid->column(4).titleColor = Qt::blue;
    DMWindows::SetColumnsReadOnly(grid.get(), QStringLiteral("[MC][LSJ]"), true, Qt::red);
    EXPECT_TRUE(grid->column(1).readOnly);
    EXPECT_EQ(grid->column(4).titleColor, QColor(Qt::red));
    DMWindows::SetBlueColumnsReadOnly(grid.get(), true);
    EXPECT_TRUE(grid->column(3).readOnly);
    EXPECT_FALSE(grid->column(0).readOnly);

    HideCost = true;
    // The grid has no HYJ column; after the call neither JJ nor LSJ is shown.
    DMWindows::ShowPriceColumns(grid.get(), QStringLiteral("HYJ"));
    EXPECT_FALSE(grid->column(3).visible);
    EXPECT_FALSE(grid->column(4).visible);

    // Each row describes one extra field. For the numeric kind KD becomes the precision and XSW
    // the number of decimals, here 16 and 2; for the character kind KD is the length, here 20.
    set->db().exec(QStringLiteral(
        "insert into GG_ZD(XH,MC,SM,LX,KD,XSW) values(1,'ZD1','备用数','数值型',16,2)"));
    set->db().exec(QStringLiteral(
        "insert into GG_ZD(XH,MC,SM,LX,KD,XSW) values(2,'ZD2','备注2','字符型',20,0)"));
    DMWindows::AddCustomFields(grid.get(), QStringLiteral("0"));
    // The five original columns plus the two described above. The new ones go to the end, so ZD1
    // is column 5.
    ASSERT_EQ(grid->columnCount(), 7);
    const FieldDef* zd1 = DatasetFields::of(products).field(QStringLiteral("ZD1"));
    ASSERT_NE(zd1, nullptr);
    EXPECT_EQ(zd1->kind, FieldKind::BCD);
    EXPECT_EQ(zd1->size, 2);
    EXPECT_EQ(zd1->precision, 16);
    EXPECT_FALSE(grid->column(5).visible);
    EXPECT_EQ(grid->column(5).titleColor, QColor(Qt::blue));
    EXPECT_EQ(DatasetFields::of(products).field(QStringLiteral("ZD2"))->size, 20);
    EXPECT_TRUE(products.hasField(QStringLiteral("ZD2")));
}

TEST_P(GridDialogsTest, HotKeyDialogEditsSavesAndReopensTheCallersKeys) {
    // The commands this test counts: those of the counter's first seed rows.
    set->db().exec(QStringLiteral("delete from GG_KEY_HOT where XH not in (315,316,490,701,702)"));
    // A bill window's own hot-key query, open while the keys are changed.
    Dataset keys(&set->db());
    TFormDM::OpenHotKeys(QStringLiteral("XSD_POS"), keys);
    TFormHotKeyDef dialog(nullptr, QStringLiteral("XSD_POS"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("热键(快捷键)定义"));
    EXPECT_EQ(dialog.currentRange(), QStringLiteral("XSD_POS"));
    ASSERT_EQ(dialog.Query1.recordCount(), 3); // screen lock, prior and next bill
    ASSERT_EQ(dialog.Query1.asInteger(QStringLiteral("XH")), 490);
    QAbstractItemModel* m = dialog.DBGrid1->model();
    const int alt = dialog.DBGrid1->indexOfField(QStringLiteral("ALT"));
    const int keyList = dialog.DBGrid1->indexOfField(QStringLiteral("KEY_LIST"));
    // Clearing the check box goes through the model, as a click in the grid would. The key text is
    // derived from the modifier fields and turns from Ctrl+Alt+L into Ctrl+L at once, which is why
    // that column cannot be edited by hand.
    ASSERT_TRUE(m->setData(m->index(0, alt), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(dialog.DBGrid1->cellText(0, keyList), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(
        dialog.DBGrid1->cellText(0, dialog.DBGrid1->indexOfField(QStringLiteral("KEY_VALUE"))),
        QStringLiteral("L"));
    EXPECT_FALSE(m->flags(m->index(0, keyList)) & Qt::ItemIsEditable);

    // Unsaved changes: No keeps the dialog open.
    prompt.answer(ID::NO);
    bool canClose = true;
    dialog.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));

    dialog.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // The same handler now lets the dialog close, because saving has left nothing pending.
    dialog.FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);

    // The first entry of the list stands for all ranges, so the query returns as many rows as the
    // table has.
    dialog.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(dialog.currentRange(), QStringLiteral("%"));
    EXPECT_EQ(dialog.Query1.recordCount(),
              set->db().scalar(QStringLiteral("select count(*) from GG_KEY_HOT")).toInt());

    // The window's query sees the new key once the dialog has run.
    EXPECT_EQ(TFormDM::FindHotKey(76, Qt::ControlModifier | Qt::AltModifier, keys), 490);
    // Runs the dialog and then reopens the caller's query, after which the new combination is
    // found.
    DMWindows::EditHotKeys(QStringLiteral("XSD_POS"), &keys);
    EXPECT_EQ(TFormDM::FindHotKey(76, Qt::ControlModifier, keys), 490);
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
}

TEST_P(GridDialogsTest, HotKeysAreSavedOnlyWithTheRight) {
    LoginName = QStringLiteral("zhang");
    // The right to save layouts is not enough here; hot keys have a right of their own.
    RightsOther = QStringLiteral("'SetupBL'");
    set->db().exec(QStringLiteral("delete from GG_KEY_HOT where XH not in (315,316,490)"));
    TFormHotKeyDef dialog(nullptr, QStringLiteral("DHD"));
    ASSERT_EQ(dialog.Query1.recordCount(), 1);
    dialog.Query1.setValue(QStringLiteral("CTRL"), QStringLiteral("T"));
    // The key text follows the field change at once, before anything is saved.
    EXPECT_EQ(dialog.Query1.asString(QStringLiteral("KEY_LIST")), QStringLiteral("Ctrl+*"));
    dialog.tbSaveClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_NE(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(
        set->db().scalar(QStringLiteral("select MOD_VALUE from GG_KEY_HOT where XH=315")).toInt(),
        0);
    RightsOther = QStringLiteral("'SetupHotKey'");
    // The refused save kept the edit pending, so the same dialog can write it once the right is
    // there.
    dialog.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(
        set->db().scalar(QStringLiteral("select KEY_LIST from GG_KEY_HOT where XH=315")).toString(),
        QStringLiteral("Ctrl+*"));
}

TEST_P(GridDialogsTest, TitleClicksSortTheFetchedRowsAndToggle) {
    set->db().exec(
        QStringLiteral("insert into BM_SP(BM,MC,SX01,JJ,LSJ) values('03','太阳镜','',9,50)"));
    // The third product was inserted after SetUp had opened the query, so the rows are read again.
    products.close();
    products.open();
    // A field added in memory has no column in the statement. It becomes grid column 5.
    products.addField(QStringLiteral("ZK"), 1);
    grid->addColumn(QStringLiteral("ZK"));
    grid->applyColumns();
    // Lists the product codes in the dataset's present row order, which is what sorting changes.
    const auto codes = [&] {
        QStringList out;
        for (int r = 0; r < products.recordCount(); ++r)
            out << products.valueAt(r, QStringLiteral("BM")).toString();
        return out;
    };
    using Marker = DBGridColumn::SortMarker;
    // Rows written after the read stay out: the statement is not run again.
    set->db().exec(
        QStringLiteral("insert into BM_SP(BM,MC,SX01,JJ,LSJ) values('04','镜盒','',1,5)"));

    // The clicks build on each other, so their order matters: whether a click sorts up or down
    // depends on the marker the one before it left.
    const struct {
        int column;
        QStringList order;
        Marker marker;
    } clicks[] = {
        {4, {"01", "03", "02"}, Marker::Up},   // LSJ 30, 50, 88.8
        {4, {"02", "03", "01"}, Marker::Down}, // a second click turns it round
        {4, {"01", "03", "02"}, Marker::Up},
        {3, {"03", "01", "02"}, Marker::Up},   // JJ; the LSJ title loses its arrow
        {5, {"03", "01", "02"}, Marker::None}, // a calculated field is no data field
    };
    for (const auto& c : clicks) {
        DMWindows::SortQueryByColumn(products, grid.get(), c.column);
        EXPECT_EQ(codes(), c.order) << "column " << c.column;
        EXPECT_EQ(grid->column(c.column).sortMarker, c.marker) << "column " << c.column;
    }
    // The click on the calculated field changed nothing, so the arrow and the header's indicator
    // are still on JJ.
    EXPECT_EQ(grid->column(4).sortMarker, Marker::None);
    EXPECT_EQ(grid->column(3).sortMarker, Marker::Up);
    EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // On an open query a click on JJ would turn the arrow down. That it still points up shows the
    // call did nothing.
    products.close(); // a closed query: nothing happens
    DMWindows::SortQueryByColumn(products, grid.get(), 3);
    EXPECT_EQ(grid->column(3).sortMarker, Marker::Up);
    EXPECT_EQ(prompt.count(), 0);
}

// Runs each TEST_P once per engine. The name function puts the engine's name into the test name,
// so a failure shows which one is concerned.
INSTANTIATE_TEST_SUITE_P(Engines, GridDialogsTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// Mode 0 shows the text and a cancel button, 1 masks the text, and 2 hides the cancel button. The
// dialogs are never shown, so isHidden is asked: isVisible would be false for every child.
TEST(InputQueryTest, ModesHideTextOrTheCancelButton) {
    TFormInputQuery plain(nullptr, QStringLiteral("输入"), QStringLiteral("数量："),
                          QStringLiteral("3"), 0);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("输入"));
    EXPECT_EQ(plain.Edit1->text(), QStringLiteral("3"));
    EXPECT_EQ(plain.Edit1->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(plain.BitBtn2->isHidden());
    EXPECT_TRUE(plain.BitBtn1->isDefault());

    TFormInputQuery secret(nullptr, QStringLiteral("密码"), QStringLiteral("密码："), QString(), 1);
    EXPECT_EQ(secret.Edit1->echoMode(), QLineEdit::Password);
    secret.Edit1->setText(QStringLiteral("abc"));
    EXPECT_EQ(secret.Edit1->displayText().size(), 3);
    EXPECT_NE(secret.Edit1->displayText(), QStringLiteral("abc"));

    TFormInputQuery noCancel(nullptr, QStringLiteral("输入"), QString(), QString(), 2);
    EXPECT_TRUE(noCancel.BitBtn2->isHidden());
    // With the cancel button hidden, Tab goes from the edit field to the OK button.
    EXPECT_EQ(noCancel.Edit1->nextInFocusChain(), noCancel.BitBtn1);
}

TEST(InputQueryTest, TheDataModuleAsksThroughTheWindow) {
    ScriptedPrompt prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool cancelShown = false;
    // Queues the reply to the next modal dialog. The handler runs after this function has
    // returned, so typed and result are copied into it, while what it sees is reported through
    // echo and cancelShown.
    const auto answer = [&](const char* typed, int result) {
        prompt.answerModal([&, typed, result](QDialog* d) {
            auto* f = qobject_cast<TFormInputQuery*>(d);
            // A fatal assertion cannot be used in a function that returns a value, so the mismatch
            // is recorded here and the handler leaves by hand.
            EXPECT_NE(f, nullptr);
            if (!f)
                return 0;
            EXPECT_EQ(f->Label1->text(), QStringLiteral("请输入整单折扣："));
            echo = f->Edit1->echoMode();
            cancelShown = !f->BitBtn2->isHidden();
            f->Edit1->setText(QString::fromUtf8(typed));
            return result;
        });
    };
    const QString caption = QStringLiteral("整单折扣");
    const QString label = QStringLiteral("请输入整单折扣：");

    // The value goes in as the starting text and is replaced only when the dialog is accepted.
    QString value = QStringLiteral("100");
    answer("85", QDialog::Accepted);
    EXPECT_TRUE(DMWindows::InputQuery(caption, label, 0, value));
    EXPECT_EQ(value, QStringLiteral("85"));
    EXPECT_EQ(echo, QLineEdit::Normal);
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
    EXPECT_EQ(prompt.last().caption, caption);

    answer("70", QDialog::Rejected); // cancelled: the value stays
    EXPECT_FALSE(DMWindows::InputQuery(caption, label, 1, value));
    EXPECT_EQ(value, QStringLiteral("85"));
    EXPECT_EQ(echo, QLineEdit::Password);

    // An accepted empty text is a valid answer: the call returns true and the value becomes empty.
    answer("", QDialog::Accepted);
    EXPECT_TRUE(DMWindows::InputQuery(caption, label, 2, value));
    EXPECT_EQ(value, QString());
    EXPECT_FALSE(cancelShown);
}

} // namespace
