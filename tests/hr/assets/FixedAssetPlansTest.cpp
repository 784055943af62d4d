#include "tests/hr/assets/FixedAssetFixture.h"

#include "tests/support/StatementPlans.h"

namespace {

using namespace AssetTexts;
namespace AD = AssetDepreciation;

// Beside the usual growing kinds: the depreciation rows, change records and attachments.
// (A month's generation reads the cards in register, all of them.)
const QStringList kAssetGrowing = {"FA_DEPRECIATION", "FA_CHANGE", "FA_ATTACHMENT"};

class FixedAssetPlansTest : public FixedAssetTest {};

// The card's save, voucher and delete and the month's generation, audit, un-audit, voucher and
// removal find their rows by an index on both engines.
TEST_P(FixedAssetPlansTest, PostingPathsFindTheirRowsByAnIndex) {
    // Some history, so a plan has rows to choose between.
    for (int i = 0; i < 30; ++i) {
        Card d;
        d.code = QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0'));
        addCard(d);
    }
    AD::generate(db(), "202602", ServerDate);
    AD::audit(db(), "202602", OperatorName);
    StatementPlans plans(db(), kAssetGrowing);
    plans.record([&] {
        Card d;
        d.code = "A1";
        FixedAssetCard c(db(), kAdd);
        c.lookUp("A1", ServerDate);
        fill(c, d);
        c.attachments.append();
        c.attachments.post();
        ASSERT_FALSE(c.save(inputs(QDate(2026, 2, 1))));
        FixedAssetCard e(db(), kEdit);
        e.lookUp("A1", ServerDate);
        ASSERT_FALSE(e.save(inputs(QDate(2026, 2, 1))));
        e.writeVoucher(ServerDate, OperatorName, UserCode);
        e.deleteRefusal();
        AD::generate(db(), "202603", ServerDate);
        AD::audit(db(), "202603", OperatorName);
        const QString no = AD::writeVoucher(db(), "202603", ServerDate, OperatorName, UserCode);
        AD::settleVoucher(db(), "202603", no);
        AD::unaudit(db(), "202603");
        AD::deleteRow(db(), "202603", "A1");
        AD::deleteAll(db(), "202603");
    });
    exec("delete from JZPZ_MX");
    exec("delete from JZPZ_ZB");
    plans.record([&] {
        FixedAssetCard gone(db(), kEdit);
        gone.lookUp("A1", ServerDate);
        gone.remove();
    });
    ASSERT_GT(plans.size(), 30);
    const QStringList reads = plans.fullReads();
    EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
}

FIXED_ASSET_ENGINES(FixedAssetPlansTest);

} // namespace
