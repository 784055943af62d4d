#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <array>

// The net pay of the audited months of one year, per employee and month or per month.
namespace PayrollSummary {

struct EmployeeRow {
    QString code;
    QString name;
    std::array<double, 12> months{};
    double total = 0;
};
// One row per employee (code, name) in that order; months not audited count nowhere.
QList<EmployeeRow> PerEmployee(Connection& conn, const QString& year);

struct MonthRow {
    QString month;
    double total = 0;
};
// One row per audited month, ordered by the month's text ("1", "10", "11", "12", "2" ...).
QList<MonthRow> PerMonth(Connection& conn, const QString& year);

} // namespace PayrollSummary
