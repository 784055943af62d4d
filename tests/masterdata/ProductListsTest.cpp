/*
 * Checks three small list windows: values of a product per department, the glasses types, and the
 * suppliers a product was received from. The editing windows collect changes in a dataset, and the
 * tests compare that dataset with the table before and after a save. Messages are read from the
 * scripted prompt, which also supplies the answers. The supplier list is only read, right after
 * its window is constructed.
 */
#include "masterdata/ui/CX_GHSForm.h"
#include "masterdata/ui/ZL_InputDeptForm.h"
#include "masterdata/ui/ZL_YJLXForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

namespace {

// Provides three nested departments and one product whose own prices, shelf code and stock limits
// serve as the defaults for new department rows.
class PerDepartmentTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // When the base set-up leaves set null there is no data set to fill, so the inserts are
        // skipped.
        if (!set)
            return;
        department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
        department(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("自营"));
        // This third department is a section, so adding all departments gives two rows and not
        // three.
        department(QStringLiteral("010101"), QStringLiteral("0101"), QStringLiteral("科室"));
        product(QStringLiteral("0101001"), QStringLiteral("镜架"), QStringLiteral("0101"));
        // The update needs no condition because the product above is the only one.
        exec(QStringLiteral("update BM_SP set LSJ=598, HYJ=538, HWBH='A-01', MIN_KC=2, MAX_KC=10"));
        products.setConnection(&db());
        products.open(QStringLiteral("select * from BM_SP"));
    }
    // Stays open on the product's row, from which the windows take the code, the name and the
    // default values.
    Dataset products;
};

TEST_P(PerDepartmentTest, AllDepartmentsAreAddedOnceWithTheProductsValues) {
    TFormZL_InputDept f(nullptr, TFormZL_InputDept::Price, products);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("分部门商品售价设置 - 品名:镜架"));
    // Adds a row for each department that has none yet, prefilled from the product. Pressing it
    // again must therefore leave the two rows alone.
    f.BitBtn1Click();
    Dataset& rows = f.query();
    // Sections hold no stock of their own.
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.asString(QStringLiteral("BMBM")), QStringLiteral("01"));
    EXPECT_EQ(rows.asString(QStringLiteral("BMMC")), QStringLiteral("部门01"));
    EXPECT_EQ(rows.asString(QStringLiteral("SPBM")), QStringLiteral("0101001"));
    EXPECT_DOUBLE_EQ(rows.asFloat(QStringLiteral("LSJ")), 598);
    EXPECT_DOUBLE_EQ(rows.asFloat(QStringLiteral("HYJ")), 538);
    f.BitBtn1Click();
    EXPECT_EQ(rows.recordCount(), 2) << "the second time adds nothing";
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price where SPBM='0101001'")), 2);

    // A row without a department stops the save; choosing one names it.
    f.panel->navInsert();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[部门]还没有填呢！"));
    // Setting the department code also fills in its name. 0101 already has a row from the first
    // save, so this one breaks the key.
    f.query().setValue(QStringLiteral("BMBM"), QStringLiteral("0101"));
    EXPECT_EQ(f.query().asString(QStringLiteral("BMMC")), QStringLiteral("部门0101"));
    // The same department twice is refused by the table's key, everything rolled back.
    f.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    // Still the two rows of the first save: the refused batch leaves nothing behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price")), 2);

    // Empties the list, including the row that was refused. The following save then removes the
    // two stored rows from the table.
    f.BitBtn2Click();
    EXPECT_EQ(f.query().recordCount(), 0);
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_Price")), 0);
}

TEST_P(PerDepartmentTest, ShelfCodesAndAlarmLimitsCopyTheirOwnColumns) {
    {
        // The block ends this window before the next one is opened on the same product.
        TFormZL_InputDept shelf(nullptr, TFormZL_InputDept::ShelfCode, products);
        shelf.panel->navInsert();
        EXPECT_EQ(shelf.query().asString(QStringLiteral("HWBH")), QStringLiteral("A-01"));
    }
    TFormZL_InputDept alarm(nullptr, TFormZL_InputDept::StockAlarm, products);
    EXPECT_EQ(alarm.windowTitle(), QStringLiteral("分部门库存预警设置 - 品名:镜架"));
    alarm.panel->navInsert();
    EXPECT_DOUBLE_EQ(alarm.query().asFloat(QStringLiteral("MAX_KC")), 10);
    // The answer has to be set before the question is asked. Answering no makes FormCloseQuery
    // return false, so the window stays open with its unsaved row.
    prompt.answer(ID::NO);
    EXPECT_FALSE(alarm.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));

    // An operator without department rights sees no rows and no departments.
    LoginName = QStringLiteral("zw");
    // The rights are cleared before the window is built, because its department list is already
    // read right after construction.
    RightsDept.clear();
    TFormZL_InputDept limited(nullptr, TFormZL_InputDept::Price, products);
    EXPECT_EQ(limited.departments().recordCount(), 0);
    // With no departments on offer, adding all of them adds nothing.
    limited.BitBtn1Click();
    EXPECT_EQ(limited.query().recordCount(), 0);
}

using GlassesTypeTest = MasterDataTest;

TEST_P(GlassesTypeTest, NewTypesCountOnAndBothFieldsAreRequired) {
    // The upgrade seeds the seven types.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_YJLX")), 7);
    TFormZL_YJLX f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("眼镜类型"));
    f.panel->navInsert();
    // The new code is the highest one plus one, padded to two digits: after 07 comes 08.
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("08"));
    // Both fields are empty now, and the message names the code first. Once it is filled, the next
    // save names the other field.
    f.query().setValue(QStringLiteral("BM"), QVariant());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("08"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[名称]还没有填呢！"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("老花"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));

    exec(QStringLiteral("delete from BM_YJLX"));
    // Loads the list again from the emptied table, so numbering starts over at 01.
    f.FormCreate();
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("01"));
}

TEST_P(GlassesTypeTest, TheSupplierListNamesEachSupplierOnce) {
    // Writes one receipt with a single line for the given product. Supplier code and name are
    // stored in the head row.
    const auto receipt = [this](const char* id, const char* supplier, const char* name,
                                const char* product, const char* audited) {
        exec(QStringLiteral("insert into RKD_ZB(ID,DWBM,DWMC,SH) values(?,?,?,?)"),
             {QLatin1String(id), QLatin1String(supplier), QString::fromUtf8(name),
              QLatin1String(audited)});
        exec(QStringLiteral("insert into RKD_MX(ID,XH,SPBM) values(?,1,?)"),
             {QLatin1String(id), QLatin1String(product)});
    };
    receipt("R1", "130001", "明光", "P1", "T");
    receipt("R2", "130001", "明光", "P1", "F");
    receipt("R3", "130002", "明月", "P1", "T");
    receipt("R4", "130003", "其他", "P2", "T");
    // R1 and R2 share supplier 130001, which may appear only once. R3 adds 130002, and R4 drops
    // out because it is for P2, so two rows are left.
    TFormCX_GHS list(nullptr, QStringLiteral("镜片"), QStringLiteral("P1"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("供货商 - 镜片"));
    ASSERT_EQ(list.query().recordCount(), 2);
    EXPECT_EQ(list.query().asString(QStringLiteral("DWBM")), QStringLiteral("130001"));
    TFormCX_GHS never(nullptr, QStringLiteral("新品"), QStringLiteral("P9"));
    EXPECT_EQ(never.query().recordCount(), 0);
}

// A parameterized test runs only when its suite is instantiated, so each suite needs its own line
// here.
MASTERDATA_ENGINES(PerDepartmentTest);
MASTERDATA_ENGINES(GlassesTypeTest);

} // namespace
