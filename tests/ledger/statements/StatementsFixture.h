#pragma once

#include "ledger/books/BalanceSheet.h"
#include "ledger/books/IncomeStatement.h"
#include "ledger/books/MonthEndCarryForward.h"
#include "tests/ledger/books/BooksFixture.h"

// The books fixture with the accounts the default statements list beside its own: allowance for
// bad debts, fixed assets and their depreciation, taxes due; the year 2024 is the books' year.
class StatementsTest : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        account("1141", "坏账准备", "贷", "流动资产");
        account("1501", "固定资产", "借", "长期资产");
        account("1502", "累计折旧", "贷", "长期资产");
        account("2171", "应交税金", "贷", "流动负债");
    }

    // An audited opening document of 2024: lines of top-level accounts (ID = code).
    struct Opening {
        QString code, direction;
        double ncJf, ncDf, ljJf = 0, ljDf = 0;
    };
    void opening(const QString& no, const QList<Opening>& lines) {
        exec("insert into QCKMD_ZB(ID,RQ,SH) values(?,?,'T')", {no, QDate(2024, 1, 1)});
        for (const Opening& l : lines)
            exec("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF,LJ_JF,LJ_DF) "
                 "values(?,?,?,?,?,?,?,?)",
                 {no, l.code, l.code, l.direction, l.ncJf, l.ncDf, l.ljJf, l.ljDf});
    }

    MonthEndCarryForward::Result carry() {
        using namespace MonthEndCarryForward;
        const Period p = CurrentPeriod(TFormDM::options);
        return CarryForward(db(),
                            {p, QStringLiteral("记"), QStringLiteral("结转%1月份损益").arg(p.month),
                             QStringLiteral("管理员"), QStringLiteral("000"),
                             QStringLiteral("3131")},
                            TFormDM::options);
    }

    static QString cell(const QVariant& v) {
        return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2);
    }
    // The income statement of the dates as "HC:BQ/LJ" per row.
    QStringList income(const QDate& from, const QDate& to) {
        QStringList out;
        for (const IncomeStatement::Row& r : IncomeStatement::Compute(db(), from, to))
            out << QStringLiteral("%1:%2/%3")
                       .arg(r.line.isNull() ? QStringLiteral("-") : r.line.toString(),
                            cell(r.period), cell(r.year));
        return out;
    }
    QStringList may() { return income(QDate(2024, 5, 1), QDate(2024, 5, 31)); }

    // The balance sheet's lines by side (0, 1) and line number.
    QHash<int, BalanceSheet::Line> sheet(int side, const QDate& date = QDate(2024, 5, 31)) {
        QHash<int, BalanceSheet::Line> out;
        for (const BalanceSheet::Row& r : BalanceSheet::Compute(db(), date))
            if (!r.side[side].line.isNull())
                out.insert(r.side[side].line.toInt(), r.side[side]);
        return out;
    }
    static QString ye(const QHash<int, BalanceSheet::Line>& lines, int line) {
        return cell(lines.value(line).ye);
    }
};

#define STATEMENTS_ENGINES(Suite) BOOKS_ENGINES(Suite)
