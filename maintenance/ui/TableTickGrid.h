#pragma once

#include "maintenance/TableChoice.h"

#include <QTableWidget>
#include <utility>

class QCheckBox;
class QGroupBox;

// The table list of the clearing and import/export dialogs: "表名", "表说明" and the check box
// "选中"; rows cannot be added or removed, and only the tick can be changed.
class TableTickGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TableTickGrid(QWidget* parent = nullptr);

    void setRows(const QList<ListedTable>& rows);
    // The listed rows with their ticks as shown.
    QList<ListedTable> rows() const;
    // Ticks or clears every row of one class.
    void tickClass(const QString& isType, bool ticked);
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);

private:
    QList<ListedTable> rows_;
};

// The class check boxes of a group, CheckBox1, CheckBox2... in the order given (caption, class);
// each box's "IsType" property is its class and onClick runs when the user clicks it.
QList<QCheckBox*> AddClassBoxes(QGroupBox* group,
                                std::initializer_list<std::pair<const char*, const char*>> classes,
                                const std::function<void(QCheckBox*)>& onClick);
