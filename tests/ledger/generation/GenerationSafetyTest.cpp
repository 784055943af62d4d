#include "ledger/vouchers/VoucherNumber.h"
#include "platform/db/TransactionScope.h"
#include "tests/ledger/generation/GenerationFixture.h"
#include "tests/support/Concurrently.h"

#include <atomic>
#include <thread>

namespace {

using GenerationSafetyTest = GenerationTest;

const QVariantMap kSale = {{"DWBM", "K01"}, {"DWMC", "客户甲"}, {"BMBM", "01"}, {"BMMC", "门店01"},
                           {"ZJE", 100},    {"ZSE", 17},        {"TJE", 0},     {"YJS", 117},
                           {"XJS", 17},     {"ZCB", 60}};

// A fault at any statement of a kind's transaction leaves that kind's documents unbooked and
// none of its vouchers, the kind before it committed and the failure shown; the same for the
// undo of one kind.
TEST_P(GenerationSafetyTest, AFaultAtAnyStatementOfAKindLeavesThatKindUntouched) {
    doc("BYD", "Y1", {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 3}});
    for (const char* id : {"S1", "S2", "S3"}) {
        doc("XSD", id, kSale);
        row("XSD_JS", id, 1, "1001", "现金", 17);
    }
    VoucherGeneration first = engine(db());
    VoucherSerial serial(db(), kMake, 9, "000");
    first.generateKind({"BYD", "报溢单"}, serial, nullptr);
    const auto snapshot = [&] {
        return rowsOf(db(), {"select ID,PZH from XSD_ZB order by ID",
                             "select ID from JZPZ_ZB where DJLX='XSD'",
                             "select count(*) from JZPZ_MX where ID like '%-%'"});
    };
    const int runs = failEachStatement(
        db(),
        [&] {
            VoucherGeneration g = engine(db());
            VoucherSerial s(db(), kMake, 9, "000");
            g.generateKind({"XSD", "销售出库单"}, s, nullptr);
        },
        snapshot,
        [&](int k, const QString&) {
            EXPECT_FALSE(pzh("BYD", "Y1").isEmpty()) << k;
            EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='BYD'"), 1) << k;
        });
    EXPECT_GT(runs, 4);
    EXPECT_EQ(count("select count(*) from JZPZ_ZB where DJLX='XSD'"), 6);

    // Through the run: the failing kind's message, the others committed.
    exec("update XSD_ZB set PZH=null");
    exec("delete from JZPZ_MX where ID like '%-%'");
    exec("delete from JZPZ_ZB where DJLX='XSD'");
    doc("BSD", "L1", {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 2}});
    VoucherGeneration g = engine(db());
    const QList<GenerationKind> both = kinds({"XSD", "BSD"});
    // The serial, the chart, the sales bills, then their settlement rows fail.
    int n = 0;
    db().onStatement([&](int) {
        if (++n == 4)
            throw DbError("断电");
    });
    try {
        g.run(both);
    } catch (...) {
        db().onStatement({});
        throw;
    }
    db().onStatement({});
    ASSERT_EQ(prompt->count(), 1);
    EXPECT_EQ(prompt->last().text, "根据[销售出库单]编制记帐凭证失败！原因：断电");
    EXPECT_FALSE(pzh("BSD", "L1").isEmpty());
    EXPECT_TRUE(pzh("XSD", "S1").isEmpty());

    // The undo of one kind.
    run({"XSD"});
    const auto booked = [&] {
        return rowsOf(db(), {"select ID,PZH from XSD_ZB order by ID",
                             "select ID,DJLX from JZPZ_ZB order by ID",
                             "select ID,XH from JZPZ_MX order by ID,XH"});
    };
    EXPECT_EQ(failEachStatement(
                  db(), [&] { g.undoKind("XSD", kMake); }, booked),
              5);
    EXPECT_TRUE(pzh("XSD", "S2").isEmpty());
    EXPECT_FALSE(pzh("BSD", "L1").isEmpty());
}

// Two operators generating the same kinds at once, and two tills of one login (the same
// numbers): every document is booked exactly once and every voucher points at a document
// booked under its number; of a kind both tried, the loser failed or found nothing left.
TEST_P(GenerationSafetyTest, TwoOperatorsGeneratingAtOnceBookEachDocumentOnce) {
    for (int i = 0; i < 40; ++i) {
        const QString id = QString("S%1").arg(i, 3, 10, QChar('0'));
        doc("XSD", id, kSale);
        row("XSD_JS", id, 1, "1001", "现金", 17);
        doc("BYD", QString("Y%1").arg(i), {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", i}});
    }
    const ConnectionParams params = set->params();
    const auto roles = this->roles();
    const QList<GenerationKind> both = {{"XSD", "销售出库单"}, {"BYD", "报溢单"}};
    for (const QStringList& users : {QStringList{"000", "0017"}, QStringList{"000", "000"}}) {
        SCOPED_TRACE(users.join(',').toStdString());
        exec("update XSD_ZB set PZH=null");
        exec("update BYD_ZB set PZH=null");
        exec("delete from JZPZ_MX");
        exec("delete from JZPZ_ZB");
        std::atomic<int> ready{0};
        int booked[2][2] = {{0, 0}, {0, 0}};
        QStringList failures[2];
        const QStringList errors = runConcurrently(2, [&](int s) {
            Connection conn;
            conn.open(params);
            VoucherGeneration g(conn, {kMake, users[s], "管理员", roles});
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            VoucherSerial serial(conn, kMake, 9, users[s]);
            for (int k = 0; k < 2; ++k) {
                try {
                    booked[s][k] = g.generateKind(both[k], serial, nullptr);
                } catch (const DbError& e) {
                    failures[s] << e.text();
                }
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const QString why = (failures[0] + failures[1]).join('\n');
        for (int k = 0; k < 2; ++k) {
            // One run booked the kind whole; the other failed or booked nothing.
            EXPECT_EQ(booked[0][k] + booked[1][k], 40) << why.toStdString();
            EXPECT_TRUE(booked[0][k] == 0 || booked[1][k] == 0);
        }
        EXPECT_EQ(count("select count(*) from XSD_ZB where PZH is null"), 0);
        EXPECT_EQ(count("select count(*) from BYD_ZB where PZH is null"), 0);
        EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 40 * 2 + 40);
        EXPECT_EQ(count("select count(*) from JZPZ_ZB V where not exists (select 1 from XSD_ZB D "
                        "where D.ID=V.DJID and D.PZH=V.PZH) and not exists (select 1 from BYD_ZB "
                        "D where D.ID=V.DJID and D.PZH=V.PZH)"),
                  0);
        EXPECT_EQ(count("select count(*) from JZPZ_MX L where not exists (select 1 from JZPZ_ZB "
                        "V where V.ID=L.ID)"),
                  0);
    }
}

// A document its window un-audits between the kind's read and its write-back fails the kind:
// nothing of it is written, the other documents stay unbooked too.
TEST_P(GenerationSafetyTest, ADocumentUnauditedMeanwhileFailsItsKind) {
    doc("BYD", "Y1", {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 3}});
    doc("BYD", "Y2", {{"BMBM", "01"}, {"BMMC", "门店01"}, {"ZJE", 4}});
    VoucherGeneration g = engine(db());
    const QList<GenerationKind> byd = kinds({"BYD"});
    Connection other;
    other.open(set->params());
    // The serial, the chart, the documents; before the write-back the other workstation acts.
    int n = 0;
    db().onStatement([&](int) {
        if (++n == 4)
            other.exec("update BYD_ZB set SH='F' where ID='Y2'");
    });
    const auto report = g.run(byd);
    db().onStatement({});
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_TRUE(report.failures[0].startsWith("根据[报溢单]编制记帐凭证失败！原因："));
    EXPECT_TRUE(pzh("BYD", "Y1").isEmpty());
    EXPECT_EQ(count("select count(*) from JZPZ_ZB"), 0);
    // The next run books what is still audited.
    EXPECT_EQ(g.run(byd).booked, 1);
    EXPECT_FALSE(pzh("BYD", "Y1").isEmpty());
    EXPECT_TRUE(pzh("BYD", "Y2").isEmpty());
}

GENERATION_ENGINES(GenerationSafetyTest);

} // namespace
