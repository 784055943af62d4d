/*
 * Lays out the tool row, record navigator, grid and optional tree of a window and ties them to one
 * dataset and its editor. The navigator steps through rows_, while inserts and deletes go through
 * editor_, which works on the same dataset. A change of the current row comes back as
 * currentChanged and moves the grid. Text in an open cell editor still has to be handed to the
 * dataset, so commitOpenEditor comes first wherever rows are inserted, deleted or offered for
 * saving.
 */
#include "masterdata/ui/MasterEditorPanel.h"

#include "masterdata/ui/GridTools.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <iterator>

void MasterEditorPanel::guarded(QWidget* owner, const std::function<void()>& handler) {
    runGuarded(owner, handler);
}

// rows_ is declared before editor_, so the dataset exists when the editor takes it and outlives it
// on destruction. Without FormDM the rows get no connection.
MasterEditorPanel::MasterEditorPanel(QWidget* window, Shape shape)
    : QWidget(window), window_(window), rows_(FormDM ? &FormDM->MainConnection : nullptr),
      editor_(rows_) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    tools_ = new QHBoxLayout;
    // The stretch stays the last item of the row. Widgets go in at count() - 1, just before it,
    // and so line up from the left in call order: with two buttons count() is 3 and the next one
    // gets index 2.
    tools_->addStretch(1);
    root->addLayout(tools_);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    DBNavigator1 = recordNavigator(window_, right,
                                   {{"|<", "首行", [this] { navFirst(); }},
                                    {"<", "上行", [this] { navPrior(); }},
                                    {">", "下行", [this] { navNext(); }},
                                    {">|", "尾行", [this] { navLast(); }},
                                    {"+", "增加", [this] { navInsert(); }},
                                    {"-", "删除", [this] { navDelete(); }}});
    rightLayout->addWidget(DBNavigator1);
    DBGrid1 = new DBGrid(right);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setDataset(&rows_);
    if (!InputMethod.isEmpty())
        DBGrid1->setProperty("InputMethod", InputMethod);
    rightLayout->addWidget(DBGrid1, 1);
    connect(&rows_, &Dataset::currentChanged, this, [this] { syncGrid(); });
    // Sitting on the application, the filter also sees the events of other windows;
    // focusedKeyPress picks out those meant for window_.
    qApp->installEventFilter(this);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, window_, &QWidget::close);

    if (shape == Tree) {
        auto* split = new QSplitter(this);
        tv = new QTreeWidget(split);
        tv->setObjectName(QStringLiteral("tv_lb"));
        tv->setHeaderHidden(true);
        split->addWidget(tv);
        split->addWidget(right);
        split->setStretchFactor(1, 1);
        split->setSizes({200, 600});
        root->addWidget(split, 1);
        // The signal also fires when code moves the current node. quiet_ holds back the moves of
        // selectQuietly and the Filling tag those made while the tree is tagged so, and no
        // treeChanged goes out for them.
        connect(tv, &QTreeWidget::currentItemChanged, this, [this] {
            if (!quiet_ && tv->property("Tag").toInt() != ControlTag::Filling)
                guarded(window_, [this] { Q_EMIT treeChanged(); });
        });
        connect(tv, &QTreeWidget::itemClicked, this,
                [this] { guarded(window_, [this] { Q_EMIT treeClicked(); }); });
    } else {
        root->addWidget(right, 1);
    }
}

const QKeyEvent* MasterEditorPanel::focusedKeyPress(const QWidget* window, QObject* watched,
                                                    QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    auto* target = qobject_cast<QWidget*>(watched);
    // isAncestorOf stops at window borders, so a key typed in a dialog opened over this window
    // does not count as its own.
    if (!target || target != QApplication::focusWidget() || !window->isAncestorOf(target))
        return nullptr;
    return static_cast<const QKeyEvent*>(event);
}

bool MasterEditorPanel::eventFilter(QObject* watched, QEvent* event) {
    const QKeyEvent* keyEvent = focusedKeyPress(window_, watched, event);
    // Only a plain Enter moves on. The keypad's Enter carries KeypadModifier, so that bit is
    // masked out; with Shift, Ctrl or Alt the key is left to the control.
    if (!keyEvent || (keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter) ||
        keyEvent->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    int key = 13;
    DMWindows::EnterToTab(window_, static_cast<QWidget*>(watched), key, 0);
    // A key of 0 after EnterToTab counts as used, and returning true then keeps the Enter from the
    // control.
    return key == 0;
}

MasterEditorPanel::~MasterEditorPanel() {
    // The dataset's hooks point into the editor; nothing may call them once it goes.
    rows_.onFieldChange = nullptr;
}

QPushButton* MasterEditorPanel::addToolButton(const char* name, const char* caption,
                                              std::function<void()> handler) {
    QPushButton* button = guardedPushButton(window_, this, name, caption, std::move(handler));
    button->setProperty("Tag", ControlTag::KeepsEnter); // Enter on a button is the button's own
    tools_->insertWidget(tools_->count() - 1, button);
    return button;
}

QLineEdit* MasterEditorPanel::addSearchBox(QComboBox** fields) {
    tools_->insertWidget(tools_->count() - 1, new QLabel(QStringLiteral("过滤(F1)："), this));
    if (fields) {
        *fields = new QComboBox(this);
        (*fields)->setObjectName(QStringLiteral("cbFields"));
        tools_->insertWidget(tools_->count() - 1, *fields);
    }
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit_Filter"));
    edit->setProperty("Tag", ControlTag::KeepsEnter);
    tools_->insertWidget(tools_->count() - 1, edit);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window_);
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, edit, [edit] { edit->setFocus(); });
    return edit;
}

void MasterEditorPanel::navFirst() {
    stepRows(rows_, RowStep::First);
}

void MasterEditorPanel::navPrior() {
    stepRows(rows_, RowStep::Prior);
}

void MasterEditorPanel::navNext() {
    stepRows(rows_, RowStep::Next);
}

void MasterEditorPanel::navLast() {
    stepRows(rows_, RowStep::Last);
}

void MasterEditorPanel::navInsert() {
    commitOpenEditor();
    // The grid takes the focus only when insertRow reports success; otherwise the focus stays
    // where it was.
    if (editor_.insertRow(window_)) {
        syncGrid();
        DBGrid1->setFocus();
    }
}

void MasterEditorPanel::navDelete() {
    commitOpenEditor();
    editor_.deleteRow(window_);
    syncGrid();
}

void MasterEditorPanel::declareDecimals(const QStringList& fields, int decimals) {
    for (const QString& name : fields) {
        FieldDef& d = DatasetFields::of(rows_).define(name, FieldKind::BCD);
        // size holds the decimals and precision the digits in total: with decimals 2, up to 14
        // digits remain before the point.
        d.size = decimals;
        d.precision = 16;
    }
}

void MasterEditorPanel::hookDecimalText() {
    TFormDM::HookBCDSetText(rows_, [](Dataset& ds, const QString& field, const QString& text) {
        TFormDM::SetDecimalFieldText(ds, field, text, DatasetFields::of(ds).caption(field));
    });
}

void MasterEditorPanel::takeGridLook() {
    DatasetFields& fields = DatasetFields::of(rows_);
    // The defined fields are all hidden first, then those with a grid column take over its
    // visibility and title. A field without a column therefore stays hidden.
    for (const QString& name : rows_.fieldNames())
        if (FieldDef* def = fields.field(name))
            def->visible = false;
    for (int i = 0; i < DBGrid1->columnCount(); ++i) {
        const DBGridColumn& c = DBGrid1->column(i);
        FieldDef* def = fields.field(c.fieldName);
        if (!def)
            continue;
        def->visible = c.visible;
        def->displayLabel = c.title;
    }
}

QString MasterEditorPanel::title() const {
    return listTitle ? listTitle() : window_->windowTitle();
}

void MasterEditorPanel::exportRows() {
    if (!rows_.isOpen())
        return;
    try {
        DMWindows::ExportToExcel(DBGrid1, title(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        warnOwner(window_, e.text());
    }
}

void MasterEditorPanel::printRows(int paperSize) {
    if (!rows_.isOpen())
        return;
    // The print is made from rows_ and not from the grid, so the grid's labels and visibility must
    // be in the field definitions before the call.
    takeGridLook();
    DMWindows::PrintDataSetTable(title(), QString(), QString(), rows_, paperSize, true, 1, 0);
}

void MasterEditorPanel::syncGrid() {
    syncGridToRow(DBGrid1, rows_);
}

void MasterEditorPanel::commitOpenEditor() {
    commitGridEditors(DBGrid1);
}

QTreeWidgetItem* MasterEditorPanel::selectedNode() const {
    return tv ? tv->currentItem() : nullptr;
}

// Counts the steps up to the root: a grandchild of the root steps to its parent (1), then to the
// root (2), which has no parent and ends the loop. No selection gives 0, the same as the root.
int MasterEditorPanel::selectedDepth() const {
    int depth = 0;
    for (QTreeWidgetItem* n = selectedNode(); n && n->parent(); n = n->parent())
        ++depth;
    return depth;
}

QString MasterEditorPanel::keyOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void MasterEditorPanel::selectQuietly(QTreeWidgetItem* node) {
    // setCurrentItem emits currentItemChanged before it returns, so the flag must be set around
    // the call.
    quiet_ = true;
    tv->setCurrentItem(node);
    quiet_ = false;
}

// For the Tree shape only. The search takes the first node whose key equals the editor's
// selectedKey; if none matches, the selection stays where it is and the result is still false.
bool MasterEditorPanel::offerSaveBeforeLeaving() {
    commitOpenEditor();
    if (editor_.offerSave(window_))
        return true;
    for (QTreeWidgetItemIterator it(tv); *it; ++it)
        if (keyOf(*it) == editor_.selectedKey) {
            selectQuietly(*it);
            break;
        }
    return false;
}
