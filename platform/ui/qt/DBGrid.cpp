#include "platform/ui/qt/DBGrid.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/DatasetModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

double sumOf(const Dataset& ds, const QString& field) {
    const int c = ds.fieldIndex(field);
    double sum = 0;
    if (c < 0 || !ds.isOpen())
        return 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        sum += ds.valueAt(r, c).toDouble();
    return sum;
}

} // namespace

// Look-up columns edit through a list of their texts; other columns as usual.
class DBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int c = index.column();
        if (c < 0 || c >= grid_->columnCount() || grid_->column(c).lookup.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        for (const auto& item : grid_->column(c).lookup)
            combo->addItem(item.second, item.first);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QVariant v = index.data(Qt::EditRole);
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toString() == v.toString())
                    combo->setCurrentIndex(i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QVariant v = combo->currentData();
            model->setData(index, v.toString().isEmpty() ? QVariant() : v, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DBGrid* grid_;
};

// The dataset model with the grid's column look: formats, look-up texts, title colours, and
// typed text routed through the field's handler.
class DBGrid::Model : public DatasetModel {
public:
    explicit Model(DBGrid* grid) : DatasetModel(nullptr, grid), grid_(grid) {}

    const DBGridColumn* col(int c) const {
        return c >= 0 && c < grid_->columnCount() ? &grid_->column(c) : nullptr;
    }

    QString text(int row, int c) const {
        const DBGridColumn* column = col(c);
        Dataset* ds = dataset();
        if (!column || !ds)
            return {};
        const int f = ds->fieldIndex(column->fieldName);
        if (f < 0)
            return {};
        const QVariant v = ds->valueAt(row, f);
        for (const auto& item : column->lookup)
            if (item.first.toString() == v.toString())
                return item.second;
        if (!column->displayFormat.isEmpty())
            return DatasetFields::formatValue(v, column->displayFormat);
        return DatasetFields::of(*ds).displayText(column->fieldName, v);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const DBGridColumn* column = col(index.column());
        if (column && !column->checkBox && role == Qt::DisplayRole)
            return text(index.row(), index.column());
        if (column && role == Qt::TextAlignmentRole && dataset()) {
            const FieldKind k = DatasetFields::of(*dataset()).kindOf(column->fieldName);
            if (DatasetFields::isNumeric(k) || k == FieldKind::Integer)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return DatasetModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        const DBGridColumn* column = col(index.column());
        Dataset* ds = dataset();
        if (column && ds && role == Qt::EditRole && !column->checkBox) {
            const FieldDef* def = DatasetFields::of(*ds).field(column->fieldName);
            if (def && def->onSetText) {
                ds->setRecNo(index.row() + 1);
                DatasetFields::of(*ds).setText(column->fieldName, value.toString());
                return true;
            }
        }
        return DatasetModel::setData(index, value, role);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        const DBGridColumn* column = o == Qt::Horizontal ? col(section) : nullptr;
        if (!column)
            return DatasetModel::headerData(section, o, role);
        switch (role) {
        case Qt::DisplayRole: {
            QString t = column->title.isEmpty() ? column->fieldName : column->title;
            return t.replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        case Qt::ForegroundRole:
            return column->titleColor;
        case Qt::TextAlignmentRole:
            return int(column->titleAlignment);
        default:
            return {};
        }
    }

private:
    DBGrid* grid_;
};

// The footer strip under the rows, one cell per visible column.
class DBGrid::Footer : public QWidget {
public:
    explicit Footer(DBGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), grid_->footerColor_.isValid() ? grid_->footerColor_
                                                         : palette().color(QPalette::Button));
        const int x0 = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (grid_->isColumnHidden(c))
                continue;
            const DBGridColumn& col = grid_->column(c);
            const QRect r(x0 + grid_->columnViewportPosition(c) + 2, 0, grid_->columnWidth(c) - 4,
                          height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.right() + 2, 0, r.right() + 2, height());
            QFont f(col.footerFont);
            f.setPointSize(col.footerFontSize);
            p.setFont(f);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r,
                       Qt::AlignVCenter | (col.footer == DBGridColumn::Footer::Sum ? Qt::AlignRight
                                                                                   : Qt::AlignLeft),
                       grid_->footerValue(c));
        }
    }

private:
    DBGrid* grid_;
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
    model_ = new Model(this);
    setModel(model_);
    setItemDelegate(new Delegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    footerBar_ = new Footer(this);
    footerBar_->hide();
    connect(model_, &QAbstractItemModel::modelReset, footerBar_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::dataChanged, footerBar_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::rowsInserted, footerBar_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::rowsRemoved, footerBar_, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (logical >= 0 && logical < columnCount())
                    columns_[logical].width = size;
                if (frozenView_)
                    frozenView_->setColumnWidth(logical, size);
                footerBar_->update();
                updateFrozenView();
            });
    // The grid's current row is the dataset's current record, whichever of the two moves.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                Dataset* ds = dataset();
                if (following_ || !now.isValid() || !ds || !ds->isOpen() ||
                    now.row() + 1 == ds->recNo())
                    return;
                ds->setRecNo(now.row() + 1);
            });
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataset(Dataset* dataSet) {
    disconnect(cursorLink_);
    model_->setDataset(dataSet);
    if (dataSet)
        cursorLink_ = connect(dataSet, &Dataset::currentChanged, this, &DBGrid::followCursor);
    if (columns_.isEmpty() && dataSet && dataSet->isOpen())
        addColumnsFromDataset();
    applyColumns();
}

void DBGrid::followCursor() {
    Dataset* ds = dataset();
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return;
    const int row = ds->recNo() - 1;
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= model_->rowCount() || (current.isValid() && current.row() == row))
        return;
    following_ = true;
    setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
    following_ = false;
}

Dataset* DBGrid::dataset() const {
    return model_->dataset();
}

DatasetModel* DBGrid::datasetModel() const {
    return model_;
}

int DBGrid::addColumn(const QString& fieldName, const QString& title, int width) {
    DBGridColumn c;
    c.fieldName = fieldName;
    c.title = title;
    c.width = width;
    columns_.push_back(c);
    if (!updating_)
        applyColumns();
    return int(columns_.size()) - 1;
}

int DBGrid::addColumn(const QString& fieldName, const QString& title, int width, bool editable) {
    beginUpdate();
    const int i = addColumn(fieldName, title, width);
    columns_[i].readOnly = !editable;
    if (editable)
        columns_[i].titleColor = Qt::blue;
    endUpdate();
    return i;
}

void DBGrid::addColumnsFromDataset() {
    Dataset* ds = dataset();
    if (!ds)
        return;
    beginUpdate();
    DatasetFields& fields = DatasetFields::of(*ds);
    for (const QString& name : fields.names())
        addColumn(name, fields.caption(name));
    endUpdate();
}

void DBGrid::clearColumns() {
    columns_.clear();
    if (!updating_)
        applyColumns();
}

int DBGrid::indexOfField(const QString& fieldName) const {
    for (int i = 0; i < columnCount(); ++i)
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DBGrid::beginUpdate() {
    ++updating_;
}

void DBGrid::endUpdate() {
    if (updating_ > 0 && --updating_ == 0)
        applyColumns();
}

void DBGrid::applyColumns() {
    QStringList fields;
    for (const DBGridColumn& c : columns_)
        fields << c.fieldName;
    model_->setColumns(fields);
    for (const DBGridColumn& c : columns_) {
        model_->setReadOnly(c.fieldName, c.readOnly);
        model_->setCheckField(c.fieldName, c.checkBox);
    }
    const QSignalBlocker quiet(horizontalHeader());
    int marked = -1;
    for (int i = 0; i < columnCount(); ++i) {
        setColumnHidden(i, !columns_[i].visible);
        setColumnWidth(i, columns_[i].width);
        if (marked < 0 && columns_[i].sortMarker != DBGridColumn::SortMarker::None)
            marked = i;
    }
    horizontalHeader()->setSortIndicatorShown(marked >= 0);
    if (marked >= 0)
        horizontalHeader()->setSortIndicator(marked, columns_[marked].sortMarker ==
                                                             DBGridColumn::SortMarker::Up
                                                         ? Qt::AscendingOrder
                                                         : Qt::DescendingOrder);
    updateFrozenView();
    footerBar_->update();
}

void DBGrid::setFrozenColumns(int count) {
    frozen_ = qMax(0, count);
    updateFrozenView();
}

void DBGrid::updateFrozenView() {
    if (frozen_ <= 0 || frozen_ >= columnCount()) {
        if (frozenView_)
            frozenView_->hide();
        return;
    }
    if (!frozenView_) {
        // A second view over the same model covers the left columns and does not scroll
        // sideways; both share one selection and one vertical position.
        frozenView_ = new QTableView(this);
        frozenView_->setModel(model_);
        frozenView_->setSelectionModel(selectionModel());
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->verticalHeader()->hide();
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->verticalHeader()->setDefaultSectionSize(
            verticalHeader()->defaultSectionSize());
        frozenView_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        viewport()->stackUnder(frozenView_);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged,
                frozenView_->verticalScrollBar(), &QAbstractSlider::setValue);
    }
    for (int c = 0; c < columnCount(); ++c) {
        frozenView_->setColumnHidden(c, c >= frozen_ || !columns_[c].visible);
        frozenView_->setColumnWidth(c, columnWidth(c));
    }
    frozenView_->show();
    layoutSides();
}

void DBGrid::setFooterRowCount(int rows) {
    footerRows_ = qMax(0, rows);
    layoutSides();
}

void DBGrid::setSumListActive(bool active) {
    sumList_ = active;
    layoutSides();
}

void DBGrid::setFooterColor(const QColor& color) {
    footerColor_ = color;
    footerBar_->update();
}

QString DBGrid::footerValue(int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    const DBGridColumn& c = columns_[column];
    switch (c.footer) {
    case DBGridColumn::Footer::Text:
        return c.footerText;
    case DBGridColumn::Footer::Sum: {
        Dataset* ds = dataset();
        if (!ds)
            return {};
        QString format = c.displayFormat;
        if (format.isEmpty())
            if (const FieldDef* d = DatasetFields::of(*ds).field(c.fieldName))
                format = d->displayFormat;
        return DatasetFields::formatValue(sumOf(*ds, c.fieldName),
                                          format.isEmpty() ? QStringLiteral("0.00") : format);
    }
    case DBGridColumn::Footer::None:
        break;
    }
    return {};
}

QString DBGrid::cellText(int row, int column) const {
    return model_->text(row, column);
}

void DBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutSides();
}

void DBGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (footerBar_)
        footerBar_->update();
}

void DBGrid::updateGeometries() {
    QTableView::updateGeometries();
    layoutSides();
}

void DBGrid::layoutSides() {
    if (!footerBar_)
        return; // still in the constructor
    const bool footer = footerRows_ > 0 && sumList_;
    const int h = footer ? verticalHeader()->defaultSectionSize() * footerRows_ : 0;
    // The headers keep their margins (left and top); the footer takes the bottom one.
    const QMargins margins = viewportMargins();
    if (margins.bottom() != h)
        setViewportMargins(margins.left(), margins.top(), margins.right(), h);
    const QRect vp = viewport()->geometry();
    footerBar_->setVisible(footer);
    if (footer)
        footerBar_->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
    // Laid out while the window is still hidden too: the frozen columns must cover their own
    // columns exactly once it shows, beside the row header the viewport margin leaves.
    if (frozenView_ && !frozenView_->isHidden()) {
        int w = 0;
        for (int c = 0; c < frozen_ && c < columnCount(); ++c)
            if (!isColumnHidden(c))
                w += columnWidth(c);
        frozenView_->setGeometry(frameWidth() + viewportMargins().left(), frameWidth(), w,
                                 vp.height() + horizontalHeader()->height());
    }
}
