#include "platform/db/Connection.h"

#include "platform/db/NativeStatement.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
Q_LOGGING_CATEGORY(lcDb, "optical.db")

QAtomicInt g_connectionCounter;
// Bumped whenever a connection of this process may have changed the schema.
QAtomicInt g_schemaGeneration;

bool changesSchema(const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral("(^|;)\\s*(create|alter|drop)\\s"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

// optical_contains(text, v1, v2, ...): whether any value holds text, ASCII letters matched
// regardless of case, as the library's like compares them (blobs never match, numbers as their
// text; NULL when none matches and a value is NULL, as ORed likes give). One call in place of
// a like for each column: a search over many columns of a large table reads each row once.
unsigned char foldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool holdsFolded(const unsigned char* s, int n, const unsigned char* t, int m) {
    if (m == 0)
        return true;
    const unsigned char first = foldAscii(t[0]);
    for (int i = 0; i + m <= n; ++i) {
        if (foldAscii(s[i]) != first)
            continue;
        int k = 1;
        while (k < m && foldAscii(s[i + k]) == foldAscii(t[k]))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

void opticalContains(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    bool sawNull = false;
    for (int i = 1; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL) {
            sawNull = true;
            continue;
        }
        if (type == SQLITE_BLOB)
            continue;
        const auto* value = sqlite3_value_text(argv[i]);
        if (value && holdsFolded(value, sqlite3_value_bytes(argv[i]), text, length)) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    if (sawNull)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, 0);
}

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}
} // namespace

Connection::Connection()
    : dialect_(Dialect::create(0)),
      name_(QStringLiteral("optical-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    close();
}

void Connection::open(const ConnectionParams& params) {
    close();
    params_ = params;
    dialect_ = Dialect::create(params.dbType);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect_->qtDriver(), name_);
        if (!db.isValid())
            throw DbError(QStringLiteral("数据库驱动 %1 不可用").arg(dialect_->qtDriver()));
        const int timeout = params.timeoutSeconds < 1 ? 15 : params.timeoutSeconds;
        if (params.dbType == Dialect::Server) {
            db.setHostName(params.host);
            db.setPort(params.port);
            db.setDatabaseName(params.database);
            db.setUserName(params.user);
            db.setPassword(params.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
        } else {
            db.setDatabaseName(params.fileName);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 1000));
        }
        if (!db.open()) {
            const QString text = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw DbError(text);
        }
        db_ = db;
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (params.dbType == Dialect::Embedded && h.isValid() &&
            qstrcmp(h.typeName(), "sqlite3*") == 0)
            sqlite_ = *static_cast<sqlite3* const*>(h.constData());
        if (sqlite_)
            sqlite3_create_function_v2(sqlite_, "optical_contains", -1,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, opticalContains, nullptr, nullptr, nullptr);
        // The driver names the client library's handle by its struct's name.
        if (params.dbType == Dialect::Server && h.isValid() &&
            (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
            pgCancel_ = PQgetCancel(*static_cast<PGconn* const*>(h.constData()));
    }
    if (params.dbType == Dialect::Embedded) {
        tryExec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        tryExec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // A commit reported to the clerk survives a power cut: the log is synced at every
        // commit, not only at checkpoints.
        tryExec(QStringLiteral("PRAGMA synchronous=FULL"));
        // A year's report reads pages spread over a file of gigabytes: mapped, they are read in
        // place instead of copied through a read call each (the library caps the size).
        tryExec(QStringLiteral("PRAGMA mmap_size=2147418112"));
    } else {
        tryExec(QStringLiteral("SET client_min_messages TO WARNING"));
        // A kept statement is planned for the table as it stands at each run: a plan cached
        // while a table was small would go on reading every row of it once it grew (the stock
        // rows an opening writes within its own transaction).
        tryExec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
        // A report over a year is costed high enough to be compiled first, which took longer
        // (0.1 to 0.4 s) than the compiled code saved on reads of a second or two.
        tryExec(QStringLiteral("SET jit TO off"));
        // A report over a year reads its lines on up to four of the server's workers (the
        // server's own limit on all workers still holds); small statements stay serial.
        tryExec(QStringLiteral("SET max_parallel_workers_per_gather TO 4"));
        // The sums of a year's 20,000 products are grouped in memory, not spilled to disk (the
        // default of 4 MB held a fifth of them).
        tryExec(QStringLiteral("SET work_mem TO '16MB'"));
    }
    try {
        for (const QString& sql : dialect_->sessionSettings())
            exec(sql);
    } catch (const DbError&) {
        close();
        throw;
    }
}

void Connection::close() {
    if (!QSqlDatabase::contains(name_))
        return;
    statements_.clear();
    nativeStatements_.clear();
    if (schemaVersionStmt_) {
        sqlite3_finalize(schemaVersionStmt_);
        schemaVersionStmt_ = nullptr;
    }
    sqlite_ = nullptr;
    if (pgCancel_) {
        PQfreeCancel(static_cast<PGcancel*>(pgCancel_));
        pgCancel_ = nullptr;
    }
    if (db_.isOpen()) {
        if (depth_ > 0)
            db_.rollback();
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    schemaSeen_ = -1;
    schemaVersionSeen_ = -1;
    const bool wasOpen = depth_ > 0;
    depth_ = 0;
    rollbackOnly_ = false;
    if (wasOpen)
        finishTransaction(false);
}

bool Connection::isOpen() const {
    return db_.isOpen();
}

QSqlDatabase Connection::database() const {
    return db_;
}

std::function<void()> Connection::interrupter() const {
    if (sqlite_) {
        sqlite3* handle = sqlite_;
        return [handle] { sqlite3_interrupt(handle); };
    }
    if (pgCancel_) {
        auto* cancel = static_cast<PGcancel*>(pgCancel_);
        return [cancel] {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
        };
    }
    return {};
}

bool Connection::holdsWriteLock() const {
    return sqlite_ && depth_ > 0 && sqlite3_txn_state(sqlite_, "main") == SQLITE_TXN_WRITE;
}

void Connection::lockRow(const QString& table, const QString& keyField, const QVariant& key) {
    if (!holdsWriteLock())
        run(dialect_->lockRow(table, keyField), {key});
}

QVariant Connection::toDbValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return v;
    }
}

QByteArray Connection::readEmbeddedFileStart(const QString& path, int size) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto fail = [&db](const char* fallback) {
        const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : fallback);
        sqlite3_close(db);
        throw DbError(text);
    };
    if (rc != SQLITE_OK)
        fail("out of memory");
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        fail("no file");
    sqlite3_int64 length = 0;
    if (file->pMethods->xFileSize(file, &length) != SQLITE_OK)
        fail("no size");
    QByteArray bytes(int(qMin<sqlite3_int64>(size, length)), '\0');
    if (!bytes.isEmpty() &&
        file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        fail("no read");
    sqlite3_close(db);
    return bytes;
}

void Connection::countStatement() {
    if (failAt_ <= 0 && !statementHook_)
        return;
    ++statementCount_;
    if (statementHook_)
        statementHook_(statementCount_);
    if (statementCount_ == failAt_)
        throw DbError(QStringLiteral("第%1条语句失败（测试）").arg(failAt_));
}

QSqlQuery Connection::exec(const QString& sql, const QVariantList& binds) {
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    countStatement();
    if (log_)
        log_({sql, binds, {}});
    if (changesSchema(sql))
        schemaChanged();
    followSchemaOfOthers(sql);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const QVariant& b : binds)
        q.addBindValue(toDbValue(b));
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q;
}

QSqlQuery Connection::execNamed(const QString& sql, const QVariantMap& binds) {
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    countStatement();
    if (log_)
        log_({sql, {}, binds});
    if (changesSchema(sql))
        schemaChanged();
    followSchemaOfOthers(sql);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (auto it = binds.begin(); it != binds.end(); ++it) {
        QString key = it.key();
        if (!key.startsWith(QLatin1Char(':')))
            key.prepend(QLatin1Char(':'));
        q.bindValue(key, toDbValue(it.value()));
    }
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& binds) {
    QVariant out;
    query(sql, binds, [&out](QSqlQuery& q) {
        if (q.next())
            out = q.value(0);
    });
    return out;
}

void Connection::query(const QString& sql, const QVariantList& binds,
                       const std::function<void(QSqlQuery&)>& fn) {
    // A text without bound values may hold several statements, which only a plain exec runs.
    if (binds.isEmpty() || changesSchema(sql)) {
        QSqlQuery q = exec(sql, binds);
        fn(q);
        return;
    }
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    countStatement();
    if (log_)
        log_({sql, binds, {}});
    refreshSchemaCache();
    followSchemaOfOthers(sql);
    // Held here, so a nested call that empties the cache leaves this one alive.
    std::shared_ptr<Statement> st = statements_.find(sql, int(binds.size()));
    bool reused = st && !st->busy;
    if (!reused)
        st = prepareStatement(sql, int(binds.size()), !st && keepable(sql));
    struct Release {
        std::shared_ptr<Statement>& st;
        ~Release() {
            // Finished, so the embedded engine holds no read lock for a kept statement.
            st->query.finish();
            st->busy = false;
        }
    } release{st};
    st->busy = true;
    for (;;) {
        for (int i = 0; i < binds.size(); ++i)
            st->query.bindValue(i, toDbValue(binds.at(i)));
        if (st->query.exec())
            break;
        const QString text = errorText(st->query.lastError());
        // A plan the server no longer accepts (another program changed its tables) is prepared
        // again; outside a transaction the server's statement is tried once more at once.
        if (statements_.find(sql, int(binds.size())) == st)
            statements_.remove(sql, int(binds.size()));
        if (!reused || depth_ > 0 || params_.dbType != Dialect::Server)
            throw DbError(text);
        reused = false;
        st->query.finish();
        st->busy = false;
        st = prepareStatement(sql, int(binds.size()), true);
        st->busy = true;
    }
    fn(st->query);
}

bool Connection::keepable(const QString& sql) const {
    if (params_.dbType == Dialect::Server)
        return true;
    // A "returning" write hands back rows; whether the driver follows their columns is not worth
    // finding out for the few there are.
    return !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive);
}

void Connection::followSchemaOfOthers(const QString& sql) {
    if (!sqlite_ || !sql.contains(QLatin1Char('*')))
        return;
    if (!schemaVersionStmt_ && sqlite3_prepare_v2(sqlite_, "PRAGMA schema_version", -1,
                                                  &schemaVersionStmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(schemaVersionStmt_);
        schemaVersionStmt_ = nullptr;
        return;
    }
    int version = -1;
    if (sqlite3_step(schemaVersionStmt_) == SQLITE_ROW)
        version = sqlite3_column_int(schemaVersionStmt_, 0);
    sqlite3_reset(schemaVersionStmt_);
    if (version == schemaVersionSeen_)
        return;
    // The driver sizes a row by the columns the statement had when prepared; the engine
    // prepares on the schema it last loaded and, on finding it changed, prepares again with the
    // new columns, past that size. Loading the schema first keeps the two alike. Kept
    // statements and table information of the old schema go.
    sqlite3_exec(sqlite_, "select 1 from sqlite_master limit 1", nullptr, nullptr, nullptr);
    tables_.clear();
    tableInfo_.clear();
    statements_.clear();
    nativeStatements_.clear();
    schemaVersionSeen_ = version;
}

std::shared_ptr<Connection::Statement> Connection::prepareStatement(const QString& sql, int binds,
                                                                    bool keep) {
    auto st = std::make_shared<Statement>(Statement{QSqlQuery(database())});
    st->query.setForwardOnly(true);
    if (!st->query.prepare(sql))
        throw DbError(errorText(st->query.lastError()));
    if (keep)
        statements_.keep(sql, binds, st);
    return st;
}

int Connection::run(const QString& sql, const QVariantList& binds) {
    int touched = 0;
    query(sql, binds, [&touched](QSqlQuery& q) { touched = q.numRowsAffected(); });
    return touched;
}

int Connection::write(const QString& sql, const QVariantList& binds) {
    if (!sqlite_ || binds.isEmpty())
        return run(sql, binds);
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
    countStatement();
    if (log_)
        log_({sql, binds, {}});
    refreshSchemaCache();
    const int n = int(binds.size());
    std::shared_ptr<NativeStatement> st = nativeStatements_.find(sql, n);
    if (!st) {
        st = NativeStatement::prepare(*this, sql);
        nativeStatements_.keep(sql, n, st);
    }
    try {
        return st->exec(binds);
    } catch (const DbError&) {
        nativeStatements_.remove(sql, n);
        throw;
    }
}

bool Connection::tryExec(const QString& sql, QString* error) {
    try {
        exec(sql);
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

void Connection::begin() {
    Q_ASSERT(depth_ >= 0 && (depth_ > 0 || atEnd_.empty()));
    if (depth_ == 0) {
        QSqlDatabase db = database();
        if (!db.transaction())
            throw DbError(errorText(db.lastError()));
        rollbackOnly_ = false;
        ++transactionSerial_;
    }
    ++depth_;
}

void Connection::commit() {
    if (depth_ <= 0)
        return;
    if (depth_ > 1) {
        --depth_;
        return;
    }
    QSqlDatabase db = database();
    try {
        countStatement();
    } catch (const DbError&) {
        rollbackOnly_ = true;
    }
    if (rollbackOnly_) {
        db.rollback();
        depth_ = 0;
        rollbackOnly_ = false;
        finishTransaction(false);
        throw DbError(QStringLiteral("事务中的一步已经失败，全部回滚"));
    }
    const bool ok = db.commit();
    depth_ = 0;
    if (!ok) {
        const QString text = errorText(db.lastError());
        db.rollback();
        finishTransaction(false);
        throw DbError(text);
    }
    finishTransaction(true);
}

void Connection::atTransactionEnd(std::function<void(bool)> fn) {
    if (depth_ > 0)
        atEnd_.push_back(std::move(fn));
    else
        fn(true);
}

void Connection::schemaChanged() {
    g_schemaGeneration.fetchAndAddRelaxed(1);
    if (depth_ > 0)
        schemaChangedInTransaction_ = true;
}

void Connection::refreshSchemaCache() const {
    const int generation = g_schemaGeneration.loadRelaxed();
    if (schemaSeen_ == generation)
        return;
    schemaSeen_ = generation;
    tables_.clear();
    tableInfo_.clear();
    statements_.clear();
    nativeStatements_.clear();
}

void Connection::finishTransaction(bool committed) {
    Q_ASSERT(depth_ == 0 && !rollbackOnly_);
    // A rolled-back transaction may have undone its own schema changes (PostgreSQL).
    if (schemaChangedInTransaction_ && !committed)
        g_schemaGeneration.fetchAndAddRelaxed(1);
    schemaChangedInTransaction_ = false;
    statements_.large.clear();
    nativeStatements_.large.clear();
    std::vector<std::function<void(bool)>> done;
    done.swap(atEnd_);
    // The transaction has ended whatever a callback does: a failing one is logged, the others
    // still run, and nothing escapes a rollback (which runs while an exception unwinds).
    for (auto& fn : done) {
        try {
            fn(committed);
        } catch (const std::exception& e) {
            qCWarning(lcDb).noquote()
                << "a callback at the end of a transaction failed:" << QString::fromUtf8(e.what());
        } catch (...) {
            qCWarning(lcDb) << "a callback at the end of a transaction failed";
        }
    }
}

void Connection::rollback() noexcept {
    if (depth_ <= 0)
        return;
    if (depth_ > 1) {
        // An inner failure dooms the whole transaction.
        --depth_;
        rollbackOnly_ = true;
        return;
    }
    database().rollback();
    depth_ = 0;
    rollbackOnly_ = false;
    finishTransaction(false);
}

QStringList Connection::tables() const {
    refreshSchemaCache();
    if (tables_.isEmpty())
        tables_ = database().tables(QSql::Tables);
    return tables_;
}

bool Connection::tableExists(const QString& table) const {
    const QStringList all = tables();
    for (const QString& t : all)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Connection::columns(const QString& table) const {
    refreshSchemaCache();
    const QString key = table.toLower();
    auto it = tableInfo_.find(key);
    if (it != tableInfo_.end())
        return it->columns;
    const QString name = params_.dbType == Dialect::Server ? key : table;
    const QSqlRecord rec = database().record(name);
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

Connection::TableInfo Connection::tableInfo(const QString& table) {
    refreshSchemaCache();
    const QString key = table.toLower();
    auto it = tableInfo_.constFind(key);
    if (it != tableInfo_.constEnd())
        return *it;
    TableInfo info;
    info.columns = columns(table);
    const QString typesQuery = dialect_->columnTypes();
    if (!typesQuery.isEmpty()) {
        QSqlQuery q = exec(typesQuery, {key});
        while (q.next())
            info.types.insert(q.value(0).toString().toLower(), q.value(1).toString());
    }
    const QSqlIndex pk = database().primaryIndex(params_.dbType == Dialect::Server ? key : table);
    for (int i = 0; i < pk.count(); ++i)
        info.primaryKey << pk.fieldName(i);
    // A table the catalogue does not know yet is asked again next time.
    if (!info.columns.isEmpty())
        tableInfo_.insert(key, info);
    return info;
}
