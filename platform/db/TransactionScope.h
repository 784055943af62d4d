#pragma once

#include "platform/db/Connection.h"

// Begins a transaction on construction; commit() makes it stick; leaving the scope without
// commit() rolls it back, so an exception anywhere undoes the whole step.
class TransactionScope {
public:
    explicit TransactionScope(Connection& conn) : conn_(conn) { conn_.begin(); }
    ~TransactionScope()
    {
        if (!done_)
            conn_.rollback();
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void commit()
    {
        done_ = true;
        conn_.commit();
    }
    void rollback()
    {
        done_ = true;
        conn_.rollback();
    }

private:
    Connection& conn_;
    bool done_ = false;
};
