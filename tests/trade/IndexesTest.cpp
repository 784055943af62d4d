#include "shell/accountsets/DatabaseUpgrade.h"
#include "tests/trade/TradeFixture.h"

namespace {

using IndexesTest = TradeTest;

bool hasIndex(Connection& db, const QString& name) {
    // The catalogues differ by engine; a test may ask each its own way.
    const QString sql = db.dbType() == Dialect::Server
                            ? QStringLiteral("select 1 from pg_indexes where indexname=?")
                            : QStringLiteral("select 1 from sqlite_master where type='index' "
                                             "and name=?");
    return db.scalar(sql, {db.dbType() == Dialect::Server ? name.toLower() : name}).isValid();
}

// The look-up indexes come with a new account set and return with the upgrade.
TEST_P(IndexesTest, NewSetsHaveTheLookupIndexesAndTheUpgradeAddsThem) {
    const QStringList names = {"INDEX_DHD_MX_SPBM",  "INDEX_DHD_ZB_RQ",     "INDEX_RKD_ZB_DWBM",
                               "INDEX_XSD_ZB_BMBM",  "INDEX_KC_KCDTB_SPBM", "INDEX_BM_SP_LB",
                               "INDEX_HY_CARD_KHBM", "INDEX_XTD_ZB_ID_XSD"};
    for (const QString& n : names)
        EXPECT_TRUE(hasIndex(db(), n)) << n.toStdString();
    exec("drop index INDEX_DHD_MX_SPBM");
    exec("drop index INDEX_KC_KCDTB_SPBM");
    DatabaseUpgrade upgrade(db(), nullptr);
    upgrade.runScript(DatabaseUpgrade::loadScript(db().dialect()));
    EXPECT_TRUE(upgrade.failures().isEmpty()) << upgrade.failureText(3).toStdString();
    EXPECT_TRUE(hasIndex(db(), "INDEX_DHD_MX_SPBM"));
    EXPECT_TRUE(hasIndex(db(), "INDEX_KC_KCDTB_SPBM"));
}

// The short-code search's index of contained text: a trigram index on the server, a full-text
// table of trigrams on the embedded engine; the upgrade makes it again. On the server its
// statement never fails: an index the server cannot build leaves the caller's transaction going.
TEST_P(IndexesTest, TheContainsIndexIsMadeOnBothEnginesAndNeverFailsOnTheServer) {
    const QString name = "INDEX_BM_SP_JP_CONTAINS";
    const bool server = db().dbType() == Dialect::Server;
    const auto made = [&] { return server ? hasIndex(db(), name) : db().tableExists(name); };
    EXPECT_TRUE(made());
    exec(server ? "drop index " + name : "drop table " + name);
    DatabaseUpgrade upgrade(db(), nullptr);
    upgrade.runScript(DatabaseUpgrade::loadScript(db().dialect()));
    EXPECT_TRUE(upgrade.failures().isEmpty()) << upgrade.failureText(3).toStdString();
    EXPECT_TRUE(made());
    if (!server)
        return;

    db().begin();
    for (const QString& sql :
         db().dialect().containsIndex("INDEX_KC_KCDTB_KCSL_CONTAINS", "KC_KCDTB", "KCSL"))
        exec(sql);
    exec("insert into BM_SP(BM,MC,JP,QY_FLAG) values('P9','镜布','JB','T')");
    db().commit();
    EXPECT_FALSE(hasIndex(db(), "INDEX_KC_KCDTB_KCSL_CONTAINS"));
    EXPECT_EQ(scalar("select BM from BM_SP where JP like '%B%'").toString(), "P9");
}

TRADE_ENGINES(IndexesTest);

} // namespace
