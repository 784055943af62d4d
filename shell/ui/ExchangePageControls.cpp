/*
 * Builds the rows, table list and memos that several windows place in their own Qt layouts.
 * Widgets created here are children of the owner or page passed in, which frees them, so the
 * returned pointers are for use and not for deletion. The add functions append to the caller's
 * layout, so the order of calls is the order on screen, while button and check leave placing to
 * the caller. No signals are connected here.
 */
#include "shell/ui/ExchangePageControls.h"

#include "platform/db/Dataset.h"
#include "platform/ui/qt/DBGrid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace ExchangePageControls {

// With an empty left list the stretch comes first and pushes the other controls to the right edge.
void addRow(QBoxLayout* layout, std::initializer_list<QWidget*> left,
            std::initializer_list<QWidget*> right) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch();
    for (QWidget* w : right)
        row->addWidget(w);
    layout->addLayout(row);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog push buttons are auto-default, so Enter in another control could otherwise
    // press one.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

TableList addTableList(QWidget* owner, QBoxLayout* layout, Dataset* list) {
    TableList out;
    auto* heading = new QHBoxLayout;
    // Stays blank until showPageHeading is called with the returned list.
    out.heading = new QLabel(owner);
    out.heading->setObjectName(QStringLiteral("PanelTs"));
    out.all = check(owner, "CheckBox1", QStringLiteral("选中"));
    heading->addWidget(out.heading, 1);
    heading->addWidget(out.all);
    layout->addLayout(heading);
    DBGrid* grid = out.grid = new DBGrid(owner);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataset(list);
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("TableName"), QStringLiteral("表名"), 90, false);
    grid->addColumn(QStringLiteral("DisplayName"), QStringLiteral("说明"), 140, false);
    grid->column(grid->addColumn(QStringLiteral("IsExecute"), QStringLiteral("选中"), 40, true))
        .checkBox = true;
    grid->endUpdate();
    layout->addWidget(grid, 1);
    return out;
}

// Call it again after each page change, as nothing here follows the tabs. Without a current page
// the text is "<<>>功能相关表：".
void showPageHeading(const TableList& list, const QTabWidget* pages) {
    list.heading->setText(QStringLiteral("<<") + pages->tabText(pages->currentIndex()) +
                          QStringLiteral(">>功能相关表："));
}

// Both edits start at Qt's default date, 1 January 2000, until the caller sets them.
DateRange addDateRange(QWidget* page, QBoxLayout* layout, const char* fromName,
                       const char* toName) {
    DateRange out{new QDateEdit(page), new QDateEdit(page)};
    out.from->setObjectName(QLatin1String(fromName));
    out.to->setObjectName(QLatin1String(toName));
    for (QDateEdit* d : {out.from, out.to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("业务日期范围："), page));
    row->addWidget(out.from);
    row->addWidget(new QLabel(QStringLiteral("至"), page));
    row->addWidget(out.to);
    row->addStretch();
    layout->addLayout(row);
    return out;
}

QPlainTextEdit* addMemo(QWidget* page, QBoxLayout* layout, const QString& caption,
                        const char* name) {
    layout->addWidget(new QLabel(caption, page));
    auto* m = new QPlainTextEdit(page);
    m->setObjectName(QLatin1String(name));
    // This stops typing only; code can still write to the memo.
    m->setReadOnly(true);
    layout->addWidget(m, 1);
    return m;
}

} // namespace ExchangePageControls
