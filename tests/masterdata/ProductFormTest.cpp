/*
 * Exercises the product window from choosing a category and inserting rows to saving, together
 * with the rules for codes, signed lens powers, power grids, lookups and barcodes. open() builds
 * the window and selects a category, because an insert needs a leaf category; type() passes cell
 * text through the field handlers, which may convert, look up or refuse it. Modal windows are
 * answered by callbacks given to prompt.answerModal before the action that opens them, and these
 * work the dialog's widgets and return its result. The LensPower test needs no database and is a
 * plain TEST; the others take the engine as a parameter.
 */
#include "masterdata/ProductRules.h"
#include "masterdata/ui/ChoiceCodeForm.h"
#include "masterdata/ui/ChoiceWldwForm.h"
#include "masterdata/ui/FieldEdit.h"
#include "masterdata/ui/MasterDataForms.h"
#include "masterdata/ui/ShowPictureForm.h"
#include "masterdata/ui/ShowWLDWForm.h"
#include "masterdata/ui/ZL_BatchAddForm.h"
#include "masterdata/ui/ZL_SPForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/LensPower.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

class ProductFormTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        RegisterMasterDataForms();
        // 0101 and 0102 are leaves below 01. "1", "10" and "101" overlap as text, but 101 belongs
        // to 10 and "1" has no children, so matching parents by prefix would give wrong answers.
        category(QStringLiteral("01"), QStringLiteral("*"));
        category(QStringLiteral("0101"), QStringLiteral("01"));
        category(QStringLiteral("0102"), QStringLiteral("01"));
        category(QStringLiteral("1"), QStringLiteral("*"));
        category(QStringLiteral("10"), QStringLiteral("*"));
        category(QStringLiteral("101"), QStringLiteral("10"));
    }
    // Opens the window and selects the category of key.
    void open(TFormZL_SP& f, const QString& key = {}) {
        // Tests call open() more than once on the same window, so FormCreate runs again before the
        // next category is selected. Without a key no category is selected.
        f.FormCreate();
        if (!key.isEmpty()) {
            // A failing ASSERT in a helper leaves just the helper; the calling test carries on
            // with the wrong category and fails further down.
            ASSERT_TRUE(selectNode(f, key, &TFormZL_SP::tv_lbClick)) << key.toStdString();
        }
    }
    QString field(TFormZL_SP& f, const char* name) {
        return f.query().asString(QLatin1String(name));
    }
    // Text typed into a cell of the current row, as the grid hands it over.
    void type(TFormZL_SP& f, const char* name, const QString& text) {
        // The handler may change or reject the text, so the field need not hold it afterwards; the
        // tests read it back with field().
        DatasetFields::of(f.query()).setText(QLatin1String(name), text);
    }
};

TEST_P(ProductFormTest, InsertsNeedALeafCategoryAndCountCodesWithinIt) {
    // With codes ending in 1 and 7, the next one must be 010008: counting goes on from the highest
    // code, whereas the number of rows would give 010003.
    product(QStringLiteral("010001"), QStringLiteral("镜架一"), QStringLiteral("0101"));
    product(QStringLiteral("010007"), QStringLiteral("镜架七"), QStringLiteral("0101"));
    TFormZL_SP f;
    open(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品资料"));
    // No category is selected yet, so the insert is refused before a row is added.
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择具体的[商品类别]！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(f.query().pendingCount(), 0);

    open(f, QStringLiteral("01"));
    // 01 has subcategories, so it is refused as well, with a message that names it.
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("请先在左侧窗口中选择[01.类别01]的最下一级类别！"));
    EXPECT_EQ(f.query().pendingCount(), 0);

    // The category lists its own products; "1" is a sibling of "10", never its parent.
    open(f, QStringLiteral("0101"));
    ASSERT_EQ(f.query().recordCount(), 2);
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("010008"));
    EXPECT_EQ(field(f, "LB"), QStringLiteral("0101"));
    // These are the flags a new row starts with, before the user has touched anything.
    for (const auto& [flag, value] :
         {std::pair{"ZP_FLAG", "F"}, std::pair{"DZ_FLAG", "T"}, std::pair{"JF_FLAG", "T"},
          std::pair{"YD_FLAG", "F"}, std::pair{"QY_FLAG", "T"}})
        EXPECT_EQ(field(f, flag), QLatin1String(value)) << flag;
    f.query().setValue(QStringLiteral("JLDW"), QStringLiteral("副"));
    f.panel->navInsert();
    // The row 010008 is still unsaved, yet its code is taken into account, so the second insert
    // gets 010009.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("010009"));
    EXPECT_EQ(field(f, "JLDW"), QStringLiteral("副")) << "the unit of the row last scrolled to";

    // The code begins with 10, but the product belongs to category 1. Category 101 must therefore
    // list nothing, and its numbering starts at the category code followed by 0001.
    product(QStringLiteral("10001"), QStringLiteral("其他"), QStringLiteral("1"));
    // Two inserted rows are still pending, so changing the category asks; No gives them up.
    prompt.answer(ID::NO);
    open(f, QStringLiteral("101"));
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("数据没有保存，现在保存吗？")));
    EXPECT_EQ(f.query().recordCount(), 0);
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("1010001"));
}

TEST_P(ProductFormTest, PowersAreStoredSignedAndTheSummaryFollowsThem) {
    TFormZL_SP f;
    open(f, QStringLiteral("0102"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("树脂镜片"));
    // The short code is made from the initials of the name as soon as the name is set.
    EXPECT_EQ(field(f, "JP"), QStringLiteral("SZJP"));
    type(f, "QGD", QStringLiteral("1.5"));
    EXPECT_EQ(field(f, "QGD"), QStringLiteral("+1.50"));
    type(f, "ZSL", QStringLiteral("1.56"));
    // The summary reads sphere/cylinder/index, the index with three decimals. A missing cylinder
    // keeps its place, hence the two slashes in a row.
    EXPECT_EQ(field(f, "SX03"), QStringLiteral("+1.50//1.560"));
    // The short code is the initials followed by the summary, so a change of a power changes it
    // too.
    EXPECT_EQ(field(f, "JP"), QStringLiteral("SZJP+1.50//1.560"));
    type(f, "SGD", QStringLiteral("-0.5"));
    EXPECT_EQ(field(f, "SGD"), QStringLiteral("-0.50"));
    EXPECT_EQ(field(f, "SX03"), QStringLiteral("+1.50/-0.50/1.560"));

    // The count taken here shows that the refused text brings up exactly one message; the field
    // keeps its former -0.50.
    const int shown = prompt.count();
    type(f, "SGD", QStringLiteral("--1"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[散光度]的值[--1]不是合法的数字！"));
    EXPECT_EQ(prompt.count(), shown + 1);
    EXPECT_EQ(field(f, "SGD"), QStringLiteral("-0.50"));

    // Clearing the last of the three clears the summary and the short code follows.
    type(f, "QGD", QString());
    type(f, "SGD", QString());
    type(f, "ZSL", QString());
    // With all three parts gone the summary is NULL, not a leftover "//".
    EXPECT_TRUE(f.query().isNull(QStringLiteral("SX03")));
    EXPECT_EQ(field(f, "JP"), QStringLiteral("SZJP"));

    // The purchase price is the tracking price.
    type(f, "JJ", QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(f.query().asFloat(QStringLiteral("GZJ")), 12.5);
}

TEST(LensPower, OneStoredFormForEveryPowerAndAZeroKeepsItsSign) {
    const struct {
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {{"1.5", "+1.50"}, {"-0.5", "-0.50"},  {"+2", "+2.00"},       {" .25 ", "+0.25"},
                 {"0", "+0.00"},   {"-0", "-0.00"},    {"-0.004", "-0.00"},   {"1.255", "+1.26"},
                 {"", ""},         {"--1", nullptr},   {"+-1", nullptr},      {"1e2", nullptr},
                 {"nan", nullptr}, {"1.5.0", nullptr}, {"123456789", nullptr}};
    for (const auto& c : cases) {
        // The result is an optional: no value means refused. The "?" below matches no expected
        // form, so an unexpected refusal shows up as a failure.
        const auto stored = LensPower::normalise(QString::fromLatin1(c.typed));
        if (!c.stored)
            EXPECT_FALSE(stored.has_value()) << c.typed;
        else
            EXPECT_EQ(stored.value_or(QStringLiteral("?")), QLatin1String(c.stored)) << c.typed;
    }
    // A number alone cannot say which series a zero belongs to, so the sign is passed separately
    // and written even for 0.0.
    EXPECT_EQ(LensPower::withSign(QLatin1Char('-'), 0.0), QStringLiteral("-0.00"));
    EXPECT_EQ(LensPower::withSign(QLatin1Char('+'), 0.0), QStringLiteral("+0.00"));
    EXPECT_EQ(LensPower::withSign(QLatin1Char('-'), 0.75), QStringLiteral("-0.75"));
}

TEST_P(ProductFormTest, APowerGridMultipliesTheTypedRowInItsOrder) {
    TFormZL_SP f;
    open(f, QStringLiteral("0102"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("树脂镜片"));
    // Set on the typed row alone; finding 80 in all six rows later shows that the grid copies the
    // row's other fields.
    f.query().setValue(QStringLiteral("LSJ"), 80.0);
    type(f, "ZSL", QStringLiteral("1.56"));
    // Start and step keep their defaults, 0 and 0.25. The sphere takes 0, 0.25 and 0.50, the
    // cylinder 0 and 0.25, which makes 3 x 2 = 6 rows. The first combination goes into the typed
    // row, so five rows are added.
    ProductRules::PowerRange small;
    small.sphereTo = 0.5;
    small.cylinderTo = 0.25;
    small.signs = QStringLiteral("-/-");
    ASSERT_EQ(ProductRules::buildPowerGrid(f.editor(), small), 6);
    // The minus series keeps its sign on the zero powers.
    const char* expected[][3] = {{"01020001", "-0.00", "-0.00"}, {"01020002", "-0.25", "-0.00"},
                                 {"01020003", "-0.50", "-0.00"}, {"01020004", "-0.00", "-0.25"},
                                 {"01020005", "-0.25", "-0.25"}, {"01020006", "-0.50", "-0.25"}};
    Dataset& rows = f.query();
    ASSERT_EQ(rows.recordCount(), 6);
    // The sphere runs fastest: codes ending in 1 to 3 step through it at cylinder -0.00, and 4 to
    // 6 repeat it at -0.25. The summary is worked out anew for the row, with its own signs.
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("BM")).toString(), QLatin1String(expected[r][0]));
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("QGD")).toString(), QLatin1String(expected[r][1]));
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("SGD")).toString(), QLatin1String(expected[r][2]));
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("LSJ")).toDouble(), 80.0) << r;
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("SX03")).toString(),
                  QStringLiteral("%1/%2/1.560")
                      .arg(QLatin1String(expected[r][1]), QLatin1String(expected[r][2])));
    }
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP where LB='0102'")), 6);

    // The defaults give 33 x 13 rows, the first being the current row.
    f.query().first();
    ProductRules::PowerRange defaults;
    // 0 to 8.00 by 0.25 gives 33 spheres and 0 to 3.00 gives 13 cylinders; 33 x 13 = 429. One of
    // them reuses the current row, so the six rows grow by 428.
    EXPECT_EQ(ProductRules::buildPowerGrid(f.editor(), defaults), 429);
    EXPECT_EQ(f.query().recordCount(), 6 + 428);
    // The cursor ends on the last combination built, which also shows the default range's upper
    // limits and its plus signs.
    EXPECT_EQ(f.query().asString(QStringLiteral("QGD")), QStringLiteral("+8.00"));
    EXPECT_EQ(f.query().asString(QStringLiteral("SGD")), QStringLiteral("+3.00"));

    // A range upside down adds nothing; a step of zero or below is never built.
    f.query().first();
    ProductRules::PowerRange reversed;
    reversed.sphereFrom = 2;
    reversed.sphereTo = 1;
    EXPECT_EQ(ProductRules::buildPowerGrid(f.editor(), reversed), 0);
    // With a step of 0 a loop would stay at its start, and with -0.25 it would move away from the
    // upper limit. rangeFinding returns a text for such a range, and buildPowerGrid adds nothing
    // even when called without asking it first.
    for (double step : {0.0, -0.25}) {
        ProductRules::PowerRange endless;
        endless.cylinderStep = step;
        EXPECT_FALSE(ProductRules::rangeFinding(endless).isEmpty());
        EXPECT_EQ(ProductRules::buildPowerGrid(f.editor(), endless), 0);
    }
    EXPECT_EQ(f.query().recordCount(), 434);
}

TEST_P(ProductFormTest, TheRangeDialogRefusesWhatCannotBeBuilt) {
    TFormZL_SP f;
    open(f, QStringLiteral("0102"));
    // No name yet: nothing to multiply.
    f.panel->navInsert();
    // The current row is the pattern for the whole grid, so without a name the button answers with
    // a message.
    f.spBatchAddClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("请先在当前行输入新增商品的名称、型号规格及价格等信息！"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("镜片"));

    // The dialog is used without being run, so its OK handler can be called directly and its
    // result read.
    TFormZL_BatchAdd dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输入度数范围"));
    dialog.cbQGDStep->setCurrentText(QStringLiteral("0"));
    dialog.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[间隔]必须大于0！"));
    // A dialog's result stays 0, the value of Rejected, until it is accepted; a refused step must
    // leave it there.
    EXPECT_EQ(dialog.result(), 0);
    // The step is made valid again, so the next refusal comes from the cylinder limit alone.
    dialog.cbQGDStep->setCurrentText(QStringLiteral("0.25"));
    dialog.Edit_SGD2->setText(QStringLiteral("x"));
    dialog.btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数值有误，请重新输入！"));

    // Through the product window: 0.00..0.25 by 0.25 twice, "+/-".
    prompt.answerModal([](QDialog* d) {
        auto* range = static_cast<TFormZL_BatchAdd*>(d);
        range->Edit_QGD2->setText(QStringLiteral("0.25"));
        range->Edit_SGD2->setText(QStringLiteral("0.25"));
        range->cbSigns->setCurrentText(QStringLiteral("+/-"));
        range->btOKClick();
        return d->result();
    });
    f.spBatchAddClick();
    // Two spheres by two cylinders make four rows, the typed one included. Rows count from 0, so
    // row 3 is the last, and its cylinder carries the minus from "+/-".
    EXPECT_EQ(f.query().recordCount(), 4);
    EXPECT_EQ(f.query().valueAt(3, QStringLiteral("SGD")).toString(), QStringLiteral("-0.25"));
}

TEST_P(ProductFormTest, ABarcodeOfAnotherProductAsksAndNoKeepsTheOldOne) {
    product(QStringLiteral("010101"), QStringLiteral("镜架一"), QStringLiteral("0101"));
    product(QStringLiteral("010102"), QStringLiteral("镜架二"), QStringLiteral("0101"));
    exec(QStringLiteral("update BM_SP set TM='6900000000014' where BM='010101'"));
    exec(QStringLiteral("update BM_SP set TM='111' where BM='010102'"));
    TFormZL_SP f;
    open(f, QStringLiteral("0101"));
    // The row with barcode 111 has to be current, since type() works on the current row.
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("010102")));
    prompt.answer(ID::NO);
    type(f, "TM", QStringLiteral("6900000000014"));
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("该条码已被[镜架一(010101)]使用，您确信输入正确吗?"));
    EXPECT_EQ(field(f, "TM"), QStringLiteral("111"));
    prompt.answer(ID::YES);
    // After Yes two products share one barcode: the question is a warning, not a uniqueness rule.
    type(f, "TM", QStringLiteral("6900000000014"));
    EXPECT_EQ(field(f, "TM"), QStringLiteral("6900000000014"));
    type(f, "TM", QString());
    // Clearing the cell stores NULL, not an empty text.
    EXPECT_TRUE(f.query().isNull(QStringLiteral("TM")));
}

TEST_P(ProductFormTest, ListValuesAndSuppliersAreLookedUpInTheirOwnTables) {
    exec(QStringLiteral("insert into BM_YS(BM,MC,JP,QY_FLAG) values('01','黑色','HS','T')"));
    exec(QStringLiteral("insert into BM_YS(BM,MC,JP,QY_FLAG) values('02','黑金','HJ','T')"));
    exec(QStringLiteral("insert into BM_JLDW(BM,MC,JP,QY_FLAG) values('01','副','F','T')"));
    exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,JP,DWLX,QY_FLAG) values('130001','明光','MG',1,'T')"));
    exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,JP,DWLX,QY_FLAG) values('130002','明月','MY',1,'T')"));
    // This partner has DWLX 2 and so is no supplier, but its short code is the one that begins
    // with MX. A lookup that ignored the type would find it.
    exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,JP,DWLX,QY_FLAG) values('200001','明星客户','MXKH',2,'T')"));
    TFormZL_SP f;
    open(f, QStringLiteral("0101"));
    f.panel->navInsert();

    type(f, "SX02", QStringLiteral("银"));
    EXPECT_EQ(field(f, "SX02"), QStringLiteral("银")) << "no match keeps the text";
    // The short code HS fits one colour, and the field receives the colour's name, not its code.
    type(f, "SX02", QStringLiteral("HS"));
    EXPECT_EQ(field(f, "SX02"), QStringLiteral("黑色"));
    // Several matches open the pick-list; its choice is stored, a cancel changes nothing.
    QString caption;
    // "黑" begins both colour names, so the lookup cannot decide and opens the pick-list.
    prompt.answerModal([&](QDialog* d) {
        caption = d->windowTitle();
        auto* pick = dynamic_cast<TFormChoiceCode*>(d);
        if (!pick) {
            // ASSERT macros return without a value, so they cannot be used in a callback that
            // returns one; the failure is recorded and the dialog rejected instead.
            ADD_FAILURE() << "not the code pick-list";
            return int(QDialog::Rejected);
        }
        // The typed text is handed on as the filter, so the list opens already narrowed to the two
        // matches.
        EXPECT_EQ(pick->Edit_FilterContent->text(), QStringLiteral("黑"));
        EXPECT_EQ(pick->query().recordCount(), 2);
        // Moving to the last row makes sure that the chosen row is stored and not simply the
        // first.
        pick->query().last();
        pick->tbChoiceClick();
        return d->result();
    });
    type(f, "SX02", QStringLiteral("黑"));
    // The caption is put together from the configurable attribute label, so the test reads the
    // label instead of fixing its text.
    EXPECT_EQ(caption, QStringLiteral("<<") + AttrLabel2 + QStringLiteral(">>选择"));
    EXPECT_EQ(field(f, "SX02"), QStringLiteral("黑金"));
    // No callback is given this time, so the pick-list ends as cancelled and the earlier choice
    // stays.
    type(f, "SX02", QStringLiteral("黑"));
    EXPECT_EQ(field(f, "SX02"), QStringLiteral("黑金"));

    // A unit without a match opens the unit list instead of taking the text.
    prompt.answerModal([&](QDialog* d) {
        caption = d->windowTitle();
        // 0 is the value of Rejected, so the list closes without a choice and the unit stays
        // empty.
        return 0;
    });
    type(f, "JLDW", QStringLiteral("盒"));
    EXPECT_EQ(caption, QStringLiteral("<<计量单位>>选择"));
    EXPECT_TRUE(field(f, "JLDW").isEmpty());
    type(f, "JLDW", QStringLiteral("F"));
    EXPECT_EQ(field(f, "JLDW"), QStringLiteral("副"));

    // The last supplier is looked for among suppliers only; several open the row picker.
    type(f, "GHSBM", QStringLiteral("MX"));
    // The customer with the short code MXKH must not turn up here.
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的供货商！"));
    EXPECT_TRUE(field(f, "GHSBM").isEmpty());
    prompt.answerModal([&](QDialog* d) {
        auto* pick = dynamic_cast<TFormShowWLDW*>(d);
        if (!pick) {
            ADD_FAILURE() << "not the partner row picker";
            return int(QDialog::Rejected);
        }
        // "M" begins three short codes, but just the two suppliers may be listed.
        EXPECT_EQ(pick->DBGridEh1->model()->rowCount(), 2);
        // Model rows count from 0, so row 1 is the second supplier, 130002.
        pick->DBGridEh1->setCurrentIndex(pick->DBGridEh1->model()->index(1, 0));
        pick->btChoiceClick();
        return d->result();
    });
    type(f, "GHSBM", QStringLiteral("M"));
    EXPECT_EQ(field(f, "GHSBM"), QStringLiteral("130002"));
    EXPECT_EQ(field(f, "GHSMC"), QStringLiteral("明月"));
    // A complete code decides by itself, and the supplier's name follows the new code.
    type(f, "GHSBM", QStringLiteral("130001"));
    EXPECT_EQ(field(f, "GHSMC"), QStringLiteral("明光"));
}

TEST_P(ProductFormTest, SavingNeedsTheRightAndNamesTheLastMissingField) {
    TFormZL_SP f;
    open(f, QStringLiteral("0101"));
    f.panel->navInsert();
    // Code and category are now both missing. The check names the later of the gaps, so the code
    // is reported first, and the category once the code is there.
    f.query().setValue(QStringLiteral("LB"), QVariant());
    f.query().setValue(QStringLiteral("BM"), QVariant());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[商品编码]还没有填呢！"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("010101"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[类别]还没有填呢！"));
    f.query().setValue(QStringLiteral("LB"), QStringLiteral("0101"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("镜架"));

    // The row is complete from here on, so the next refusal can come just from the missing right.
    LoginName = QStringLiteral("zw");
    RightsOther.clear();
    // Counting the messages shows a single refusal without tying the test to its wording.
    const int shown = prompt.count();
    f.tbSaveClick();
    EXPECT_EQ(prompt.count(), shown + 1) << "the refusal of the missing right";
    EXPECT_NE(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 0);

    // "简拼" without the right renews the pending rows only.
    prompt.answer(ID::YES);
    // A deliberately wrong short code shows that the button works it out again from the name.
    f.query().setValue(QStringLiteral("JP"), QStringLiteral("X"));
    f.tbJPClick();
    EXPECT_EQ(field(f, "JP"), QStringLiteral("JJ"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 0);
    // With the right granted the same button also saves, so the pending product reaches the table
    // with its new short code.
    RightsOther = QStringLiteral("'SPTZ'");
    prompt.answer(ID::YES);
    f.tbJPClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select JP from BM_SP where BM='010101'")),
              QStringLiteral("JJ"));
}

TEST_P(ProductFormTest, EnterMovesToTheNextFieldOutsideTheGrid) {
    TFormZL_SP f;
    f.show();
    open(f, QStringLiteral("0101"));
    f.panel->navInsert();
    f.cbMoreProperty->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to open the detail area.
    f.cbMorePropertyClick();
    f.pcDetail->setCurrentIndex(0);
    f.activateWindow();
    // The window system activates windows asynchronously, and keyboard focus counts just in the
    // active window; without the wait the focus checks would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    FieldEdit* first = f.detailEdits.first();
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_FALSE(first->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), f.detailEdits.at(1));

    // In the grid Enter stays with the grid.
    f.panel->DBGrid1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.panel->DBGrid1);
    QTest::keyClick(f.panel->DBGrid1, Qt::Key_Return);
    // Enter may open a cell editor, which is a child of the grid, so focus inside the grid is
    // accepted as well.
    EXPECT_TRUE(f.panel->DBGrid1->hasFocus() ||
                f.panel->DBGrid1->isAncestorOf(QApplication::focusWidget()));
}

TEST_P(ProductFormTest, TheUpgradeKeepsTheSignOfZeroPowers) {
    // A zero power with a minus belongs to the minus series, both in the two power fields and in
    // the summary made from them.
    exec(QStringLiteral("insert into BM_SP(BM,MC,QGD,SGD,SX03,JP,LB) values('P1','镜片','-0.00',"
                        "'-0.00','-0.00/-0.00/1.560','JP-0.00/-0.00/1.560','0102')"));
    DatabaseUpgrade upgrade(db(), nullptr);
    // The whole script for the engine's dialect runs over the stored row. Rewriting the powers as
    // plain numbers would lose the minus of -0.00, which the checks below would catch.
    upgrade.runScript(DatabaseUpgrade::loadScript(db().dialect()));
    EXPECT_EQ(value(QStringLiteral("select QGD from BM_SP where BM='P1'")),
              QStringLiteral("-0.00"));
    EXPECT_EQ(value(QStringLiteral("select SGD from BM_SP where BM='P1'")),
              QStringLiteral("-0.00"));
    EXPECT_EQ(value(QStringLiteral("select SX03 from BM_SP where BM='P1'")),
              QStringLiteral("-0.00/-0.00/1.560"));
}

TEST_P(ProductFormTest, SplitAndAssemblyOpenTheDefinitionOfTheCurrentProduct) {
    exec(QStringLiteral("insert into BM_SP(BM,MC,JLDW,LB,QY_FLAG) "
                        "values('0101001','护理液整箱','箱','0101','T')"));
    TFormZL_SP f;
    open(f, QStringLiteral("0101"));
    ASSERT_EQ(field(f, "BM"), QStringLiteral("0101001"));
    QStringList titles;
    // Two callbacks are queued, one for the split window and one for the assembly window, and they
    // are used in that order.
    for (int i = 0; i < 2; ++i)
        prompt.answerModal([&](QDialog* d) {
            titles << d->windowTitle();
            return 0;
        });
    f.tbSplitClick();
    f.tbAssembleClick();
    // Asserted before the list is read, because at() must not be called with an index beyond its
    // end.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles.at(0).startsWith(QStringLiteral("商品拆零定义 － 品名：护理液整箱")))
        << titles.at(0).toStdString();
    EXPECT_TRUE(titles.at(1).startsWith(QStringLiteral("商品组装定义 － 品名：护理液整箱")))
        << titles.at(1).toStdString();
}

TEST_P(ProductFormTest, SchemeSupplierAndPictureOpenTheRealWindowsAndKeepTheirChoice) {
    exec(
        QStringLiteral("insert into BM_ZPCX(BM,MC,JP,QY_FLAG) values('01','买三送一','MSSY','T')"));
    exec(
        QStringLiteral("insert into BM_ZPCX(BM,MC,JP,QY_FLAG) values('02','买五送二','MWSE','T')"));
    exec(QStringLiteral("insert into BM_WLDW(BM,MC,JP,DWLX,LB,QY_FLAG) "
                        "values('1010001','明光','MG',1,'101','T')"));
    // A partner of type 3, which the supplier button must not offer.
    exec(QStringLiteral("insert into BM_WLDW(BM,MC,JP,DWLX,LB,QY_FLAG) "
                        "values('3010001','会员甲','HYJ',3,'301','T')"));
    product(QStringLiteral("0101001"), QStringLiteral("镜架一"), QStringLiteral("0101"));
    TFormZL_SP f;
    open(f, QStringLiteral("0101"));
    ASSERT_EQ(field(f, "BM"), QStringLiteral("0101001"));

    // A scheme typed that several match: the code pick-list of the schemes keeps the code.
    QString caption;
    prompt.answerModal([&](QDialog* d) {
        caption = d->windowTitle();
        auto* pick = dynamic_cast<TFormChoiceCode*>(d);
        if (!pick) {
            ADD_FAILURE() << "not the code pick-list";
            return int(QDialog::Rejected);
        }
        pick->query().last();
        pick->tbChoiceClick();
        return d->result();
    });
    type(f, "ZPCX", QStringLiteral("买"));
    EXPECT_EQ(caption, QStringLiteral("<<赠品促销方案>>选择"));
    // The scheme field keeps the code 02, unlike the colour field, which keeps the name.
    EXPECT_EQ(field(f, "ZPCX"), QStringLiteral("02"));

    // The supplier button: the partner pick-list opened on suppliers.
    QString kind;
    prompt.answerModal([&](QDialog* d) {
        auto* pick = dynamic_cast<TFormChoiceWldw*>(d);
        if (!pick) {
            ADD_FAILURE() << "not the partner pick-list";
            return int(QDialog::Rejected);
        }
        // The kind corresponds to DWLX: "1" stands for suppliers.
        kind = pick->kind();
        // 明光 is the one supplier stored, so choosing the current row is enough.
        pick->tbChoiceClick();
        return d->result();
    });
    f.sbGHSClick();
    EXPECT_EQ(kind, QStringLiteral("1"));
    EXPECT_EQ(field(f, "GHSBM"), QStringLiteral("1010001"));
    EXPECT_EQ(field(f, "GHSMC"), QStringLiteral("明光"));

    // The pictures of the current product, without a department.
    QString shownFor;
    prompt.answerModal([&](QDialog* d) {
        caption = d->windowTitle();
        // If another window opened, shownFor would stay empty and the comparison below would fail.
        if (auto* pictures = dynamic_cast<TFormShowPicture*>(d))
            shownFor = pictures->pictures().productCode();
        return int(QDialog::Rejected);
    });
    f.btPictureClick();
    EXPECT_EQ(shownFor, QStringLiteral("0101001"));
    EXPECT_EQ(caption, QStringLiteral("商品图片(例)"));
}

// TEST_P cases run just when they are instantiated with parameters, so this line is needed for the
// tests above to take part.
MASTERDATA_ENGINES(ProductFormTest);

} // namespace
