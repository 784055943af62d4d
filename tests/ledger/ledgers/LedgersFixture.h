#pragma once

#include "ledger/books/LedgerReading.h"
#include "ledger/vouchers/AccountPath.h"
#include "tests/trade/TradeFixture.h"

// The trade fixture with a three-level chart and a year of books written directly as rows:
//   1001 现金 (借), 1002 银行存款 (借) > 100201 工行,
//   1131 应收账款 (借, by partner) > 1131K001 张三, 1243 库存商品 (借, warehouse flag only),
//   2121 应付账款 (贷), 3101 实收资本 (贷), 5101 主营业务收入 (贷),
//   5502 管理费用 (借) > 550201 办公费 > 55020101 文具 (by department), 1009 其他 (disabled).
class LedgersTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int c = 1; c <= 5; ++c)
            exec("insert into BM_KM(ID,BM,MC,FL,CC,QY_FLAG) values(?,?,?,'*',-1,'T')",
                 {QString::number(c), QString::number(c), QStringLiteral("类%1").arg(c)});
        account("1001", "现金", "借");
        account("1002", "银行存款", "借");
        account("1002,100201", "工行", "借");
        account("1131", "应收账款", "借", "FZ_DW");
        account("1131,1131K001", "张三", "借");
        account("1243", "库存商品", "借", "FZ_CK");
        account("2121", "应付账款", "贷");
        account("3101", "实收资本", "贷");
        account("5101", "主营业务收入", "贷");
        account("5502", "管理费用", "借");
        account("5502,550201", "办公费", "借");
        account("5502,550201,55020101", "文具", "借", "FZ_BM");
        account("1009", "其他", "借", {}, false);
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('K001','张三',2,'T')");
    }

    void account(const QString& id, const QString& name, const QString& direction,
                 const QString& aux = {}, bool enabled = true) {
        const QStringList path = id.split(QLatin1Char(','));
        const QString code = path.last();
        const QString parent =
            path.size() == 1 ? code.left(1) : id.section(QLatin1Char(','), 0, -2);
        QStringList names;
        for (int i = 0; i < path.size(); ++i)
            names << (i + 1 == path.size() ? name : fullNames.value(path.at(i)));
        fullNames.insert(code, names.join(QStringLiteral(" - ")));
        exec("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG,FZ_DW,FZ_CK,FZ_BM,FZ_YG) "
             "values(?,?,?,?,?,?,?,?,?,?,?,'F')",
             {id, code, name, fullNames.value(code), int(path.size()) - 1, parent, direction,
              enabled ? "T" : "F", aux == QLatin1String("FZ_DW") ? "T" : "F",
              aux == QLatin1String("FZ_CK") ? "T" : "F",
              aux == QLatin1String("FZ_BM") ? "T" : "F"});
    }

    // A voucher line: the account's ID path, an optional item and the amounts.
    struct Entry {
        QString account;
        double debit;
        double credit;
        QString item = {};
        QString auxKind = {};
    };
    // A voucher written as its maker leaves it (audited or not), lines numbered from 1.
    void voucher(const QString& no, const QDate& date, const QList<Entry>& lines,
                 bool audited = true, const QString& docKind = {}, const QString& docNo = {}) {
        exec("insert into JZPZ_ZB(ID,RQ,PZZ,ZDR,SH,DJMC,DJID) values(?,?,'记',?,?,?,?)",
             {no, date, QStringLiteral("管理员"), audited ? "T" : "F",
              docKind.isEmpty() ? QVariant() : QVariant(docKind),
              docNo.isEmpty() ? QVariant() : QVariant(docNo)});
        int xh = 0;
        for (const Entry& e : lines) {
            AccountPath p = AccountPath::fromId(e.account, e.account);
            p.auxKind = e.auxKind;
            p.itemCode = e.item;
            const QStringList levels = p.levelColumns();
            auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
            const QString itemColumn = AccountPath::itemColumn(p.hasItem() ? e.auxKind : QString());
            exec("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,JFJE,DFJE,DWBM,BMBM) "
                 "values(?,?,?,?,?,?,?,?,?,?,?)",
                 {no, ++xh, QStringLiteral("摘要%1").arg(xh), orNull(levels.at(0)),
                  orNull(levels.at(1)), orNull(levels.at(2)), p.bookedCode(),
                  e.debit ? QVariant(e.debit) : QVariant(),
                  e.credit ? QVariant(e.credit) : QVariant(),
                  itemColumn == QLatin1String("DWBM") ? QVariant(e.item) : QVariant(),
                  itemColumn == QLatin1String("BMBM") ? QVariant(e.item) : QVariant()});
        }
    }

    // An opening document line: the account's ID path (or sub-account path) and its code.
    struct OpeningLine {
        QString kmid, kmbm, direction;
        double ncJf, ncDf, ljJf = 0, ljDf = 0;
    };
    void openingDocument(const QString& no, const QDate& date, const QList<OpeningLine>& lines,
                         bool audited = true) {
        exec("insert into QCKMD_ZB(ID,RQ,SH) values(?,?,?)", {no, date, audited ? "T" : "F"});
        for (const OpeningLine& l : lines) {
            const bool debit = l.direction == QStringLiteral("借");
            const double d =
                debit ? l.ncJf + l.ljJf - l.ncDf - l.ljDf : l.ncDf + l.ljDf - l.ncJf - l.ljJf;
            const double yeJf = debit ? (d > 0 ? d : 0) : (d < 0 ? -d : 0);
            const double yeDf = debit ? (d < 0 ? -d : 0) : (d > 0 ? d : 0);
            exec("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF,LJ_JF,LJ_DF,YE_JF,YE_DF) "
                 "values(?,?,?,?,?,?,?,?,?,?)",
                 {no, l.kmid, l.kmbm, l.direction, l.ncJf, l.ncDf, l.ljJf, l.ljDf, yeJf, yeDf});
        }
    }

    // The fixture year 2026: an opening document with both year-start sides on some accounts,
    // generated, manual and month-end vouchers, some unaudited, and a voucher of 2025.
    void bookYear() {
        // Assets 1000 + 500 + 300 + 200 = 2000 = payables 600 + capital 1400; the receivable's
        // year start has both sides (350 - 50), the payable's too (700 - 100).
        openingDocument("QC2026", QDate(2026, 1, 1),
                        {{"1001", "1001", "借", 1000, 0},
                         {"1002", "1002", "借", 500, 0},
                         {"1002,100201", "100201", "借", 500, 0},
                         {"1131", "1131", "借", 350, 50},
                         {"1131,1131K001", "1131K001", "借", 350, 50},
                         {"1243", "1243", "借", 200, 0},
                         {"2121", "2121", "贷", 100, 700},
                         {"3101", "3101", "贷", 0, 1400},
                         {"5502", "5502", "借", 0, 0, 40, 0},
                         {"5502,550201", "550201", "借", 0, 0, 40, 0},
                         {"5502,550201,55020101", "55020101", "借", 0, 0, 40, 0},
                         {"5101", "5101", "贷", 0, 0, 0, 40}});
        // A document of another year and an unaudited one count nowhere.
        openingDocument("QC2025", QDate(2025, 1, 1), {{"1001", "1001", "借", 9999, 0}});
        openingDocument("QCX", QDate(2026, 1, 1), {{"1001", "1001", "借", 7777, 0}}, false);

        // A generated sale (January), a manual expense (February, department item 01),
        // a receipt from the partner (March), a month-end voucher (March 31), a manual payment
        // in April; an unaudited voucher and one of 2025.
        voucher("2601150001", QDate(2026, 1, 15),
                {{"1131", 800, 0, "K001", "DW"}, {"5101", 0, 800}}, true,
                QStringLiteral("销售出库单"), "XSD0001");
        voucher("2602100001", QDate(2026, 2, 10),
                {{"5502,550201,55020101", 120.5, 0, "01", "BM"}, {"1001", 0, 120.5}});
        voucher("2603050001", QDate(2026, 3, 5),
                {{"1002,100201", 500, 0}, {"1131", 0, 500, "K001", "DW"}}, true,
                QStringLiteral("收款单"), "SKD0001");
        voucher(
            "2603310001", QDate(2026, 3, 31),
            {{"5101", 800, 0}, {"5502,550201,55020101", 0, 120.5, "01", "BM"}, {"3101", 0, 679.5}});
        voucher("2604020001", QDate(2026, 4, 2), {{"2121", 1500, 0}, {"1002,100201", 0, 1500}});
        voucher("2603200009", QDate(2026, 3, 20), {{"1001", 5000, 0}, {"3101", 0, 5000}}, false);
        voucher("2512310001", QDate(2025, 12, 31), {{"1001", 3000, 0}, {"3101", 0, 3000}});
    }

    LedgerReading::Scope scope(const QString& code, const QString& item = {}) {
        const auto a = LedgerReading::ReadAccount(db(), code);
        EXPECT_TRUE(a.has_value()) << code.toStdString();
        return {a.value_or(LedgerReading::Account{}), item};
    }

    QHash<QString, QString> fullNames;
};

// The fixture with its year booked.
class BookedYearTest : public LedgersTest {
protected:
    void SetUp() override {
        LedgersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bookYear();
    }
};

#define BOOKS_ENGINES(Suite) TRADE_ENGINES(Suite)
