#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// The statements a path runs on one connection, and the growing tables (bills and their lines,
// stock, products, partners, cards, logs, serials) that their plans read whole, on either engine.
class StatementPlans {
public:
    // alsoGrowing: further tables (any case) whose whole reads count, beside the usual kinds.
    explicit StatementPlans(Connection& conn, const QStringList& alsoGrowing = {});
    ~StatementPlans();
    StatementPlans(const StatementPlans&) = delete;
    StatementPlans& operator=(const StatementPlans&) = delete;

    // Statements are kept from start() to stop().
    void start();
    void stop();
    // Runs path with its statements kept.
    void record(const std::function<void()>& path);
    int size() const { return int(statements_.size()); }

    // "TABLE: statement" for each statement whose plan reads a whole growing table. The plans are
    // asked of the connection, so the tables must still hold what the path read.
    QStringList fullReads();

private:
    struct IndexInfo {
        QString table, firstColumn;
    };
    QStringList scannedTables(const QStringList& plan, const QHash<QString, QString>& names);
    IndexInfo serverIndex(const QString& index);

    Connection& conn_;
    QSet<QString> alsoGrowing_;
    QHash<QString, IndexInfo> serverIndexes_;
    QList<Connection::LoggedStatement> statements_;
};
