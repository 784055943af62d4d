/*
 * Builds the database state the books tests start from and gives them helpers to change and read
 * it. SetUp seeds the accounts and the period on top of the trade fixture. A test then adds
 * vouchers with voucher(), runs the code under test, and compares period(), rowsOf() or a books()
 * snapshot with what it expects. The period lives both in GG_XTBL and in global variables, so
 * setPeriod writes the two together.
 */
#pragma once

#include "ledger/vouchers/AccountingVoucher.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/trade/TradeFixture.h"

// The trade fixture with a chart of accounts as the books keep it: the five class lines (FL "*"),
// top-level accounts under them (CC 0) and sub-accounts below, the employee 000 as the operator
// and the books enabled in May 2024 (started in January).
class BooksTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // A skip or fatal failure in the base SetUp returns here without ending this function, so
        // the inserts below would otherwise run on a fixture that isn't ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserCode = QStringLiteral("000");
        const char* classes[][3] = {{"1", "<<资产类>>", "借"},
                                    {"2", "<<负债类>>", "贷"},
                                    {"3", "<<权益类>>", "贷"},
                                    {"4", "<<成本类>>", "借"},
                                    {"5", "<<损益类>>", "贷"}};
        for (const auto& c : classes)
            exec("insert into BM_KM(ID,BM,MC,FL,FX,QY_FLAG) values(?,?,?,'*',?,'T')",
                 {c[0], c[0], QString::fromUtf8(c[1]), QString::fromUtf8(c[2])});
        account("1001", "现金", "借", "流动资产");
        account("1002", "银行存款", "借", "流动资产");
        account("1131", "应收账款", "借", "流动资产", "FZ_DW");
        account("1243", "库存商品", "借", "流动资产", "FZ_BM");
        account("2121", "应付账款", "贷", "流动负债", "FZ_DW");
        account("2131", "预收账款", "贷", "流动负债", "FZ_DW");
        account("3101", "实收资本", "贷", "所有者权益");
        account("3131", "本年利润", "贷", "所有者权益");
        account("5101", "主营业务收入", "贷", "营业收入");
        account("5101,510101", "商品销售收入", "贷", {});
        account("5101,510102", "商品调拨收入", "贷", {});
        account("5301", "营业外收入", "贷", "其它收益");
        account("5401", "主营业务成本", "借", "营业成本及税金");
        account("5502", "管理费用", "借", "期间费用");
        account("5701", "所得税", "借", "所得税");
        // Disabled (QY_FLAG 'F') and inserted by hand, because account() writes 'T'. A form test
        // enables it later to get an account that a saved document lacks.
        exec("insert into BM_KM(ID,BM,MC,FL,FX,CC,QY_FLAG) "
             "values('1009','1009','停用科目','1','借',0,'F')");
        setPeriod(2024, 5, 1);
    }

    // An account under its class (top level) or under the path before its last code.
    void account(const QString& id, const QString& name, const QString& fx, const QString& type,
                 const QString& aux = {}) {
        // "5101,510101" gives code 510101, parent 5101 and CC 1 (one comma); "1001" gives code
        // 1001, parent 1 (its class digit) and CC 0.
        const QString code = id.section(QLatin1Char(','), -1);
        const QString parent =
            id.contains(QLatin1Char(',')) ? id.section(QLatin1Char(','), 0, -2) : id.left(1);
        exec("insert into BM_KM(ID,BM,MC,QC,FL,CC,FX,LX,QY_FLAG,FZ_DW,FZ_BM,FZ_YG) "
             "values(?,?,?,?,?,?,?,?,'T',?,?,'F')",
             {id, code, name, name, parent, int(id.count(QLatin1Char(','))), fx,
              type.isEmpty() ? QVariant() : QVariant(type),
              aux == QLatin1String("FZ_DW") ? "T" : "F",
              aux == QLatin1String("FZ_BM") ? "T" : "F"});
    }

    // The books enabled at year / month, started in startMonth; the options follow.
    void setPeriod(int year, int month, int startMonth) {
        // A test that needs the table and the globals to disagree, as when another workstation
        // moved the period, updates GG_XTBL directly instead.
        exec("update GG_XTBL set QYBJ='T',QYND=?,DQYF=?,QYYF=?", {year, month, startMonth});
        AccountSetEnabled = true;
        StartYear = year;
        CurrentMonth = month;
        StartMonth = startMonth;
    }
    QString period() { return rowsOf({"select QYND,DQYF,QYYF from GG_XTBL"}).join(';'); }

    // One voucher line; the tests fill one side and leave the other 0.
    struct Entry {
        QString account; // BM_KM.ID
        double debit;
        double credit;
    };
    // A voucher booked straight into the tables.
    void voucher(const QString& id, const QDate& date, const QList<Entry>& entries,
                 bool audited = true, const QString& origin = QStringLiteral("SG"),
                 const QString& ssny = {}) {
        // The id is passed as both path arguments, so carry-forward lines for these accounts show
        // the id in KMQC, not the name from BM_KM. Nothing here checks that the entries balance.
        MadeVoucher v;
        v.id = id;
        v.date = date;
        v.origin = origin;
        v.maker = QStringLiteral("admin");
        v.audited = audited;
        v.period = ssny;
        for (const Entry& e : entries)
            v.lines << VoucherLine{QStringLiteral("业务"),
                                   AccountPath::fromId(e.account, e.account), e.debit, e.credit};
        WriteMadeVoucher(db(), v);
    }

    QStringList rowsOf(std::initializer_list<const char*> queries) {
        return ::rowsOf(db(), queries);
    }
    // Snapshot for "nothing changed" checks: voucher headers, voucher lines and the stored period,
    // with the vouchers sorted so that two snapshots compare row by row.
    QStringList books() {
        return rowsOf({"select * from JZPZ_ZB order by ID", "select * from JZPZ_MX order by ID,XH",
                       "select QYBJ,QYND,DQYF,QYYF from GG_XTBL"});
    }
};

#define BOOKS_ENGINES(Suite) TRADE_ENGINES(Suite)
