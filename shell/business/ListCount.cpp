/*
 * Keeps the record count of a paged list, working it out from a short page where it can and
 * otherwise running the count statement on a worker thread. pageRead decides which way to go,
 * start hands the worker a job with a new serial, and the result is queued back to the owner's
 * thread, where arrive stores it. Serials tie the two sides together: a result whose serial is no
 * longer awaited is dropped. The worker's shared fields are guarded by its mutex, the ListCount's
 * own fields belong to the owner's thread.
 */
#include "shell/business/ListCount.h"

#include "platform/db/Connection.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Decides whether the worker may go on using its open connection; another user or password also
// forces a new one.
bool sameDatabase(const ConnectionParams& a, const ConnectionParams& b) {
    return a.dbType == b.dbType && a.fileName == b.fileName && a.host == b.host &&
           a.port == b.port && a.database == b.database && a.user == b.user &&
           a.password == b.password;
}

// Whether a connection of its own sees the rows db reads.
bool countsElsewhere(const Connection& db) {
    // Rows changed inside an open transaction are not yet visible to a second connection.
    if (db.inTransaction())
        return false;
    const ConnectionParams& p = db.params();
    return p.dbType != 0 || !(p.fileName.isEmpty() || p.fileName == QLatin1String(":memory:") ||
                              p.fileName.startsWith(QLatin1String("file::memory:")));
}

} // namespace

// The thread that counts, with its connection, opened on the first count and kept for the next.
struct ListCount::Worker {
    struct Job {
        quint64 serial = 0;
        ConnectionParams params;
        QString sql;
        QVariantList binds;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    bool stop = false;
    std::optional<Job> next;
    quint64 wanted = 0;  // the serial whose count is still wanted
    quint64 running = 0; // the serial being counted, 0 none
    std::function<void()> interrupt;
    // Lives on the owner's thread: a count posted to it is dropped when it goes.
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    std::function<void(quint64, qint64, const QString&)> deliver;
    std::thread thread;

    // There is one slot, not a queue: a newer job replaces one not yet taken and interrupts the
    // one running.
    void submit(Job job) {
        std::lock_guard lock(mutex);
        wanted = job.serial;
        next = std::move(job);
        interruptUnwanted();
        wake.notify_all();
    }
    void drop() {
        std::lock_guard lock(mutex);
        wanted = 0;
        next.reset();
        interruptUnwanted();
    }
    // Call with the mutex held, so that the worker cannot clear interrupt between the test and the
    // call.
    void interruptUnwanted() {
        if (running != 0 && running != wanted && interrupt)
            interrupt();
    }
    void finish() {
        std::unique_lock lock(mutex);
        stop = true;
        wanted = 0;
        next.reset();
        wake.notify_all();
        // An interrupt can come just before the statement starts and be lost: repeat it.
        while (running != 0) {
            if (interrupt)
                interrupt();
            // The wait releases the mutex, which the worker needs to set running back to 0. While
            // the connection is still opening there is nothing to interrupt, and this loop waits
            // for the opening to end.
            idle.wait_for(lock, std::chrono::milliseconds(20));
        }
        // Joining with the mutex held would deadlock: the thread must lock it to see stop.
        lock.unlock();
        if (thread.joinable())
            thread.join();
    }

    void run() {
        Connection db;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stop || next.has_value(); });
                if (stop)
                    break;
                job = std::move(*next);
                next.reset();
                running = job.serial;
            }
            qint64 count = -1;
            QString error;
            try {
                if (!db.isOpen() || !sameDatabase(db.params(), job.params))
                    db.open(job.params);
                bool wantedStill = false;
                {
                    // Opening may have taken long, so the job is checked again before its
                    // statement starts. From here on submit, drop and finish can interrupt it.
                    std::lock_guard lock(mutex);
                    interrupt = db.interrupter();
                    wantedStill = !stop && wanted == job.serial;
                }
                if (wantedStill)
                    count = db.scalar(job.sql, job.binds).toLongLong();
            } catch (const DbError& e) {
                error = e.text();
            }
            bool post = false;
            {
                std::lock_guard lock(mutex);
                running = 0;
                interrupt = nullptr;
                // A replaced or cancelled count is not posted, so the error its interruption
                // raises never reaches the owner.
                post = !stop && wanted == job.serial;
                if (post)
                    QMetaObject::invokeMethod(
                        receiver.get(),
                        [this, serial = job.serial, count, error] {
                            deliver(serial, count, error);
                        },
                        Qt::QueuedConnection);
            }
            idle.notify_all();
        }
        db.close();
    }
};

ListCount::ListCount(std::function<void()> arrived, std::function<void(const QString&)> failed)
    : arrived_(std::move(arrived)), failed_(std::move(failed)) {}

ListCount::~ListCount() {
    if (worker_)
        worker_->finish();
}

int ListCount::pages() const {
    if (records_ < 0)
        return -1;
    // Rounds up: 41 records at 20 a page give 60 / 20 = 3 pages, and 0 records give 0.
    return pageSize_ > 0 ? (records_ + pageSize_ - 1) / pageSize_ : 0;
}

void ListCount::forget() {
    cancel();
    countedSql_.clear();
    countedBinds_.clear();
    records_ = -1;
}

void ListCount::cancel() {
    waiting_ = 0;
    if (worker_)
        worker_->drop();
}

void ListCount::pageRead(Connection& db, const QString& countSql, const QVariantList& binds,
                         int pageSize, int pageNo, int rows) {
    if (pageSize <= 0) {
        if (rows == 0) {
            cancel();
            records_ = 0;
        }
        return;
    }
    pageSize_ = pageSize;
    const bool same = countSql == countedSql_ && binds == countedBinds_;
    // Paging through the same rows neither repeats a known count nor restarts one on its way.
    if (same && (records_ >= 0 || waiting_ != 0))
        return;
    cancel();
    countedSql_ = countSql;
    countedBinds_ = binds;
    // A short page is the last one: its rows and the full pages before it are the count.
    if (rows < pageSize) {
        // Page 3 with 7 rows at 20 a page gives 20 * 2 + 7 = 47.
        records_ = pageSize * (qMax(1, pageNo) - 1) + rows;
        return;
    }
    // Set before the count is read: if the direct count throws, the number stays unknown and the
    // next page read tries again.
    records_ = -1;
    if (!countsElsewhere(db)) {
        records_ = db.scalar(countSql, binds).toInt();
        return;
    }
    start(db, countSql, binds);
}

void ListCount::start(Connection& db, const QString& countSql, const QVariantList& binds) {
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
        worker_->deliver = [this](quint64 serial, qint64 count, const QString& error) {
            arrive(serial, count, error);
        };
        worker_->thread = std::thread([w = worker_.get()] { w->run(); });
    }
    // Serials start at 1, which leaves 0 free to mean that nothing is awaited.
    waiting_ = ++serial_;
    worker_->submit({waiting_, db.params(), countSql, binds});
}

void ListCount::arrive(quint64 serial, qint64 count, const QString& error) {
    // A result already queued when cancel or a newer start came ends here.
    if (serial != waiting_)
        return;
    // Cleared before the callbacks, so counting() is false in them and they may read a page again.
    waiting_ = 0;
    if (!error.isEmpty()) {
        // Counted again by the next page read.
        countedSql_.clear();
        countedBinds_.clear();
        if (failed_)
            failed_(error);
        return;
    }
    records_ = int(count);
    if (arrived_)
        arrived_();
}
