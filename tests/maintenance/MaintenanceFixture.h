#pragma once

#include "tests/support/AccountSetFixture.h"

#include <gtest/gtest.h>

#include <memory>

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

    std::unique_ptr<TestAccountSet> set_;
};
