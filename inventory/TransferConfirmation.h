#pragma once

#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

#include <QDate>
#include <QString>

class Dataset;

// The receiving department's confirmation "调入确认" of audited transfer bills: confirming books
// the goods of every line into the in department's store (a section books to its parent, as the
// audit's direct in side does) at the line's JE, cancelling takes them out again; QR flips and
// QRR names the operator. Each runs in one transaction that locks and reads the bill's header
// again and acts only while the bill is still audited with the QR the caller saw; otherwise it
// refuses with stateChanged() and posts nothing, so the in side is never posted twice.
namespace TransferConfirmation {

enum class Step { Confirm, Cancel };

// "确认调入" or "取消确认".
QString actionWord(Step step);
QString stateChanged();
QString subject();

struct ListFilter {
    QDate from, to;
    // A department code (with its sub-departments), or "%" for the operator's departments.
    QString department = QStringLiteral("%");
    bool confirmed = false;
};
// The audited transfers of the in department waiting (or confirmed) in the date range, by date
// and number.
void openList(Connection& conn, Dataset& rows, const ListFilter& filter);
// The lines of a bill by XH.
void openLines(Connection& conn, Dataset& lines, const QString& billNo);

// Confirms (QR "F" -> "T") or cancels (QR "T" -> "F") the bill, for operatorName, in one
// transaction. Throws DbError with the reason; then nothing has changed.
void run(Connection& conn, const QString& billNo, Step step, const QString& operatorName,
         const LoginOptions& options);

} // namespace TransferConfirmation
