#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

class Connection;

// The statements of the asset list and the change list, their values bound.
namespace AssetLists {

struct Statement {
    QString sql;
    QVariantList binds;
};

// "全部" (or the category "%") adds no condition; both or neither of inRegister and retired:
// every card.
struct AssetFilter {
    QString typeCode = QStringLiteral("%");
    QString useState = QStringLiteral("全部");
    QString useDept = QStringLiteral("全部");
    bool inRegister = true;
    bool retired = false;
};
Statement assetList(const AssetFilter& filter);

// The change records dated from..to (whole days), of a category, only those without a voucher.
struct ChangeFilter {
    QDate from, to;
    QString typeCode = QStringLiteral("%");
    bool unbooked = false;
};
Statement changeList(const ChangeFilter& filter);

// The names of the enabled top-level departments in code order: where assets are used.
QStringList topDepartments(Connection& conn);

// The filter-box text as a dataset filter over the fields ("" for an empty text).
QString textFilter(const QString& text, const QStringList& fields);

} // namespace AssetLists
