/*
 * Shows the account chart as a tree that grows by clicks. The constructor creates the top nodes,
 * and loadChildren adds the direct children of the clicked node from BM_KM. The code in
 * Qt::UserRole links a node to its table row, and having children marks a node as loaded.
 */
#include "ledger/ui/AccountTree.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"

#include <QSqlQuery>

namespace {
// The position gives the class code, so the order matters: index 0 becomes code "1" and the label
// "1.资产类科目".
const char* const kClasses[] = {"资产类", "负债类", "权益类", "成本类", "损益类"};
}

AccountTree::AccountTree(QWidget* parent, Connection& conn, bool withAll)
    : QTreeWidget(parent), conn_(conn) {
    setObjectName(QStringLiteral("tv_km"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (withAll) {
        auto* all = new QTreeWidgetItem(this, {QStringLiteral("全部")});
        all->setData(0, Qt::UserRole, QStringLiteral("%"));
    }
    for (int c = 0; c < 5; ++c) {
        const QString code = QString::number(c + 1);
        auto* node =
            new QTreeWidgetItem(this, {code + QLatin1Char('.') + QString::fromUtf8(kClasses[c]) +
                                       QStringLiteral("科目")});
        node->setData(0, Qt::UserRole, code);
    }
    // Loading hangs on the mouse click, so moving the selection by keyboard selects a node without
    // loading its children.
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { loadChildren(node); });
}

QString AccountTree::codeOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* AccountTree::findCode(const QString& code) const {
    // The iterator takes a non-const tree, hence the cast; nothing is changed. An account whose
    // parent has not been loaded yet is not found.
    for (QTreeWidgetItemIterator it(const_cast<AccountTree*>(this)); *it; ++it)
        if (codeOf(*it) == code)
            return *it;
    return nullptr;
}

void AccountTree::loadChildren(QTreeWidgetItem* node) {
    if (!node || node->childCount() > 0)
        return;
    const QString code = codeOf(node);
    if (code == QLatin1String("%"))
        return;
    try {
        // Children refer to their parent by ID, not by code: for class "1" the ID of the row with
        // BM 1 is read first, then the rows whose FL equals that ID. Without such a row the node
        // stays as it is.
        const QVariant id = conn_.scalar(QStringLiteral("select ID from BM_KM where BM=?"), {code});
        if (!id.isValid())
            return;
        conn_.query(QStringLiteral("select BM,MC from BM_KM where FL=? order by BM"), {id},
                    [node](QSqlQuery& q) {
                        while (q.next()) {
                            auto* child = new QTreeWidgetItem(
                                node,
                                {q.value(0).toString() + QLatin1Char('.') + q.value(1).toString()});
                            child->setData(0, Qt::UserRole, q.value(0).toString());
                        }
                    });
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    node->setExpanded(true);
}
