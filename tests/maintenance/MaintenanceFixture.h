#pragma once

#include "maintenance/AccountSetBackup.h"
#include "tests/support/AccountSetFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

// A fresh account set on each engine for the maintenance routines.
class MaintenanceTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set_ = std::make_unique<TestAccountSet>(GetParam());
    }
    void TearDown() override { set_.reset(); }

    Connection& db() { return set_->db(); }
    TestAccountSet& set() { return *set_; }

    // The server ends the sessions of a closed connection (or a killed process) a moment later.
    void waitAlone() {
        if (GetParam() != Engine::Postgres)
            return;
        for (int i = 0; i < 400 && ServerBackup::otherSessions(db()) > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }

    std::unique_ptr<TestAccountSet> set_;
};
