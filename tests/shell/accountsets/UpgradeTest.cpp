/*
 * Builds account sets on SQLite and PostgreSQL, ages them by hand and checks what an upgrade makes
 * of them. The UpgradeScript tests work without an account set, on the shipped script files and
 * the static helpers. The UpgradeTest cases share one path: the fixture creates a set, the test
 * alters tables or stamps to look like older data, upgrade() runs a script, and queries read the
 * result back. A test may pass the shipped script, a few lines of its own or a null string; with
 * the null string, what changes is the work of the upgrade code itself and not of script lines.
 * Where a second run must change nothing, snapshot() compares the set before and after it.
 */
#include "platform/core/ProgramFolder.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/accountsets/DataDictionary.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Every table with its columns (name, type, nullability, default) and its row count, sorted, so
// two databases of one engine compare equal when their schema and contents' shape agree.
QStringList snapshot(Connection& db, Engine engine) {
    QStringList out;
    QStringList tables = db.tables();
    // Lowered before the sort, so a table created again under another spelling keeps its place and
    // its text.
    for (QString& t : tables)
        t = t.toLower();
    tables.sort();
    for (const QString& t : tables) {
        // SQLite's own bookkeeping tables carry this prefix; they are no part of the account set.
        if (t.startsWith(QLatin1String("sqlite_")))
            continue;
        QStringList cols;
        if (engine == Engine::Sqlite) {
            // Value 0, the column's position, is left out, so a column dropped and added again at
            // the end still compares equal. Values 3 to 5 are the not-null flag, the default and
            // the place in the primary key.
            QSqlQuery q = db.exec(QStringLiteral("pragma table_info(%1)").arg(t));
            while (q.next())
                cols << QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(q.value(1).toString().toLower(), q.value(2).toString().toLower(),
                                 q.value(3).toString(), q.value(4).toString(),
                                 q.value(5).toString());
        } else {
            // PostgreSQL stores unquoted names in lower case, so the lowered name matches.
            // current_schema() keeps tables of the same name in other schemas out.
            QSqlQuery q =
                db.exec(QStringLiteral("select column_name,data_type,character_maximum_length,"
                                       "numeric_precision,numeric_scale,is_nullable,column_default "
                                       "from information_schema.columns where table_schema="
                                       "current_schema() and table_name=?"),
                        {t});
            while (q.next()) {
                QStringList f;
                // A null field becomes empty text and not a missing one, so the seven fields keep
                // their places in the line.
                for (int i = 0; i < 7; ++i)
                    f << q.value(i).toString();
                cols << f.join(QLatin1Char(' '));
            }
        }
        // Sorted by text, because a column added again comes last in its table.
        cols.sort();
        // Only the number of rows is taken. A changed value inside a row does not show here, so
        // the tests query such values themselves.
        const int rows = db.scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt();
        out << t + QStringLiteral(" rows=") + QString::number(rows) + QStringLiteral(": ") +
                   cols.join(QStringLiteral(", "));
    }
    return out;
}

// Picks the script by the set's own dialect, so one test body serves both engines.
QString shippedScript(Connection& db) {
    return DatabaseUpgrade::loadScript(db.dialect());
}

// The generated part of each engine's script follows the dictionary and the seed data. With
// OPTICAL_UPDATE_UPGRADE_SCRIPTS=1 (tools/upgrade-scripts) the scripts are rewritten instead.
TEST(UpgradeScript, GeneratedPartFollowsTheDictionary) {
    QStringList errors;
    const DataDictionary dictionary =
        DataDictionary::loadFolder(DataDictionary::defaultFolder(), &errors);
    // Stops here, because statements generated from a half-read dictionary would be compared, or
    // in rewrite mode even written to the scripts.
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString seeds = ProgramFolder::resourcesPath() + QStringLiteral("ShareDATA");
    // An unset or non-numeric variable reads as 0, so the test only compares unless told
    // otherwise.
    const bool rewrite = qEnvironmentVariableIntValue("OPTICAL_UPDATE_UPGRADE_SCRIPTS") == 1;
    for (int dbType : {0, 1}) {
        const auto dialect = Dialect::create(dbType);
        QFile f(DatabaseUpgrade::scriptPath(*dialect));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        f.close();
        // Takes the present text as its base, so a script that is up to date comes out exactly as
        // it went in.
        const QString expected = DatabaseUpgrade::withGeneratedPart(
            text, DatabaseUpgrade::generatedStatements(dictionary, *dialect, seeds));
        if (rewrite) {
            // Truncate drops the old tail when the new text is shorter.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(expected.toUtf8());
            // The text read above is still the old one; comparing it now would report a script
            // that has just been rewritten.
            continue;
        }
        // Compared as a bool, so a failure names the file and does not print two whole scripts.
        // EXPECT lets the second engine be checked as well.
        EXPECT_TRUE(text == expected)
            << f.fileName().toStdString()
            << " is out of date with the dictionary: run tools/upgrade-scripts";
    }
}

// The keywords match in either case, and "column" and "if not exists" may be missing. The names
// come back as they were spelled.
TEST(UpgradeScript, AddColumnStatementsAreRecognised) {
    QString t, c;
    EXPECT_TRUE(DatabaseUpgrade::parseAddColumn(QStringLiteral("alter table BM_SP add ZDJ numeric"),
                                                &t, &c));
    EXPECT_EQ(t, QStringLiteral("BM_SP"));
    EXPECT_EQ(c, QStringLiteral("ZDJ"));
    EXPECT_TRUE(DatabaseUpgrade::parseAddColumn(
        QStringLiteral("ALTER TABLE x ADD COLUMN IF NOT EXISTS y int"), &t, &c));
    EXPECT_EQ(c, QStringLiteral("y"));
    // "add constraint x_INDEX" has the same shape as "add ZDJ numeric", so the keyword has to be
    // told from a column name.
    EXPECT_FALSE(DatabaseUpgrade::parseAddColumn(
        QStringLiteral("alter table x add constraint x_INDEX primary key(a)"), &t, &c));
    EXPECT_FALSE(DatabaseUpgrade::parseAddColumn(QStringLiteral("update x set a=1"), &t, &c));
}

// Signed text has two decimals and a plus for positive values, while zero carries no sign. The
// version order is strict: a version is not below itself.
TEST(UpgradeScript, SignedTextAndVersionOrder) {
    EXPECT_EQ(DatabaseUpgrade::signedText(1.5), QStringLiteral("+1.50"));
    EXPECT_EQ(DatabaseUpgrade::signedText(-2.25), QStringLiteral("-2.25"));
    EXPECT_EQ(DatabaseUpgrade::signedText(0), QStringLiteral("0.00"));
    EXPECT_FALSE(
        DatabaseUpgrade::versionBelow(QStringLiteral("Ver16.0127"), QStringLiteral("Ver16.0127")));
    EXPECT_TRUE(
        DatabaseUpgrade::versionBelow(QStringLiteral("Ver15.1231"), QStringLiteral("Ver16.0127")));
    EXPECT_TRUE(DatabaseUpgrade::versionBelow(QStringLiteral(""), QStringLiteral("Ver16.0127")));
}

// Every test runs once for each engine, on a set created for that run alone, so it may drop tables
// and rewrite stamps without disturbing another.
class UpgradeTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Comes before the set is created, since a PostgreSQL set needs the server.
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set_ = std::make_unique<TestAccountSet>(GetParam());
    }
    void TearDown() override { set_.reset(); }

    Connection& db() { return set_->db(); }
    // Makes a new DatabaseUpgrade for each call, so failures of an earlier run do not mix in. The
    // result is false when a statement fails and also when the set carries a newer stamp.
    bool upgrade(const QString& script) {
        DatabaseUpgrade u(db(), &set_->registry());
        u.setProgramFolder(set_->folder().path() + QLatin1Char('/'));
        const bool ok = u.run(script);
        // Copied out because the upgrade object ends with this call, while the assertions print
        // the text afterwards.
        lastFailures_ = u.failureText();
        return ok;
    }
    QString version() {
        return db().scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString();
    }

    std::unique_ptr<TestAccountSet> set_;
    // Holds the text of the latest upgrade() call only.
    QString lastFailures_;
};

// A new set already has all that the script brings, so each statement has to find nothing left to
// do.
TEST_P(UpgradeTest, ACreatedSetUpgradedChangesNothing) {
    const QStringList before = snapshot(db(), GetParam());
    // Guards the comparison below: two empty snapshots would be equal too.
    ASSERT_GT(before.size(), 90);
    // The registry is a database of its own which snapshot() does not read, so its dictionary rows
    // are counted separately.
    const int dictionaryRows =
        set_->registry().scalar(QStringLiteral("select count(*) from TB_MX")).toInt();
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_EQ(snapshot(db(), GetParam()), before);
    EXPECT_EQ(set_->registry().scalar(QStringLiteral("select count(*) from TB_MX")).toInt(),
              dictionaryRows);
    EXPECT_EQ(version(), TFormDM::SoftVersion());
}

// Takes away whole tables, a column, seed rows and dictionary rows, since each kind of loss has to
// be made good. The second run then has to leave the repaired set alone.
TEST_P(UpgradeTest, AnOlderSetGetsWhatItLacksAndASecondRunChangesNothing) {
    const QStringList current = snapshot(db(), GetParam());
    // An older account set: no member cards, no stock alarm limits, products without ZDJ, no
    // glasses types and a dictionary copy without BM_SP.ZDJ, stamped with an older version.
    db().exec(QStringLiteral("drop table HY_CARD"));
    db().exec(QStringLiteral("drop table SP_KCYJ"));
    db().exec(QStringLiteral("alter table BM_SP drop column ZDJ"));
    db().exec(QStringLiteral("delete from BM_YJLX"));
    // The whole row goes, so the upgrade has to bring back the layout bytes together with it.
    db().exec(QStringLiteral("delete from GG_PZ where ShortName='XSD'"));
    db().exec(QStringLiteral("delete from GG_TB_MX where TableName='BM_SP' and MC='ZDJ'"));
    db().exec(QStringLiteral("delete from GG_TB_ZB where TableName='HY_CARD'"));
    db().exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver16.0512'"));
    // The dictionary is kept twice, in the set's GG_TB_MX and in the registry's TB_MX. Both lose
    // the row, so that each repair is proved by itself.
    set_->registry().exec(QStringLiteral("delete from TB_MX where TableName='BM_SP' and MC='ZDJ'"));

    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_TRUE(db().tableExists(QStringLiteral("HY_CARD")));
    // PostgreSQL reports the column as zdj, hence the comparison without case.
    EXPECT_TRUE(
        db().columns(QStringLiteral("BM_SP")).contains(QStringLiteral("ZDJ"), Qt::CaseInsensitive));
    // The table was emptied above, so all seven rows come from the upgrade. Reading one name back
    // also shows that Chinese text arrives intact.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_YJLX")).toInt(), 7);
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_YJLX where BM='07'")).toString(),
              QStringLiteral("角膜塑形"));
    // A print kind the older set lacks comes with its default layout's bytes.
    QFile layout(ProgramFolder::resourcesPath() + QStringLiteral("ShareDATA/XSD1.frf"));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    EXPECT_EQ(db().scalar(QStringLiteral("select FileData from GG_PZ where ShortName='XSD'"))
                  .toByteArray(),
              layout.readAll());
    // Exactly one: a row inserted twice would be as wrong as a missing one.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "select count(*) from GG_TB_MX where TableName='BM_SP' and MC='ZDJ'"))
                  .toInt(),
              1);
    EXPECT_EQ(set_->registry()
                  .scalar(QStringLiteral(
                      "select count(*) from TB_MX where TableName='BM_SP' and MC='ZDJ'"))
                  .toInt(),
              1);
    EXPECT_EQ(version(), TFormDM::SoftVersion());

    const QStringList once = snapshot(db(), GetParam());
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_EQ(snapshot(db(), GetParam()), once);
    // Only the column order of the re-added column may differ from a new set; compare by table.
    EXPECT_EQ(once.size(), current.size());
}

TEST_P(UpgradeTest, RegistryLinesRunOnlyWhileTheRegistryIsOpen) {
    // A marker line sends the statements after it to one database: [ZT] to the registry, [DB] to
    // the account set.
    const QString script = QStringLiteral("[ZT]\nupdate GG_ZT set Detail='脚本'\n[DB]\n"
                                          "update GG_XTBL set DWJC='升级'\n");
    // Queries anew at each call, because the registry is closed and opened again in between.
    auto detail = [this] {
        return set_->registry().scalar(QStringLiteral("select Detail from GG_ZT")).toString();
    };
    // With the registry closed its lines are passed over without counting as failures: the run
    // succeeds and the [DB] line takes effect.
    set_->registry().close();
    ASSERT_TRUE(upgrade(script)) << lastFailures_.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select DWJC from GG_XTBL")).toString(),
              QStringLiteral("升级"));
    AccountSetRegistry::open(set_->registry(), set_->folder().file(QStringLiteral("data/zt.mdb")));
    // Proves that the first run really skipped the line, before the second run applies it.
    EXPECT_NE(detail(), QStringLiteral("脚本"));
    ASSERT_TRUE(upgrade(script)) << lastFailures_.toStdString();
    EXPECT_EQ(detail(), QStringLiteral("脚本"));
}

// The registry is repaired as the set is: the dropped column returns, and the deleted row is there
// once and not twice.
TEST_P(UpgradeTest, AnOldRegistryGetsTheDictionaryColumnsItLacks) {
    set_->registry().exec(QStringLiteral("alter table TB_ZB drop column BillName"));
    set_->registry().exec(QStringLiteral("delete from TB_ZB where TableName='HY_CARD'"));
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_TRUE(set_->registry()
                    .columns(QStringLiteral("TB_ZB"))
                    .contains(QStringLiteral("BillName"), Qt::CaseInsensitive));
    EXPECT_EQ(set_->registry()
                  .scalar(QStringLiteral("select count(*) from TB_ZB where TableName='HY_CARD'"))
                  .toInt(),
              1);
}

TEST_P(UpgradeTest, EveryFailingStatementIsReportedAndTheRestStillRuns) {
    const QString script = QStringLiteral("update GG_XTBL set DWJC='一'\n"
                                          "\n"
                                          "[db]\n" // not a marker: runs as a statement and fails
                                          "update NO_SUCH_TABLE set A=1;\n"
                                          "update GG_XTBL set DWMC='二';\n");
    // Built here and not through upgrade(), because the test reads the list of failures itself. It
    // also shows that a run needs no registry.
    DatabaseUpgrade u(db(), nullptr);
    u.setProgramFolder(set_->folder().path() + QLatin1Char('/'));
    EXPECT_FALSE(u.run(script));
    // Has to stop the test on a wrong size, since at(0) and at(1) below need both entries.
    ASSERT_EQ(u.failures().size(), 2);
    EXPECT_EQ(u.failures().at(0).line, 3);
    EXPECT_EQ(u.failures().at(0).statement, QStringLiteral("[db]"));
    EXPECT_EQ(u.failures().at(1).line, 4);
    // The closing semicolon is not part of the reported statement.
    EXPECT_EQ(u.failures().at(1).statement, QStringLiteral("update NO_SUCH_TABLE set A=1"));
    EXPECT_TRUE(u.failureText().contains(QStringLiteral("NO_SUCH_TABLE")));
    // The argument limits how many failures are spelled out. With 1, the [db] line is shown and
    // the other failure appears only in the closing count.
    EXPECT_FALSE(u.failureText(1).contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_TRUE(u.failureText(1).endsWith(QStringLiteral("……另有1条语句执行失败")));
    EXPECT_EQ(db().scalar(QStringLiteral("select DWMC from GG_XTBL")).toString(),
              QStringLiteral("二"));
    // The stamp is still written.
    EXPECT_EQ(version(), TFormDM::SoftVersion());
}

TEST_P(UpgradeTest, TheStampFollowsTheProgramAndAHigherStampRefusesTheLogin) {
    // A set with a null stamp counts as older than the program and is stamped.
    db().exec(QStringLiteral("update GG_XTBL set SoftVersion=null"));
    ASSERT_TRUE(upgrade(QString()));
    EXPECT_EQ(version(), TFormDM::SoftVersion());

    // Stamped by a newer program: the upgrade leaves it, and the login refuses the set.
    db().exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver99.0101'"));
    // Refused before any statement runs: the result is false, the stamp stays and DWJC does not
    // become x.
    EXPECT_FALSE(upgrade(QStringLiteral("update GG_XTBL set DWJC='x'")));
    EXPECT_EQ(version(), QStringLiteral("Ver99.0101"));
    EXPECT_NE(db().scalar(QStringLiteral("select DWJC from GG_XTBL")).toString(),
              QStringLiteral("x"));
    // A global that outlives the call, so it is cleared first and the result belongs to this
    // LoadOptions() alone.
    LoginRefused = false;
    TFormDM::LoadOptions();
    EXPECT_TRUE(LoginRefused);

    // Upgraded again by this program after the newer stamp is gone: the login passes.
    db().exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver10.0101'"));
    ASSERT_TRUE(upgrade(QString()));
    EXPECT_EQ(version(), TFormDM::SoftVersion());
    // Still true from the refusal above; without this line an old result could be taken for a new
    // one.
    LoginRefused = false;
    TFormDM::LoadOptions();
    EXPECT_FALSE(LoginRefused);
}

// Below Ver16.0127 kind 6 becomes 4 and kind 3 becomes 8. A set stamped exactly Ver16.0127 keeps
// its 6 and 3, so the limit itself is not included.
TEST_P(UpgradeTest, PayKindsAreRenumberedOnlyBelowTheWarehouseVersion) {
    // The stamp before the upgrade, and the kinds expected afterwards for the rows T6 and T3.
    struct Case {
        const char* version;
        int six;
        int three;
    } cases[] = {{"Ver16.0127", 6, 3}, {"Ver15.1231", 4, 8}};
    for (const Case& c : cases) {
        // Removes the rows of the case before, whose kinds may already be renumbered.
        db().exec(QStringLiteral("delete from BM_JSFS where BM in ('T6','T3')"));
        db().exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX) values ('T6','储值',6)"));
        db().exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX) values ('T3','积分',3)"));
        // Needed for each case, because every successful upgrade replaces the stamp with the
        // program's version.
        db().exec(QStringLiteral("update GG_XTBL set SoftVersion=?"),
                  {QString::fromLatin1(c.version)});
        ASSERT_TRUE(upgrade(QString())) << lastFailures_.toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("select LX from BM_JSFS where BM='T6'")).toInt(),
                  c.six)
            << c.version;
        EXPECT_EQ(db().scalar(QStringLiteral("select LX from BM_JSFS where BM='T3'")).toInt(),
                  c.three)
            << c.version;
    }
}

// Columns, dictionary rows, key captions and partner kinds all change together when the stamp is
// below the warehouse version.
TEST_P(UpgradeTest, WarehousesBecomeDepartmentsBelowTheWarehouseVersion) {
    db().exec(
        QStringLiteral("create table CK_OLD(ID varchar(10) not null primary key, CKBM varchar(10), "
                       "CKMC varchar(50))"));
    db().exec(QStringLiteral("insert into CK_OLD(ID,CKBM,CKMC) values ('1','01','总店')"));
    db().exec(QStringLiteral(
        "insert into GG_TB_MX(TableName,XH,MC,LX,KD) values ('CK_OLD',20,'CKBM','varchar',10)"));
    // The dictionary says width 20 although the column was created with 50; after the upgrade the
    // row has to say 50.
    db().exec(QStringLiteral(
        "insert into GG_TB_MX(TableName,XH,MC,LX,KD) values ('CK_OLD',30,'CKMC','varchar',20)"));
    db().exec(QStringLiteral(
        "insert into GG_KEY_HOT(XH,ITEM,KEY_LIST) values (901,'输入焦点定位：调出仓库','F9')"));
    // Old kind 2 has to become 3 and old kind 3 has to become 4. Done one after the other in that
    // order, W1 would be moved twice and end as 4.
    db().exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,DWLX,LB) values ('W1','批发商',2,'x'),('W2','会员',3,'y')"));
    db().exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver15.0601'"));

    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    // The values under the new names show that the columns were renamed with their contents and
    // not just added empty.
    EXPECT_EQ(db().scalar(QStringLiteral("select BMBM from CK_OLD")).toString(),
              QStringLiteral("01"));
    EXPECT_EQ(db().scalar(QStringLiteral("select BMMC from CK_OLD")).toString(),
              QStringLiteral("总店"));
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "select KD from GG_TB_MX where TableName='CK_OLD' and MC='BMMC'"))
                  .toInt(),
              50);
    // No row under an old name may stay beside the renamed one.
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "select count(*) from GG_TB_MX where TableName='CK_OLD' and MC like 'CK%'"))
            .toInt(),
        0);
    EXPECT_EQ(db().scalar(QStringLiteral("select ITEM from GG_KEY_HOT where XH=901")).toString(),
              QStringLiteral("输入焦点定位：调出部门"));
    EXPECT_EQ(db().scalar(QStringLiteral("select LB from BM_WLDW where BM='W1'")).toString(),
              QStringLiteral("31"));
    EXPECT_EQ(db().scalar(QStringLiteral("select DWLX from BM_WLDW where BM='W1'")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select LB from BM_WLDW where BM='W2'")).toString(),
              QStringLiteral("41"));
    EXPECT_EQ(db().scalar(QStringLiteral("select DWLX from BM_WLDW where BM='W2'")).toInt(), 4);
    // The former LB value is kept in lb_bak before 31 replaces it.
    EXPECT_EQ(db().scalar(QStringLiteral("select lb_bak from BM_WLDW where BM='W1'")).toString(),
              QStringLiteral("x"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_DWLB where MC='默认'")).toInt(),
              4);
    EXPECT_EQ(version(), TFormDM::SoftVersion());
}

TEST_P(UpgradeTest, DecimalRangesEndInACommaAndPrintFormatsMoveIntoTheirFolders) {
    // Lacks the closing comma. With one at both ends, each name in the list can be found as
    // ",KCSL,", the last one included.
    db().exec(QStringLiteral("update GG_TB_XS set FW=',SL,KCSL' where XH=1"));
    const QString base = set_->folder().path() + QStringLiteral("/PrintFormatDJ/");
    QDir().mkpath(base);
    QFile f(base + QStringLiteral("采购订货单(自定义).frf"));
    // An empty file is enough, since only its place is checked.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(upgrade(QString())) << lastFailures_.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select FW from GG_TB_XS where XH=1")).toString(),
              QStringLiteral(",SL,KCSL,"));
    // The folder is named after the part before the bracket: 采购订货单(自定义).frf goes into 采购订货单 below
    // 自定义打印格式.
    EXPECT_TRUE(
        QFile::exists(base + QStringLiteral("自定义打印格式/采购订货单/采购订货单(自定义).frf")));
    // Moved and not copied: the old place is empty, and no folder of that name stands directly
    // under PrintFormatDJ.
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("采购订货单(自定义).frf")));
    EXPECT_FALSE(QDir(base + QStringLiteral("采购订货单")).exists());
}

TEST_P(UpgradeTest, OldNumericPowersBecomeSignedTextAndPrescriptionsMoveToTheHeader) {
    // A database of the numeric-power days: QGD/SGD numbers, prescriptions as line rows.
    db().exec(QStringLiteral("alter table BM_SP drop column QGD"));
    db().exec(QStringLiteral("alter table BM_SP drop column SGD"));
    // Dropped and added again, because SQLite cannot change the type of a column in place.
    db().exec(QStringLiteral("alter table BM_SP add QGD numeric(16,4)"));
    db().exec(QStringLiteral("alter table BM_SP add SGD numeric(16,4)"));
    // The dictionary has to describe the old type too; its return to varchar is checked further
    // down.
    db().exec(QStringLiteral(
        "update GG_TB_MX set LX='numeric' where TableName='BM_SP' and MC in ('QGD','SGD')"));
    db().exec(
        QStringLiteral("insert into BM_SP(BM,MC,QGD,SGD,ZSL) values ('P1','镜片',1.5,-2.25,1.56)"));
    // A product whose powers are zero ends with no power text at all, unlike the prescription
    // value 0 below, which becomes 0.00.
    db().exec(QStringLiteral("insert into BM_SP(BM,MC,QGD,SGD,ZSL) values ('P2','镜架',0,0,0)"));
    db().exec(QStringLiteral("drop table YGD_ZB"));
    db().exec(QStringLiteral("drop table YGD_MX"));
    // Only the key is there, so every header column read below has to be added by the upgrade.
    db().exec(QStringLiteral("create table YGD_ZB(ID varchar(16) not null primary key)"));
    db().exec(QStringLiteral(
        "create table YGD_MX(ID varchar(16) not null, XH integer not null, QJ numeric(16,4), "
        "ZJ numeric(16,4), ZX varchar(10), LJ varchar(10), DX varchar(10), JG numeric(16,4), "
        "TG varchar(10), LYSL varchar(10), JZSL varchar(10), JJFH varchar(10), TJ varchar(10), "
        "YXHS varchar(10), JH varchar(10), primary key(ID,XH))"));
    db().exec(QStringLiteral("insert into YGD_ZB(ID) values ('Y1')"));
    db().exec(QStringLiteral(
        "insert into YGD_MX(ID,XH,QJ,ZJ,JG,ZX,YXHS) values ('Y1',1,-1.25,0.5,0,'90','H1')"));
    db().exec(QStringLiteral(
        "insert into YGD_MX(ID,XH,QJ,ZJ,JG,ZX,YXHS) values ('Y1',2,2,-0.75,1,'180','H2')"));

    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select QGD from BM_SP where BM='P1'")).toString(),
              QStringLiteral("+1.50"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SGD from BM_SP where BM='P1'")).toString(),
              QStringLiteral("-2.25"));
    // Joined from both powers with two decimals and ZSL with three: 1.5, -2.25 and 1.56 give
    // +1.50/-2.25/1.560.
    EXPECT_EQ(db().scalar(QStringLiteral("select SX03 from BM_SP where BM='P1'")).toString(),
              QStringLiteral("+1.50/-2.25/1.560"));
    EXPECT_TRUE(
        db().scalar(QStringLiteral("select QGD from BM_SP where BM='P2'")).toString().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select QJ1 from YGD_ZB")).toString(),
              QStringLiteral("-1.25"));
    EXPECT_EQ(db().scalar(QStringLiteral("select QJ2 from YGD_ZB")).toString(),
              QStringLiteral("+2.00"));
    EXPECT_EQ(db().scalar(QStringLiteral("select ZJ2 from YGD_ZB")).toString(),
              QStringLiteral("-0.75"));
    EXPECT_EQ(db().scalar(QStringLiteral("select XJG1 from YGD_ZB")).toString(),
              QStringLiteral("0.00"));
    EXPECT_EQ(db().scalar(QStringLiteral("select ZX2 from YGD_ZB")).toString(),
              QStringLiteral("180"));
    EXPECT_EQ(db().scalar(QStringLiteral("select YXHS from YGD_ZB")).toString(),
              QStringLiteral("H1"));
    // The old line table is gone; YGD_MX is now the final-inspection table.
    EXPECT_NO_THROW(db().exec(QStringLiteral("select ID,N01 from YGD_MX")));
    // Only the old line table had XH, so the error proves that it was replaced and not merely
    // extended.
    EXPECT_THROW(db().exec(QStringLiteral("select XH from YGD_MX")), DbError);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select LX from GG_TB_MX where TableName='BM_SP' and MC='QGD'"))
            .toString(),
        QStringLiteral("varchar"));
    // Done once: the second run finds text powers and leaves everything.
    const QStringList once = snapshot(db(), GetParam());
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_EQ(snapshot(db(), GetParam()), once);
}

// The old table is keyed by product alone and so holds one picture each. The upgrade adds the
// number XH and gives the existing picture 1.
TEST_P(UpgradeTest, PicturesOfOldSetsAreNumbered) {
    db().exec(QStringLiteral("drop table SP_PIC"));
    // The engines name their binary type differently, so the dialect supplies it.
    db().exec(QStringLiteral(
                  "create table SP_PIC(SPBM varchar(20) not null, PIC %1, FileName varchar(255), "
                  "constraint SP_PIC_INDEX primary key(SPBM))")
                  .arg(db().dialect().blobType()));
    db().exec(QStringLiteral("insert into SP_PIC(SPBM,FileName) values ('P1','a.jpg')"));
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select XH from SP_PIC where SPBM='P1'")).toInt(), 1);
    // Checked on PostgreSQL only, as SQLite has no ALTER TABLE form that changes a primary key.
    if (GetParam() == Engine::Postgres) {
        // The key now takes a second picture of the product.
        db().exec(QStringLiteral("insert into SP_PIC(SPBM,XH,FileName) values ('P1',2,'b.jpg')"));
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from SP_PIC")).toInt(), 2);
    }
}

// A line without LX takes the LX of the BM_JSFS row with the same BM: C1 gets 0 through U0 and R1
// gets 1 through U1.
TEST_P(UpgradeTest, SettlementLinesWithoutAKindTakeTheirMethodsKind) {
    db().exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX) values ('U0','现金',0)"));
    db().exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX) values ('U1','银行',1)"));
    // Written before every settlement line carried its kind; the stored kind 4 stays.
    db().exec(
        QStringLiteral("insert into CZD_JS(ID,XH,BM,MC,JSJE) values ('C1',1,'U0','现金',500)"));
    db().exec(
        QStringLiteral("insert into RKD_JS(ID,XH,BM,MC,JSJE) values ('R1',1,'U1','银行',80)"));
    db().exec(
        QStringLiteral("insert into XSD_JS(ID,XH,BM,MC,LX,JSJE) values ('S1',1,'U0','现金',4,9)"));
    // No method ZZ exists, so nothing can be looked up and the kind has to stay null.
    db().exec(QStringLiteral("insert into SKD_JS(ID,XH,BM,MC,JSJE) values ('K1',1,'ZZ','旧',5)"));
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    const struct {
        const char* sql;
        QVariant kind;
    } cases[] = {{"select LX from CZD_JS where ID='C1'", 0},
                 {"select LX from RKD_JS where ID='R1'", 1},
                 {"select LX from XSD_JS where ID='S1'", 4},
                 {"select LX from SKD_JS where ID='K1'", QVariant()}}; // method gone: unknown
    for (const auto& c : cases) {
        const QVariant stored = db().scalar(QLatin1String(c.sql));
        // Null is compared first, because toInt() turns null into 0, which is also the kind of U0.
        // An unfilled C1 would otherwise pass.
        EXPECT_EQ(stored.isNull(), c.kind.isNull()) << c.sql;
        if (!c.kind.isNull()) {
            EXPECT_EQ(stored.toInt(), c.kind.toInt()) << c.sql;
        }
    }
}

// A print-format row stored before its kind shipped a layout gets the shipped one; a layout
// stored by the administrator stays as it is.
TEST_P(UpgradeTest, PrintFormatRowsWithoutALayoutGetTheShippedOne) {
    db().exec(QStringLiteral("update GG_PZ set FileData=null, AddDate=null where ShortName='BSD'"));
    // A layout of just this one line, with its own date, stands for one stored by hand.
    db().exec(QStringLiteral("update GG_PZ set FileData=?, AddDate='2026-05-01 10:00:00' "
                             "where ShortName='BYD'"),
              {QByteArray("OPTICAL-LAYOUT 1\n")});
    ASSERT_TRUE(upgrade(shippedScript(db()))) << lastFailures_.toStdString();
    const QByteArray shipped = db().scalar(QStringLiteral("select FileData from GG_PZ where "
                                                          "ShortName='BSD'"))
                                   .toByteArray();
    EXPECT_TRUE(shipped.startsWith("OPTICAL-LAYOUT 1")) << shipped.left(40).toStdString();
    // The hand-stored stub above is 17 bytes long, so the size tells a real layout from a bare
    // first line.
    EXPECT_GT(shipped.size(), 1000);
    EXPECT_EQ(db().scalar(QStringLiteral("select FileData from GG_PZ where ShortName='BYD'"))
                  .toByteArray(),
              QByteArray("OPTICAL-LAYOUT 1\n"));
    // The date has to survive as well, which shows that the row was not written again.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select AddDate from GG_PZ where ShortName='BYD'")).toDateTime(),
        QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
}

// The engine's name becomes the suffix of each test name, so the tests of one engine can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Engines, UpgradeTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
