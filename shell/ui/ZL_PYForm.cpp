#include "shell/ui/ZL_PYForm.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A grid that can hand its open cell editor's text to the model, as a save or Enter must.
class Grid : public QTableView {
public:
    using QTableView::QTableView;
    void commitOpenEditor() {
        if (state() != EditingState)
            return;
        const auto editors =
            viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* editor : editors) {
            if (!editor->isVisible())
                continue;
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

void commitOpenEditor(QTableView* grid) {
    static_cast<Grid*>(grid)->commitOpenEditor();
}

} // namespace

TFormZL_PY::TFormZL_PY(QWidget* parent)
    : QDialog(parent), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZL_PY"));
    setWindowTitle(QStringLiteral("拼音首字"));
    buildControls();
}

TFormZL_PY::~TFormZL_PY() = default;

int TFormZL_PY::open(QWidget* owner) {
    auto* form = new TFormZL_PY(owner);
    form->FormCreate();
    const int result = Prompt::instance().runModal(form);
    form->FormClose();
    delete form;
    return result;
}

void TFormZL_PY::buildControls() {
    auto* root = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        void (TFormZL_PY::*handler)();
    } tools[] = {{&tbSave, "tbSave", "保存[&S]", &TFormZL_PY::tbSaveClick},
                 {&tbExport, "tbExport", "导出[&O]", &TFormZL_PY::tbExportClick},
                 {&tbPrint, "tbPrint", "打印[&P]", &TFormZL_PY::tbPrintClick},
                 {&tbExit, "tbExit", "退出[&E]", &TFormZL_PY::tbExitClick}};
    for (const auto& t : tools) {
        *t.button = new QPushButton(QString::fromUtf8(t.text), this);
        (*t.button)->setObjectName(QLatin1String(t.name));
        (*t.button)->setAutoDefault(false);
        connect(*t.button, &QPushButton::clicked, this, t.handler);
        buttons->addWidget(*t.button);
    }
    buttons->addStretch(1);
    root->addLayout(buttons);

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const struct {
        const char* text;
        const char* tip;
        void (TFormZL_PY::*handler)();
    } nav[] = {{"|<", "第一条", &TFormZL_PY::navFirst}, {"<", "上一条", &TFormZL_PY::navPrior},
               {">", "下一条", &TFormZL_PY::navNext},   {">|", "最后一条", &TFormZL_PY::navLast},
               {"+", "增加", &TFormZL_PY::navInsert},   {"-", "删除", &TFormZL_PY::navDelete}};
    for (const auto& n : nav) {
        QAction* a = DBNavigator1->addAction(QString::fromLatin1(n.text));
        a->setToolTip(QString::fromUtf8(n.tip));
        connect(a, &QAction::triggered, this, n.handler);
    }
    root->addWidget(DBNavigator1);

    DBGrid1 = new Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new DatasetModel(&query_, this);
    model_->setColumns({QStringLiteral("HZ"), QStringLiteral("SZM")});
    model_->setCaption(QStringLiteral("HZ"), QStringLiteral("汉字"));
    model_->setCaption(QStringLiteral("SZM"), QStringLiteral("首字母"));
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid() && query_.isOpen() && now.row() + 1 != query_.recNo())
                    query_.setRecNo(now.row() + 1);
            });
    connect(&query_, &Dataset::currentChanged, this, [this] { syncGrid(); });
    root->addWidget(DBGrid1, 1);
    resize(360, 420);
}

void TFormZL_PY::FormCreate() {
    query_.close();
    query_.setSql(QStringLiteral("select  *  from GG_HZ  order by HZ"));
    query_.open();
    // Export and print show the grid's columns under its titles.
    DatasetFields& fields = DatasetFields::of(query_);
    fields.define(QStringLiteral("HZ"), FieldKind::String).displayLabel = QStringLiteral("汉字");
    fields.define(QStringLiteral("SZM"), FieldKind::String).displayLabel = QStringLiteral("首字母");
    for (const QString& name : query_.fieldNames())
        if (FieldDef* def = fields.field(name))
            def->visible = !name.compare(QStringLiteral("HZ"), Qt::CaseInsensitive) ||
                           !name.compare(QStringLiteral("SZM"), Qt::CaseInsensitive);
    syncGrid();
}

bool TFormZL_PY::FormCloseQuery() {
    if (!TFormDM::HasPendingChanges(query_))
        return true;
    return Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void TFormZL_PY::FormClose() {
    query_.close();
}

void TFormZL_PY::tbSaveClick() {
    commitOpenEditor(DBGrid1);
    try {
        if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
            query_.post();
        TransactionScope transaction(*query_.connection());
        query_.applyUpdates();
        transaction.commit();
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK);
}

void TFormZL_PY::tbExportClick() {
    try {
        TFormDM::ExportToExcel(query_, windowTitle(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        Prompt::instance().message(this, e.text(), QStringLiteral("提示："),
                                   MB::OK | MB::ICONWARNING);
    }
}

void TFormZL_PY::tbPrintClick() {
    TFormDM::PrintDataSetTable(windowTitle(), QString(), QString(), query_, 9, false, 1, 0);
}

void TFormZL_PY::tbExitClick() {
    reject();
}

void TFormZL_PY::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

void TFormZL_PY::navFirst() {
    query_.first();
}

void TFormZL_PY::navPrior() {
    query_.prior();
}

void TFormZL_PY::navNext() {
    query_.next();
}

void TFormZL_PY::navLast() {
    query_.last();
}

void TFormZL_PY::navInsert() {
    query_.insert();
    syncGrid();
    DBGrid1->setFocus();
}

void TFormZL_PY::navDelete() {
    if (query_.isOpen() && !query_.isEmpty())
        query_.remove();
    syncGrid();
}

void TFormZL_PY::DBGrid1EnterKey() {
    commitOpenEditor(DBGrid1);
    const QModelIndex at = DBGrid1->currentIndex();
    if (!at.isValid())
        return;
    int row = at.row();
    int column = at.column() + 1;
    if (column >= model_->columnCount()) {
        column = 0;
        if (row + 1 < model_->rowCount())
            ++row;
    }
    DBGrid1->setCurrentIndex(model_->index(row, column));
}

bool TFormZL_PY::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1EnterKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormZL_PY::syncGrid() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    const int row = query_.recNo() - 1;
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.row() != row)
        DBGrid1->setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
}
