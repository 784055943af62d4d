#pragma once

#include <QAbstractItemDelegate>
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <functional>

class Dataset;
class DatasetModel;
class QWidget;

// One column of a DBGrid: the field it shows and how. A title with "|" is a two-level title
// ("栏名|默认"): the group above, the column's own title below.
struct DBGridColumn {
    enum class Footer { None, Sum, Text };
    enum class SortMarker { None, Up, Down };

    QString fieldName;
    QString title;
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    QColor titleColor = Qt::black;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The cells' alignment; none: numbers right, the rest left.
    Qt::Alignment alignment;
    int tag = 0;
    // Own number or date format; empty takes the field's display format.
    QString displayFormat;
    // "T"/"F" values as a check box.
    bool checkBox = false;
    // Look-up column: stored value -> text shown (and the choices of its editor).
    QVector<QPair<QVariant, QString>> lookup;
    // The title's sort arrow; the grid shows the first column that has one.
    SortMarker sortMarker = SortMarker::None;
    Footer footer = Footer::None;
    QString footerText;
    QString footerFont = QStringLiteral("宋体");
    int footerFontSize = 9;
};

// The data grid of every list and bill window: a table view over a Dataset with column
// objects, footer sums, check-box and look-up columns and frozen columns at the left. Edits
// go through the dataset; a field with a typed-text handler (DatasetFields) receives the text.
//
// The grid owns the edit of a cell from open to close: one editor at a time, its text written
// once into the record it was opened on. Enter writes it at once (handlers of the key see the
// value taken), a move of the dataset's cursor writes it before the grid follows, and a keyed
// action calls postEdit() first. A typed-text handler may show a message (a nested event loop)
// while the grid is writing; nothing the grid does meanwhile reaches the editor.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataset(Dataset* dataSet);
    Dataset* dataset() const;
    DatasetModel* datasetModel() const;
    // True when the dataset is an in-memory copy (report datasets built in code).
    bool clientDataset = false;
    // The text colour of a cell (row of the dataset, column of the grid); invalid: the default.
    std::function<QColor(int row, int column)> cellColor;

    // Columns: the grid's own list; changes take effect at endUpdate (or at once outside one).
    int columnCount() const { return int(columns_.size()); }
    DBGridColumn& column(int index) { return columns_[index]; }
    const DBGridColumn& column(int index) const { return columns_[index]; }
    int addColumn(const QString& fieldName, const QString& title = {}, int width = 64);
    // A column that is editable with a blue title, or read-only.
    int addColumn(const QString& fieldName, const QString& title, int width, bool editable);
    // One column per dataset field, titled by the field captions.
    void addColumnsFromDataset();
    void clearColumns();
    int indexOfField(const QString& fieldName) const;
    void beginUpdate();
    void endUpdate();
    // Applies the column list to the view now.
    void applyColumns();

    int frozenColumns() const { return frozen_; }
    void setFrozenColumns(int count);

    // Footer row: shown while footerRowCount > 0 and the sum list is active.
    void setFooterRowCount(int rows);
    int footerRowCount() const { return footerRows_; }
    void setSumListActive(bool active);
    bool sumListActive() const { return sumList_; }
    void setFooterColor(const QColor& color);
    // The footer text of a column as shown now (sums follow the data).
    QString footerValue(int column) const;

    // The display text of a cell, as the grid paints it.
    QString cellText(int row, int column) const;

    // Writes the open cell editor's text into its record and closes the editor. False while that
    // write is still running (a handler's message is open), true otherwise.
    bool postEdit();
    bool isEditing() const { return !editor_.isNull(); }

    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    class Model;
    class Footer;
    class Delegate;
    void layoutSides();
    void updateFrozenView();
    // Makes the dataset's current record the grid's current row.
    void followCursor();
    // Makes the grid's current row the dataset's current record.
    void moveCursorTo(int row);
    // After a write of typed text: the grid follows a cursor that moved meanwhile.
    void afterWrite();
    // A column of numbers (edited as text, not with spin boxes).
    bool numberColumn(int column) const;
    // The width that shows a title whole.
    int titleWidth(const QString& title) const;

    QVector<DBGridColumn> columns_;
    Model* model_ = nullptr;
    Footer* footerBar_ = nullptr;
    QTableView* frozenView_ = nullptr;
    int updating_ = 0;
    int frozen_ = 0;
    int footerRows_ = 0;
    bool sumList_ = false;
    QColor footerColor_;
    QMetaObject::Connection cursorLink_;
    QStringList appliedFields_;
    bool fieldsApplied_ = false;
    // The open cell editor and its cell.
    QPointer<QWidget> editor_;
    QPersistentModelIndex editorIndex_;
    // Depth of writes of typed text, and of the view's own change of the current cell: the
    // grid follows the dataset's cursor after them, not in the middle.
    int writing_ = 0;
    bool committing_ = false;
    bool closePending_ = false;
    QAbstractItemDelegate::EndEditHint closeHint_ = QAbstractItemDelegate::NoHint;
    bool changingCurrent_ = false;
    bool followPending_ = false;
    // The grid moves the dataset's cursor or its own current cell to match the other.
    int syncing_ = 0;
};
