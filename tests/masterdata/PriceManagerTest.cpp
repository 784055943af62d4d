/*
 * Drives the price window through its widgets and click handlers and checks the outcome both in
 * the grid's dataset and in the tables BM_SP and SP_Price. SetUp seeds one category of lens
 * products and two departments; a test opens the window through open(), fills in a percentage or a
 * condition, calls a handler directly and reads the rows back. With the department entry "%" a
 * save goes to the product's own row in BM_SP, with a department code to SP_Price. Questions and
 * messages go to the fixture's prompt, so an answer has to be set before the call that asks.
 */
#include "masterdata/ui/PriceManagerForm.h"
#include "masterdata/ui/ProductConditionBar.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

class PriceManagerTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The base SetUp decides set, so it has to run first; when set is false the inserts below
        // are left out.
        if (!set)
            return;
        exec(QStringLiteral(
            "insert into BM_SPLB(BM,MC,FL,CC,QY_FLAG) values('01','镜片','*',1,'T')"));
        department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
        department(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("自营"));
        // code, purchase, retail, member, sphere, cylinder
        product("010001", 10.555, 20, 18, "+2.00", "-0.50");
        // As text "+10.00" sorts before "+5.00", so this row tells a numeric comparison of powers
        // from a string comparison.
        product("010002", 40, 80, 70, "+10.00", "-1.00");
        product("010003", 5, 9, 8, "-3.00", "");
        product("010004", QVariant(), 30, 28, "-0.50", "-2.00"); // no purchase price
        // Same category, but QY_FLAG is 'F': its absence from listed() shows that disabled
        // products are not offered for pricing.
        exec(QStringLiteral("insert into BM_SP(BM,MC,LB,JJ,LSJ,QY_FLAG) values('010009','停用',"
                            "'01',1,2,'F')"));
    }
    // Stores lsj as both PFJ and LSJ, which is why 010001 starts with 20 in both. An empty sgd
    // becomes NULL, while qgd is stored as given; an invalid jj stores no purchase price.
    void product(const char* code, const QVariant& jj, double lsj, double hyj, const char* qgd,
                 const char* sgd) {
        exec(QStringLiteral("insert into BM_SP(BM,MC,LB,JJ,PFJ,LSJ,HYJ,QGD,SGD,QY_FLAG) "
                            "values(?,?,'01',?,?,?,?,?,?,'T')"),
             {QLatin1String(code), QStringLiteral("镜片") + QLatin1String(code), jj, lsj, lsj, hyj,
              QLatin1String(qgd),
              QString::fromLatin1(sgd).isEmpty() ? QVariant() : QVariant(QLatin1String(sgd))});
    }
    // Opens the window on category 01 with the department chosen.
    void open(TFormPriceManager& f, const QString& dept = QStringLiteral("%")) {
        f.FormCreate();
        // findData returns -1 for an unknown code, which would leave no department chosen; the
        // department test asserts the choice for that reason.
        f.cbDept->setCurrentIndex(f.cbDept->findData(dept));
        // Nodes are matched by the code kept in their user data, not by the text shown.
        for (QTreeWidgetItemIterator it(f.tv_lb); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("01"))
                f.tv_lb->setCurrentItem(*it);
    }
    // Counts and reads the rows as currently filtered and keeps their order, so comparisons with
    // it check the sequence too.
    QStringList listed(TFormPriceManager& f) {
        QStringList codes;
        for (int r = 0; r < f.products().recordCount(); ++r)
            codes << f.products().valueAt(r, QStringLiteral("BM")).toString();
        return codes;
    }
    // The code is bound, while table and column names are put into the text. NULL reads as 0. In
    // SP_Price the product code alone finds the row just because the tests store prices for one
    // department.
    double price(const char* column, const char* code, const char* table = "BM_SP",
                 const char* key = "BM") {
        return db()
            .scalar(QStringLiteral("select %1 from %2 where %3=?")
                        .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                    {QLatin1String(code)})
            .toDouble();
    }
};

TEST_P(PriceManagerTest, RepricingFromThePurchasePriceSetsOnlyTheKindsGivenAndSavesTheProducts) {
    // PriceDecimals is a global setting; setting it here keeps the expected 13.72 independent of
    // what ran before.
    PriceDecimals = 2;
    TFormPriceManager f;
    open(f);
    EXPECT_EQ(listed(f), (QStringList{"010001", "010002", "010003", "010004"}));
    // The boxes go by price kind: 0 is PFJ, 1 is LSJ, 2 is HYJ. A box left empty leaves its price
    // alone, so HYJ stays 18 and PFJ 20.
    f.edPercent[1]->setText(QStringLiteral("30")); // 零售价
    f.btAdjustClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("调价成功！"));
    f.products().first();
    EXPECT_DOUBLE_EQ(f.products().asFloat(QStringLiteral("LSJ")), 13.72); // 10.555 x 1.3 = 13.7215
    EXPECT_DOUBLE_EQ(f.products().asFloat(QStringLiteral("HYJ")), 18);
    EXPECT_DOUBLE_EQ(f.products().asFloat(QStringLiteral("PFJ")), 20);
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(price("LSJ", "010001"), 13.72);
    // 40 x 1.3 = 52, and below 5 x 1.3 = 6.5.
    EXPECT_DOUBLE_EQ(price("LSJ", "010002"), 52);
    EXPECT_DOUBLE_EQ(price("LSJ", "010003"), 6.5);
    EXPECT_DOUBLE_EQ(price("LSJ", "010004"), 30); // no base price: kept
    EXPECT_DOUBLE_EQ(price("HYJ", "010002"), 70);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price")), 0);

    // A percentage that is no number changes nothing.
    f.edPercent[0]->setText(QStringLiteral("1O"));
    // The text ends in the letter O, not a zero. Nothing is pending afterwards, although box 1
    // still holds a valid 30.
    f.btAdjustClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("调价失败！原因：[调价幅度]在转换成数值时出错。"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_FALSE(f.products().hasPendingChanges());
}

TEST_P(PriceManagerTest, ADepartmentSaveMakesTheMissingPriceRowsForTheRowsTheSearchShows) {
    // 99 differs from the product's own 80, so the grid shows which table its price came from.
    exec(QStringLiteral(
        "insert into SP_Price(BMBM,SPBM,PFJ,LSJ,HYJ) values('0101','010002',60,99,90)"));
    TFormPriceManager f;
    open(f, QStringLiteral("0101"));
    ASSERT_EQ(f.manager().department(), QStringLiteral("0101"));
    f.products().locate(QStringLiteral("BM"), QStringLiteral("010002"));
    EXPECT_DOUBLE_EQ(f.products().asFloat(QStringLiteral("LSJ")), 99); // the department's price
    // Laying department prices over the products must not count as an edit, or closing an
    // untouched window would ask.
    EXPECT_FALSE(f.products().hasPendingChanges());
    EXPECT_TRUE(f.FormCloseQuery());

    // Ten percent off the purchase price: 40 gives 36, 10.555 gives 9.4995, rounded to 9.5. 010004
    // has no purchase price to start from.
    f.edPercent[2]->setText(QStringLiteral("-10")); // 会员价
    f.btAdjustClick();
    // The search hides 010003 after re-pricing: it keeps its new price but is not saved.
    f.conditions->cbSearchField->setCurrentIndex(0);
    // This text begins the names of all four products, so none is hidden; the longer one below
    // fits a single name.
    f.conditions->Edit_Filter->setText(QStringLiteral("镜片01000"));
    ASSERT_EQ(listed(f).size(), 4);
    f.conditions->Edit_Filter->setText(QStringLiteral("镜片010001"));
    ASSERT_EQ(listed(f), QStringList{"010001"});
    f.conditions->Edit_Filter->setText(QString());
    ASSERT_EQ(listed(f).size(), 4);
    // The function is handed raw row numbers, hence rawValue. It leaves three rows visible, the
    // number expected in SP_Price after the save.
    f.products().setFilterFunction([](const Dataset& ds, int raw) {
        return ds.rawValue(raw, ds.fieldIndex(QStringLiteral("BM"))).toString() !=
               QLatin1String("010003");
    });
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // 010002 had its row already; 010001 and 010004 get new ones.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price where BMBM='0101'")), 3);
    EXPECT_DOUBLE_EQ(price("HYJ", "010002", "SP_Price", "SPBM"), 36);
    EXPECT_DOUBLE_EQ(price("LSJ", "010002", "SP_Price", "SPBM"), 99);
    // A new row carries all eight prices from the grid.
    EXPECT_DOUBLE_EQ(price("PFJ", "010001", "SP_Price", "SPBM"), 20);
    EXPECT_DOUBLE_EQ(price("LSJ", "010001", "SP_Price", "SPBM"), 20);
    EXPECT_DOUBLE_EQ(price("HYJ", "010001", "SP_Price", "SPBM"), 9.5);
    EXPECT_EQ(value(QStringLiteral("select BMMC from SP_Price where SPBM='010001'")),
              QStringLiteral("部门0101"));
    // The products' own prices stay.
    EXPECT_DOUBLE_EQ(price("HYJ", "010001"), 18);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price where SPBM='010003'")), 0);
    EXPECT_TRUE(f.FormCloseQuery());
}

TEST_P(PriceManagerTest, ConditionsCompareNumbersAndPowersAsNumbers) {
    TFormPriceManager f;
    open(f);
    // Retail prices are 20, 80, 9 and 30, so 15 drops 010003 alone.
    f.conditions->priceValue[1]->setText(QStringLiteral("15"));  // 零售价 大于 15
    f.conditions->priceValue[2]->setText(QStringLiteral("abc")); // ignored
    f.btSumClick();
    EXPECT_EQ(listed(f), (QStringList{"010001", "010002", "010004"}));
    // Conditions add up, so this one has to go before the powers are tried by themselves.
    f.conditions->priceValue[1]->clear();

    // Both bounds are inclusive: a cylinder of -1.00 passes "from -1.00", while -2.00 falls below
    // it. An empty bound leaves that side open, and a bound that is no number is ignored.
    const struct {
        const char* sphereFrom;
        const char* sphereTo;
        const char* cylFrom;
        const char* cylTo;
        QStringList codes;
    } cases[] = {
        {"+1.00", "+5.00", "", "", {"010001"}}, // +10.00 is above +5.00
        {"-1.00", "+12", "", "", {"010001", "010002", "010004"}},
        {"", "-1.00", "", "", {"010003"}},                // negative powers in their order
        {"", "", "-1.00", "-0.25", {"010001", "010002"}}, // an empty power lies outside
        {"x", "", "", "", {"010001", "010002", "010003", "010004"}},
    };
    for (const auto& c : cases) {
        f.edQGD1->setText(QLatin1String(c.sphereFrom));
        f.edQGD2->setText(QLatin1String(c.sphereTo));
        f.edSGD1->setText(QLatin1String(c.cylFrom));
        f.edSGD2->setText(QLatin1String(c.cylTo));
        f.btSumClick();
        EXPECT_EQ(listed(f), c.codes) << c.sphereFrom << " " << c.sphereTo << " " << c.cylFrom;
    }
}

TEST_P(PriceManagerTest, UnsavedPricesAreAskedForAndTheSettingsKept) {
    TFormPriceManager f;
    open(f);
    // PFJ is worked out from the purchase price: 40 x 1.5 = 60 for 010002.
    f.edPercent[0]->setText(QStringLiteral("50"));
    f.btAdjustClick();
    prompt.answer(ID::NO);
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    // Listing again offers the save first.
    prompt.answer(ID::YES);
    // Listing anew would replace the edited rows, so the question comes first and, after Yes, the
    // save message; those are the last two texts.
    f.btSumClick();
    EXPECT_EQ(
        prompt.texts().mid(prompt.count() - 2),
        (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("保存成功！")}));
    EXPECT_DOUBLE_EQ(price("PFJ", "010002"), 60);
    f.cbDept->setCurrentIndex(f.cbDept->findData(QStringLiteral("0101")));
    f.FormClose();

    // A second form object can know the settings just from what FormClose stored. The department
    // comes back by its code, and a box left empty comes back empty.
    TFormPriceManager again;
    again.FormCreate();
    EXPECT_EQ(again.cbDept->currentData().toString(), QStringLiteral("0101"));
    EXPECT_EQ(again.edPercent[0]->text(), QStringLiteral("50"));
    EXPECT_EQ(again.edPercent[1]->text(), QString());
}

MASTERDATA_ENGINES(PriceManagerTest);

} // namespace
