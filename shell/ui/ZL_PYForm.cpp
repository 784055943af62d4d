/*
 * Shows the rows of GG_HZ in an editable grid and writes the changes back on request. The form is
 * built first and loaded by FormCreate, so a window should come from create or open, which keep
 * that order. The grid's model and the save code share query_: edits collect there until
 * tbSaveClick posts the open row and applies all changes in one transaction. Enter in the grid is
 * caught by an event filter and moves the cell cursor instead.
 */
#include "shell/ui/ZL_PYForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"

#include <QKeyEvent>
#include <QTableView>
#include <memory>

TFormZL_PY::TFormZL_PY(QWidget* parent) : ModalListForm(parent) {
    setObjectName(QStringLiteral("FormZL_PY"));
    setWindowTitle(QStringLiteral("拼音首字"));
    auto* model = new DatasetModel(&query_, this);
    model->setColumns({QStringLiteral("HZ"), QStringLiteral("SZM")});
    model->setCaption(QStringLiteral("HZ"), QStringLiteral("汉字"));
    model->setCaption(QStringLiteral("SZM"), QStringLiteral("首字母"));
    buildControls(model,
                  {QStringLiteral("第一条"), QStringLiteral("上一条"), QStringLiteral("下一条"),
                   QStringLiteral("最后一条"), QStringLiteral("增加"), QStringLiteral("删除")},
                  QSize(360, 420));
    DBGrid1->installEventFilter(this);
}

TFormZL_PY::~TFormZL_PY() = default;

TFormZL_PY* TFormZL_PY::create(QWidget* owner) {
    // If FormCreate throws, the unique_ptr frees the half-made window; after release() the caller
    // owns it.
    auto form = std::make_unique<TFormZL_PY>(owner);
    form->FormCreate();
    return form.release();
}

int TFormZL_PY::open(QWidget* owner) {
    // A load failure throws here, before the modal run, and passes to the caller.
    TFormZL_PY* form = create(owner);
    const int result = Prompt::instance().runModal(form);
    form->FormClose();
    delete form;
    return result;
}

void TFormZL_PY::FormCreate() {
    query_.close();
    query_.setSql(QStringLiteral("select  *  from GG_HZ  order by HZ"));
    query_.open();
    // Export and print show the grid's columns under its titles.
    DatasetFields& fields = DatasetFields::of(query_);
    fields.define(QStringLiteral("HZ"), FieldKind::String).displayLabel = QStringLiteral("汉字");
    fields.define(QStringLiteral("SZM"), FieldKind::String).displayLabel = QStringLiteral("首字母");
    // The query selects all columns, so the ones not shown in the grid are hidden here. Names are
    // compared without case because the server decides how they come back.
    for (const QString& name : query_.fieldNames())
        if (FieldDef* def = fields.field(name))
            def->visible = !name.compare(QStringLiteral("HZ"), Qt::CaseInsensitive) ||
                           !name.compare(QStringLiteral("SZM"), Qt::CaseInsensitive);
    syncGrid();
}

void TFormZL_PY::tbSaveClick() {
    // Text still in a cell editor is not in the dataset yet; without this call it would be missing
    // from the save.
    commitOpenEditor();
    try {
        // A row still being edited or inserted is posted first so that its values are among the
        // updates applied below.
        if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
            query_.post();
        TransactionScope transaction(*query_.connection());
        query_.applyUpdates();
        // Reached only when applyUpdates has not thrown, so a failed update is never committed.
        transaction.commit();
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK);
}

void TFormZL_PY::navInsert() {
    if (!query_.isOpen())
        return;
    query_.insert();
    syncGrid();
    DBGrid1->setFocus();
}

// With two columns, Enter in row 3, column 0 goes to column 1; from there column 2 is past the
// end, so it goes to row 4, column 0. In the last row the cursor returns to column 0 of the same
// row.
void TFormZL_PY::DBGrid1EnterKey() {
    commitOpenEditor();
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
            // The key is used up here; passed on, the grid would handle Enter a second time in its
            // own way.
            return true;
        }
    }
    return ModalListForm::eventFilter(watched, event);
}
