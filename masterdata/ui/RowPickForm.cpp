/*
 * Lets the user pick one row of a dataset that belongs to the caller. The choice is handed back
 * through the dataset itself: confirming moves its current record to the selected row, and pickRow
 * reports only whether that happened. Cancelling leaves the record where it was.
 */
#include "masterdata/ui/RowPickForm.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

RowPickForm::RowPickForm(QWidget* owner, const QString& caption, Dataset& rows,
                         const QStringList& columns)
    : QDialog(owner), rows_(rows) {
    setObjectName(QStringLiteral("FormRowPick"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->beginUpdate();
    for (const QString& c : columns) {
        // Each entry reads "field=title": "MC=名称" has eq = 2 and yields "MC" and "名称". Without "="
        // eq is -1, and Qt then returns the whole entry for both parts, so the field name serves
        // as title.
        const int eq = c.indexOf(QLatin1Char('='));
        DBGrid1->addColumn(c.left(eq), c.mid(eq + 1), 120);
    }
    DBGrid1->endUpdate();
    DBGrid1->setDataset(&rows_);
    // Starts on the caller's current record; recNo counts from 1 and model rows from 0.
    if (!rows_.isEmpty())
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(rows_.recNo() - 1, 0));
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    // Makes Enter confirm the selection.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &RowPickForm::btOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &RowPickForm::btOKClick);
    resize(560, 380);
}

// With no rows the dialog stays open and can only be cancelled. The record is moved before accept,
// so the caller finds the chosen row current. Grid row 4 becomes record 5; without a valid grid
// index the record stays as it is.
void RowPickForm::btOKClick() {
    const QModelIndex current = DBGrid1->currentIndex();
    if (rows_.isEmpty())
        return;
    if (current.isValid())
        rows_.setRecNo(current.row() + 1);
    accept();
}

// True means that rows now stands on the chosen record; after false the caller must not take the
// current record as a choice.
bool pickRow(QWidget* owner, const QString& caption, Dataset& rows, const QStringList& columns) {
    RowPickForm form(owner, caption, rows, columns);
    return Prompt::instance().runModal(&form) == QDialog::Accepted && !rows.isEmpty();
}
