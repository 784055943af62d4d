/*
 * Runs each index on a thread of its own and collects what the bodies throw as text, because an
 * exception leaving a thread would end the process.
 */
#include "tests/support/Concurrently.h"

#include <QMutex>
#include <QThread>
#include <exception>
#include <memory>
#include <vector>

QStringList runConcurrently(int count, const std::function<void(int)>& body) {
    QMutex mutex;
    QStringList errors;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            try {
                body(i);
            } catch (const std::exception& e) {
                QMutexLocker lock(&mutex);
                errors << QString::fromUtf8(e.what());
            } catch (...) {
                QMutexLocker lock(&mutex);
                errors << QStringLiteral("unknown exception");
            }
        }));
    }
    for (auto& t : threads)
        t->start();
    for (auto& t : threads)
        t->wait();
    // No lock is needed after the waits; the texts stand in order of failure, not of index.
    return errors;
}
