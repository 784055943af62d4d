#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QPair>
#include <QString>

// Voucher templates: a header BM_PZMB (code, name, summary, enabled) and its account lines
// JZPZ_MB (BM, XH 1..n) with optional default amounts; no auxiliary items.
namespace VoucherTemplates {

// (code, name) of the enabled templates in code order: the entry window's tree.
QList<QPair<QString, QString>> enabled(Connection& conn);
// The template's summary and its lines in XH order.
QString summaryOf(Connection& conn, const QString& code);
void openLines(Connection& conn, const QString& code, Dataset& lines);
// Replaces every line of a voucher's line dataset by one line per template line: ZY = summary,
// the account path and the default amounts as they stand. Nothing is saved.
void fill(Dataset& voucherLines, const QString& voucherId, const QString& summary,
          const Dataset& templateLines);
// "当前行[编码]还没有填呢！" with that row made current when a template has no code, else "".
QString checkCodes(Dataset& templates);
// Drops the lines without account and numbers the others 1..n under code (nothing written).
void tidyLines(Dataset& lines, const QString& code);
// Deletes the current template with its lines at once, in one transaction that also writes
// the rest of the list as it stands (so the list's pending delete never meets a row gone
// already). The refusal of checkCodes, else "". Throws DbError; then nothing is written and the
// list is back as stored, the template included.
QString remove(Connection& conn, Dataset& templates);
// Saves the templates and the lines of the template shown (code; previousCode the code its
// lines were read under, whose stored lines go when it differs), in one transaction: lines
// without account are dropped, the others numbered 1..n under the code. "" when saved, else
// the refusal of checkCodes. Throws DbError; then nothing is written and the edits stay
// pending.
QString save(Connection& conn, Dataset& templates, Dataset& lines, const QString& code,
             const QString& previousCode = {});

} // namespace VoucherTemplates
