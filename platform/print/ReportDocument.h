#pragma once

#include "platform/print/ReportLayout.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Dataset;
class QPagedPaintDevice;
class QPainter;
class QRectF;

// What a layout's expressions read: the bound datasets by name (SQL_MX, SQL_ZB...), and for
// every other name the caller's variable routine (a bill window's value routine). The routine
// answers nothing (nullopt) for a name it does not know; its errors are kept in the document's
// error list and the object prints empty.
struct ReportData {
    QHash<QString, Dataset*> datasets; // upper-case names
    std::function<std::optional<QString>(const QString& name)> variable;

    void addDataset(const QString& name, Dataset* dataSet) {
        datasets.insert(name.toUpper(), dataSet);
    }
    Dataset* dataset(const QString& name) const { return datasets.value(name.trimmed().toUpper()); }

    // Fields of a dataset a layout prints empty, sums included: the columns the operator may
    // not see (costs without the cost right), whatever the layout names.
    QSet<QString> withheld; // "DATASET.FIELD", upper case
    void withhold(const QString& name, const QStringList& fields) {
        for (const QString& f : fields)
            withheld.insert(name.trimmed().toUpper() + QLatin1Char('.') + f.trimmed().toUpper());
    }
    bool isWithheld(const QString& name, const QString& field) const {
        return !withheld.isEmpty() &&
               withheld.contains(name.trimmed().toUpper() + QLatin1Char('.') +
                                 field.trimmed().toUpper());
    }
};

// A layout filled with data and cut into pages, ready to paint on a preview, a printer or a
// PDF file. Built-in names: PAGE#, TOTALPAGES, LINE# (the master row's number), DATE, TIME, and
// SUM(DATASET."FIELD") over the rows of the current group (the whole dataset in the summary).
class ReportDocument {
public:
    // Walks the master dataset once; its current row is restored afterwards.
    static ReportDocument prepare(const ReportLayout& layout, const ReportData& data);

    int pageCount() const { return int(pages_.size()); }
    // Millimetres, orientation applied.
    QSizeF paperSize() const { return paper_; }
    int copies() const { return copies_; }
    // Expressions that failed, one text each (shown once by the caller, if at all).
    const QStringList& errors() const { return errors_; }

    // Paints page index (0-based) filling target (device units) with the paper.
    void paintPage(QPainter& painter, int index, const QRectF& target) const;
    // Sets the device's paper and paints every page (copies included when withCopies).
    void print(QPagedPaintDevice& device, bool withCopies = true) const;
    // Writes every page to a PDF file; throws LayoutError when the file cannot be written.
    void savePdf(const QString& fileName) const;

    // The texts of one page as printed, for the preview's search and for tests.
    QStringList pageTexts(int index) const;

private:
    struct Item {
        int band;       // index into the layout's bands
        int object;     // index into that band's objects
        QPointF origin; // millimetres of the band's top left on the paper
        QString text;   // resolved text (PAGE# and TOTALPAGES still as markers)
    };
    struct Page {
        QList<Item> items;
    };
    friend class ReportPager;

    ReportLayout layout_; // the objects the items point into
    QList<Page> pages_;
    QSizeF paper_;
    int copies_ = 1;
    QStringList errors_;

    QString finalText(const Item& item, int pageIndex) const;
};
