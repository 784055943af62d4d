#pragma once

#include <QObject>
#include <QPushButton>

class DBGrid;
class Dataset;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QWidget;

// The controls every query window builds the same way: its tool buttons, date boxes, the
// "..." pick buttons and the read-only name boxes beside a code.
namespace QueryControls {

QDateEdit* DateBox(QWidget* parent, const char* name);
QComboBox* ComboBox(QWidget* parent, const char* name);
QPushButton* PickButton(QWidget* parent, const char* name);
QLineEdit* NameBox(QWidget* parent, const char* name, int minimumWidth = 160);

// A tool button without the dialog's default-button behaviour, added to row.
QPushButton* ToolButton(QWidget* parent, QBoxLayout* row, const char* name, const char* caption);

template <class Form>
QPushButton* AddTool(Form* form, QBoxLayout* row, const char* name, const char* caption,
                     void (Form::*handler)()) {
    QPushButton* b = ToolButton(form, row, name, caption);
    QObject::connect(b, &QPushButton::clicked, form, handler);
    return b;
}

// DateTimePicker1 "至" DateTimePicker2 and the period box ComboBox_sd, added to row.
struct DateRange {
    QDateEdit* from;
    QDateEdit* to;
    QComboBox* period;
};
DateRange AddDateRange(QWidget* parent, QBoxLayout* row);

// The dataset's visible fields as read-only grid columns, 8 pixels a display character.
void AddVisibleColumns(DBGrid* grid, Dataset& data);

// The table exported under its title ("黑体" 18); a failure is shown, never thrown.
void ExportTable(Dataset& data, const QString& title);
void ExportTable(DBGrid* grid, const QString& title);

} // namespace QueryControls
