/*
 * Shows a dataset as a table and keeps the grid's current row and the dataset's current record in
 * step, in both directions. Painting asks Model for text, colour and alignment; typed text goes
 * from the Delegate's editor through commitData() to Model::setData(). The open editor is kept in
 * editor_ and editorIndex_, while syncing_, writing_, committing_ and changingCurrent_ stop a
 * change from echoing back while it is still being carried out. Column properties live in columns_
 * and take effect when applyColumns() runs. layoutSides() places the footer strip and the second
 * view that covers frozen columns.
 */
#include "platform/ui/qt/DBGrid.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/DatasetModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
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

// Look-up columns edit through a list of their texts, number columns through a line edit with
// the number as shown (so a typed key replaces it, and the field's checks get the typed text);
// other columns as usual.
class DBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int c = index.column();
        if (c >= 0 && c < grid_->columnCount() && !grid_->column(c).lookup.isEmpty()) {
            auto* combo = new QComboBox(parent);
            // The text is what the list shows; the stored key travels as item data, so
            // setEditorData() and setModelData() can work with the key alone.
            for (const auto& item : grid_->column(c).lookup)
                combo->addItem(item.second, item.first);
            return combo;
        }
        if (grid_->numberColumn(c)) {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Keys are compared as text, so a stored number 1 matches the look-up key "1".
            const QVariant v = index.data(Qt::EditRole);
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemData(i).toString() == v.toString())
                    combo->setCurrentIndex(i);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor);
            edit && grid_->numberColumn(index.column())) {
            edit->setText(grid_->cellText(index.row(), index.column()).trimmed());
            edit->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QVariant v = combo->currentData();
            // An entry with an empty key stands for no value and writes null, not an empty text.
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

    // Gives nullptr for a column the grid does not have; callers then return an empty text or fall
    // back to DatasetModel.
    const DBGridColumn* col(int c) const {
        return c >= 0 && c < grid_->columnCount() ? &grid_->column(c) : nullptr;
    }

    // The first source that applies wins: the look-up text, then the column's own format, then the
    // field's display text. A key missing from the look-up list falls through to the formats, so
    // its value is still shown.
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
        // Check-box columns leave their display role to DatasetModel.
        if (column && !column->checkBox && role == Qt::DisplayRole)
            return text(index.row(), index.column());
        // The cellColor callback is optional, and an invalid colour from it leaves the choice to
        // DatasetModel.
        if (role == Qt::ForegroundRole && grid_->cellColor) {
            const QColor color = grid_->cellColor(index.row(), index.column());
            if (color.isValid())
                return color;
        }
        // An alignment set on the column wins; without one, the next test puts number fields to
        // the right.
        if (column && role == Qt::TextAlignmentRole && column->alignment)
            return int(column->alignment);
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
            // writing_ stays above zero while the handler runs, so cursor moves it causes,
            // beginning with setRecNo() here, only mark followPending_. afterWrite() catches up
            // once the count is back at zero. The result is true whatever the handler did with the
            // text.
            if (def && def->onSetText) {
                // The handler works on the current record: the one the text was typed in.
                ++grid_->writing_;
                ds->setRecNo(index.row() + 1);
                DatasetFields::of(*ds).setText(column->fieldName, value.toString());
                --grid_->writing_;
                grid_->afterWrite();
                return true;
            }
            // Only strings are parsed; a value that already is a number, or null, goes straight on
            // to DatasetModel.
            if (value.typeId() == QMetaType::QString && grid_->numberColumn(index.column())) {
                QVariant number;
                if (!numberOf(value.toString(), number))
                    return false;
                return DatasetModel::setData(index, number, role);
            }
        }
        return DatasetModel::setData(index, value, role);
    }

    // Typed text of a number column without a handler: empty is null, else a number or refused.
    bool numberOf(const QString& typed, QVariant& number) const {
        const QString text = typed.trimmed();
        if (text.isEmpty()) {
            number = QVariant();
            return true;
        }
        bool ok = false;
        // The C locale reads the point as the decimal sign whatever the regional settings are:
        // "1,234.50" gives 1234.5, while "12a" is refused and number stays untouched.
        const double v = QLocale::c().toDouble(text, &ok);
        if (ok)
            number = v;
        return ok;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        const DBGridColumn* column = o == Qt::Horizontal ? col(section) : nullptr;
        // Row headers and sections beyond the column list are left to DatasetModel.
        if (!column)
            return DatasetModel::headerData(section, o, role);
        switch (role) {
        case Qt::DisplayRole: {
            QString t = column->title.isEmpty() ? column->fieldName : column->title;
            // A bar breaks the title: "Amount|Net" is shown on two lines, the same split that
            // titleWidth() measures.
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
        // The strip begins at the frame, left of the row header, while columnViewportPosition()
        // counts from the viewport, so the row header's width is added. That position also moves
        // with sideways scrolling.
        const int x0 = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (grid_->isColumnHidden(c))
                continue;
            const DBGridColumn& col = grid_->column(c);
            // The text keeps 2 pixels from either side and the line takes the column's last pixel:
            // with x0 at 0, a column at 0 of width 80 has its text from 2 to 77 and its line at
            // 79.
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
    // Sums are computed while painting, so a change of rows or values only has to ask for a
    // repaint.
    connect(model_, &QAbstractItemModel::modelReset, footerBar_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::dataChanged, footerBar_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::rowsInserted, footerBar_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::rowsRemoved, footerBar_, qOverload<>(&QWidget::update));
    // A width dragged by the user goes into columns_, or the next applyColumns() would put the old
    // one back. The frozen view takes the same width, and updateFrozenView() then adjusts the area
    // it covers.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (logical >= 0 && logical < columnCount())
                    columns_[logical].width = size;
                if (frozenView_)
                    frozenView_->setColumnWidth(logical, size);
                footerBar_->update();
                updateFrozenView();
            });
    // A reset of the rows takes the open editor with it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // With editor_ empty, late requests for that widget are turned away by the comparisons in
        // commitData() and closeEditor().
        editor_ = nullptr;
        editorIndex_ = QPersistentModelIndex();
    });
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataset(Dataset* dataSet) {
    // The old link is cut first, or the former dataset would go on moving the grid's current row.
    disconnect(cursorLink_);
    model_->setDataset(dataSet);
    if (dataSet)
        cursorLink_ = connect(dataSet, &Dataset::currentChanged, this, &DBGrid::followCursor);
    // Columns declared earlier are kept; the list is built from the fields only when it is empty.
    // The applyColumns() below then finds the same fields and does not reset the rows a second
    // time.
    if (columns_.isEmpty() && dataSet && dataSet->isOpen())
        addColumnsFromDataset();
    applyColumns();
}

// Moves the grid to the dataset's current record. A move the grid started itself (syncing_) is
// ignored, while one arriving during a write or a change of the current cell is only noted in
// followPending_.
void DBGrid::followCursor() {
    Dataset* ds = dataset();
    if (syncing_ > 0 || !ds || !ds->isOpen() || ds->isEmpty())
        return;
    if (writing_ > 0 || committing_ || changingCurrent_) {
        followPending_ = true;
        return;
    }
    followPending_ = false;
    if (editor_ && editorIndex_.row() != ds->recNo() - 1) {
        // The editor's text belongs to the record it was opened on, whatever moved the cursor.
        const int target = ds->recNo();
        // Posting may move the cursor back to the edited record, so the target is restored
        // afterwards: with the editor on record 3 and the dataset moved to 7, a field handler
        // writes on 3 and then 7 is set again. qMin covers a write that leaves fewer records.
        ++syncing_;
        postEdit();
        if (ds->isOpen() && !ds->isEmpty() && ds->recNo() != target)
            ds->setRecNo(qMin(target, ds->recordCount()));
        --syncing_;
    }
    const int row = ds->recNo() - 1;
    const QModelIndex current = currentIndex();
    // Nothing moves for a row the model does not hold or one that is current already; otherwise
    // the current column is kept.
    if (row < 0 || row >= model_->rowCount() || (current.isValid() && current.row() == row))
        return;
    ++syncing_;
    setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
    --syncing_;
}

// The opposite direction of followCursor(): rows count from 0, records from 1. syncing_ is raised
// around setRecNo() so that the dataset's signal does not come back and move the grid.
void DBGrid::moveCursorTo(int row) {
    Dataset* ds = dataset();
    if (row < 0 || !ds || !ds->isOpen() || row >= ds->recordCount() || row + 1 == ds->recNo())
        return;
    ++syncing_;
    ds->setRecNo(row + 1);
    --syncing_;
}

// Takes up a cursor move put off during a write. When writes are nested, only the outermost finds
// writing_ back at 0 and follows.
void DBGrid::afterWrite() {
    if (writing_ == 0 && !committing_ && !changingCurrent_ && followPending_)
        followCursor();
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The editor is the viewport's new child, whichever delegate made it.
    const QObjectList before = viewport()->children();
    const bool opened = QTableView::edit(index, trigger, event);
    // QTableView::edit() tells only whether editing began, not which widget was made. The search
    // below is therefore for a newly opened editor, and one that is already recorded stays as it
    // is.
    if (!opened || editor_ || state() != EditingState)
        return opened;
    for (QObject* child : viewport()->children())
        if (child->isWidgetType() && !before.contains(child)) {
            editor_ = static_cast<QWidget*>(child);
            editorIndex_ = index;
            // Ahead of the delegate's own filter.
            editor_->installEventFilter(this);
            break;
        }
    return opened;
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    // Enter writes the cell now; the key then goes on to the grid and the window, whose
    // handlers see the value taken. (The delegates write it later, from the event loop, after
    // those handlers may have moved on.)
    if (event->type() == QEvent::KeyPress && watched == editor_ && !committing_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            postEdit();
            return false;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Writes and closes the open editor; true means none is left. While a write is under way it
// returns false at once, because that same text is already being stored.
bool DBGrid::postEdit() {
    QWidget* editor = editor_;
    if (!editor)
        return true;
    if (committing_)
        return false;
    commitData(editor);
    // commitData() may have closed the editor through closePending_, or a reset may have dropped
    // it, so only one that is still recorded is closed here.
    if (editor_ == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    afterWrite();
    return editor_.isNull();
}

void DBGrid::commitData(QWidget* editor) {
    // Requests for an editor that is closed already (the delegate's own, late) or that is being
    // written now (a focus change while a handler's message is open) are not for this grid.
    if (!editor || editor != editor_ || committing_ || !editorIndex_.isValid())
        return;
    QAbstractItemDelegate* delegate = itemDelegateForIndex(editorIndex_);
    // A field handler may reset the rows, which clears editorIndex_ and can delete the editor. A
    // guarded pointer and a separate persistent index are therefore held across setModelData().
    const QPointer<QWidget> alive(editor);
    const QPersistentModelIndex index = editorIndex_;
    committing_ = true;
    // With the delegate's filter off, losing the focus during the write does not make the delegate
    // ask for a second commit.
    editor->removeEventFilter(delegate);
    delegate->setModelData(editor, model(), index);
    if (alive)
        editor->installEventFilter(delegate);
    // Lowered before the postponed close, since closeEditor() would otherwise just postpone it
    // again.
    committing_ = false;
    if (closePending_) {
        closePending_ = false;
        if (alive && editor_ == editor)
            closeEditor(editor, closeHint_);
    }
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor || editor != editor_)
        return;
    if (committing_) {
        // Closed once the text is written.
        closePending_ = true;
        closeHint_ = hint;
        return;
    }
    // Forgotten before the base call: a hint such as EditNextItem makes the base open the next
    // editor, and edit() records a new one only while editor_ is empty.
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
    QTableView::closeEditor(editor, hint);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Text of the cell being left is posted before the view moves on. Its handler may set the
    // dataset back to the old record; that move is noted in followPending_ and then dropped,
    // because the newly chosen row wins and moveCursorTo() puts the dataset there.
    changingCurrent_ = true;
    if (editor_ && editorIndex_ != current)
        postEdit();
    QTableView::currentChanged(current, previous);
    changingCurrent_ = false;
    followPending_ = false;
    // The grid's current row is the dataset's current record, whichever of the two moves.
    if (current.isValid())
        moveCursorTo(current.row());
}

// Decides whether a cell is edited and parsed as a number. A check box or a look-up list takes
// precedence even over a numeric field, as those are edited in their own way.
bool DBGrid::numberColumn(int column) const {
    Dataset* ds = dataset();
    if (!ds || column < 0 || column >= columnCount() || columns_[column].checkBox ||
        !columns_[column].lookup.isEmpty())
        return false;
    const FieldKind kind = DatasetFields::of(*ds).kindOf(columns_[column].fieldName);
    return DatasetFields::isNumeric(kind) || kind == FieldKind::Integer;
}

// Makes room for the longest line of the title. Lines of 30 and 48 pixels with a header margin of
// 4 give 48 + 2 * 4 + 4 = 60.
int DBGrid::titleWidth(const QString& title) const {
    const QFontMetrics metrics(horizontalHeader()->font());
    int widest = 0;
    for (const QString& line : title.split(QLatin1Char('|')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    return widest + 2 * margin + 4;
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
    // A declared width never cuts the title.
    c.width = qMax(width, titleWidth(title.isEmpty() ? fieldName : title));
    columns_.push_back(c);
    // Between beginUpdate() and endUpdate() the column only joins the list.
    if (!updating_)
        applyColumns();
    return int(columns_.size()) - 1;
}

// The plain form runs inside an update so that the read-only flag and the blue title of an
// editable column are set before the columns are applied.
int DBGrid::addColumn(const QString& fieldName, const QString& title, int width, bool editable) {
    beginUpdate();
    const int i = addColumn(fieldName, title, width);
    columns_[i].readOnly = !editable;
    if (editable)
        columns_[i].titleColor = Qt::blue;
    endUpdate();
    return i;
}

// Appends one column per field to those already there and applies them together at the end.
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

// Names match without regard to case. Of two columns on one field the first is found; -1 means
// there is none.
int DBGrid::indexOfField(const QString& fieldName) const {
    for (int i = 0; i < columnCount(); ++i)
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DBGrid::beginUpdate() {
    ++updating_;
}

// Only the outermost end applies the columns. A surplus call does nothing, as the count never goes
// below 0.
void DBGrid::endUpdate() {
    if (updating_ > 0 && --updating_ == 0)
        applyColumns();
}

void DBGrid::applyColumns() {
    QStringList fields;
    for (const DBGridColumn& c : columns_)
        fields << c.fieldName;
    // Only another list of fields resets the rows (and so the view and an open editor); titles,
    // flags and footers change while a cell is being edited, on every recomputed total.
    if (!fieldsApplied_ || fields != appliedFields_) {
        // The reset would drop an open editor with its text, so that is posted first; during a
        // write the text is already on its way.
        if (!committing_ && writing_ == 0)
            postEdit();
        model_->setColumns(fields);
        appliedFields_ = fields;
        // Without this flag a first call with no columns would look unchanged and never reach the
        // model.
        fieldsApplied_ = true;
    }
    for (const DBGridColumn& c : columns_) {
        model_->setReadOnly(c.fieldName, c.readOnly);
        model_->setCheckField(c.fieldName, c.checkBox);
    }
    // An empty list would announce the range 0 to -1.
    if (!columns_.isEmpty())
        Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
    viewport()->update();
    // Widths set below would otherwise come back through sectionResized and run updateFrozenView()
    // for each changed column; it runs once at the end instead.
    const QSignalBlocker quiet(horizontalHeader());
    // The header shows a single sort arrow, so the first marked column gets it.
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
    // Freezing all columns would leave nothing to scroll, so it is treated like freezing none.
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
        // Keyboard input stays with the grid, which tracks the editor and the current cell.
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->verticalHeader()->hide();
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->verticalHeader()->setDefaultSectionSize(
            verticalHeader()->defaultSectionSize());
        frozenView_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        viewport()->stackUnder(frozenView_);
        // The link runs one way, from the grid to the frozen view, whose own scroll bars are
        // switched off.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged,
                frozenView_->verticalScrollBar(), &QAbstractSlider::setValue);
    }
    for (int c = 0; c < columnCount(); ++c) {
        // Both views hold the model's full set of columns; this one hides those from frozen_ on as
        // well as those not visible in the grid.
        frozenView_->setColumnHidden(c, c >= frozen_ || !columns_[c].visible);
        frozenView_->setColumnWidth(c, columnWidth(c));
    }
    // Shown first, because layoutSides() skips a frozen view that is hidden.
    frozenView_->show();
    layoutSides();
}

// The strip appears when the row count is above 0 and the sum list is active; the two can be set
// in either order.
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
        // The column's format comes first, then the field's, and "0.00" if neither has one.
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
    // Footer cells are placed by the columns' scrolled positions, so the strip has to be redrawn
    // with them.
    if (footerBar_)
        footerBar_->update();
}

void DBGrid::updateGeometries() {
    // The base sets the viewport margins for its headers alone, so the footer's bottom margin has
    // to be put back afterwards.
    QTableView::updateGeometries();
    layoutSides();
}

void DBGrid::layoutSides() {
    if (!footerBar_)
        return; // still in the constructor
    const bool footer = footerRows_ > 0 && sumList_;
    // At a row height of 22, one footer row takes 22 pixels and two take 44; 0 gives the space
    // back to the rows.
    const int h = footer ? verticalHeader()->defaultSectionSize() * footerRows_ : 0;
    // The headers keep their margins (left and top); the footer takes the bottom one.
    const QMargins margins = viewportMargins();
    // Set only when it differs: new margins lay the view out again and lead back here, and this
    // test ends the round.
    if (margins.bottom() != h)
        setViewportMargins(margins.left(), margins.top(), margins.right(), h);
    // Read after the margins are set, so that vp already leaves out the strip's height.
    const QRect vp = viewport()->geometry();
    footerBar_->setVisible(footer);
    if (footer)
        footerBar_->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
    // Laid out while the window is still hidden too: the frozen columns must cover their own
    // columns exactly once it shows, beside the row header the viewport margin leaves.
    if (frozenView_ && !frozenView_->isHidden()) {
        // Hidden columns take no width, so the frozen view ends exactly where the first scrolling
        // column begins.
        int w = 0;
        for (int c = 0; c < frozen_ && c < columnCount(); ++c)
            if (!isColumnHidden(c))
                w += columnWidth(c);
        // Two-level titles make the grid's header taller than a plain one: the frozen rows
        // start below a header of the same height.
        frozenView_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        // The frozen view starts at the top of the grid's header, not of its rows, so its height
        // is the rows' area plus that header.
        frozenView_->setGeometry(frameWidth() + viewportMargins().left(), frameWidth(), w,
                                 vp.height() + horizontalHeader()->height());
    }
}
