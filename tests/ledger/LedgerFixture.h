#pragma once

#include "ledger/vouchers/AccountingVoucher.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/trade/TradeFixture.h"

#include <QApplication>
#include <QTest>

// The trade fixture with a small chart of accounts: cash 1001, receivables 1131 kept by partner,
// expenses 5502 > 550201 > 55020101 (the last kept by department), the partner K001 张三, and the
// administrator as employee 000.
class LedgerTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserCode = QStringLiteral("000");
        account("1001", "现金", "现金", 1);
        account("1131", "应收账款", "应收账款", 1, "FZ_DW");
        account("5502", "管理费用", "管理费用", 1);
        account("5502,550201", "办公费", "管理费用-办公费", 2);
        account("5502,550201,55020101", "文具", "管理费用-办公费-文具", 3, "FZ_BM");
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('K001','张三',2,'T')");
        AccountSetEnabled = false;
    }

    void account(const QString& id, const QString& name, const QString& full, int level,
                 const QString& aux = {}) {
        const QString code = id.section(QLatin1Char(','), -1);
        exec("insert into BM_KM(ID,BM,MC,QC,CC,FL,QY_FLAG,FZ_DW,FZ_BM,FZ_YG) "
             "values(?,?,?,?,?,?,'T',?,?,'F')",
             {id, code, name, full, level, id.section(QLatin1Char(','), 0, -2),
              aux == QLatin1String("FZ_DW") ? "T" : "F",
              aux == QLatin1String("FZ_BM") ? "T" : "F"});
    }

    // A made voucher of two lines booking 10 from receivables to cash.
    static MadeVoucher made(const QString& id, const QString& pzh, const QString& origin,
                            bool audited, const QDate& date = QDate(2026, 3, 14),
                            const QString& summary = QStringLiteral("销售")) {
        MadeVoucher v;
        v.id = id;
        v.pzh = pzh;
        v.date = date;
        v.origin = origin;
        v.maker = QStringLiteral("管理员");
        v.audited = audited;
        v.lines = {{summary, AccountPath::fromId("1001", "现金"), 10, 0},
                   {summary, AccountPath::fromId("1131", "应收账款"), 0, 10}};
        return v;
    }

    struct Entry {
        QString summary;
        QString account; // BM_KM.ID, "" for none
        double debit;
        double credit;
    };
    // A line of the open voucher booking entry.
    static void addLine(AccountingVoucher& v, const Entry& e) {
        v.SQL_MX.append();
        v.SQL_MX.setValue("ID", v.billNo());
        v.SQL_MX.setValue("ZY", e.summary);
        if (!e.account.isEmpty())
            ApplyAccountPath(v.SQL_MX, AccountPath::fromId(e.account, e.account));
        if (e.debit != 0)
            v.SQL_MX.setValue("JFJE", e.debit);
        if (e.credit != 0)
            v.SQL_MX.setValue("DFJE", e.credit);
        v.SQL_MX.post();
    }
    // A new manual voucher under no with the entries, unsaved.
    void fillVoucher(AccountingVoucher& v, const QString& no, const QList<Entry>& entries,
                     const QDate& date = QDate(2026, 3, 14)) {
        v.startNew(no);
        v.SQL_ZB.setValue("RQ", date);
        v.SQL_ZB.post();
        for (const Entry& e : entries)
            addLine(v, e);
    }
    QStringList voucherTables() {
        return rowsOf({"select * from JZPZ_ZB order by ID", "select * from JZPZ_MX order by ID,XH",
                       "select * from GG_LSH order by 1"});
    }
};

// The clerk types text (ASCII) into a grid cell and presses Enter.
inline void typeIntoCell(DBGrid* grid, int row, const char* field, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, grid->indexOfField(QLatin1String(field))));
    QTest::keyClicks(grid, text.left(1));
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

#define LEDGER_ENGINES(Suite) TRADE_ENGINES(Suite)
