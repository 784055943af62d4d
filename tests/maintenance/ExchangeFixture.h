/*
 * Builds the two account sets that the exchange tests move data between, and wraps the transfers
 * in short calls. SetUp makes head office first and the store second, then notes the server date
 * from which documents and ranges are dated. Tests fill either side with put, choose tables with
 * tick, move data with upload or with exportStore followed by receive, and read results with nums
 * and count. The transfer helpers gather their progress lines in log_, so a test that compares the
 * log exactly has to clear it first.
 */
#pragma once

#include "maintenance/ExchangeDownload.h"
#include "maintenance/ExchangeExport.h"
#include "maintenance/ExchangeFile.h"
#include "maintenance/ExchangePosting.h"
#include "maintenance/ExchangeTable.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <tuple>

// A store's account set and a head office's, both made from the dictionary: the store on the
// first engine (FormDM's set), head office on the second, reached on a connection of its own.
class ExchangeFixture : public ::testing::TestWithParam<std::tuple<Engine, Engine>> {
protected:
    Engine storeEngine() const { return std::get<0>(GetParam()); }
    Engine officeEngine() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        // Comes before anything is created, so that a skipped test leaves both sets null. Derived
        // SetUps must therefore check IsSkipped before they use store().
        if (storeEngine() == Engine::Postgres || officeEngine() == Engine::Postgres)
            REQUIRE_PG();
        office_ = std::make_unique<TestAccountSet>(officeEngine());
        ho_.open(office_->params());
        store_ = std::make_unique<TestAccountSet>(storeEngine());
        // Read once, after the store's set is made; at and the transfer helpers all use this copy,
        // so they agree on the day within a test.
        today_ = ServerDate;
        // An export into a folder that does not exist is refused, so Backup has to be there first.
        QDir().mkpath(store_->folder().file(QStringLiteral("Backup")));
    }
    void TearDown() override {
        store_.reset();
        // Head office's extra connection is closed before the account set it points to is removed.
        ho_.close();
        office_.reset();
    }

    Connection& store() { return store_->db(); }
    Connection& ho() { return ho_; }
    ConnectionParams officeParams() const { return office_->params(); }
    ConnectionParams storeParams() const { return store_->params(); }
    QString storeFile() const {
        return store_->folder().file(QStringLiteral("Backup/BusinessData01.mdb"));
    }
    QString baseFile() const {
        return store_->folder().file(QStringLiteral("Backup/BaseData.mdb"));
    }

    // Inserts one row with bound values. A QVariantMap runs in key order both here and in keys(),
    // so columns and values stay in step: {XH: 1, ID: S1} becomes (ID,XH) values(?,?) with S1, 1.
    // Table and column names go into the text as they are.
    static void put(Connection& c, const QString& table, const QVariantMap& row) {
        QStringList marks;
        QVariantList binds;
        for (auto it = row.begin(); it != row.end(); ++it) {
            marks << QStringLiteral("?");
            binds << it.value();
        }
        c.run(QStringLiteral("insert into %1(%2) values(%3)")
                  .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              binds);
    }
    // Ticks exactly these tables in the set's dictionary.
    static void tick(Connection& c, const QStringList& tables) {
        // Clears all ticks first, so a second call replaces the earlier choice and does not add to
        // it.
        c.run(QStringLiteral("update GG_TB_ZB set IsExecute='F'"));
        for (const QString& t : tables)
            c.run(QStringLiteral("update GG_TB_ZB set IsExecute='T' where TableName=?"), {t});
    }
    // Flattens the result row by row into one list: one row with two columns gives two numbers.
    // NULL reads as 0.
    static QList<double> nums(Connection& c, const QString& sql, const QVariantList& binds = {}) {
        QList<double> out;
        c.query(sql, binds, [&](QSqlQuery& q) {
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out << q.value(i).toDouble();
        });
        return out;
    }
    static int count(Connection& c, const QString& sql, const QVariantList& binds = {}) {
        return c.scalar(sql, binds).toInt();
    }

    // Ten in the morning on a whole number of days before today_, so the age of a document does
    // not depend on the hour of the test run.
    QDateTime at(int daysBack = 0) const {
        return QDateTime(today_.addDays(-daysBack), QTime(10, 0));
    }

    // The store's upload of today's documents straight into head office.
    void upload(bool partners = true, Connection* target = nullptr) {
        // A live source has no manifest and names its date range; receive does the reverse, with a
        // manifest and empty dates.
        ExchangePosting::Source s{&store(), nullptr, today_, today_};
        ExchangePosting::post(s, target ? *target : ho_, ExchangeTables::tickedBusiness(store()),
                              partners, TFormDM::options, [&](const QString& l) { log_ << l; });
    }
    // A fraction of 1 exports every header of today; a smaller one only the first part of them.
    void exportStore(bool partners = true, double fraction = 1) {
        ExchangeExport::storeData(store(), storeFile(), ExchangeTables::tickedBusiness(store()),
                                  today_, today_, partners, fraction,
                                  [&](const QString& l) { log_ << l; });
    }
    // Head office receives the store file with its own ticks.
    void receive(bool partners = true) {
        Connection file;
        const ExchangeFile::Manifest m =
            ExchangeFile::openChecked(file, storeFile(), ExchangeFile::StoreData);
        // The source keeps pointers to file and m, so both must live until post returns.
        ExchangePosting::Source s{&file, &m, {}, {}};
        ExchangePosting::post(s, ho_, ExchangeTables::tickedBusiness(ho_), partners,
                              TFormDM::options, [&](const QString& l) { log_ << l; });
    }

    // Members are destroyed in reverse order, so even without TearDown the connection ho_ goes
    // before the set it is open on.
    std::unique_ptr<TestAccountSet> office_;
    Connection ho_;
    std::unique_ptr<TestAccountSet> store_;
    QDate today_;
    QStringList log_;
};

// Runs a fixture's tests on three pairs, store engine first. Only the last pair needs no Postgres
// server. The names join both engines with "To", which keeps them distinct, as GoogleTest
// requires.
#define EXCHANGE_ENGINES(Fixture)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Fixture,                                                                          \
        ::testing::Values(std::make_tuple(Engine::Sqlite, Engine::Postgres),                       \
                          std::make_tuple(Engine::Postgres, Engine::Postgres),                     \
                          std::make_tuple(Engine::Sqlite, Engine::Sqlite)),                        \
        [](const auto& info) {                                                                     \
            return (engineName(std::get<0>(info.param)) + QStringLiteral("To") +                   \
                    engineName(std::get<1>(info.param)))                                           \
                .toStdString();                                                                    \
        })
