#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class DatasetFilter;

// The rows of a query read into memory. Fields are found by name, ignoring letter case.
// Edits, appends and deletes stay pending until applyUpdates() writes them to the base table
// in one transaction; a row that another connection changed since it was read makes the write
// fail as a whole, and every row stays pending.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    enum RowStatus { Unchanged, Modified, Inserted };
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1, PartialKey = 2 };

    explicit Dataset(Connection* conn = nullptr, QObject* parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection* conn) { conn_ = conn; }
    Connection* connection() const { return conn_; }

    // --- query --------------------------------------------------------------------------
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Named parameters (":name" in the SQL); positional "?" take addParam order.
    void setParam(const QString& name, const QVariant& value);
    void addParam(const QVariant& value);
    void clearParams();
    // Reads all rows. Throws DbError; on failure the dataset is closed.
    void open();
    // setSql + open in one call.
    void open(const QString& sql, const QVariantList& binds = {});
    void close();
    // Reads the same query again; pending changes are dropped.
    void requery();
    bool isOpen() const { return state_ != Inactive; }
    State state() const { return state_; }

    // Table written by applyUpdates(); defaults to the first table after "from".
    void setUpdateTable(const QString& table) { updateTable_ = table; }
    QString updateTable() const;
    // Key columns of the update table; defaults to the table's primary key.
    void setKeyFields(const QStringList& keys) { keyFields_ = keys; }
    // The rows were read under row locks of the caller's open transaction, so nobody can have
    // changed them: until that transaction ends (or the dataset is opened again) a change finds
    // its row by the key alone instead of comparing every column with what was read.
    void setReadUnderLock(bool locked);
    // Whether the rows were read while the open transaction held the embedded engine's write
    // lock (Connection::holdsWriteLock), which it still holds: nobody else can have changed
    // them since.
    bool openedUnderWriteLock() const {
        return writeLockSerial_ != 0 && conn_ && writeLockSerial_ == conn_->writeLockSerial();
    }

    // --- fields -------------------------------------------------------------------------
    int fieldCount() const { return int(fieldNames_.size()); }
    const QStringList& fieldNames() const { return fieldNames_; }
    int fieldIndex(const QString& name) const; // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Adds a column that the query does not have (a calculated or look-up field); it is never
    // written back.
    void addField(const QString& name, const QVariant& defaultValue = {});
    // True for a column the query read, false for one added by addField or unknown.
    bool isDataField(const QString& name) const;

    // --- cursor over the visible rows (filtered and sorted) ------------------------------
    int recordCount() const { return int(view_.size()); }
    bool isEmpty() const { return view_.isEmpty(); }
    int recNo() const { return cursor_ + 1; } // 1-based, 0 when empty
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // Values of the current row.
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    QString asString(const QString& field) const;
    double asFloat(const QString& field) const;
    int asInteger(const QString& field) const;
    qlonglong asLongLong(const QString& field) const;
    bool asBool(const QString& field) const; // "T" is true
    bool isNull(const QString& field) const;

    // Values by visible row index (0-based), for grids.
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const;
    RowStatus rowStatus(int row) const;

    // --- editing ------------------------------------------------------------------------
    void edit();
    void append(); // new row at the end, becomes current
    // A row at the end as if the statement had read it (unchanged, not current): a loader
    // filling its own table in bulk. values is cut or padded with nulls to the fields.
    void appendRead(QVector<QVariant> values);
    void insert(); // new row before the current one
    // Sets a field of the current row; puts the dataset in Edit when browsing.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int column, const QVariant& value);
    void setValueAt(int row, int column, const QVariant& value);
    void post();
    void cancel();
    void remove(); // deletes the current row (pending)
    bool hasPendingChanges() const;
    int pendingCount() const;
    // Writes every pending row in one transaction (joins the caller's when one is open).
    // Throws DbError; on failure nothing is written and all rows stay pending.
    void applyUpdates();
    // Drops every pending change, restoring the rows as read.
    void cancelUpdates();
    // Takes the rows as they stand now as if read so: nothing is pending. For look-up copies
    // whose rows were decorated in memory and must never be written back.
    void acceptChanges();
    // Makes a read column shown-only until the next open: the values put into it never count
    // as changes and never reach applyUpdates (names and sums decorated for display).
    void setDisplayOnly(const QString& field);

    // Hooks in the order the editors need them. A before-hook returning false aborts silently.
    std::function<bool(Dataset&)> beforeInsert;
    std::function<void(Dataset&)> afterInsert;
    std::function<bool(Dataset&)> beforeDelete;
    std::function<bool(Dataset&)> beforePost;
    std::function<void(Dataset&, const QString& field)> onFieldChange;

    // --- finding and ordering -----------------------------------------------------------
    // Filter text: comparisons (= <> < > <= >= like, "is null") of a field with a quoted text
    // or a number, joined by and/or/not, with parentheses, as in "FW like '%,SL,%'". Empty
    // clears. Throws DbError on a malformed filter. The filter stays with the dataset when it is
    // closed and reopened, on the same statement or another: each open finds its fields again,
    // and an open whose columns lack one fails with the filter's error. Set while closed, the
    // text is checked at once and its fields at the next open. To set a filter for one look-up
    // on a dataset that others use, take a FilterScope.
    void setFilter(const QString& filter);
    const QString& filter() const { return filterText_; }
    void setFilterFunction(std::function<bool(const Dataset&, int rawRow)> fn);
    void clearFilter();
    // Sort text: "BM desc, MC". Empty restores the query order.
    void setSort(const QString& sort);
    // Moves to the first visible row that matches; fields separated by ";".
    bool locate(const QString& fields, const QVariantList& values, int options = NoOptions);
    bool locate(const QString& field, const QVariant& value, int options = NoOptions) {
        return locate(field, QVariantList{value}, options);
    }

    // Raw row access for the filter function (index into all live rows).
    QVariant rawValue(int rawRow, int column) const;

    // Bookmark of the current row, stable across filters and sorts.
    int bookmark() const;
    bool gotoBookmark(int bookmark);

    // Grids stop repainting while a walk runs: to them the walk is one reset of all rows.
    // Take a ControlsDisabled rather than pairing the calls by hand.
    void disableControls();
    void enableControls();
    // Between aboutToReset and modelReset.
    bool isResetting() const { return resetDepth_ > 0; }

Q_SIGNALS:
    // The rows are about to change as a whole (open, close, filter, sort, a walk with controls
    // disabled); modelReset follows when they have, also when the change failed.
    void aboutToReset();
    void modelReset();
    void rowChanged(int row);
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    template <typename> friend class QTypeInfo;
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        RowStatus status = Unchanged;
        int id = 0;
    };

    std::shared_ptr<DatasetFilter> parseFilter(const QString& text) const;
    // The columns and rows of an opened statement.
    void readRows(QSqlQuery& q);
    void openRows();
    void restoreAsRead();
    void rebuildView();
    void buildView();
    // Runs change between aboutToReset and modelReset (then currentChanged when currentMoves),
    // also when it throws. Resets nest: only the outermost one is signalled.
    void resetRows(const std::function<void()>& change, bool currentMoves = true);
    void beginReset();
    void endReset(bool currentMoves);
    void checkActive() const;
    void indexField(const QString& name, int column);
    void checkCurrent() const;
    Row& currentRow();
    const Row& currentRow() const;
    void setCursor(int pos);
    void resolveKeys();
    void writePending();
    void deleteRow(const Row& row);
    QByteArray updateShape(const Row& row) const;
    void updateRows(const QByteArray& shape, const QVector<const Row*>& rows);
    QByteArray insertShape(const Row& row) const;
    void insertRows(const QByteArray& shape, const QVector<const Row*>& rows);
    QString boundValue(int column) const;
    bool rowVisible(int raw) const;

    Connection* conn_ = nullptr;
    QString sql_;
    QVariantMap namedParams_;
    QVariantList positionalParams_;
    QString updateTable_;
    QStringList keyFields_;
    bool readUnderLock_ = false;
    quint64 writeLockSerial_ = 0;
    QStringList baseColumns_;
    QVector<int> baseIndex_;              // their columns in the rows
    QHash<QString, QString> columnTypes_; // lower-case name -> SQL type, where the engine needs it
    QStringList resolvedKeys_;

    QStringList fieldNames_;
    // Each field under its lower-case name and under its name as the statement wrote it.
    QHash<QString, int> fieldIndex_;
    QVector<bool> calculated_;
    int dataFields_ = 0; // the query's own columns come first
    QVector<Row> rows_;
    QVector<Row> deleted_;
    QVector<int> view_;
    int cursor_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = Inactive;
    // Copy of the row before the edit began, restored by cancel().
    Row editBackup_;
    bool editIsNewRow_ = false;
    int nextId_ = 1;
    int controlsDisabled_ = 0;
    int resetDepth_ = 0;
    bool resetMovesCurrent_ = false;

    QString filterText_;
    std::shared_ptr<DatasetFilter> filterExpr_;
    std::function<bool(const Dataset&, int)> filterFn_;
    QString sortText_;
    struct Snapshot {
        QVector<Row> rows;
        QVector<Row> deleted;
    };
    std::unique_ptr<Snapshot> rollbackSnapshot_;
};

// Rows move as a block when the row list grows.
Q_DECLARE_TYPEINFO(Dataset::Row, Q_RELOCATABLE_TYPE);

// Sets a filter on a dataset for as long as the scope lives and puts back the filter the dataset
// had, also when the look-up in between throws; so a shared dataset never keeps a look-up's
// filter. The dataset may be closed and reopened meanwhile; it may also go first.
class FilterScope {
public:
    // Throws DbError as Dataset::setFilter does; then nothing changed.
    FilterScope(Dataset& dataSet, const QString& filter);
    ~FilterScope();
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;
    // Puts the earlier filter back now (once); never throws.
    void restore() noexcept;

private:
    QPointer<Dataset> dataSet_;
    QString previous_;
};

// Disables a dataset's controls for as long as the scope lives (Dataset::disableControls), so
// the grids are told of a walk's changes once, at its end, also when the walk throws. The
// dataset may go first.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Dataset& dataSet) : dataSet_(&dataSet) { dataSet.disableControls(); }
    ~ControlsDisabled() {
        if (dataSet_)
            dataSet_->enableControls();
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    QPointer<Dataset> dataSet_;
};
