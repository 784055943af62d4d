/*
 * Lets the operator pick, filter and edit the rows of whichever code table it is created for. The
 * constructor builds the controls and the editor rules, and FormCreate then loads the rows, so
 * CreateForTable runs both in that order. Typing in the search box sets an in-memory row filter on
 * the open rows; no new query is run. Keys reach FormKeyDown through an application-wide event
 * filter. A choice copies code and name from the current row and accepts the dialog, while leaving
 * without one goes through the close query in reject().
 */
#include "masterdata/ui/ChoiceCodeForm.h"

#include "masterdata/PickLists.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFormChoiceCode* TFormChoiceCode::CreateForTable(QWidget* owner, const QString& caption,
                                                 const QString& table, const QString& filter) {
    auto* form = new TFormChoiceCode(owner, caption, table);
    form->FormCreate(filter);
    return form;
}

TFormChoiceCode::TFormChoiceCode(QWidget* owner, const QString& caption, const QString& table)
    : MasterEditorHost(owner, MasterEditorPanel::FlatList), table_(table), caption_(caption) {
    // The table name is later joined into the select text, where it cannot be a bound parameter,
    // so it is checked before anything is built.
    requirePlainIdentifier(table);
    setObjectName(QStringLiteral("FormChoiceCode"));
    setWindowTitle(QStringLiteral("<<") + caption + QStringLiteral(">>选择"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbChoice", "选中[&O]", [this] { tbChoiceClick(); });
    panel->addToolButton("tbJP", "简拼[&J]", [this] { tbJPClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    // The cast holds only while the host's layout is a QVBoxLayout. Index 0 puts the filter line
    // above what the host has already placed there.
    auto* root = static_cast<QVBoxLayout*>(layout());
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->addItems({QStringLiteral("全部"), QStringLiteral("编码"),
                                    QStringLiteral("名称"), QStringLiteral("简拼")});
    filter->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    Edit_FilterContent->setProperty("Tag", ControlTag::KeepsEnter);
    filter->addWidget(Edit_FilterContent, 1);
    ckDoubleClick = new QCheckBox(QStringLiteral("双击选中"), this);
    ckDoubleClick->setChecked(true);
    filter->addWidget(ckDoubleClick);
    root->insertLayout(0, filter);
    root->addWidget(
        new QLabel(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"), this));

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 90);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 180);
    grid->addColumn(QStringLiteral("JP"), QStringLiteral("简拼"), 80);
    grid->column(grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 45)).checkBox =
        true;
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = table;
    e.shortCodeField = QStringLiteral("JP");
    e.addRequired(QStringLiteral("MC"), QStringLiteral("名称"), QStringLiteral("当前行的"));
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"), QStringLiteral("当前行的"));
    // Returning false keeps the row. The question comes first with No as the default button, and
    // only then is the use of the code looked up.
    query().beforeDelete = [this](Dataset& rows) {
        if (Prompt::instance().message(this, QStringLiteral("您确信要删除当前记录吗？"),
                                       QStringLiteral("提示"),
                                       MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
            return false;
        // A row never saved is used nowhere.
        if (rows.rowStatus(rows.recNo() - 1) == Dataset::Inserted)
            return true;
        // Names the column through which other rows refer to this table, and whether they hold its
        // name or its code. An empty column means there is nothing to look up, so the delete goes
        // ahead.
        const PickLists::CodeTableUse use = PickLists::codeTableUse(table_);
        if (use.column.isEmpty())
            return true;
        const QString value =
            rows.asString(use.byName ? QStringLiteral("MC") : QStringLiteral("BM"));
        // An empty value cannot be referred to, so the lookup is skipped and the delete allowed.
        return value.isEmpty() || !CodeInUse(use.column, value, caption_);
    };
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormChoiceCode::Edit_FilterContentChange);
    connect(ComboBox_FilterItems, &QComboBox::activated, this,
            &TFormChoiceCode::ComboBox_FilterItemsChange);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (ckDoubleClick->isChecked())
            tbChoiceClick();
    });
    // Installed on the application so that keys are seen before the focused child widget handles
    // them; the destructor takes it off again.
    qApp->installEventFilter(this);
    resize(520, 480);
}

TFormChoiceCode::~TFormChoiceCode() {
    qApp->removeEventFilter(this);
}

void TFormChoiceCode::FormCreate(const QString& filter) {
    Connection& db = TFormDM::Instance().MainConnection;
    Dataset widths(&db);
    widths.open(QStringLiteral("select MC,KD from GG_TB_MX where TableName=?"), {table_});
    DatasetFields& fields = DatasetFields::of(query());
    // Takes field widths from the table's description before the rows are opened. A row with MC
    // "jp" and KD 10 gives field JP the size 10; fields other than the four shown are ignored.
    for (widths.first(); !widths.eof(); widths.next()) {
        const QString field = widths.asString(QStringLiteral("MC")).toUpper();
        if (field == QLatin1String("BM") || field == QLatin1String("MC") ||
            field == QLatin1String("JP") || field == QLatin1String("QY_FLAG"))
            fields.define(field, FieldKind::String).size = widths.asInteger(QStringLiteral("KD"));
    }
    query().close();
    query().setSql(QStringLiteral("select * from ") + table_ + QStringLiteral(" order by BM"));
    query().open();
    Edit_FilterContent->setText(filter);
    // Called directly because setText emits textChanged only when the text changes: an empty
    // filter would otherwise never reach the handler.
    Edit_FilterContentChange();
    panel->syncGrid();
}

void TFormChoiceCode::Edit_FilterContentChange() {
    const QString text = Edit_FilterContent->text();
    if (text.isEmpty()) {
        editor().setRowFilter({});
        panel->syncGrid();
        return;
    }
    const QString field = ComboBox_FilterItems->currentText();
    // "全部" passes all three tests and searches BM, MC and JP; any other choice passes one test and
    // searches that field alone.
    QList<QPair<QString, bool>> fields;
    if (field == QStringLiteral("全部") || field == QStringLiteral("编码"))
        fields.append({QStringLiteral("BM"), true});
    if (field == QStringLiteral("全部") || field == QStringLiteral("名称"))
        fields.append({QStringLiteral("MC"), false});
    if (field == QStringLiteral("全部") || field == QStringLiteral("简拼"))
        fields.append({QStringLiteral("JP"), false});
    // fields and text are captured by value, since the filter is kept and run after this method
    // has returned.
    editor().setRowFilter([fields, text](const Dataset& rows, int raw) {
        return PickLists::matchesSearch(rows, raw, fields, text);
    });
    // Moves to the first matching row, so Enter in the search box picks it straight away.
    query().first();
    panel->syncGrid();
}

void TFormChoiceCode::ComboBox_FilterItemsChange() {
    // Clearing emits textChanged, which removes the row filter. If the text was already empty no
    // filter is set and nothing needs to happen.
    Edit_FilterContent->clear();
}

void TFormChoiceCode::tbChoiceClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // Brings a cell still being edited into the row first, so that the code and name read next are
    // the ones on screen.
    panel->commitOpenEditor();
    code_ = rows.asString(QStringLiteral("BM"));
    name_ = rows.asString(QStringLiteral("MC"));
    // A row without a code cannot be chosen; the window stays open.
    if (!code_.isEmpty())
        accept();
}

void TFormChoiceCode::tbJPClick() {
    panel->commitOpenEditor();
    // Saves only when the fill reports true.
    if (PickLists::fillShortCodes(query(), {QStringLiteral("MC")}, QStringLiteral("JP")))
        tbSaveClick();
}

// Returns true when the key is used up and must not reach the focused widget. The order of the
// tests matters: the grid keeps its own Enter before the search box and the tab step are
// considered.
bool TFormChoiceCode::FormKeyDown(QWidget* focus, int key, const QString& text) {
    const bool inSearch = focus == Edit_FilterContent;
    DBGrid* grid = panel->DBGrid1;
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Up and Down move the current row while the cursor stays in the search box, so a search can
    // be refined and picked without leaving it.
    if (inSearch && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (query().isOpen())
            key == Qt::Key_Up ? query().prior() : query().next();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focus && (focus == grid || grid->isAncestorOf(focus)))
            return false;
        if (inSearch && !Edit_FilterContent->text().isEmpty()) {
            tbChoiceClick();
            return true;
        }
        // EnterToTab takes the key code by reference, 13 being carriage return, and sets it to 0
        // when it has handled the key. With an empty search box Enter comes here too.
        int typed = 13;
        DMWindows::EnterToTab(this, focus, typed, 0);
        return typed == 0;
    }
    // Picks wherever the focus is, so a plus sign cannot be typed into the search box or a grid
    // cell.
    if (text == QLatin1String("+")) {
        tbChoiceClick();
        return true;
    }
    return false;
}

bool TFormChoiceCode::eventFilter(QObject* watched, QEvent* event) {
    // While the window is hidden keys are left alone, although the filter is still installed.
    const QKeyEvent* key =
        isVisible() ? MasterEditorPanel::focusedKeyPress(this, watched, event) : nullptr;
    if (!key)
        return QDialog::eventFilter(watched, event);
    // Qt does not support exceptions passing through its event delivery, so a database error is
    // shown here and the key counts as handled.
    try {
        return FormKeyDown(static_cast<QWidget*>(watched), key->key(), key->text());
    } catch (const DbError& e) {
        warnOwner(this, e.text());
        return true;
    }
}

void TFormChoiceCode::reject() {
    // A refusal keeps the window open with its rows as they are. Escape arrives here, and so does
    // the title bar's close button, because QDialog turns a close into reject().
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::reject();
}
