#pragma once

#include <QDialog>
#include <QStringList>

class Dataset;
class DBGrid;

// A modal list to choose one row of rows the caller fetched: the chosen row is the dataset's
// current row when the window closes with OK ("确定(&O)", Enter or a double click).
class RowPickForm : public QDialog {
    Q_OBJECT
public:
    // columns: "FIELD=title" in the order shown.
    RowPickForm(QWidget* owner, const QString& caption, Dataset& rows, const QStringList& columns);

    DBGrid* DBGrid1 = nullptr;

    // Moves the dataset to the grid's row and accepts.
    void btOKClick();

private:
    Dataset& rows_;
};

// Runs the picker through Prompt; true when a row was chosen (it is current).
bool pickRow(QWidget* owner, const QString& caption, Dataset& rows, const QStringList& columns);
