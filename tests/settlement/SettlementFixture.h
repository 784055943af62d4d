#pragma once

#include "settlement/OpeningBalanceBill.h"
#include "settlement/SettlementBill.h"
#include "tests/inventory/InventoryFixture.h"
#include "tests/support/FaultInjection.h"

// The settlement bills' fixture: the trade fixture's stores and supplier G1, a customer K1 and a
// member M1 (kind 3) with zero balances, and helpers that store audited sources the way their
// own audits leave them.
class SettlementTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        partnerRow("K1", "华光眼镜店", 2, "01", "000");
        partnerRow("M1", "王小明", 3, "", "");
        exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('01','现金',0,'T')");
    }

    void partnerRow(const QString& code, const QString& name, int kind, const QString& dept,
                    const QString& contact) {
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,LLBM,LLR,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,"
             "CARD_CZ,CARD_XF,CARD_YE,LJJF,DXJF,SYJF,LJXF) "
             "values(?,?,?,'T',?,?,0,0,0,0,0,0,0,0,0,0,0,0)",
             {code, name, kind, dept, contact});
    }

    // An audited bill header of kind (XSD_ZB...) with its open amount; due is its YJS (or ZJE
    // for the kinds whose line takes ZJE), advance bills carry BJ "T".
    void source(const QString& kind, const QString& no, const QString& partner, double open,
                const QString& dept = QStringLiteral("01"), const QDate& day = QDate(2026, 3, 1),
                bool advance = false) {
        const QString table = kind + QStringLiteral("_ZB");
        const bool byTotal = QStringLiteral("SKD,FKD,SRD,ZCD").contains(kind);
        exec(QStringLiteral("insert into %1(ID,RQ,DWBM,BMBM,SH,%2,EJS,WJS,ZY,ZDR%3) "
                            "values(?,?,?,?,'T',?,0,?,?,?%4)")
                 .arg(table, byTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS"),
                      advance ? QStringLiteral(",BJ") : QString(),
                      advance ? QStringLiteral(",'T'") : QString()),
             {no, QDateTime(day, QTime(9, 0)), partner, dept, open, open,
              QStringLiteral("摘要") + no, OperatorName});
    }

    // An audited opening bill no dated day with its items (partner, kind, YJS, EJS, WJS, dept).
    struct Item {
        QString partner, kind;
        double due, settled, open;
        QString dept = QStringLiteral("01");
    };
    void openingBill(const QString& no, const QDate& day, const QList<Item>& items,
                     bool audited = true) {
        exec("insert into QCWLD_ZB(ID,RQ,ZDR,SH) values(?,?,?,?)",
             {no, day, OperatorName, audited ? QStringLiteral("T") : QStringLiteral("F")});
        int xh = 0;
        for (const Item& i : items)
            exec("insert into QCWLD_MX(ID,XH,DJLX,DJID,DJRQ,DWBM,DWMC,KXLX,YJS,EJS,WJS,BMBM,"
                 "JBRMC) values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {no, ++xh, OpeningBalanceBill::ownLineKind(), no, day, i.partner, i.partner,
                  i.kind, i.due, i.settled, i.open, i.dept, QStringLiteral("管理员")});
    }

    // A new receipt or payment of partner in dept with its open items listed (not for an
    // advance), the method chosen; unsaved.
    void start(SettlementBill& bill, const QString& no, const QString& partner,
               bool advance = false, const QString& dept = QStringLiteral("01"),
               bool onBehalf = false) {
        bill.startNew(no);
        Dataset& h = bill.SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("DWBM", partner);
        h.setValue("DWMC", partner);
        h.setValue("BMBM", dept);
        h.setValue("JBRBM", "000");
        h.setValue("JBRMC", QStringLiteral("管理员"));
        Dataset methods(&db());
        methods.open("select * from BM_JSFS where BM='01'");
        bill.chooseMethod(methods);
        bill.setAdvance(advance);
        bill.loadOpenItems(dept, onBehalf, ServerDate);
    }
    // The listed line of source no gets amount.
    static void allot(SettlementBill& bill, const QString& no, double amount) {
        ASSERT_TRUE(bill.SQL_MX.locate("DJID", no)) << no.toStdString();
        bill.SQL_MX.edit();
        bill.SQL_MX.setValue("XJS", amount);
        bill.SQL_MX.post();
        bill.calcTotals();
    }
    // The checks and the silent save an audit runs first, then the audit.
    static void saveSilently(SettlementBill& bill) {
        ASSERT_FALSE(bill.checkAmounts()) << bill.checkAmounts().message.toStdString();
        ASSERT_EQ(bill.checkLines(), 0);
        bill.dropUnallocatedLines();
        bill.setSummary();
        bill.prepareSave();
        bill.save();
    }

    // A chart of accounts: (path ID, code, name, full name, level, type), enabled; and the
    // account roles (name, code) alone in GG_KM.
    struct Account {
        QString id, code, name, fullName;
        int level = 1;
        QString type;
    };
    void chart(const QList<Account>& accounts,
               const QList<std::pair<QString, QString>>& roles = {}) {
        for (const Account& a : accounts)
            exec("insert into BM_KM(ID,BM,MC,QC,CC,LX,QY_FLAG) values(?,?,?,?,?,?,'T')",
                 {a.id, a.code, a.name, a.fullName, a.level, a.type});
        exec("delete from GG_KM");
        int id = 0;
        for (const auto& [name, code] : roles)
            exec("insert into GG_KM(ID,KMMC,KMBM) values(?,?,?)", {++id, name, code});
    }
    // For every k, failing the k-th statement of the audit and then of the un-audit of the
    // saved bill leaves snapshot as it was and the bill in its state; each step then runs
    // through after more than minStatements statements.
    void expectEveryFailedStatementChangesNothing(BusinessDocument& bill,
                                                  const std::function<QStringList()>& snapshot,
                                                  int minStatements) {
        for (const bool audit : {true, false}) {
            SCOPED_TRACE(audit);
            const int k = failEachStatement(
                db(), [&] { audit ? bill.audit() : bill.unaudit(); }, snapshot,
                [&](int n, const QString& reason) {
                    ASSERT_EQ(bill.isAudited(), !audit) << n;
                    ASSERT_FALSE(reason.isEmpty()) << n;
                });
            EXPECT_GT(k, minStatements);
            EXPECT_EQ(bill.isAudited(), audit);
        }
    }

    double open(const QString& kind, const QString& no) {
        return number(QStringLiteral("select WJS from %1_ZB where ID=?").arg(kind), {no});
    }
    double settled(const QString& kind, const QString& no) {
        return number(QStringLiteral("select EJS from %1_ZB where ID=?").arg(kind), {no});
    }
    // Everything a settlement posting may touch, as text.
    QStringList settlementTables() {
        return rowsOf({"select * from SKD_ZB order by ID", "select * from FKD_ZB order by ID",
                       "select ID,EJS,WJS,SH from XSD_ZB order by ID",
                       "select ID,EJS,WJS,SH from RKD_ZB order by ID",
                       "select ID,EJS,WJS,SH from DHD_ZB order by ID",
                       "select * from QCWLD_ZB order by ID",
                       "select * from QCWLD_MX order by ID,XH",
                       "select BM,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,CARD_CZ,CARD_XF,CARD_YE,LJJF,"
                       "DXJF,SYJF,LJXF from BM_WLDW order by BM"});
    }
};

#define SETTLEMENT_ENGINES(Suite) TRADE_ENGINES(Suite)
