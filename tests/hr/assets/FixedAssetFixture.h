/*
 * Seeds a database for fixed-asset tests and gives them the steps to save a card and read back
 * what was stored. A Card holds plain numbers; fill copies them into a FixedAssetCard that has
 * already looked up its code, and inputs supplies the dates and category name that save takes
 * separately. addCard runs the three in order: look up, fill, save. carried and tables query the
 * database, so they show stored rows and not values still being edited.
 */
#pragma once

#include "hr/assets/AssetDepreciation.h"
#include "hr/assets/FixedAssetCard.h"
#include "tests/trade/TradeFixture.h"

// The trade fixture (2026-03-14) with the top-level departments 00 "总部" and 09 "仓库", the
// chart's fixed-asset accounts (1601 固定资产, 1602 累计折旧, 5502 > 550201 折旧费) and the
// category 01.
class FixedAssetTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // A fatal failure or skip in the base set-up only returns from it, so this check keeps the
        // inserts below from running without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        UserCode = QStringLiteral("000");
        // Set again for every test, because with the books enabled a voucher dated before the
        // current month is refused.
        AccountSetEnabled = false;
        exec("insert into FA_Type(BM,MC,QY_FLAG) values('01','办公设备','T')");
        // Assets are used by top-level departments.
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('00','总部','','总部',0,'T')");
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values('09','仓库','','总部',0,'T')");
        account("1601", "固定资产", "固定资产");
        account("1602", "累计折旧", "累计折旧");
        account("5502", "管理费用", "管理费用");
        account("5502,550201", "折旧费", "管理费用-折旧费");
    }

    // Takes the comma-separated path from the top account: "5502,550201" gives code 550201, parent
    // path "5502" and level 2, while "1601" gives an empty parent and level 1.
    void account(const QString& id, const QString& name, const QString& full) {
        exec("insert into BM_KM(ID,BM,MC,QC,CC,FL,QY_FLAG) values(?,?,?,?,?,?,'T')",
             {id, id.section(QLatin1Char(','), -1), name, full, int(id.count(QLatin1Char(','))) + 1,
              id.section(QLatin1Char(','), 0, -2)});
    }

    // A card as the card window saves it in mode 增加, every check passed.
    struct Card {
        QString code = QStringLiteral("A1");
        QString depMode = QStringLiteral("平均年限法");
        // Straight-line depreciation comes to (12000 - 600) / 60 = 190 a month, the figure the
        // tests expect after one audited month.
        double org = 12000, net = 600, life = 60, lastPeriods = 0, lastValue = 0;
        QDate inDate = QDate(2026, 2, 10);
    };
    // Leaves out the code and booking date, which come through lookUp and inputs, and does not
    // post the row. Each amount is reported with fieldChanged right after it is set.
    static void fill(FixedAssetCard& c, const Card& d) {
        Dataset& k = c.card;
        k.edit();
        k.setValue("Name", QStringLiteral("收银机"));
        k.setValue("TypeCode", "01");
        k.setValue("UseDept", QStringLiteral("总部"));
        k.setValue("FaSubCode", "1601");
        k.setValue("FaSubName", QStringLiteral("固定资产"));
        k.setValue("AccDepSubCode", "1602");
        k.setValue("AccDepSubName", QStringLiteral("累计折旧"));
        k.setValue("DepExpSubCode", "550201");
        k.setValue("DepExpSubName", QStringLiteral("管理费用-折旧费"));
        k.setValue("DepMode", d.depMode);
        k.setValue("OrgValue", d.org);
        c.fieldChanged("OrgValue");
        k.setValue("LastDepPerid", d.lastPeriods);
        c.fieldChanged("LastDepPerid");
        k.setValue("LastDepValue", d.lastValue);
        c.fieldChanged("LastDepValue");
        k.setValue("NetValue", d.net);
        c.fieldChanged("NetValue");
        k.setValue("LifeSpan", d.life);
        c.fieldChanged("LifeSpan");
    }
    static FixedAssetCard::Inputs inputs(const QDate& inDate,
                                         const QDate& cut = QDate(2026, 3, 14)) {
        return {inDate, inDate, cut, QStringLiteral("办公设备")};
    }
    // Saves a new card; fails the test on a refusal.
    void addCard(const Card& d) {
        FixedAssetCard c(db(), AssetTexts::kAdd);
        // A failed assertion leaves only addCard; the calling test goes on.
        ASSERT_TRUE(c.lookUp(d.code, ServerDate).warning.isEmpty());
        fill(c, d);
        const FixedAssetCard::Refusal r = c.save(inputs(d.inDate));
        ASSERT_FALSE(r) << r.message.toStdString();
    }
    // The card's accumulated periods, depreciation and net value.
    struct Carried {
        double periods = 0, value = 0, remainder = 0;
    };
    Carried carried(const QString& code = QStringLiteral("A1")) {
        Dataset q(&db());
        q.open("select AccDepPerid,AccDepValue,RemainderValue from FA_Info where Code=?", {code});
        return {q.asFloat("AccDepPerid"), q.asFloat("AccDepValue"), q.asFloat("RemainderValue")};
    }
    // Every table the asset steps write.
    QStringList tables() {
        // The fixed row order lets snapshots taken before and after a failed step be compared as
        // plain lists.
        return rowsOf({"select * from FA_Info order by Code",
                       "select * from FA_Change order by FaCode,ChangeType",
                       "select * from FA_Attachment order by FaCode,SN",
                       "select * from FA_Depreciation order by Period,FaCode",
                       "select * from JZPZ_ZB order by ID",
                       "select * from JZPZ_MX order by ID,XH"});
    }
};

#define FIXED_ASSET_ENGINES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
