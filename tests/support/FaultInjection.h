#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

// Fault injection at every statement of an action, as every posting path is tested: runs action
// with its k-th statement on conn failing, for k = 1, 2, ... until a run goes through. After
// each failure (a DbError) snapshot(), when given, must return what it returned before the
// first run, and afterFailure(k, reason), when given, checks the rest (the bill's state, what a
// window showed). A statement that fails without the action failing is reported. Returns the k
// of the run that went through (the action's statement count + 1); stops at the first failed
// check and returns its k. Any other exception passes through.
int failEachStatement(Connection& conn, const std::function<void()>& action,
                      const std::function<QStringList()>& snapshot,
                      const std::function<void(int k, const QString& reason)>& afterFailure = {});

// The rows of each query as text, one "a|b|c" per row: a snapshot of what an action may touch.
QStringList rowsOf(Connection& conn, std::initializer_list<const char*> queries);
