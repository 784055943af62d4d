/*
 * Reruns an action with a later statement failing each time, until a run ends without a DbError. A
 * given snapshot must match the one taken before the first run, so a failure that leaves changes
 * behind ends the loop.
 */
#include "tests/support/FaultInjection.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

namespace {

constexpr int kMostStatements = 1000;

// Ends the injection however the action leaves.
struct NoFault {
    Connection& conn;
    ~NoFault() { conn.failAtStatement(0); }
};

} // namespace

int failEachStatement(Connection& conn, const std::function<void()>& action,
                      const std::function<QStringList()>& snapshot,
                      const std::function<void(int k, const QString& reason)>& afterFailure) {
    const QStringList before = snapshot ? snapshot() : QStringList();
    // A check failed before the call does not stop the loop.
    const bool failedBefore = ::testing::Test::HasFailure();
    for (int k = 1; k <= kMostStatements; ++k) {
        QString reason;
        {
            // Lives in this block so that the fault is off before snapshot and afterFailure run.
            const NoFault reset{conn};
            conn.failAtStatement(k);
            bool failed = false;
            try {
                action();
            } catch (const DbError& e) {
                failed = true;
                reason = e.text();
            }
            if (!failed) {
                // With three statements, k = 4 is never reached and 3 < 4 holds; a count of k or
                // more means the action swallowed the error.
                EXPECT_LT(conn.statementCount(), k) << "statement " << k << " failed silently";
                return k;
            }
        }
        if (snapshot) {
            const QStringList after = snapshot();
            EXPECT_EQ(after.join(QLatin1Char('\n')).toStdString(),
                      before.join(QLatin1Char('\n')).toStdString())
                << "statement " << k << ": " << reason.toStdString();
            // Compared directly, since HasFailure cannot show a new failure when failedBefore is
            // set.
            if (after != before)
                return k;
        }
        if (afterFailure)
            afterFailure(k, reason);
        if (!failedBefore && ::testing::Test::HasFailure())
            return k;
    }
    ADD_FAILURE() << "the action never ran through";
    return 0;
}

// Rows keep the order the query returns, so snapshots compare reliably only if the SQL fixes it.
QStringList rowsOf(Connection& conn, std::initializer_list<const char*> queries) {
    QStringList out;
    for (const char* sql : queries) {
        Dataset q(&conn);
        q.open(QString::fromUtf8(sql));
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < q.fieldCount(); ++c)
                row << q.valueAt(r, c).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}
