/*
 * Presents the rows of a Dataset to Qt views and passes edits back to it; cell values are read
 * from the dataset at every call and not kept here. The model's own state is the list of shown
 * fields, settings per field keyed by lower-cased name, and resetting_. The dataset's before and
 * after signals are turned into the begin and end calls Qt requires, and resetting_ keeps those
 * pairs balanced and silences row signals inside a reset. A view's column number becomes a field
 * name first and then the dataset's own column.
 */
#include "platform/db/DatasetModel.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent) {
    setDataset(dataset);
}

void DatasetModel::setDataset(Dataset* dataset) {
    // A reset under way has already called beginResetModel; a second call would leave one begin
    // without its end.
    if (!resetting_)
        beginResetModel();
    // The pointer turns null by itself when the old dataset is destroyed. A living one must be
    // disconnected, or its signals would still drive this model.
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    resetting_ = false;
    if (dataset_) {
        connect(dataset_, &Dataset::aboutToReset, this, &DatasetModel::beginReset);
        connect(dataset_, &Dataset::modelReset, this, &DatasetModel::endReset);
        // A reset covers whatever single rows do meanwhile (a walk with controls disabled).
        connect(dataset_, &Dataset::aboutToInsertRow, this, [this](int row) {
            if (!resetting_)
                beginInsertRows({}, row, row);
        });
        connect(dataset_, &Dataset::rowInserted, this, [this](int) {
            if (!resetting_)
                endInsertRows();
        });
        connect(dataset_, &Dataset::aboutToRemoveRow, this, [this](int row) {
            if (!resetting_)
                beginRemoveRows({}, row, row);
        });
        connect(dataset_, &Dataset::rowRemoved, this, [this](int) {
            if (!resetting_)
                endRemoveRows();
        });
        connect(dataset_, &Dataset::rowChanged, this, [this](int row) {
            // The signal names only the row, so all of its cells are announced as changed.
            if (row >= 0 && !resetting_)
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        // Taken over in the middle of a reset: it ends with the dataset's.
        resetting_ = dataset_->isResetting();
    }
    // With a dataset that is itself mid-reset the model stays in reset until modelReset reaches
    // endReset.
    if (!resetting_)
        endResetModel();
}

void DatasetModel::beginReset() {
    if (resetting_)
        return;
    resetting_ = true;
    beginResetModel();
}

void DatasetModel::endReset() {
    // Views never see the end of a reset without its beginning.
    if (!resetting_)
        beginResetModel();
    resetting_ = false;
    endResetModel();
}

void DatasetModel::setColumns(const QStringList& fields) {
    if (resetting_) {
        columns_ = fields; // the dataset's reset under way tells the views
        return;
    }
    beginResetModel();
    columns_ = fields;
    endResetModel();
}

QStringList DatasetModel::columns() const {
    if (!columns_.isEmpty() || !dataset_)
        return columns_;
    return dataset_->fieldNames();
}

void DatasetModel::setCaption(const QString& field, const QString& caption) {
    captions_.insert(field.toLower(), caption);
}

void DatasetModel::setReadOnly(const QString& field, bool readOnly) {
    readOnlyFields_.insert(field.toLower(), readOnly);
}

void DatasetModel::setCheckField(const QString& field, bool check) {
    checkFields_.insert(field.toLower(), check);
}

QString DatasetModel::fieldAt(int column) const {
    return columns().value(column);
}

// Returns -1 without a dataset, which data and setData take as no such column. A column out of
// range yields an empty field name, not a crash.
int DatasetModel::datasetColumn(int column) const {
    if (!dataset_)
        return -1;
    return dataset_->fieldIndex(fieldAt(column));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    if (parent.isValid() || !dataset_ || !dataset_->isOpen())
        return 0;
    return dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return int(columns().size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !dataset_)
        return {};
    const int c = datasetColumn(index.column());
    if (c < 0)
        return {};
    const QVariant v = dataset_->valueAt(index.row(), c);
    const bool check = checkFields_.value(fieldAt(index.column()).toLower());
    if (check) {
        if (role == Qt::CheckStateRole)
            return v.toString() == QLatin1String("T") ? Qt::Checked : Qt::Unchecked;
        // No text for a check column, so the letter is not drawn beside its box.
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !dataset_)
        return false;
    const int c = datasetColumn(index.column());
    if (c < 0)
        return false;
    const bool check = checkFields_.value(fieldAt(index.column()).toLower());
    QVariant v = value;
    // Unticking stores "F", not null. An edit-role value for a check field passes through
    // unchanged.
    if (check && role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
    else if (role != Qt::EditRole)
        return false;
    // No dataChanged is emitted here; views hear of a change through the dataset's rowChanged.
    dataset_->setValueAt(index.row(), c, v);
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    const QString f = fieldAt(section);
    return captions_.value(f.toLower(), f);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const QString field = fieldAt(index.column()).toLower();
    // Read-only is tested before the check setting: the box is still drawn from data but cannot be
    // ticked.
    if (readOnly_ || readOnlyFields_.value(field))
        return f;
    if (checkFields_.value(field))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}
