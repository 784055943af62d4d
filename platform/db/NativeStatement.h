#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

class Connection;
struct sqlite3_stmt;

// A statement prepared once on an embedded connection's own database handle and run with its
// values bound directly. The batch writes of a Dataset use it: there the driver's per-value
// binding costs more than the engine's work. Runs inside the connection's transaction.
class NativeStatement {
public:
    // nullptr when the connection's driver gives no embedded handle (the server engine).
    // Throws DbError when the statement does not prepare.
    static std::unique_ptr<NativeStatement> prepare(Connection& conn, const QString& sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    // Binds the values in order (as Connection::toDbValue gives them) and runs the statement.
    // Returns the number of rows it changed; throws DbError.
    int exec(const QVariantList& binds);

private:
    explicit NativeStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_;
};
