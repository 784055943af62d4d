#pragma once

#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

// A table model over a Dataset for grids: one column per shown field, edits go through the
// dataset (and so stay pending until its batch update).
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset = nullptr, QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return dataset_; }

    // Which fields are shown, in order; empty shows all.
    void setColumns(const QStringList& fields);
    QStringList columns() const;
    void setCaption(const QString& field, const QString& caption);
    void setReadOnly(const QString& field, bool readOnly);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // "T"/"F" fields shown as check boxes.
    void setCheckField(const QString& field, bool check = true);
    QString fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int datasetColumn(int column) const;
    void beginReset();
    void endReset();

    QPointer<Dataset> dataset_;
    QStringList columns_;
    QHash<QString, QString> captions_;
    QHash<QString, bool> readOnlyFields_;
    QHash<QString, bool> checkFields_;
    bool readOnly_ = false;
    // Between the dataset's aboutToReset and modelReset.
    bool resetting_ = false;
};
