/*
 * Runs one period through the general ledger, the detail ledger, the balance table and the trial
 * balance, and expects the same closing balance for each level-1 account. The closings helper
 * flattens the four results into sorted text rows, which the tests split into columns or compare
 * as whole lists. Vouchers and opening documents are then added to the booked year to see whether
 * the readings still move together.
 */
#include "tests/ledger/ledgers/LedgersFixture.h"

#include <gtest/gtest.h>

using namespace LedgerReading;

namespace {

struct Period {
    QDate from, to;
};
// Index 0 must stay the whole year, because the hand-worked figures rest on it. The last period
// runs backwards, from 1 June to 1 March, so the readings must also agree when the start lies
// after the end.
const Period kPeriods[] = {{QDate(2026, 1, 1), QDate(2026, 12, 31)},
                           {QDate(2026, 1, 1), QDate(2026, 3, 31)},
                           {QDate(2026, 2, 11), QDate(2026, 4, 1)},
                           {QDate(2026, 4, 2), QDate(2026, 4, 2)},
                           {QDate(2026, 6, 1), QDate(2026, 3, 1)}};

} // namespace

class LedgerCrossCheckTest : public BookedYearTest {
protected:
    // Every level-1 account's closing balance in the four readings of a period, as text.
    QStringList closings(const Period& p) {
        QStringList out;
        QHash<QString, double> table, trial;
        // Levels count from 0 here. The account's direction picks the side, and an overdrawn debit
        // account stays there as a negative number: 1002 gives -500, not 500 in credit.
        for (const BalanceRow& r : ReadBalanceTable(db(), p.from, p.to))
            if (r.level == 0)
                table.insert(r.code, IsDebit(r.direction) ? r.qmyeJf : r.qmyeDf);
        const TrialBalance t = ReadTrialBalance(db(), p.from, p.to);
        for (const TrialRow& r : t.rows)
            trial.insert(r.code, IsDebit(r.direction) ? r.qmJf : r.qmDf);
        for (const QString& code : table.keys()) {
            const Scope s = scope(code);
            const double general = ReadLedger(db(), s, p.from, p.to, LedgerKind::General).closing;
            const double detail = ReadLedger(db(), s, p.from, p.to, LedgerKind::Detail).closing;
            // The default number format keeps six significant digits, so summing noise does not
            // reach the text comparison.
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(code)
                       .arg(general)
                       .arg(detail)
                       .arg(table.value(code))
                       .arg(trial.value(code));
        }
        // QHash keeps no order of keys, so the rows are sorted to make two calls comparable.
        out.sort();
        return out;
    }
};

TEST_P(LedgerCrossCheckTest, EveryLevelOneAccountClosesAlikeInAllFourAndTheTrialBalanceBalances) {
    for (const Period& p : kPeriods) {
        SCOPED_TRACE(p.from.toString(Qt::ISODate).toStdString() + " .. " +
                     p.to.toString(Qt::ISODate).toStdString());
        const QStringList rows = closings(p);
        ASSERT_EQ(rows.size(), 8);
        for (const QString& row : rows) {
            const QStringList v = row.split(QLatin1Char(' '));
            EXPECT_EQ(v[1], v[2]) << row.toStdString();
            EXPECT_EQ(v[1], v[3]) << row.toStdString();
            EXPECT_EQ(v[1], v[4]) << row.toStdString();
        }
        const TrialBalance t = ReadTrialBalance(db(), p.from, p.to);
        EXPECT_DOUBLE_EQ(t.total.qcJf, t.total.qcDf);
        EXPECT_DOUBLE_EQ(t.total.bqJf, t.total.bqDf);
        // For the whole year both sides come to 1219.5: 879.5 - 500 + 600 + 200 + 40 in debit,
        // -900 + 2079.5 + 40 in credit.
        EXPECT_DOUBLE_EQ(t.total.qmJf, t.total.qmDf);
    }
    // The year's closings, worked by hand.
    EXPECT_EQ(
        closings(kPeriods[0]),
        QStringList({"1001 879.5 879.5 879.5 879.5", "1002 -500 -500 -500 -500",
                     "1131 600 600 600 600", "1243 200 200 200 200", "2121 -900 -900 -900 -900",
                     "3101 2079.5 2079.5 2079.5 2079.5", "5101 40 40 40 40", "5502 40 40 40 40"}));
}

TEST_P(LedgerCrossCheckTest, UnauditedVouchersAndDocumentsAppearInNone) {
    QList<QStringList> before;
    for (const Period& p : kPeriods)
        before << closings(p);
    const TrialBalance t0 = ReadTrialBalance(db(), kPeriods[0].from, kPeriods[0].to);
    // More unaudited vouchers on every account, and an unaudited opening document.
    voucher("2601200009", QDate(2026, 1, 20),
            {{"1131", 70, 0, "K001", "DW"},
             {"5502,550201,55020101", 30, 0, "01", "BM"},
             {"1002,100201", 0, 100}},
            false);
    voucher("2602200009", QDate(2026, 2, 20), {{"2121", 10, 0}, {"5101", 0, 10}}, false);
    openingDocument("QCY", QDate(2026, 1, 1), {{"2121", "2121", "贷", 0, 50}}, false);
    for (int i = 0; i < int(std::size(kPeriods)); ++i)
        EXPECT_EQ(closings(kPeriods[i]), before[i]) << i;
    const TrialBalance t1 = ReadTrialBalance(db(), kPeriods[0].from, kPeriods[0].to);
    // Had the additions counted, the period's debit would be 110 higher (70 + 30 + 10) and the
    // opening credit 50 higher.
    EXPECT_DOUBLE_EQ(t1.total.bqJf, t0.total.bqJf);
    EXPECT_DOUBLE_EQ(t1.total.qcDf, t0.total.qcDf);
    // Audited, they count everywhere alike.
    exec("update JZPZ_ZB set SH='T' where ID in ('2601200009','2602200009')");
    for (const Period& p : kPeriods) {
        for (const QString& row : closings(p)) {
            const QStringList v = row.split(QLatin1Char(' '));
            EXPECT_TRUE(v[1] == v[2] && v[1] == v[3] && v[1] == v[4]) << row.toStdString();
        }
    }
    // The readings would also agree if they ignored the audited vouchers, so the figures must have
    // moved: 1131 goes from 600 to 670.
    EXPECT_NE(closings(kPeriods[0]), before[0]);
}

TEST_P(LedgerCrossCheckTest, TwoAuditedOpeningDocumentsOfTheYearAddUp) {
    // Dated 30 June, yet part of the opening of a period that starts on 1 January: 879.5 + 10
    // gives 889.5.
    openingDocument("QC2026B", QDate(2026, 6, 30),
                    {{"1001", "1001", "借", 10, 0}, {"3101", "3101", "贷", 0, 10}});
    const Period& year = kPeriods[0];
    EXPECT_DOUBLE_EQ(
        ReadLedger(db(), scope("1001"), year.from, year.to, LedgerKind::General).closing, 889.5);
    const TrialBalance t = ReadTrialBalance(db(), year.from, year.to);
    EXPECT_DOUBLE_EQ(t.total.qcJf, 2050);
    EXPECT_DOUBLE_EQ(t.total.qcJf, t.total.qcDf);
}

BOOKS_ENGINES(LedgerCrossCheckTest);
