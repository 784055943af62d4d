#include "tests/hr/assets/FixedAssetFixture.h"

#include "tests/support/Concurrently.h"

#include <QAtomicInt>

namespace {

using namespace AssetTexts;
namespace AD = AssetDepreciation;

class FixedAssetDepreciationTest : public FixedAssetTest {
protected:
    // Generates, audits and returns the month's charge of A1.
    double runMonth(const QString& period) {
        AD::generate(db(), period, ServerDate);
        const double charge = number(
            "select CurDepValue from FA_Depreciation where Period=? and FaCode='A1'", {period});
        AD::audit(db(), period, OperatorName);
        return charge;
    }
    QStringList codesOf(const QString& period) {
        Dataset q(&db());
        q.open("select FaCode from FA_Depreciation where Period=? order by FaCode", {period});
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.asString("FaCode");
        return out;
    }
};

// The month's cards: straight-line cards booked before the month, workload cards up to its last
// day; in register, depreciable, not at the end of their life.
TEST_P(FixedAssetDepreciationTest, GenerationTakesTheCardsOfTheMonth) {
    Card d;
    d.code = "B0228";
    d.inDate = QDate(2026, 2, 28);
    addCard(d);
    d.code = "B0301";
    d.inDate = QDate(2026, 3, 1);
    addCard(d);
    d.code = "W0331";
    d.depMode = kWorkload;
    d.life = 100000;
    d.inDate = QDate(2026, 3, 31);
    addCard(d);
    d.code = "W0401";
    d.inDate = QDate(2026, 4, 1);
    addCard(d);
    d = Card();
    d.code = "N1";
    addCard(d);
    exec("update FA_Info set DepMode=? where Code='N1'", {kNoDepreciation});
    d.code = "R1";
    addCard(d);
    exec("update FA_Info set InState=?,CutMode=? where Code='R1'",
         {kRetired, QStringLiteral("报废")});
    d.code = "E1";
    d.life = 12;
    d.lastPeriods = 30;
    addCard(d);
    exec("update FA_Info set AccDepPerid=42 where Code='E1'"); // life over since entry

    EXPECT_EQ(AD::generate(db(), "202603", ServerDate), 2);
    EXPECT_EQ(codesOf("202603"), (QStringList{"B0228", "W0331"}));
    Dataset row(&db());
    row.open("select * from FA_Depreciation where FaCode='B0228'");
    EXPECT_DOUBLE_EQ(row.asFloat("CurWork"), 1);
    EXPECT_DOUBLE_EQ(row.asFloat("CurDepValue"), 190);
    EXPECT_DOUBLE_EQ(row.asFloat("AccDepPerid"), 1);
    EXPECT_DOUBLE_EQ(row.asFloat("AccDepValue"), 190);
    EXPECT_DOUBLE_EQ(row.asFloat("RemainderValue"), 11810);
    EXPECT_EQ(row.asString("Audit"), QStringLiteral("F"));
    EXPECT_EQ(row.asString("DepExpSubCode"), QStringLiteral("550201"));
    row.open("select * from FA_Depreciation where FaCode='W0331'");
    EXPECT_TRUE(row.isNull("CurDepValue"));
    EXPECT_DOUBLE_EQ(row.asFloat("LastWork"), 0);

    try {
        AD::generate(db(), "202603", ServerDate);
        ADD_FAILURE() << "generated twice";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("本期折旧已经生成，不能再生成！"));
    }
    // Removed while unaudited, the month can be generated again.
    EXPECT_EQ(AD::deleteAllRefusal(db(), "202603"), QString());
    AD::deleteAll(db(), "202603");
    EXPECT_FALSE(AD::hasRows(db(), "202603"));
    EXPECT_EQ(AD::generate(db(), "202603", ServerDate), 2);
}

// A life counts from the entry: 58 periods before entry and a life of 60 give 60 more months,
// the last one taking exactly what is left, and the card ends at its residual value.
TEST_P(FixedAssetDepreciationTest, LifeCountsFromEntryAndEndsAtTheResidual) {
    Card d;
    d.org = 1000;
    d.net = 100;
    d.lastPeriods = 58;
    d.lastValue = 0;
    d.life = 60;
    d.inDate = QDate(2020, 12, 31);
    addCard(d);                                                // PerValue 15.00 exactly: 900 / 60
    exec("update FA_Info set PerValue=15.01 where Code='A1'"); // a rate that overshoots
    double total = 0;
    QDate month(2021, 1, 1);
    for (int i = 0; i < 60; ++i, month = month.addMonths(1)) {
        const double charge = runMonth(AD::periodOf(month.year(), month.month()));
        total += charge;
        ASSERT_GE(carried().remainder, 100) << i;
    }
    EXPECT_NEAR(total, 900, 0.001);
    EXPECT_DOUBLE_EQ(carried().periods, 118);
    EXPECT_DOUBLE_EQ(carried().value, 900);
    EXPECT_DOUBLE_EQ(carried().remainder, 100);
    EXPECT_EQ(AD::generate(db(), AD::periodOf(month.year(), month.month()), ServerDate), 0);
}

// No month takes more than is left above the residual: a month generated and not yet audited
// counts as charged when the next one is generated.
TEST_P(FixedAssetDepreciationTest, OpenMonthsNeverChargeWhatIsLeftTwice) {
    Card d;
    d.org = 1000;
    d.net = 100;
    d.lastValue = 800; // 100 left above the residual
    d.life = 60;
    d.inDate = QDate(2026, 1, 5);
    addCard(d);
    exec("update FA_Info set PerValue=60 where Code='A1'");
    AD::generate(db(), "202602", ServerDate);
    AD::generate(db(), "202603", ServerDate);
    AD::generate(db(), "202604", ServerDate);
    EXPECT_DOUBLE_EQ(number("select sum(CurDepValue) from FA_Depreciation"), 100);
    EXPECT_EQ(codesOf("202604"), QStringList{});
    AD::audit(db(), "202603", OperatorName);
    AD::audit(db(), "202602", OperatorName);
    EXPECT_DOUBLE_EQ(carried().value, 900);
    EXPECT_DOUBLE_EQ(carried().remainder, 100);
}

// Workload: the month's charge from the entered workload, never past the residual; an audited
// row's workload is locked; a row without workload audits with nothing added.
TEST_P(FixedAssetDepreciationTest, WorkloadEntryAndItsAudit) {
    Card d;
    d.code = "A1";
    d.depMode = kWorkload;
    d.org = 300000;
    d.net = 15000;
    d.life = 500000; // 0.57 per km
    d.inDate = QDate(2026, 2, 1);
    addCard(d);
    d.code = "A2";
    addCard(d);
    EXPECT_DOUBLE_EQ(number("select PerValue from FA_Info where Code='A1'"), 0.57);
    AD::generate(db(), "202603", ServerDate);
    Dataset rows(&db());
    rows.open("select * from FA_Depreciation where Period='202603' and DepMode=? order by FaCode",
              {kWorkload});
    ASSERT_EQ(rows.recordCount(), 2);
    rows.edit();
    rows.setValue("CurWork", 3000);
    AD::enterWork(rows);
    rows.post();
    EXPECT_DOUBLE_EQ(rows.asFloat("CurDepValue"), 1710);
    EXPECT_DOUBLE_EQ(rows.asFloat("AccDepPerid"), 3000);
    EXPECT_DOUBLE_EQ(rows.asFloat("RemainderValue"), 298290);
    AD::saveWork(rows);
    AD::audit(db(), "202603", OperatorName);
    EXPECT_DOUBLE_EQ(carried("A1").value, 1710);
    EXPECT_DOUBLE_EQ(carried("A1").periods, 3000);
    EXPECT_DOUBLE_EQ(carried("A2").value, 0);
    EXPECT_DOUBLE_EQ(carried("A2").remainder, 300000);
    rows.requery();
    EXPECT_TRUE(AD::workLocked(rows));
    rows.edit();
    rows.setValue("CurWork", 4000);
    AD::enterWork(rows);
    rows.post();
    EXPECT_THROW(AD::saveWork(rows), DbError);
    EXPECT_DOUBLE_EQ(number("select CurWork from FA_Depreciation where FaCode='A1'"), 3000);

    // The charge stops at what is left.
    rows.open("select * from FA_Depreciation where 1=0");
    rows.append();
    rows.setValue("OrgValue", 1000);
    rows.setValue("NetValue", 100);
    rows.setValue("LastDepValue", 850);
    rows.setValue("PerValue", 2);
    rows.setValue("CurWork", 40);
    AD::enterWork(rows);
    EXPECT_DOUBLE_EQ(rows.asFloat("CurDepValue"), 50);
    EXPECT_DOUBLE_EQ(rows.asFloat("RemainderValue"), 100);
}

// The month is one unit: audit refused once every row is audited, un-audit while none is or
// while its voucher stands, removal once any row is audited.
TEST_P(FixedAssetDepreciationTest, PeriodRefusals) {
    addCard({});
    Card d;
    d.code = "A2";
    addCard(d);
    AD::generate(db(), "202603", ServerDate);
    EXPECT_EQ(AD::unauditRefusal(db(), "202603"),
              QStringLiteral("本期固定资产折旧记录还没有审核，不能取消审核！"));
    EXPECT_EQ(AD::voucherRefusal(db(), "202603"),
              QStringLiteral("本期固定资产折旧记录还没有审核，不能生成凭证！"));
    EXPECT_EQ(AD::audit(db(), "202603", OperatorName), 2);
    EXPECT_EQ(scalar("select AuditMan from FA_Depreciation where FaCode='A2'").toString(),
              QStringLiteral("管理员"));
    EXPECT_EQ(AD::auditRefusal(db(), "202603"),
              QStringLiteral("本期固定资产折旧记录已审核，不能重复审核！"));
    EXPECT_THROW(AD::audit(db(), "202603", OperatorName), DbError);
    EXPECT_DOUBLE_EQ(carried().value, 190);
    EXPECT_EQ(AD::deleteAllRefusal(db(), "202603"),
              QStringLiteral("本期固定资产折旧记录已审核，不能删除！"));
    EXPECT_EQ(AD::deleteRowRefusal(db(), "202603", "A1"),
              QStringLiteral("当前行固定资产折旧记录已审核，不能删除！"));
    EXPECT_THROW(AD::deleteAll(db(), "202603"), DbError);

    // A standing voucher blocks the un-audit.
    exec("update FA_Depreciation set VoucherNumber='V1' where FaCode='A1'");
    exec("insert into JZPZ_ZB(ID,RQ,SH) values('V1','2026-03-14','T')");
    EXPECT_EQ(AD::unauditRefusal(db(), "202603"),
              QStringLiteral("本期固定资产折旧记录已经生成凭证，不能取消审核！"));
    EXPECT_EQ(AD::voucherRefusal(db(), "202603"),
              QStringLiteral("本期固定资产折旧记录已生成凭证，不能重复生成凭证！"));
    EXPECT_THROW(AD::unaudit(db(), "202603"), DbError);
    exec("delete from JZPZ_ZB");
    EXPECT_EQ(AD::unaudit(db(), "202603"), 2);
    EXPECT_EQ(carried().value, 0);
    EXPECT_DOUBLE_EQ(carried().remainder, 12000);
    EXPECT_DOUBLE_EQ(carried().periods, 0);
    // One row removed, the other audited alone; a second audit finds nothing to carry.
    AD::deleteRow(db(), "202603", "A2");
    EXPECT_EQ(AD::audit(db(), "202603", OperatorName), 1);
    EXPECT_DOUBLE_EQ(carried().value, 190);
    EXPECT_DOUBLE_EQ(carried("A2").value, 0);
}

// The month's voucher: a debit per row to the expense account, then a credit per row to the
// accumulated depreciation; kept only when audited in the voucher window.
TEST_P(FixedAssetDepreciationTest, MonthVoucherKeptOnlyWhenAudited) {
    addCard({});
    Card d;
    d.code = "A2";
    d.depMode = kWorkload;
    d.life = 1000;
    addCard(d);
    AD::generate(db(), "202603", ServerDate);
    AD::audit(db(), "202603", OperatorName);
    const QString no = AD::writeVoucher(db(), "202603", ServerDate, OperatorName, UserCode);
    EXPECT_EQ(no, QStringLiteral("260314000500001"));
    Dataset q(&db());
    q.open("select XH,KM1BM,KM2BM,KMBM,KMQC,JFJE,DFJE,ZY from JZPZ_MX order by XH");
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(q.asInteger("XH"))
                   .arg(q.asString("KM1BM"), q.asString("KM2BM"), q.asString("KMBM"),
                        q.asString("KMQC"))
                   .arg(q.asFloat("JFJE"))
                   .arg(q.asFloat("DFJE"));
    EXPECT_EQ(got, (QStringList{"1|5502|550201|550201|管理费用-折旧费|190|0",
                                "2|5502|550201|550201|管理费用-折旧费|0|0",
                                "3|1602||1602|累计折旧|0|190", "4|1602||1602|累计折旧|0|0"}));
    EXPECT_EQ(rowsOf({"select PZZ,DJLX,SH,ZDR,SHR from JZPZ_ZB"}),
              QStringList{"记帐|SG|F|管理员|管理员"});
    // Closed without auditing: nothing stays.
    EXPECT_FALSE(AD::settleVoucher(db(), "202603", no));
    EXPECT_EQ(number("select count(*) from JZPZ_ZB"), 0);
    EXPECT_EQ(number("select count(*) from JZPZ_MX"), 0);
    EXPECT_EQ(number("select count(*) from FA_Depreciation where VoucherNumber is not null"), 0);
    // Audited: the number goes onto the month's rows.
    const QString again = AD::writeVoucher(db(), "202603", ServerDate, OperatorName, UserCode);
    EXPECT_EQ(again, no);
    exec("update JZPZ_ZB set SH='T'");
    EXPECT_TRUE(AD::settleVoucher(db(), "202603", again));
    EXPECT_EQ(rowsOf({"select VoucherWord,VoucherNumber from FA_Depreciation"}),
              (QStringList{"记|" + no, "记|" + no}));
}

// A failure at any statement of a generation, an audit, an un-audit, a removal and the voucher
// leaves cards, rows and vouchers as they were.
TEST_P(FixedAssetDepreciationTest, EveryFailedStatementOfTheMonthChangesNothing) {
    addCard({});
    Card d;
    d.code = "A2";
    d.lastValue = 2000;
    addCard(d);
    auto snapshot = [&] { return tables(); };
    const QString p = QStringLiteral("202603");
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::generate(db(), p, ServerDate); }, snapshot),
              4);
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::deleteRow(db(), p, "A2"); }, snapshot),
              3);
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::deleteAll(db(), p); }, snapshot),
              3);
    AD::generate(db(), p, ServerDate);
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::audit(db(), p, OperatorName); }, snapshot),
              4);
    EXPECT_DOUBLE_EQ(carried("A2").value, 2156.67);
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::unaudit(db(), p); }, snapshot),
              4);
    EXPECT_DOUBLE_EQ(carried("A2").value, 2000);
    AD::audit(db(), p, OperatorName);
    QString no;
    EXPECT_GT(failEachStatement(
                  db(), [&] { no = AD::writeVoucher(db(), p, ServerDate, OperatorName, UserCode); },
                  snapshot),
              5);
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::settleVoucher(db(), p, no); }, snapshot),
              3);
    no = AD::writeVoucher(db(), p, ServerDate, OperatorName, UserCode);
    exec("update JZPZ_ZB set SH='T'");
    EXPECT_GT(failEachStatement(
                  db(), [&] { AD::settleVoucher(db(), p, no); }, snapshot),
              3);
    EXPECT_EQ(number("select count(*) from FA_Depreciation where VoucherNumber=?", {no}), 2);
}

// Two logins audit the same month at once: each row reaches its card exactly once.
TEST_P(FixedAssetDepreciationTest, ConcurrentAuditsCarryEachRowOnce) {
    for (const char* code : {"A1", "A2", "A3"}) {
        Card d;
        d.code = code;
        addCard(d);
    }
    AD::generate(db(), "202603", ServerDate);
    const ConnectionParams params = set->params();
    QAtomicInt carriedRows = 0;
    const QStringList errors = runConcurrently(2, [&](int) {
        Connection conn;
        conn.open(params);
        carriedRows.fetchAndAddRelaxed(AD::audit(conn, "202603", QStringLiteral("管理员")));
    });
    EXPECT_EQ(carriedRows.loadRelaxed(), 3);
    EXPECT_EQ(errors, QStringList{QStringLiteral("本期固定资产折旧记录已审核，不能重复审核！")});
    for (const char* code : {"A1", "A2", "A3"}) {
        EXPECT_DOUBLE_EQ(carried(code).value, 190) << code;
        EXPECT_DOUBLE_EQ(carried(code).periods, 1) << code;
    }
}

FIXED_ASSET_ENGINES(FixedAssetDepreciationTest);

} // namespace
