#pragma once

#include "tests/trade/TradeFixture.h"

// The trade fixture with what the stock bills need: the administrator as employee 000 of store
// 01 (the login's department and staff code), and the stock tables' snapshot.
class InventoryTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserDept = QStringLiteral("01");
        UserCode = QStringLiteral("000");
    }

    // The audit and the un-audit of a stored bill.
    static void audit(BusinessDocument& bill) { bill.audit(); }
    static void unaudit(BusinessDocument& bill) { bill.unaudit(); }

    // A new bill of a stock kind: header of dept with handler 000 where the kind has one,
    // (product, quantity, amount) lines, totals; unsaved.
    void fillStock(BusinessDocument& bill, const QString& no, const QString& dept,
                   const QList<Line>& lines) {
        if (!bill.load(no))
            bill.startNew(no);
        Dataset& h = bill.SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("BMBM", dept);
        if (h.hasField("JBRBM"))
            h.setValue("JBRBM", "000");
        double qty = 0, total = 0;
        for (const Line& l : lines) {
            bill.SQL_MX.append();
            bill.SQL_MX.setValue("SPBM", l.product);
            bill.SQL_MX.setValue("SPMC", l.product);
            if (bill.SQL_MX.hasField("SL")) {
                bill.SQL_MX.setValue("SL", l.qty);
                bill.SQL_MX.setValue("DJ", l.qty ? l.amount / l.qty : 0);
            }
            bill.SQL_MX.setValue("JE", l.amount);
            bill.SQL_MX.post();
            qty += l.qty;
            total += l.amount;
        }
        if (h.hasField("ZSL"))
            h.setValue("ZSL", qty);
        h.setValue("ZJE", total);
        bill.normaliseLines();
    }

    // Header, lines and stock rows of the stock tables, as text.
    QStringList stockTables(const QString& kind) {
        const QByteArray zb = ("select * from " + kind + "_ZB order by ID").toLatin1();
        const QByteArray mx = ("select * from " + kind + "_MX order by ID,XH").toLatin1();
        return rowsOf({zb.constData(), mx.constData(),
                       "select BMBM,SPBM,KCSL,KCJE,CBJJ from KC_KCDTB order by BMBM,SPBM"});
    }
    // The step refuses with text and leaves the kind's tables and the stock rows as they were.
    void expectRefusal(const QString& kind, const std::function<void()>& step,
                       const QString& text) {
        const QStringList before = stockTables(kind);
        try {
            step();
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), text);
        }
        EXPECT_EQ(stockTables(kind), before);
    }
};

#define INVENTORY_ENGINES(Suite) TRADE_ENGINES(Suite)
