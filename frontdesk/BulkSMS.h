#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The recipients of the bulk SMS window: partners and card holders under the roots of its
// recipient tree, narrowed by the statistic conditions and the search; every typed value is
// bound.
namespace BulkSMS {

// A condition piece: SQL with "?" marks (names and keywords from code) and their values.
struct Condition {
    QString sql;
    QVariantList binds;
    void add(const QString& piece, const QVariantList& values = {}) {
        sql += piece;
        binds += values;
    }
    void add(const Condition& other) { add(other.sql, other.binds); }
};

// The roots of the recipient tree (1 suppliers .. 7 card expiry) and a node key "k.code"
// ("k.*" the root itself).
enum Root { Suppliers = 1, Dealers, Members, Customers, Levels, Birthdays, CardExpiry };
QString RootCaption(int root, const QString& alertDays);
struct NodeKey {
    int root = 0;
    QString code; // "*" for the root
};
NodeKey ParseKey(const QString& key);
QString MakeKey(int root, const QString& code);
// The partner kind whose categories hang under a root (3 for the birthday and card roots, 0
// for the levels).
int CategoryKind(int root);
// The other right a root needs: SEE_GHS for the suppliers, HY_SEE for the rest.
QString RootRight(int root);

// The day birthdays are reminded for: the server date plus the advance days (the server date
// itself when they are not a whole number).
QDate ReminderDay(const QDate& serverDate, const QString& alertDays);
// The condition of a node; the card list's carries the aliases B (partner) and C (card).
Condition NodeCondition(const NodeKey& key, const QDate& serverDate, const QString& alertDays);

// The statistic columns, caption and column, in the combo's order.
QList<QPair<QString, QString>> StatisticColumns();
// One row of the statistic conditions; the three rows compare with "=", ">" and "<".
struct Statistic {
    QString column;
    QString value;
};
// An empty or unreadable value adds nothing: a date column (its name holds "RQ") needs a date,
// the others a number.
Condition StatisticConditions(const QList<Statistic>& rows, const QString& alias = {});

// One page of the partner list (BM_WLDW, key BM) or of the card list (HY_CARD C with BM_WLDW B,
// key C.CARD): node and statistic conditions, enabled partners, and the search condition
// (PartnerFilter, "" for none). Page size 0 reads every row. Both lists get the tick column
// XZ_FLAG, "F" on every row, kept in the rows only.
void OpenPartnerPage(Dataset& rows, const Condition& node, const Condition& statistics,
                     const QString& search, int pageSize, int pageNo, int& pageCount,
                     int& recordCount);
void OpenCardPage(Dataset& rows, const Condition& node, const Condition& statistics,
                  const QString& search, int pageSize, int pageNo, int& pageCount,
                  int& recordCount);
// Sets the tick of every row.
void TickAll(Dataset& rows, bool ticked);

// The mobile numbers of the ticked rows: the first mobile part of SJ, a blank and DH.
QStringList CollectTicked(Dataset& rows);
// The numbers to send to: each number once, in list order.
QStringList Recipients(const QStringList& list);

// Appends the message as a phrase of the category "自定义" by author.
void SavePhrase(Connection& conn, const QString& text, const QString& author);

// The company's short name, address and telephone (GG_XTBL).
struct Company {
    QString shortName, address, phone;
};
Company ReadCompany(Connection& conn);
// "  " + short name + " 地址：" + address + " 电话：" + phone + "。"
QString CompanySignature(const Company& c);

} // namespace BulkSMS

// The common phrases (SMS_LB categories by name, SMS_ZB phrases by category name).
namespace BulkSMS {
QStringList PhraseCategories(Connection& conn);
void OpenPhrases(Dataset& phrases, const QString& category);
// Writes the phrases in one transaction. Throws DbError (rolled back, the edits kept).
void SavePhrases(Connection& conn, Dataset& phrases);
void AddCategory(Connection& conn, const QString& name);
// Deletes the category and its phrases.
void DeleteCategory(Connection& conn, const QString& name);
} // namespace BulkSMS
