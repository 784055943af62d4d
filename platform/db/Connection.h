#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class NativeStatement;

// Where an account set (or the registry) lives.
struct ConnectionParams {
    int dbType = 0;   // 0 embedded SQLite file, 1 PostgreSQL server
    QString fileName; // DBType 0: the database file
    QString host;     // DBType 1
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int timeoutSeconds = 15; // connect time-out; below 1 means 15
};

// One open database connection with its dialect and a transaction depth. Not copyable; every
// Dataset and query of a window runs on one of these.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (closing first when open). Throws DbError with the driver's text.
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const;
    const ConnectionParams& params() const { return params_; }

    int dbType() const { return params_.dbType; }
    Dialect& dialect() { return *dialect_; }
    const Dialect& dialect() const { return *dialect_; }
    QSqlDatabase database() const;
    QString connectionName() const { return name_; }
    // Stops the statement this connection is running, from any thread: the statement fails
    // (its caller gets DbError); with none running it does nothing. Valid while the connection
    // stays open; empty when the engine offers no way.
    std::function<void()> interrupter() const;

    // Runs a statement with positional (?) or named (:name) bound values. Throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    QSqlQuery execNamed(const QString& sql, const QVariantMap& binds);
    // First field of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // Runs a statement and hands its result to fn before it is finished. A statement with bound
    // values is prepared once per text and kept for the next call (until the schema changes or
    // the connection closes; on the embedded engine not a "returning" write); a failed one is
    // prepared again next time. Throws DbError.
    void query(const QString& sql, const QVariantList& binds,
               const std::function<void(QSqlQuery&)>& fn);
    // Runs a write the same way and returns the number of rows it touched.
    int run(const QString& sql, const QVariantList& binds = {});
    // Runs a write kept prepared on this connection like run(), through the engine's own handle
    // on the embedded engine (its binding costs far less than the driver's): the batch writes
    // of datasets. Throws DbError.
    int write(const QString& sql, const QVariantList& binds);
    // Runs a statement and swallows any error; returns whether it succeeded.
    bool tryExec(const QString& sql, QString* error = nullptr);

    // Transactions nest: only the outermost begin/commit reaches the database. rollback()
    // never throws: scopes call it while an exception unwinds.
    void begin();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }
    // Whether the open transaction already holds the embedded engine's write lock (it has
    // written): no other program can write until it ends, so row locks add nothing. Always
    // false on the server, where locks are per row.
    bool holdsWriteLock() const;
    // A number naming the open transaction while holdsWriteLock(), else 0: what was read under
    // one such number was read under the lock as long as the number stays the same.
    quint64 writeLockSerial() const { return holdsWriteLock() ? transactionSerial_ : 0; }
    // Locks the row of table whose keyField is key for the rest of the open transaction
    // (Dialect::lockRow), unless holdsWriteLock() makes that needless.
    void lockRow(const QString& table, const QString& keyField, const QVariant& key);
    // Runs fn(committed) once the outermost transaction ends, committed or rolled back. Without
    // an open transaction fn(true) runs at once. What fn throws at the end of a transaction is
    // logged and goes no further.
    void atTransactionEnd(std::function<void(bool committed)> fn);

    // Table and column names as the engine reports them (lower case on PostgreSQL).
    QStringList tables() const;
    bool tableExists(const QString& table) const;
    QStringList columns(const QString& table) const;
    // What a dataset needs to write a table: its columns, primary key and the column types the
    // dialect reads (lower-case names). The catalogue answers cost more than a posting's own
    // statements, so they are kept until a statement of this process changes the schema, a
    // transaction rolls back or the connection closes.
    struct TableInfo {
        QStringList columns;
        QStringList primaryKey;
        QHash<QString, QString> types;
    };
    TableInfo tableInfo(const QString& table);

    // Values bound into statements: dates become the shared text formats, so both engines and
    // SQLite's text dates compare them alike.
    static QVariant toDbValue(const QVariant& v);

    // The first size bytes of an embedded database file (fewer when it is shorter), read through
    // the engine's own file layer: a plain open and close of the file drops every lock the
    // engine holds on it in this process, so another program closing the file takes itself for
    // its last user and removes the log still in use here. Throws DbError when it cannot be read.
    static QByteArray readEmbeddedFileStart(const QString& path, int size);

    // Fault hook for tests: with failAtStatement(k) the k-th statement from then on (a query,
    // a dataset write or a commit) throws DbError instead of running; 0 switches it off, which
    // is how every connection starts. countStatement() is where statements are counted.
    void failAtStatement(int k) {
        failAt_ = k;
        statementCount_ = 0;
    }
    // The same count with fn(n) run before the n-th statement instead (a crash test ends the
    // process there); an empty fn switches it off.
    void onStatement(std::function<void(int n)> fn) {
        statementHook_ = std::move(fn);
        statementCount_ = 0;
    }
    int statementCount() const { return statementCount_; }
    void countStatement();

    // Statement log for tests (a plan check): fn sees each statement of a query or a dataset
    // write before it runs, with its bound values; an empty fn switches it off.
    struct LoggedStatement {
        QString sql;
        QVariantList binds;
        QVariantMap named;
    };
    void logStatements(std::function<void(const LoggedStatement&)> fn) { log_ = std::move(fn); }

private:
    ConnectionParams params_;
    std::unique_ptr<Dialect> dialect_;
    QString name_;
    int depth_ = 0;
    quint64 transactionSerial_ = 0;
    // The embedded engine's own handle, for its transaction state.
    sqlite3* sqlite_ = nullptr;
    // The server connection's cancel request (a PGcancel of the client library).
    void* pgCancel_ = nullptr;
    // Kept, so a statement needs no look-up of the connection by its name.
    QSqlDatabase db_;
    bool rollbackOnly_ = false;
    std::vector<std::function<void(bool)>> atEnd_;
    int failAt_ = 0;
    int statementCount_ = 0;
    std::function<void(int)> statementHook_;
    std::function<void(const LoggedStatement&)> log_;
    bool schemaChangedInTransaction_ = false;
    mutable int schemaSeen_ = -1;
    mutable QStringList tables_;
    mutable QHash<QString, TableInfo> tableInfo_;
    struct Statement {
        QSqlQuery query;
        bool busy = false;
    };
    // Prepared statements by text. Texts built with literals would grow it without bound, and
    // statements with very many values (batch writes, repeated only within one save) take much
    // memory each: those are kept apart, and only until the transaction ends.
    template <class T> struct KeptStatements {
        static constexpr int kLargeBinds = 256;
        QHash<QString, std::shared_ptr<T>> small, large;
        QHash<QString, std::shared_ptr<T>>& of(int binds) {
            return binds > kLargeBinds ? large : small;
        }
        std::shared_ptr<T> find(const QString& sql, int binds) { return of(binds).value(sql); }
        void keep(const QString& sql, int binds, const std::shared_ptr<T>& st) {
            auto& cache = of(binds);
            if (cache.size() >= (binds > kLargeBinds ? 64 : 256))
                cache.clear();
            cache.insert(sql, st);
        }
        void remove(const QString& sql, int binds) { of(binds).remove(sql); }
        void clear() {
            small.clear();
            large.clear();
        }
    };
    mutable KeptStatements<Statement> statements_;
    mutable KeptStatements<NativeStatement> nativeStatements_;
    // Before a "select *" on the embedded engine: catches up with a schema change of another
    // program.
    void followSchemaOfOthers(const QString& sql);
    sqlite3_stmt* schemaVersionStmt_ = nullptr;
    int schemaVersionSeen_ = -1;
    std::shared_ptr<Statement> prepareStatement(const QString& sql, int binds, bool keep);
    bool keepable(const QString& sql) const;
    void schemaChanged();
    void refreshSchemaCache() const;
    void finishTransaction(bool committed);
};
