#pragma once

#include "shell/business/BLL_1.h"

#include <QString>
#include <QStringList>

class Dataset;
class Dialect;
class QWidget;

// The list rules of the pick-lists, apart from their windows: which rows a list shows, the page
// size cap, the codes ticked in order and the stock statement of the stock pick-list.
namespace PickLists {

// The enabled products of the category subtree key ("%" every category), of supplier when it
// is given, matching the search (field caption and text, attribute 5 included).
QString productCondition(const QString& categoryKey, const QString& supplier,
                         const QString& searchCaption, const QString& searchText);
// The enabled partners of kind ("1" to "4") in the category subtree, matching the search.
QString partnerCondition(const QString& kind, const QString& categoryKey,
                         const QString& searchCaption, const QString& searchText);

// After "您确信要重新生成简拼吗？" sets target of every listed row to the short code of the
// sources' texts joined; the rows stay pending for the window's own save. True when filled.
bool fillShortCodes(Dataset& rows, const QStringList& sources, const QString& target);

// The name a text typed into an attribute or unit cell stands for in the code table: one
// matching row (by code, or name or short code containing it) gives its name; several open the
// code pick-list filtered by the text; none keeps the text for an attribute and opens the pick-
// list for a unit. Empty text clears an attribute and leaves a unit. False: store nothing.
bool lookupAttribute(const QString& table, const QString& caption, const QString& text, bool unit,
                     QString& name);

// The power range of a batch add of lens rows: from, to, step and sign of sphere and cylinder.
struct PowerRange {
    double sphereFrom = 0, sphereTo = 0, sphereStep = 0.25;
    QString sphereSign = QStringLiteral("-");
    double cylinderFrom = 0, cylinderTo = 0, cylinderStep = 0.25;
    QString cylinderSign = QStringLiteral("-");

    // Steps of zero or below never end: refused.
    bool valid() const { return sphereStep > 0 && cylinderStep > 0; }
    // The values from..to by step (none when from is above to).
    static QList<double> values(double from, double to, double step);
    // Sign + "%6.2f" trimmed.
    static QString text(const QString& sign, double value);
};

// The product a code box stands for: its code exactly, and for typed text also its barcode or a
// short code containing it, ordered by category and code; several open the row picker. False
// (after "无符合条件的商品！" for typed text) when none was found or the pick was cancelled.
bool lookupProduct(QWidget* owner, const QString& text, bool typed, QString& code,
                   QString& description);

// Where the rows of a code table are referred to: the column and whether it holds the code or
// the name (products keep attribute and unit names). An empty column: nowhere.
struct CodeTableUse {
    QString column;
    bool byName = false;
};
CodeTableUse codeTableUse(const QString& table);

// A client-side search of a code or staff list: t the text, fields (column, match from the start)
// ORed. Letter case is ignored, as by the engines' like.
bool matchesSearch(const Dataset& rows, int rawRow, const QList<QPair<QString, bool>>& fields,
                   const QString& text);

// The page size a list keeps: with ForcePage on, 0 or a size above cap becomes cap.
int cappedPageSize(int size, int cap);

// Codes ticked in a list, in the order they were ticked.
struct TickList {
    QStringList* codes = nullptr;

    bool contains(const QString& code) const { return codes && codes->contains(code); }
    // Adds the code, or removes it when it is ticked; true when it is ticked afterwards.
    bool toggle(const QString& code);
    // Appends every code not yet ticked, in the given order; removes every one of them.
    void tickAll(const QStringList& page);
    void untickAll(const QStringList& page);
};

// The product rows of the stock pick-list with the quantity SL one department holds. Without
// negative stock only products held above zero are listed, except for a sales order ("XDD"),
// which lists every product with its positive stock or an empty quantity; with negative stock
// every product is listed with its stock. The quantity comes with each row (its stock row, or
// the sum of its stock rows), so a page reads only its own rows. Where the engine reads a table
// of ordered rows lazily (Dialect::orderedRows), a page of held products reads the products in
// code order first (or sorts the few a search finds) and looks up their stock rows only until
// the page is full; elsewhere, and for counts and typed page numbers, the tables are joined.
class StockQuery {
public:
    QString dept;
    QString billKind;
    bool allowNegative = false;
    QString categoryKey = QStringLiteral("%");
    // A condition on the products under the alias S ("" none).
    QString search;

    // Opens page pageNo of pageSize rows (0: every row, unpaged) ordered by code into rows and
    // counts them when paging (0 for an empty page).
    void openPage(Dataset& rows, int pageSize, int pageNo, int& pageCount, int& recordCount) const;
    // Opens the page of pageSize rows (above 0) that start gives (pageNo: its number, for a
    // Number start) into rows, counting nothing.
    void openPageAt(Dataset& rows, int pageSize, int pageNo, const PageStart& start) const;
    void count(int pageSize, int& pageCount, int& recordCount) const;
    // The statement of the rows after the code after (nullptr from the first), at most limit
    // rows (0 all).
    QString statement(const QString* after, int limit) const;
    QString countStatement() const;

private:
    // Only products held above zero are listed.
    bool heldOnly() const;
    // The category, enabled, after and search conditions on S.
    QString productWhere(const QString* after) const;
    // The department's stock rows held above zero, after the code after.
    QString held(const QString* after) const;
    QString where(const QString* after) const;
    QString fields() const;
    QString from() const;
    // The held products' rows joined to the products of condition read in code order (backwards:
    // from the last), with the engine's ordered rows; "" where the engine has none.
    QString productsFirst(const Dialect& dialect, const QString& condition, bool backwards) const;
    // The key that orders the rows, and the stock rows' code joined to it.
    QStringList keys() const;
};

} // namespace PickLists
