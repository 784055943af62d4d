#pragma once

#include "masterdata/ProductPriceList.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The pricing of many products at once, without its window: lists the enabled products of a
// category with their standard prices or one department's prices, recomputes price kinds from
// a base price by percentage, and saves the standard prices (all departments, "%") or the
// department's SP_Price rows. Products are never added or deleted here.
class PriceManager {
public:
    explicit PriceManager(Connection* connection);
    PriceManager(const PriceManager&) = delete;
    PriceManager& operator=(const PriceManager&) = delete;

    Dataset& products() { return products_; }

    // The columns a percentage applies to, in the order of the percentage boxes (PFJ .. P5);
    // they are also the keys of the percentages in Default.ini [PriceManager].
    static QStringList percentageColumns();

    // A lens-power range as typed; an empty or non-numeric bound is not applied.
    struct PowerRange {
        QString from;
        QString to;
    };
    // A power text compared with a range as numbers ("+2.00" lies below "+10.00"); a value that
    // is no number lies outside every range with a bound.
    static bool inRange(const QString& value, const PowerRange& range);

    struct Listing {
        QString categoryKey;
        QList<ProductPriceList::Condition> conditions;
        PowerRange sphere;   // QGD
        PowerRange cylinder; // SGD
        QString department = QStringLiteral("%");
    };
    // Lists the products; a department other than "%" shows its prices where it has a row.
    // Nothing is pending afterwards. Throws DbError.
    void list(const Listing& listing);
    // The department of the listed prices ("%" all).
    const QString& department() const { return department_; }

    // New price of every kind with a percentage p, for every listed row the search shows:
    // base x (p / 100 + 1) rounded to the price decimals. Rows without a base price keep their
    // prices. percentages are the eight typed texts ("" not applied); a text that is no number
    // stops before any row changes, after the message. True after "调价成功！".
    bool reprice(QWidget* owner, const QString& baseKind, const QStringList& percentages);

    // One transaction: the changed product rows (all departments), or the department's price
    // rows of every listed row the search shows, made where missing. True after "保存成功！".
    bool save(QWidget* owner);
    bool hasPendingChanges();

private:
    void saveDepartmentPrices();

    Dataset products_;
    QString department_ = QStringLiteral("%");
};
