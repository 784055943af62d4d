/*
 * Runs twenty shell routines in turn while six datasets of the data module stand open on the
 * middle one of three stores, and checks after each routine that every dataset is still open,
 * still has its three rows and still stands on the same one. The routines work on a small account
 * set seeded in SetUp, and several entries also check a result computed from those seeds. All of
 * them share one database and the same open datasets, so a disturbance by one entry stays visible
 * in the entries after it. The whole test runs once on SQLite and once on PostgreSQL.
 */
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A caller that holds rows on the data module's shared queries keeps them, and its place in
// them, across every routine that runs statements of its own.
class SharedQueriesTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        Connection& c = set->db();
        // Three stores put row 2 between two neighbours, so a cursor moved to the first or last
        // row shows. They also make 04 the next code that GetNewCode is expected to return.
        for (const char* bm : {"01", "02", "03"})
            c.exec(QStringLiteral("insert into BM_BM(BM,MC,FL,LX) values(?,?,'*','门店')"),
                   {QString::fromLatin1(bm), QStringLiteral("门店") + QString::fromLatin1(bm)});
        // A pack of 10 makes the 25 pieces in the SplitPackQty entry come to 2 whole packs, and 25
        // in LSJ is the value GetProductFloat must read back.
        c.exec(QStringLiteral("insert into BM_SP(BM,MC,MJSL,LSJ) values('P1','镜片',10,25)"));
        // The PinyinInitials entry expects D for this character.
        c.exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values('丟','D')"));
    }

    ScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed first and prompt still exists while the account
    // set closes.
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(SharedQueriesTest, RoutinesLeaveTheCallersRowsAlone) {
    // The names serve only the failure output. Entries run in the order listed, with no reset in
    // between.
    const struct {
        const char* name;
        std::function<void()> run;
    } routines[] = {
        {"GetServerDate", [] { TFormDM::GetServerDate(); }},
        {"WriteLog", [] { TFormDM::WriteLog(QStringLiteral("测试")); }},
        {"LoadOptions", [] { TFormDM::LoadOptions(); }},
        {"LookupName", [] { TFormDM::LookupName(QStringLiteral("BM_BM"), QStringLiteral("02")); }},
        {"SelectValue",
         [] {
             TFormDM::SelectValue(QStringLiteral("BM_SP"), QStringLiteral("MC"),
                                  QStringLiteral("BM"), QStringLiteral("P1"));
         }},
        {"RowExists",
         [] { TFormDM::RowExists(QStringLiteral("BM_SP"), QStringLiteral("BM"), "P1"); }},
        {"CodeExists", [] { TFormDM::CodeExists(nullptr, QStringLiteral("BM_SP"), "P1"); }},
        {"DistinctValues", [] { TFormDM::DistinctValues(QStringLiteral("MC from BM_BM")); }},
        {"DenyOther",
         [] {
             // LoginName outlives this entry, so it is set to admin again before the next routine
             // runs.
             LoginName = QStringLiteral("zhang");
             QWidget owner;
             TFormDM::DenyOther(&owner, QStringLiteral("SEE_CB"));
             LoginName = QStringLiteral("admin");
         }},
        {"SplitPackQty",
         [this] {
             // A dataset of its own keeps the entry itself from touching the shared ones that are
             // being watched.
             Dataset line(&set->db());
             line.open(QStringLiteral("select 'P1' as SPBM, 25 as SL"));
             double packs = 0, rest = 0;
             TFormDM::SplitPackQty(line, packs, rest);
             EXPECT_EQ(packs, 2);
         }},
        {"ApplyFieldFormats",
         [this] {
             Dataset d(&set->db());
             d.open(QStringLiteral("select * from BM_SP"));
             TFormDM::ApplyFieldFormats(d);
         }},
        {"PinyinInitials", [] { EXPECT_EQ(PinyinInitials(QStringLiteral("丟")), "D"); }},
        {"GetNewCode",
         [] {
             QString code;
             GetNewCode(code, QString(), QStringLiteral("01"), QStringLiteral("BM_BM"), QString());
             EXPECT_EQ(code, QStringLiteral("04"));
         }},
        {"CodeInUse", [] { CodeInUse(QStringLiteral("SPBM"), QStringLiteral("P1"), "商品"); }},
        {"CategoryTree",
         [] {
             CategoryTree(QStringLiteral("*"), QStringLiteral("全部"), QStringLiteral("*"), false,
                          true, QStringLiteral("BM_SPLB"), QString());
         }},
        {"PartnerCategoryTree", [] { PartnerCategoryTree(QStringLiteral("全部"), 1, 1); }},
        {"OpenPagedQuery",
         [this] {
             Dataset page(&set->db());
             int pages = 0, rows = 0;
             // rows must be the 3 stores of the whole table, not the number of rows on the
             // requested page.
             OpenPagedQuery(page, "BM_BM", "BM", "BM,MC", "", 2, 1, pages, rows);
             EXPECT_EQ(rows, 3);
         }},
        {"GetDefaultMemberLevel",
         [] {
             QString level, price, twice, upgrade, discount;
             GetDefaultMemberLevel(level, price, twice, upgrade, discount);
         }},
        {"GetStoreCode",
         [] {
             // dept is passed in and may be changed by the call; a code that is already a store
             // must come back as it was.
             QString dept = QStringLiteral("02");
             GetStoreCode(dept, nullptr);
             EXPECT_EQ(dept, QStringLiteral("02"));
         }},
        {"GetProductFloat",
         [] { EXPECT_EQ(GetProductFloat(QStringLiteral("LSJ"), QStringLiteral("P1")), 25); }},
    };
    Dataset* shared[] = {&FormDM->SQL_1, &FormDM->SQL_2,    &FormDM->SQL_3,
                         &FormDM->SQL_4, &FormDM->SQL_DM_1, &FormDM->SQL_DM_2};
    for (Dataset* q : shared) {
        q->open(QStringLiteral("select BM,MC from BM_BM order by BM"));
        // Record numbers start at 1, so with the rows ordered by BM this is store 02.
        q->setRecNo(2);
    }
    for (const auto& r : routines) {
        SCOPED_TRACE(r.name);
        r.run();
        for (Dataset* q : shared) {
            EXPECT_TRUE(q->isOpen());
            // EXPECT_TRUE does not end the test, so a closed dataset is passed over here and the
            // remaining ones are still checked.
            if (!q->isOpen())
                continue;
            EXPECT_EQ(q->recordCount(), 3);
            // The row count alone would miss a moved cursor; the code of the current row shows it.
            EXPECT_EQ(q->asString(QStringLiteral("BM")), QStringLiteral("02"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedQueriesTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
