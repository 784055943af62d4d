/*
 * Keeps a text box and one dataset field in step in both directions. Dataset signals lead to
 * refresh, the end of editing leads to commit, and the modified flag decides whether there is
 * typed text to protect or to write. The box holds a reference, so the dataset must outlive it.
 */
#include "masterdata/ui/FieldEdit.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"

FieldEdit::FieldEdit(QWidget* parent, Dataset& rows, const QString& field)
    : QLineEdit(parent), rows_(rows), field_(field) {
    setObjectName(QStringLiteral("DBEdit_") + field);
    connect(&rows_, &Dataset::currentChanged, this, &FieldEdit::refresh);
    connect(&rows_, &Dataset::rowChanged, this, &FieldEdit::refresh);
    connect(&rows_, &Dataset::modelReset, this, &FieldEdit::refresh);
    connect(this, &QLineEdit::editingFinished, this, &FieldEdit::commit);
    refresh();
}

void FieldEdit::refresh() {
    if (hasFocus() && isModified())
        return;
    showing_ = true;
    if (!rows_.isOpen() || rows_.isEmpty() || !rows_.hasField(field_))
        setText(QString());
    else
        setText(DatasetFields::of(rows_).displayText(field_, rows_.value(field_)));
    setModified(false);
    showing_ = false;
}

void FieldEdit::commit() {
    if (showing_ || !isModified() || isReadOnly() || !rows_.isOpen() || rows_.isEmpty())
        return;
    // Cleared before the write, because the field change can signal refresh, which would skip a
    // focused box still marked as modified.
    setModified(false);
    DatasetFields::of(rows_).setText(field_, text());
    refresh();
}
