#pragma once

#include "reports/ReportSummary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The document finder: the header tables it reads, each with its grid columns, captions,
// filters, cost columns and footer sums, and the search statement over one of them. A table
// that is not in this list is never read, whatever the data dictionary names.
namespace DocumentFinder {

enum class Products {
    None,   // money and service documents: no product or category filter
    Lines,  // a line of the document carries the product
    Header, // split and assembly bills carry the product on the header
};

enum class Group { Purchase, Sales, Money, Other };

struct Kind {
    const char* table; // the header table, "RKD_ZB"
    Group group;
    QStringList columns; // grid order, calculated ones included
    Products products;

    // The kind code before "_" ("RKD") and the line table ("RKD_MX").
    QString code() const;
    bool has(const QString& column) const { return columns.contains(column); }
    bool transfer() const;
    bool departments() const { return has(QStringLiteral("BMMC")) || transfer(); }
    bool partner() const { return has(QStringLiteral("DWMC")); }
    // The caption of a column in this kind (attribute columns: the account set's captions).
    QString caption(const QString& column) const;
    // Flags shown only through their calculated caption.
    bool hidden(const QString& column) const;
    bool calculated(const QString& column) const;
    // Columns shown only to an operator with SEE_CB.
    QStringList costColumns() const;
    // The footer's sums (the count stands under ID).
    QStringList footerSums() const;
};

const QList<Kind>& Kinds();
// The kind of header table, nullptr when the finder does not read it.
const Kind* FindKind(const QString& table);

struct Offered {
    QString table, name;
};
// The dictionary's kinds with a bill name, in dictionary order, those the finder reads only.
QList<Offered> OfferedKinds(Connection& conn);

enum class State { All, Audited, Pending };

struct Filter {
    QDate from, to;
    QString product;                                   // "" none
    QString category = QStringLiteral("%");            // "%" every category
    QString partner;                                   // "" none
    QString department = QStringLiteral("%");          // the sending one for transfers
    QString receivingDepartment = QStringLiteral("%"); // transfers only
    State state = State::All;
    QString condition; // the condition dialog's text
};

// The headers of kind matching filter, by date and number; the filters a kind lacks are
// ignored. The calculated captions come with the row.
ReportSummary::Statement Search(const Kind& kind, const Filter& filter);
// No rows, but the kind's columns.
QString EmptyStatement(const Kind& kind);

// The write-off kinds' names ("" for an unknown kind).
QString WriteOffName(int kind);

} // namespace DocumentFinder
