#pragma once

#include "platform/print/ReportDocument.h"

#include <QString>
#include <QStringList>

class Dataset;

// What a bill layout prints from: the lines as SQL_MX (the master data), and every other name,
// the header's SQL_ZB."FIELD" among them, answered by TFormDM::GetReportValue.
ReportData BillReportData(const Dataset* header, Dataset* detail, const QString& titleSuffix,
                          double amount);

// The plain variable names GetReportValue answers, for the designer's list.
QStringList BillReportVariables();
