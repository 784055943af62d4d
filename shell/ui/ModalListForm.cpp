/*
 * Couples one dataset to a grid for modal list windows, while subclasses supply the model, the
 * saving and the adding of rows. The dataset's current record is the shared position: navigator
 * buttons move it and the grid follows through syncGrid, while a row picked in the grid sets it in
 * return. Leaving by the exit button goes through reject, which asks about unsaved rows first.
 * buildControls has to run before anything touches the grid.
 */
#include "shell/ui/ModalListForm.h"

#include "platform/db/DatasetModel.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <iterator>

namespace {

// A grid that can hand its open cell editor's text to the model.
class Grid : public QTableView {
public:
    using QTableView::QTableView;
    // Does nothing unless a cell is being edited. The view's edit state and its commit and close
    // calls are protected, which is why a subclass is needed.
    void commitOpenEditor() {
        if (state() != EditingState)
            return;
        // Cell editors are direct children of the viewport; a deeper search would also return the
        // inner widgets of a compound editor.
        const auto editors =
            viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* editor : editors) {
            if (!editor->isVisible())
                continue;
            // The text goes to the model before the editor closes, since closing alone would drop
            // it. NoHint keeps the view from opening a neighbouring cell.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

} // namespace

ModalListForm::ModalListForm(QWidget* parent)
    : QDialog(parent), query_(FormDM ? &FormDM->MainConnection : nullptr) {}

ModalListForm::~ModalListForm() = default;

void ModalListForm::buildControls(DatasetModel* model, const QStringList& navTips, QSize size) {
    auto* root = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    const QList<QPushButton*> made =
        addToolButtons<ModalListForm>(this, buttons,
                                      {{"tbSave", "保存[&S]", &ModalListForm::tbSaveClick},
                                       {"tbExport", "导出[&O]", &ModalListForm::tbExportClick},
                                       {"tbPrint", "打印[&P]", &ModalListForm::tbPrintClick},
                                       {"tbExit", "退出[&E]", &ModalListForm::tbExitClick}});
    // The positions follow the order of the button list above, so reordering that list means
    // changing these indexes too.
    tbSave = made.at(0);
    tbExport = made.at(1);
    tbPrint = made.at(2);
    tbExit = made.at(3);
    buttons->addStretch(1);
    root->addLayout(buttons);

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const struct {
        const char* text;
        void (ModalListForm::*handler)();
    } nav[] = {{"|<", &ModalListForm::navFirst}, {"<", &ModalListForm::navPrior},
               {">", &ModalListForm::navNext},   {">|", &ModalListForm::navLast},
               {"+", &ModalListForm::navInsert}, {"-", &ModalListForm::navDelete}};
    for (int i = 0; i < int(std::size(nav)); ++i) {
        QAction* a = DBNavigator1->addAction(QString::fromLatin1(nav[i].text));
        // value(i) gives an empty tooltip when the list is shorter than the buttons.
        a->setToolTip(navTips.value(i));
        connect(a, &QAction::triggered, this, nav[i].handler);
    }
    root->addWidget(DBNavigator1);

    DBGrid1 = new Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = model;
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Connected after setModel, which creates the selection model. Rows count from 0 and records
    // from 1, so row 4 selects record 5; the comparison stops the two sides from triggering each
    // other endlessly.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid() && query_.isOpen() && now.row() + 1 != query_.recNo())
                    query_.setRecNo(now.row() + 1);
            });
    connect(&query_, &Dataset::currentChanged, this, [this] { syncGrid(); });
    root->addWidget(DBGrid1, 1);
    resize(size);
}

bool ModalListForm::FormCloseQuery() {
    if (!TFormDM::HasPendingChanges(query_))
        return true;
    // No is the default button, so a plain Enter keeps the window open.
    return Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void ModalListForm::FormClose() {
    query_.close();
}

void ModalListForm::tbExportClick() {
    try {
        DMWindows::ExportToExcel(query_, windowTitle(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        Prompt::instance().message(this, e.text(), QStringLiteral("提示："),
                                   MB::OK | MB::ICONWARNING);
    }
}

void ModalListForm::tbPrintClick() {
    DMWindows::PrintDataSetTable(windowTitle(), QString(), QString(), query_, 9, false, 1, 0);
}

void ModalListForm::tbExitClick() {
    reject();
}

// Escape and the title bar's close button also arrive here through QDialog, so they get the same
// question. The dataset stays open; FormClose is a separate step.
void ModalListForm::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

void ModalListForm::navFirst() {
    if (!query_.isOpen())
        return;
    query_.first();
}

void ModalListForm::navPrior() {
    if (!query_.isOpen())
        return;
    query_.prior();
}

void ModalListForm::navNext() {
    if (!query_.isOpen())
        return;
    query_.next();
}

void ModalListForm::navLast() {
    if (!query_.isOpen())
        return;
    query_.last();
}

void ModalListForm::navDelete() {
    if (query_.isOpen() && !query_.isEmpty())
        query_.remove();
    syncGrid();
}

// Turns record 5 into row 4 and keeps the current column, or takes column 0 when no cell is
// current yet.
void ModalListForm::syncGrid() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    const int row = query_.recNo() - 1;
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.row() != row)
        DBGrid1->setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
}

// The cast holds because buildControls creates DBGrid1 as a Grid; a subclass must not replace it
// with another view.
void ModalListForm::commitOpenEditor() {
    static_cast<Grid*>(DBGrid1)->commitOpenEditor();
}
