/*
 * Holds the result of a statement in memory, lets callers browse, filter, sort and edit it, and
 * writes the pending edits back in one transaction. rows_ keeps the live rows, view_ lists indexes
 * into rows_ of the visible ones in display order, and cursor_ is a position in view_, so a change
 * in rows_ must also renumber view_. A row carries its current values beside the original ones;
 * post() compares the two to set the row's status, and applyUpdates() turns statuses and deleted_
 * into SQL that finds rows by their originals. Wholesale changes of the rows go through
 * resetRows(), which nests and signals once at the outer end.
 */
#include "platform/db/Dataset.h"

#include "platform/db/DatasetFilter.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Decides whether a field counts as changed. Null equals null and nothing else, values of one type
// compare directly, and byte arrays compare as bytes. Other mixed types go to the comparison that
// filters and sorting use, so setting a value of another type is not by itself a change.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    if (a.typeId() == b.typeId())
        return a == b;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return DatasetFilter::compareValues(a, b) == 0;
}

struct SortKey {
    int column;
    bool descending;
};

// Debug builds check the view after every change of it: each visible row names a distinct live
// row with a value for every field, and the cursor is a visible row, or -1 when none is.
template <typename Rows>
void assertView(const QVector<int>& view, const Rows& rows, int cursor, qsizetype fields) {
#ifdef QT_NO_DEBUG
    Q_UNUSED(view);
    Q_UNUSED(rows);
    Q_UNUSED(cursor);
    Q_UNUSED(fields);
#else
    Q_ASSERT(view.size() <= rows.size());
    Q_ASSERT(cursor >= -1 && cursor < view.size());
    Q_ASSERT((cursor == -1) == view.isEmpty());
    QVector<bool> seen(rows.size());
    for (int raw : view) {
        Q_ASSERT(raw >= 0 && raw < rows.size() && !seen[raw]);
        seen[raw] = true;
    }
    for (const auto& r : rows)
        Q_ASSERT(r.values.size() == fields && r.original.size() == fields);
#endif
}

} // namespace

Dataset::Dataset(Connection* conn, QObject* parent) : QObject(parent), conn_(conn) {}

Dataset::~Dataset() = default;

// Closes an open dataset and drops both kinds of parameters, so parameters have to be set after
// the statement text.
void Dataset::setSql(const QString& sql) {
    if (isOpen())
        close();
    sql_ = sql;
    clearParams();
}

// The colon is added when missing, so "id" and ":id" name the same parameter and the later value
// wins. Once a named parameter is set, openRows() binds by name and leaves the positional ones
// unused.
void Dataset::setParam(const QString& name, const QVariant& value) {
    QString key = name;
    if (!key.startsWith(QLatin1Char(':')))
        key.prepend(QLatin1Char(':'));
    namedParams_.insert(key, value);
}

void Dataset::addParam(const QVariant& value) {
    positionalParams_ << value;
}

void Dataset::clearParams() {
    namedParams_.clear();
    positionalParams_.clear();
}

void Dataset::open(const QString& sql, const QVariantList& binds) {
    setSql(sql);
    for (const QVariant& b : binds)
        addParam(b);
    open();
}

// Lets updateShape() find rows by key alone instead of comparing their original values. It takes
// effect only inside an open transaction and ends with it, because the lock it relies on ends
// there too. open() clears it, so it must be set after opening.
void Dataset::setReadUnderLock(bool locked) {
    readUnderLock_ = locked && conn_ && conn_->inTransaction();
    if (!readUnderLock_)
        return;
    // The transaction may outlive the dataset; the guarded pointer turns the callback into a no-op
    // then.
    QPointer<Dataset> self(this);
    conn_->atTransactionEnd([self](bool) {
        if (self)
            self->readUnderLock_ = false;
    });
}

void Dataset::open() {
    readUnderLock_ = false;
    if (!conn_)
        throw DbError(QStringLiteral("数据集没有连接"));
    resetRows([this] { openRows(); });
}

// Clears everything that belonged to the previous statement before running the new one, so a
// statement that fails leaves the dataset empty and inactive. Filter text, sort text and the
// filter function are kept and apply to the new rows.
void Dataset::openRows() {
    rollbackSnapshot_.reset();
    rows_.clear();
    deleted_.clear();
    view_.clear();
    fieldNames_.clear();
    fieldIndex_.clear();
    calculated_.clear();
    resolvedKeys_.clear();
    baseColumns_.clear();
    state_ = Inactive;
    cursor_ = -1;
    // Taken before the statement runs, so it tells whether the write lock was already held when
    // the rows were read; 0 means it was not.
    writeLockSerial_ = conn_->writeLockSerial();

    if (!namedParams_.isEmpty()) {
        QSqlQuery q = conn_->execNamed(sql_, namedParams_);
        readRows(q);
    } else {
        conn_->query(sql_, positionalParams_, [this](QSqlQuery& q) { readRows(q); });
    }
    state_ = Browse;
    // A filter belongs to the dataset, not to one statement: its fields are found again in
    // the columns of this one.
    try {
        // Has to follow readRows(), which fills the field index the filter is resolved against.
        // When a field is missing the dataset closes again, but the filter text stays and would
        // fail the next open as well unless it is changed.
        filterExpr_ = parseFilter(filterText_);
    } catch (const DbError&) {
        filterExpr_.reset();
        close();
        throw;
    }
    rebuildView();
}

// Loads the columns first, then the rows. dataFields_ marks the border between columns of the
// statement and those addField() puts after them. Values and originals start out equal, which is
// what makes a row unchanged. nextId_ is not restarted between opens, so a bookmark from an
// earlier result does not match a new row.
void Dataset::readRows(QSqlQuery& q) {
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    dataFields_ = n;
    for (int i = 0; i < n; ++i) {
        fieldNames_ << rec.fieldName(i);
        indexField(rec.fieldName(i), i);
        calculated_ << false;
    }
    // A driver that cannot tell the size in advance reports -1; the rows are then added without
    // reserving.
    if (q.size() > 0)
        rows_.reserve(q.size());
    while (q.next()) {
        Row& r = rows_.emplace_back();
        r.values.reserve(n);
        for (int i = 0; i < n; ++i)
            r.values.append(q.value(i));
        r.original = r.values;
        r.id = nextId_++;
    }
}

// Blank text gives an empty pointer, which rowVisible() takes as no filter. Field names are turned
// into column numbers here, so the parsed filter fits just the statement it was parsed for.
std::shared_ptr<DatasetFilter> Dataset::parseFilter(const QString& text) const {
    if (text.trimmed().isEmpty())
        return {};
    return DatasetFilter::parse(text, [this](const QString& f) { return fieldIndex(f); });
}

// Field names and their index stay in place after closing. The false passed to resetRows() means
// closing by itself does not announce a new current row, only the reset and the state change.
void Dataset::close() {
    resetRows(
        [this] {
            rollbackSnapshot_.reset();
            rows_.clear();
            deleted_.clear();
            view_.clear();
            cursor_ = -1;
            eof_ = bof_ = true;
            state_ = Inactive;
        },
        false);
    Q_EMIT stateChanged();
}

void Dataset::requery() {
    open();
}

// A table set explicitly wins. Otherwise the first plain name after "from" is taken: "select *
// from Orders o join Items i" gives Orders. An empty result makes resolveKeys() refuse to write.
QString Dataset::updateTable() const {
    if (!updateTable_.isEmpty())
        return updateTable_;
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql_);
    return m.hasMatch() ? m.captured(1) : QString();
}

int Dataset::fieldIndex(const QString& name) const {
    // Names are mostly asked for as the statement wrote them: no lower-casing for those.
    const auto it = fieldIndex_.constFind(name);
    if (it != fieldIndex_.constEnd())
        return *it;
    return fieldIndex_.value(name.toLower(), -1);
}

// Stores the name twice, in lower case and as written: "OrderNo" is found directly as "OrderNo"
// and through the fallback as "ORDERNO". When a statement returns the same name twice, the later
// column takes the name and the earlier one can be reached by number.
void Dataset::indexField(const QString& name, int column) {
    fieldIndex_.insert(name.toLower(), column);
    fieldIndex_.insert(name, column);
}

bool Dataset::isDataField(const QString& name) const {
    const int c = fieldIndex(name);
    return c >= 0 && c < dataFields_;
}

// Adds a column that lives in memory only: it is marked calculated, so it neither makes a row
// modified nor reaches the table. The default goes into values and originals alike to keep rows
// unchanged, and into the deleted rows too, so that they still have the full width when
// restoreAsRead() brings them back.
void Dataset::addField(const QString& name, const QVariant& defaultValue) {
    if (hasField(name))
        return;
    fieldNames_ << name;
    indexField(name, int(fieldNames_.size()) - 1);
    calculated_ << true;
    for (Row& r : rows_) {
        r.values << defaultValue;
        r.original << defaultValue;
    }
    for (Row& r : deleted_) {
        r.values << defaultValue;
        r.original << defaultValue;
    }
}

void Dataset::checkActive() const {
    if (state_ == Inactive)
        throw DbError(QStringLiteral("数据集没有打开"));
}

void Dataset::checkCurrent() const {
    checkActive();
    if (cursor_ < 0 || cursor_ >= view_.size())
        throw DbError(QStringLiteral("没有当前记录"));
}

// The reference points into rows_ and holds until a row is added or removed there.
Dataset::Row& Dataset::currentRow() {
    checkCurrent();
    return rows_[view_[cursor_]];
}

const Dataset::Row& Dataset::currentRow() const {
    checkCurrent();
    return rows_[view_[cursor_]];
}

// A row must pass both the filter text and the filter function. The function gets the index into
// rows_, not a view position, since the view is still being built; it reads fields through
// rawValue().
bool Dataset::rowVisible(int raw) const {
    if (filterExpr_) {
        const Row& r = rows_[raw];
        if (!filterExpr_->matches([&r](int c) { return r.values.value(c); }))
            return false;
    }
    if (filterFn_ && !filterFn_(*this, raw))
        return false;
    return true;
}

// Runs a change between the two reset signals. When the change throws, the reset is still ended,
// so the depth stays balanced and listeners read the rows again before the exception goes on.
void Dataset::resetRows(const std::function<void()>& change, bool currentMoves) {
    try {
        beginReset();
        change();
    } catch (...) {
        endReset(false);
        throw;
    }
    endReset(currentMoves);
}

// Resets nest by counting: the first one in announces the reset and the last one out completes it.
// A setSort() between disableControls() and enableControls() thus adds no reset signals of its
// own.
void Dataset::beginReset() {
    if (resetDepth_++ == 0) {
        resetMovesCurrent_ = false;
        Q_EMIT aboutToReset();
    }
}

void Dataset::endReset(bool currentMoves) {
    // Remembered across the nesting: one inner change that moves the current row is enough for
    // currentChanged at the outer end.
    resetMovesCurrent_ = resetMovesCurrent_ || currentMoves;
    if (--resetDepth_ > 0)
        return;
    Q_EMIT modelReset();
    if (resetMovesCurrent_)
        Q_EMIT currentChanged(cursor_);
}

void Dataset::rebuildView() {
    resetRows([this] { buildView(); });
}

// Rebuilds the visible rows from rows_ in three steps: filter, sort, then find the current row
// again. It sends no signals itself, so callers wrap it in a reset.
void Dataset::buildView() {
    // The current row is remembered by id because its position may change. value() is used since
    // rows_ may already have been replaced by a shorter list, as in restoreAsRead(), while view_
    // still holds old indexes.
    const int keep = (cursor_ >= 0 && cursor_ < view_.size()) ? rows_.value(view_[cursor_]).id : 0;
    view_.clear();
    view_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        if (rowVisible(i))
            view_ << i;
    if (!sortText_.isEmpty()) {
        // "Date desc, No" becomes two keys, Date descending and No ascending. A second word other
        // than "desc" means ascending, and an unknown field throws.
        QVector<SortKey> keys;
        const QStringList parts = sortText_.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& p : parts) {
            const QStringList words = p.simplified().split(QLatin1Char(' '));
            const int col = fieldIndex(words.value(0));
            if (col < 0)
                throw DbError(QStringLiteral("排序字段[%1]不存在").arg(words.value(0)));
            const bool desc = words.size() > 1 &&
                              words.at(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            keys << SortKey{col, desc};
        }
        // The first key that differs decides. Rows equal in all keys keep their order in rows_,
        // which the stable sort guarantees.
        std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
            for (const SortKey& k : keys) {
                const int c = DatasetFilter::compareValues(rows_[a].values.value(k.column),
                                                           rows_[b].values.value(k.column));
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // Falls back to the first row when the former current row is no longer visible.
    cursor_ = view_.isEmpty() ? -1 : 0;
    if (keep) {
        for (int i = 0; i < view_.size(); ++i)
            if (rows_[view_[i]].id == keep) {
                cursor_ = i;
                break;
            }
    }
    eof_ = bof_ = view_.isEmpty();
    assertView(view_, rows_, cursor_, fieldNames_.size());
}

// Calls nest. The first one opens a reset that stays open until the matching last
// enableControls(), so changes in between reach listeners as one reset.
void Dataset::disableControls() {
    if (controlsDisabled_++ == 0)
        beginReset();
}

// A call without a matching disableControls() does nothing, which keeps the reset depth from going
// below zero.
void Dataset::enableControls() {
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
        endReset(true);
}

// Every move of the cursor by navigation ends here. A pending edit is posted first, because post()
// works on the current row. The position is clamped: with 10 rows, 99 becomes 9 and -1 becomes 0.
// Except for an empty view, eof_ and bof_ are left to the caller.
void Dataset::setCursor(int pos) {
    if (state_ == Edit || state_ == Insert)
        post();
    if (view_.isEmpty()) {
        cursor_ = -1;
        eof_ = bof_ = true;
        return;
    }
    cursor_ = std::clamp(pos, 0, int(view_.size()) - 1);
    Q_ASSERT(view_[cursor_] >= 0 && view_[cursor_] < rows_.size());
    if (controlsDisabled_ == 0)
        Q_EMIT currentChanged(cursor_);
}

// Record numbers count from 1, view positions from 0.
void Dataset::setRecNo(int recNo) {
    checkActive();
    setCursor(recNo - 1);
    eof_ = bof_ = false;
}

void Dataset::first() {
    checkActive();
    setCursor(0);
    bof_ = true;
    eof_ = view_.isEmpty();
}

void Dataset::last() {
    checkActive();
    setCursor(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.isEmpty();
}

// On the last row the cursor stays and eof_ turns true, which is what ends a loop over the rows:
// with 3 rows, two calls move from 0 to 2 and the third sets eof_. A pending edit is posted there
// too, although nothing moves. prior() mirrors this with bof_.
void Dataset::next() {
    checkActive();
    if (cursor_ + 1 >= view_.size()) {
        if (state_ == Edit || state_ == Insert)
            post();
        eof_ = true;
        return;
    }
    setCursor(cursor_ + 1);
    bof_ = false;
    eof_ = false;
}

void Dataset::prior() {
    checkActive();
    if (cursor_ <= 0) {
        if (state_ == Edit || state_ == Insert)
            post();
        bof_ = true;
        return;
    }
    setCursor(cursor_ - 1);
    bof_ = false;
    eof_ = false;
}

// An unknown field name throws, while the lookup by column returns an invalid value when there is
// no current row or no such column.
QVariant Dataset::value(const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(QStringLiteral("字段[%1]不存在").arg(field));
    return value(c);
}

QVariant Dataset::value(int column) const {
    if (cursor_ < 0 || cursor_ >= view_.size())
        return QVariant();
    return rows_[view_[cursor_]].values.value(column);
}

QString Dataset::asString(const QString& field) const {
    const QVariant v = value(field);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3" rather than
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

double Dataset::asFloat(const QString& field) const {
    return value(field).toDouble();
}

int Dataset::asInteger(const QString& field) const {
    const QVariant v = value(field);
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    // Text such as "12.7" is no integer for toInt(), so it goes through double and is cut to 12.
    // Text that is no number gives 0.
    return int(v.toDouble());
}

qlonglong Dataset::asLongLong(const QString& field) const {
    return value(field).toLongLong();
}

// Booleans are stored as the text "T". The comparison is exact, so "t", 1 and a true QVariant all
// read as false.
bool Dataset::asBool(const QString& field) const {
    return value(field).toString() == QLatin1String("T");
}

bool Dataset::isNull(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() || !v.isValid();
}

QVariant Dataset::valueAt(int row, int column) const {
    if (row < 0 || row >= view_.size())
        return QVariant();
    return rows_[view_[row]].values.value(column);
}

// An unknown field gives column -1 and so an invalid value, unlike value(), which throws.
QVariant Dataset::valueAt(int row, const QString& field) const {
    return valueAt(row, fieldIndex(field));
}

// A row still being edited shows its status from before the edit, since post() is what updates it.
Dataset::RowStatus Dataset::rowStatus(int row) const {
    if (row < 0 || row >= view_.size())
        return Unchanged;
    return rows_[view_[row]].status;
}

void Dataset::edit() {
    checkCurrent();
    if (state_ == Edit || state_ == Insert)
        return;
    // The whole row is saved, status included, so cancel() brings back the state before this edit
    // rather than the state as read. A second edit() returns early and keeps the first backup.
    editBackup_ = currentRow();
    editIsNewRow_ = false;
    state_ = Edit;
    Q_EMIT stateChanged();
}

// Adds an empty row at the end and makes it current, whatever the filter says. The
// aboutToInsertRow signal must come before the lists change and rowInserted after. afterInsert
// runs last, when the row is current and in Insert state, so it can fill in defaults through
// setValue().
void Dataset::append() {
    checkActive();
    if (state_ == Edit || state_ == Insert)
        post();
    if (beforeInsert && !beforeInsert(*this))
        return;
    Row r;
    r.values.resize(fieldNames_.size());
    r.original.resize(fieldNames_.size());
    r.status = Inserted;
    r.id = nextId_++;
    const int visible = int(view_.size());
    Q_EMIT aboutToInsertRow(visible);
    rows_.push_back(r);
    view_.push_back(int(rows_.size()) - 1);
    cursor_ = visible;
    Q_ASSERT(view_.size() <= rows_.size() && r.values.size() == fieldNames_.size());
    eof_ = bof_ = false;
    state_ = Insert;
    editIsNewRow_ = true;
    Q_EMIT rowInserted(visible);
    Q_EMIT currentChanged(cursor_);
    Q_EMIT stateChanged();
    if (afterInsert)
        afterInsert(*this);
}

// Adds a row as if the statement had returned it: originals equal values, so a save does not write
// it. Missing values become null and surplus ones are cut off. The cursor moves only when there
// was no current row.
void Dataset::appendRead(QVector<QVariant> values) {
    checkActive();
    if (state_ == Edit || state_ == Insert)
        post();
    values.resize(fieldNames_.size());
    const int visible = int(view_.size());
    // During a reset listeners read all rows again at its end, so single-row signals are held
    // back.
    const bool signal = controlsDisabled_ == 0 && resetDepth_ == 0;
    if (signal)
        Q_EMIT aboutToInsertRow(visible);
    Row& r = rows_.emplace_back();
    r.values = std::move(values);
    r.original = r.values;
    r.id = nextId_++;
    view_.push_back(int(rows_.size()) - 1);
    if (cursor_ < 0)
        cursor_ = 0;
    eof_ = bof_ = false;
    if (signal)
        Q_EMIT rowInserted(visible);
}

// Puts the new row before the current one; an empty view has none, so append() does the work.
void Dataset::insert() {
    checkActive();
    if (view_.isEmpty()) {
        append();
        return;
    }
    if (state_ == Edit || state_ == Insert)
        post();
    if (beforeInsert && !beforeInsert(*this))
        return;
    const int pos = std::max(cursor_, 0);
    const int raw = view_[pos];
    Row r;
    r.values.resize(fieldNames_.size());
    r.original.resize(fieldNames_.size());
    r.status = Inserted;
    r.id = nextId_++;
    Q_EMIT aboutToInsertRow(pos);
    // Rows from raw on move up by one in rows_, so their indexes in the view follow. With view
    // [2,0,1] and cursor 1, raw is 0: the view becomes [3,1,2], and inserting 0 at position 1
    // gives [3,0,1,2].
    for (int& v : view_)
        if (v >= raw)
            ++v;
    rows_.insert(raw, r);
    view_.insert(pos, raw);
    cursor_ = pos;
    assertView(view_, rows_, cursor_, fieldNames_.size());
    eof_ = bof_ = false;
    state_ = Insert;
    editIsNewRow_ = true;
    Q_EMIT rowInserted(pos);
    Q_EMIT currentChanged(cursor_);
    Q_EMIT stateChanged();
    if (afterInsert)
        afterInsert(*this);
}

void Dataset::setValue(const QString& field, const QVariant& v) {
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(QStringLiteral("字段[%1]不存在").arg(field));
    setValue(c, v);
}

// Writing to a row in Browse state starts an edit by itself. The change hook runs last, even when
// the value is the same as before, and may set further fields in turn.
void Dataset::setValue(int column, const QVariant& v) {
    checkCurrent();
    if (column < 0 || column >= fieldNames_.size())
        throw DbError(QStringLiteral("字段序号[%1]不存在").arg(column));
    if (state_ == Browse)
        edit();
    Row& r = currentRow();
    r.values[column] = v;
    if (controlsDisabled_ == 0)
        Q_EMIT rowChanged(cursor_);
    if (onFieldChange)
        onFieldChange(*this, fieldNames_.at(column));
}

void Dataset::setValueAt(int row, int column, const QVariant& v) {
    // Moving to another row posts the edit of the row left behind.
    if (row != cursor_)
        setCursor(row);
    setValue(column, v);
}

// Ends an edit in memory; the database is not touched until applyUpdates(). When beforePost
// refuses, the row stays in its edit state.
void Dataset::post() {
    if (state_ != Edit && state_ != Insert)
        return;
    if (beforePost && !beforePost(*this))
        return;
    Row& r = currentRow();
    // Compared with the values as read, not with the edit backup, and without calculated columns.
    // An inserted row stays Inserted, so it is written by an INSERT with its latest values. A
    // Modified row set back to its originals stays Modified; updateShape() then finds nothing to
    // write.
    if (r.status == Unchanged) {
        for (int i = 0; i < r.values.size(); ++i) {
            if (!calculated_.value(i) && !sameValue(r.values[i], r.original[i])) {
                r.status = Modified;
                break;
            }
        }
    }
    state_ = Browse;
    editIsNewRow_ = false;
    Q_EMIT rowChanged(cursor_);
    Q_EMIT stateChanged();
}

// An edited row gets its backup back. A row being inserted is taken out again, and later indexes
// in the view move down by one.
void Dataset::cancel() {
    if (state_ == Edit) {
        currentRow() = editBackup_;
        state_ = Browse;
        Q_EMIT rowChanged(cursor_);
        Q_EMIT stateChanged();
    } else if (state_ == Insert) {
        state_ = Browse;
        const int pos = cursor_;
        const int raw = view_[pos];
        Q_EMIT aboutToRemoveRow(pos);
        rows_.remove(raw);
        view_.remove(pos);
        for (int& v : view_)
            if (v > raw)
                --v;
        // The cursor stays at its position and so lands on the row that followed, on the last row
        // when there was none, or at -1 when the view is empty.
        cursor_ = std::min(pos, int(view_.size()) - 1);
        assertView(view_, rows_, cursor_, fieldNames_.size());
        eof_ = bof_ = view_.isEmpty();
        Q_EMIT rowRemoved(pos);
        Q_EMIT currentChanged(cursor_);
        Q_EMIT stateChanged();
    }
}

// A row still in Insert state is just cancelled. An edit in progress is undone first, so
// beforeDelete and deleted_ see the row as last posted.
void Dataset::remove() {
    checkCurrent();
    if (state_ == Insert) {
        cancel();
        return;
    }
    if (state_ == Edit)
        cancel();
    if (beforeDelete && !beforeDelete(*this))
        return;
    const int pos = cursor_;
    const int raw = view_[pos];
    Q_EMIT aboutToRemoveRow(pos);
    // A row that was never written has nothing to delete in the table; the others wait in deleted_
    // for the next save.
    if (rows_[raw].status != Inserted)
        deleted_.push_back(rows_[raw]);
    rows_.remove(raw);
    view_.remove(pos);
    // Emptying a table from its last row stays linear: nothing stands after the last row.
    if (raw < rows_.size())
        for (int& v : view_)
            if (v > raw)
                --v;
    cursor_ = std::min(pos, int(view_.size()) - 1);
    assertView(view_, rows_, cursor_, fieldNames_.size());
    eof_ = bof_ = view_.isEmpty();
    Q_EMIT rowRemoved(pos);
    Q_EMIT currentChanged(cursor_);
}

bool Dataset::hasPendingChanges() const {
    return pendingCount() > 0;
}

// Counts deleted rows, rows with a status, and the current row when its unposted edit differs from
// the originals, so unsaved typing is reported before post().
int Dataset::pendingCount() const {
    int n = int(deleted_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (r.status != Unchanged) {
            ++n;
        } else if (state_ == Edit && cursor_ >= 0 && view_.value(cursor_) == i) {
            for (int c = 0; c < r.values.size(); ++c)
                if (!calculated_.value(c) && !sameValue(r.values[c], r.original[c])) {
                    ++n;
                    break;
                }
        }
    }
    return n;
}

// Works out which fields can be written: baseColumns_ holds the names found in the table and
// baseIndex_, in step with it, their column numbers. Calculated fields and those the table lacks,
// such as joined ones, take no part in writes. The table name is checked because it goes into the
// SQL as text.
void Dataset::resolveKeys() {
    const QString table = updateTable();
    if (!isPlainIdentifier(table))
        throw DbError(QStringLiteral("数据集没有可更新的表"));
    baseColumns_.clear();
    baseIndex_.clear();
    const Connection::TableInfo info = conn_->tableInfo(table);
    const QStringList& cols = info.columns;
    for (int i = 0; i < fieldNames_.size(); ++i) {
        if (calculated_.value(i))
            continue;
        for (const QString& c : cols)
            if (c.compare(fieldNames_.at(i), Qt::CaseInsensitive) == 0) {
                baseColumns_ << fieldNames_.at(i);
                baseIndex_ << i;
                break;
            }
    }
    columnTypes_ = info.types;
    // Key fields set on the dataset win over the table's primary key.
    resolvedKeys_ = keyFields_;
    if (resolvedKeys_.isEmpty())
        resolvedKeys_ = info.primaryKey;
}

namespace {

// How a column of a row takes part in a write: its original value compared ('v'), tested for
// null ('n'), null or empty ('e'), or left out ('s', blobs); a new value set ('1') or not ('0').
char matchOf(const QVariant& original) {
    // Tested before the null checks, so an empty blob column is left out of the comparison as
    // well.
    if (original.typeId() == QMetaType::QByteArray)
        return 's';
    // A null QString is stored as NULL by one driver and as '' by the other: it matches either
    // ('e'); Qt 6 does not call it null.
    if (original.typeId() == QMetaType::QString && original.toString().isNull())
        return 'e';
    return original.isNull() || !original.isValid() ? 'n' : 'v';
}

// Rows written by one multi-row statement: bounded in rows and bound values.
int rowsPerStatement(int valuesPerRow) {
    constexpr int kMaxRows = 500;
    constexpr int kMaxValues = 16000;
    // With 40 values a row, 16000 / 40 gives 400 rows; with 10 the limit of 500 applies instead of
    // 1600. A row wider than 16000 values still goes out alone.
    return std::clamp(kMaxValues / std::max(valuesPerRow, 1), 1, kMaxRows);
}

} // namespace

QString Dataset::boundValue(int column) const {
    // The server infers no type for a value in a VALUES list: the first row names them.
    const QString type = columnTypes_.value(baseColumns_.at(column).toLower());
    return type.isEmpty() ? QStringLiteral("?") : QStringLiteral("CAST(? AS %1)").arg(type);
}

// Finds the row by its original values, so a row somebody changed since it was read matches
// nothing. An original of 7 and a null number give "a=? AND b IS NULL". Exactly one row must go: 0
// means it changed or vanished, more than one that the values do not single it out.
void Dataset::deleteRow(const Row& row) {
    QStringList whereParts;
    QVariantList binds;
    for (int k = 0; k < baseColumns_.size(); ++k) {
        const QVariant& orig = row.original[baseIndex_[k]];
        const char m = matchOf(orig);
        if (m == 'v') {
            whereParts << baseColumns_[k] + QStringLiteral("=?");
            binds << orig;
        } else if (m == 'n') {
            whereParts << baseColumns_[k] + QStringLiteral(" IS NULL");
        } else if (m == 'e') {
            whereParts << QStringLiteral("(%1 IS NULL OR %1='')").arg(baseColumns_[k]);
        }
    }
    if (whereParts.isEmpty())
        throw DbError(QStringLiteral("无法定位要删除的记录"));
    const int n = conn_->write(QStringLiteral("DELETE FROM %1 WHERE %2")
                                   .arg(updateTable(), whereParts.join(QStringLiteral(" AND "))),
                               binds);
    if (n != 1)
        throw DbError(QStringLiteral("记录已被其他用户修改或删除，不能删除"));
}

// Describes an update as text, so rows needing the same statement can be recognised. The first
// half flags the columns to set, the second tells how each is compared. For columns id, name, qty
// with only qty changed it is "001vvv", or "001vss" when read under lock with key id. An empty
// result means nothing differs.
QByteArray Dataset::updateShape(const Row& row) const {
    QByteArray shape(2 * baseColumns_.size(), '0');
    bool any = false;
    const bool byKey = readUnderLock_ && !resolvedKeys_.isEmpty();
    for (int k = 0; k < baseColumns_.size(); ++k) {
        const int c = baseIndex_[k];
        if (!sameValue(row.values[c], row.original[c])) {
            shape[k] = '1';
            any = true;
        }
        const bool compared =
            !byKey || resolvedKeys_.contains(baseColumns_[k], Qt::CaseInsensitive);
        shape[baseColumns_.size() + k] = compared ? matchOf(row.original[c]) : 's';
    }
    return any ? shape : QByteArray();
}

// Writes all rows of one shape with one statement. Two rows of shape "001vss" list n2 and o0 and
// bind qty, id, qty, id. Just the first tuple carries the casts.
void Dataset::updateRows(const QByteArray& shape, const QVector<const Row*>& rows) {
    // WITH v(n.., o..) AS (VALUES (..), ..) UPDATE T SET c=v.nK FROM v WHERE T.c=v.oK ...
    const QString table = updateTable();
    const int width = int(baseColumns_.size());
    QStringList names, first, sets, where;
    for (int k = 0; k < width; ++k)
        if (shape[k] == '1') {
            names << QStringLiteral("n%1").arg(k);
            first << boundValue(k);
            sets << baseColumns_[k] + QStringLiteral("=v.n%1").arg(k);
        }
    for (int k = 0; k < width; ++k) {
        const char m = shape[width + k];
        if (m == 'v') {
            names << QStringLiteral("o%1").arg(k);
            first << boundValue(k);
            where << QStringLiteral("%1.%2=v.o%3").arg(table, baseColumns_[k]).arg(k);
        } else if (m == 'n') {
            where << QStringLiteral("%1.%2 IS NULL").arg(table, baseColumns_[k]);
        } else if (m == 'e') {
            where << QStringLiteral("(%1.%2 IS NULL OR %1.%2='')").arg(table, baseColumns_[k]);
        }
    }
    // Without a condition the statement would change every row of the table, so it is refused.
    if (where.isEmpty())
        throw DbError(QStringLiteral("无法定位要修改的记录"));
    const QString tuple = QLatin1Char('(') +
                          QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');
    QString values = QLatin1Char('(') + first.join(QLatin1Char(',')) + QLatin1Char(')');
    for (int i = 1; i < rows.size(); ++i)
        values += QLatin1Char(',') + tuple;
    const QString sql = QStringLiteral("WITH v(%1) AS (VALUES %2) UPDATE %3 SET %4 FROM v WHERE %5")
                            .arg(names.join(QLatin1Char(',')), values, table,
                                 sets.join(QLatin1Char(',')), where.join(QStringLiteral(" AND ")));
    QVariantList binds;
    binds.reserve(rows.size() * names.size());
    // The order must match the names list: a row's new values first, then its compared originals.
    for (const Row* r : rows) {
        for (int k = 0; k < width; ++k)
            if (shape[k] == '1')
                binds << r->values[baseIndex_[k]];
        for (int k = 0; k < width; ++k)
            if (shape[width + k] == 'v')
                binds << r->original[baseIndex_[k]];
    }
    // Each row of v matches its row of the table only while nobody changed that row.
    if (conn_->write(sql, binds) != rows.size())
        throw DbError(QStringLiteral("记录已被其他用户修改，请刷新后再保存"));
}

// Flags the columns that have a value: null, "A", null gives "010". A null QString still counts as
// a value here, since a QVariant holding one is not null. A row with no value at all throws, as
// there would be no column to name.
QByteArray Dataset::insertShape(const Row& row) const {
    QByteArray shape(baseColumns_.size(), '0');
    bool any = false;
    for (int k = 0; k < baseColumns_.size(); ++k) {
        const QVariant& v = row.values[baseIndex_[k]];
        // A null is left to the column's default.
        if (!v.isNull() && v.isValid()) {
            shape[k] = '1';
            any = true;
        }
    }
    if (!any)
        throw DbError(QStringLiteral("新记录没有任何数据"));
    return shape;
}

// Values the database fills in, such as defaults, are not read back into the rows.
void Dataset::insertRows(const QByteArray& shape, const QVector<const Row*>& rows) {
    QStringList cols;
    for (int k = 0; k < shape.size(); ++k)
        if (shape[k] == '1')
            cols << baseColumns_[k];
    const QString tuple = QLatin1Char('(') +
                          QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');
    QStringList tuples(rows.size(), tuple);
    QVariantList binds;
    binds.reserve(rows.size() * cols.size());
    for (const Row* r : rows)
        for (int k = 0; k < shape.size(); ++k)
            if (shape[k] == '1')
                binds << r->values[baseIndex_[k]];
    conn_->write(
        QStringLiteral("INSERT INTO %1(%2) VALUES %3")
            .arg(updateTable(), cols.join(QLatin1Char(',')), tuples.join(QLatin1Char(','))),
        binds);
}

void Dataset::writePending() {
    // Deletes go first, so a key freed by a deleted row can be reused by a change or a new row in
    // the same save.
    for (const Row& r : std::as_const(deleted_))
        deleteRow(r);

    // Changes, then new rows (so a code that a change frees can be taken by a new row): runs of
    // rows of one shape go out together, each shape and size of run prepared once.
    const auto writeRuns = [this](RowStatus status, auto shapeOf, auto write) {
        QByteArray shape;
        // Holds pointers into rows_, so nothing may add or remove rows while the runs are written.
        QVector<const Row*> run;
        int limit = 1;
        for (const Row& r : std::as_const(rows_)) {
            if (r.status != status)
                continue;
            const QByteArray s = (this->*shapeOf)(r);
            if (s.isEmpty())
                continue;
            // A run ends when the shape changes or the limit is reached. 1200 equal new rows of 10
            // values go out as 500, 500 and 200. Rows of shapes A, A, B, A need three statements,
            // because rows are not reordered to join them.
            if (s != shape || run.size() >= limit) {
                if (!run.isEmpty())
                    (this->*write)(shape, run);
                run.clear();
                shape = s;
                // Counts the values bound per row: a '1' binds a new value and a 'v' an original.
                limit = rowsPerStatement(int(s.count('1') + s.count('v')));
            }
            run << &r;
        }
        if (!run.isEmpty())
            (this->*write)(shape, run);
    };
    writeRuns(Modified, &Dataset::updateShape, &Dataset::updateRows);
    writeRuns(Inserted, &Dataset::insertShape, &Dataset::insertRows);
}

// Posts the open edit, writes all pending changes inside a transaction, then marks the rows as
// unchanged. An exception on the way leaves statuses and deleted_ as they were, so the changes are
// still pending.
void Dataset::applyUpdates() {
    checkActive();
    if (state_ == Edit || state_ == Insert)
        post();
    if (!conn_)
        throw DbError(QStringLiteral("数据集没有连接"));
    const bool pending = hasPendingChanges();
    TransactionScope scope(*conn_);
    if (pending) {
        resolveKeys();
        writePending();
    }
    // Inside a caller's transaction the rows are written but not yet kept: when that transaction
    // rolls back, they become pending again as they were before its first write, so a failed
    // step loses nothing and a second save writes them again.
    if (conn_->transactionDepth() > 1 && !rollbackSnapshot_) {
        // Copied while the statuses still show what was pending. A second save in the same outer
        // transaction keeps this first copy, since a rollback undoes both saves.
        rollbackSnapshot_ = std::make_unique<Snapshot>(Snapshot{rows_, deleted_});
        QPointer<Dataset> self(this);
        conn_->atTransactionEnd([self](bool committed) {
            // open() and close() drop the snapshot, so rows read since then are not overwritten by
            // older ones.
            if (!self || !self->rollbackSnapshot_)
                return;
            if (!committed) {
                Dataset* ds = self.data();
                ds->resetRows([ds] {
                    ds->rows_ = ds->rollbackSnapshot_->rows;
                    ds->deleted_ = ds->rollbackSnapshot_->deleted;
                    ds->rollbackSnapshot_.reset();
                    ds->buildView();
                });
            } else {
                self->rollbackSnapshot_.reset();
            }
        });
    }
    scope.commit();
    // Must come after the commit: clearing earlier would lose the changes if the commit threw.
    deleted_.clear();
    for (Row& r : rows_) {
        r.original = r.values;
        r.status = Unchanged;
    }
}

void Dataset::cancelUpdates() {
    if (state_ == Edit || state_ == Insert)
        cancel();
    resetRows([this] { restoreAsRead(); });
}

// Drops inserted rows, puts the originals back into changed ones and brings deleted ones back.
// Deleted rows are appended at the end, so sorting by id, which grows with each row added,
// restores the order in which the rows came in.
void Dataset::restoreAsRead() {
    QVector<Row> kept;
    for (Row& r : rows_) {
        if (r.status == Inserted)
            continue;
        r.values = r.original;
        r.status = Unchanged;
        kept << r;
    }
    for (Row& r : deleted_) {
        r.values = r.original;
        r.status = Unchanged;
        kept << r;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Row& a, const Row& b) { return a.id < b.id; });
    rows_ = kept;
    deleted_.clear();
    buildView();
}

// Takes the rows as saved without writing anything: the present values become the originals and
// pending deletes are forgotten.
void Dataset::acceptChanges() {
    if (state_ == Edit || state_ == Insert)
        post();
    deleted_.clear();
    for (Row& r : rows_) {
        r.original = r.values;
        r.status = Unchanged;
    }
}

// Treats a column of the statement like an added field: it is neither written nor compared. An
// unknown name is ignored. openRows() clears the mark, so it has to be set again after each open.
void Dataset::setDisplayOnly(const QString& field) {
    const int c = fieldIndex(field);
    if (c >= 0)
        calculated_[c] = true;
}

void Dataset::setFilter(const QString& filter) {
    if (!isOpen()) {
        // Kept for the next open, where its fields are looked up; the text is checked now.
        if (!filter.trimmed().isEmpty())
            DatasetFilter::parse(filter, [](const QString&) { return 0; });
        filterExpr_.reset();
        filterText_ = filter;
        return;
    }
    if (state_ == Edit || state_ == Insert)
        post();
    // Parsed before anything is replaced, so a bad filter throws and the earlier one stays in
    // force.
    filterExpr_ = parseFilter(filter);
    filterText_ = filter;
    rebuildView();
    first();
}

// Works in addition to the filter text and stays set across opens; an empty function removes it.
void Dataset::setFilterFunction(std::function<bool(const Dataset&, int)> fn) {
    filterFn_ = std::move(fn);
    if (isOpen()) {
        rebuildView();
        first();
    }
}

void Dataset::clearFilter() {
    filterExpr_.reset();
    filterText_.clear();
    filterFn_ = nullptr;
    if (isOpen()) {
        rebuildView();
        first();
    }
}

// The text is kept for later opens, and its fields are checked when the view is built, so a closed
// dataset accepts an unknown one here. The current row stays current at its new position.
void Dataset::setSort(const QString& sort) {
    sortText_ = sort.trimmed();
    if (isOpen())
        rebuildView();
}

// Searches the visible rows from the top and moves to the first match; without one the cursor
// stays. Fields are separated by semicolons and paired with values by position, and a field
// without a value looks for null.
bool Dataset::locate(const QString& fields, const QVariantList& values, int options) {
    checkActive();
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVector<int> cols;
    for (const QString& n : names) {
        const int c = fieldIndex(n.trimmed());
        if (c < 0)
            throw DbError(QStringLiteral("字段[%1]不存在").arg(n));
        cols << c;
    }
    const Qt::CaseSensitivity cs =
        (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < view_.size(); ++i) {
        const Row& r = rows_[view_[i]];
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k) {
            const QVariant& v = r.values[cols[k]];
            const QVariant want = values.value(k);
            // Null matches null alone, also with PartialKey.
            if (v.isNull() || want.isNull()) {
                all = v.isNull() && want.isNull();
                continue;
            }
            const QString a = v.toString();
            const QString b = want.toString();
            // PartialKey compares text, so "AB" finds "AB12". Otherwise equal values match
            // whatever their type, but with CaseInsensitive the text alone decides: a stored 5 is
            // then not found by "5.0".
            if (options & PartialKey)
                all = a.startsWith(b, cs);
            else if (DatasetFilter::compareValues(v, want) == 0 && cs == Qt::CaseSensitive)
                all = true;
            else
                all = a.compare(b, cs) == 0;
        }
        if (all) {
            setCursor(i);
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

// Reads by index into rows_ without the view or the cursor, as a filter function needs while the
// view is being built.
QVariant Dataset::rawValue(int rawRow, int column) const {
    return rows_.value(rawRow).values.value(column);
}

// The row's id, which survives sorting and filtering, unlike its position; 0 stands for no current
// row.
int Dataset::bookmark() const {
    if (cursor_ < 0 || cursor_ >= view_.size())
        return 0;
    return rows_[view_[cursor_]].id;
}

// Looks among visible rows only, so a row hidden by the filter is not found and the cursor stays.
bool Dataset::gotoBookmark(int bookmark) {
    for (int i = 0; i < view_.size(); ++i)
        if (rows_[view_[i]].id == bookmark) {
            setCursor(i);
            eof_ = bof_ = false;
            return true;
        }
    return false;
}

// The earlier filter is saved before the new one is set. If the new one is refused, the exception
// leaves the constructor and the dataset still has its earlier filter.
FilterScope::FilterScope(Dataset& dataSet, const QString& filter)
    : dataSet_(&dataSet), previous_(dataSet.filter()) {
    dataSet.setFilter(filter);
}

FilterScope::~FilterScope() {
    restore();
}

// Puts the filter text back; on an open dataset this moves to the first row, not to the row
// current before the scope. Errors of the dataset are caught because the destructor calls this,
// possibly while an exception unwinds.
void FilterScope::restore() noexcept {
    if (!dataSet_)
        return;
    Dataset* ds = dataSet_;
    // Cleared first, so the destructor does nothing after an explicit restore().
    dataSet_ = nullptr;
    try {
        ds->setFilter(previous_);
    } catch (const DbError&) {
        // The earlier filter no longer fits the dataset's fields: better none than a stale one.
        try {
            ds->setFilter(QString());
        } catch (const DbError&) {
        }
    }
}
