#pragma once

#include "platform/print/ReportDocument.h"
#include "platform/print/ReportLayout.h"

#include <QString>
#include <functional>

class Dataset;
class QWidget;

// Printing of the member windows that are not bill windows (card issue, shift handover): the
// bill format of their short name and their own layout variables.
struct WindowPrintFormat {
    ReportLayout layout;
    bool reportLoaded = false;
    bool preview = true;
    QString receiptFile; // a receipt layout instead of a report layout

    // Resolves the format of shortName again.
    void load(const QString& shortName);
    bool loaded() const { return reportLoaded || !receiptFile.isEmpty(); }
    // getValue answers a variable or leaves "empty"; header's SQL_ZB and detail as SQL_MX.
    // False when there is no format.
    bool print(QWidget* owner, const QString& title, Dataset& header, Dataset& detail,
               const std::function<void(const QString& name, QString& value)>& getValue) const;
};
