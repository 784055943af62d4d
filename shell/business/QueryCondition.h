#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <optional>

class Connection;
class Dataset;

// The filter a report or list window gets from the condition dialog: condition items per
// report key (GG_CXXM), the operator's saved conditions per key (GG_CXTJ) and the predicates
// each kind of item adds. Values enter the predicates only quoted (single quotes doubled) or
// as converted numbers; column expressions and code tables come from GG_CXXM, never from input.
class QueryCondition {
public:
    // A condition item: caption, kind ("Lookup1".."Lookup4", "choice1", "choice2", "numeric",
    // "string", "date"), kind parameters and the column or expression it applies to.
    struct Item {
        QString XM;
        QString LX;
        QString Z1;
        QString Z2;
        QString ZD;
    };
    // One condition of the list: caption, operator shown, value shown and the SQL predicate.
    struct Condition {
        QString XM;
        QString FH;
        QString Z1;
        QString Z2;
    };
    // A drop-down entry: its code and the text shown.
    struct Entry {
        QString code;
        QString name;
    };

    // The key the dialog works under: "PUBLIC" for an empty key.
    static QString reportKey(const QString& key);

    // The items of a report key in XH order.
    static QList<Item> loadItems(Connection& conn, const QString& key);
    // Items for a report's result: one per field of the dataset whose caption is not "单位" and
    // that a "PUBLIC" item mentions, with that item's kind and parameters.
    static QList<Item> itemsForFields(Connection& conn, Dataset& query);

    // "Lookup1" lists: code "-" name ";" ...; text after the last ";" is ignored.
    static QList<Entry> fixedEntries(const QString& z2);
    // The drop-down of a "Lookup" item: the fixed list, or the enabled rows of its code table
    // (limited to the operator's departments for BM_BM and BM_YG; "Lookup4" names indented by
    // four blanks per level).
    static QList<Entry> lookupEntries(Connection& conn, const Item& item);

    static Condition lookupCondition(const Item& item, const QString& code, const QString& shown);
    // Partner or product: the name shown, the code compared.
    static Condition codeCondition(const Item& item, const QString& code, const QString& name);
    // op is "=", "<" or ">"; nothing when the text is not a number.
    static std::optional<Condition> numberCondition(const Item& item, const QString& op,
                                                    const QString& text);
    static Condition textCondition(const Item& item, const QString& text);
    // From the start of the first day to the end of the last.
    static QList<Condition> dateConditions(Connection& conn, const Item& item, const QDate& from,
                                           const QDate& to);

    // The predicates joined by " and " ('' for none).
    static QString conditionText(const QList<Condition>& conditions);

    // A condition with "?" marks and their values, in order.
    struct Bound {
        QString sql;
        QVariantList binds;
    };
    // The predicates of a condition text with each quoted value taken out as a bound value
    // (a date-time literal binds as a date-time), for statements that bind.
    static Bound bound(const QString& conditionText);

    // The operator's saved conditions of a key, in XH order, as stored: run only what
    // rebuildSaved returns.
    static QList<Condition> loadSaved(Connection& conn, const QString& userCode,
                                      const QString& key);
    // A stored condition built again from its item (by caption), operator and value: the
    // predicate that item builds, or nothing when the stored one differs from it or no item
    // builds it (the table can arrive through table import).
    static std::optional<Condition> rebuild(Connection& conn, const QList<Item>& items,
                                            const Condition& saved);
    static QList<Condition> rebuildSaved(Connection& conn, const QList<Item>& items,
                                         const QList<Condition>& saved);
    // Replaces the operator's saved conditions of the key: kept only when autoSave. One
    // transaction; throws DbError after rolling back.
    static void save(Connection& conn, const QString& userCode, const QString& key,
                     const QList<Condition>& conditions, bool autoSave);
};
