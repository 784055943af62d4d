/*
 * Gives the master-data windows their shared button, navigator and grid handling. Buttons and
 * navigator actions both go through runGuarded, which turns a DbError into a warning and lets
 * other exceptions pass. The row helpers work on the dataset's current row, and syncGridToRow
 * carries that position over to the grid.
 */
#include "masterdata/ui/GridTools.h"

#include "masterdata/MasterEditor.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/qt/DBGrid.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

void runGuarded(QWidget* window, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const DbError& e) {
        warnOwner(window, e.text());
    }
}

QPushButton* guardedPushButton(QWidget* window, QWidget* parent, const char* name,
                               const char* caption, std::function<void()> handler) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // The window is the connection's context object, so Qt drops the connection when the window is
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(button, &QPushButton::clicked, window,
                     [window, handler = std::move(handler)] { runGuarded(window, handler); });
    return button;
}

QToolBar* recordNavigator(QWidget* window, QWidget* parent,
                          std::initializer_list<NavigatorAction> actions) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("DBNavigator1"));
    for (const NavigatorAction& n : actions) {
        QAction* a = bar->addAction(QString::fromLatin1(n.text));
        a->setToolTip(QString::fromUtf8(n.hint));
        // The handler is copied because the initializer list's elements do not outlive this call.
        QObject::connect(a, &QAction::triggered, window,
                         [window, handler = n.handler] { runGuarded(window, handler); });
    }
    return bar;
}

void stepRows(Dataset& rows, RowStep step) {
    if (!rows.isOpen())
        return;
    switch (step) {
    case RowStep::First:
        rows.first();
        break;
    case RowStep::Prior:
        rows.prior();
        break;
    case RowStep::Next:
        rows.next();
        break;
    case RowStep::Last:
        rows.last();
        break;
    }
}

void syncGridToRow(DBGrid* grid, Dataset& rows) {
    if (!rows.isOpen() || rows.isEmpty() || !grid->model())
        return;
    // recNo counts from 1 and model rows from 0, so record 4 is grid row 3. Without a valid
    // current cell, column 0 is used.
    const int row = rows.recNo() - 1;
    const QModelIndex current = grid->currentIndex();
    if (current.row() != row)
        grid->setCurrentIndex(grid->model()->index(row, current.isValid() ? current.column() : 0));
}

void commitGridEditors(DBGrid* grid) {
    grid->postEdit();
}
