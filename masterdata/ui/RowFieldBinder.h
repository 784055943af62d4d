#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Dataset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Edit controls beside a grid that show and change fields of the dataset's current row (the
// detail pages of a list window). A change goes into the row at once and stays pending with
// the rest of the batch.
class RowFieldBinder : public QObject {
    Q_OBJECT
public:
    explicit RowFieldBinder(Dataset& rows, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& field);
    void bind(QPlainTextEdit* edit, const QString& field);
    void bind(QCheckBox* box, const QString& field); // "T"/"F"
    // The item data of the combo box is the stored value; an unknown value shows as text.
    void bind(QComboBox* combo, const QString& field);

    // Shows the current row again (after a new listing); controls are disabled without a row.
    void refresh();

private:
    struct Binding {
        QWidget* widget;
        QString field;
        std::function<void()> show;
    };
    void write(const QString& field, const QString& text);
    bool hasRow() const;

    Dataset& rows_;
    QList<Binding> bindings_;
    bool showing_ = false;
};
