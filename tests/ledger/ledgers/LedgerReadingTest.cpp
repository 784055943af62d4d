#include "tests/ledger/ledgers/LedgersFixture.h"

#include <gtest/gtest.h>

using namespace LedgerReading;

namespace {

double n(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

const QDate kJan1(2026, 1, 1);
const QDate kDec31(2026, 12, 31);

} // namespace

class LedgerReadingTest : public BookedYearTest {
protected:
    Ledger ledger(const QString& code, const QDate& from, const QDate& to,
                  LedgerKind kind = LedgerKind::General, const QString& item = {}) {
        return ReadLedger(db(), scope(code, item), from, to, kind);
    }
    const BalanceRow* row(const QList<BalanceRow>& rows, const QString& code) {
        for (const BalanceRow& r : rows)
            if (r.code == code)
                return &r;
        return nullptr;
    }
};

TEST_P(LedgerReadingTest, ParentsHoldEveryDescendantAndItemALevelThreeAccountOnlyItsOwn) {
    // The expense booked on 55020101's department item reaches 5502 and 550201 too.
    for (const char* code : {"5502", "550201", "55020101"}) {
        const Ledger l = ledger(code, QDate(2026, 2, 1), QDate(2026, 2, 28));
        EXPECT_DOUBLE_EQ(l.period.debit, 120.5) << code;
    }
    // The receivable's item lines count in the account and in the item's own ledger.
    const Ledger all = ledger("1131", kJan1, kDec31);
    EXPECT_DOUBLE_EQ(all.period.debit, 800);
    EXPECT_DOUBLE_EQ(all.period.credit, 500);
    const Ledger item = ledger("1131", kJan1, kDec31, LedgerKind::General, "K001");
    EXPECT_DOUBLE_EQ(item.period.debit, 800);
    EXPECT_DOUBLE_EQ(item.closing, 300 + 800 - 500); // the item's own opening line
    const Ledger otherItem = ledger("1131", kJan1, kDec31, LedgerKind::General, "K999");
    EXPECT_DOUBLE_EQ(otherItem.period.debit, 0);
    EXPECT_DOUBLE_EQ(otherItem.closing, 0);
    // A level-3 account with another department item: nothing of department 01.
    const Ledger dept02 = ledger("55020101", kJan1, kDec31, LedgerKind::General, "02");
    EXPECT_DOUBLE_EQ(dept02.period.debit, 0);
}

TEST_P(LedgerReadingTest, OpeningLineTakesTheYearsAuditedOpeningAndTheVouchersBeforeTheStart) {
    // 1 January: the opening document alone, both year-start sides (350 and 50).
    Ledger l = ledger("1131", kJan1, kDec31);
    EXPECT_DOUBLE_EQ(n(l.lines.first().debit), 350);
    EXPECT_DOUBLE_EQ(n(l.lines.first().credit), 50);
    EXPECT_DOUBLE_EQ(n(l.lines.first().balance), 300);
    // From February: January's sale joins the opening.
    l = ledger("1131", QDate(2026, 2, 1), kDec31);
    EXPECT_DOUBLE_EQ(n(l.lines.first().debit), 1150);
    EXPECT_DOUBLE_EQ(n(l.lines.first().balance), 1100);
    // The accumulated amounts of the year count in the opening too.
    l = ledger("5101", kJan1, kDec31);
    EXPECT_DOUBLE_EQ(n(l.lines.first().credit), 40);
    // Cash: neither the 2025 document, the unaudited one, the 2025 voucher nor the unaudited
    // voucher of March counts.
    l = ledger("1001", QDate(2026, 4, 1), kDec31);
    EXPECT_DOUBLE_EQ(n(l.lines.first().balance), 879.5);
    EXPECT_DOUBLE_EQ(l.closing, 879.5);
}

TEST_P(LedgerReadingTest, GeneralAndDetailLedgersAgreeOnOpeningRunningAndClosingBalance) {
    const Ledger g = ledger("1002", kJan1, kDec31, LedgerKind::General);
    const Ledger d = ledger("1002", kJan1, kDec31, LedgerKind::Detail);
    ASSERT_EQ(g.lines.size(), 5); // opening, two days, period and closing lines
    ASSERT_EQ(d.lines.size(), 5);
    EXPECT_EQ(g.lines[1].summary, QStringLiteral("汇总"));
    EXPECT_EQ(g.lines[1].date.toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(g.lines[2].date.toDate(), QDate(2026, 4, 2));
    EXPECT_EQ(d.lines[1].voucher, QStringLiteral("2603050001"));
    EXPECT_EQ(d.lines[1].docKind, QStringLiteral("收款单"));
    EXPECT_EQ(d.lines[1].docNo, QStringLiteral("SKD0001"));
    EXPECT_EQ(d.lines[2].docKind, QString()); // a manual voucher has no source document
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(n(g.lines[i].balance), n(d.lines[i].balance)) << i;
        EXPECT_EQ(g.lines[i].direction, d.lines[i].direction) << i;
    }
    // The debit account ends on the credit side: "借" with a negative balance.
    EXPECT_EQ(g.lines.last().summary, QStringLiteral("累计发生额及期未余额"));
    EXPECT_EQ(g.lines.last().direction, QStringLiteral("借"));
    EXPECT_DOUBLE_EQ(n(g.lines.last().balance), -500);
    EXPECT_DOUBLE_EQ(n(g.lines.last().debit), 1000);
    EXPECT_DOUBLE_EQ(n(g.lines.last().credit), 1500);
    // The period line holds the net movement, not the closing balance.
    const LedgerLine& period = g.lines[3];
    EXPECT_EQ(period.summary, QStringLiteral("本期发生额及本期余额"));
    EXPECT_DOUBLE_EQ(n(period.balance), -1000);
    // A day whose balance comes to zero: 1002 on 5 March holds 1000; the day line of 5502 in
    // March (debit 0, credit 120.5) shows its amounts with empty zero cells.
    const Ledger e = ledger("5502", QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(e.lines.size(), 4);
    EXPECT_TRUE(e.lines[1].debit.isNull());
    EXPECT_DOUBLE_EQ(n(e.lines[1].credit), 120.5);
}

TEST_P(LedgerReadingTest, StartAfterEndGivesNoPeriodLinesAndTheOpeningAsClosing) {
    const Ledger l = ledger("1131", QDate(2026, 3, 10), QDate(2026, 3, 1));
    ASSERT_EQ(l.lines.size(), 3);
    EXPECT_DOUBLE_EQ(n(l.lines[0].balance), 300 + 800 - 500);
    EXPECT_TRUE(l.lines[1].debit.isNull());
    EXPECT_TRUE(l.lines[1].credit.isNull());
    EXPECT_EQ(l.lines[1].direction, QStringLiteral("平"));
    EXPECT_TRUE(l.lines[1].balance.isNull());
    EXPECT_DOUBLE_EQ(n(l.lines[2].balance), n(l.lines[0].balance));
}

TEST_P(LedgerReadingTest, AnAccountWithNothingShowsLevelLinesAndStoredBalancesAreNeverRead) {
    // What a BM_KM row stores is never an opening.
    exec("update BM_KM set YE=555, NC=555, NC_JF=555, LJ_JF=5 where BM in ('1009','1001')");
    exec("update BM_KM set QY_FLAG='T' where BM='1009'");
    const Ledger l = ledger("1009", kJan1, kDec31);
    ASSERT_EQ(l.lines.size(), 3);
    for (const LedgerLine& line : l.lines) {
        EXPECT_EQ(line.direction, QStringLiteral("平"));
        EXPECT_TRUE(line.debit.isNull());
        EXPECT_TRUE(line.credit.isNull());
    }
    const auto rows = ReadBalanceTable(db(), kJan1, kDec31);
    ASSERT_TRUE(row(rows, "1009"));
    EXPECT_DOUBLE_EQ(row(rows, "1009")->qmyeJf, 0);
    EXPECT_DOUBLE_EQ(row(rows, "1001")->ncJf, 1000);
    const TrialBalance t = ReadTrialBalance(db(), kJan1, kDec31);
    for (const TrialRow& r : t.rows) {
        EXPECT_NE(r.code, QStringLiteral("1009"));
        if (r.code == QLatin1String("1001")) {
            EXPECT_DOUBLE_EQ(r.qcJf, 1000);
        }
    }
}

TEST_P(LedgerReadingTest, SummingNoiseIsNeitherABalanceNorADirection) {
    // Three lines of 0.1 debit against one 0.3 credit come to a balance of exactly "平".
    voucher("2605010001", QDate(2026, 5, 1),
            {{"1009", 0.1, 0}, {"1009", 0.1, 0}, {"1009", 0.1, 0}, {"1009", 0, 0.3}});
    const Ledger l = ledger("1009", QDate(2026, 5, 1), QDate(2026, 5, 1), LedgerKind::Detail);
    EXPECT_EQ(l.lines.last().direction, QStringLiteral("平"));
    EXPECT_TRUE(l.lines.last().balance.isNull());
    EXPECT_EQ(l.lines[4].direction, QStringLiteral("平"));
}

TEST_P(LedgerReadingTest, AuxiliaryKindFromPartnerDepartmentAndStaffTheWarehouseFlagGivesNone) {
    EXPECT_EQ(scope("1131").account.auxKind, QStringLiteral("DW"));
    EXPECT_EQ(scope("55020101").account.auxKind, QStringLiteral("BM"));
    EXPECT_EQ(scope("1243").account.auxKind, QString());
    exec("update BM_KM set FZ_DW='T', FZ_YG='T' where BM='55020101'");
    EXPECT_EQ(scope("55020101").account.auxKind, QStringLiteral("YG"));
    // An item on an account without a kind is no item: the ledger covers the whole account.
    const Ledger l = ledger("1243", kJan1, kDec31, LedgerKind::General, "01");
    EXPECT_DOUBLE_EQ(l.closing, 200);
    EXPECT_EQ(LevelColumn(0), QStringLiteral("KM1BM"));
    EXPECT_EQ(LevelColumn(1), QStringLiteral("KM2BM"));
    EXPECT_EQ(LevelColumn(2), QStringLiteral("KM3BM"));
    EXPECT_TRUE(SpansYears(QDate(2025, 12, 31), QDate(2026, 1, 1)));
    EXPECT_FALSE(SpansYears(kJan1, kDec31));
}

TEST_P(LedgerReadingTest, BalanceTableParentsSumTheirChildrenBalancesCountBothYearStartSides) {
    const auto rows = ReadBalanceTable(db(), QDate(2026, 3, 1), QDate(2026, 6, 30));
    // Enabled accounts only, no classes, names indented by level.
    EXPECT_FALSE(row(rows, "1009"));
    EXPECT_FALSE(row(rows, "1"));
    ASSERT_TRUE(row(rows, "55020101"));
    EXPECT_EQ(row(rows, "55020101")->name, QStringLiteral("    文具"));
    // Level 1 equals the sum of its children.
    for (const char* field : {"5502", "550201", "55020101"}) {
        const BalanceRow* r = row(rows, field);
        EXPECT_DOUBLE_EQ(r->qcfsJf, 40 + 120.5) << field; // year sums + February
        EXPECT_DOUBLE_EQ(r->qcyeJf, 160.5) << field;
        EXPECT_DOUBLE_EQ(r->bqfsDf, 120.5) << field;
        EXPECT_DOUBLE_EQ(r->qmyeJf, 40) << field;
    }
    // The receivable: year start both sides as stored, the balance counts both.
    const BalanceRow* r = row(rows, "1131");
    EXPECT_DOUBLE_EQ(r->ncJf, 350);
    EXPECT_DOUBLE_EQ(r->ncDf, 50);
    EXPECT_DOUBLE_EQ(r->qcfsJf, 800);
    EXPECT_DOUBLE_EQ(r->qcyeJf, 1100);
    EXPECT_DOUBLE_EQ(r->qmyeJf, 600);
    EXPECT_DOUBLE_EQ(r->bnljJf, 800);
    EXPECT_DOUBLE_EQ(r->bnljDf, 500);
    EXPECT_DOUBLE_EQ(row(rows, "1131K001")->qmyeJf, 600);
    // A credit account with more debits: a negative credit balance, nothing on the debit side.
    r = row(rows, "2121");
    EXPECT_DOUBLE_EQ(r->qcyeDf, 600);
    EXPECT_DOUBLE_EQ(r->qmyeDf, -900);
    EXPECT_DOUBLE_EQ(r->qmyeJf, 0);
    // 1 January: the movements before the period are the opening document's year sums alone.
    const auto year = ReadBalanceTable(db(), kJan1, kDec31);
    EXPECT_DOUBLE_EQ(row(year, "5502")->qcfsJf, 40);
    EXPECT_DOUBLE_EQ(row(year, "1131")->qcfsJf, 0);
}

TEST_P(LedgerReadingTest, TrialBalanceListsAccountsWithAnOpeningOrAVoucherAndBalancesItsTotals) {
    // Up to February: 5101 has a year sum, 1131 a voucher; 1009 nothing.
    TrialBalance t = ReadTrialBalance(db(), QDate(2026, 2, 1), QDate(2026, 2, 28));
    QStringList codes;
    for (const TrialRow& r : t.rows)
        codes << r.code;
    EXPECT_EQ(codes, QStringList({"1001", "1002", "1131", "1243", "2121", "3101", "5101", "5502"}));
    // An account whose only voucher comes after the end date is not listed.
    exec("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG) values('1012','1012','其他货币',"
         "'其他货币',0,'1','借','T')");
    voucher("2607010001", QDate(2026, 7, 1), {{"1012", 10, 0}, {"1001", 0, 10}});
    t = ReadTrialBalance(db(), QDate(2026, 2, 1), QDate(2026, 6, 30));
    for (const TrialRow& r : t.rows)
        EXPECT_NE(r.code, QStringLiteral("1012"));
    t = ReadTrialBalance(db(), kJan1, kDec31);
    EXPECT_EQ(t.total.name, QStringLiteral("合 计"));
    EXPECT_DOUBLE_EQ(t.total.qcJf, t.total.qcDf);
    EXPECT_DOUBLE_EQ(t.total.bqJf, t.total.bqDf);
    EXPECT_DOUBLE_EQ(t.total.qmJf, t.total.qmDf);
    EXPECT_DOUBLE_EQ(t.total.qcJf, 2040);
    EXPECT_DOUBLE_EQ(t.total.qmJf, 1219.5);
}

BOOKS_ENGINES(LedgerReadingTest);
