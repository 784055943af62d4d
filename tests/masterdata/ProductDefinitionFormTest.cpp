/*
 * Checks the two windows that define which pieces a product is split into and which parts it is
 * assembled from, from typing a code to the rows stored in SP_SPLIT and SP_ASS. Lines are edited
 * in memory; tbSaveClick fills in missing cost shares, checks the lines and the user's right, and
 * then writes. Choosing among several products goes through the static hooks of ProductPicker,
 * which tests replace with lambdas and TearDown clears again. Both windows share the base
 * ProductDefinitionForm, so the helpers type() and at() serve either one.
 */
#include "masterdata/ProductPicker.h"
#include "masterdata/ui/SPAssembleForm.h"
#include "masterdata/ui/SPSplitForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QLineEdit>

namespace {

class ProductDefinitionFormTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        // Three short codes begin with HLY and one is JH, which gives a search with several
        // matches and one with a single match.
        product("0101", "护理液整箱", "HLYZX", "箱");
        product("0102", "护理液小瓶", "HLYXP", "瓶");
        product("0103", "护理液中瓶", "HLYZP", "瓶");
        product("0104", "镜盒", "JH", "个");
        // Gives one product an attribute, so a test can see that choosing a piece copies it into
        // the line.
        exec(QStringLiteral("update BM_SP set SX01='360ml' where BM='0103'"));
    }
    // The hooks are static and outlive a test, and a lambda may hold references to its local
    // variables; left in place, a later test would call into variables that are gone.
    void TearDown() override {
        ProductPicker::pickProductRow = nullptr;
        ProductPicker::chooseProduct = nullptr;
    }
    void product(const char* code, const char* name, const char* jp, const char* unit) {
        exec(QStringLiteral("insert into BM_SP(BM,MC,JP,JLDW,LB,QY_FLAG) values(?,?,?,?,'01','T')"),
             {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(jp),
              QString::fromUtf8(unit)});
    }
    // Types a code into the code cell of the current row, as the grid hands it on.
    static void type(ProductDefinitionForm& f, const QString& text) {
        // setText runs the lookup attached to the code column. codeField() names that column,
        // which differs between splitting and assembling.
        DatasetFields::of(f.lines()).setText(f.definition().codeField(), text);
    }
    static QString at(ProductDefinitionForm& f, const char* field) {
        return f.lines().asString(QLatin1String(field));
    }
};

TEST_P(ProductDefinitionFormTest, PiecesAreFoundByCodeOrShortCodeAndTheSharesFilledOnSave) {
    TFormSPSplit f(QStringLiteral("0101"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品拆零定义 － 品名：护理液整箱 单位：箱"));
    // The grid shows its own columns, not one per field read.
    ASSERT_EQ(f.DBGrid1->columnCount(), 9);
    EXPECT_EQ(f.DBGrid1->column(0).fieldName, QStringLiteral("SPLIT_SPBM"));
    EXPECT_EQ(f.DBGrid1->column(0).title, QStringLiteral("拆零商品|编码"));

    f.navInsert();
    type(f, QStringLiteral("jh")); // one match by short code, any letter case
    EXPECT_EQ(at(f, "SPLIT_SPBM"), QStringLiteral("0104"));
    EXPECT_EQ(at(f, "SPMC"), QStringLiteral("镜盒"));
    EXPECT_EQ(at(f, "JLDW"), QStringLiteral("个"));
    EXPECT_EQ(at(f, "SPLIT_NUM"), QStringLiteral("1"));

    // Several matches open the row pick; a cancel leaves the line as it was.
    f.navInsert();
    // 6 differs from the 1 that a chosen piece sets, so a cancelled pick and a completed one can
    // be told apart.
    f.lines().setValue(QStringLiteral("SPLIT_NUM"), 6);
    int picks = 0;
    // Returning false stands for a cancelled pick.
    ProductPicker::pickProductRow = [&](QWidget*, Dataset& rows) {
        ++picks;
        EXPECT_EQ(rows.recordCount(), 3); // HLYZX, HLYXP, HLYZP
        return false;
    };
    type(f, QStringLiteral("HLY"));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(at(f, "SPLIT_SPBM"), QString());
    EXPECT_EQ(at(f, "SPLIT_NUM"), QStringLiteral("6"));
    // A chosen piece sets the quantity to 1 whatever it was.
    ProductPicker::pickProductRow = [](QWidget*, Dataset& rows) {
        // The choice is handed back as the current row of the dataset together with a true result;
        // locate provides both.
        return rows.locate(QStringLiteral("BM"), QStringLiteral("0103"));
    };
    type(f, QStringLiteral("HLY"));
    EXPECT_EQ(at(f, "SPLIT_SPBM"), QStringLiteral("0103"));
    EXPECT_EQ(at(f, "SX01"), QStringLiteral("360ml"));
    EXPECT_EQ(at(f, "SPLIT_NUM"), QStringLiteral("1"));
    // Nothing found is told; the line stays.
    type(f, QStringLiteral("XYZ"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(at(f, "SPLIT_SPBM"), QStringLiteral("0103"));
    // The pick-list for the current row (the ellipsis, Ctrl+Enter).
    f.navInsert();
    // Unlike the row pick, this hook returns the code itself.
    ProductPicker::chooseProduct = [](QWidget*) { return QStringLiteral("0102"); };
    f.btChoiceClick();
    EXPECT_EQ(at(f, "SPLIT_SPBM"), QStringLiteral("0102"));
    // Everything up to here lives in memory, and nothing has reached the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_SPLIT")), 0);

    // No line has a share yet. 100 / 3 gives 33.33 for the first two lines, 0104 and 0103, and the
    // last line, 0102, takes the remaining 33.34 so that the sum is exactly 100.
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    QStringList saved;
    // Sorting by share and then by code makes the expected list independent of the order of
    // insertion.
    QSqlQuery q = db().exec(
        QStringLiteral("select SPBM,SPLIT_SPBM,CBBL from SP_SPLIT order by CBBL,SPLIT_SPBM"));
    while (q.next())
        saved << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() +
                     QLatin1Char('/') + QString::number(q.value(2).toDouble());
    EXPECT_EQ(saved,
              (QStringList{QStringLiteral("0101/0103/33.33"), QStringLiteral("0101/0104/33.33"),
                           QStringLiteral("0101/0102/33.34")}));
    EXPECT_TRUE(f.FormCloseQuery());
}

TEST_P(ProductDefinitionFormTest, ARefusedCheckPutsTheFilledSharesBackAndClosingAsksForPostedRows) {
    TFormSPSplit f(QStringLiteral("0101"));
    const char* pieces[] = {"0102", "0103", "0104"};
    // 50 and 60 already make 110, so no share for the middle piece can bring the total to 100.
    const QVariant shares[] = {50, QVariant(), 60};
    for (int i = 0; i < 3; ++i) {
        f.navInsert();
        type(f, QLatin1String(pieces[i]));
        f.lines().setValue(QStringLiteral("CBBL"), shares[i]);
    }
    // Posting ends the edit of the last row, so the question on closing has to come from unsaved
    // posted rows, not from an open edit.
    f.lines().post();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[分摊成本比例]的合计不等于100！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_SPLIT")), 0);
    // Record numbers start at 1, so this is 0103, the line entered without a share.
    f.lines().setRecNo(2);
    EXPECT_TRUE(f.lines().isNull(QStringLiteral("CBBL"))); // not left at 33.33

    // Posted rows not saved are kept behind the question.
    prompt.answer(ID::NO);
    // reject() is also what Escape calls in a dialog. After No the dataset has to stay open with
    // its rows.
    f.reject();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_TRUE(f.lines().isOpen());
    EXPECT_EQ(f.lines().recordCount(), 3);

    // Corrected, it saves; a definition emptied again removes its rows.
    f.lines().setRecNo(1);
    f.lines().setValue(QStringLiteral("CBBL"), 40);
    f.lines().setRecNo(2);
    f.lines().setValue(QStringLiteral("CBBL"), 60);
    f.lines().setRecNo(3); // the total is reached: nothing left to fill in
    f.lines().setValue(QStringLiteral("CBBL"), QVariant());
    // 40 + 60 leaves 100 - 100 = 0 for the third line, and the save goes through.
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select CBBL from SP_SPLIT where SPLIT_SPBM='0104'")).toDouble(),
              0);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select CBBL from SP_SPLIT where SPLIT_SPBM='0103'")).toDouble(),
        60);
    while (!f.lines().isEmpty())
        f.navDelete();
    // An empty list is exempt from the rule that shares add up to 100; saving it clears the stored
    // rows.
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_SPLIT")), 0);
}

TEST_P(ProductDefinitionFormTest, TheAssemblyCostAloneIsSavedWithTheProduct) {
    // The part is stored beforehand, so the cost FY is the one thing that changes before the save.
    exec(QStringLiteral(
        "insert into SP_ASS(SPBM,ASS_SPBM,SPMC,ASS_NUM) values('0101','0102','护理液小瓶',12)"));
    TFormSPAssemble f(QStringLiteral("0101"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品组装定义 － 品名：护理液整箱 单位：箱"));
    EXPECT_EQ(f.lines().recordCount(), 1);
    // Loading stored lines does not count as a change.
    EXPECT_TRUE(f.FormCloseQuery());
    f.Edit_FY->setText(QStringLiteral("2.5"));
    f.tbSaveClick(); // the box is taken as the save starts
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select FY from BM_SP where BM='0101'")).toDouble(),
                     2.5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_ASS")), 1);
    EXPECT_TRUE(f.FormCloseQuery());

    // A quantity of 0 names the quantity.
    f.lines().setValue(QStringLiteral("ASS_NUM"), 0);
    // A quantity of 0 is treated like a missing one and gets the same message.
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[数量]还没有填写呢！"));
}

TEST_P(ProductDefinitionFormTest, EditingDefinitionsNeedsTheProductSaveRight) {
    // LoginName and RightsOther are globals: a different user with no rights tries to save first.
    LoginName = QStringLiteral("zw");
    RightsOther.clear();
    TFormSPAssemble f(QStringLiteral("0101"));
    f.navInsert();
    type(f, QStringLiteral("0104"));
    f.Edit_FY->setText(QStringLiteral("3"));
    f.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("其它")))
        << prompt.last().text.toStdString();
    // The refusal covers both parts of the save: neither the line nor FY may be written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_ASS")), 0);
    EXPECT_TRUE(db().scalar(QStringLiteral("select FY from BM_SP where BM='0101'")).isNull());
    // The right is listed with its quotes inside the string. Line and cost survived the refusal,
    // so a second click saves them without typing again.
    RightsOther = QStringLiteral("'SPTZ'");
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_ASS where SPBM='0101'")), 1);
}

MASTERDATA_ENGINES(ProductDefinitionFormTest);

} // namespace
