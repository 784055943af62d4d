/*
 * Drives the employee window against a real database and checks what it lists, what it fills in by
 * itself and what it refuses to save or delete. A test inserts employees directly, opens the
 * window on a department of the tree, edits the dataset or presses the buttons, and then compares
 * messages, rows and table. Login name and department rights are global settings that must be in
 * place before the window is created. Edits stay pending until the save, so a refused save leaves
 * the table as it was.
 */
#include "masterdata/ui/ZL_YGForm.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Two lowest departments, 0101 without staff and 0102 with one employee, let a test start from an
// empty or a filled list. The row counts in the tests include this employee.
class StaffFormTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("总部"));
        department(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("自营"));
        department(QStringLiteral("0102"), QStringLiteral("01"), QStringLiteral("自营"));
        employee(QStringLiteral("010201"), QStringLiteral("李娜"), QStringLiteral("LN"),
                 QStringLiteral("0102"));
    }
    // Bypasses the window, so neither its defaults nor its checks apply. It must run before the
    // window is opened for the row to be listed.
    void employee(const QString& code, const QString& name, const QString& login,
                  const QString& dept) {
        // The password and menu rights get recognizable values, so a test can show that a save
        // leaves them alone. The tripled quotes store 'ZL_YG' with its quotes.
        exec(QStringLiteral("insert into BM_YG(BM,MC,DLMC,BMBM,MM,QX_CD,QY_FLAG) "
                            "values(?,?,?,?,'hash','''ZL_YG''','T')"),
             {code, name, login, dept});
    }
    // Opens the window and selects the department of key (loading the tree down to it).
    void open(TFormZL_YG& f, const QString& key = {}) {
        // Creates the lists anew, so open can be called again on the same window to start over.
        f.FormCreate();
        if (key.isEmpty())
            return;
        // A click can load further nodes below the clicked one, so the tree is walked up to four
        // times until the key turns up.
        for (int depth = 0; depth < 4; ++depth)
            for (QTreeWidgetItemIterator it(f.panel->tv); *it; ++it) {
                const QString k = MasterEditorPanel::keyOf(*it);
                // Only the root and the nodes whose code begins the wanted one lie on the way. For
                // 0101 these are %, 01 and 0101.
                if (!key.startsWith(k) && k != QLatin1String("%"))
                    continue;
                // The node has to be current before the click handler is called, since the handler
                // receives no node.
                f.panel->tv->setCurrentItem(*it);
                f.tv_bmClick();
                if (k == key)
                    return;
            }
        // FAIL leaves only this function, which must return void for it; the calling test goes on.
        FAIL() << "no node " << key.toStdString();
    }
    // Reads from the current record, so its result depends on where the last insert, save or move
    // left the cursor.
    QString field(TFormZL_YG& f, const char* name) {
        return f.query().asString(QLatin1String(name));
    }
    // Lists the rows that the search filter lets through, not the whole dataset.
    QStringList listed(TFormZL_YG& f) {
        QStringList codes;
        for (int r = 0; r < f.query().recordCount(); ++r)
            codes << f.query().valueAt(r, QStringLiteral("BM")).toString();
        return codes;
    }
};

// A new code is the department code plus a two-digit number. The second insert gives 010102
// although 010101 is not saved yet, so pending rows count as well.
TEST_P(StaffFormTest, TheFirstEmployeesOfADepartmentFollowItsCode) {
    TFormZL_YG f;
    open(f, QStringLiteral("0101"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("员工资料"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("010101"));
    EXPECT_EQ(field(f, "BMBM"), QStringLiteral("0101"));
    EXPECT_EQ(field(f, "QY_FLAG"), QStringLiteral("T"));
    EXPECT_EQ(field(f, "PrintFormatDJ"), QStringLiteral("2"));
    EXPECT_EQ(field(f, "PrintFormatBB"), QStringLiteral("2"));
    EXPECT_EQ(field(f, "PrintFormatDJ_2"), QStringLiteral("T"));
    // Setting the name also sets the login name to the initials of its pronunciation.
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("张伟"));
    EXPECT_EQ(field(f, "DLMC"), QStringLiteral("ZW"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("010102"));

    // A typed login name gives way to a new name's initials.
    f.query().setValue(QStringLiteral("DLMC"), QStringLiteral("boss"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("王芳"));
    EXPECT_EQ(field(f, "DLMC"), QStringLiteral("WF"));
    // Ticking "自定义" of the bill formats sets one value and unticks "全局".
    const int own = f.panel->DBGrid1->indexOfField(QStringLiteral("PrintFormatDJ_1"));
    // Goes through the grid's model with the check state role, as a click in the cell would. Row 1
    // is the second new employee.
    f.panel->DBGrid1->model()->setData(f.panel->DBGrid1->model()->index(1, own), Qt::Checked,
                                       Qt::CheckStateRole);
    EXPECT_EQ(field(f, "PrintFormatDJ"), QStringLiteral("1"));
    EXPECT_EQ(field(f, "PrintFormatDJ_2"), QStringLiteral("F"));

    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select DLMC from BM_YG where BM='010102'")),
              QStringLiteral("WF"));
    EXPECT_EQ(value(QStringLiteral("select PrintFormatDJ from BM_YG where BM='010102'")),
              QStringLiteral("1"));
    // The first employee keeps the default, so the tick changed only its own row.
    EXPECT_EQ(value(QStringLiteral("select PrintFormatBB from BM_YG where BM='010101'")),
              QStringLiteral("2"));
}

TEST_P(StaffFormTest, EmployeesAreAddedOnlyUnderALowestDepartment) {
    TFormZL_YG f;
    open(f);
    // Without a chosen department the window lists the employees of all departments.
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("010201")});
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择具体的[部门]！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // 01 has departments below it, so it cannot take employees itself. The message names it by
    // code and name.
    open(f, QStringLiteral("01"));
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("请先在左侧窗口中选择[01.部门01]的最下一级类别！"));
    // The employee of 0102 is still listed under 01, and the refused insert has left no empty row
    // behind.
    EXPECT_EQ(f.query().recordCount(), 1);
    EXPECT_FALSE(f.query().hasPendingChanges());
}

TEST_P(StaffFormTest, TheSaveNamesAMissingCodeBeforeAMissingLoginAndWritesNothing) {
    TFormZL_YG f;
    open(f, QStringLiteral("0101"));
    f.panel->navInsert();
    // The login name is empty too, as no name was entered. The message names only the first gap,
    // and the next one appears after the code is filled.
    f.query().setValue(QStringLiteral("BM"), QString());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("010101"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[登录名称]还没有填呢！"));
    // Only the employee from the set-up is stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_YG")), 1);
}

TEST_P(StaffFormTest, TwoEmployeesNeverShareALoginName) {
    employee(QStringLiteral("010101"), QStringLiteral("张伟"), QStringLiteral("ZW"),
             QStringLiteral("0101"));
    TFormZL_YG f;
    open(f, QStringLiteral("0101"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("周文")); // ZW as well
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("当前行[登录名称]的值[ZW]已被员工[张伟(010101)]使用，"
                             "两个员工不能使用同一个登录名称！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // The cursor stands on the row with the clash, and the row stays pending so that it can be
    // corrected and saved again.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("010102"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_YG")), 2);
    EXPECT_EQ(f.query().pendingCount(), 1);

    // Another department's employee counts too; a swap within the batch is no clash.
    f.query().setValue(QStringLiteral("DLMC"), QStringLiteral("LN"));
    f.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("李娜(010201)")));
    f.query().setValue(QStringLiteral("DLMC"), QStringLiteral("ZWEN"));
    // The first row is the stored employee 010101, so one save now carries a changed row and a new
    // one.
    f.query().first();
    f.query().setValue(QStringLiteral("DLMC"), QStringLiteral("ZWEI"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select DLMC from BM_YG where BM='010101'")),
              QStringLiteral("ZWEI"));
    // What the window does not edit stays as it was.
    EXPECT_EQ(value(QStringLiteral("select MM from BM_YG where BM='010101'")),
              QStringLiteral("hash"));
    EXPECT_EQ(value(QStringLiteral("select QX_CD from BM_YG where BM='010101'")),
              QStringLiteral("'ZL_YG'"));
}

TEST_P(StaffFormTest, OnlyTheAdministratorChangesTheDrawerFloat) {
    const struct {
        const char* login;
        bool editable;
    } cases[] = {{"ZW", false}, {"ADMIN", true}, {"Admin", true}};
    // Upper and lower case make no difference for the administrator's name. The login is set
    // before each window is built.
    for (const auto& c : cases) {
        LoginName = QString::fromLatin1(c.login);
        TFormZL_YG f;
        open(f);
        DBGrid* grid = f.panel->DBGrid1;
        const int csje = grid->indexOfField(QStringLiteral("CSJE"));
        // The column is hidden for everyone, the administrator included; only the right to edit
        // differs.
        EXPECT_FALSE(grid->column(csje).visible);
        // The flags are turned into a bool because the masked value would not compare with one
        // directly.
        EXPECT_EQ(bool(grid->model()->flags(grid->model()->index(0, csje)) & Qt::ItemIsEditable),
                  c.editable)
            << c.login;
    }
}

TEST_P(StaffFormTest, AFingerprintIsWrittenWithTheSaveOfItsEmployee) {
    set->folder().setIni(QStringLiteral("Public"), QStringLiteral("Fingerprint"),
                         QStringLiteral("设备(1)"));
    const QString tpl = QStringLiteral("FP-TEMPLATE-0123456789");
    // Replaces the capture dialog by a function that returns a fixed template, so no device is
    // needed.
    FingerprintExchange::setDialogCapture([tpl] { return tpl; });
    TFormZL_YG f;
    open(f, QStringLiteral("0102"));
    f.tbFingerprintClick();
    // The template is held back until the save, even for an employee who is already stored.
    EXPECT_TRUE(value(QStringLiteral("select Fingerprint from BM_YG where BM='010201'")).isEmpty());
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("孙丽"));
    f.tbFingerprintClick();
    // Taking a fingerprint must not write the new employee early.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_YG")), 1);
    const int shown = prompt.count();
    f.tbSaveClick();
    // One save shows one message, although it stores an employee and two fingerprints.
    EXPECT_EQ(prompt.count(), shown + 1);
    EXPECT_EQ(value(QStringLiteral("select Fingerprint from BM_YG where BM='010201'")), tpl);
    EXPECT_EQ(value(QStringLiteral("select Fingerprint from BM_YG where BM='010202'")), tpl);
    // The replacement is shared by all windows, so it has to be removed before other tests run.
    FingerprintExchange::setDialogCapture({});
}

TEST_P(StaffFormTest, ARestrictedUserSeesOnlyTheirDepartmentsAndTheirStaff) {
    employee(QStringLiteral("010101"), QStringLiteral("张伟"), QStringLiteral("ZW"),
             QStringLiteral("0101"));
    LoginName = QStringLiteral("zw");
    // The rights are a list of quoted department codes.
    RightsDept = QStringLiteral("'0101'");
    {
        TFormZL_YG f;
        open(f);
        QTreeWidgetItem* root = f.panel->tv->topLevelItem(0);
        // 0101 hangs directly below the root because its parent 01 is not among the rights. The
        // count must be right before child(0) is used.
        ASSERT_EQ(root->childCount(), 1);
        EXPECT_EQ(MasterEditorPanel::keyOf(root->child(0)), QStringLiteral("0101"));
        EXPECT_EQ(listed(f), QStringList{QStringLiteral("010101")});
    }
    // Empty rights mean no department at all, not all of them.
    RightsDept.clear();
    TFormZL_YG f;
    open(f);
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(listed(f).isEmpty());
}

TEST_P(StaffFormTest, TheSearchHidesRowsButTheSaveChecksThemAll) {
    employee(QStringLiteral("010202"), QStringLiteral("赵磊"), QStringLiteral("ZL"),
             QStringLiteral("0102"));
    TFormZL_YG f;
    open(f, QStringLiteral("0102"));
    // The last row is 010202. It loses its login name and is posted before the search hides it.
    f.query().last();
    f.query().setValue(QStringLiteral("DLMC"), QString());
    f.query().post();
    // The search matches the name, then the code and then the login name, where ln also finds LN.
    f.Edit_Filter->setText(QStringLiteral("李"));
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("010201")});
    f.Edit_Filter->setText(QStringLiteral("0102"));
    EXPECT_EQ(listed(f).size(), 2);
    f.Edit_Filter->setText(QStringLiteral("ln"));
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("010201")});
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[登录名称]还没有填呢！"));
    // The refused save leaves the search as it was, although the faulty row is hidden by it.
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("010201")});
    EXPECT_EQ(value(QStringLiteral("select DLMC from BM_YG where BM='010202'")),
              QStringLiteral("ZL"));
}

// Each of the first two employees is used in a different table, one as the handler of a sales bill
// and one in the serial numbers. The third is used nowhere and can be deleted.
TEST_P(StaffFormTest, AnEmployeeOnDocumentsOrSerialsIsNeverDeleted) {
    employee(QStringLiteral("010202"), QStringLiteral("赵磊"), QStringLiteral("ZL"),
             QStringLiteral("0102"));
    employee(QStringLiteral("010203"), QStringLiteral("孙丽"), QStringLiteral("SL"),
             QStringLiteral("0102"));
    exec(QStringLiteral("insert into XSD_ZB(ID,JBRBM) values('X1','010201')"));
    exec(
        QStringLiteral("insert into GG_LSH(YGBM,DJLX,RQ,LSH) values('010202','XSD','20260101',3)"));
    TFormZL_YG f;
    open(f, QStringLiteral("0102"));
    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {{"010201", "该[员工]在[销售出库单]中已使用，不能删除！"},
                 {"010202", "该[员工]在[单据流水号]中已使用，不能删除！"}};
    for (const auto& c : cases) {
        // navDelete acts on the current row, so the test stops if the employee is not found.
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QString::fromLatin1(c.code)));
        f.panel->navDelete();
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.refusal));
    }
    // A refused deletion must not leave the row marked for the next save.
    EXPECT_FALSE(f.query().hasPendingChanges());
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("010203")));
    f.panel->navDelete();
    f.tbSaveClick();
    // Of the three employees only 010203 is gone, and only after the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_YG")), 2);
}

MASTERDATA_ENGINES(StaffFormTest);

} // namespace
