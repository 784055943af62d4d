#pragma once

#include "platform/db/Connection.h"

// Begins a transaction on construction; commit() makes it stick; leaving the scope without
// commit() rolls it back, so an exception anywhere undoes the whole step.
class TransactionScope {
public:
    explicit TransactionScope(Connection& conn) : conn_(conn) {
        conn_.begin();
        depth_ = conn_.transactionDepth();
    }
    ~TransactionScope() {
        if (!done_) {
            assertInnermost();
            conn_.rollback();
        }
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void commit() {
        done_ = true;
        assertInnermost();
        conn_.commit();
    }
    void rollback() {
        done_ = true;
        assertInnermost();
        conn_.rollback();
    }

private:
    // Scopes end innermost first: the depth is still this scope's own, unless the transaction
    // is already over (the connection closed under it).
    void assertInnermost() const {
        Q_ASSERT(conn_.transactionDepth() == depth_ || conn_.transactionDepth() == 0);
    }

    Connection& conn_;
    int depth_ = 0;
    bool done_ = false;
};
