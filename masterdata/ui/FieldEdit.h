#pragma once

#include <QLineEdit>
#include <QPointer>

class Dataset;

// A text box bound to one field of a dataset's current row: it shows the field as the row
// changes and hands what the user typed to the field's typed-text rule when editing ends.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    FieldEdit(QWidget* parent, Dataset& rows, const QString& field);

    const QString& fieldName() const { return field_; }
    // Shows the current row's value again.
    void refresh();
    // Hands the typed text to the field (done when editing ends).
    void commit();

private:
    Dataset& rows_;
    QString field_;
    bool showing_ = false;
};
