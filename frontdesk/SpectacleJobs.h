#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The spectacle job on an optometry bill: selection XJZT, processing JGZT, pick-up QJZT.
namespace SpectacleJobs {

// The stage button a job enables: 1 selection and payment, 2 start processing, 3 processing
// finished, 4 pick-up, 0 none. The audit flag plays no part.
int Stage(const QString& xjzt, const QString& jgzt, const QString& qjzt);

// The list's filter: the tab (0..4), the dates, the department ("%" for all), the staff names
// and, on the last tab, the chosen state values ("" for all).
struct Filter {
    int tab = 0;
    QDate from, to;
    QString dept = QStringLiteral("%");
    QString optometrist, lensMaker;
    QString xjzt, jgzt, qjzt;
};
// The list statement with every typed value bound.
QString ListQuery(const Filter& filter, QVariantList& binds);

// The values of a state column in order ("XJZT", "JGZT", "QJZT").
QStringList StateValues(const QString& column);
// The first step of the job order the three states break, "" when they keep it: a job is
// processed only after selection and picked up only after processing.
QString OrderRefusal(const QString& xjzt, const QString& jgzt, const QString& qjzt);

// Each write below is one transaction; DbError on failure, then nothing is written.
void StartProcessing(Connection& conn, const QString& id, const QString& lensMakerCode,
                     const QString& lensMakerName);
// The final inspection (a YGD_MX dataset on one row, edited) and, when finishing, JGZT
// "已完工" on the job.
void SaveInspection(Connection& conn, const QString& id, Dataset& inspection, bool finish);
// What the job's sale (ID_XSD) still has to be paid, 0 without a sale.
double OpenAmount(Connection& conn, const QString& saleId);
// The refusal of a pick-up while the sale still has an open amount, "" when it may go on.
QString PickUpRefusal(Connection& conn, const QString& saleId);
// Refuses (DbError) while the job's sale still has an open amount.
void PickUp(Connection& conn, const QString& id, const QDate& date);
// A manual correction of one state column: needs the bill's edit right (checked by the
// caller) and, on an audited job, must keep the job order. Choosing "待取镜" clears QJRQ; leaving
// it sets QJRQ to serverDate. Throws DbError with the refusal.
void CorrectState(Connection& conn, const QString& id, const QString& column, const QString& value,
                  const QDate& serverDate);

} // namespace SpectacleJobs
