/*
 * Shows a list of tables as grid rows with a tick each, and builds the check boxes that tick a
 * whole class at once. The list given to setRows is kept beside the grid, and the row number links
 * the two, so grid and list must stay in the same order. Ticks live in the grid items until rows()
 * merges them into a copy of the list.
 */
#include "maintenance/ui/TableTickGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

TableTickGrid::TableTickGrid(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(3);
    setHorizontalHeaderLabels(
        {QStringLiteral("表名"), QStringLiteral("表说明"), QStringLiteral("选中")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops typing into cells; the tick still works because it depends on the item's
    // checkable flag, not on an edit trigger.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    setColumnWidth(0, 150);
    setColumnWidth(2, 48);
}

void TableTickGrid::setRows(const QList<ListedTable>& rows) {
    rows_ = rows;
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* name = new QTableWidgetItem(rows.at(r).TableName);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(r, 0, name);
        auto* caption = new QTableWidgetItem(rows.at(r).DisplayName);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(r, 1, caption);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(rows.at(r).IsExecute ? Qt::Checked : Qt::Unchecked);
        setItem(r, 2, tick);
    }
}

QList<ListedTable> TableTickGrid::rows() const {
    // The stored list keeps the ticks it was loaded with; only the returned copy carries the
    // current ones.
    QList<ListedTable> out = rows_;
    for (int r = 0; r < out.size(); ++r)
        out[r].IsExecute = isTicked(r);
    return out;
}

// Rows of other classes keep their ticks, including those set by hand.
void TableTickGrid::tickClass(const QString& isType, bool ticked) {
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_.at(r).IsType == isType)
            setTicked(r, ticked);
}

bool TableTickGrid::isTicked(int row) const {
    const QTableWidgetItem* tick = item(row, 2);
    // A row without a tick item counts as not ticked.
    return tick && tick->checkState() == Qt::Checked;
}

void TableTickGrid::setTicked(int row, bool ticked) {
    if (QTableWidgetItem* tick = item(row, 2))
        tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QList<QCheckBox*> AddClassBoxes(QGroupBox* group,
                                std::initializer_list<std::pair<const char*, const char*>> classes,
                                const std::function<void(QCheckBox*)>& onClick) {
    auto* boxes = new QVBoxLayout(group);
    QList<QCheckBox*> out;
    for (const auto& [caption, isType] : classes) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), group);
        // The size is taken before the box is appended, so the first box gets 0 + 1 and is named
        // CheckBox1.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(out.size() + 1));
        box->setProperty("IsType", QString::fromUtf8(isType));
        // The clicked signal ignores setChecked calls from code. The lambda holds its own copy of
        // onClick, so the handler outlives this call.
        QObject::connect(box, &QCheckBox::clicked, group, [onClick, box] { onClick(box); });
        boxes->addWidget(box);
        out << box;
    }
    boxes->addStretch(1);
    return out;
}
