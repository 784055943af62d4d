/*
 * Runs a compiled statement repeatedly through SQLite's C interface, on the handle the Qt driver
 * already holds open. prepare takes that handle from the connection and compiles the text; exec
 * then resets the statement, binds a fresh list, steps it to its end and leaves it reset for the
 * next list. Failures reported by SQLite leave as DbError carrying the handle's latest message.
 */
#include "platform/db/NativeStatement.h"

#include "platform/db/Connection.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

sqlite3* handleOf(Connection& conn) {
    const QVariant h = conn.database().driver() ? conn.database().driver()->handle() : QVariant();
    // The variant holds the pointer itself, so constData points to a pointer; the type name is
    // compared first because the cast below checks nothing.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

[[noreturn]] void fail(sqlite3* db) {
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

std::unique_ptr<NativeStatement> NativeStatement::prepare(Connection& conn, const QString& sql) {
    sqlite3* db = handleOf(conn);
    if (!db)
        return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(db, sql.constData(), int(sql.size() * sizeof(QChar)), &stmt,
                             nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(db);
    }
    return std::unique_ptr<NativeStatement>(new NativeStatement(stmt));
}

NativeStatement::~NativeStatement() {
    // Must run while the connection is still open, since the statement belongs to its handle.
    sqlite3_finalize(stmt_);
}

int NativeStatement::exec(const QVariantList& binds) {
    sqlite3* db = sqlite3_db_handle(stmt_);
    sqlite3_reset(stmt_);
    // The same storage classes as the driver's own binding.
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant v = Connection::toDbValue(binds.at(i));
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt_, pos);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt_, pos, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt_, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString s = v.toString();
                // The length is in bytes: "abc" gives 6. SQLite copies the text at once
                // (SQLITE_TRANSIENT), as s is gone before the statement is stepped.
                rc = sqlite3_bind_text16(stmt_, pos, s.constData(), int(s.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(db);
    }
    int rc;
    // Rows the statement returns are discarded; stepping goes on because the work is complete only
    // at SQLITE_DONE.
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt_);
        fail(db);
    }
    const int changed = sqlite3_changes(db);
    // Ends the run, so the idle statement does not hold its locks; clearing then frees the copied
    // values.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return changed;
}
