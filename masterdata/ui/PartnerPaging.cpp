/*
 * Holds the page position of a list as plain numbers and mirrors it in the footer's controls. The
 * moves change only the page number and read nothing: the caller moves, runs its query, stores the
 * counts and then calls showPage. With a page size of 0 showPage derives the counts from the rows
 * itself.
 */
#include "masterdata/ui/PartnerPaging.h"

#include "masterdata/ui/MasterEditorPanel.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

void PartnerPaging::addControls(QWidget* footer, QHBoxLayout* row) {
    row->addWidget(new QLabel(QStringLiteral("每页显示行数："), footer));
    sizeEdit = new QLineEdit(footer);
    sizeEdit->setObjectName(QStringLiteral("Edit_PageSize"));
    sizeEdit->setToolTip(QStringLiteral("值为[0]时不分页"));
    sizeEdit->setMaximumWidth(60);
    row->addWidget(sizeEdit);
    info = new QLabel(footer);
    info->setObjectName(QStringLiteral("Label_PageInfo"));
    row->addWidget(info);
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
    } buttons[] = {{&first, "spFirst", "首页"},
                   {&prior, "spPrior", "上页"},
                   {&next, "spNext", "下页"},
                   {&last, "spLast", "尾页"}};
    // The table holds addresses of the members, so the loop fills first to last directly.
    // Auto-default is off so that Enter in a dialog does not press a page button.
    for (const auto& b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), footer);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setAutoDefault(false);
        row->addWidget(*b.button);
    }
}

void PartnerPaging::toPrior() {
    no = std::max(1, no - 1);
}

void PartnerPaging::toNext() {
    // The lower bound is applied last, so an empty list stays on page 1: with count 0 and no 1,
    // min gives 0 and max gives 1. On page 3 of 3 it stays 3.
    no = std::max(1, std::min(count, no + 1));
}

void PartnerPaging::toLast() {
    no = std::max(1, count);
}

bool PartnerPaging::takeTypedSize() {
    // A negative entry such as -5 becomes 0, which means unpaged, and the box is rewritten to show
    // the value in force.
    const int typed = std::max(0, TFormDM::StrToIntOrZero(sizeEdit->text()));
    sizeEdit->setText(QString::number(typed));
    if (typed == size)
        return false;
    size = typed;
    // A page number means other rows under another size: page 5 starts at row 81 with 20 rows a
    // page, but at row 201 with 50.
    no = 1;
    return true;
}

void PartnerPaging::showPage(const Dataset& rows) {
    if (size == 0) {
        records = rows.recordCount();
        count = records ? 1 : 0;
    }
    ShowPageInfo(first, prior, next, last, info, size, no, count, records);
}

bool selectPartnerCategoryNode(QTreeWidget* tree, const QString& key) {
    // Walks the nodes now in the tree, so a child that has not been loaded yet is not found. A hit
    // also fires the tree's current-item signals.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (MasterEditorPanel::keyOf(*it) == key) {
            tree->setCurrentItem(*it);
            return true;
        }
    return false;
}
