/*
 * Tests the static TFormDM helpers behind period choices, SQL conditions, file copying and look-up
 * lists, the last against a real database on two engines. The helpers take part of their input
 * from globals (ServerDate, UserDept, LoginName, RightsDept, LimitStaffToDept), so a test sets
 * these before the call whose result depends on them. The LookupLists fixture seeds departments
 * and employees, and its tests open lists over those rows through a Dataset and compare whole
 * columns. Expected values therefore depend on the seeded rows, and changing a row there changes
 * several tests.
 */
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFile>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Periods, ChoicesInTheirOrder) {
    // The texts double as keys: ApplyPeriod is called with these same strings, so a renamed entry
    // has to change in both places. The first entry makes no choice, and each of the others has at
    // least one case in the next test.
    EXPECT_EQ(TFormDM::PeriodChoices().join(QLatin1Char(',')),
              QStringLiteral("时段选择,今天,昨天,前天,本周,上周,本月,上月,上旬,中旬,下旬,近七天,"
                             "近一个月,今年,去年"));
}

// Weeks run Monday to Sunday, and current periods stop at the server date while finished ones run
// to their last day. The ten-day parts of the month are full ranges even when they lie ahead: 下旬
// on 2026-12-20 gives 21 to 31 December. 近七天 goes back seven days, so 3 March gives 24 February
// and eight dates counting both ends. 近一个月 goes back 30 days, to 1 February, not to the same day
// of the previous month.
TEST(Periods, ApplyPeriodRelativeToTheServerDate) {
    struct Case {
        QDate serverDate;
        const char* period;
        QDate from, to;
    } cases[] = {
        // 2026-12-20 is a Sunday.
        {QDate(2026, 12, 20), "上周", QDate(2026, 12, 7), QDate(2026, 12, 13)},
        {QDate(2026, 12, 20), "本周", QDate(2026, 12, 14), QDate(2026, 12, 20)},
        {QDate(2026, 12, 21), "本周", QDate(2026, 12, 21), QDate(2026, 12, 21)},
        {QDate(2026, 12, 21), "上周", QDate(2026, 12, 14), QDate(2026, 12, 20)},
        {QDate(2026, 12, 20), "下旬", QDate(2026, 12, 21), QDate(2026, 12, 31)},
        {QDate(2028, 2, 3), "下旬", QDate(2028, 2, 21), QDate(2028, 2, 29)},
        {QDate(2027, 1, 15), "上月", QDate(2026, 12, 1), QDate(2026, 12, 31)},
        {QDate(2027, 3, 31), "上月", QDate(2027, 2, 1), QDate(2027, 2, 28)},
        {QDate(2026, 12, 1), "本月", QDate(2026, 12, 1), QDate(2026, 12, 1)},
        {QDate(2026, 12, 1), "今天", QDate(2026, 12, 1), QDate(2026, 12, 1)},
        {QDate(2026, 12, 1), "昨天", QDate(2026, 11, 30), QDate(2026, 11, 30)},
        {QDate(2026, 12, 1), "前天", QDate(2026, 11, 29), QDate(2026, 11, 29)},
        {QDate(2026, 12, 25), "上旬", QDate(2026, 12, 1), QDate(2026, 12, 10)},
        {QDate(2026, 12, 25), "中旬", QDate(2026, 12, 11), QDate(2026, 12, 20)},
        {QDate(2026, 3, 3), "近七天", QDate(2026, 2, 24), QDate(2026, 3, 3)},
        {QDate(2026, 3, 3), "近一个月", QDate(2026, 2, 1), QDate(2026, 3, 3)},
        {QDate(2026, 3, 3), "今年", QDate(2026, 1, 1), QDate(2026, 3, 3)},
        {QDate(2026, 3, 3), "去年", QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const Case& c : cases) {
        // ApplyPeriod takes today from this global and not from the clock, which keeps the
        // expected ranges fixed.
        ServerDate = c.serverDate;
        // Start values that no case expects, so a period that leaves a date untouched fails the
        // comparison.
        QDate from(2000, 1, 1), to(2000, 1, 2);
        TFormDM::ApplyPeriod(QString::fromUtf8(c.period), from, to);
        EXPECT_EQ(from, c.from) << c.period << " " << c.serverDate.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.period << " " << c.serverDate.toString().toStdString();
    }
    // "时段选择" and unknown texts leave both dates.
    for (const QString& p : {QStringLiteral("时段选择"), QStringLiteral("明天")}) {
        QDate from(2000, 1, 1), to(2000, 1, 2);
        TFormDM::ApplyPeriod(p, from, to);
        EXPECT_EQ(from, QDate(2000, 1, 1));
        EXPECT_EQ(to, QDate(2000, 1, 2));
    }
    // The global outlives the test, so it goes back to a null date for whatever runs next in the
    // process.
    ServerDate = QDate();
}

// The result starts with a space so that it can be appended directly to a select. Blank input
// yields an empty string, which leaves the statement without a where clause. The leading AND is
// matched in any case and after leading blanks, and the blank behind it survives, hence the two
// spaces after where. An "and" further in stays: "x=1 and y=2" keeps both conditions.
TEST(Lookups, MakeWhereDropsOnlyTheLeadingAnd) {
    EXPECT_EQ(TFormDM::MakeWhere(QString()), QString());
    EXPECT_EQ(TFormDM::MakeWhere(QStringLiteral("   ")), QString());
    EXPECT_EQ(TFormDM::MakeWhere(QStringLiteral("AND BM='1' and MC like 'a%'")),
              QStringLiteral(" where  BM='1' and MC like 'a%'"));
    EXPECT_EQ(TFormDM::MakeWhere(QStringLiteral("  aNd x=1")), QStringLiteral(" where  x=1"));
    EXPECT_EQ(TFormDM::MakeWhere(QStringLiteral("x=1 and y=2")),
              QStringLiteral(" where x=1 and y=2"));
}

// The return value tells whether a copy was made: true for a new target, false when the target
// exists. Failure is reported by an exception instead, both for a missing source and for a target
// folder that does not exist.
TEST(Lookups, CopyFileIfMissing) {
    TestFolder folder;
    const QString source = folder.file(QStringLiteral("a.dat"));
    const QString target = folder.file(QStringLiteral("b.dat"));
    QFile s(source);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(QByteArray(200000, 'x'));
    s.close();
    EXPECT_TRUE(TFormDM::CopyFileIfMissing(source, target));
    EXPECT_EQ(QFileInfo(target).size(), 200000);
    // Opening with WriteOnly truncates the copy, so the target now holds 4 bytes. The size check
    // after the second call would show 200000 if the existing file had been overwritten.
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("kept");
    t.close();
    EXPECT_FALSE(TFormDM::CopyFileIfMissing(source, target));
    EXPECT_EQ(QFileInfo(target).size(), 4);
    EXPECT_THROW(TFormDM::CopyFileIfMissing(folder.file(QStringLiteral("none.dat")),
                                            folder.file(QStringLiteral("c.dat"))),
                 std::runtime_error);
    EXPECT_THROW(
        TFormDM::CopyFileIfMissing(source, folder.file(QStringLiteral("no/such/dir/c.dat"))),
        std::runtime_error);
}

// Runs each test once per engine, with the engine as the test parameter. GoogleTest builds a new
// fixture object for each run, so SetUp seeds the rows again every time.
class LookupLists : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // The Postgres requirement comes first, before an account set is created for that engine.
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        Connection& db = set->db();
        // The tables are created only when the account set lacks them. The inserts below use fixed
        // primary keys, so an existing table must not already hold these codes.
        if (!db.tableExists(QStringLiteral("BM_BM")))
            db.exec(QStringLiteral("create table BM_BM(BM varchar(20) not null primary key, "
                                   "MC varchar(40), CC integer, FL varchar(20), LX varchar(10), "
                                   "XZ varchar(10), QY_FLAG varchar(1))"));
        if (!db.tableExists(QStringLiteral("BM_YG")))
            db.exec(QStringLiteral("create table BM_YG(BM varchar(20) not null primary key, "
                                   "MC varchar(40), BMBM varchar(20), QY_FLAG varchar(1))"));
        // Columns are BM, MC, CC, FL and LX. FL holds the code of the parent row, or * at the top,
        // and CC is the depth that drives the indentation. Row 03 is inserted with QY_FLAG F, the
        // others with T.
        const char* depts[][5] = {{"01", "总部", "1", "*", "总部"},
                                  {"0101", "一店", "2", "01", "自营"},
                                  {"010101", "验光室", "3", "0101", "科室"},
                                  {"02", "加盟店", "1", "*", "加盟"},
                                  {"03", "停用店", "1", "*", "自营"}};
        for (const auto& d : depts)
            db.exec(QStringLiteral(
                        "insert into BM_BM(BM,MC,CC,FL,LX,XZ,QY_FLAG) values(?,?,?,?,?,?,?)"),
                    {QLatin1String(d[0]), QString::fromUtf8(d[1]),
                     QString::fromLatin1(d[2]).toInt(), QLatin1String(d[3]),
                     QString::fromUtf8(d[4]), QString(),
                     QLatin1String(QByteArray(d[0]) == "03" ? "F" : "T")});
        // Columns are BM, MC, BMBM (a department code from BM_BM) and QY_FLAG. a04 is the row with
        // F: the employee lists must omit it, while RowExists still finds it.
        const char* staff[][4] = {{"a01", "张三", "01", "T"},
                                  {"a02", "李四", "0101", "T"},
                                  {"a03", "王五", "02", "T"},
                                  {"a04", "赵六", "0101", "F"}};
        for (const auto& s : staff)
            db.exec(QStringLiteral("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values(?,?,?,?)"),
                    {QLatin1String(s[0]), QString::fromUtf8(s[1]), QLatin1String(s[2]),
                     QLatin1String(s[3])});
    }

    // Reads one field from every row and then returns to the first row, so an asString call right
    // after it reads the first entry. An empty dataset gives an empty list.
    static QStringList column(Dataset& q, const char* field) {
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.asString(QLatin1String(field));
        q.first();
        return values;
    }

    // Datasets in the tests are locals that point into this connection. They are destroyed when
    // the test body ends, before this member is.
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(LookupLists, DepartmentListIndentsLimitsAndOffersAll) {
    Dataset q(&set->db());
    // With no department chosen, OpenDeptList fills UserDept with the first code of the list, here
    // 01.
    UserDept.clear();
    TFormDM::OpenDeptList(q, false, true, QString());
    EXPECT_EQ(column(q, "BM"), (QStringList{"01", "0101", "010101", "02"}));
    // MC is indented by four spaces per level of CC, so 010101 with CC 3 gets twelve. MZ carries
    // the same name without the indent.
    EXPECT_EQ(column(q, "MC"),
              (QStringList{QStringLiteral("    总部"), QStringLiteral("        一店"),
                           QStringLiteral("            验光室"), QStringLiteral("    加盟店")}));
    EXPECT_EQ(column(q, "MZ").first(), QStringLiteral("总部"));
    EXPECT_EQ(UserDept, QStringLiteral("01"));

    // The first flag drops 010101, the one row with LX 科室 and CC 3. "ALL" puts a row with code %
    // in front, and its name is not indented.
    TFormDM::OpenDeptList(q, true, true, QStringLiteral("ALL"));
    EXPECT_EQ(column(q, "BM"), (QStringList{"%", "01", "0101", "02"}));
    EXPECT_EQ(q.asString(QStringLiteral("MC")), QStringLiteral("全部"));
    EXPECT_EQ(q.asString(QStringLiteral("MZ")), QStringLiteral("全部"));
    // The list is a look-up copy: the tables keep their names.
    EXPECT_EQ(set->db().scalar(QStringLiteral("select MC from BM_BM where BM='01'")).toString(),
              QStringLiteral("总部"));

    // An operator limited to some departments, and one without any.
    LoginName = QStringLiteral("zhang");
    // The codes are stored already quoted and separated by commas. Row 010101 is not listed here,
    // and having its parent 0101 in the list does not bring it in.
    RightsDept = QStringLiteral("'0101','02'");
    UserDept = QStringLiteral("02");
    TFormDM::OpenDeptList(q, false, true, QString());
    EXPECT_EQ(column(q, "BM"), (QStringList{"0101", "02"}));
    // A department that is already chosen is kept, although 0101 is now the first row.
    EXPECT_EQ(UserDept, QStringLiteral("02"));
    // With the second flag off the rights are ignored: four of the five seeded departments come
    // back, 03 being disabled.
    TFormDM::OpenDeptList(q, false, false, QString());
    EXPECT_EQ(q.recordCount(), 4);
    // Empty rights mean no departments, not all of them, and UserDept then stays empty because
    // there is no first row to take.
    RightsDept.clear();
    UserDept.clear();
    TFormDM::OpenDeptList(q, false, true, QString());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(UserDept.isEmpty());
}

TEST_P(LookupLists, EmployeeListFollowsTheDepartmentWhenLimited) {
    Dataset q(&set->db());
    // While the limit is off, the department argument has no effect: 02 still returns employees of
    // 01 and 0101.
    LimitStaffToDept = false;
    TFormDM::OpenEmployeeList(q, QStringLiteral("02"), QString());
    EXPECT_EQ(column(q, "BM"), (QStringList{"a01", "a02", "a03"}));
    LimitStaffToDept = true;
    // The limit includes sub-departments by code prefix, so 01 also finds a02 in 0101. a04 is in
    // 0101 too but is disabled.
    TFormDM::OpenEmployeeList(q, QStringLiteral("01"), QString());
    EXPECT_EQ(column(q, "BM"), (QStringList{"a01", "a02"}));
    TFormDM::OpenEmployeeList(q, QStringLiteral("%"), QString());
    EXPECT_EQ(column(q, "BM"), (QStringList{"a01", "a02", "a03"}));
    TFormDM::OpenEmployeeList(q, QStringLiteral("02"), QStringLiteral("ALL"));
    EXPECT_EQ(column(q, "BM"), (QStringList{"%", "a03"}));
    EXPECT_EQ(column(q, "MC"), (QStringList{QStringLiteral("全部"), QStringLiteral("王五")}));
    // A quote in the code is a value, not SQL.
    TFormDM::OpenEmployeeList(q, QStringLiteral("0' or '1'='1"), QString());
    // This needs the limit still on. With it off the department is ignored and the list would not
    // be empty.
    EXPECT_TRUE(q.isEmpty());
    LimitStaffToDept = false;

    // The query is set but not opened here, and IndentLookup leaves the dataset ready to read. It
    // adds no filter of its own, so the disabled 03 appears.
    q.setSql(QStringLiteral("select BM,MC,CC from BM_BM where FL='*' order by BM"));
    TFormDM::IndentLookup(q, QStringLiteral("ALL"));
    EXPECT_EQ(column(q, "MC"),
              (QStringList{QStringLiteral("全部"), QStringLiteral("    总部"),
                           QStringLiteral("    加盟店"), QStringLiteral("    停用店")}));
}

TEST_P(LookupLists, CodeQueries) {
    // Must exist before CodeExists is called, since it records the message that a duplicate code
    // raises.
    ScriptedPrompt p;
    // LookupName answers with an empty string for an unknown code, a null value, a missing table
    // and a table argument that is not a plain name. The BM_YG queries that follow also show that
    // the table is still there.
    EXPECT_EQ(TFormDM::LookupName(QStringLiteral("BM_YG"), QStringLiteral("a02")),
              QStringLiteral("李四"));
    EXPECT_EQ(TFormDM::LookupName(QStringLiteral("BM_YG"), QStringLiteral("zz")), QString());
    EXPECT_EQ(TFormDM::LookupName(QStringLiteral("BM_YG"), QVariant()), QString());
    EXPECT_EQ(TFormDM::LookupName(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("a02")),
              QString());
    EXPECT_EQ(TFormDM::LookupName(QStringLiteral("BM_YG; drop table BM_YG"), QStringLiteral("a02")),
              QString());

    // Arguments are the table, the field to return, the field to search and the value. A missing
    // row gives an empty string, but a field list such as "BMBM,MC" throws, unlike a bad table
    // name in LookupName.
    EXPECT_EQ(TFormDM::SelectValue(QStringLiteral("BM_YG"), QStringLiteral("BMBM"),
                                   QStringLiteral("MC"), QStringLiteral("王五")),
              QStringLiteral("02"));
    EXPECT_EQ(TFormDM::SelectValue(QStringLiteral("BM_YG"), QStringLiteral("BMBM"),
                                   QStringLiteral("BM"), QStringLiteral("x'y")),
              QString());
    EXPECT_THROW(TFormDM::SelectValue(QStringLiteral("BM_YG"), QStringLiteral("BMBM,MC"),
                                      QStringLiteral("BM"), QStringLiteral("a01")),
                 DbError);

    EXPECT_TRUE(
        TFormDM::RowExists(QStringLiteral("BM_YG"), QStringLiteral("MC"), QStringLiteral("赵六")));
    EXPECT_FALSE(TFormDM::RowExists(QStringLiteral("BM_YG"), QStringLiteral("MC"),
                                    QStringLiteral("x' or '1'='1")));

    // A free code must stay silent, so the prompt count is checked before the duplicate case adds
    // a message.
    EXPECT_FALSE(TFormDM::CodeExists(nullptr, QStringLiteral("BM_BM"), QStringLiteral("09")));
    EXPECT_EQ(p.count(), 0);
    EXPECT_TRUE(TFormDM::CodeExists(nullptr, QStringLiteral("BM_BM"), QStringLiteral("0101")));
    EXPECT_EQ(p.last().text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(p.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(p.last().icon, PromptIcon::Warning);

    // The argument is the rest of a select statement, from the field on. Five departments share
    // four LX values because 自营 occurs twice.
    EXPECT_EQ(TFormDM::DistinctValues(QStringLiteral("LX from BM_BM order by LX")).size(), 4);

    Dataset q(&set->db());
    set->db().exec(
        QStringLiteral("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('a','甲','01','T')"));
    q.open(QStringLiteral("select BM,MC from BM_YG order by BM"));
    // Moves off the row being sought, so finding "a" proves that the cursor moved.
    q.last();
    EXPECT_TRUE(TFormDM::LocateShortCode(QStringLiteral("A"), q));
    EXPECT_EQ(q.asString(QStringLiteral("BM")), QStringLiteral("a"));
    // Row a01 exists and differs only in case, yet it is not located, and the cursor stays where
    // it was.
    EXPECT_FALSE(TFormDM::LocateShortCode(QStringLiteral("A01"), q));
    EXPECT_EQ(q.asString(QStringLiteral("BM")), QStringLiteral("a"));
    EXPECT_FALSE(TFormDM::LocateShortCode(QStringLiteral("zz"), q));
}

// The engine name becomes the suffix of the test name, so it has to be unique and limited to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, LookupLists, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
