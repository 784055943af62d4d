/*
 * Builds the conditions and statements behind the pick-lists and resolves typed text to a product
 * or a name. The plain lists get a condition string made of category, enabled flag and search.
 * StockQuery assembles whole statements from small parts (fields, from, where, keys) that all
 * follow heldOnly(), so they have to change together. Where the dialect offers ordered rows, the
 * product conditions move into an inner query; otherwise the tables are joined directly. Lookups
 * hand results back through reference arguments and return false when the caller should store
 * nothing.
 */
#include "masterdata/PickLists.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"

#include <cmath>

namespace PickLists {

namespace {

// The alias comes with its dot ("S.") or is empty. Rows whose LB is null are left out for "%" too,
// just as a like would leave them out.
QString categoryLike(const QString& alias, const QString& key) {
    // Every category ("%%" matches any code) needs no pattern to be matched row by row.
    const QString category =
        key == QLatin1String("%")
            ? alias + QStringLiteral("LB is not null")
            : Dialect::like(alias + QStringLiteral("LB"),
                            sqlQuote(Dialect::likeValue(key, Dialect::Match::Prefix)));
    return category + QStringLiteral(" and ") + alias + QStringLiteral("QY_FLAG=") +
           sqlQuote(QStringLiteral("T"));
}

// The search may contain "or", so it is bracketed to stay subject to the conditions before it.
QString withSearch(QString condition, const QString& search) {
    if (!search.isEmpty())
        condition += QStringLiteral(" and (") + search + QLatin1Char(')');
    return condition;
}

} // namespace

QString productCondition(const QString& categoryKey, const QString& supplier,
                         const QString& searchCaption, const QString& searchText) {
    QString condition = categoryLike(QString(), categoryKey);
    // The supplier narrows the list only while the LimitItemsBySupplier setting is on.
    if (LimitItemsBySupplier && !supplier.isEmpty())
        condition += QStringLiteral(" and GHSBM=") + sqlQuote(supplier);
    return withSearch(condition, ProductFilter(searchCaption, searchText, QString(), false));
}

QString partnerCondition(const QString& kind, const QString& categoryKey,
                         const QString& searchCaption, const QString& searchText) {
    // The kind passes through a number, so text that is not one becomes DWLX=0 instead of entering
    // the SQL.
    const QString condition = QStringLiteral("DWLX=") + QString::number(kind.toInt()) +
                              QStringLiteral(" and ") + categoryLike(QString(), categoryKey);
    return withSearch(condition, PartnerFilter(searchCaption, searchText, QString(), 0));
}

bool fillShortCodes(Dataset& rows, const QStringList& sources, const QString& target) {
    if (!rows.isOpen() ||
        Prompt::instance().message(nullptr, QStringLiteral("您确信要重新生成简拼吗？"),
                                   QStringLiteral("提示"),
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return false;
    // An edit or insert still open on the current row is posted before the loop starts moving
    // between rows.
    if (rows.state() != Dataset::Browse)
        rows.post();
    const int at = rows.recNo();
    {
        // Lives only in this block, so it has ended before the old position is restored below.
        const ControlsDisabled walk(rows);
        for (int recNo = rows.recordCount(); recNo >= 1; --recNo) {
            rows.setRecNo(recNo);
            QString text;
            for (const QString& field : sources)
                text += rows.asString(field);
            const QString code = PinyinInitials(text);
            // Rows whose short code is already right are neither written nor posted, so they gain
            // no pending change.
            if (rows.asString(target) != code) {
                rows.setValue(target, code);
                rows.post();
            }
        }
    }
    if (at > 0)
        rows.setRecNo(at);
    return true;
}

// Only the name is handed back; the code chosen in the pick-list is dropped.
bool lookupAttribute(const QString& table, const QString& caption, const QString& text, bool unit,
                     QString& name) {
    if (text.isEmpty()) {
        if (unit)
            return false;
        name.clear();
        return true;
    }
    Dataset found(&TFormDM::Instance().MainConnection);
    const QString contains = Dialect::likeValue(text, Dialect::Match::Contains);
    // The arg() call binds to the last literal alone, so the table name is not searched for
    // placeholders. The three binds follow the order of the conditions: BM, MC, JP.
    found.open(
        QStringLiteral("select MC from ") + table +
            QStringLiteral(" where BM=? or %1 or %2")
                .arg(Dialect::like(QStringLiteral("MC")), Dialect::like(QStringLiteral("JP"))),
        {text, contains, contains});
    QString code;
    if (found.recordCount() == 1) {
        name = found.asString(QStringLiteral("MC"));
        return true;
    }
    // Free text is accepted for an attribute only when nothing matches; several matches still go
    // to the pick-list.
    if (found.isEmpty() && !unit) {
        name = text;
        return true;
    }
    // When a unit has no match the list opens unfiltered, since filtering by the same text would
    // show nothing.
    return TFormDM::ChooseCode(code, name, caption, table, found.isEmpty() ? QString() : text);
}

// Each value is computed from the start instead of by adding steps up, so errors do not
// accumulate. The 1e-9 rescues quotients just below a whole number: 0 to 0.3 by 0.1 divides to
// slightly under 3, yet still gives four values.
QList<double> PowerRange::values(double from, double to, double step) {
    QList<double> out;
    if (step <= 0 || from > to + 1e-9)
        return out;
    // Counted in whole steps, so a quarter step never drifts past the end.
    const int n = int(std::floor((to - from) / step + 1e-9));
    for (int i = 0; i <= n; ++i)
        out << from + i * step;
    return out;
}

// The format pads to six characters, so 1.5 becomes "  1.50"; trimming lets the sign "-" stand
// directly before it as "-1.50".
QString PowerRange::text(const QString& sign, double value) {
    return sign + QString::asprintf("%6.2f", value).trimmed();
}

// The outputs are written only on success, so a failed or cancelled lookup leaves the caller's
// values alone.
bool lookupProduct(QWidget* owner, const QString& text, bool typed, QString& code,
                   QString& description) {
    Dataset found(&TFormDM::Instance().MainConnection);
    QString sql = QStringLiteral("select * from BM_SP where BM=?");
    QVariantList binds = {text};
    if (typed) {
        sql += QStringLiteral(" or TM =? or ") + Dialect::like(QStringLiteral("JP"));
        // The order must match the placeholders: BM is bound above, then TM exactly, then JP by
        // pattern.
        binds << text << Dialect::likeValue(text, Dialect::Match::Contains);
    }
    found.open(sql + QStringLiteral(" order by LB,BM"), binds);
    if (found.isEmpty()) {
        if (typed)
            Prompt::instance().message(owner, QStringLiteral("无符合条件的商品！"),
                                       QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return false;
    }
    if (!TFormDM::PickProductRow(found, QString()))
        return false;
    // Read after the pick, from whichever row of found is then current.
    code = found.asString(QStringLiteral("BM"));
    QStringList parts;
    // Empty fields are joined too, so a product without SX02 shows two spaces in a row there.
    for (const char* field : {"MC", "SX01", "SX02", "SX03", "JLDW"})
        parts << found.asString(QLatin1String(field));
    description = parts.join(QLatin1Char(' '));
    return true;
}

// Names match in any letter case. An unlisted table gives an empty column.
CodeTableUse codeTableUse(const QString& table) {
    static const QList<QPair<QString, CodeTableUse>> uses = {
        {QStringLiteral("BM_YS"), {QStringLiteral("SX02"), true}},
        {QStringLiteral("BM_JMLX"), {QStringLiteral("SX04"), true}},
        {QStringLiteral("BM_CZ"), {QStringLiteral("SX05"), true}},
        {QStringLiteral("BM_CD"), {QStringLiteral("SX06"), true}},
        {QStringLiteral("BM_JLDW"), {QStringLiteral("JLDW"), true}},
        {QStringLiteral("BM_BSYY"), {QStringLiteral("BSYY"), true}},
        {QStringLiteral("BM_ZPCX"), {QStringLiteral("ZPCX"), false}}};
    for (const auto& [name, use] : uses)
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return use;
    return {};
}

// Reads by raw row index without moving the current row. A field the dataset lacks is skipped, and
// an empty text matches as soon as one listed field exists.
bool matchesSearch(const Dataset& rows, int rawRow, const QList<QPair<QString, bool>>& fields,
                   const QString& text) {
    for (const auto& [field, fromStart] : fields) {
        const int column = rows.fieldIndex(field);
        if (column < 0)
            continue;
        const QString value = rows.rawValue(rawRow, column).toString();
        if (fromStart ? value.startsWith(text, Qt::CaseInsensitive)
                      : value.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A negative size counts as 0, meaning unpaged, before the cap applies. With ForcePage on and a
// cap of 50, sizes 0 and 200 become 50 and 20 stays; a cap of 0 limits nothing.
int cappedPageSize(int size, int cap) {
    if (size < 0)
        size = 0;
    if (ForcePage && cap > 0 && (size == 0 || size > cap))
        size = cap;
    return size;
}

// False also covers a missing list and an empty code, not only a removed tick. The list is the
// caller's and is changed in place.
bool TickList::toggle(const QString& code) {
    if (!codes || code.isEmpty())
        return false;
    if (codes->removeAll(code) > 0)
        return false;
    codes->append(code);
    return true;
}

void TickList::tickAll(const QStringList& page) {
    if (!codes)
        return;
    // Codes already ticked keep their earlier position.
    for (const QString& code : page)
        if (!code.isEmpty() && !codes->contains(code))
            codes->append(code);
}

void TickList::untickAll(const QStringList& page) {
    if (!codes)
        return;
    for (const QString& code : page)
        codes->removeAll(code);
}

// Decides the shape of the whole statement: true joins KC_KCDTB as K, false reads products alone
// and fetches the quantity by subquery.
bool StockQuery::heldOnly() const {
    return !allowNegative && billKind != QLatin1String("XDD");
}

QString StockQuery::productWhere(const QString* after) const {
    QString condition = categoryLike(QStringLiteral("S."), categoryKey);
    if (after)
        condition += QStringLiteral(" and S.BM>") + sqlQuote(*after);
    return withSearch(condition, search);
}

QString StockQuery::from() const {
    // Only products held above zero: the department's stock rows (one per product) joined to
    // their products, so a page reads from the stock index and the product key alike.
    return heldOnly() ? QStringLiteral("BM_SP S join KC_KCDTB K on K.SPBM=S.BM")
                      : QStringLiteral("BM_SP S");
}

// The join makes both codes equal, so a page bound may be put on each without changing the result.
// The first entry also serves as the sort column.
QStringList StockQuery::keys() const {
    return heldOnly() ? QStringList{QStringLiteral("S.BM"), QStringLiteral("K.SPBM")}
                      : QStringList{QStringLiteral("S.BM")};
}

// Refers only to K, so it still fits when the product conditions have moved into the inner query.
QString StockQuery::held(const QString* after) const {
    QString held = QStringLiteral("K.BMBM=") + sqlQuote(dept) + QStringLiteral(" and K.KCSL>0");
    if (after)
        held += QStringLiteral(" and K.SPBM>") + sqlQuote(*after);
    return held;
}

QString StockQuery::where(const QString* after) const {
    if (!heldOnly())
        return productWhere(after);
    return held(after) + QStringLiteral(" and ") + productWhere(after);
}

// The inner rows take the alias S again, so fields() and keys() work unchanged outside. An empty
// result is passed on as the signal to fall back to the plain join.
QString StockQuery::productsFirst(const Dialect& dialect, const QString& condition,
                                  bool backwards) const {
    const QString products = dialect.orderedRows(
        QStringLiteral("select S.* from BM_SP S where ") + condition +
        (backwards ? QStringLiteral(" order by S.BM desc") : QStringLiteral(" order by S.BM")));
    return products.isEmpty() ? products
                              : products + QStringLiteral(" S join KC_KCDTB K on K.SPBM=S.BM");
}

QString StockQuery::fields() const {
    if (heldOnly())
        return QStringLiteral("S.*,K.KCSL as SL");
    // The subquery's bracket stays open until the return, so the positive-stock condition can
    // still be added inside it. A product without matching stock rows gets null as its sum, not 0.
    QString quantity = QStringLiteral("(select sum(K.KCSL) from KC_KCDTB K where K.BMBM=") +
                       sqlQuote(dept) + QStringLiteral(" and K.SPBM=S.BM");
    if (!allowNegative)
        quantity += QStringLiteral(" and K.KCSL>0");
    return QStringLiteral("S.*,") + quantity + QStringLiteral(") as SL");
}

QString StockQuery::statement(const QString* after, int limit) const {
    const Dialect& dialect = TFormDM::Instance().MainConnection.dialect();
    QString from = this->from();
    QString where = this->where(after);
    if (heldOnly()) {
        const QString first = productsFirst(dialect, productWhere(after), false);
        // The product conditions are already inside the inner query, so only the stock conditions
        // remain outside. The bound on the code applies in both places.
        if (!first.isEmpty()) {
            from = first;
            where = held(after);
        }
    }
    const QString sql = QStringLiteral("select ") + fields() + QStringLiteral(" from ") + from +
                        QStringLiteral(" where ") + where + QStringLiteral(" order by ") +
                        keys().first();
    return limit <= 0 ? sql : dialect.limit(sql, limit);
}

QString StockQuery::countStatement() const {
    return QStringLiteral("select count(*) from ") + from() + QStringLiteral(" where ") +
           where(nullptr);
}

void StockQuery::count(int pageSize, int& pageCount, int& recordCount) const {
    // Without paging both outputs keep the values the caller passed in.
    if (pageSize <= 0)
        return;
    recordCount = TFormDM::Instance().MainConnection.scalar(countStatement()).toInt();
    // Rounds up: 101 records at 50 a page give (101 + 49) / 50 = 3 pages, and 100 records give 2.
    pageCount = (recordCount + pageSize - 1) / pageSize;
}

void StockQuery::openPageAt(Dataset& rows, int pageSize, int pageNo, const PageStart& start) const {
    const Dialect& dialect = rows.connection()->dialect();
    QVariantList binds;
    QString from = this->from();
    QString where = this->where(nullptr);
    // A typed page number counts its way through the joined rows: the tables stay joined.
    if (heldOnly() && (start.kind != PageStart::Number || pageNo <= 1)) {
        // The products start where the page does; the page's own bound follows on both keys.
        QString condition = productWhere(nullptr);
        QVariantList bound;
        const bool backwards = start.kind == PageStart::Before || start.kind == PageStart::Last;
        // Last and Number have no key to start from. Last is reached by reading backwards instead.
        const char* op = start.kind == PageStart::After    ? ">"
                         : start.kind == PageStart::Before ? "<"
                         : start.kind == PageStart::At     ? ">="
                                                           : nullptr;
        if (op) {
            condition += QStringLiteral(" and S.BM") + QLatin1String(op) + QLatin1Char('?');
            bound << start.key;
        }
        const QString first = productsFirst(dialect, condition, backwards);
        if (!first.isEmpty()) {
            from = first;
            where = held(nullptr);
            // The key's placeholder exists only in the inner query, so it is bound only when that
            // query is used. It goes in before KeyedPageStatement receives the list because its
            // "?" stands in the from part, ahead of the where.
            binds = bound;
        }
    }
    const QString sql = KeyedPageStatement(dialect, fields(), from, where, keys(),
                                           QStringLiteral("BM"), pageSize, pageNo, start, binds);
    rows.open(sql, binds);
}

void StockQuery::openPage(Dataset& rows, int pageSize, int pageNo, int& pageCount,
                          int& recordCount) const {
    if (pageSize > 0)
        openPageAt(rows, pageSize, pageNo, PageStart::number());
    else
        rows.open(statement(nullptr, 0));
    // The rows are opened first, so an empty result saves the count query.
    if (rows.isEmpty()) {
        pageCount = 0;
        recordCount = 0;
        return;
    }
    count(pageSize, pageCount, recordCount);
}

} // namespace PickLists
