/*
 * Runs the data module's loading, logging, date and start-up code against scratch databases and
 * checks the globals and messages that result. The parameterised suite repeats on SQLite and
 * PostgreSQL: its set-up opens FormDM's connection, creates the option tables and names the
 * operator, and the static TFormDM methods then read through that connection. Their results land
 * in names such as CompanyName, which are members of the login, option and start-up structs. Those
 * structs outlive a test, so a test sets the globals it depends on and clears what would disturb
 * the next. The remaining tests need no database, just a settings folder or plain arguments.
 */
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include "platform/core/SingleInstance.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The option tables LoadOptions reads, in the shape of the account set.
void createOptionTables(Connection& c) {
    // The type name for a date with time differs between the engines, so the dialect supplies it
    // and it replaces %1 in GG_LOG below.
    const QString dt = c.dialect().dateTimeType();
    c.exec(QStringLiteral(
        "create table GG_XTBL(ID integer not null primary key, DWMC varchar(100), DWJC "
        "varchar(50), "
        "DZ varchar(100), DH varchar(50), SoftVersion varchar(20), DEFAULT_FCZQ varchar(20), "
        "DEFAULT_GHS varchar(20), DEFAULT_KH varchar(20), ALLOW_FKC varchar(1), LIMIT_GHS "
        "varchar(1), "
        "LIMIT_YG varchar(1), TS_Auto varchar(1), JG_Auto varchar(1), QR_DBD varchar(1), "
        "JJ_GZFS varchar(10), SJ_GZFS varchar(10), RT numeric(16,4), DX numeric(16,4), JF "
        "numeric(16,4), "
        "QCDZ_QY varchar(1), QCDZ_BL numeric(16,4), ForcePage varchar(1), PageSize1 integer, "
        "PageSize2 integer, PageSize3 integer, PageSize4 integer, PageSize5 integer, PageSize6 "
        "integer, "
        "PageSize7 integer, PageSize8 integer, PageSize9 integer, QYBJ varchar(1), QYND integer, "
        "QYYF integer, DQYF integer, DJQ_JF varchar(1))"));
    // Columns left out here are NULL, which makes the load fall back on its own defaults. JF and
    // QCDZ_BL are stored as 0 on purpose, because zero is a case of its own for both rates.
    c.exec(QStringLiteral(
        "insert into GG_XTBL(ID,DWMC,DZ,DH,SoftVersion,DEFAULT_KH,JF,QCDZ_QY,QCDZ_BL,"
        "PageSize1,QYND,DJQ_JF) values(1,'明亮眼镜','中山路1号','0571-1234','Ver10.0101',"
        "'K001',0,'T',0,50,2026,'T')"));
    c.exec(QStringLiteral("create table GG_SX(ID integer, SX01 varchar(20), SX02 varchar(20), SX03 "
                          "varchar(20), SX04 varchar(20), SX05 varchar(20), SX06 varchar(20))"));
    // Six different labels, so that checking the first and the sixth is enough to notice a shifted
    // column.
    c.exec(
        QStringLiteral("insert into GG_SX values(1,'球镜','柱镜','颜色','折射率','膜层','产地')"));
    c.exec(QStringLiteral("create table BM_YG(BM varchar(20) not null primary key, MC varchar(40), "
                          "MRKH varchar(20))"));
    // Operator 001 has a customer of their own and 002 has NULL, which gives the two outcomes of
    // the choice between MRKH and DEFAULT_KH.
    c.exec(QStringLiteral("insert into BM_YG values('001','张三','K900')"));
    c.exec(QStringLiteral("insert into BM_YG values('002','李四',NULL)"));
    c.exec(
        QStringLiteral("create table GG_TB_XS(BM varchar(10) not null primary key, MC varchar(40), "
                       "FW varchar(200), XSW integer)"));
    // FW lists field names with a comma before and after each, so a search for ',SL,' finds SL and
    // does not stop at PDSL. XSW is the number of decimals for those fields.
    c.exec(QStringLiteral("insert into GG_TB_XS values('01','数量',',SL,PDSL,',2)"));
    c.exec(QStringLiteral("insert into GG_TB_XS values('02','积分',',BCJF,LJJF,',1)"));
    c.exec(
        QStringLiteral("create table GG_LOG(BM varchar(20), MC varchar(40), LOGIN_TIME %1, "
                       "CONTENT varchar(200), COMPUTER_NAME varchar(50), COMPUTER_IP varchar(50))")
            .arg(dt));
}

// Gives a test its own database and its own TFormDM. TearDown runs before the members are
// destroyed, so the connection inside FormDM is gone by the time the scratch database is removed.
class DataModuleTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Stands before anything is created, so a PostgreSQL run without a server does not get as
        // far as opening a database.
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        db = std::make_unique<ScratchDatabase>(GetParam());
        // LoadOptions, WriteLog and GetServerDate take no connection argument; they depend on this
        // global, which must exist and be open before the first call.
        FormDM = new TFormDM;
        FormDM->MainConnection.open(db->params());
        DBType = db->params().dbType;
        createOptionTables(FormDM->MainConnection);
        // Both are inputs of the load: admin counts as the administrator for HideCost, and 001
        // selects the staff row whose MRKH becomes DefaultCustomer.
        LoginName = QStringLiteral("admin");
        UserCode = QStringLiteral("001");
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp was skipped or failed. Deleting a null pointer
        // does nothing, so the reset to null below keeps a later early exit from deleting the same
        // object twice.
        delete FormDM;
        FormDM = nullptr;
    }
    void exec(const QString& sql) { FormDM->MainConnection.exec(sql); }

    // Holds the settings files that setIni writes and the load reads.
    TestFolder folder;
    // Records the messages a call shows, so that a test can count them and read the last one's
    // text, caption and icon.
    ScriptedPrompt prompt;
    std::unique_ptr<ScratchDatabase> db;
};

TEST_P(DataModuleTest, LoadOptionsAppliesDefaultsAndOverrides) {
    // This value means that there is no customer display; the load turns it into an empty
    // CustomerDisplayType, checked further down.
    folder.setIni(QStringLiteral("Public"), QStringLiteral("GXType"), QStringLiteral("无顾显"));
    TFormDM::LoadOptions();
    EXPECT_FALSE(LoginRefused);
    EXPECT_EQ(CompanyName, QStringLiteral("明亮眼镜"));
    EXPECT_DOUBLE_EQ(PointsRate, 1.0);                  // JF 0
    EXPECT_DOUBLE_EQ(StoreDiscountRate, 100.0);         // QCDZ_QY true with QCDZ_BL 0
    EXPECT_EQ(DefaultCustomer, QStringLiteral("K900")); // operator's MRKH wins
    EXPECT_EQ(QtyDecimals, 2);
    EXPECT_EQ(PriceDecimals, 0); // no row for prices
    EXPECT_EQ(PointsDecimals, 1);
    // Does not come from GG_TB_XS but from the setting JD: unset it gives 2, and the failed-load
    // test below sets it to 1 and gets 1.
    EXPECT_EQ(AmountDecimals, 2);
    // JJ_GZFS and SJ_GZFS are NULL in the stored row, so this is the default rule of the load.
    EXPECT_EQ(PurchasePriceRule, QStringLiteral("DJ"));
    EXPECT_EQ(PageSize1, 50);
    EXPECT_EQ(StartYear, 2026);
    EXPECT_TRUE(VoucherEarnsPoints);
    EXPECT_EQ(AttrLabel1, QStringLiteral("球镜"));
    EXPECT_EQ(AttrLabel6, QStringLiteral("产地"));
    EXPECT_TRUE(CustomerDisplayType.isEmpty());
    EXPECT_EQ(PlaceholderOpen, QStringLiteral("["));
    EXPECT_FALSE(HideCost); // administrator

    UserCode = QStringLiteral("002"); // empty MRKH keeps DEFAULT_KH
    // Rates other than zero are taken as they stand. The second load also shows that the tables
    // are read again on each call, since 2.5 and 88 replace the 1 and 100 of the first.
    exec(QStringLiteral("update GG_XTBL set JF=2.5, QCDZ_BL=88"));
    TFormDM::LoadOptions();
    EXPECT_EQ(DefaultCustomer, QStringLiteral("K001"));
    EXPECT_DOUBLE_EQ(PointsRate, 2.5);
    EXPECT_DOUBLE_EQ(StoreDiscountRate, 88.0);

    // From here on the operator is not the administrator, so HideCost follows RightsOther, a
    // comma-separated list of codes in single quotes. The load does not fill that list, which is
    // why the test writes it first.
    LoginName = QStringLiteral("zhang");
    RightsOther = QStringLiteral("'SPTZ'");
    TFormDM::LoadOptions();
    EXPECT_TRUE(HideCost);
    // With 'SEE_CB' in the list the cost becomes visible again; 'SPTZ' alone was not enough.
    RightsOther = QStringLiteral("'SPTZ','SEE_CB'");
    TFormDM::LoadOptions();
    EXPECT_FALSE(HideCost);
    EXPECT_EQ(prompt.count(), 0);
}

// A login is refused when the account set was stored by a newer program than this one. With the
// program at Ver16.0512, a stored Ver16.0513 is refused while the equal Ver16.0512 and the older
// Ver10.0101 pass. An empty version passes, and so does 99.0101, which lacks the Ver prefix
// despite its higher number.
TEST_P(DataModuleTest, VersionCheck) {
    struct Case {
        const char* stored;
        bool refused;
    } cases[] = {{"Ver99.0101", true},  {"Ver16.0513", true}, {"Ver16.0512", false},
                 {"Ver10.0101", false}, {"", false},          {"99.0101", false}};
    EXPECT_EQ(TFormDM::SoftVersion(), QStringLiteral("Ver16.0512")); // the build's default
    // The cases share one database and one LoginRefused. The accepted cases follow the refused
    // ones, so they also prove that a load takes back an earlier refusal.
    for (const Case& c : cases) {
        prompt.clear();
        exec(QStringLiteral("update GG_XTBL set SoftVersion=") +
             sqlQuote(QString::fromLatin1(c.stored)));
        TFormDM::LoadOptions();
        EXPECT_EQ(LoginRefused, c.refused) << c.stored;
        if (c.refused) {
            // An assertion that ends the test, because reading the last message makes sense only
            // if there is one.
            ASSERT_EQ(prompt.count(), 1);
            EXPECT_EQ(prompt.last().caption, QStringLiteral("升级提示"));
            EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
            EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("当前软件版本过低！")));
        } else {
            EXPECT_EQ(prompt.count(), 0) << c.stored;
        }
    }
}

// Every name the windows use is a member of the data module's structs, and one reset clears
// them all, whatever fields the structs gain.
TEST(LoginStateTest, ResetClearsTheLoginAndTheOptionsAndKeepsTheStartUpPart) {
    // Addresses rather than values: writing through them changes the members of the structs behind
    // the names, which lets one loop fill all the names of a type.
    QString* texts[] = {&AccountSetName,
                        &DBFileName,
                        &LoginName,
                        &LoginPassword,
                        &UserCode,
                        &UserID,
                        &OperatorName,
                        &UserDept,
                        &RightsMenu,
                        &RightsBill,
                        &RightsDept,
                        &RightsOther,
                        &StationCode,
                        &CompanyName,
                        &CompanyShortName,
                        &CompanyAddress,
                        &CompanyPhone,
                        &AttrLabel1,
                        &AttrLabel2,
                        &AttrLabel3,
                        &AttrLabel4,
                        &AttrLabel5,
                        &AttrLabel6,
                        &InputMethod,
                        &DefaultSettlementMethod,
                        &DrawerPort,
                        &DrawerBaudRate,
                        &DrawerCommand,
                        &CustomerDisplayType,
                        &CustomerDisplayPort,
                        &CardReaderType,
                        &CardReaderPort,
                        &PlaceholderOpen,
                        &PlaceholderClose,
                        &DefaultRecheckPeriods,
                        &DefaultSupplier,
                        &DefaultCustomer,
                        &PurchasePriceRule,
                        &SalePriceRule,
                        &ProductTitle,
                        &ComputerName};
    int* numbers[] = {&DBType,        &AccountSetType, &HotKeyAction,   &QtyDecimals,
                      &PriceDecimals, &PointsDecimals, &AmountDecimals, &PictureStorage,
                      &PageSize1,     &PageSize2,      &PageSize3,      &PageSize4,
                      &PageSize5,     &PageSize6,      &PageSize7,      &PageSize8,
                      &PageSize9,     &StartYear,      &StartMonth,     &CurrentMonth,
                      &BrandNumber};
    bool* flags[] = {&HideCost,           &LoginRefused,         &AllowBeep,
                     &AllowNegativeStock, &LimitItemsBySupplier, &LimitStaffToDept,
                     &WarnBelowCost,      &AutoSalePrices,       &TransferNeedsConfirm,
                     &ForcePage,          &AccountSetEnabled,    &VoucherEarnsPoints};
    double* rates[] = {&DefaultTaxRate, &PointsPerCashYuan, &PointsRate, &StoreDiscountRate};
    // The filler has to differ from a field's default, because a field the reset forgot would
    // otherwise still compare equal to a fresh struct.
    for (QString* t : texts)
        *t = QStringLiteral("x");
    for (int* n : numbers)
        *n = 7;
    for (bool* f : flags)
        *f = true;
    for (double* r : rates)
        *r = 1.5;
    ServerDate = QDate(2026, 3, 1);
    // Proves that the loops reached the structs. Without this, the comparisons after the reset
    // could pass on structs that had not been touched.
    EXPECT_EQ(TFormDM::loginState.LoginName, QStringLiteral("x"));
    EXPECT_EQ(TFormDM::options.PageSize9, 7);

    ResetLoginState();
    // Comparing whole structs with freshly built ones covers fields that the lists above do not
    // name, such as ServerDate.
    EXPECT_TRUE(TFormDM::loginState == LoginState());
    EXPECT_TRUE(TFormDM::options == LoginOptions());
    // The product identity and the workstation stay from the start-up.
    EXPECT_EQ(ProductTitle, QStringLiteral("x"));
    EXPECT_EQ(ComputerName, QStringLiteral("x"));
    EXPECT_EQ(BrandNumber, 7);
    // The reset leaves this struct alone, so the test restores it by hand; otherwise the title x
    // and brand 7 would carry over into later tests of the same process.
    TFormDM::startupState = StartupState();
}

TEST_P(DataModuleTest, OlderAccountSetWithoutLateColumnsStillLoads) {
    // Older sets end GG_XTBL before QYYF, DQYF and DJQ_JF: those keep their previous values.
    Connection& c = FormDM->MainConnection;
    // Creating a table from a select keeps just the listed columns, so the three late ones
    // disappear. The copy takes a detour through OLD_XTBL because GG_XTBL is both the source and
    // the name wanted at the end.
    c.exec(
        QStringLiteral("create table OLD_XTBL as select ID, DWMC, DWJC, DZ, DH, SoftVersion, "
                       "DEFAULT_FCZQ, DEFAULT_GHS, DEFAULT_KH, ALLOW_FKC, LIMIT_GHS, LIMIT_YG, "
                       "TS_Auto, JG_Auto, QR_DBD, JJ_GZFS, SJ_GZFS, RT, DX, JF, QCDZ_QY, QCDZ_BL, "
                       "ForcePage, PageSize1, PageSize2, PageSize3, PageSize4, PageSize5, "
                       "PageSize6, PageSize7, PageSize8, PageSize9, QYBJ, QYND from GG_XTBL"));
    c.exec(QStringLiteral("drop table GG_XTBL"));
    c.exec(QStringLiteral("create table GG_XTBL as select * from OLD_XTBL"));
    // Values that differ from those of createOptionTables, so that the results below can only come
    // from this rebuilt table.
    c.exec(QStringLiteral("update GG_XTBL set DWMC='老帐套', JF=3, QYBJ='T', QYND=2019"));
    // Recognisable values for two options whose columns are now missing. Finding 7 and false again
    // after the load shows that it neither overwrote them nor set them to a default.
    StartMonth = 7;
    VoucherEarnsPoints = false;
    // A missing late column is not a failure, unlike the missing MRKH column in the next test,
    // which refuses the login.
    EXPECT_TRUE(TFormDM::LoadOptions());
    EXPECT_FALSE(LoginRefused);
    EXPECT_EQ(CompanyName, QStringLiteral("老帐套"));
    EXPECT_DOUBLE_EQ(PointsRate, 3.0);
    EXPECT_TRUE(AccountSetEnabled);
    EXPECT_EQ(StartYear, 2019);
    EXPECT_EQ(StartMonth, 7);
    EXPECT_FALSE(VoucherEarnsPoints);
    EXPECT_EQ(AttrLabel1, QStringLiteral("球镜")); // the later steps still ran
    EXPECT_EQ(QtyDecimals, 2);
    EXPECT_EQ(prompt.count(), 0);
}

// A table or column that cannot be read: the failure is shown, the login is refused and the
// options are exactly those of the last complete load, never half of a new one.
TEST_P(DataModuleTest, AFailedLoadReportsAndKeepsThePreviousOptions) {
    // Each case breaks a different source of the load, so the failure strikes at different points,
    // some of them after other sources have already been read.
    const struct {
        const char* what;
        const char* breakIt;
    } cases[] = {
        {"option table renamed", "alter table GG_XTBL rename to GG_XTBL_OLD"},
        {"attribute table dropped", "drop table GG_SX"},
        {"decimals table renamed", "alter table GG_TB_XS rename to GG_TB_XS_OLD"},
        {"staff table without MRKH", "alter table BM_YG rename column MRKH to MRKH_OLD"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The damage of the previous round cannot simply be undone, so a round starts with a new
        // database and new tables.
        db = std::make_unique<ScratchDatabase>(GetParam());
        FormDM->MainConnection.close();
        FormDM->MainConnection.open(db->params());
        createOptionTables(FormDM->MainConnection);
        // Clears the options left by the previous round, but the login with them, which is why the
        // name and the code are set again before loading.
        ResetLoginState();
        LoginName = QStringLiteral("admin");
        UserCode = QStringLiteral("001");
        folder.setIni(QStringLiteral("Public"), QStringLiteral("JD"), QStringLiteral("1"));
        ASSERT_TRUE(TFormDM::LoadOptions());
        // A copy by value, so whatever the failing load does to the options cannot reach it.
        const LoginOptions loaded = TFormDM::options;

        // New values everywhere, then the broken table.
        folder.setIni(QStringLiteral("Public"), QStringLiteral("JD"), QStringLiteral("0"));
        // Must come before the damage, since the first case renames this very table. In the GG_SX
        // case the new DWMC is still readable, yet CompanyName has to keep the old one.
        exec(QStringLiteral("update GG_XTBL set DWMC='新名称', JF=9"));
        exec(QString::fromLatin1(k.breakIt));
        prompt.clear();
        EXPECT_FALSE(TFormDM::LoadOptions());
        EXPECT_TRUE(LoginRefused);
        EXPECT_TRUE(TFormDM::options == loaded);
        // The setting JD is 0 by now, so the 1 shows that values from the settings file are held
        // back as well as those from the database.
        EXPECT_EQ(AmountDecimals, 1);
        EXPECT_EQ(CompanyName, QStringLiteral("明亮眼镜"));
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("读取帐套选项失败！原因：")))
            << prompt.last().text.toStdString();
        // Longer than the fixed beginning, so a reason has been added to it. The reason's wording
        // is left open because it differs by engine and case.
        EXPECT_GT(prompt.last().text.size(), QStringLiteral("读取帐套选项失败！原因：").size());
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    }
}

TEST_P(DataModuleTest, WriteLogUsesTheDatabaseClockAndQuotes) {
    OperatorName = QStringLiteral("管理员");
    // The apostrophes here and in O'Neil would end an SQL literal early if the text were put in
    // unquoted.
    ComputerName = QStringLiteral("pc'1");
    ComputerIP = QStringLiteral("10.0.0.5");
    // Fixes the time the dialect reports, so that the logged time can be compared exactly.
    FormDM->MainConnection.dialect().setFixedClock(QDateTime(QDate(2026, 12, 21), QTime(9, 8, 7)));
    TFormDM::WriteLog(QStringLiteral("进入系统(后台) O'Neil"));
    Dataset q(&FormDM->MainConnection);
    // The time column is turned into text by the dialect, so one expected string serves both
    // engines.
    q.open(QStringLiteral("select BM,MC,CONTENT,COMPUTER_NAME,COMPUTER_IP,") +
           FormDM->MainConnection.dialect().dateTimeText(QStringLiteral("LOGIN_TIME")) +
           QStringLiteral(" as T from GG_LOG"));
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asString(QStringLiteral("BM")), QStringLiteral("001"));
    EXPECT_EQ(q.asString(QStringLiteral("CONTENT")), QStringLiteral("进入系统(后台) O'Neil"));
    EXPECT_EQ(q.asString(QStringLiteral("COMPUTER_NAME")), QStringLiteral("pc'1"));
    EXPECT_EQ(q.asString(QStringLiteral("T")), QStringLiteral("2026-12-21 09:08:07"));

    // Never fails, even without the table.
    FormDM->MainConnection.exec(QStringLiteral("drop table GG_LOG"));
    // The insert now fails for lack of a table, and WriteLog has to absorb that error so a missing
    // log cannot stop the caller.
    EXPECT_NO_THROW(TFormDM::WriteLog(QStringLiteral("x")));
}

TEST_P(DataModuleTest, ServerDateComesFromTheDatabase) {
    FormDM->MainConnection.dialect().setFixedClock(
        QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59)));
    // The full time is returned while the day alone goes into the global ServerDate. The fixed
    // date tells the database's clock from that of the machine running the test.
    const QDateTime now = TFormDM::GetServerDate();
    EXPECT_EQ(now, QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59)));
    EXPECT_EQ(ServerDate, QDate(2027, 1, 31));
    EXPECT_EQ(TFormDM::TodayStr(), QStringLiteral("20270131"));
}

// The engine name becomes the end of the test name; GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Engines, DataModuleTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

TEST(DataModule, PadTextAndScramble) {
    // Width 0 leaves the text alone. L keeps the beginning, padding or cutting at the right end; R
    // pads at the left, and an empty side keeps the end, so abcdef at width 4 becomes cdef.
    EXPECT_EQ(TFormDM::PadText(QStringLiteral("ab"), 0, QStringLiteral("L")), QStringLiteral("ab"));
    EXPECT_EQ(TFormDM::PadText(QStringLiteral("ab"), 4, QStringLiteral("L")),
              QStringLiteral("ab  "));
    EXPECT_EQ(TFormDM::PadText(QStringLiteral("abcdef"), 4, QStringLiteral("L")),
              QStringLiteral("abcd"));
    EXPECT_EQ(TFormDM::PadText(QStringLiteral("ab"), 4, QStringLiteral("R")),
              QStringLiteral("  ab"));
    EXPECT_EQ(TFormDM::PadText(QStringLiteral("abcdef"), 4, QString()), QStringLiteral("cdef"));

    // The change depends on the position of the byte: 0x61, 0x62 and 0x63 at positions one, two
    // and three all become 0x60. Mode 0 converts, mode 1 converts back, and mode 2 gives an empty
    // result.
    EXPECT_EQ(TFormDM::ScramblePassword(QByteArray("abc"), 0), QByteArray("\x60\x60\x60"));
    const QByteArray secret("p@ss word 123");
    EXPECT_EQ(TFormDM::ScramblePassword(TFormDM::ScramblePassword(secret, 0), 1), secret);
    EXPECT_TRUE(TFormDM::ScramblePassword(secret, 2).isEmpty());
    EXPECT_EQ(TFormDM::DateStr(QDate(2026, 3, 4)), QStringLiteral("20260304"));
}

TEST(DataModule, StartupTitleAndSingleInstance) {
    TestFolder folder;
    ScriptedPrompt prompt;
    folder.setIni(QStringLiteral("Public"), QStringLiteral("SoftType"), QStringLiteral("3"));
    // An unusable SoftType is reported by the return value alone, without a message.
    EXPECT_EQ(TFormDM::ApplyStartupTitle(QStringLiteral("后台")), TFormDM::StartupBadSoftType);
    EXPECT_EQ(prompt.count(), 0);

    folder.setIni(QStringLiteral("Public"), QStringLiteral("SoftType"), QStringLiteral("1"));
    // The process number makes the title unique, so a test run going on at the same time cannot
    // hold the same lock.
    folder.setIni(QStringLiteral("Public"), QStringLiteral("SoftName1"),
                  QStringLiteral("测试%1").arg(getpid()));
    ASSERT_EQ(TFormDM::ApplyStartupTitle(QStringLiteral("后台")), TFormDM::StartupOk);
    EXPECT_EQ(BrandNumber, 1);
    EXPECT_TRUE(ProductTitle.endsWith(QStringLiteral("测试%1").arg(getpid())));
    // A second holder of the same title and side is refused with the message.
    SingleInstance second(ProductTitle + QStringLiteral("-后台"));
    // The name has to be put together as ApplyStartupTitle does it: title, hyphen, side. The lock
    // also counts between two holders inside one process.
    EXPECT_FALSE(second.acquired());
    // The front desk may run beside it.
    SingleInstance front(ProductTitle + QStringLiteral("-前台"));
    EXPECT_TRUE(front.acquired());
    // The lock stays held after ApplyStartupTitle returns, so it has to be given back explicitly.
    TFormDM::ReleaseStartupLock();
}

// A damaged settings file is named once at start-up, in the program's words.
TEST(DataModule, ADamagedSettingsFileIsReportedOnce) {
    TestFolder folder;
    {
        // The inner block closes the file, and so writes it out, before OpenIniFiles reads it.
        QFile f(folder.file(QStringLiteral("PrintFormat.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the data contains a zero byte, at which a plain C string
        // would end after four bytes.
        f.write(QByteArray("\xde\xad\xbe\xef\x00\x13", 6));
    }
    OpenIniFiles();
    ScriptedPrompt prompt;
    // Opening has already replaced the file; this call shows the message. The prompt is created
    // between the two, so its count covers the report calls and the later reopening.
    ReportResetIniFiles();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("设置文件[PrintFormat.ini]已损坏，已恢复为默认设置，"
                             "原文件保存为PrintFormat.ini.bad。"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("PrintFormat.ini.bad"))));
    // The first report used up the news, and the reopening finds the restored file intact, so the
    // count stays at one.
    ReportResetIniFiles();
    OpenIniFiles();
    ReportResetIniFiles();
    EXPECT_EQ(prompt.count(), 1);
}

TEST(DataModule, CompanyInfoCheck) {
    TestFolder folder;
    ScriptedPrompt prompt;
    CompanyName = QStringLiteral("明亮眼镜");
    // The result is true when details are missing. With true as the argument the same data passes,
    // with false it is refused and the message is shown.
    EXPECT_FALSE(TFormDM::CheckCompanyInfo(true));
    EXPECT_TRUE(TFormDM::CheckCompanyInfo(false));
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral("请先在[系统维护->帐套选项->常规]中设置本单位的全称、简称、地址及电话！"));
    // With name, address and phone given the check passes, although the test sets no short name
    // and the message asks for one.
    CompanyAddress = QStringLiteral("a");
    CompanyPhone = QStringLiteral("b");
    EXPECT_FALSE(TFormDM::CheckCompanyInfo(false));
}

} // namespace
