#pragma once

#include "platform/db/Connection.h"

class Dataset;

#include <QList>
#include <QString>
#include <QStringList>

// One table of an exchange, as the data dictionary GG_TB_ZB lists it.
struct ExchangeTable {
    QString TableName;
    QString DisplayName;
    QString UpDownFlag;

    // The name up to and including its first "_" ("XSD_"); empty without one.
    QString prefix() const;
    // Character 1 of UpDownFlag "1": the line table prefix + "MX" travels.
    bool linesTravel() const;
    // Character 2 "1": the settlement table prefix + "JS" travels.
    bool settlementTravels() const;
    QString lineTable() const { return prefix() + QStringLiteral("MX"); }
    QString settlementTable() const { return prefix() + QStringLiteral("JS"); }
};

namespace ExchangeTables {

// The ticked rows (IsExecute "T") of the set's GG_TB_ZB, in ID order: of the given classes
// (IsType), or of the given names when names is not empty. DisplayName is BillName where a row
// has one. Names that are not plain identifiers are refused with DbError.
QList<ExchangeTable> ticked(Connection& set, const QStringList& classes,
                            const QStringList& names = {});
// The business tables of a store file: class 2 with a non-empty UpDownFlag.
QList<ExchangeTable> tickedBusiness(Connection& set);
// The base tables: classes 1 and 3.
QList<ExchangeTable> tickedBase(Connection& set);
// The nine tables the front desk uploads, in this order.
const QStringList& frontDeskUploadTables();

// A window's open list of GG_TB_ZB rows: walked from last to first, an empty IsExecute becomes
// "F" and a row with a BillName gets it as DisplayName; the changes are written back.
void prepareList(Dataset& list);
// Every listed row's IsExecute set to ticked ("T") or not ("F"), last to first, written back.
void tickList(Dataset& list, bool ticked);
// The list's pending ticks written to GG_TB_ZB.
void writeList(Dataset& list);
// The ticked rows of the list, in its order.
QList<ExchangeTable> tickedOf(const Dataset& list);

} // namespace ExchangeTables
