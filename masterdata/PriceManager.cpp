/*
 * Loads products into one dataset, lays a department's prices over them when one is chosen,
 * recalculates price columns by percentage, and writes the result to the product rows or to
 * SP_Price. list() records the department, and save() reads it to choose the target, so the two
 * belong together. reprice() changes the dataset alone; the database is written in save(). The
 * filter that list() sets stays on afterwards, so the later walks work on the rows it lets
 * through.
 */
#include "masterdata/PriceManager.h"

#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QHash>
#include <optional>

namespace {

// An empty optional means "no number", which keeps a typed 0 distinct from a blank text: 0 is a
// real bound or percentage, a blank is not applied.
std::optional<double> numberOf(const QString& text) {
    const QString t = text.trimmed();
    if (!TFormDM::IsNumber(t))
        return std::nullopt;
    return t.toDouble();
}

void tell(QWidget* owner, const QString& text, bool warning) {
    Prompt::instance().message(owner, text, QStringLiteral("提示："),
                               warning ? MB::OK | MB::ICONWARNING : MB::OK);
}

} // namespace

PriceManager::PriceManager(Connection* connection) : products_(connection) {
    // The grid edits existing products only.
    products_.beforeInsert = [](Dataset&) { return false; };
    products_.beforeDelete = [](Dataset&) { return false; };
}

QStringList PriceManager::percentageColumns() {
    QStringList columns;
    // Columns are numbered from 1 and the first empty name ends the list, so index i of the result
    // is column i + 1. reprice() pairs percentages with columns by this position.
    for (int i = 1; !ProductPriceList::columnAt(i).isEmpty(); ++i)
        columns << ProductPriceList::columnAt(i);
    return columns;
}

bool PriceManager::inRange(const QString& value, const PowerRange& range) {
    const std::optional<double> from = numberOf(range.from);
    const std::optional<double> to = numberOf(range.to);
    // Without a usable bound even a value that is no number passes. With only the upper bound "2"
    // set, "1.50" passes, while "3" and a blank value do not.
    if (!from && !to)
        return true;
    const std::optional<double> v = numberOf(value);
    if (!v)
        return false;
    return (!from || *v >= *from) && (!to || *v <= *to);
}

void PriceManager::list(const Listing& listing) {
    QVariantList binds;
    const QString sql =
        ProductPriceList::sql(listing.categoryKey, listing.conditions, QString(), binds);
    products_.close();
    // The earlier filter holds field indexes of its own result, so it is dropped before another
    // query is opened. The indexes for the new filter are looked up after the open.
    products_.setFilterFunction({});
    products_.open(sql, binds);
    department_ = listing.department.isEmpty() ? QStringLiteral("%") : listing.department;
    // Powers are text columns: the ranges are compared as numbers here, not by the database.
    const PowerRange sphere = listing.sphere;
    const PowerRange cylinder = listing.cylinder;
    const int qgd = products_.fieldIndex(QStringLiteral("QGD"));
    const int sgd = products_.fieldIndex(QStringLiteral("SGD"));
    if (!(sphere.from + sphere.to + cylinder.from + cylinder.to).trimmed().isEmpty())
        products_.setFilterFunction([=](const Dataset& ds, int raw) {
            return inRange(ds.rawValue(raw, qgd).toString(), sphere) &&
                   inRange(ds.rawValue(raw, sgd).toString(), cylinder);
        });
    if (department_ != QLatin1String("%")) {
        Dataset prices(products_.connection());
        prices.open(QStringLiteral("select * from SP_Price where BMBM=?"), {department_});
        // Maps the product code in upper case to the record number of its department row, so codes
        // that differ only in case still meet.
        QHash<QString, int> byProduct;
        for (prices.first(); !prices.eof(); prices.next())
            byProduct.insert(prices.asString(QStringLiteral("SPBM")).toUpper(), prices.recNo());
        const QStringList columns = percentageColumns();
        {
            const ControlsDisabled walk(products_);
            for (products_.first(); !products_.eof(); products_.next()) {
                // value() gives 0 for a code not in the map, and record numbers start at 1. So 0
                // means the department has no row, and the product goes on showing its standard
                // prices.
                const int at = byProduct.value(products_.asString(QStringLiteral("BM")).toUpper());
                if (!at)
                    continue;
                prices.setRecNo(at);
                for (const QString& c : columns)
                    products_.setValue(c, prices.value(c));
                // Posting makes the row count as changed. The acceptChanges() after the walk
                // clears that; without it, merely listing a department would leave changes
                // pending.
                products_.post();
            }
        }
        // Shown, not changed: the product rows keep their standard prices.
        products_.acceptChanges();
    }
    products_.first();
}

bool PriceManager::reprice(QWidget* owner, const QString& baseKind,
                           const QStringList& percentages) {
    const QStringList columns = percentageColumns();
    const QStringList captions = ProductPriceList::kindCaptions();
    // One entry per column, empty where the price stays as it is. The whole list is parsed before
    // a row is touched, so a bad text cannot leave the prices half changed.
    QList<std::optional<double>> factors;
    for (int i = 0; i < columns.size(); ++i) {
        const QString text = percentages.value(i).trimmed();
        if (text.isEmpty()) {
            factors << std::nullopt;
            continue;
        }
        const std::optional<double> p = numberOf(text);
        if (!p) {
            tell(owner, QStringLiteral("调价失败！原因：[调价幅度]在转换成数值时出错。"), true);
            return false;
        }
        // "10" becomes 1.1 and "-5" becomes 0.95. "0" becomes 1, which sets the price equal to the
        // base price, unlike a blank, which leaves it alone.
        factors << *p / 100 + 1;
    }
    // A kind without a column falls back to JJ as the base.
    const QString base = ProductPriceList::columnOf(baseKind).isEmpty()
                             ? QStringLiteral("JJ")
                             : ProductPriceList::columnOf(baseKind);
    if (products_.isOpen() && !products_.isEmpty()) {
        {
            const ControlsDisabled walk(products_);
            for (int r = products_.recordCount(); r >= 1; --r) {
                products_.setRecNo(r);
                if (products_.isNull(base))
                    continue;
                // Read once before the columns are set, so a base kind with a percentage of its
                // own does not shift the others. A base of 200 with 10 and -5 gives 220 and 190 in
                // either order.
                const double basePrice = products_.asFloat(base);
                for (int i = 0; i < columns.size(); ++i)
                    if (factors[i])
                        products_.setValue(columns[i],
                                           TFormDM::RoundTo(PriceDecimals, captions[i + 1],
                                                            basePrice * *factors[i]));
                products_.post();
            }
        }
        products_.first();
    }
    tell(owner, QStringLiteral("调价成功！"), false);
    return true;
}

// Runs inside the transaction that save() opens, and a DbError passes up to its handler. It copies
// the percentage columns of each row it walks, changed or not, so the first save for a department
// also creates rows for products whose prices were left alone.
void PriceManager::saveDepartmentPrices() {
    Dataset prices(products_.connection());
    prices.open(QStringLiteral("select * from SP_Price where BMBM=?"), {department_});
    QHash<QString, int> byProduct;
    for (prices.first(); !prices.eof(); prices.next())
        byProduct.insert(prices.asString(QStringLiteral("SPBM")).toUpper(), prices.bookmark());
    const QString deptName = TFormDM::LookupName(QStringLiteral("BM_BM"), department_);
    const QStringList columns = percentageColumns();
    for (int r = products_.recordCount(); r >= 1; --r) {
        products_.setRecNo(r);
        const QString code = products_.asString(QStringLiteral("BM"));
        const int at = byProduct.value(code.toUpper());
        if (at) {
            prices.gotoBookmark(at);
            prices.edit();
        } else {
            prices.append();
            prices.setValue(QStringLiteral("BMBM"), department_);
            prices.setValue(QStringLiteral("BMMC"), deptName);
            prices.setValue(QStringLiteral("SPBM"), code);
        }
        for (const QString& c : columns)
            prices.setValue(c, products_.value(c));
        prices.post();
        // Remembers the row just made, so a second listed row with the same code updates it
        // instead of adding a duplicate.
        if (!at)
            byProduct.insert(code.toUpper(), prices.bookmark());
    }
    prices.applyUpdates();
}

bool PriceManager::save(QWidget* owner) {
    if (!products_.isOpen())
        return false;
    // A row still being edited is posted first, so that its last change is part of the save.
    if (products_.state() != Dataset::Browse)
        products_.post();
    // Saving a department moves through the products, so the user's row is remembered and restored
    // on success and on failure.
    const int at = products_.bookmark();
    try {
        TransactionScope transaction(*products_.connection());
        if (department_ == QLatin1String("%"))
            products_.applyUpdates();
        else
            saveDepartmentPrices();
        transaction.commit();
    } catch (const DbError& e) {
        products_.gotoBookmark(at);
        tell(owner, QStringLiteral("保存失败！原因：") + e.text(), true);
        return false;
    }
    // Reached only after the commit, so after a failed department save the edits still count as
    // pending.
    if (department_ != QLatin1String("%"))
        products_.acceptChanges(); // written to the department, not to the products
    products_.gotoBookmark(at);
    tell(owner, QStringLiteral("保存成功！"), false);
    return true;
}

bool PriceManager::hasPendingChanges() {
    return products_.isOpen() && TFormDM::HasPendingChanges(products_);
}
