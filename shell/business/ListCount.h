#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class Connection;

// The record count of a paged list that shows its page at once and counts afterwards. The count
// runs on a connection and a thread of its own (a connection serves one thread only), so the
// window keeps responding while a large list is counted; it comes back on the thread that made
// the ListCount, from its event loop. Where another connection would not see the rows the list
// reads (an embedded database in memory, or a list read inside an open transaction) the count
// is read at once on the list's own connection. The count is kept while the list pages on
// through the same rows. Made, used and destroyed on one thread.
class ListCount {
public:
    // arrived runs once a count started by pageRead has come; failed, with the error text,
    // when it could not be read. Neither runs after the ListCount is gone.
    ListCount(std::function<void()> arrived, std::function<void(const QString&)> failed);
    // Stops a count still running (its statement is interrupted) and waits for its thread.
    ~ListCount();
    ListCount(const ListCount&) = delete;
    ListCount& operator=(const ListCount&) = delete;

    // After a page of pageSize rows (page pageNo, rows read) of the rows countSql counts (a
    // "select count(*)" with binds) was read on db: the same rows keep their count, an empty
    // first page or a short page gives it at once, and otherwise it is counted (records() -1
    // meanwhile). pageSize 0 pages nothing: the count stays as it was, 0 for no rows at all.
    void pageRead(Connection& db, const QString& countSql, const QVariantList& binds, int pageSize,
                  int pageNo, int rows);
    // The record count and page count, -1 while not known.
    int records() const { return records_; }
    int pages() const;
    // Whether a count is on its way.
    bool counting() const { return waiting_ != 0; }
    // The rows may have changed (the list saved some): the next page read counts again.
    void forget();

private:
    struct Worker;
    void start(Connection& db, const QString& countSql, const QVariantList& binds);
    void cancel();
    void arrive(quint64 serial, qint64 count, const QString& error);

    std::function<void()> arrived_;
    std::function<void(const QString&)> failed_;
    QString countedSql_;
    QVariantList countedBinds_;
    int pageSize_ = 0;
    int records_ = -1;
    quint64 serial_ = 0;
    quint64 waiting_ = 0; // the serial of the count on its way, 0 none
    std::unique_ptr<Worker> worker_;
};
