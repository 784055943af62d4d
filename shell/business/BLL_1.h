#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Dataset;
class Dialect;

// The first shared business unit: the list mechanics of the master-data editors and pick-lists
// (key-set paging, search filters, category trees over coded tables), the next free code, the
// in-use check before a deletion, the barcode check and the default member level. The widget
// forms (page buttons, search boxes, trees) are in shell/ui/BLL_1Windows.h.
//
// Coded tables (BM_SP, BM_WLDW, BM_BM and the other BM_ tables) share BM (code), MC (name),
// JP (pinyin short code) and QY_FLAG ("T" enabled); hierarchies add FL (the parent's code, "*"
// at the top) and CC (level). A child code begins with its parent's code.

// ---- paging -----------------------------------------------------------------------------------

// Opens page pageNo (from 1) of pageSize rows of table ordered by keyField (unique) into query,
// the page starting after the largest key of the earlier pages. where is a condition without
// "where" ("" for none). pageSize 0 opens every row and leaves both counts alone, except that
// an empty result sets them to 0. A later page of the rows last counted keeps the recordCount
// the caller passes in instead of counting again. Table, key and fields come from code.
// binds are the values of the "?" marks of where, in order.
// With countNow false a count that is not known yet is not read: both counts are -1 until
// CountPagedQuery reads them, so a window shows the page before it counts (a short page
// counts itself).
void OpenPagedQuery(Dataset& query, const QString& table, const QString& keyField,
                    const QString& fields, const QString& where, int pageSize, int pageNo,
                    int& pageCount, int& recordCount, const QVariantList& binds = {},
                    bool countNow = true);
// Keeps count as the count of the rows OpenPagedQuery pages through, read by the caller on db
// with other figures of the same rows, so paging on through them does not count again.
void NotePagedCount(const Connection& db, const QString& table, const QString& where,
                    const QVariantList& binds, int count);
// The counts of the rows OpenPagedQuery pages, kept for paging on through them.
void CountPagedQuery(const QString& table, const QString& where, int pageSize, int& pageCount,
                     int& recordCount, const QVariantList& binds = {});

// Where the page a list reads starts: page pageNo counted from the first row (a page number the
// user typed; a later page than the first reads its way there by an offset), at a key (the page
// shown, read again), after or before a key (the next page from the last key of the page shown,
// the prior page from its first key) or the last rows rows (the last page, its count known). Every
// start but a typed later page is found by the key index alone, however far into the list.
struct PageStart {
    enum Kind { Number, At, After, Before, Last };
    Kind kind = Number;
    QString key;
    int rows = 0;

    static PageStart number() { return {}; }
    static PageStart at(const QString& key) { return {At, key, 0}; }
    static PageStart after(const QString& key) { return {After, key, 0}; }
    static PageStart before(const QString& key) { return {Before, key, 0}; }
    static PageStart last(int rows) { return {Last, QString(), rows}; }
};
// The statement of a page of pageSize rows (above 0) in key order: "select " + fields + " from "
// + from (the fields hold the key), where its condition ("" none) with the values binds, keys the
// key column as the statement names it ("S.BM"; it orders the rows) and the columns joined to it
// ("K.SPBM"), which take the same bound, and keyName the key as the rows name it ("BM"). binds
// holds the values of the marks of from and where, in order, and comes back with every value
// the statement takes.
QString KeyedPageStatement(const Dialect& dialect, const QString& fields, const QString& from,
                           const QString& where, const QStringList& keys, const QString& keyName,
                           int pageSize, int pageNo, const PageStart& start, QVariantList& binds);
// Opens the page of table ordered by keyField that start gives (pageNo: its number, for a
// Number start) into query, as OpenPagedQuery without counting; fields must hold keyField.
void OpenPageAt(Dataset& query, const QString& table, const QString& keyField,
                const QString& fields, const QString& where, int pageSize, int pageNo,
                const PageStart& start, const QVariantList& binds = {});
// The count of the rows OpenPagedQuery and OpenPageAt page through.
QString PagedCountStatement(const QString& table, const QString& where);

// The page size of a list window: Default.ini [windowSection] PageSize (0 = no paging); with
// the option ForcePage, 0 becomes cap (PageSize1..7 of the window kind) and more is cut to it.
int PageSizeOf(const QString& windowSection, int cap);

// What the page label and the first/prior/next/last buttons show.
struct PageInfo {
    QString text;
    bool labelVisible = false;
    bool firstEnabled = false;
    bool priorEnabled = false;
    bool nextEnabled = false;
    bool lastEnabled = false;
};
// A recordCount below 0 is not counted yet: "?" in the label, next and last enabled.
PageInfo PageInfoOf(int pageSize, int pageNo, int pageCount, int recordCount);

// ---- search filters ---------------------------------------------------------------------------

// The search-field captions of the partner lists; kind 1 adds "卡号", "状态", kind 2 "生日".
QStringList PartnerSearchFields(int kind);
// Alias + "." + column + " like '%text%'" for the caption's column; "全部" ORs the kind's
// columns. "" for an empty text or an unknown caption.
QString PartnerFilter(const QString& caption, const QString& text, const QString& alias, int kind);
// The same with a "?" mark for each value, the values appended to binds. Given the dialect of
// the connection that runs it, "全部" is one test of all the columns (Dialect::containsAny).
QString PartnerFilter(const QString& caption, const QString& text, const QString& alias, int kind,
                      QVariantList& binds, const Dialect* dialect = nullptr);
// The partners of partnerType matching the search, ordered by BM.
void OpenPartnerList(const QString& caption, const QString& text, Dataset& query, int partnerType);
// The search-field captions of the product lists (attribute captions of the login state).
QStringList ProductSearchFields(bool noAttr5);
// A search on one column with an index of contained text (Indexes.txt) is narrowed through
// it, unless useIndex is false, where the engine needs that (the embedded engine; a text of
// three characters or more) and the index keeps few rows; a text it cannot narrow by (one or two
// characters; on the server any text) is first checked against the index's pieces, and one that
// no row holds gives a condition that reads no row. The rows found stay those of the like.
QString ProductFilter(const QString& caption, const QString& text, const QString& alias,
                      bool noAttr5, bool useIndex = true);
// Mode 1 filters the open query in place (a closed one stays closed); any other mode opens the
// first 50 matching products. SX05 only takes part in mode 0.
void OpenProductList(const QString& caption, const QString& text, Dataset& query, int mode);

// ---- category trees ---------------------------------------------------------------------------

// One node of a category tree: its caption and its data (a code or a marker).
struct CategoryNode {
    QString caption;
    QString data;
    bool isCategory = true; // false for the unclassified and the action nodes
};
// The nodes of a tree: the children of its root, then the top-level action nodes.
struct CategoryTreeData {
    CategoryNode root;
    QList<CategoryNode> children;
    QList<CategoryNode> actions;
};
// Markers of the node data.
namespace CategoryMarker {
inline const QString AllPartnerCategories = QStringLiteral("*");
inline const QString EnabledPartnerCategories = QStringLiteral("%");
inline const QString NoCategory = QStringLiteral("??");
inline const QString PercentCategory = QStringLiteral("@@");
inline const QString AddNewCode = QStringLiteral("AddNewCode");
inline const QString RefreshTreeView = QStringLiteral("RefreshTreeView");
} // namespace CategoryMarker

// Top-level partner categories of partnerType (mode above 0: enabled only; mode 1 also the
// unclassified codes and the action nodes). A kind without any category gets "第一类" first.
CategoryTreeData PartnerCategoryTree(const QString& rootCaption, int partnerType, int mode);
// Child categories of parentCode.
QList<CategoryNode> PartnerCategoryChildren(int partnerType, const QString& parentCode,
                                            bool onlyEnabled);
// The rows of any coded hierarchy table below parentCode ("" for any) within the caller's
// condition where; with showUnclassified the product codes without a category and the actions.
CategoryTreeData CategoryTree(const QString& rootData, const QString& rootCaption,
                              const QString& parentCode, bool onlyEnabled, bool showUnclassified,
                              const QString& table, const QString& where);
QList<CategoryNode> CategoryChildren(const QString& parentCode, bool onlyEnabled,
                                     const QString& table, const QString& where);

// ---- codes ------------------------------------------------------------------------------------

// Proposes the next free code of table within the filter (filterKind "lx", "dwlx", "fl", "ck",
// "dq", "smz", "cmz", "ssks", "ssbm", "bmbm", "lb" or ""); code comes in as the caller's
// current code and goes out as the proposal, or "" when none can be made.
void GetNewCode(QString& code, const QString& filterValue, const QString& seed,
                const QString& table, const QString& filterKind);
// True, after "该[caption]在[table]中已使用，不能删除！", when value occurs in a column fieldName
// of any table of the data dictionary.
bool CodeInUse(const QString& fieldName, const QString& value, const QString& caption);
// Checks a barcode typed into the product row: true when the caller must not store it itself
// (the user withdrew it, or the row was filled from the barcode library).
bool CheckBarcode(Dataset& row, const QString& table, const QString& barcode);
// The barcode library file named by [Public] CodeBarStorage.
QString BarcodeLibraryFile();
// The terms of the member level with the largest discount ZK (ties by code).
void GetDefaultMemberLevel(QString& levelCode, QString& priceKind, QString& doublePoints,
                           QString& autoUpgrade, QString& discount);
