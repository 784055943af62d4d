/*
 * Checks that a store's documents reach head office with the right effects on stock, balances and
 * settlement, once and in whole tables. fillOffice and fillStore lay down a fixed pair of account
 * sets; upload posts directly, exportStore and receive go by way of a file, and expectPosted holds
 * the result worked out by hand for both routes. officeRows takes a picture of head office's rows,
 * which tests compare after a repeat, a failing statement or a killed process. resetOffice puts
 * the starting state back between rounds, so the fill functions must give the same rows each time.
 */
#include "tests/maintenance/ExchangeFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/HelperProcess.h"
#include "tests/support/StatementPlans.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace {

using V = QVariantMap;

// Header tables of the document kinds that SetUp ticks in both sets. A test that wants fewer calls
// tick again with a shorter list, which replaces this choice.
const QStringList kBusiness = {QStringLiteral("XSD_ZB"), QStringLiteral("XTD_ZB"),
                               QStringLiteral("TZD_ZB"), QStringLiteral("DBD_ZB"),
                               QStringLiteral("SKD_ZB"), QStringLiteral("FSD_ZB"),
                               QStringLiteral("TXD_ZB"), QStringLiteral("CZD_ZB")};

class ExchangeTest : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        // A skip inside the base SetUp leaves only that function, so it is asked for here before
        // either connection is used.
        if (IsSkipped())
            return;
        // Top-ups travel in the front desk's list; here the back office's list offers them too.
        for (Connection* c : {&store(), &ho()}) {
            // The two characters of the flag switch on the line table and the settlement table, as
            // the flag test shows. With '00' a top-up is listed and travels as its header alone,
            // while an empty flag would keep it out of the business list.
            c->run(QStringLiteral("update GG_TB_ZB set UpDownFlag='00' where TableName='CZD_ZB'"));
            tick(*c, kBusiness);
        }
    }

    // The balances start at an explicit zero, so the figures expectPosted reads for C1 are exactly
    // what the postings added.
    static void member(Connection& c) {
        put(c, "BM_WLDW",
            V{{"BM", "C1"},
              {"MC", "张三"},
              {"DWLX", 3},
              {"YINSYE", 0},
              {"YINFYE", 0},
              {"YUSYE", 0},
              {"YUFYE", 0},
              {"WLYE", 0},
              {"LJXF", 0},
              {"LJJF", 0},
              {"DXJF", 0},
              {"SYJF", 0},
              {"CARD_CZ", 0},
              {"CARD_YE", 0},
              {"CARD_XF", 0}});
    }

    // Head office empties what the exchange writes and holds again only its own rows.
    void resetOffice() {
        // Each table that officeRows reads is in this list; one left out would keep its posted
        // rows and make the next comparison with the starting state fail. The ticks in GG_TB_ZB
        // are not touched and stay valid for the next round.
        for (const char* t :
             {"XSD_ZB", "XSD_MX", "XSD_JS", "XTD_ZB",   "XTD_MX",  "TZD_ZB",  "TZD_MX",
              "DBD_ZB", "DBD_MX", "SKD_ZB", "SKD_MX",   "SKD_JS",  "FSD_ZB",  "FSD_MX",
              "TXD_ZB", "TXD_MX", "CZD_ZB", "QCWLD_MX", "BM_WLDW", "HY_CARD", "KC_KCDTB"})
            ho().run(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        fillOffice();
    }

    // A member both sets know (head office's copy), head office's stock rows and its own deferred
    // line and opening items.
    void fillOffice() {
        member(ho());
        // P1 starts with 10 pieces worth 100. P3 has a single piece, so the sale of 2 drives it
        // below zero, and P2 has no row at all, so the transfer has to create one in each
        // department.
        put(ho(), "KC_KCDTB",
            V{{"BMBM", "01"}, {"SPBM", "P1"}, {"KCSL", 10}, {"KCJE", 100}, {"CBJJ", 10}});
        put(ho(), "KC_KCDTB",
            V{{"BMBM", "01"}, {"SPBM", "P3"}, {"KCSL", 1}, {"KCJE", 10}, {"CBJJ", 10}});
        put(ho(), "FSD_ZB", V{{"ID", "F0"}, {"RQ", at(30)}, {"SH", "T"}});
        // Only 20 of the 100 is left on F0, less than the 30 that T1 takes from it, so posting has
        // to stop at the full amount.
        put(ho(), "FSD_MX",
            V{{"ID", "F0"},
              {"XH", 1},
              {"KM1BM", "6601"},
              {"KM2BM", ""},
              {"DTX", 100},
              {"ETX", 80},
              {"WTX", 20}});
        // Two items alike but for their ID point at the same document Q1. They make visible which
        // one the receipt's 5 goes to: QB ends at 5/5 and QA keeps 0/10.
        for (const char* id : {"QA", "QB"})
            put(ho(), "QCWLD_MX",
                V{{"ID", id},
                  {"XH", 1},
                  {"DJLX", "QCWLD-YS"},
                  {"DJID", "Q1"},
                  {"DWBM", "C1"},
                  {"KXLX", "应收账款"},
                  {"YJS", 10},
                  {"EJS", 0},
                  {"WJS", 10}});
    }

    // Today's audited documents of the store, each kind with its effect at head office.
    void fillStore() {
        Connection& s = store();
        member(s);
        // The store already shows the sale as fully settled (EJS 100, WJS 0). Head office must not
        // take that over: it starts again from XJS 30 and lets the receipt that travels along add
        // its own 40, or the same money would count twice.
        put(s, "XSD_ZB",
            V{{"ID", "S1"},
              {"RQ", at()},
              {"BMBM", "01"},
              {"DWBM", "C1"},
              {"YJS", 100},
              {"XJS", 30},
              {"EJS", 100},
              {"WJS", 0},
              {"BCJF", 10},
              {"DXJF", 0},
              {"CZJE", 0},
              {"SH", "T"}});
        put(s, "XSD_MX",
            V{{"ID", "S1"}, {"XH", 1}, {"SPBM", "P1"}, {"SL", 2}, {"JE", 100}, {"XSCB", 20}});
        put(s, "XSD_MX",
            V{{"ID", "S1"}, {"XH", 2}, {"SPBM", "P3"}, {"SL", 2}, {"JE", 40}, {"XSCB", 20}});
        put(s, "XSD_JS", V{{"ID", "S1"}, {"XH", 1}, {"BM", "01"}, {"JSJE", 30}});
        // Not audited: stays behind.
        put(s, "XSD_ZB", V{{"ID", "S2"}, {"RQ", at()}, {"BMBM", "01"}, {"YJS", 5}, {"SH", "F"}});
        // XJS equals YJS, so the return leaves nothing owed and moves only stock and the member's
        // totals: LJXF 100 - 50 = 50 and LJJF 10 - 0 = 10.
        put(s, "XTD_ZB",
            V{{"ID", "R1"},
              {"RQ", at()},
              {"BMBM", "01"},
              {"DWBM", "C1"},
              {"YJS", 50},
              {"XJS", 50},
              {"BCJF", 0},
              {"DXJF", 0},
              {"CZJE", 0},
              {"SH", "T"}});
        put(s, "XTD_MX",
            V{{"ID", "R1"}, {"XH", 1}, {"SPBM", "P1"}, {"SL", 1}, {"JE", 50}, {"XSCB", 10}});
        put(s, "TZD_ZB", V{{"ID", "Z1"}, {"RQ", at()}, {"BMBM", "01"}, {"SH", "T"}});
        put(s, "TZD_MX", V{{"ID", "Z1"}, {"XH", 1}, {"SPBM", "P1"}, {"JE", 20}});
        put(s, "DBD_ZB",
            V{{"ID", "D1"}, {"RQ", at()}, {"DCBMBM", "01"}, {"DRBMBM", "02"}, {"SH", "T"}});
        put(s, "DBD_MX",
            V{{"ID", "D1"}, {"XH", 1}, {"SPBM", "P2"}, {"SL", 3}, {"JE", 30}, {"DBCB", 30}});
        put(s, "SKD_ZB",
            V{{"ID", "K1"},
              {"RQ", at()},
              {"BMBM", "01"},
              {"DWBM", "C1"},
              {"ZJE", 45},
              {"YSE", 45},
              {"YFE", 0},
              {"BJ", "F"},
              {"SH", "T"}});
        put(s, "SKD_MX", V{{"ID", "K1"}, {"XH", 1}, {"DJLX", "XSD"}, {"DJID", "S1"}, {"XJS", 40}});
        put(s, "SKD_MX",
            V{{"ID", "K1"}, {"XH", 2}, {"DJLX", "QCWLD-YS"}, {"DJID", "Q1"}, {"XJS", 5}});
        put(s, "FSD_ZB", V{{"ID", "F1"}, {"RQ", at()}, {"BMBM", "01"}, {"SH", "T"}});
        // The store's copy already carries the 30 that T1 amortises. If head office kept ETX 30
        // and then posted T1, F1 would end at 60/40 instead of 30/70.
        put(s, "FSD_MX",
            V{{"ID", "F1"},
              {"XH", 1},
              {"KM1BM", "6601"},
              {"KM2BM", ""},
              {"DTX", 100},
              {"ETX", 30},
              {"WTX", 70}});
        put(s, "TXD_ZB", V{{"ID", "T1"}, {"RQ", at()}, {"BMBM", "01"}, {"SH", "T"}});
        put(s, "TXD_MX",
            V{{"ID", "T1"}, {"XH", 1}, {"DJID", "F1"}, {"KM1BM", "6601"}, {"XTX", 30}});
        // F0 exists at head office only, so this line settles against a row that did not travel.
        put(s, "TXD_MX",
            V{{"ID", "T1"}, {"XH", 2}, {"DJID", "F0"}, {"KM1BM", "6601"}, {"XTX", 30}});
        put(s, "CZD_ZB",
            V{{"ID", "V1"}, {"RQ", at()}, {"BMBM", "01"}, {"DWBM", "C1"}, {"JE", 50}, {"SH", "T"}});
        // Registered today: a partner and a card head office lacks.
        put(s, "BM_WLDW",
            V{{"BM", "N1"}, {"MC", "李四"}, {"DWLX", 3}, {"DJRQ", today_}, {"LJXF", 7}});
        // DJRQ and FKRQ carry today's date, which puts the partner and the card within the day
        // being exchanged. No document names N1, so its LJXF of 7 must arrive unchanged.
        put(s, "HY_CARD", V{{"CARD", "K1"}, {"KHBM", "N1"}, {"FKRQ", today_}});
    }

    // Expects head office after one complete exchange of fillStore on top of fillOffice; a
    // document posted twice would shift the balances and stock checked here. WLYE is the 25 due
    // less the 50 topped up, hence -25. nums returns the columns row after row in one flat list.
    void expectPosted() {
        Connection& h = ho();
        // The sale: reset 30/70, then settled by 40 of the receipt.
        EXPECT_EQ(nums(h, "select EJS,WJS from XSD_ZB where ID='S1'"), (QList<double>{70, 30}));
        EXPECT_EQ(count(h, "select count(*) from XSD_ZB where ID='S2'"), 0);
        EXPECT_EQ(count(h, "select count(*) from XSD_MX where ID='S1'"), 2);
        EXPECT_EQ(count(h, "select count(*) from XSD_JS where ID='S1'"), 1);
        // 70 due from the sale, 45 received; 50 topped up; member totals of the sale less the
        // return.
        EXPECT_EQ(nums(h, "select YINSYE,YINFYE,YUSYE,WLYE,CARD_CZ,CARD_YE,LJXF,LJJF from "
                          "BM_WLDW where BM='C1'"),
                  (QList<double>{25, 0, 50, -25, 50, 50, 50, 10}));
        // P1: 10/100 less the sale's 2/20, plus the return's 1/10, less the cost adjustment 20.
        EXPECT_EQ(nums(h, "select KCSL,KCJE from KC_KCDTB where BMBM='01' and SPBM='P1'"),
                  (QList<double>{9, 70}));
        // P3 goes below zero and keeps its cost price.
        EXPECT_EQ(nums(h, "select KCSL,KCJE,CBJJ from KC_KCDTB where BMBM='01' and SPBM='P3'"),
                  (QList<double>{-1, -10, 10}));
        // The transfer makes both rows.
        EXPECT_EQ(nums(h, "select KCSL,KCJE from KC_KCDTB where BMBM='01' and SPBM='P2'"),
                  (QList<double>{-3, -30}));
        EXPECT_EQ(nums(h, "select KCSL,KCJE,CBJJ from KC_KCDTB where BMBM='02' and SPBM='P2'"),
                  (QList<double>{3, 30, 10}));
        // The deferred line arrives unamortised and takes its amortisation; the old one is done.
        EXPECT_EQ(nums(h, "select DTX,ETX,WTX from FSD_MX where ID='F1'"),
                  (QList<double>{100, 30, 70}));
        // 80 + 30 would pass DTX, so ETX stops at 100 and WTX at 0.
        EXPECT_EQ(nums(h, "select DTX,ETX,WTX from FSD_MX where ID='F0'"),
                  (QList<double>{100, 100, 0}));
        // The newer opening item is settled.
        EXPECT_EQ(nums(h, "select EJS,WJS from QCWLD_MX order by ID"),
                  (QList<double>{0, 10, 5, 5}));
        EXPECT_EQ(count(h, "select count(*) from BM_WLDW where BM='N1' and LJXF=7"), 1);
        EXPECT_EQ(count(h, "select count(*) from HY_CARD where CARD='K1'"), 1);
    }

    QStringList officeRows() {
        // Selecting whole rows in key order turns a changed column, a missing row or a doubled row
        // into a difference between two lists.
        return rowsOf(ho(),
                      {"select * from XSD_ZB order by ID", "select * from XSD_MX order by ID,XH",
                       "select * from XSD_JS order by ID,XH", "select * from XTD_ZB order by ID",
                       "select * from XTD_MX order by ID,XH", "select * from SKD_ZB order by ID",
                       "select * from SKD_MX order by ID,XH", "select * from DBD_MX order by ID,XH",
                       "select * from TZD_MX order by ID,XH", "select * from FSD_MX order by ID,XH",
                       "select * from TXD_MX order by ID,XH", "select * from CZD_ZB order by ID",
                       "select * from QCWLD_MX order by ID,XH", "select * from BM_WLDW order by BM",
                       "select * from HY_CARD order by CARD",
                       "select * from KC_KCDTB order by BMBM,SPBM"});
    }
};

TEST_P(ExchangeTest, UploadPostsEveryKindOnceWithItsEffects) {
    fillOffice();
    fillStore();
    upload();
    expectPosted();
    EXPECT_TRUE(log_.contains(QStringLiteral("销售出库单: 1 条")));
    EXPECT_TRUE(log_.contains(QStringLiteral("往来单位: 1 条")));
    EXPECT_TRUE(log_.contains(QStringLiteral("会员卡: 1 条")));
    const QStringList after = officeRows();
    // The log is emptied first, so that finding it empty afterwards speaks for the second upload
    // alone: documents already at head office are neither posted nor reported again.
    log_.clear();
    upload();
    EXPECT_EQ(officeRows(), after);
    EXPECT_TRUE(log_.isEmpty()) << log_.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ExchangeTest, TheStoreFileCarriesTheSameAndIsReceivedOnce) {
    fillOffice();
    fillStore();
    exportStore();
    EXPECT_TRUE(log_.contains(QStringLiteral("销售出库单: 1 条")));
    // The file holds the store's business data, so group and others must have no read permission.
    EXPECT_EQ(QFile::permissions(storeFile()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    receive();
    expectPosted();
    const QStringList after = officeRows();
    receive();
    EXPECT_EQ(officeRows(), after);
}

TEST_P(ExchangeTest, WithoutThePartnerOptionNoPartnersOrCardsTravel) {
    fillOffice();
    fillStore();
    upload(false);
    EXPECT_EQ(count(ho(), "select count(*) from BM_WLDW where BM='N1'"), 0);
    EXPECT_EQ(count(ho(), "select count(*) from HY_CARD"), 0);
    exportStore(false);
    // The exported file is opened as a set of its own, and its manifest must not even list the two
    // tables; counting rows could not tell an empty table from one left out.
    Connection file;
    const ExchangeFile::Manifest m =
        ExchangeFile::openChecked(file, storeFile(), ExchangeFile::StoreData);
    EXPECT_FALSE(m.hasTable(QStringLiteral("BM_WLDW")));
    EXPECT_FALSE(m.hasTable(QStringLiteral("HY_CARD")));
}

TEST_P(ExchangeTest, TheFlagDecidesWhichLineTablesTravel) {
    fillOffice();
    fillStore();
    tick(store(), {QStringLiteral("XSD_ZB")});
    const struct {
        const char* flag;
        int lines, settlement;
    } cases[] = {{"10", 2, 0}, {"01", 0, 1}, {"", 0, 0}};
    for (const auto& c : cases) {
        // A sale that head office already has is not posted again, so the rows of the case before
        // must go or postTable would not return 1 here.
        ho().run(QStringLiteral("delete from XSD_ZB"));
        ho().run(QStringLiteral("delete from XSD_MX"));
        ho().run(QStringLiteral("delete from XSD_JS"));
        store().run(QStringLiteral("update GG_TB_ZB set UpDownFlag=? where TableName='XSD_ZB'"),
                    {QString::fromLatin1(c.flag)});
        ExchangePosting::Source s{&store(), nullptr, today_, today_};
        // An empty flag keeps the table out of the business list; posted by name it sends the
        // header alone.
        ExchangeTable t{QStringLiteral("XSD_ZB"), QStringLiteral("销售出库单"),
                        QString::fromLatin1(c.flag)};
        EXPECT_EQ(ExchangePosting::postTable(s, ho(), t, TFormDM::options), 1) << c.flag;
        EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), c.lines) << c.flag;
        EXPECT_EQ(count(ho(), "select count(*) from XSD_JS"), c.settlement) << c.flag;
        // flag[0] is the terminating null for the empty flag, which gives the expected 0.
        EXPECT_EQ(ExchangeTables::tickedBusiness(store()).size(), c.flag[0] ? 1 : 0);
    }
}

TEST_P(ExchangeTest, AnUnknownSettledKindFailsTheTableAndRunsNothing) {
    fillOffice();
    fillStore();
    // The kind decides where a line settles, so an unknown value has to stop the table. This one
    // also carries SQL punctuation, so a statement built from it would show up in the log below.
    store().run(QStringLiteral("update SKD_MX set DJLX='BM_WLDW;--' where XH=2"));
    tick(store(), {QStringLiteral("SKD_ZB"), QStringLiteral("CZD_ZB")});
    QStringList statements;
    // The callback writes into a local list, so it is taken off again after the upload, before the
    // list goes away.
    ho().logStatements([&](const Connection::LoggedStatement& s) { statements << s.sql; });
    const QStringList before = officeRows();
    try {
        upload();
        FAIL() << "the upload went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("上传收款单失败！原因：")))
            << e.text().toStdString();
    }
    ho().logStatements({});
    EXPECT_EQ(officeRows(), before);
    for (const QString& sql : statements)
        EXPECT_FALSE(sql.contains(QLatin1String("BM_WLDW;"))) << sql.toStdString();
    // The failing table stops the rest: the top-up after it is not posted.
    EXPECT_EQ(count(ho(), "select count(*) from CZD_ZB"), 0);
}

TEST_P(ExchangeTest, AFailureAtAnyStatementOfAnUploadLeavesWholeTables) {
    fillOffice();
    fillStore();
    const QStringList before = officeRows();
    upload();
    const QStringList expected = officeRows();
    resetOffice();
    // Every later comparison rests on the reset being exact, so the test stops here if it is not.
    ASSERT_EQ(officeRows(), before);
    int k = 1;
    for (;; ++k) {
        // k moves the failure one statement further each round; the loop ends with the first k
        // beyond the last statement, when the upload goes through undisturbed.
        ho().failAtStatement(k);
        bool failed = false;
        try {
            upload();
        } catch (const DbError&) {
            failed = true;
        }
        // Switched off before the checks, which use the same connection and could otherwise run
        // into the fault.
        ho().failAtStatement(0);
        if (!failed)
            break;
        // Whole tables only: each sale is there with its lines or not at all, and so on; a
        // re-send completes it exactly.
        const int sales = count(ho(), "select count(*) from XSD_ZB");
        EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), 2 * sales) << k;
        upload();
        EXPECT_EQ(officeRows(), expected) << "k=" << k;
        resetOffice();
        ASSERT_EQ(officeRows(), before) << k;
    }
    // Guards against a loop that ended early because the fault never struck.
    EXPECT_GT(k, 20);
}

// An upload run by a worker process (ExchangeWorker.cc) killed by SIGKILL at random moments:
// head office keeps whole tables, and a re-send ends as an uninterrupted upload does.
TEST_P(ExchangeTest, AnUploadKilledAnywhereLeavesWholeTables) {
    fillOffice();
    fillStore();
    upload();
    const QStringList expected = officeRows();
    resetOffice();
    // The worker opens both sets itself, so it gets two groups of arguments. Head office's carry
    // the office_ prefix and leave out folder, which is passed once with the store's.
    QList<QByteArray> args =
        helper_process::connectionArguments(storeParams(), store_->folder().path());
    for (const QByteArray& a :
         helper_process::connectionArguments(officeParams(), store_->folder().path()))
        if (!a.startsWith("folder="))
            args << "office_" + a;
    args << "day=" + today_.toString(Qt::ISODate).toLatin1();
    const QString out = store_->folder().file(QStringLiteral("worker.out"));
    const QString err = store_->folder().file(QStringLiteral("worker.err"));
    // The fixed seed repeats the same delays in each run, from 0 up to just under 120 ms. Where
    // the signal lands still depends on how fast the worker gets along.
    std::mt19937 random(20261227);
    int kills = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = helper_process::start(EXCHANGE_WORKER, args, out, err);
        ASSERT_NE(pid, 0);
        const auto delay = std::chrono::microseconds(random() % 120000);
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        // Reaps the child and tells the two outcomes apart. A worker that finished before the
        // signal has exited with 0, which is allowed; another exit code is a real failure and
        // shows its stderr.
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            ++kills;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << helper_process::fileText(err).toStdString();
        // The server ends the killed session's transaction a moment later.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int sales = count(ho(), "select count(*) from XSD_ZB");
        EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), 2 * sales) << round;
        upload();
        EXPECT_EQ(officeRows(), expected) << "round " << round;
        resetOffice();
    }
    // At least one round must have hit a running worker, or nothing was tested.
    EXPECT_GT(kills, 0);
}

// Every statement the exchange runs on a set, the store's reads of a range and head office's
// posting and downloads, finds its rows of a growing table by an index.
TEST_P(ExchangeTest, EveryStatementOfTheExchangeFindsItsRowsByAnIndex) {
    fillOffice();
    fillStore();
    // The store has no TJD documents; this one gives the download at the end something to bring
    // there.
    put(ho(), "TJD_ZB", V{{"ID", "J1"}, {"RQ", at(3)}, {"SH", "T"}});
    put(ho(), "TJD_MX", V{{"ID", "J1"}, {"XH", 1}, {"SPBM", "P1"}});
    StatementPlans atStore(store()), atOffice(ho());
    atStore.start();
    atOffice.start();
    upload();
    // resetOffice deletes without a condition and so reads whole tables by design; recording is
    // off while it runs.
    atOffice.stop();
    resetOffice();
    atOffice.start();
    exportStore();
    receive();
    ExchangeExport::baseData(ho(), baseFile(), {}, true, today_, {});
    ExchangeDownload::download(ho(), store(), {}, true, today_, {}, nullptr);
    atStore.stop();
    atOffice.stop();
    // An exchange that moved nothing would also have no full reads, so these counts prove that the
    // statements had rows to work on.
    EXPECT_EQ(count(ho(), "select count(*) from XSD_MX where ID='S1'"), 2);
    EXPECT_EQ(count(store(), "select count(*) from TJD_MX where ID='J1'"), 1);
    for (StatementPlans* plans : {&atStore, &atOffice}) {
        const QStringList reads = plans->fullReads();
        EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
    }
}

EXCHANGE_ENGINES(ExchangeTest);

} // namespace
