/*
 * Gives voucher generation tests a seeded account set, writers for source documents and readers
 * for the vouchers made from them. A test stores documents with doc and row, calls run with the
 * kind codes, and compares what lines, headers and pzh read back. The writers use plain SQL, so
 * they bypass the document classes and can store totals that do not agree. The macro at the end
 * runs a suite once per database engine.
 */
#pragma once

#include "ledger/generation/VoucherGeneration.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QString. It makes a failed comparison show the text itself.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// A demo account set per engine (the demo chart and the seeded roles), logged in as the
// administrator, make date 2026-03-14. Documents are written straight into their tables as
// audited, unbooked documents.
class GenerationTest : public ::testing::TestWithParam<Engine> {
public:
    static inline const QDate kMake{2026, 3, 14};

    void SetUp() override {
        // FAIL and GTEST_SKIP both return from SetUp at once, leaving set and prompt null. A
        // derived SetUp must check for that before it calls db().
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam(), TestAccountSet::Demo);
        // These values live outside the fixture and TearDown does not restore them, so each test
        // assigns them afresh.
        ServerDate = kMake;
        UserCode = QStringLiteral("000");
        AccountSetEnabled = false;
        prompt = std::make_unique<ScriptedPrompt>();
    }
    // Also runs after a skipped or failed SetUp, where resetting the null pointers does nothing.
    // Otherwise the prompt goes first, in reverse order of creation.
    void TearDown() override {
        prompt.reset();
        set.reset();
    }

    Connection& db() { return set->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) { db().exec(sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return scalar(sql, binds).toInt();
    }

    // An audited, unbooked document of kind with its header columns, dated the make date unless
    // RQ is given.
    void doc(const QString& kind, const QString& id, QVariantMap columns) {
        // columns is a copy, so the caller's map stays unchanged. The id argument replaces any ID
        // in the map, while RQ, SH and ZY are filled in only when absent; passing SH as 'F' gives
        // an unaudited document.
        columns.insert(QStringLiteral("ID"), id);
        if (!columns.contains(QStringLiteral("RQ")))
            columns.insert(QStringLiteral("RQ"), kMake);
        if (!columns.contains(QStringLiteral("SH")))
            columns.insert(QStringLiteral("SH"), QStringLiteral("T"));
        if (!columns.contains(QStringLiteral("ZY")))
            columns.insert(QStringLiteral("ZY"), QStringLiteral("摘要") + id);
        insert(kind + QStringLiteral("_ZB"), columns);
    }
    void insert(const QString& table, const QVariantMap& columns) {
        // A QVariantMap iterates in key order and keys() uses that same order, so each bind meets
        // its column: XH and ID become "(ID,XH) values(?,?)". Table and column names go into the
        // text as they are, and only values are bound.
        QVariantList binds;
        for (const QVariant& v : columns)
            binds << v;
        exec(QStringLiteral("insert into ") + table + QStringLiteral("(") +
                 columns.keys().join(QLatin1Char(',')) + QStringLiteral(") values(") +
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                 QStringLiteral(")"),
             binds);
    }
    // A settlement row (or detail row with amount column) booking account code/name.
    void row(const QString& table, const QString& id, int xh, const QString& code,
             const QString& name, double amount, const QString& amountColumn = "JSJE") {
        // KM1BM takes the first four characters of the code, the top-level account: 510101 gives
        // 5101, and 5502 stays 5502.
        insert(table, {{"ID", id},
                       {"XH", xh},
                       {"KM1BM", code.left(4)},
                       {"KMBM", code},
                       {"KMQC", name},
                       {amountColumn, amount}});
    }

    // Falls back to the code when GG_PZ has no such row. Tests use the same name to build the
    // strings they expect in a report.
    QString kindName(const QString& code) {
        const QVariant v = scalar("select FullName from GG_PZ where ShortName=?", {code});
        return v.isNull() ? code : v.toString();
    }
    QList<GenerationKind> kinds(const QStringList& codes) {
        QList<GenerationKind> k;
        for (const QString& c : codes)
            k.append({c, kindName(c)});
        return k;
    }
    // The connection is a parameter so that a test can generate over a second one; run always uses
    // db() and user 000, with a new object for each call.
    VoucherGeneration engine(Connection& conn, const QString& user = "000",
                             const QDate& date = kMake) {
        return VoucherGeneration(conn, {date, user, QStringLiteral("管理员"), roles()});
    }
    QHash<QString, QString> roles() { return VoucherGeneration::ResolveRoles(); }
    VoucherGeneration::Report run(const QStringList& codes, const QDate& date = kMake) {
        VoucherGeneration g = engine(db(), "000", date);
        return g.run(kinds(codes));
    }

    // The lines of a voucher by XH: "D|KMBM|KMQC|amount|DWBM|BMBM" (C for credit); also checks
    // that XH runs 1..n and each line has exactly one side.
    QStringList lines(const QString& voucher) {
        QStringList out;
        int expected = 0;
        db().query(
            "select XH,JFJE,DFJE,KMBM,KMQC,DWBM,BMBM,KM1BM,KM2BM,KM3BM from JZPZ_MX where ID=? "
            "order by XH",
            {voucher}, [&](QSqlQuery& q) {
                while (q.next()) {
                    EXPECT_EQ(q.value(0).toInt(), ++expected) << voucher.toStdString();
                    // A side counts as present when its column is not null, so an amount of 0
                    // still has a side. The next check fails when both columns are filled and when
                    // neither is.
                    const bool debit = !q.value(1).isNull();
                    EXPECT_NE(debit, !q.value(2).isNull()) << "one side only";
                    // A debit of 12.5 reads "D|1001|现金|12.5|K01|01". Amounts show six significant
                    // digits, so 12345.67 would read 12345.7.
                    out << QStringList{debit ? "D" : "C",
                                       q.value(3).toString(),
                                       q.value(4).toString(),
                                       QString::number(q.value(debit ? 1 : 2).toDouble()),
                                       q.value(5).toString(),
                                       q.value(6).toString()}
                               .join('|');
                }
            });
        return out;
    }
    // Empty for an unbooked document, and also for an id that does not exist, because a null value
    // converts to an empty string.
    QString pzh(const QString& kind, const QString& id) {
        return scalar(QStringLiteral("select PZH from ") + kind + QStringLiteral("_ZB where ID=?"),
                      {id})
            .toString();
    }
    // Voucher headers as "ID|PZZ|DJLX|DJMC|DJID|PZH|SH|ZDR|SHR".
    QStringList headers() {
        return rowsOf(db(), {"select ID,PZZ,DJLX,DJMC,DJID,PZH,SH,ZDR,SHR,FJS from JZPZ_ZB "
                             "order by ID"});
    }

    std::unique_ptr<TestAccountSet> set;
    std::unique_ptr<ScriptedPrompt> prompt;
};

// Use it in the same namespace as the suite. The lambda turns the engine name into the test's
// suffix, where GoogleTest accepts only letters, digits and underscores.
#define GENERATION_ENGINES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                       \
        [](const auto& info) { return engineName(info.param).toStdString(); })
