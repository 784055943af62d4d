/*
 * Builds and runs the SQL behind the list windows: pages of a table, search conditions, category
 * trees, the next free code, and checks of codes and barcodes. Conditions travel as SQL text with
 * "?" marks beside a list of values, so a piece that adds marks must add its values in the same
 * order. The paged lists share one remembered row count, which lets a later page skip counting
 * while statement, values and the caller's own figure still match. Datasets created here run on
 * the main connection of the data module, so that module must exist first.
 */
#include "shell/business/BLL_1.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/business/IndexLines.h"
#include "shell/datamodule/DMForm.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace {

const QString& kPrompt = PromptCaption::kTip;

TFormDM& dm() {
    return TFormDM::Instance();
}

const Dialect& dialect() {
    return dm().MainConnection.dialect();
}

void openOn(Dataset& q, const QString& sql, const QVariantList& binds = {}) {
    q.open(sql, binds);
}

// " where (condition)", or "" for an empty condition.
QString whereOf(const QString& condition) {
    // Trimmed first, so a condition of blanks gives no where at all rather than an empty pair of
    // parentheses.
    const QString c = condition.trimmed();
    return c.isEmpty() ? QString() : QStringLiteral(" where (") + c + QLatin1Char(')');
}

// A search condition: column names from code, the typed text as bound values ("?"), so a
// statement that runs it binds them; a caller that takes SQL text gets them quoted.
struct SearchCondition {
    QString sql;
    // One value for each mark in sql, in the order of the marks.
    QVariantList binds;

    bool isEmpty() const { return sql.isEmpty(); }
    QString text() const {
        // The marks stand only where code put them: the rest of sql is names and keywords.
        QString out;
        int next = 0;
        for (const QChar c : sql) {
            // The first mark takes the first value, quoted, the second mark the second, and so on.
            if (c == QLatin1Char('?'))
                out += sqlQuote(binds.value(next++).toString());
            else
                out += c;
        }
        return out;
    }
};

// Alias + "." + column + " like ?" for each column, ORed, binding the text's contains pattern
// each time; given the dialect of the connection that runs it, its one test of all the columns.
SearchCondition likeTerms(const QStringList& columns, const QString& alias, const QString& text,
                          const Dialect* dialect = nullptr) {
    QStringList exprs = columns;
    if (!alias.isEmpty())
        for (QString& e : exprs)
            e.prepend(alias + QLatin1Char('.'));
    SearchCondition c;
    c.sql = dialect ? dialect->containsAny(exprs, text, c.binds)
                    : Dialect::likeAny(exprs, text, c.binds);
    return c;
}

// The label joins code and name, 01 and Food giving "01.Food", while the data is the bare code.
// The flag is true here and false for the root, unclassified and action nodes.
CategoryNode categoryNode(const QString& code, const QString& name) {
    return {code + QLatin1Char('.') + name, code, true};
}

// Needs an open dataset with the columns BM and MC. It closes the dataset when done, so the caller
// can open the same one for its next statement, as PartnerCategoryTree does.
QList<CategoryNode> categoryNodes(Dataset& q) {
    QList<CategoryNode> nodes;
    for (q.first(); !q.eof(); q.next())
        nodes << categoryNode(q.asString(QStringLiteral("BM")), q.asString(QStringLiteral("MC")));
    q.close();
    return nodes;
}

// One node per distinct unclassified code of the query's first column.
QList<CategoryNode> unclassifiedNodes(Dataset& q) {
    QList<CategoryNode> nodes;
    // NULL and an empty text both end as NoCategory, and the "distinct" of the query does not
    // merge those two; this list does.
    QStringList seen;
    for (q.first(); !q.eof(); q.next()) {
        QString code = q.value(0).toString();
        if (code.isEmpty())
            code = CategoryMarker::NoCategory;
        else if (code == QLatin1String("%"))
            code = CategoryMarker::PercentCategory;
        if (seen.contains(code))
            continue;
        seen << code;
        nodes << CategoryNode{code + QStringLiteral(".请归类"), code, false};
    }
    q.close();
    // Engines order NULL apart: "??" first, then "@@", then the codes.
    auto rank = [](const CategoryNode& n) {
        return n.data == CategoryMarker::NoCategory        ? 0
               : n.data == CategoryMarker::PercentCategory ? 1
                                                           : 2;
    };
    std::stable_sort(nodes.begin(), nodes.end(), [&](const CategoryNode& a, const CategoryNode& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.data < b.data;
    });
    return nodes;
}

QList<CategoryNode> actionNodes() {
    return {{QStringLiteral("新增类别"), CategoryMarker::AddNewCode, false},
            {QStringLiteral("刷新列表"), CategoryMarker::RefreshTreeView, false}};
}

// x + 1 as a digit text of at least the length of x; "" when x is not a digit text.
QString incrementDigits(const QString& x) {
    if (x.isEmpty())
        return QString();
    for (const QChar c : x)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    QString out = x;
    // Works from the right as in adding by hand: 0599 turns its nines to zeros and raises the 5,
    // giving 0600. Leading zeros stay, and because it works on text a long code cannot overflow a
    // number type.
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (out[i] != QLatin1Char('9')) {
            out[i] = QChar(out[i].unicode() + 1);
            return out;
        }
        out[i] = QLatin1Char('0');
    }
    // Reached when all digits were nines: 99 has become 00 and gets a 1 in front, so the result
    // 100 is one character longer.
    return QLatin1Char('1') + out;
}

// The rows last counted for a paged list, so paging on through them keeps their count.
struct CountedRows {
    // Only compared with the main connection's address, not followed.
    const Connection* db = nullptr;
    QString sql;
    QVariantList binds;
    int count = 0;
};

// One record for the whole program: counting another list overwrites it, and the earlier list can
// then no longer reuse its count.
CountedRows& lastCounted() {
    static CountedRows counted;
    return counted;
}

// The text is also the identity of a count. OpenPagedQuery and NotePagedCount both build it here;
// if they built it differently, a remembered count would not be found again.
QString pagedCountSql(const QString& table, const QString& where) {
    requirePlainIdentifier(table);
    return QStringLiteral("select count(*) from ") + table + whereOf(where.trimmed());
}

// A count(*) gives exactly one row, so its value is read without a test for an empty result. The
// count is remembered together with the statement and values it belongs to.
int countPagedRows(const QString& countSql, const QVariantList& binds) {
    Connection* db = &dm().MainConnection;
    Dataset q(db);
    openOn(q, countSql, binds);
    const int count = q.value(0).toInt();
    q.close();
    lastCounted() = {db, countSql, binds, count};
    return count;
}

void setPageCounts(int count, int pageSize, int& pageCount, int& recordCount) {
    recordCount = count;
    // A count of -1 (not counted) passes through to both results. Otherwise the division rounds
    // up: 101 rows at 50 a page give (101 + 49) / 50 = 3 pages. The page size must be above zero.
    pageCount = count < 0 ? -1 : (count + pageSize - 1) / pageSize;
}

} // namespace

// ---- paging -----------------------------------------------------------------------------------

void OpenPagedQuery(Dataset& query, const QString& table, const QString& keyField,
                    const QString& fields, const QString& where, int pageSize, int pageNo,
                    int& pageCount, int& recordCount, const QVariantList& binds, bool countNow) {
    // Pages are cut by key, so the key must be unique: further rows sharing the boundary key would
    // be left out of the next page. recordCount is read as well as written, since the caller hands
    // back the figure of the previous call. A page size of zero or less opens all rows in key
    // order.
    requirePlainIdentifier(keyField);
    const Dialect& d = query.connection()->dialect();
    const QString w = where.trimmed();
    const QString countSql = pagedCountSql(table, w);
    // -1 means not counted; it stays so when counting is off and the page comes back full.
    int count = -1;
    if (pageSize > 0) {
        // Paging on through the same rows keeps their count (the caller still holds it); the
        // first page counts afresh.
        const CountedRows& counted = lastCounted();
        // The caller's recordCount must agree too, which ties its figure to these rows. A changed
        // condition or value, or another list counted in between, fails the test.
        if (pageNo > 1 && counted.db == &dm().MainConnection && counted.sql == countSql &&
            counted.binds == binds && recordCount == counted.count)
            count = counted.count;
        else if (countNow)
            count = countPagedRows(countSql, binds);
    }
    QString sql = QStringLiteral("select ") + fields + QStringLiteral(" from ") + table;
    if (pageSize > 0) {
        QStringList conditions;
        if (!w.isEmpty())
            conditions << QLatin1Char('(') + w + QLatin1Char(')');
        if (pageNo > 1) {
            // The page starts after the largest key of the earlier pages, the key at position
            // "before" in key order; found from the nearer end of the key index.
            const qint64 before = qint64(pageSize) * (pageNo - 1);
            const QString keys = QStringLiteral("select ") + keyField + QStringLiteral(" from ") +
                                 table + whereOf(w) + QStringLiteral(" order by ") + keyField;
            QString boundary;
            // With 120 rows and pages of 50, page 3 has before = 100, past the middle, so the keys
            // are read downwards with offset 120 - 100 = 20, which is key number 100. Page 2 has
            // before = 50 and reads upwards with offset 49, key number 50. Without a count the
            // upward way is taken.
            if (before < count && before > count / 2)
                boundary = d.limit(keys + QStringLiteral(" desc"), 1, int(count - before));
            else
                boundary = d.limit(keys, 1, int(before - 1));
            // If the position lies past the end, the inner select gives no row, the comparison is
            // with NULL and the page comes back empty.
            conditions << keyField + QStringLiteral(">(") + boundary + QLatin1Char(')');
        }
        if (!conditions.isEmpty())
            sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        sql = d.limit(sql + QStringLiteral(" order by ") + keyField, pageSize);
    } else {
        sql += whereOf(w) + QStringLiteral(" order by ") + keyField;
    }
    // The condition stands once in the statement, twice when a page boundary repeats it.
    QVariantList all = binds;
    if (pageSize > 0 && pageNo > 1)
        all += binds;
    query.close();
    // The parameters of an earlier page must go before the new ones are added, or marks and values
    // would not line up.
    query.clearParams();
    query.setSql(sql);
    for (const QVariant& v : std::as_const(all))
        query.addParam(v);
    query.open();
    // An empty page reports zero for both figures, whatever count stood above, and leaves the
    // remembered count as it is.
    if (query.isEmpty()) {
        pageCount = 0;
        recordCount = 0;
        return;
    }
    // Without paging the two figures keep the values the caller passed in.
    if (pageSize <= 0)
        return;
    // A short page is the last one: its rows and the full pages before it are the count.
    if (count < 0 && query.recordCount() < pageSize) {
        // Page 3 at 50 a page with 20 rows gives 50 * 2 + 20 = 120.
        count = pageSize * (pageNo - 1) + query.recordCount();
        lastCounted() = {&dm().MainConnection, countSql, binds, count};
    }
    setPageCounts(count, pageSize, pageCount, recordCount);
}

// Takes in a count found elsewhere so that OpenPagedQuery can use it from page 2 on. That works
// only when db is the main connection and the caller passes the same figure as recordCount.
void NotePagedCount(const Connection& db, const QString& table, const QString& where,
                    const QVariantList& binds, int count) {
    lastCounted() = {&db, pagedCountSql(table, where), binds, count};
}

// Counts afresh for a page that was opened without counting, and remembers the result for the
// pages after it. Without paging both figures are left alone.
void CountPagedQuery(const QString& table, const QString& where, int pageSize, int& pageCount,
                     int& recordCount, const QVariantList& binds) {
    if (pageSize <= 0)
        return;
    setPageCounts(countPagedRows(pagedCountSql(table, where), binds), pageSize, pageCount,
                  recordCount);
}

// binds goes in holding the values of where and comes out holding those of the whole statement.
// The first entry of keys gives the order, so the list must not be empty; keyName is what that key
// is called in the result.
QString KeyedPageStatement(const Dialect& dialect, const QString& fields, const QString& from,
                           const QString& where, const QStringList& keys, const QString& keyName,
                           int pageSize, int pageNo, const PageStart& start, QVariantList& binds) {
    const QString w = where.trimmed();
    const QString& key = keys.first();
    // A copy, because bound appends to binds while a numbered page still needs the values of where
    // alone.
    const QVariantList condition = binds;
    QStringList conditions;
    if (!w.isEmpty())
        conditions << QLatin1Char('(') + w + QLatin1Char(')');
    // Every key takes the bound: an engine joining on them reads each side from there.
    const auto bound = [&](const QString& op, const QString& value, const QVariantList& values) {
        for (const QString& k : keys) {
            // Text and values grow side by side. The marks are positional, so the where part comes
            // first and the bounds follow in the order of the keys.
            conditions << k + op + value;
            binds << values;
        }
    };
    // Prior and last pages are the rows nearest their end, read backwards and put in order.
    bool backwards = false;
    int rows = pageSize;
    switch (start.kind) {
    // Page 3 at 20 a page takes the key at offset 20 * 2 - 1 = 39, the fortieth, and starts after
    // it. The inner select repeats the where, so its values are bound again with each key. Page 1
    // needs no bound.
    case PageStart::Number:
        if (pageNo > 1) {
            // A typed page number: the page starts after the key at its position.
            bound(QStringLiteral(">"),
                  QLatin1Char('(') +
                      dialect.limit(QStringLiteral("select ") + key + QStringLiteral(" from ") +
                                        from + whereOf(w) + QStringLiteral(" order by ") + key,
                                    1, int(qint64(pageSize) * (pageNo - 1) - 1)) +
                      QLatin1Char(')'),
                  condition);
        }
        break;
    // Includes the start key itself, so a page can be opened again from its first row.
    case PageStart::At:
        bound(QStringLiteral(">="), QStringLiteral("?"), {start.key});
        break;
    case PageStart::After:
        bound(QStringLiteral(">"), QStringLiteral("?"), {start.key});
        break;
    // With keys 01 to 09, a page size of 3 and start key 07, the rows are read as 06, 05, 04 and
    // turned round by the outer select.
    case PageStart::Before:
        bound(QStringLiteral("<"), QStringLiteral("?"), {start.key});
        backwards = true;
        break;
    case PageStart::Last:
        backwards = true;
        // The last page may be shorter than the others: 120 rows at 50 a page leave 20. At least
        // one row is asked for.
        rows = qMax(1, start.rows);
        break;
    }
    QString sql = QStringLiteral("select ") + fields + QStringLiteral(" from ") + from;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    if (!backwards)
        return dialect.limit(sql + QStringLiteral(" order by ") + key, rows);
    // The limit has to act on the descending order, so the ascending sort needs a select around
    // it. That outer select sees only the columns of the inner one, hence fields must contain
    // keyName.
    return QStringLiteral("select * from (") +
           dialect.limit(sql + QStringLiteral(" order by ") + key + QStringLiteral(" desc"), rows) +
           QStringLiteral(") T order by ") + keyName;
}

// Opens the page without counting and without touching the remembered count; the caller gets the
// totals by other means.
void OpenPageAt(Dataset& query, const QString& table, const QString& keyField,
                const QString& fields, const QString& where, int pageSize, int pageNo,
                const PageStart& start, const QVariantList& binds) {
    requirePlainIdentifier(table);
    requirePlainIdentifier(keyField);
    // A copy, as KeyedPageStatement extends the list it is given.
    QVariantList all = binds;
    const QString sql = KeyedPageStatement(query.connection()->dialect(), fields, table, where,
                                           {keyField}, keyField, pageSize, pageNo, start, all);
    query.open(sql, all);
}

QString PagedCountStatement(const QString& table, const QString& where) {
    return pagedCountSql(table, where);
}

// Zero means no paging, which is also the result when there is no ini file or it holds a negative
// number. With ForcePage on and a cap of 100, both 0 and 500 become 100, while 50 stays.
int PageSizeOf(const QString& windowSection, int cap) {
    int size =
        IniDefault ? IniDefault->readInteger(windowSection, QStringLiteral("PageSize"), 0) : 0;
    if (size < 0)
        size = 0;
    if (ForcePage && cap > 0 && (size == 0 || size > cap))
        size = cap;
    return size;
}

// Turns the page figures into the label text and the states of the four page buttons. A negative
// recordCount means unknown: the totals show as "?", and next and last stay enabled because the
// end cannot be told.
PageInfo PageInfoOf(int pageSize, int pageNo, int pageCount, int recordCount) {
    PageInfo info;
    const bool counted = recordCount >= 0;
    const QString unknown = QStringLiteral("?");
    info.text = QStringLiteral("第%1页 共%2页 记录总数：%3")
                    .arg(pageNo)
                    .arg(counted ? QString::number(pageCount) : unknown,
                         counted ? QString::number(recordCount) : unknown);
    // Without paging the text is filled in, but label and buttons keep the defaults of PageInfo.
    if (pageSize == 0)
        return info;
    info.labelVisible = true;
    if (counted && pageCount <= 1)
        return info;
    // On page 3 of 3, first and prior are on and next and last are off; on an uncounted page 1 it
    // is the other way round.
    const bool first = pageNo <= 1;
    const bool last = counted && pageNo >= pageCount;
    info.firstEnabled = info.priorEnabled = !first;
    info.nextEnabled = info.lastEnabled = !last;
    return info;
}

// ---- search filters ---------------------------------------------------------------------------

QStringList PartnerSearchFields(int kind) {
    // The captions double as lookup keys: partnerCondition compares the chosen one with the same
    // literals, so a caption changed here must change there too.
    QStringList fields = {QStringLiteral("全部"), QStringLiteral("编码"), QStringLiteral("名称"),
                          QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("手机"),
                          QStringLiteral("传真"), QStringLiteral("简拼")};
    if (kind == 1)
        fields << QStringLiteral("卡号") << QStringLiteral("状态");
    else if (kind == 2)
        fields << QStringLiteral("生日");
    return fields;
}

namespace {

// An empty text and an unknown caption both give an empty condition, which OpenPartnerList takes
// as no filter. The kind matters only for the search over all fields; a single caption is looked
// up whatever the kind.
SearchCondition partnerCondition(const QString& caption, const QString& text, const QString& alias,
                                 int kind, const Dialect* dialect = nullptr) {
    if (text.isEmpty())
        return {};
    static const QList<QPair<QString, QString>> single = {
        {QStringLiteral("编码"), QStringLiteral("BM")},
        {QStringLiteral("名称"), QStringLiteral("MC")},
        {QStringLiteral("简拼"), QStringLiteral("JP")},
        {QStringLiteral("地址"), QStringLiteral("DZ")},
        {QStringLiteral("电话"), QStringLiteral("DH")},
        {QStringLiteral("手机"), QStringLiteral("SJ")},
        {QStringLiteral("传真"), QStringLiteral("CZ")},
        {QStringLiteral("生日"), QStringLiteral("SR")},
        {QStringLiteral("卡号"), QStringLiteral("CARD")},
        {QStringLiteral("状态"), QStringLiteral("STATE")}};
    if (caption == QStringLiteral("全部")) {
        QStringList columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DZ"),
                               QStringLiteral("DH"), QStringLiteral("SJ"), QStringLiteral("CZ"),
                               QStringLiteral("JP")};
        if (kind == 1)
            columns << QStringLiteral("CARD") << QStringLiteral("STATE");
        else if (kind == 2)
            columns << QStringLiteral("SR");
        // Only this search over several columns passes the dialect on; a single column goes
        // through Dialect::likeAny.
        return likeTerms(columns, alias, text, dialect);
    }
    for (const auto& s : single)
        if (s.first == caption)
            return likeTerms({s.second}, alias, text);
    return {};
}

} // namespace

// For callers that build a statement as plain text: the typed text already stands quoted in the
// result.
QString PartnerFilter(const QString& caption, const QString& text, const QString& alias, int kind) {
    return partnerCondition(caption, text, alias, kind).text();
}

// Appends to binds rather than replacing it, so the returned text must stand in the statement
// after the marks whose values are already in the list.
QString PartnerFilter(const QString& caption, const QString& text, const QString& alias, int kind,
                      QVariantList& binds, const Dialect* dialect) {
    const SearchCondition c = partnerCondition(caption, text, alias, kind, dialect);
    binds << c.binds;
    return c.sql;
}

void OpenPartnerList(const QString& caption, const QString& text, Dataset& query, int partnerType) {
    QString sql = QStringLiteral("select * from BM_WLDW where DWLX=?");
    QVariantList binds{partnerType};
    const SearchCondition filter = partnerCondition(caption, text, QString(), partnerType);
    if (!filter.isEmpty()) {
        // The filter can be a chain of "or" terms. Without the parentheses a hit on its second
        // column would bring in partners of other types.
        sql += QStringLiteral(" and (") + filter.sql + QLatin1Char(')');
        binds << filter.binds;
    }
    openOn(query, sql + QStringLiteral(" order by BM"), binds);
}

QStringList ProductSearchFields(bool noAttr5) {
    // The attribute captions are the current texts of AttrLabel1 to AttrLabel5, not fixed ones;
    // productCondition compares with the same variables.
    QStringList fields = {QStringLiteral("全部"),
                          QStringLiteral("编码"),
                          QStringLiteral("条码"),
                          QStringLiteral("名称"),
                          QStringLiteral("简拼"),
                          AttrLabel1,
                          AttrLabel2,
                          AttrLabel3,
                          AttrLabel4};
    if (!noAttr5)
        fields << AttrLabel5;
    fields << QStringLiteral("货位编号");
    return fields;
}

namespace {

// Narrowing by an index of contained text pays while it keeps few rows: more take longer to
// fetch and sort than the rows read in code order until a page is full, which are the fewer the
// more rows hold the text. They cost the same at about twice the square root of the table's
// rows (2,800 of 2,000,000 products); a text held more often is read in code order.
constexpr int kNarrowLimit = 3000;

qint64 narrowingPays(qint64 rows) {
    // 2,000,000 rows give 2 * 1414.2, cut to 2828; 400 rows give 40, raised to 100; from 2,250,000
    // rows on the limit of 3000 holds. A negative row count is treated as zero.
    const auto atBreakEven = qint64(2 * std::sqrt(double(qMax<qint64>(rows, 0))));
    return std::clamp<qint64>(atBreakEven, 100, kNarrowLimit);
}

// A contains term on one column of table (its unique key: key), narrowed through the column's
// index of contained text where the engine's like does not use it by itself
// (Dialect::containsFilter) and narrowing pays; the like stays, so the rows found are exactly
// its own. A text the index cannot narrow by (Dialect::containsMatch: one or two characters; on
// the server any text) is checked against the index's table of pieces: when no row holds it now,
// the term is a constant false, which every engine answers before reading a row (on the server
// before planning a scan at all).
SearchCondition narrowedByIndex(SearchCondition term, const QString& table, const QString& column,
                                const QString& key, const QString& alias, const QString& text) {
    const QString index = ContainsIndexName(table, column);
    // Without an index for the column, or without a data module to ask, the like stays as it was.
    // FormDM is tested before dm() is used.
    if (index.isEmpty() || !FormDM)
        return term;
    Connection& db = dm().MainConnection;
    if (!db.isOpen())
        return term;
    const Dialect& d = db.dialect();
    const QString match = d.containsMatch(text);
    // With a match text the index itself can look for the typed text; an empty one leads on to the
    // test of pieces below.
    if (!match.isEmpty()) {
        const QString filter = d.containsFilter(index, table, key, alias);
        if (filter.isEmpty() || !db.tableExists(index))
            return term;
        try {
            // The first value of the probe is the number of candidates, the second the rows of the
            // table. Among 400 rows the limit is 100, so 5 candidates are narrowed by the index
            // and 100 are not.
            QSqlQuery probe = db.exec(d.containsCandidates(index, table, kNarrowLimit), {match});
            if (!probe.next() ||
                probe.value(0).toLongLong() >= narrowingPays(probe.value(1).toLongLong()))
                return term;
        } catch (const DbError&) {
            return term; // an index the engine cannot read: the like alone
        }
        // The filter follows the like in the text, so its value must be appended after the values
        // of the like.
        term.sql =
            QLatin1Char('(') + term.sql + QStringLiteral(" and ") + filter + QLatin1Char(')');
        term.binds << match;
        return term;
    }
    const QStringList pieces = Dialect::piecesOf(text);
    if (pieces.isEmpty() || !db.tableExists(Dialect::containsPieces(index)))
        return term;
    try {
        const QVariantList binds(pieces.cbegin(), pieces.cend());
        // The constant has no mark, so the values of the like are dropped with it; keeping them
        // would leave more values than marks.
        if (db.scalar(Dialect::piecesMissing(index, int(pieces.size())), binds).toInt() == 1)
            return {QStringLiteral("1=0"), {}};
    } catch (const DbError&) {
        // Pieces the engine cannot read: the like alone.
    }
    return term;
}

// An empty text or an unknown caption gives an empty condition, as in partnerCondition. narrow
// acts on a single column only, because the search over all fields returns before it is looked at.
SearchCondition productCondition(const QString& caption, const QString& text, const QString& alias,
                                 bool noAttr5, bool narrow = false) {
    if (text.isEmpty())
        return {};
    if (caption == QStringLiteral("全部")) {
        QStringList columns = {
            QStringLiteral("BM"),   QStringLiteral("TM"),   QStringLiteral("MC"),
            QStringLiteral("JP"),   QStringLiteral("SX01"), QStringLiteral("SX02"),
            QStringLiteral("SX03"), QStringLiteral("SX04"), QStringLiteral("HWBH")};
        if (!noAttr5)
            columns << QStringLiteral("SX05");
        return likeTerms(columns, alias, text);
    }
    static const QList<QPair<QString, QString>> fixed = {
        {QStringLiteral("编码"), QStringLiteral("BM")},
        {QStringLiteral("条码"), QStringLiteral("TM")},
        {QStringLiteral("名称"), QStringLiteral("MC")},
        {QStringLiteral("简拼"), QStringLiteral("JP")},
        {QStringLiteral("货位编号"), QStringLiteral("HWBH")}};
    QString column;
    for (const auto& f : fixed)
        if (f.first == caption)
            column = f.second;
    const QString* labels[5] = {&AttrLabel1, &AttrLabel2, &AttrLabel3, &AttrLabel4, &AttrLabel5};
    // A fixed caption wins over an attribute label of the same text, because the loop runs only
    // while no column is found. Empty labels are passed over. A match on AttrLabel3 comes at i = 2
    // and gives SX03.
    for (int i = 0; i < 5 && column.isEmpty(); ++i)
        if (!labels[i]->isEmpty() && *labels[i] == caption)
            column = QStringLiteral("SX0%1").arg(i + 1);
    if (column.isEmpty())
        return {};
    const SearchCondition term = likeTerms({column}, alias, text);
    // The index is looked up for BM_SP with its key BM, so narrow belongs only to conditions for
    // statements on that table.
    return narrow ? narrowedByIndex(term, QStringLiteral("BM_SP"), column, QStringLiteral("BM"),
                                    alias, text)
                  : term;
}

} // namespace

// With useIndex set, this may run queries on the main connection before it returns the text.
QString ProductFilter(const QString& caption, const QString& text, const QString& alias,
                      bool noAttr5, bool useIndex) {
    return productCondition(caption, text, alias, noAttr5, useIndex).text();
}

// Mode 1 searches within the rows already loaded and leaves a closed dataset alone. The other
// modes run a new statement for the first 50 matching products in code order. Mode 0 alone
// includes SX05 in the search over all fields.
void OpenProductList(const QString& caption, const QString& text, Dataset& query, int mode) {
    if (mode == 1) {
        if (!query.isOpen())
            return;
        // The in-memory filter takes text; its literals are quoted alike.
        query.setFilter(productCondition(caption, text, QString(), true).text());
        return;
    }
    const SearchCondition condition = productCondition(caption, text, QString(), mode != 0, true);
    // The condition is in the statement now: an earlier in-memory search no longer applies.
    query.setFilter(QString());
    QString sql = QStringLiteral("select * from BM_SP");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    openOn(query, query.connection()->dialect().limit(sql + QStringLiteral(" order by BM"), 50),
           condition.binds);
}

// ---- category trees ---------------------------------------------------------------------------

CategoryTreeData PartnerCategoryTree(const QString& rootCaption, int partnerType, int mode) {
    // FL='*' marks the top level, the one level read here. A mode above zero shows only enabled
    // categories, and mode 1 alone adds the unclassified codes and the action nodes. Building the
    // tree can also write to the database, when the kind has no top category yet.
    CategoryTreeData tree;
    tree.root = {rootCaption,
                 mode > 0 ? CategoryMarker::EnabledPartnerCategories
                          : CategoryMarker::AllPartnerCategories,
                 false};
    Dataset q(&dm().MainConnection);
    openOn(q, QStringLiteral("select count(*) from BM_DWLB where LX=? and FL='*'"), {partnerType});
    // Disabled categories count too, so a kind whose categories are all disabled gets no new one.
    const bool none = q.value(0).toInt() == 0;
    q.close();
    if (none) {
        // A kind always has a first category to file partners under.
        const QString type = QString::number(partnerType);
        // The new code is the kind followed by 01, so kind 2 gets 201. LX takes type without
        // quotes because it was made from an int.
        dm().MainConnection.tryExec(
            QStringLiteral("insert into BM_DWLB(BM,MC,LX,FL,QY_FLAG) values(%1,%2,%3,'*','T')")
                .arg(sqlQuote(type + QStringLiteral("01")), sqlQuote(QStringLiteral("第一类")),
                     type));
    }
    QString sql = QStringLiteral("select BM,MC,LX,FL,QY_FLAG from BM_DWLB where LX=? and FL='*'");
    if (mode > 0)
        sql += QStringLiteral(" and QY_FLAG='T'");
    // Read after the insert, so a category just added is in the list at once.
    openOn(q, sql + QStringLiteral(" order by BM"), {partnerType});
    tree.children = categoryNodes(q);
    if (mode == 1) {
        // Partners of this kind only: the test for no category stays inside the kind.
        openOn(
            q,
            QStringLiteral("select distinct LB from BM_WLDW where DWLX=? and (not exists("
                           "select BM from BM_DWLB where LX=? and BM=BM_WLDW.LB) or LB is null)"),
            {partnerType, partnerType});
        tree.children << unclassifiedNodes(q);
        tree.actions = actionNodes();
    }
    return tree;
}

// Gives one level, the direct children of parentCode within the kind; a deeper level takes another
// call with the child's code.
QList<CategoryNode> PartnerCategoryChildren(int partnerType, const QString& parentCode,
                                            bool onlyEnabled) {
    QString sql = QStringLiteral("select BM,MC from BM_DWLB where LX=? and FL=?");
    if (onlyEnabled)
        sql += QStringLiteral(" and QY_FLAG='T'");
    Dataset q(&dm().MainConnection);
    openOn(q, sql + QStringLiteral(" order by BM"), {partnerType, parentCode});
    return categoryNodes(q);
}

// An empty parentCode drops the level test, so categories of all levels are listed. where enters
// the SQL as text without bound values, so literals in it must already be quoted.
QList<CategoryNode> CategoryChildren(const QString& parentCode, bool onlyEnabled,
                                     const QString& table, const QString& where) {
    requirePlainIdentifier(table);
    QString condition = where;
    if (!parentCode.isEmpty())
        condition += QStringLiteral(" and FL=") + sqlQuote(parentCode);
    if (onlyEnabled)
        condition += QStringLiteral(" and QY_FLAG='T'");
    Dataset q(&dm().MainConnection);
    openOn(q, QStringLiteral("select BM,MC from ") + table + WhereClause(condition) +
                  QStringLiteral(" order by BM"));
    return categoryNodes(q);
}

CategoryTreeData CategoryTree(const QString& rootData, const QString& rootCaption,
                              const QString& parentCode, bool onlyEnabled, bool showUnclassified,
                              const QString& table, const QString& where) {
    CategoryTreeData tree;
    tree.root = {rootCaption, rootData, false};
    tree.children = CategoryChildren(parentCode, onlyEnabled, table, where);
    if (showUnclassified) {
        Dataset q(&dm().MainConnection);
        // Finds product categories with no row in BM_SPLB, and products with none at all. It reads
        // these two tables whatever table was given, so showUnclassified belongs to the product
        // tree.
        openOn(q, QStringLiteral("select distinct LB from BM_SP where not exists(select 1 from "
                                 "BM_SPLB where BM=BM_SP.LB) or LB is null"));
        tree.children << unclassifiedNodes(q);
        tree.actions = actionNodes();
    }
    return tree;
}

// ---- codes ------------------------------------------------------------------------------------

void GetNewCode(QString& code, const QString& filterValue, const QString& seed,
                const QString& table, const QString& filterKind) {
    // code goes in as the caller's last known code and comes out as the proposal, or empty when
    // none can be made. The kind decides how filterValue limits the codes looked at: as a number,
    // an exact text or a prefix. Nothing is reserved, so the proposal is free only at the moment
    // of the check.
    requirePlainIdentifier(table);
    // The kind becomes a column name in the SQL, so only the names listed below get that far;
    // another one clears code.
    const QString kind = filterKind.trimmed().toLower();
    QString condition;
    QVariantList binds;
    if (kind == QLatin1String("lx") || kind == QLatin1String("dwlx")) {
        bool ok = false;
        const int n = filterValue.trimmed().toInt(&ok);
        // These columns are compared as numbers, so a filterValue that is not a number ends
        // without a proposal.
        if (!ok) {
            code.clear();
            return;
        }
        condition = QStringLiteral(" where %1=?").arg(kind.toUpper());
        binds << n;
    } else if (kind == QLatin1String("fl") || kind == QLatin1String("ck") ||
               kind == QLatin1String("dq") || kind == QLatin1String("smz") ||
               kind == QLatin1String("cmz") || kind == QLatin1String("ssks")) {
        condition = QStringLiteral(" where %1=?").arg(kind.toUpper());
        binds << filterValue;
    } else if (kind == QLatin1String("ssbm") || kind == QLatin1String("bmbm") ||
               kind == QLatin1String("lb")) {
        condition = QStringLiteral(" where ") + Dialect::like(kind.toUpper());
        // "%" (the root) numbers among every code.
        binds << (filterValue == QLatin1String("%")
                      ? filterValue
                      : Dialect::likeValue(filterValue, Dialect::Match::Prefix));
    } else if (!kind.isEmpty()) {
        code.clear();
        return;
    }

    const Dialect& d = dialect();
    Dataset q(&dm().MainConnection);
    // The highest code is the longest, then the greatest: "05100" comes after "0599".
    openOn(q,
           d.limit(QStringLiteral("select BM from ") + table + condition +
                       QStringLiteral(" order by ") + d.length(QStringLiteral("BM")) +
                       QStringLiteral(" desc, BM desc"),
                   1),
           binds);
    const QString highest = q.isEmpty() ? QString() : q.asString(QStringLiteral("BM"));
    q.close();

    // A code passed in that lies beyond the highest stored one becomes the base, so a caller can
    // number on past rows not yet saved: highest 0105, passed in 0106, proposal 0107.
    QString base = highest;
    if (code > highest || code.size() > highest.size())
        base = code;
    // The first code under this filter: "*" gives the seed alone, while 01 with seed 01 gives
    // 0101.
    if (base.isEmpty()) {
        code = filterValue == QLatin1String("*") ? seed : filterValue + seed;
        return;
    }
    QString proposal;
    // Only the part after filterValue is counted up, so the prefix stays: under 01, 0109 becomes
    // 0110 and 0199 becomes 01100. A part that holds a letter, or is empty, gives no proposal.
    if (!filterValue.isEmpty() && base.startsWith(filterValue)) {
        const QString rest = incrementDigits(base.mid(filterValue.size()));
        proposal = rest.isEmpty() ? QString() : filterValue + rest;
    } else {
        proposal = incrementDigits(base);
        if (proposal == base)
            proposal.clear();
    }
    if (!proposal.isEmpty()) {
        // Looks through the whole table, since the highest code was sought only among rows passing
        // the filter. A proposal already taken is dropped, not counted up further.
        openOn(q,
               d.limit(QStringLiteral("select 1 from ") + table + QStringLiteral(" where BM=?"), 1),
               {proposal});
        if (!q.isEmpty())
            proposal.clear();
        q.close();
    }
    code = proposal;
}

bool CodeInUse(const QString& fieldName, const QString& value, const QString& caption) {
    // Asks the dictionary GG_TB_MX which tables have the field, then searches them for the value
    // and stops at the first hit. The user is told here, so on true the caller only has to give up
    // the deletion.
    requirePlainIdentifier(fieldName);
    Dataset q1(&dm().MainConnection);
    Dataset q2(&dm().MainConnection);
    const Dialect& d = dialect();
    openOn(q1,
           QStringLiteral("select distinct TableName from GG_TB_MX where upper(MC)=upper(?) "
                          "order by TableName"),
           {fieldName});
    // Collected before the search starts, because q1 is opened again below for the display name.
    QStringList tables;
    for (q1.first(); !q1.eof(); q1.next())
        tables << q1.value(0).toString();
    for (const QString& table : tables) {
        // The names come from data and enter the SQL as they are, so one that is not a plain
        // identifier is passed over.
        if (!isPlainIdentifier(table))
            continue;
        openOn(q2, d.limit(QStringLiteral("select 1 from %1 where %2=?").arg(table, fieldName), 1),
               {value});
        if (q2.isEmpty())
            continue;
        openOn(q1, QStringLiteral("select DisplayName from GG_TB_ZB where TableName=?"), {table});
        // The table's own name stands in when the dictionary has no row for it.
        const QString display = q1.isEmpty() ? table : q1.value(0).toString();
        Prompt::instance().message(nullptr,
                                   QStringLiteral("该[") + caption + QStringLiteral("]在[") +
                                       display + QStringLiteral("]中已使用，不能删除！"),
                                   kPrompt, MB::OK | MB::ICONWARNING);
        return true;
    }
    return false;
}

// An empty setting means there is no library, and the result is empty. Otherwise a bare name is
// completed: Goods becomes data/Goods.mdb under the program folder. A name with a folder keeps it,
// and an absolute path is not moved under the program folder.
QString BarcodeLibraryFile() {
    QString name = IniDefault ? IniDefault->readString(QStringLiteral("Public"),
                                                       QStringLiteral("CodeBarStorage"),
                                                       QStringLiteral("DB_Codebar.mdb"))
                              : QStringLiteral("DB_Codebar.mdb");
    name = name.trimmed();
    if (name.isEmpty())
        return QString();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.contains(QLatin1Char('/')))
        name = QStringLiteral("data/") + name;
    // Only the last part of the path is tested, so a dot in a folder name does not pass for an
    // extension.
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".mdb");
    return QDir::isAbsolutePath(name) ? name : ProgramFolder::file(name);
}

// True has two sources: the user refused a barcode that another row uses, or the library knew it
// and its values were copied into row. False covers the rest, including a library that is missing
// or cannot be read.
bool CheckBarcode(Dataset& row, const QString& table, const QString& barcode) {
    requirePlainIdentifier(table);
    const QString code = row.asString(QStringLiteral("BM"));
    // The duplicate test needs the row's own code to leave that row out; a row without a code goes
    // straight on to the library.
    if (!code.isEmpty()) {
        Dataset q(&dm().MainConnection);
        openOn(q,
               dialect().limit(QStringLiteral("select BM,MC from ") + table +
                                   QStringLiteral(" where TM=? and BM<>?"),
                               1),
               {barcode, code});
        if (!q.isEmpty()) {
            const QString text = QStringLiteral("该条码已被[") + q.asString(QStringLiteral("MC")) +
                                 QLatin1Char('(') + q.asString(QStringLiteral("BM")) +
                                 QStringLiteral(")]使用，您确信输入正确吗?");
            q.close();
            // No is the preset button, so a plain Enter refuses the duplicate.
            if (Prompt::instance().message(nullptr, text, kPrompt,
                                           MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) !=
                ID::YES)
                return true;
        }
        q.close();
    }
    // Only the length is tested here, not whether the characters are digits.
    if (barcode.size() != 13)
        return false;
    const QString file = BarcodeLibraryFile();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    try {
        Connection library;
        library.open(ConnectionParams{0, file});
        QSqlQuery q = library.exec(QStringLiteral("select * from CodeBar where TM=?"), {barcode});
        if (!q.next())
            return false;
        const QSqlRecord record = q.record();
        // Columns are matched by name and those the row lacks are skipped, so the library may hold
        // more columns than the table. Matching fields are overwritten even if they already had a
        // value.
        for (int i = 0; i < record.count(); ++i)
            if (row.hasField(record.fieldName(i)))
                row.setValue(record.fieldName(i), q.value(i));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void GetDefaultMemberLevel(QString& levelCode, QString& priceKind, QString& doublePoints,
                           QString& autoUpgrade, QString& discount) {
    Dataset q(&dm().MainConnection);
    // The level with the highest ZK is taken, and the lowest code among equals.
    openOn(q, dialect().limit(QStringLiteral("select * from BM_HYJB order by ZK desc,BM"), 1));
    if (q.isEmpty()) {
        q.close();
        // Without any level only the price kind and the discount are set; the other three keep
        // what the caller put in them.
        priceKind = QStringLiteral("零售价");
        discount = QStringLiteral("100");
        return;
    }
    levelCode = q.asString(QStringLiteral("BM"));
    priceKind = q.asString(QStringLiteral("JG"));
    doublePoints = q.asString(QStringLiteral("SB_FLAG"));
    autoUpgrade = q.asString(QStringLiteral("SJ_FLAG"));
    // Going through a number drops trailing zeros: 95.00 gives 95 and 87.50 gives 87.5.
    discount = QString::number(q.asFloat(QStringLiteral("ZK")));
    q.close();
}
