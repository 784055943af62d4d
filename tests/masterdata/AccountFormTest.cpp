/*
 * Runs the account chart form and the AccountRules functions beneath it, from the creation of the
 * class rows through inserting, saving, renaming and deleting to extraction from other tables.
 * FormCreate is called by hand after construction. Edits stay pending in f.query() until
 * tbSaveClick writes them to BM_KM, so the tests read the query for unsaved state and use SQL for
 * what was saved. Questions and messages go through prompt, where an answer is queued before the
 * click that needs it.
 */
#include "masterdata/AccountRules.h"
#include "masterdata/ui/ZL_KMForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/masterdata/AccountFixture.h"

#include <QAction>
#include <QTabBar>

namespace {

using AccountFormTest = AccountChartTest;
using AccountOpeningTest = MasterDataTest;
using namespace AccountRules;

// Reads the current record, so the caller must have placed the cursor with locate, select or an
// insert first.
QString field(TFormZL_KM& f, const char* name) {
    return f.query().asString(QLatin1String(name));
}

// The column is found by field name, so the check does not depend on column order; the field must
// exist in the grid.
bool columnShown(TFormZL_KM& f, const char* field) {
    DBGrid* grid = f.panel->DBGrid1;
    return grid->column(grid->indexOfField(QLatin1String(field))).visible;
}

TEST_P(AccountOpeningTest, AnEmptyChartGetsItsFiveClassRowsOnceInOneGo) {
    // The second pass opens the form on a table that already has the five rows and must add none.
    for (int run = 0; run < 2; ++run) {
        TFormZL_KM f;
        f.FormCreate();
        EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM")), 5) << run;
    }
    EXPECT_EQ(value(QStringLiteral("select MC from BM_KM where ID='3'")),
              QStringLiteral("<<权益类>>"));
    // A class row is its own path and has no level: CC is null, whereas a first-level account has
    // CC 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM where FL='*' and QY_FLAG='T' "
                                   "and CC is null and BM=ID")),
              5);
    EXPECT_EQ(value(QStringLiteral("select FX from BM_KM where ID='4'")), QStringLiteral("借"));
    EXPECT_EQ(value(QStringLiteral("select FX from BM_KM where ID='5'")), QStringLiteral("贷"));

    // A missing class is added alone.
    exec(QStringLiteral("delete from BM_KM where ID='2'"));
    // The result is the number of rows added: 1 for the missing class 2, then 0 when nothing is
    // missing.
    EXPECT_EQ(ensureClassRows(db()), 1);
    EXPECT_EQ(ensureClassRows(db()), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM")), 5);
}

TEST_P(AccountFormTest, NewAccountsTakeTheirCodePathAndFullNameFromTheSelectedAccount) {
    TFormZL_KM f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("会计科目"));
    EXPECT_EQ(f.chart->TabControl1->tabText(2), QStringLiteral("&3.权益类"));
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->text(0), QStringLiteral("全部(资产类)"));
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->child(0)->text(0), QStringLiteral("1001.现金"));
    // The class root lists first-level accounts only; 100101 and 10010101 lie deeper and do not
    // appear.
    EXPECT_EQ(listedCodes(f.query()), (QStringList{"1001", "1131"}));
    EXPECT_TRUE(columnShown(f, "LX"));

    // Under cash: the next sub-account after 100101, path and full name from cash.
    select(f.panel, f.chart, QStringLiteral("1001"));
    // The visible columns depend on the selected level: LX shows at the class root but not under
    // an account.
    EXPECT_FALSE(columnShown(f, "LX"));
    EXPECT_TRUE(columnShown(f, "FZ_DW"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("100102"));
    // FL holds the path of the parent, here 1001, and the direction is taken over from the parent
    // as well.
    EXPECT_EQ(field(f, "FL"), QStringLiteral("1001"));
    EXPECT_EQ(field(f, "FX"), QStringLiteral("借"));
    EXPECT_EQ(field(f, "FZ_DW"), QStringLiteral("F"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("备用金"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select ID from BM_KM where BM='100102'")),
              QStringLiteral("1001,100102"));
    EXPECT_EQ(value(QStringLiteral("select QC from BM_KM where BM='100102'")),
              QStringLiteral("现金 - 备用金"));
    // CC is the number of commas in the path: 1001,100102 has one.
    EXPECT_EQ(value(QStringLiteral("select CC from BM_KM where BM='100102'")), QStringLiteral("1"));
    // The saved account shows in the tree at once.
    select(f.panel, f.chart, QStringLiteral("1001,100102"));
    // Under a second-level account the partner and enabled columns go away too, while the staff
    // flag stays.
    EXPECT_FALSE(columnShown(f, "FZ_DW"));
    EXPECT_FALSE(columnShown(f, "QY_FLAG"));
    EXPECT_TRUE(columnShown(f, "FZ_YG"));

    // The first account of an empty class is the class number and "001"; a third level is
    // the last one.
    f.chart->TabControl1->setCurrentIndex(3);
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->text(0), QStringLiteral("全部(成本类)"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("4001"));
    // Drops the unsaved row first; otherwise changing the tab could raise the question about
    // unsaved data.
    f.query().cancelUpdates();
    f.chart->TabControl1->setCurrentIndex(0);
    select(f.panel, f.chart, QStringLiteral("1001,100101,10010101"));
    // Comparing counts shows that the refusal is a new message and the only one, not one left over
    // from an earlier step.
    const int shown = prompt.count();
    f.panel->navInsert();
    EXPECT_EQ(prompt.count(), shown + 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("科目编码不能超过三级！"));
    // The refused insert leaves no row behind, and a third-level account has no sub-accounts to
    // list.
    EXPECT_TRUE(f.query().isEmpty());
}

TEST_P(AccountFormTest, TheSaveWalkRefusesCodesAndDirectionsByTheRules) {
    TFormZL_KM f;
    f.FormCreate();
    f.chart->TabControl1->setCurrentIndex(1);
    f.panel->navInsert();
    EXPECT_EQ(field(f, "FX"), QStringLiteral("贷"));
    // The name is filled in so that the findings below can come only from the code or the
    // direction.
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("短期借款"));
    const struct {
        const char* code;
        const char* fx;
        const char* finding;
    } cases[] = {
        {"23", "贷", "当前行[编码]不能为[23]！"},         {"2", "贷", "当前行[编码]不能为[2]！"},
        {"3001", "贷", "当前行[编码]的前1位必须是[2]！"}, {"", "贷", "当前行[编码]还没有填呢！"},
        {"2001", "", "当前行[余额方向]还没有填呢！"},
    };
    // The same unsaved row is refused five times with new values. Each refusal writes nothing, so
    // 2121 stays the one account in class 2.
    for (const auto& c : cases) {
        f.query().setValue(QStringLiteral("BM"), QString::fromLatin1(c.code));
        f.query().setValue(QStringLiteral("FX"), QString::fromUtf8(c.fx));
        f.tbSaveClick();
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.finding)) << c.code;
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM where FL='2'")), 1) << c.code;
    }
    // A refused save keeps the row and its name; correcting the two fields is enough for it to go
    // through.
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("2001"));
    f.query().setValue(QStringLiteral("FX"), QStringLiteral("贷"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select ID from BM_KM where BM='2001'")),
              QStringLiteral("2001"));
    EXPECT_EQ(value(QStringLiteral("select QC from BM_KM where BM='2001'")),
              QStringLiteral("短期借款"));
}

TEST(AccountRules, CodeFindingsAndAuxiliaryKinds) {
    // A class root has level 0 and no full name; an account directly below it has level 1.
    const Parent root{QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("借"), 0};
    const Parent cash{QStringLiteral("1001"), QStringLiteral("1001"), QStringLiteral("现金"),
                      QStringLiteral("借"), 1};
    // Two rules meet here: a code may not be a run of class numbers, such as 1 or 12345, and must
    // start with the parent's code. 345 breaks both and reports the prefix, since that check comes
    // later. 13 skips 2, so it is no run and passes under class 1.
    const struct {
        const Parent& parent;
        const char* code;
        const char* finding;
    } cases[] = {
        {root, "1", "当前行[编码]不能为[1]！"},
        {root, "12345", "当前行[编码]不能为[12345]！"},
        {root, "345", "当前行[编码]的前1位必须是[1]！"}, // the later finding wins
        {root, "1001", ""},
        {root, "13", ""}, // not a run of class numbers
        {cash, "1002", "当前行[编码]的前4位必须是[1001]！"},
        {cash, "100101", ""},
        {cash, "", "当前行[编码]还没有填呢！"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeFinding(c.parent, QString::fromLatin1(c.code)), QString::fromUtf8(c.finding))
            << c.code;
    // The class number is not part of a path: 1001 under class 1 stays 1001, while 100101 under
    // cash becomes 1001,100101. The full name leaves out the class in the same way.
    EXPECT_EQ(pathUnder(root, QStringLiteral("1001")), QStringLiteral("1001"));
    EXPECT_EQ(pathUnder(cash, QStringLiteral("100101")), QStringLiteral("1001,100101"));
    EXPECT_EQ(fullNameUnder(cash, QStringLiteral("零用金")), QStringLiteral("现金 - 零用金"));
    const QString t = QStringLiteral("T"), f = QStringLiteral("F");
    // The flags are passed in the order partner, department, staff, and the last one set decides:
    // T, T, F gives BM.
    EXPECT_EQ(auxKind(f, f, f), QString());
    EXPECT_EQ(auxKind(t, f, f), QStringLiteral("DW"));
    EXPECT_EQ(auxKind(t, t, f), QStringLiteral("BM"));
    EXPECT_EQ(auxKind(t, t, t), QStringLiteral("YG"));
}

TEST_P(AccountFormTest, OneAuxiliaryFlagAtATime) {
    TFormZL_KM f;
    f.FormCreate();
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("1131")));
    EXPECT_EQ(field(f, "FZ_DW"), QStringLiteral("T"));
    // Setting one flag clears the other two in the dataset at once, before any save.
    f.query().setValue(QStringLiteral("FZ_BM"), QStringLiteral("T"));
    EXPECT_EQ(field(f, "FZ_DW"), QStringLiteral("F"));
    EXPECT_EQ(field(f, "FZ_YG"), QStringLiteral("F"));
    f.query().setValue(QStringLiteral("FZ_YG"), QStringLiteral("T"));
    EXPECT_EQ(field(f, "FZ_BM"), QStringLiteral("F"));
    // Clearing a flag restores nothing: the partner flag cleared earlier stays F, so an account
    // may have no kind at all.
    f.query().setValue(QStringLiteral("FZ_YG"), QStringLiteral("F"));
    EXPECT_EQ(field(f, "FZ_DW"), QStringLiteral("F"));
    f.query().setValue(QStringLiteral("FZ_BM"), QStringLiteral("T"));
    f.tbSaveClick();
    // The three flags are joined in the order partner, department, staff, so FTF means department
    // alone.
    EXPECT_EQ(value(QStringLiteral("select FZ_DW||FZ_BM||FZ_YG from BM_KM where BM='1131'")),
              QStringLiteral("FTF"));
}

TEST_P(AccountFormTest, RecodingOrRenamingAnAccountCarriesItsPathAndNameDownEveryLevel) {
    TFormZL_KM f;
    f.FormCreate();
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("1001")));
    // The code and the name change in one save, so the sub-accounts need a new path and a new full
    // name together.
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("1009"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("库存现金"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // Sub-accounts keep their own codes: 100101 stays although its parent is now 1009. What
    // changes is the first part of ID and FL and the start of QC, at both lower levels.
    const struct {
        const char* code;
        const char* id;
        const char* fl;
        const char* qc;
    } expected[] = {
        {"1009", "1009", "1", "库存现金"},
        {"100101", "1009,100101", "1009", "库存现金 - 零用金"},
        {"10010101", "1009,100101,10010101", "1009,100101", "库存现金 - 零用金 - 前台"},
    };
    // Looking rows up by BM works here because the sub-accounts' codes did not change.
    for (const auto& e : expected) {
        const QVariantList code{QString::fromLatin1(e.code)};
        EXPECT_EQ(value(QStringLiteral("select ID from BM_KM where BM=?"), code), e.id);
        EXPECT_EQ(value(QStringLiteral("select FL from BM_KM where BM=?"), code), e.fl);
        EXPECT_EQ(value(QStringLiteral("select QC from BM_KM where BM=?"), code),
                  QString::fromUtf8(e.qc));
    }
    // A second rename in the same listing starts from what the first one saved.
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("1009")));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("现金"));
    f.tbSaveClick();
    EXPECT_EQ(value(QStringLiteral("select QC from BM_KM where BM='10010101'")),
              QStringLiteral("现金 - 零用金 - 前台"));
    // The tree follows: the renamed account keeps its sub-accounts.
    select(f.panel, f.chart, QStringLiteral("1009,100101"));
    // Listing the till under the new path shows that its FL was rewritten, as the rows of a node
    // are those whose parent path matches.
    EXPECT_EQ(listedCodes(f.query()), QStringList{QStringLiteral("10010101")});
}

TEST_P(AccountFormTest, AnAccountInUseIsNotDeletedAndTheRefusalNamesTheUse) {
    account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("1"));
    account(QStringLiteral("1003"), QStringLiteral("其他货币资金"), QStringLiteral("1"));
    account(QStringLiteral("1004"), QStringLiteral("备用"), QStringLiteral("1"));
    account(QStringLiteral("1005"), QStringLiteral("闲置"), QStringLiteral("1"));
    // Accounts 1002, 1003 and 1004 are each used in one table and 1131 by a role, so each refusal
    // can name one place. 1005 is used nowhere and serves as the account that can be deleted.
    exec(QStringLiteral("insert into QCKMD_MX(ID,KMID,KMBM) values('QC1','1002','1002')"));
    exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,KMBM) values('1','现金',0,'1003')"));
    exec(QStringLiteral("insert into XSD_JS(ID,XH,BM,KMBM) values('X1',1,'1','1004')"));
    exec(QStringLiteral("update GG_KM set KMBM='1131' where KMMC='应收账款'"));
    // The demo chart's cash and bank roles would refuse 1001 and 1002 before their own uses.
    exec(QStringLiteral("update GG_KM set KMBM='' where KMMC in ('现金','银行存款')"));
    TFormZL_KM f;
    f.FormCreate();
    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"1001", "请先删除当前科目所属的子科目(明细科目)！"},
        {"1002", "当前科目在[期初科目余额单]中已使用，不能删除！"},
        {"1003", "当前科目在[结算方式]中已使用，不能删除！"},
        {"1004", "当前科目在[销售出库单结算]中已使用，不能删除！"},
        {"1131", "当前科目在[会计科目设置]中已使用，不能删除！"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QString::fromLatin1(c.code)));
        // A refused delete must not mark the row, or the next save would still remove it.
        f.panel->navDelete();
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.refusal)) << c.code;
        EXPECT_FALSE(f.query().hasPendingChanges()) << c.code;
    }

    // Clearing stops at the first account in use and deletes nothing.
    prompt.answer(ID::YES);
    f.chart->TQ_QKClick();
    // The question is the message before last and the refusal the last. The refusal is that of
    // 1001, the only listed account with sub-accounts.
    EXPECT_EQ(prompt.texts().at(prompt.count() - 2), QStringLiteral("您确信要清空科目吗?"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    EXPECT_FALSE(f.query().hasPendingChanges());

    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("1005")));
    // The delete is only pending until the save, so the row is counted in the table after
    // tbSaveClick.
    f.panel->navDelete();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM where BM='1005'")), 0);

    // Under petty cash nothing is in use: clearing deletes the listed rows with the next save.
    select(f.panel, f.chart, QStringLiteral("1001,100101"));
    prompt.answer(ID::YES);
    // The list under 100101 holds just the till, which has no sub-accounts and no use, so it is
    // emptied.
    f.chart->TQ_QKClick();
    EXPECT_TRUE(f.query().isEmpty());
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM where BM='10010101'")), 0);
}

TEST_P(AccountFormTest, ExtractionAddsEachEnabledPartnerOnceAndStopsAtTheThirdLevel) {
    // The second argument below is the partner's name and the third its kind: customers are taken
    // from kinds 2 and 3, suppliers from kind 1. K03 is disabled and must not turn up in any list.
    partner(QStringLiteral("G01"), QStringLiteral("华美镜架"), 1);
    partner(QStringLiteral("K01"), QStringLiteral("张三"), 2);
    partner(QStringLiteral("K02"), QStringLiteral("李四"), 3);
    partner(QStringLiteral("K03"), QStringLiteral("王五"), 4, QStringLiteral("F"));
    TFormZL_KM f;
    f.FormCreate();
    select(f.panel, f.chart, QStringLiteral("1131"));

    prompt.answer(ID::NO);
    f.chart->TQ_KHClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要提取客户吗?"));
    // DEFBUTTON2 makes No the default, so pressing Enter by accident extracts nothing.
    EXPECT_EQ(prompt.last().flags, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2);
    EXPECT_TRUE(f.query().isEmpty());

    // The second pass runs over rows that are still unsaved, so the check for existing codes must
    // see pending rows and not just the table.
    for (int run = 0; run < 2; ++run) {
        prompt.answer(ID::YES);
        f.chart->TQ_KHClick();
        // A new code is the parent's code followed by the partner's: 1131 and K01 give 1131K01.
        EXPECT_EQ(listedCodes(f.query()), (QStringList{"1131K01", "1131K02"})) << run;
    }
    // After the extraction the cursor stands on the first row, so these fields belong to 1131K01.
    EXPECT_EQ(field(f, "MC"), QStringLiteral("张三"));
    EXPECT_EQ(field(f, "FL"), QStringLiteral("1131"));
    EXPECT_EQ(field(f, "FX"), QStringLiteral("借"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select QC from BM_KM where BM='1131K02'")),
              QStringLiteral("应收账款 - 李四"));
    // Once saved, a third extraction still adds nobody; a code in other letter case counts.
    exec(QStringLiteral("update BM_WLDW set BM='k01' where BM='K01'"));
    prompt.answer(ID::YES);
    f.chart->TQ_KHClick();
    // The partner now gives 1131k01, which must count as the saved 1131K01; a comparison by exact
    // case would add a second account.
    EXPECT_FALSE(f.query().hasPendingChanges());
    prompt.answer(ID::YES);
    f.chart->TQ_GHSClick();
    // The supplier is added behind the customers already listed, and they are left as they are.
    EXPECT_EQ(listedCodes(f.query()), (QStringList{"1131K01", "1131K02", "1131G01"}));

    // The till is on the third level, so extraction is refused even after YES.
    select(f.panel, f.chart, QStringLiteral("1001,100101,10010101"));
    prompt.answer(ID::YES);
    f.chart->TQ_KHClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("科目编码不能超过三级！"));
    EXPECT_TRUE(f.query().isEmpty());
}

TEST_P(AccountFormTest, AnExtractedAccountThatWouldNotFitIsRefusedAndNothingIsAdded) {
    partner(QStringLiteral("K01"), QStringLiteral("张三"), 2);
    partner(QStringLiteral("K00000000000002"), QStringLiteral("李四"), 2);
    // With a second-level parent, six characters come before each partner's code, which is what
    // makes the long one too long.
    account(QStringLiteral("113101"), QStringLiteral("门店客户"), QStringLiteral("1131"));
    TFormZL_KM f;
    f.FormCreate();
    select(f.panel, f.chart, QStringLiteral("1131,113101"));
    prompt.answer(ID::YES);
    f.chart->TQ_KHClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("[编码]的值[113101K00000000000002]超出允许范围！"));
    // K01 would fit by itself, but one code that does not fit stops the whole extraction, so no
    // partial list is left.
    EXPECT_TRUE(f.query().isEmpty());

    // A path too long for its column even where the code fits.
    exec(QStringLiteral("delete from BM_WLDW where BM='K00000000000002'"));
    // This code is two characters shorter and fits, but the path puts the 12 characters of
    // 1131,113101, in front of the account's code.
    partner(QStringLiteral("K000000000002"), QStringLiteral("李四"), 2);
    prompt.answer(ID::YES);
    f.chart->TQ_KHClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("[科目路径]的值[1131,113101,113101K000000000002]超出允许范围！"));
    EXPECT_TRUE(f.query().isEmpty());
}

TEST_P(AccountFormTest, DepartmentsStaffAndStoresAreExtractedFromTheirTables) {
    // Three nested departments: the second argument is the parent's code, with * at the top, and
    // the third the kind that the store extraction goes by.
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
    department(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("自营"));
    department(QStringLiteral("010101"), QStringLiteral("0101"), QStringLiteral("科室"));
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG) values('0101001','张伟','ZW','0101','T')"));
    TFormZL_KM f;
    f.FormCreate();
    EXPECT_EQ(f.chart->TQ_CK->text(), QStringLiteral("提取部门(&B)"));
    // Under cash, department 0101 would repeat the code of the till under petty cash.
    select(f.panel, f.chart, QStringLiteral("1001"));
    prompt.answer(ID::YES);
    f.chart->TQ_CKClick();
    // Department 01 gives 100101, which is already in this list and draws no refusal. Department
    // 0101 gives 10010101, which exists under another parent, so it cannot be added here and the
    // extraction stops.
    EXPECT_EQ(prompt.last().text, QStringLiteral("科目编码[10010101]已存在！"));
    EXPECT_FALSE(f.query().hasPendingChanges());

    f.chart->TabControl1->setCurrentIndex(1);
    select(f.panel, f.chart, QStringLiteral("2121"));
    prompt.answer(ID::YES);
    f.chart->TQ_CKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要提取部门吗?"));
    // The department tree is flattened: 01, 0101 and 010101 all become direct sub-accounts of
    // 2121, with their full codes appended.
    EXPECT_EQ(listedCodes(f.query()), (QStringList{"212101", "21210101", "2121010101"}));
    EXPECT_EQ(field(f, "FX"), QStringLiteral("贷"));
    // Takes back the unsaved departments so that the next list holds only what the staff
    // extraction adds.
    f.query().cancelUpdates();
    prompt.answer(ID::YES);
    f.chart->TQ_YGClick();
    // The account code is 2121 followed by the staff code 0101001; the department's code is not
    // added separately.
    EXPECT_EQ(listedCodes(f.query()), QStringList{QStringLiteral("21210101001")});

    // The pick-list's warehouse command takes the stores, never a section.
    QList<NewAccount> planned;
    const Parent payables{QStringLiteral("2121"), QStringLiteral("2121"),
                          QStringLiteral("应付账款"), QStringLiteral("贷"), 1};
    // Called without a form: an empty result means no objection, and the accounts to add are
    // returned in planned.
    EXPECT_EQ(planExtraction(db(), Source::Stores, payables, {}, &planned), QString());
    QStringList codes;
    for (const NewAccount& a : planned)
        codes << a.code;
    // Department 010101 has the kind 科室 and is left out, while 01 and 0101 are taken.
    EXPECT_EQ(codes, (QStringList{"212101", "21210101"}));
    EXPECT_EQ(sourceWord(Source::Stores), QStringLiteral("仓库或库房"));
}

// The two suites need separate instantiations, as one starts from an empty chart and the other
// from the fixture's accounts. The plain TEST of the code rules needs none.
MASTERDATA_ENGINES(AccountOpeningTest);
MASTERDATA_ENGINES(AccountFormTest);

} // namespace
