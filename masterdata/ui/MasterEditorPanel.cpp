#include "masterdata/ui/MasterEditorPanel.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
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
    try {
        handler();
    } catch (const DbError& e) {
        warnOwner(owner, e.text());
    }
}

MasterEditorPanel::MasterEditorPanel(QWidget* window, Shape shape)
    : QWidget(window), window_(window), rows_(FormDM ? &FormDM->MainConnection : nullptr),
      editor_(rows_) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    tools_ = new QHBoxLayout;
    tools_->addStretch(1);
    root->addLayout(tools_);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    DBNavigator1 = new QToolBar(right);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const struct {
        const char* text;
        const char* hint;
        void (MasterEditorPanel::*handler)();
    } nav[] = {{"|<", "首行", &MasterEditorPanel::navFirst}, {"<", "上行", &MasterEditorPanel::navPrior},
               {">", "下行", &MasterEditorPanel::navNext},   {">|", "尾行", &MasterEditorPanel::navLast},
               {"+", "增加", &MasterEditorPanel::navInsert}, {"-", "删除", &MasterEditorPanel::navDelete}};
    for (const auto& n : nav) {
        QAction* a = DBNavigator1->addAction(QString::fromLatin1(n.text));
        a->setToolTip(QString::fromUtf8(n.hint));
        connect(a, &QAction::triggered, this,
                [this, h = n.handler] { guarded(window_, [&] { (this->*h)(); }); });
    }
    rightLayout->addWidget(DBNavigator1);
    DBGrid1 = new DBGrid(right);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setDataset(&rows_);
    if (!InputMethod.isEmpty())
        DBGrid1->setProperty("InputMethod", InputMethod);
    rightLayout->addWidget(DBGrid1, 1);
    connect(&rows_, &Dataset::currentChanged, this, [this] { syncGrid(); });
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
        connect(tv, &QTreeWidget::currentItemChanged, this, [this] {
            if (!quiet_ && tv->property("Tag").toInt() != 1)
                guarded(window_, [this] { Q_EMIT treeChanged(); });
        });
        connect(tv, &QTreeWidget::itemClicked, this,
                [this] { guarded(window_, [this] { Q_EMIT treeClicked(); }); });
    } else {
        root->addWidget(right, 1);
    }
}

bool MasterEditorPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!target || target != QApplication::focusWidget() || !window_->isAncestorOf(target) ||
        (keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter) ||
        keyEvent->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    int key = 13;
    DMWindows::EnterToTab(window_, target, key, 0);
    return key == 0;
}

MasterEditorPanel::~MasterEditorPanel() {
    // The dataset's hooks point into the editor; nothing may call them once it goes.
    rows_.onFieldChange = nullptr;
}

QPushButton* MasterEditorPanel::addToolButton(const char* name, const char* caption,
                                              std::function<void()> handler) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setProperty("Tag", 8); // Enter on a button is the button's own
    connect(button, &QPushButton::clicked, this,
            [this, handler = std::move(handler)] { guarded(window_, handler); });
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
    edit->setProperty("Tag", 8);
    tools_->insertWidget(tools_->count() - 1, edit);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window_);
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, edit, [edit] { edit->setFocus(); });
    return edit;
}

void MasterEditorPanel::navFirst() {
    if (rows_.isOpen())
        rows_.first();
}

void MasterEditorPanel::navPrior() {
    if (rows_.isOpen())
        rows_.prior();
}

void MasterEditorPanel::navNext() {
    if (rows_.isOpen())
        rows_.next();
}

void MasterEditorPanel::navLast() {
    if (rows_.isOpen())
        rows_.last();
}

void MasterEditorPanel::navInsert() {
    commitOpenEditor();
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
    takeGridLook();
    try {
        DMWindows::ExportToExcel(rows_, title(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        warnOwner(window_, e.text());
    }
}

void MasterEditorPanel::printRows(int paperSize) {
    if (!rows_.isOpen())
        return;
    takeGridLook();
    DMWindows::PrintDataSetTable(title(), QString(), QString(), rows_, paperSize, true, 1, 0);
}

void MasterEditorPanel::syncGrid() {
    if (!rows_.isOpen() || rows_.isEmpty() || !DBGrid1->model())
        return;
    const int row = rows_.recNo() - 1;
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.row() != row)
        DBGrid1->setCurrentIndex(
            DBGrid1->model()->index(row, current.isValid() ? current.column() : 0));
}

void MasterEditorPanel::commitOpenEditor() {
    // Open cell editors are the visible direct children of the viewport.
    const auto editors =
        DBGrid1->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* e : editors) {
        if (!e->isVisible())
            continue;
        QMetaObject::invokeMethod(DBGrid1, "commitData", Q_ARG(QWidget*, e));
        QMetaObject::invokeMethod(DBGrid1, "closeEditor", Q_ARG(QWidget*, e),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint,
                                        QAbstractItemDelegate::NoHint));
    }
}

QTreeWidgetItem* MasterEditorPanel::selectedNode() const {
    return tv ? tv->currentItem() : nullptr;
}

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
    quiet_ = true;
    tv->setCurrentItem(node);
    quiet_ = false;
}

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
