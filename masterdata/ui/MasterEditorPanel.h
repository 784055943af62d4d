#pragma once

#include "masterdata/MasterEditor.h"
#include "platform/db/Dataset.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class DBGrid;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The widgets every master-data window shares, over one MasterEditor: the tool row, an optional
// search box, an optional tree on the left, the record navigator and the grid. The window adds
// its buttons and columns and connects the tree to its own handlers.
class MasterEditorPanel : public QWidget {
    Q_OBJECT
public:
    enum Shape { FlatList, Tree };

    MasterEditorPanel(QWidget* window, Shape shape);
    ~MasterEditorPanel() override;

    Dataset& rows() { return rows_; }
    MasterEditor& editor() { return editor_; }

    // Runs a handler from the event loop: a database error is shown, never passed on to Qt.
    static void guarded(QWidget* owner, const std::function<void()>& handler);
    // The key press of an application event filter when it is for the focused control inside
    // window (a key goes to the focused control first and then its parents: seen once), else null.
    static const QKeyEvent* focusedKeyPress(const QWidget* window, QObject* watched, QEvent* event);

    // A tool button in the order of the calls.
    QPushButton* addToolButton(const char* name, const char* caption,
                               std::function<void()> handler);
    // "过滤(F1)：" and its search text on the tool row; F1 anywhere in the window goes to it.
    // With fields, a drop-down of search fields stands between them.
    QLineEdit* addSearchBox(QComboBox** fields = nullptr);

    // Navigator: first, prior, next, last, insert ("+") and delete ("-", no question).
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();

    // Export and print of the listed rows under the window's caption (only while listed).
    void exportRows();
    // A plain landscape table; paperSize is the Windows paper code (9 A4, 8 A3).
    void printRows(int paperSize = 9);
    // The title of export and print when it is more than the caption ("往来单位-供货商").
    std::function<QString()> listTitle;

    // Declares decimal columns (numeric(16,4) in the dictionary) so every engine shows, sums and
    // checks them as amounts, whole numbers included.
    void declareDecimals(const QStringList& fields, int decimals);
    // Typed numbers of the open rows' decimal fields are checked before they are taken (call
    // after the rows are open: the fields are known from then on).
    void hookDecimalText();

    // The field labels and visibility of the rows as the grid shows them (export and print
    // take what the grid shows).
    void takeGridLook();
    // Moves the grid's current cell to the dataset's current row.
    void syncGrid();
    // Hands an open cell editor's text to the dataset, as a save must.
    void commitOpenEditor();

    // The tree's selected node and its depth (the root 0); the key of a node.
    QTreeWidgetItem* selectedNode() const;
    int selectedDepth() const;
    static QString keyOf(const QTreeWidgetItem* node);
    // Selects a node without running the window's change handler.
    void selectQuietly(QTreeWidgetItem* node);
    // Before listing another node: offers to save pending rows; when that save fails, the
    // node of the rows still listed (the editor's selected key) is selected again and false
    // returned, so the rows stay under their own parent.
    bool offerSaveBeforeLeaving();

    QToolBar* DBNavigator1 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QTreeWidget* tv = nullptr; // only for the Tree shape

Q_SIGNALS:
    void treeChanged();
    void treeClicked();

protected:
    // Enter in a field of the window moves to the next field (DMWindows::EnterToTab), except
    // inside the grid and in controls tagged 8 (the search text, the tool buttons).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString title() const;

    QWidget* window_;
    QHBoxLayout* tools_ = nullptr;
    Dataset rows_;
    MasterEditor editor_;
    bool quiet_ = false;
};
