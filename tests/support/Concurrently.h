#pragma once

#include <QStringList>
#include <functional>

// Runs body(0) .. body(count - 1) on count threads at once and waits for all of them. Returns
// the texts of the exceptions the bodies threw (empty when every body finished).
QStringList runConcurrently(int count, const std::function<void(int)>& body);
