#pragma once

#include <QTreeWidget>

class Connection;

// The account tree of the ledger windows ("tv_km"): the five class nodes ("1.资产类科目" …),
// optionally headed by "全部" (code "%"), and their accounts loaded on demand by a click.
// Each node carries its code.
class AccountTree : public QTreeWidget {
    Q_OBJECT
public:
    AccountTree(QWidget* parent, Connection& conn, bool withAll);

    // The code of a node ("" for none).
    static QString codeOf(const QTreeWidgetItem* node);
    // A class node or "全部": the top level.
    static bool isTopNode(const QTreeWidgetItem* node) { return node && !node->parent(); }
    QString currentCode() const { return codeOf(currentItem()); }
    // The node of a code among those loaded, or null.
    QTreeWidgetItem* findCode(const QString& code) const;

    // tv_kmClick: a node without children reads the accounts under it and expands; one with
    // nothing below stays childless and is read again at the next click.
    void loadChildren(QTreeWidgetItem* node);

private:
    Connection& conn_;
};
