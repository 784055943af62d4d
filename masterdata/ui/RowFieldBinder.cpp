/*
 * Keeps edit controls and the dataset's current row in step in both directions. Each bind stores a
 * closure that shows the field and connects the control's change signal to write; refresh runs the
 * stored closures. The shared flag showing_ is up during both writing and showing, so that neither
 * sets off the other in a loop. The bindings hold plain pointers, so the controls must live as
 * long as refresh can run.
 */
#include "masterdata/ui/RowFieldBinder.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

RowFieldBinder::RowFieldBinder(Dataset& rows, QObject* parent) : QObject(parent), rows_(rows) {
    connect(&rows_, &Dataset::currentChanged, this, &RowFieldBinder::refresh);
    connect(&rows_, &Dataset::modelReset, this, &RowFieldBinder::refresh);
    // The signal counts rows from 0 and recNo from 1, so with recNo 3 only a change of row 2
    // refreshes the controls.
    connect(&rows_, &Dataset::rowChanged, this, [this](int row) {
        if (row == rows_.recNo() - 1)
            refresh();
    });
}

bool RowFieldBinder::hasRow() const {
    return rows_.isOpen() && !rows_.isEmpty();
}

// Does nothing while controls are being filled, without a row, or when the text equals the stored
// value, so merely leaving a box does not mark the row as changed.
void RowFieldBinder::write(const QString& field, const QString& text) {
    if (showing_ || !hasRow() || rows_.asString(field) == text)
        return;
    showing_ = true;
    // Through the field's typed-text handler, as a grid edit goes.
    DatasetFields::of(rows_).setText(field, text);
    // Posts only if setting the text left the row in an edit or insert state.
    if (rows_.state() != Dataset::Browse)
        rows_.post();
    // The flag must be down before refresh, which otherwise returns at once. The refresh shows
    // what the field's handler really stored, including changes it made to other fields.
    showing_ = false;
    refresh();
}

void RowFieldBinder::bind(QLineEdit* edit, const QString& field) {
    bindings_.append({edit, field, [this, edit, field] {
                          edit->setText(hasRow() ? rows_.asString(field) : QString());
                      }});
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit, field] { write(field, edit->text()); });
}

void RowFieldBinder::bind(QPlainTextEdit* edit, const QString& field) {
    bindings_.append({edit, field, [this, edit, field] {
                          const QString v = hasRow() ? rows_.asString(field) : QString();
                          // Each keystroke is written and ends in a refresh. Setting identical
                          // text again would send the cursor back to the start and drop the undo
                          // history.
                          if (edit->toPlainText() != v)
                              edit->setPlainText(v);
                      }});
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, field] { write(field, edit->toPlainText()); });
}

void RowFieldBinder::bind(QCheckBox* box, const QString& field) {
    bindings_.append({box, field, [this, box, field] {
                          box->setChecked(hasRow() && rows_.asString(field) == QLatin1String("T"));
                      }});
    // clicked comes from the user only, so setChecked during a refresh writes nothing. Any stored
    // value other than "T" shows as unchecked.
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
        write(field, on ? QStringLiteral("T") : QStringLiteral("F"));
    });
}

void RowFieldBinder::bind(QComboBox* combo, const QString& field) {
    bindings_.append({combo, field, [this, combo, field] {
                          const QString v = hasRow() ? rows_.asString(field) : QString();
                          // A value that is not among the item data gives -1: an editable box then
                          // shows it as text, a fixed list shows no selection.
                          const int i = combo->findData(v);
                          if (i >= 0)
                              combo->setCurrentIndex(i);
                          else if (combo->isEditable())
                              combo->setEditText(v);
                          else
                              combo->setCurrentIndex(-1);
                      }});
    connect(combo, &QComboBox::activated, this,
            [this, combo, field](int index) { write(field, combo->itemData(index).toString()); });
}

void RowFieldBinder::refresh() {
    if (showing_)
        return;
    // Setting plain text emits textChanged, and the flag keeps that from being written back to the
    // row.
    showing_ = true;
    for (const Binding& b : std::as_const(bindings_)) {
        b.widget->setEnabled(hasRow());
        b.show();
    }
    showing_ = false;
}
