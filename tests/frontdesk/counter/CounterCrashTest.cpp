/*
 * Kills a till process again and again while it posts sales, and checks the books in the database
 * after each run. runTill starts the process for a range of sales and reports whether it was
 * killed; checkBooks then compares bills, stock, member account and coupons with what the posted
 * bills add up to. The number of posted sales it returns tells the next run where to start. The
 * map numberOf lives through all the runs, so a sale that changes its number between two of them
 * is noticed.
 */
#include "platform/db/TransactionScope.h"
#include "tests/support/HelperProcess.h"
#include "tests/trade/SalesFixture.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <numeric>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// 100000 pieces worth 1000000 give a unit cost of 10. The amounts are large so that repeated sales
// don't exhaust stock or card balance.
constexpr double kStock = 100000, kStockValue = 1000000, kCard = 1000000;
// Every posted sale uses up one coupon, so this also limits how many sales a test can post.
constexpr int kCoupons = 800;
constexpr int kKills = 200;

// Counter sales posted by a till process (PostingTill.cc) that is killed by SIGKILL at statement
// after statement of its sales. After every kill the books must hold each sale wholly posted or
// not at all, under the one number it was first stored with.
class CounterCrashTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        product("P3", QStringLiteral("镜布"), 30);
        // The till is a separate process with its own connection, so the data must be committed
        // before the first run.
        TransactionScope t(db());
        for (const char* p : {"P1", "P2", "P3"})
            stock("01", QLatin1String(p), kStock, kStockValue, kStockValue / kStock);
        exec("update BM_WLDW set CARD_YE=?,YUSYE=? where BM='H1'", {kCard, kCard});
        exec("insert into HY_CARD(CARD,KHBM,STATE,YXQZ) values('8001','H1',?,?)",
             {QStringLiteral("在用"), QDate(2099, 12, 31)});
        exec("insert into DJQ_ZB(PH,MC,MZ,SL,QQ,ZQ) values('QB','收银券',30,?,?,?)",
             {kCoupons, QDate(2000, 1, 1), QDate(2099, 12, 31)});
        for (int i = 1; i <= kCoupons; ++i)
            exec("insert into DJQ_MX(PH,HM,ZT) values('QB',?,0)", {QStringLiteral("Q%1").arg(i)});
        t.commit();
        // The starting point for every later comparison, read after the card balance was set.
        member0 = memberRow();
    }

    // The statement count is filled only when the till ends normally; after a kill it stays 0.
    struct Run {
        bool killed = false;
        int statements = 0;
    };
    // One till process over sales first .. first+count-1, killed at statement kill (0 never).
    Run runTill(int first, int count, int kill, int delayMicros) {
        const QString out = set->folder().file("till.out"), err = set->folder().file("till.err");
        QList<QByteArray> args =
            helper_process::connectionArguments(set->params(), set->folder().path());
        args << "first=" + QByteArray::number(first) << "count=" + QByteArray::number(count)
             << "kill=" + QByteArray::number(kill) << "delay=" + QByteArray::number(delayMicros);
        const pid_t pid = helper_process::start(COUNTER_POSTING_TILL, args, out, err);
        Run run;
        if (pid == 0) {
            ADD_FAILURE() << "cannot start " << COUNTER_POSTING_TILL;
            return run;
        }
        // Polls about once a millisecond, so a till that still runs after 60000 rounds, at least a
        // minute, counts as hung. It is then killed and waited for, which keeps it from staying
        // behind as a zombie.
        int status = 0;
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            if (waited == 60000) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the till hung at statement " << kill;
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto text = helper_process::fileText;
        // Only death by SIGKILL counts as the planned kill. A normal exit is fine too, since the
        // kill point may lie beyond the last statement; any other signal or exit code is a
        // failure.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            run.killed = true;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            // Takes what follows the first space of the output, so a word, a space and 57 give 57.
            run.statements = text(out).section(QLatin1Char(' '), 1).trimmed().toInt();
        } else {
            ADD_FAILURE() << "the till failed (status " << status << ") at kill point " << kill
                          << ": " << text(err).toStdString();
        }
        return run;
    }

    // checkBooks addresses these columns by position, so a change of their order must be made in
    // its expected list too.
    QList<double> memberRow() {
        Dataset q(&db());
        q.open("select LJXF,LJJF,DXJF,SYJF,CARD_XF,CARD_YE,YUSYE,YINSYE from BM_WLDW "
               "where BM='H1'");
        QList<double> out;
        for (int c = 0; c < q.fieldCount(); ++c)
            out << q.value(c).toDouble();
        return out;
    }

    // The books after a till ended: returns how many sales are posted (1 .. n in order), or -1
    // after a failure.
    int checkBooks(const std::string& when) {
        Dataset bills(&db());
        bills.open("select ID,BZ,SH,SHR from XSD_ZB order by ID");
        QSet<int> posted;
        int hung = 0;
        QSet<QString> ids;
        for (int r = 0; r < bills.recordCount(); ++r) {
            const QString id = bills.valueAt(r, "ID").toString();
            const QString tag = bills.valueAt(r, "BZ").toString();
            // The remark holds the sale's number after two characters: 收银12 is sale 12. A remark
            // without a number gives 0 and is refused below.
            const int sale = tag.mid(2).toInt();
            if (!tag.startsWith(QStringLiteral("收银")) || sale <= 0) {
                ADD_FAILURE() << when << ": bill " << id.toStdString() << " is no sale";
                return -1;
            }
            // A sale keeps the number it was first stored under; a number names one sale.
            if (numberOf.contains(sale) && numberOf.value(sale) != id) {
                ADD_FAILURE() << when << ": sale " << sale << " moved from "
                              << numberOf.value(sale).toStdString() << " to " << id.toStdString();
                return -1;
            }
            // While no hung sale was found, hung is 0, which can't equal a sale because those
            // start at 1.
            if (ids.contains(id) || posted.contains(sale) || sale == hung) {
                ADD_FAILURE() << when << ": sale " << sale << " stored twice";
                return -1;
            }
            // Also covers numbers from earlier checks, so a number can't pass to another sale even
            // if its first bill has vanished.
            for (auto it = numberOf.cbegin(); it != numberOf.cend(); ++it)
                if (it.value() == id && it.key() != sale) {
                    ADD_FAILURE() << when << ": number " << id.toStdString() << " used twice";
                    return -1;
                }
            numberOf.insert(sale, id);
            ids.insert(id);
            // A bill without T was stored but not posted. The till works on one sale at a time, so
            // there may be at most one, and it must not name an auditor.
            if (bills.valueAt(r, "SH").toString() == QLatin1String("T")) {
                posted.insert(sale);
            } else if (hung) {
                ADD_FAILURE() << when << ": two hung sales";
                return -1;
            } else {
                hung = sale;
                EXPECT_EQ(bills.valueAt(r, "SHR").toString(), QString()) << when;
            }
        }
        // Sales are posted in order, so n posted ones must be exactly 1 to n; with 1, 2 and 4
        // posted, n is 3 and sale 3 is reported missing.
        const int n = int(posted.size());
        for (int sale = 1; sale <= n; ++sale)
            if (!posted.contains(sale)) {
                ADD_FAILURE() << when << ": sale " << sale << " missing among " << n;
                return -1;
            }
        // A hung sale can only be the one right after the last posted sale.
        if (hung && hung != n + 1) {
            ADD_FAILURE() << when << ": sale " << hung << " hung after " << n << " posted";
            return -1;
        }
        // Every stored bill is whole: three lines, card, coupon and cash.
        EXPECT_EQ(number("select count(*) from XSD_MX"), 3.0 * bills.recordCount()) << when;
        // The whole table is counted, so lines left behind without a bill break the equality as
        // well. Hung bills count too, since they are stored with all their lines.
        EXPECT_EQ(number("select count(*) from XSD_JS"), 3.0 * bills.recordCount()) << when;

        // Stock, member account and coupons moved by exactly the posted bills.
        Dataset out(&db());
        out.open("select M.SPBM,sum(M.SL),sum(M.XSCB) from XSD_MX M join XSD_ZB Z on Z.ID=M.ID "
                 "where Z.SH='T' group by M.SPBM");
        QHash<QString, std::pair<double, double>> sold;
        for (int r = 0; r < out.recordCount(); ++r)
            sold.insert(out.valueAt(r, 0).toString(),
                        {out.valueAt(r, 1).toDouble(), out.valueAt(r, 2).toDouble()});
        for (const char* p : {"P1", "P2", "P3"}) {
            const StockRow row = stockRow("01", QLatin1String(p));
            // A product that was not sold is absent from the hash and yields zeros, so its stock
            // must be unchanged.
            const auto s = sold.value(QLatin1String(p));
            EXPECT_NEAR(row.KCSL, kStock - s.first, 1e-6) << when << " " << p;
            EXPECT_NEAR(row.KCJE, kStockValue - s.second, 1e-4) << when << " " << p;
        }
        Dataset sums(&db());
        sums.open("select sum(YJS),sum(BCJF),sum(DXJF),sum(CZJE),sum(WJS) from XSD_ZB "
                  "where SH='T'");
        auto sum = [&](int c) { return sums.value(c).toDouble(); };
        const QList<double> m = memberRow();
        // Follows the column order of memberRow. SYJF moves by BCJF less DXJF, and the CZJE that
        // raises CARD_XF lowers both CARD_YE and YUSYE.
        const QList<double> expected{member0[0] + sum(0), member0[1] + sum(1),
                                     member0[2] + sum(2), member0[3] + sum(1) - sum(2),
                                     member0[4] + sum(3), member0[5] - sum(3),
                                     member0[6] - sum(3), member0[7] + sum(4)};
        for (int c = 0; c < m.size(); ++c)
            EXPECT_NEAR(m[c], expected[c], 1e-6) << when << " member column " << c;
        Dataset coupons(&db());
        // Picks coupons that are marked used or carry a bill number, so one with just half of the
        // change is found too.
        coupons.open("select HM,ZT,ID from DJQ_MX where PH='QB' and (ZT=1 or coalesce(ID,'')<>'')");
        EXPECT_EQ(coupons.recordCount(), n) << when << ": coupons used";
        for (int r = 0; r < coupons.recordCount(); ++r) {
            // Coupon Q12 belongs to sale 12, so the digits after the Q name the sale.
            const int sale = coupons.valueAt(r, "HM").toString().mid(1).toInt();
            EXPECT_TRUE(posted.contains(sale)) << when << " coupon of sale " << sale;
            EXPECT_EQ(coupons.valueAt(r, "ZT").toInt(), 1) << when;
            EXPECT_EQ(coupons.valueAt(r, "ID").toString(), numberOf.value(sale)) << when;
        }
        // The expectations above don't stop the function, so this turns any failure recorded in
        // the test so far, here or in runTill, into -1.
        return HasFailure() ? -1 : n;
    }

    QList<double> member0;
    QHash<int, QString> numberOf; // sale -> the number it is stored under
};

TEST_P(CounterCrashTest, AKilledTillLeavesEverySaleWhollyPostedOrNotAtAll) {
    // One till run of two sales unkilled: how many statements the kill points range over.
    const Run calibration = runTill(1, 2, 0, 0);
    ASSERT_FALSE(calibration.killed);
    // With too few statements the kill points would hardly reach into the posting itself.
    ASSERT_GT(calibration.statements, 20);
    int posted = checkBooks("after two sales");
    ASSERT_EQ(posted, 2);

    bool seeded = false;
    // The same seed gives the same order of kill points and delays. The seed is part of each
    // failure message, and setting it in this variable repeats the sequence.
    const int given = qEnvironmentVariableIntValue("OPTICAL_CRASH_SEED", &seeded);
    const unsigned seed = seeded ? unsigned(given) : 23u;
    std::mt19937 random(seed);
    std::vector<int> points(calibration.statements);
    int kills = 0, runs = 0;
    // Every statement in turn, in a seeded order, half of them killed a moment later while the
    // statement (or the next) is under way, until enough tills died.
    while (kills < kKills) {
        // Refilled with 1 to the statement count before each shuffle, so every round visits each
        // statement exactly once.
        std::iota(points.begin(), points.end(), 1);
        std::shuffle(points.begin(), points.end(), random);
        for (int k : points) {
            // About half the runs get no delay, the others 1 to 2000 microseconds.
            const int delay = random() % 2 ? int(random() % 2000) + 1 : 0;
            // Starts at the first sale not yet posted. With 5 posted the till gets 6 and 7; if it
            // dies after posting 6, the next one gets 7 and 8, and picks up 7 if it was left hung.
            const Run run = runTill(posted + 1, 2, k, delay);
            ++runs;
            // Adds 1 for a kill and 0 otherwise. The target is tested only between rounds, so the
            // final count can exceed it.
            kills += run.killed;
            const std::string when = "seed " + std::to_string(seed) + ", run " +
                                     std::to_string(runs) + ", kill at " + std::to_string(k) +
                                     " +" + std::to_string(delay) + "us";
            posted = checkBooks(when);
            // A result of -1 must end the test, because the next run would otherwise start from a
            // wrong sale.
            ASSERT_GE(posted, 0) << when;
        }
    }
    EXPECT_GE(kills, kKills);
    RecordProperty("statements", calibration.statements);
    RecordProperty("kills", kills);
    RecordProperty("runs", runs);
    RecordProperty("posted", posted);
    // A till started after the last kill posts what was left hung and one more sale.
    const int before = posted;
    ASSERT_FALSE(runTill(posted + 1, 2, 0, 0).killed);
    posted = checkBooks("at the end");
    EXPECT_EQ(posted, before + 2);
    EXPECT_EQ(number("select count(*) from XSD_ZB where SH<>'T'"), 0);
    // With 7 posted, sales 1, 3, 5 and 7 owe 10 each: (7 + 1) / 2 is 4, so 40. With 6 posted the
    // integer division gives 3, so 30.
    EXPECT_NEAR(partner("YINSYE", "H1"), 10.0 * ((posted + 1) / 2), 1e-6); // odd sales owe 10
}

TRADE_ENGINES(CounterCrashTest);

} // namespace
