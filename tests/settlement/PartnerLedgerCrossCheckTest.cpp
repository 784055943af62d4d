/*
 * Drives opening bills, settlements and a write-off through save and audit, then rebuilds the
 * partners' balances from the stored documents and compares them with BM_WLDW to within half a
 * cent. The helpers build their own bill objects, so the database is what carries state from one
 * step to the next. The opening bill has to come first, because the later bills settle its items,
 * and the ledger is read once the audits are done. A check on one stored balance in between proves
 * that the audits posted something, so the two sides can't agree merely by both being zero.
 */
#include "reports/PartnerLedger.h"
#include "settlement/WriteOffBill.h"
#include "tests/settlement/SettlementFixture.h"

namespace {

using OpenItems::SettlementSide;

// The partner ledger rebuilds from the documents what their audits posted to the partner rows:
// balances made only by audits (an opening bill, receipts settling its items, an advance
// receipt and an advance payment) agree with each partner's stored balances.
class PartnerLedgerCrossCheckTest : public SettlementTest {
protected:
    // The bill number is fixed, so a test calls this once with the items of all its partners.
    void openingBill(const QList<Item>& items) {
        OpeningBalanceBill bill(db());
        bill.startNew(QStringLiteral("Q1"));
        bill.SQL_ZB.setValue("RQ", QDate(2026, 1, 1));
        for (const Item& i : items) {
            bill.SQL_MX.append();
            bill.lineAdded();
            Dataset p(&db());
            p.open("select * from BM_WLDW where BM=?", {i.partner});
            bill.takePartner(p);
            // takePartner has just proposed a kind from the partner, so the item's own kind must
            // be set after it or it would be overwritten. kindChanged then brings the settle-by
            // date in line with the new kind.
            bill.SQL_MX.setValue("KXLX", i.kind);
            bill.kindChanged();
            bill.SQL_MX.setValue("YJS", i.due);
            bill.SQL_MX.setValue("EJS", i.settled);
            // Derives WJS as YJS less EJS, for example 300 - 100 = 200. The item's open amount is
            // written afterwards so that it has the last word.
            bill.amountsChanged();
            bill.SQL_MX.setValue("WJS", i.open);
            bill.SQL_MX.setValue("BMBM", i.dept);
            bill.SQL_MX.setValue("JBRMC", QStringLiteral("管理员"));
            bill.SQL_MX.post();
        }
        // Runs before the save because it drops lines without a partner and fills the header's
        // summary, besides refusing incomplete lines.
        int line = 0;
        ASSERT_FALSE(bill.checkLines(&line)) << line;
        bill.save();
        bill.audit();
    }
    void settle(const SettlementSide& side, const QString& no, const QString& partner,
                double amount, bool advance) {
        SettlementBill bill(side, db());
        start(bill, no, partner, advance);
        bill.SQL_ZB.setValue("ZJE", amount);
        // Spreads the amount over the partner's open items in line order: 120 against K1's single
        // item of 300 leaves 180 open. An advance settles no item, so its amount stands alone.
        if (!advance)
            bill.allocate();
        // A failed save leaves the helper here, so a bill that was not stored is never audited.
        ASSERT_NO_FATAL_FAILURE(saveSilently(bill));
        bill.audit();
    }
    // The ledger's closing balances (row 99) and net balance against the partner row.
    void expectAgrees(const QString& partner) {
        SCOPED_TRACE(partner.toStdString());
        using namespace PartnerLedger;
        const Result r = summarise(db(), QDate(2026, 1, 1), ServerDate, partner);
        // Must hold before the rows are touched, since last() needs a list that is not empty.
        ASSERT_TRUE(r.refusal.isEmpty());
        const Row& closing = r.rows.last();
        const auto balance = [&closing](Group g) {
            // An empty cell counts as zero, matching the coalesce in partnerField.
            return closing.amounts[size_t(at(g, YE))].value_or(0);
        };
        EXPECT_NEAR(balance(YS), partnerField("YINSYE", partner), 0.005);
        EXPECT_NEAR(balance(YF), partnerField("YINFYE", partner), 0.005);
        EXPECT_NEAR(balance(US), partnerField("YUSYE", partner), 0.005);
        EXPECT_NEAR(balance(UF), partnerField("YUFYE", partner), 0.005);
        EXPECT_NEAR(r.netBalance, partnerField("WLYE", partner), 0.005);
        // What the open-item windows list adds up to the ledger's open documents.
        const auto openTotal = [&](PartnerOpenItems::Balance b) {
            // The first row is read as the total of the list.
            return PartnerOpenItems::load(db(), b, partner, ServerDate).first().open.value_or(0);
        };
        EXPECT_NEAR(openTotal(PartnerOpenItems::Receivable), partnerField("YINSYE", partner),
                    0.005);
        EXPECT_NEAR(openTotal(PartnerOpenItems::Payable), partnerField("YINFYE", partner), 0.005);
    }
    double partnerField(const char* field, const QString& code) {
        // A column name can't be bound as a parameter, so it is put into the SQL text, while the
        // partner code is bound.
        return number(QStringLiteral("select coalesce(%1,0) from BM_WLDW where BM=?")
                          .arg(QLatin1String(field)),
                      {code});
    }
};

TEST_P(PartnerLedgerCrossCheckTest, TheLedgerAgreesWithTheBalancesTheAuditsPosted) {
    openingBill({{"K1", QStringLiteral("应收账款"), 300, 0, 300},
                 {"G1", QStringLiteral("应付账款"), 150, 0, 150},
                 {"M1", QStringLiteral("预收账款"), 80, 0, 80}});
    // Expected results: K1 is owed 300 - 120 = 180 on YINSYE. G1 ends with 150 - 100 = 50 on
    // YINFYE and 70 on YUFYE, a WLYE of 20. M1 holds 80 + 500 = 580 on YUSYE.
    settle(SettlementSide::receipt(), "R1", "K1", 120, false);
    settle(SettlementSide::payment(), "P1", "G1", 100, false);
    settle(SettlementSide::receipt(), "R2", "M1", 500, true);
    settle(SettlementSide::payment(), "P2", "G1", 70, true);
    ASSERT_NEAR(partnerField("YINSYE", "K1"), 180, 0.005) << "the audits moved the rows";
    for (const char* p : {"K1", "G1", "M1"})
        expectAgrees(QLatin1String(p));
}

// Items entered already partly settled post only their open part; later receipts, payments and
// a write-off then settle them further. The part settled before the opening shows as the
// opening row's decrease, the later ones on their own bills'.
TEST_P(PartnerLedgerCrossCheckTest, ItemsEnteredPartlySettledAgreeWithTheBalances) {
    openingBill({{"K1", QStringLiteral("应收账款"), 300, 100, 200},
                 {"G1", QStringLiteral("应付账款"), 150, 50, 100},
                 {"G1", QStringLiteral("预付账款"), 40, 10, 30},
                 {"M1", QStringLiteral("预收账款"), 80, 30, 50},
                 {"M1", QStringLiteral("应收账款"), 60, 5, 55}});
    ASSERT_NEAR(partnerField("YINSYE", "K1"), 200, 0.005) << "the audit posted the open part";
    settle(SettlementSide::receipt(), "R1", "K1", 120, false);
    settle(SettlementSide::payment(), "P1", "G1", 60, false);
    // A receipt, although G1 is a supplier: money paid in advance is an open item of the receipt
    // side. It lowers YUFYE from 30 to 10, while P1 lowers YINFYE from 100 to 40.
    settle(SettlementSide::receipt(), "R2", "G1", 20, false);
    WriteOffBill off(db());
    off.startNew(QStringLiteral("H1"));
    off.SQL_ZB.setValue("RQ", ServerDate);
    off.SQL_ZB.setValue("DWBM", "M1");
    off.SQL_ZB.setValue("DWMC", "M1");
    off.SQL_ZB.setValue("BMBM", "01");
    off.SQL_ZB.setValue("JBRBM", "000");
    off.SQL_ZB.setValue("JBRMC", QStringLiteral("管理员"));
    off.setWriteOffKind(0);
    // Takes no partner argument, so the header's partner is set beforehand.
    off.loadSides(QStringLiteral("01"), true, ServerDate);
    for (const int pos : {1, 2}) {
        ASSERT_EQ(off.rowsOf(pos).size(), 1) << pos;
        // rowsOf gives row indexes from zero, while setRecNo counts from one.
        off.SQL_MX.setRecNo(off.rowsOf(pos).first() + 1);
        off.SQL_MX.edit();
        // The same 25 on both sides takes M1's receivable from 55 to 30 and its advance from 50 to
        // 25.
        off.SQL_MX.setValue("XJS", 25);
        off.SQL_MX.post();
    }
    ASSERT_FALSE(off.checkTotals()) << off.checkTotals().message.toStdString();
    ASSERT_EQ(off.checkLines(), 0);
    off.setSummary();
    off.save();
    off.audit();
    ASSERT_NEAR(partnerField("YINSYE", "M1"), 30, 0.005) << "the write-off moved the rows";

    for (const char* p : {"K1", "G1", "M1"})
        expectAgrees(QLatin1String(p));
    using namespace PartnerLedger;
    const Result one = summarise(db(), QDate(2026, 1, 1), ServerDate, QStringLiteral("K1"));
    ASSERT_GE(one.rows.size(), 2);
    const Row& item = one.rows.at(1);
    ASSERT_EQ(item.sort, 1);
    // Compared without value_or, so an empty cell fails here instead of passing as zero.
    EXPECT_EQ(item.amounts[size_t(at(YS, ZJ))], 300);
    EXPECT_EQ(item.amounts[size_t(at(YS, JS))], 100);
    EXPECT_EQ(item.amounts[size_t(at(YS, YE))], 200);
    // The row's balance stays at the 200 posted by the opening bill, while its open amount also
    // reflects R1: 200 - 120 = 80.
    EXPECT_EQ(item.open, 80);
    // All partners together against the sums of the partner rows.
    const Result all = summarise(db(), QDate(2026, 1, 1), ServerDate, QString());
    const Row& closing = all.rows.last();
    const auto total = [this](const char* field) {
        return number(
            QStringLiteral("select coalesce(sum(%1),0) from BM_WLDW").arg(QLatin1String(field)));
    };
    // K1's 80 and M1's 30 make up 110 of this total, so a partner left out of the combined ledger
    // would show here.
    EXPECT_NEAR(closing.amounts[size_t(at(YS, YE))].value_or(0), total("YINSYE"), 0.005);
    EXPECT_NEAR(closing.amounts[size_t(at(YF, YE))].value_or(0), total("YINFYE"), 0.005);
    EXPECT_NEAR(closing.amounts[size_t(at(US, YE))].value_or(0), total("YUSYE"), 0.005);
    EXPECT_NEAR(closing.amounts[size_t(at(UF, YE))].value_or(0), total("YUFYE"), 0.005);
}

TRADE_ENGINES(PartnerLedgerCrossCheckTest);

} // namespace
