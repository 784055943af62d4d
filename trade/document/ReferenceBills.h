#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// The queries of the reference-bill picker over one bill kind's header table. Both list only
// audited bills, limited by the department (a prefix match of BMBM, DCBMBM for transfers; "%"
// means the operator's departments) and, when given, the partner; the listing adds the date
// range, the number search the beginning of the number instead.
struct ReferenceQuery {
    QString sql;
    QVariantList binds;
};

struct ReferenceFilter {
    QString headerTable;
    QString department; // a code, or "%" for all the operator may see
    QString partner;    // empty: not limited
};

ReferenceQuery ReferenceListing(const ReferenceFilter& filter, const QDate& from, const QDate& to);
ReferenceQuery ReferenceByNumber(const ReferenceFilter& filter, const QString& numberStart);
// The department column of the header table.
QString ReferenceDepartmentColumn(const QString& headerTable);
