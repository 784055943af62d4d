/*
 * Checks how departments nest, from the pure rule functions up to the window that applies them.
 * The selected tree node decides the code, kind and level of a new row; the save then walks the
 * pending rows and either writes them or reports a finding. Deletes are tested against
 * sub-departments and the tables that refer to a department. The last test runs the database
 * upgrade script, which must produce the same level numbering that the form writes.
 */
#include "masterdata/DepartmentRules.h"
#include "masterdata/ui/ZL_BMForm.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QTreeWidget>

namespace {

using DepartmentFormTest = MasterDataTest;

// ASSERT_TRUE returns only from this helper, so after a failed selection the calling test still
// continues with its next line.
void select(TFormZL_BM& f, const QString& key) {
    ASSERT_TRUE(selectNode(f, key, &TFormZL_BM::tv_lbClick)) << key.toStdString();
}

QString field(TFormZL_BM& f, const char* name) {
    return f.query().asString(QLatin1String(name));
}

// Codes grow by two digits per level, 01 to 0102 to 010201, and CC counts 1, 2, 3 along the same
// path. Each step saves before it selects the new department, because the next insert takes its
// parent from the tree.
TEST_P(DepartmentFormTest, NewDepartmentsTakeCodesKindsAndLevelsFromTheirParent) {
    TFormZL_BM f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("部门资料"));
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->text(0), QStringLiteral("部门资料"));
    ASSERT_TRUE(f.query().isOpen());

    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("01"));
    EXPECT_EQ(field(f, "LX"), QStringLiteral("自营"));
    EXPECT_EQ(field(f, "FL"), QStringLiteral("*"));
    EXPECT_EQ(field(f, "QY_FLAG"), QStringLiteral("T"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("总店"));
    f.query().setValue(QStringLiteral("LX"), QStringLiteral("总部"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select CC from BM_BM where BM='01'")), QStringLiteral("1"));

    // The saved department shows in the tree; under a head office a new one is an own store.
    select(f, QStringLiteral("01"));
    EXPECT_EQ(f.parentKind(), QStringLiteral("总部"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("0101"));
    EXPECT_EQ(field(f, "LX"), QStringLiteral("自营"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("一店"));
    f.panel->navInsert();
    // The pending row 0101 is counted although it is not in the table yet.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("0102"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("二店"));
    f.query().setValue(QStringLiteral("LX"), QStringLiteral("加盟"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select CC from BM_BM where BM='0102'")), QStringLiteral("2"));

    // Under a store the new department is a section; a section takes no departments at all.
    select(f, QStringLiteral("0102"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("010201"));
    EXPECT_EQ(field(f, "LX"), QStringLiteral("科室"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("验光室"));
    f.tbSaveClick();
    EXPECT_EQ(value(QStringLiteral("select CC from BM_BM where BM='010201'")), QStringLiteral("3"));
    select(f, QStringLiteral("010201"));
    // A section closes the dataset, so the insert and save below must pass without a prompt. The
    // table keeps its four rows: 01, 0101, 0102 and 010201.
    EXPECT_FALSE(f.query().isOpen());
    const int shown = prompt.count();
    f.panel->navInsert();
    f.tbSaveClick();
    EXPECT_EQ(prompt.count(), shown);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_BM")), 4);

    // The look-up lists indent by the same level: four blanks per level.
    Dataset list(&db());
    TFormDM::OpenDeptList(list, false, false, QString());
    ASSERT_TRUE(list.locate(QStringLiteral("BM"), QStringLiteral("0102")));
    // Level 2 times four blanks gives 8; the head office at level 1 gets 4.
    EXPECT_EQ(list.asString(QStringLiteral("MC")), QString(8, QLatin1Char(' ')) + "二店");
    ASSERT_TRUE(list.locate(QStringLiteral("BM"), QStringLiteral("01")));
    EXPECT_EQ(list.asString(QStringLiteral("MC")), QString(4, QLatin1Char(' ')) + "总店");
}

// Two rows are pending, 0101 with a kind that is not allowed under a head office and 0102 with the
// proposed kind. The error in the first must keep both out of the table.
TEST_P(DepartmentFormTest, AKindOrCodeAgainstTheNestingStopsTheSaveAndWritesNothing) {
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
    TFormZL_BM f;
    f.FormCreate();
    select(f, QStringLiteral("01"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("分部"));
    f.query().setValue(QStringLiteral("LX"), QStringLiteral("总部"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("三店"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[部门类型]应该是[自营、加盟或科室]"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // The insert left the cursor on 0102, and the failed save moved it back to the row at fault.
    // The edits below rely on that, as they change the current row.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("0101"));

    // The code finding comes later in the walk, so it replaces the kind finding.
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("0201"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]的前2位必须是[01]！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_BM")), 1);

    f.query().setValue(QStringLiteral("BM"), QStringLiteral("0101"));
    f.query().setValue(QStringLiteral("LX"), QStringLiteral("自营"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_BM")), 3);
}

TEST(DepartmentRules, FindingsNameTheAllowedKinds) {
    using namespace DepartmentRules;
    // The root takes head offices, own stores and franchises; a head office takes stores and
    // sections; a store of either sort takes only sections. An empty finding means the kind is
    // allowed, and an empty kind gets its own message instead of the list.
    const struct {
        const char* parentKind;
        const char* kind;
        const char* finding;
    } cases[] = {
        {"*", "总部", ""},
        {"*", "加盟", ""},
        {"*", "科室", "当前行[部门类型]应该是[总部、自营或加盟]"},
        {"总部", "总部", "当前行[部门类型]应该是[自营、加盟或科室]"},
        {"总部", "科室", ""},
        {"自营", "自营", "当前行[部门类型]应该是[科室]"},
        {"加盟", "加盟", "当前行[部门类型]应该是[科室]"},
        {"加盟", "科室", ""},
        {"自营", "", "当前行[部门类型]还没有填呢！"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindFinding(QString::fromUtf8(c.parentKind), QString::fromUtf8(c.kind)),
                  QString::fromUtf8(c.finding))
            << c.parentKind << " / " << c.kind;
    // The length in the message follows the parent code: 0101 has four characters, and 0102
    // differs in the fourth.
    EXPECT_EQ(hierarchyCodeFinding(QStringLiteral("0101"), QStringLiteral("0102")),
              QStringLiteral("当前行[编码]的前4位必须是[0101]！"));
    EXPECT_EQ(hierarchyCodeFinding(QStringLiteral("01"), QString()),
              QStringLiteral("当前行[编码]还没有填呢！"));
    // "*" is the parent key of top-level departments, so it cannot also be a department's code.
    // Under that parent no prefix is required, and 07 passes.
    EXPECT_EQ(hierarchyCodeFinding(QStringLiteral("*"), QStringLiteral("*")),
              QStringLiteral("当前行[编码]不能为[*]！"));
    EXPECT_EQ(hierarchyCodeFinding(QStringLiteral("*"), QStringLiteral("07")), QString());
    EXPECT_EQ(defaultKind(QStringLiteral("*")), QStringLiteral("自营"));
    EXPECT_EQ(defaultKind(QStringLiteral("总部")), QStringLiteral("自营"));
    EXPECT_EQ(defaultKind(QStringLiteral("加盟")), QStringLiteral("科室"));
}

// Departments 01 to 04 are each blocked for a different reason, and 05 has no reference at all. Of
// the six rows only 05 may disappear.
TEST_P(DepartmentFormTest, ADepartmentInUseOrWithSubDepartmentsIsNeverDeleted) {
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
    department(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("自营"));
    department(QStringLiteral("02"), QStringLiteral("*"), QStringLiteral("自营"));
    department(QStringLiteral("03"), QStringLiteral("*"), QStringLiteral("自营"));
    department(QStringLiteral("04"), QStringLiteral("*"), QStringLiteral("自营"));
    department(QStringLiteral("05"), QStringLiteral("*"), QStringLiteral("自营"));
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG) values('0201','张伟','ZW','02','T')"));
    // QX_BM holds a quoted list in one text column, so the use of 03 has to be found inside the
    // text. The value is bound because it contains quotes itself. 01 is listed too, but its
    // sub-department decides the message.
    exec(QStringLiteral("insert into BM_QXZ(BM,MC,QY_FLAG,QX_BM) values('01','店员','T',?)"),
         {QStringLiteral("'01','03'")});
    exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM) values('04','P1')"));
    TFormZL_BM f;
    f.FormCreate();
    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"01", "请先删除该部门的下级部门！"},
        {"02", "该[部门]在[员工资料]中已使用，不能删除！"},
        {"03", "该[部门]在[权限组]中已使用，不能删除！"},
        {"04", "该[部门]在[库存动态表]中已使用，不能删除！"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QString::fromLatin1(c.code)));
        f.panel->navDelete();
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.refusal)) << c.code;
        // A refused delete must leave nothing pending, or the later save for 05 would carry it
        // out.
        EXPECT_FALSE(f.query().hasPendingChanges()) << c.code;
    }
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("05")));
    f.panel->navDelete();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_BM")), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_BM where BM='05'")), 0);
}

// Closing and changing the node ask different questions: No on closing keeps the window and its
// row, Yes on a node change saves before the new listing opens.
TEST_P(DepartmentFormTest, PendingRowsAreOfferedForSavingBeforeAnotherNodeAndOnClosing) {
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
    TFormZL_BM f;
    f.FormCreate();
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("二店"));

    prompt.answer(ID::NO);
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(f.query().pendingCount(), 1);

    prompt.answer(ID::YES);
    select(f, QStringLiteral("01"));
    // Two prompts came up during the selection, the question and then the save message, so the
    // question is the last but one.
    EXPECT_EQ(prompt.texts().at(prompt.count() - 2), QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select MC from BM_BM where BM='02'")), QStringLiteral("二店"));
    EXPECT_EQ(f.parentKey(), QStringLiteral("01"));

    // No drops the rows with the new listing.
    f.panel->navInsert();
    prompt.answer(ID::NO);
    select(f, QStringLiteral("*"));
    EXPECT_FALSE(f.query().hasPendingChanges());
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_BM")), 2);
    // No answer is queued here, since without pending rows closing has nothing to ask.
    EXPECT_TRUE(f.FormCloseQuery());
}

// The old levels 0, 1, 2 become 1, 2, 3. The second pass runs the same script on converted data; a
// plain increment would then give 2, 3, 4.
TEST_P(DepartmentFormTest, TheUpgradeCountsOldLevelsFromOneAndOnlyOnce) {
    exec(QStringLiteral("insert into BM_BM(BM,FL,CC) values('01','*',0)"));
    exec(QStringLiteral("insert into BM_BM(BM,FL,CC) values('0101','01',1)"));
    exec(QStringLiteral("insert into BM_BM(BM,FL,CC) values('010101','0101',2)"));
    for (int run = 0; run < 2; ++run) {
        DatabaseUpgrade upgrade(db(), nullptr);
        upgrade.runScript(DatabaseUpgrade::loadScript(db().dialect()));
        EXPECT_EQ(value(QStringLiteral("select CC from BM_BM where BM='01'")), QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("select CC from BM_BM where BM='0101'")),
                  QStringLiteral("2"));
        EXPECT_EQ(value(QStringLiteral("select CC from BM_BM where BM='010101'")),
                  QStringLiteral("3"));
    }
}

MASTERDATA_ENGINES(DepartmentFormTest);

} // namespace
