#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;

// The system log GG_LOG as its window lists, filters and clears it.
namespace SystemLogQuery {

// The filter choices in list order; "全部" first.
QStringList filterFields();
// The row filter for a choice and a text: codes match by prefix, the other columns anywhere;
// "全部" any of the five. Empty for an empty text. The text enters only as a quoted literal.
QString rowFilter(const QString& field, const QString& text);
// Lists the rows logged from the start of from to the end of to, newest first.
void open(Dataset& log, const QDate& from, const QDate& to);
// Removes every row of the log.
void clear(Connection& conn);
// Title of the printed or exported list: caption + "-" + yyyymmdd of the day.
QString reportTitle(const QString& caption, const QDate& day);

} // namespace SystemLogQuery
