#include "platform/db/TransactionScope.h"
#include "tests/support/HelperProcess.h"
#include "tests/trade/SalesFixture.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kStations = 8;
constexpr int kRounds = 4;
constexpr double kStock = 100000, kStockValue = 1000000;

// Eight workstation processes (BillingStation.cc) under one login enter, save and audit bills
// at the same moment: purchase receipts, counter sales and the counter receipts that pay them,
// from the first bills of a day on. Every bill must hold exactly its own lines, no save may be
// refused and no number may serve two bills.
class ConcurrentBillingTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product("P3", QStringLiteral("镜布"), 30);
        TransactionScope t(db());
        for (const char* p : {"P1", "P2", "P3"})
            stock("01", QLatin1String(p), kStock, kStockValue, kStockValue / kStock);
        t.commit();
    }

    // Runs the stations on day at once; false when one of them did not finish.
    bool runStations(const QDate& day) {
        struct Station {
            pid_t pid = 0;
            QString out, err, ready;
        };
        const QString go = set->folder().file("go");
        QFile::remove(go);
        std::vector<Station> stations(kStations);
        for (int s = 0; s < kStations; ++s) {
            Station& st = stations[s];
            const QString name = QStringLiteral("station%1").arg(s);
            st.out = set->folder().file(name + ".out");
            st.err = set->folder().file(name + ".err");
            st.ready = set->folder().file(name + ".ready");
            QFile::remove(st.ready);
            QList<QByteArray> args =
                helper_process::connectionArguments(set->params(), set->folder().path());
            args << "station=" + QByteArray::number(s) << "bills=" + QByteArray::number(kRounds)
                 << "day=" + day.toString(Qt::ISODate).toUtf8() << "ready=" + st.ready.toUtf8()
                 << "go=" + go.toUtf8();
            st.pid = helper_process::start(BILLING_STATION, args, st.out, st.err);
            if (st.pid == 0)
                ADD_FAILURE() << "cannot start " << BILLING_STATION;
        }
        // Every station connected and waiting: then all start together.
        for (int waited = 0; waited < 60000; ++waited) {
            bool all = true;
            for (const Station& st : stations)
                all = all && (st.pid == 0 || QFile::exists(st.ready));
            if (all)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QFile(go).open(QIODevice::WriteOnly);
        bool ok = true;
        for (int s = 0; s < kStations; ++s) {
            Station& st = stations[s];
            if (st.pid == 0) {
                ok = false;
                continue;
            }
            int status = 0;
            waitpid(st.pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ADD_FAILURE() << "station " << s << " on " << day.toString().toStdString()
                              << " failed (status " << status
                              << "): " << helper_process::fileText(st.err).toStdString();
                ok = false;
                continue;
            }
            for (const QString& line :
                 helper_process::fileText(st.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList f = line.split(QLatin1Char(' '));
                if (f.size() == 4)
                    saved.insert(f[0], f.mid(1));
            }
        }
        return ok;
    }

    // The bills of a kind: each header's tag (BZ) names the station's round that entered it, its
    // lines carry the same tag and there are as many as that round entered.
    void checkBills(const QString& kind, int column, int offset) {
        Dataset headers(&db());
        headers.open(QStringLiteral("select ID,BZ,SH from %1_ZB order by ID").arg(kind));
        EXPECT_EQ(headers.recordCount(), saved.size()) << kind.toStdString();
        QSet<QString> tags;
        for (int r = 0; r < headers.recordCount(); ++r) {
            const QString id = headers.valueAt(r, "ID").toString();
            const QString tag = headers.valueAt(r, "BZ").toString();
            EXPECT_FALSE(tags.contains(tag)) << kind.toStdString() << " " << tag.toStdString();
            tags.insert(tag);
            EXPECT_EQ(saved.value(tag).value(column), id)
                << kind.toStdString() << " " << tag.toStdString() << " stored under another number";
            EXPECT_EQ(headers.valueAt(r, "SH").toString(), "T") << id.toStdString();
            // "D<day>S<station>N<round>": the round entered 1 + (station + round + offset) % 3
            // lines.
            const int s = tag.section(QLatin1Char('S'), 1).section(QLatin1Char('N'), 0, 0).toInt();
            const int n = tag.section(QLatin1Char('N'), 1).toInt();
            Dataset lines(&db());
            lines.open(QStringLiteral("select XH,DEF1 from %1_MX where ID=? order by XH").arg(kind),
                       {id});
            EXPECT_EQ(lines.recordCount(), 1 + (s + n + offset) % 3)
                << kind.toStdString() << " " << id.toStdString() << " " << tag.toStdString();
            for (int l = 0; l < lines.recordCount(); ++l) {
                EXPECT_EQ(lines.valueAt(l, "DEF1").toString(), tag) << id.toStdString();
                EXPECT_EQ(lines.valueAt(l, "XH").toInt(), l + 1) << id.toStdString();
            }
        }
    }

    // The books after the stations of every day so far.
    void checkBooks(const std::string& when) {
        SCOPED_TRACE(when);
        checkBills(QStringLiteral("RKD"), 0, 0);
        checkBills(QStringLiteral("XSD"), 1, 1);
        Dataset receipts(&db());
        receipts.open("select Z.ID,Z.BZ,Z.ZJE,M.DJID,S.BZ as SALE,S.WJS from SKD_ZB Z "
                      "left join SKD_MX M on M.ID=Z.ID left join XSD_ZB S on S.ID=M.DJID "
                      "order by Z.ID");
        EXPECT_EQ(receipts.recordCount(), saved.size());
        EXPECT_EQ(number("select count(*) from SKD_MX"), saved.size());
        EXPECT_EQ(number("select count(*) from SKD_JS"), saved.size());
        for (int r = 0; r < receipts.recordCount(); ++r) {
            const QString tag = receipts.valueAt(r, "BZ").toString();
            EXPECT_EQ(saved.value(tag).value(2), receipts.valueAt(r, "ID").toString());
            EXPECT_EQ(receipts.valueAt(r, "SALE").toString(), tag); // it paid its own sale
            EXPECT_NEAR(receipts.valueAt(r, "ZJE").toDouble(), 10, 1e-9);
            EXPECT_NEAR(receipts.valueAt(r, "WJS").toDouble(), 0, 1e-9);
        }
        // Stock moved by exactly the stored lines; the receivable and payable add up.
        for (const char* p : {"P1", "P2", "P3"}) {
            const double in =
                number("select coalesce(sum(SL),0) from RKD_MX where SPBM=?", {QLatin1String(p)});
            const double out =
                number("select coalesce(sum(SL),0) from XSD_MX where SPBM=?", {QLatin1String(p)});
            EXPECT_NEAR(stockRow("01", QLatin1String(p)).KCSL, kStock + in - out, 1e-6) << p;
        }
        EXPECT_NEAR(partner("YINSYE", "K1"), 0, 1e-6);
        EXPECT_NEAR(partner("YINFYE"), number("select sum(WJS) from RKD_ZB"), 1e-6);
        // The serial of each kind counts the numbers taken today.
        for (const char* kind : {"RKD", "XSD", "SKD"}) {
            const QString day = TFormDM::DateStr(ServerDate);
            const int taken = scalar(QStringLiteral("select count(*) from %1_ZB where ID like ?")
                                         .arg(QLatin1String(kind)),
                                     {day.right(6) + QLatin1Char('%')})
                                  .toInt();
            EXPECT_EQ(scalar("select LSH from GG_LSH where YGBM=? and DJLX=? and RQ=?",
                             {UserCode, QLatin1String(kind), day})
                          .toInt(),
                      taken)
                << kind;
            EXPECT_EQ(scalar("select count(*) from GG_LSH where YGBM=? and DJLX=?",
                             {UserCode, QLatin1String(kind)})
                          .toInt(),
                      1)
                << kind << ": the rows of earlier days go";
        }
    }

    QHash<QString, QStringList> saved; // tag -> numbers of its receipt, sale and counter receipt
};

TEST_P(ConcurrentBillingTest, StationsOfOneLoginSavingAndAuditingAtOnceKeepEveryBillWhole) {
    exec("delete from GG_LSH");
    // The first bills of a day: no serial row yet.
    ServerDate = QDate(2026, 3, 14);
    ASSERT_TRUE(runStations(ServerDate));
    checkBooks("first day");
    // The next day, with yesterday's serial rows in place.
    ServerDate = QDate(2026, 3, 15);
    ASSERT_TRUE(runStations(ServerDate));
    checkBooks("second day");
    EXPECT_EQ(saved.size(), 2 * kStations * kRounds);
}

TRADE_ENGINES(ConcurrentBillingTest);

} // namespace
