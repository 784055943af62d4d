/*
 * Gives the trade tests a small working account set and the helpers to fill and inspect it. SetUp
 * builds a new set for each test and seeds it; the helpers then write rows directly through db(),
 * while fill() goes through a BusinessDocument as a real bill would. StockTestBill lets a test
 * drive the save and audit cycle with simple, known effects. Nothing that touches the database may
 * be called before SetUp has succeeded, as `set` is null until then. A suite runs on both engines
 * once TRADE_ENGINES names it.
 */
#pragma once

#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"
#include "trade/document/BusinessDocument.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BillRefusal. Without it a failed comparison would print the raw bytes of the object.
inline void PrintTo(const BillRefusal& r, std::ostream* os) {
    *os << "field [" << r.field.toStdString() << "] message [" << r.message.toStdString() << "]";
}

// A bill kind that moves stock, for the tests of the cycle: over the receipt's tables, its audit
// posts every line (in or out by the constructor) with JE and adds YJS to the supplier's YINFYE.
class StockTestBill : public BusinessDocument {
public:
    StockTestBill(Connection& conn, StockMove::Direction onAudit)
        : BusinessDocument(QStringLiteral("RKD"), conn), onAudit_(onAudit) {}

protected:
    void applyEffects(PostContext& ctx) override {
        postLines(ctx, onAudit_, QStringLiteral("JE"));
        // The constructor's direction goes to the lines alone; the supplier's balance gets YJS as
        // the header holds it, for an issue as well as for a receipt.
        adjustPartner(ctx, QStringLiteral("YINFYE"), ctx.header.asFloat(QStringLiteral("YJS")));
    }

private:
    StockMove::Direction onAudit_;
};

// A fresh formal account set per engine, logged in as the administrator, with two stores (01,
// 02), a section 0101 under store 01, a supplier G1 and products P1, P2.
class TradeTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // A missing server is a failure where one is required and a skip elsewhere. Both leave
        // `set` null: the test body does not run, but TearDown does, and resetting a null pointer
        // is harmless. A derived SetUp has to check for this before it goes on.
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        // These are globals that outlive a test, so they are set again each time and a value
        // changed by one test does not reach the next.
        ServerDate = QDate(2026, 3, 14);
        PriceDecimals = 2;
        AllowNegativeStock = false;
        department("01", "", "自营");
        department("02", "", "自营");
        department("0101", "01", "科室");
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) "
             "values('G1','明光镜片厂',1,'T',0,0,0,0,0)");
        product("P1", "树脂镜片", 80);
        product("P2", "镜架", 50);
    }
    void TearDown() override { set.reset(); }

    Connection& db() { return set->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    // A null or a missing row also reads as 0 here. Where the difference matters, use stockRow()
    // and its `exists`.
    double number(const QString& sql, const QVariantList& binds = {}) {
        return scalar(sql, binds).toDouble();
    }
    // The level CC follows from the code at two characters a level: "01" gives 1, "0101" gives 2.
    void department(const QString& code, const QString& parent, const QString& kind) {
        exec("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) values(?,?,?,?,?,'T')",
             {code, QStringLiteral("门店") + code, parent, kind, code.size() / 2});
    }
    // The other prices derive from `price`: P1 at 80 gets JJ 80, PFJ 120, LSJ 160 and HYJ 144.
    void product(const QString& code, const QString& name, double price) {
        exec("insert into BM_SP(BM,MC,JLDW,JJ,GZJ,PFJ,LSJ,HYJ,QY_FLAG,JP,LB) "
             "values(?,?,'片',?,0,?,?,?,'T','',?)",
             {code, name, price, price * 1.5, price * 2, price * 1.8, QStringLiteral("01")});
    }
    // A stock row as earlier postings left it.
    void stock(const QString& store, const QString& code, double qty, double value, double cost) {
        // A plain insert with no posting rule behind it, so the three figures need not agree with
        // each other. It does not update an existing row: clear the table before seeding the same
        // product again.
        exec("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values(?,?,?,?,?)",
             {store, code, qty, value, cost});
    }
    struct StockRow {
        double KCSL = 0, KCJE = 0, CBJJ = 0;
        bool exists = false;
    };
    StockRow stockRow(const QString& store, const QString& code) {
        Dataset q(&db());
        q.open("select KCSL,KCJE,CBJJ from KC_KCDTB where BMBM=? and SPBM=?", {store, code});
        // The empty result has `exists` false, which tells a row never made from a row whose
        // figures are all 0. The full one below is filled by position, so it must follow the order
        // of the members.
        if (q.isEmpty())
            return {};
        return {q.asFloat("KCSL"), q.asFloat("KCJE"), q.asFloat("CBJJ"), true};
    }
    double partner(const char* field, const QString& code = QStringLiteral("G1")) {
        // A column name cannot be bound as a parameter, so it is put into the text; the code is
        // bound.
        return number(QStringLiteral("select %1 from BM_WLDW where BM=?").arg(QLatin1String(field)),
                      {code});
    }
    // Header and lines of a new bill: (product, quantity, amount) per line.
    struct Line {
        QString product;
        double qty;
        double amount;
    };
    void fill(BusinessDocument& bill, const QString& no, const QString& dept,
              const QList<Line>& lines, double advance = 0) {
        // A number already saved is opened for editing; any other starts a new bill.
        if (!bill.load(no))
            bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", dept);
        bill.SQL_ZB.setValue("DWBM", "G1");
        bill.SQL_ZB.setValue("DWMC", QStringLiteral("明光镜片厂"));
        bill.SQL_ZB.setValue("JBRBM", "000");
        bill.SQL_ZB.setValue("YJS", advance);
        double total = 0;
        for (const Line& l : lines) {
            bill.SQL_MX.append();
            bill.SQL_MX.setValue("SPBM", l.product);
            bill.SQL_MX.setValue("SPMC", l.product);
            bill.SQL_MX.setValue("SL", l.qty);
            // The price is derived from the amount, so 10 pieces for 100 give 10. A quantity of 0
            // gives price 0 instead of a division by zero.
            bill.SQL_MX.setValue("DJ", l.qty ? l.amount / l.qty : 0);
            bill.SQL_MX.setValue("JE", l.amount);
            bill.SQL_MX.setValue("HJ", l.amount);
            bill.SQL_MX.post();
            total += l.amount;
        }
        bill.SQL_ZB.setValue("ZHJ", total);
        bill.normaliseLines();
    }

    // The rows of each query as text, one "a|b|c" per row: what a test compares before and
    // after a step.
    QStringList rowsOf(std::initializer_list<const char*> queries) {
        // The member hides the free function of the same name, so the :: is needed to reach it.
        return ::rowsOf(db(), queries);
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// The last argument names each instance after its engine. GoogleTest accepts letters, digits and
// underscores in such a name, so engineName must keep to these.
#define TRADE_ENGINES(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
