#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The product lists of the price manager and the promotion manager: the enabled products of a
// category that pass up to three price conditions.
namespace ProductPriceList {

// The price kinds of these windows in list order: "进价" (JJ), then "批发价" .. "售价五".
QStringList kindCaptions();
// The column of the kind at position (GetPrice); "" outside the list.
QString columnAt(int position);
// The column of a kind caption; "" for an unknown caption.
QString columnOf(const QString& caption);

// One condition row: a price kind and the typed value. The rows mean "等于", "大于", "小于" in
// that order; a value that is not a number leaves its row out.
struct Condition {
    QString kind;
    QString value;
};
inline const char* const kComparisons[3] = {"=", ">", "<"};

// "select * from BM_SP where LB like <key>%" with the conditions, extra (a condition starting
// with "and"), "and QY_FLAG='T'" and " order by LB,BM". binds holds the values of extra on entry
// and every value of the statement in order on return.
QString sql(const QString& categoryKey, const QList<Condition>& conditions, const QString& extra,
            QVariantList& binds);

} // namespace ProductPriceList
