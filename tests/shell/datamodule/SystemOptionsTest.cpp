/*
 * Checks how system options become stored text, how workstation settings pass through an ini file,
 * and how option tables are edited and saved. The first tests need no database; the others run on
 * both SQLite and PostgreSQL, with a new account set for each test. The saving tests edit the
 * datasets of a SystemOptions in memory, call save(), and compare with plain SQL. Rows have to be
 * opened and located before setValue(), because an edit goes to the row the dataset stands on.
 */
#include "shell/datamodule/SystemOptions.h"
#include "platform/core/IniFile.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

using Check = SystemOptions::DecimalsCheck;

// PeriodsText() sorts its input and ends each number with a comma, the last one included, so {30,
// 7} becomes "7,30,"; TickedPeriods() reads that form back.
TEST(SystemOptionsRules, RecheckPeriodsAreStoredAsTickedNumbersInListOrder) {
    EXPECT_EQ(SystemOptions::PeriodsText({30, 7}), QStringLiteral("7,30,"));
    EXPECT_EQ(SystemOptions::PeriodsText({}), QString());
    EXPECT_EQ(SystemOptions::TickedPeriods(QStringLiteral("15,365,")), (QList<int>{15, 365}));
    EXPECT_EQ(SystemOptions::TickedPeriods(QStringLiteral("7,30,")), (QList<int>{7, 30}));
    // Only whole items count: "15," never ticks 1 or 5, and an item needs its ",".
    EXPECT_EQ(SystemOptions::TickedPeriods(QStringLiteral("15,")), (QList<int>{15}));
    EXPECT_TRUE(SystemOptions::TickedPeriods(QStringLiteral("7")).isEmpty());
    EXPECT_TRUE(SystemOptions::TickedPeriods(QString()).isEmpty());
}

TEST(SystemOptionsRules, DecimalsAreEmptyOrAnIntegerFromZeroToFour) {
    // Blanks around the number are ignored, so " 4 " yields 4. An integer outside the range and a
    // text that is no integer are told apart: "-1" is OutOfRange, "2.5" is NotInteger.
    const struct {
        const char* text;
        Check check;
        QVariant value;
    } cases[] = {{"", Check::Ok, QVariant()},
                 {"0", Check::Ok, 0},
                 {" 4 ", Check::Ok, 4},
                 {"5", Check::OutOfRange, QVariant()},
                 {"-1", Check::OutOfRange, QVariant()},
                 {"a", Check::NotInteger, QVariant()},
                 {"2.5", Check::NotInteger, QVariant()}};
    for (const auto& c : cases) {
        // The marker shows whether CheckDecimals() wrote to its out parameter. After "5" it must
        // still read "unchanged", so a caller keeps its former value on bad input; after "" it
        // must be an invalid QVariant, so empty input is accepted and clears the value.
        QVariant v = QStringLiteral("unchanged");
        EXPECT_EQ(SystemOptions::CheckDecimals(QString::fromLatin1(c.text), &v), c.check) << c.text;
        if (c.check == Check::Ok)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, QVariant(QStringLiteral("unchanged"))) << c.text;
    }
    EXPECT_EQ(SystemOptions::DecimalsMessage(Check::OutOfRange, QStringLiteral("5")),
              QStringLiteral("[保留小数位位数]的值[5]超出允许范围[0 - 4]！"));
    EXPECT_EQ(SystemOptions::DecimalsMessage(Check::NotInteger, QStringLiteral("a")),
              QStringLiteral("[保留小数位位数]的值[a]不是合法的整数！"));
}

TEST(SystemOptionsRules, WorkstationSettingsDefaultsAndRoundTrip) {
    TestFolder folder;
    IniFile ini(folder.file(QStringLiteral("Default.ini")));
    // The drawer and input-method settings are global variables. The reset comes before the
    // assignments so that values from earlier tests do not count, and again at the end so that
    // these do not reach later tests.
    ResetLoginState();
    DrawerPort = QStringLiteral("COM2");
    DrawerCommand = QStringLiteral("02:x");
    InputMethod = QStringLiteral("拼音");
    WorkstationOptions o = WorkstationOptions::read(&ini);
    // The window's own defaults: yuan as the sale-amount precision, new bill numbers on.
    EXPECT_EQ(o.JD, 0);
    EXPECT_EQ(o.TC, 0);
    EXPECT_EQ(o.FS, 0);
    EXPECT_TRUE(o.DH);
    EXPECT_FALSE(o.QX || o.DY || o.LJ || o.BX);
    EXPECT_EQ(o.CodeBarStorage, QStringLiteral("DB_Codebar.mdb"));
    // Devices show what the loaded options hold.
    EXPECT_EQ(o.QXFS, QStringLiteral("COM2"));
    EXPECT_EQ(o.QXSTR, QStringLiteral("02:x"));
    EXPECT_EQ(o.SRF, QStringLiteral("拼音"));

    o.JD = 2;
    o.TC = 1;
    o.FS = 1;
    o.DH = false;
    o.BX = true;
    o.JSFS = QStringLiteral("01");
    o.CardPort = QStringLiteral("USB");
    o.write(ini);
    IniFile again(ini.fileName());
    // Where a fallback is passed it differs from the expected value (-1 against 2, true against
    // false), so a key that write() left out fails the test instead of passing by default.
    EXPECT_EQ(again.readInteger(QStringLiteral("Public"), QStringLiteral("JD"), -1), 2);
    EXPECT_EQ(again.readString(QStringLiteral("Public"), QStringLiteral("JSFS")),
              QStringLiteral("01"));
    EXPECT_FALSE(again.readBool(QStringLiteral("POS"), QStringLiteral("DH"), true));
    EXPECT_TRUE(again.readBool(QStringLiteral("POS"), QStringLiteral("BX"), false));
    const WorkstationOptions back = WorkstationOptions::read(&again);
    EXPECT_EQ(back.TC, 1);
    EXPECT_EQ(back.FS, 1);
    EXPECT_EQ(back.CardPort, CardReaderPort); // devices always come from the loaded options
    ResetLoginState();
}

// Builds one account set per test. A SystemOptions is a local of the test body and holds a pointer
// to db(), so it is gone before TearDown() releases the connection.
class SystemOptionsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    void TearDown() override { set.reset(); }
    Connection& db() { return set->db(); }
    QVariant value(const QString& sql) { return db().scalar(sql); }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(SystemOptionsTest, SavesTheFourTablesTogether) {
    SystemOptions o(&db());
    o.open();
    ASSERT_EQ(o.SQL_XTBL.recordCount(), 1);
    ASSERT_GT(o.SQL_XS.recordCount(), 0);
    ASSERT_GT(o.SQL_KM.recordCount(), 0);
    EXPECT_FALSE(o.hasPendingChanges());

    // The grids' rows are fixed.
    const int roles = o.SQL_KM.recordCount();
    o.SQL_KM.append();
    o.SQL_KM.last();
    o.SQL_KM.remove();
    EXPECT_EQ(o.SQL_KM.recordCount(), roles);
    o.SQL_XS.append();
    EXPECT_EQ(o.SQL_XS.recordCount(), int(value("select count(*) from GG_TB_XS").toInt()));

    // locate() has to succeed before setValue(), or the edit would land in another row; hence
    // ASSERT and not EXPECT.
    ASSERT_TRUE(o.SQL_XS.locate(QStringLiteral("XM"), QStringLiteral("积分")));
    o.SQL_XS.setValue(QStringLiteral("XSW"), 0);
    ASSERT_TRUE(o.SQL_KM.locate(QStringLiteral("KMMC"), QStringLiteral("应收账款")));
    o.SQL_KM.setValue(QStringLiteral("KMBM"), QStringLiteral("113101"));
    o.SQL_XTBL.setValue(QStringLiteral("DWMC"), QStringLiteral("明亮眼镜有限公司"));
    o.SQL_XTBL.setValue(QStringLiteral("DEFAULT_FCZQ"), SystemOptions::PeriodsText({15, 365}));
    EXPECT_TRUE(o.hasPendingChanges());
    o.save();
    EXPECT_FALSE(o.hasPendingChanges());

    EXPECT_EQ(value("select XSW from GG_TB_XS where XM='积分'").toInt(), 0);
    EXPECT_EQ(value("select KMBM from GG_KM where KMMC='应收账款'").toString(),
              QStringLiteral("113101"));
    EXPECT_EQ(value("select DWMC from GG_XTBL").toString(), QStringLiteral("明亮眼镜有限公司"));
    EXPECT_EQ(value("select DEFAULT_FCZQ from GG_XTBL").toString(), QStringLiteral("15,365,"));

    // What the main window reloads afterwards.
    TFormDM::LoadOptions();
    EXPECT_EQ(PointsDecimals, 0);
    EXPECT_EQ(CompanyName, QStringLiteral("明亮眼镜有限公司"));
    EXPECT_EQ(TFormDM::FindAccountCode(QStringLiteral("应收账款")), QStringLiteral("113101"));
}

TEST_P(SystemOptionsTest, AFailedSaveWritesNothingAndKeepsTheEdits) {
    SystemOptions o(&db());
    o.open();
    ASSERT_TRUE(o.SQL_XS.locate(QStringLiteral("XM"), QStringLiteral("数量")));
    const int before = o.SQL_XS.asInteger(QStringLiteral("XSW"));
    // Picks a value that differs from the stored one, 1 if that is 3 and 3 otherwise, so the
    // failed save has a real change to leave out.
    o.SQL_XS.setValue(QStringLiteral("XSW"), before == 3 ? 1 : 3);
    ASSERT_TRUE(o.SQL_KM.locate(QStringLiteral("KMMC"), QStringLiteral("应付账款")));
    o.SQL_KM.setValue(QStringLiteral("KMBM"), QStringLiteral("9999"));
    o.SQL_XTBL.setValue(QStringLiteral("DWJC"), QStringLiteral("明亮"));
    // Another workstation changed the options row since it was read.
    db().exec("update GG_XTBL set DWJC='别处'");
    // The outside update touched the row and column that o has edited, so the row no longer
    // matches what open() read and save() throws. The edits to GG_TB_XS and GG_KM, valid in
    // themselves, must not be stored either.
    EXPECT_THROW(o.save(), DbError);
    EXPECT_EQ(value("select XSW from GG_TB_XS where XM='数量'").toInt(), before);
    EXPECT_NE(value("select KMBM from GG_KM where KMMC='应付账款'").toString(),
              QStringLiteral("9999"));
    EXPECT_EQ(value("select DWJC from GG_XTBL").toString(), QStringLiteral("别处"));
    EXPECT_TRUE(o.hasPendingChanges());
}

// FindPartners() matches by code or by a part of the short code JP: "K01" is a code, "GJ" lies
// inside HGJP, and "H" occurs in both HGJP and HMJJ, which gives two partners.
TEST_P(SystemOptionsTest, DefaultPartnerByCodeOrShortCode) {
    db().exec("insert into BM_WLDW(BM,MC,JP,DWLX) values('G01','华光镜片','HGJP',1)");
    db().exec("insert into BM_WLDW(BM,MC,JP,DWLX) values('G02','华美镜架','HMJJ',1)");
    db().exec("insert into BM_WLDW(BM,MC,JP,DWLX) values('K01','张三','ZS',3)");
    const auto codes = [this](const QString& text) {
        QStringList out;
        for (const SystemOptions::PartnerMatch& m : SystemOptions::FindPartners(db(), text))
            out << m.code + QLatin1Char(':') + m.name;
        return out;
    };
    EXPECT_EQ(codes(QStringLiteral("K01")), QStringList{QStringLiteral("K01:张三")});
    EXPECT_EQ(codes(QStringLiteral("GJ")), QStringList{QStringLiteral("G01:华光镜片")});
    EXPECT_EQ(codes(QStringLiteral("H")),
              (QStringList{QStringLiteral("G01:华光镜片"), QStringLiteral("G02:华美镜架")}));
    // Empty text is a case of its own: taken as a part of a short code, it would match every
    // partner.
    EXPECT_TRUE(codes(QString()).isEmpty());
    EXPECT_TRUE(codes(QStringLiteral("X")).isEmpty());
    // Typed text is a value, never part of the statement.
    EXPECT_TRUE(codes(QStringLiteral("' or '1'='1")).isEmpty());
}

TEST_P(SystemOptionsTest, FieldTypeProposesWidthAndDecimals) {
    db().exec("insert into GG_ZD(XH,MC,SM,LX,KD,XSW) values(1,'DEF1','颜色','字符型',50,0)");
    SystemOptions o(&db());
    o.open();
    ASSERT_EQ(o.SQL_ZD.recordCount(), 1);
    // LX must be set before ApplyFieldType(), which picks its proposal by that type. For 数值型 it
    // replaces the width 50 and decimals 0 from the insert with 12 and 2.
    o.SQL_ZD.setValue(QStringLiteral("LX"), QStringLiteral("数值型"));
    SystemOptions::ApplyFieldType(o.SQL_ZD);
    EXPECT_EQ(o.SQL_ZD.asInteger(QStringLiteral("KD")), 12);
    EXPECT_EQ(o.SQL_ZD.asInteger(QStringLiteral("XSW")), 2);
    // Back at 字符型 the decimals become null, not 0, while the width stays at 12 and does not return
    // to 50.
    o.SQL_ZD.setValue(QStringLiteral("LX"), QStringLiteral("字符型"));
    SystemOptions::ApplyFieldType(o.SQL_ZD);
    EXPECT_TRUE(o.SQL_ZD.isNull(QStringLiteral("XSW")));
    EXPECT_EQ(o.SQL_ZD.asInteger(QStringLiteral("KD")), 12);
    o.save();
    EXPECT_EQ(value("select LX from GG_ZD where XH=1").toString(), QStringLiteral("字符型"));
    EXPECT_TRUE(value("select XSW from GG_ZD where XH=1").isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemOptionsTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
