/*
 * Builds and drives the window in which the definition rows of one product are edited. The grid,
 * the navigator and the shortcuts work on the one dataset that lines() returns from definition_. A
 * code typed into the grid and a code picked from the list both end in definition_.takeProduct.
 * Saving, picking, inserting, deleting and closing first call commitOpenEditor, so that text still
 * in a cell editor reaches the dataset before it is used.
 */
#include "masterdata/ui/ProductDefinitionForm.h"

#include "masterdata/ProductPicker.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

// Without FormDM the definition gets a null connection. The rows are opened before the grid is
// bound and its columns are built, and the window title comes last because it takes the name and
// unit from definition_.
ProductDefinitionForm::ProductDefinitionForm(QWidget* owner, ProductDefinition::Kind kind,
                                             const QString& productCode, const QString& caption,
                                             const QString& codeTitle)
    : QDialog(owner), definition_(kind, FormDM ? &FormDM->MainConnection : nullptr) {
    layout_ = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (ProductDefinitionForm::*handler)();
    } buttons[] = {{"tbSave", "保存[&S]", &ProductDefinitionForm::tbSaveClick},
                   {"tbExit", "退出[&E]", &ProductDefinitionForm::tbExitClick}};
    // The handler pointer is copied into the lambda because the buttons array is local and gone by
    // the time a button is clicked.
    for (const auto& b : buttons)
        tools->addWidget(guardedPushButton(this, this, b.name, b.caption,
                                           [this, h = b.handler] { (this->*h)(); }));
    tools->addStretch(1);
    layout_->addLayout(tools);

    DBNavigator1 = recordNavigator(this, this,
                                   {{"|<", "首行", [this] { navFirst(); }},
                                    {"<", "上行", [this] { navPrior(); }},
                                    {">", "下行", [this] { navNext(); }},
                                    {">|", "尾行", [this] { navLast(); }},
                                    {"+", "增加", [this] { navInsert(); }},
                                    {"-", "删除", [this] { navDelete(); }},
                                    {"...", "选择商品(Ctrl+Enter)", [this] { btChoiceClick(); }}});
    layout_->addWidget(DBNavigator1);

    Dataset& rows = lines();
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    const QString codeField = definition_.codeField();
    // Text typed into the code field goes to codeTyped instead of straight into the row. The
    // handler sits on the dataset's field and captures this, so the destructor has to take it off
    // again. The result of codeTyped is not used here.
    DatasetFields::of(rows).define(codeField).onSetText =
        [this](Dataset&, const QString&, const QString& text) { codeTyped(text); };
    // Opening and formatting form one guarded step: if open throws, neither dataset is formatted.
    runGuarded(this, [&] {
        definition_.open(productCode);
        TFormDM::ApplyFieldFormats(rows);
        TFormDM::ApplyFieldFormats(definition_.product());
    });
    DBGrid1->setDataset(&rows);
    DBGrid1->beginUpdate();
    DBGrid1->clearColumns(); // the grid's own columns only, not one per field read
    DBGrid1->addColumn(codeField, codeTitle + QStringLiteral("|编码"), 100, true);
    DBGrid1->addColumn(QStringLiteral("SPMC"), codeTitle + QStringLiteral("|名称"), 140, false);
    // Pairs the attribute fields with their configurable labels: i = 0 gives SX01 with AttrLabel1,
    // i = 3 gives SX04 with AttrLabel4.
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3, &AttrLabel4};
    for (int i = 0; i < 4; ++i)
        DBGrid1->addColumn(QStringLiteral("SX0%1").arg(i + 1), *labels[i], 80, false);
    DBGrid1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 50, false);
    DBGrid1->addColumn(definition_.quantityField(), QStringLiteral("数量"), 60, true);
    // The cost share belongs to splitting alone, so an assembly window has no CBBL column.
    if (kind == ProductDefinition::Split)
        DBGrid1->addColumn(QStringLiteral("CBBL"), QStringLiteral("分摊成本比例(%)"), 100, true);
    DBGrid1->endUpdate();
    // Runs after endUpdate, when the full set of columns is in place for the layout to work on.
    DMWindows::ApplyGridLayout(DBGrid1, QString(), QString());
    layout_->addWidget(DBGrid1, 1);
    // Keeps the grid's selection on the dataset's current row when code, not the user, moves it.
    connect(&rows, &Dataset::currentChanged, this, [this] { syncGrid(); });

    auto* choose = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(choose, &QShortcut::activated, this,
            [this] { runGuarded(this, [this] { btChoiceClick(); }); });
    // Qt reports the keypad's Enter as a key of its own, so Ctrl+Enter needs this second shortcut
    // beside the one for Return.
    auto* chooseEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(chooseEnter, &QShortcut::activated, this,
            [this] { runGuarded(this, [this] { btChoiceClick(); }); });

    setWindowTitle(caption + QStringLiteral(" － 品名：") + definition_.productName() +
                   QStringLiteral(" 单位：") + definition_.productUnit());
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(760, 420);
}

// The field handler captures this window, so it is cleared before the window goes. lines() is
// still valid here, as members are destroyed only after the destructor body.
ProductDefinitionForm::~ProductDefinitionForm() {
    DatasetFields::of(lines()).define(definition_.codeField()).onSetText = nullptr;
}

// The open editor is committed first; otherwise the value being typed would be missing from what
// is saved.
void ProductDefinitionForm::tbSaveClick() {
    commitOpenEditor();
    definition_.save(this);
    syncGrid();
}

// Blank text is refused without touching the definition. Other text is trimmed first, so " A01 "
// is looked up as "A01".
bool ProductDefinitionForm::codeTyped(const QString& text) {
    if (text.trimmed().isEmpty())
        return false;
    return definition_.takeProduct(this, text.trimmed());
}

// chooseProduct is a hook that may be unset, in which case nothing happens. An empty code means
// that nothing was picked and leaves the row as it is.
void ProductDefinitionForm::btChoiceClick() {
    if (!ProductPicker::chooseProduct || !lines().isOpen())
        return;
    commitOpenEditor();
    const QString code = ProductPicker::chooseProduct(this);
    if (!code.isEmpty())
        definition_.takeProduct(this, code);
    syncGrid();
}

void ProductDefinitionForm::navFirst() {
    stepRows(lines(), RowStep::First);
}

void ProductDefinitionForm::navPrior() {
    stepRows(lines(), RowStep::Prior);
}

void ProductDefinitionForm::navNext() {
    stepRows(lines(), RowStep::Next);
}

void ProductDefinitionForm::navLast() {
    stepRows(lines(), RowStep::Last);
}

// A row still being edited or inserted is posted before the new one is appended, so its values are
// not left hanging. Focus then goes to the grid so that typing can start at once.
void ProductDefinitionForm::navInsert() {
    if (!lines().isOpen())
        return;
    commitOpenEditor();
    if (lines().state() != Dataset::Browse)
        lines().post();
    lines().append();
    syncGrid();
    DBGrid1->setFocus();
}

// A closed or empty dataset has no current row to remove.
void ProductDefinitionForm::navDelete() {
    if (!lines().isOpen() || lines().isEmpty())
        return;
    commitOpenEditor();
    lines().remove();
    syncGrid();
}

// Commits first so that a value still in the cell editor counts as an unsaved change when
// closeQuery decides whether to ask.
bool ProductDefinitionForm::FormCloseQuery() {
    commitOpenEditor();
    return definition_.closeQuery(this);
}

// QDialog routes Esc and the close box here as well, so every such way out asks first. The rows
// are closed only after consent; a refusal leaves both the window and its rows open.
void ProductDefinitionForm::reject() {
    if (!FormCloseQuery())
        return;
    lines().close();
    QDialog::reject();
}

void ProductDefinitionForm::syncGrid() {
    syncGridToRow(DBGrid1, lines());
}

void ProductDefinitionForm::commitOpenEditor() {
    commitGridEditors(DBGrid1);
}
