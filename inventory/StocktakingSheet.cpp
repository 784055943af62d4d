/*
 * Keeps a store's count sheet from PDD_FB in a dataset, fills it from typed or scanned products or
 * a counting terminal's file, and saves it so that several windows can work on one sheet. Opening
 * a store comes first: it sets the store the later calls use and records in read_ what each row
 * held. Editing and importing change the dataset and leave read_ alone. Saving compares dataset,
 * read_ and table under a lock to tell this window's changes from another's, replaces the store's
 * rows, then rebuilds the dataset and read_ from the result.
 */
#include "inventory/StocktakingSheet.h"

#include "masterdata/ProductLookup.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/SheetReader.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSet>
#include <cmath>
#include <iterator>

namespace {

// What a row holds beside its store and number.
const char* const kContent[] = {"SPBM", "SPTM", "SPMC", "SX01", "SX02",
                                "SX03", "SX04", "JLDW", "SPSL", "HWBH"};
// Also sizes the insert's tuple, which adds BMBM and XH in front: 10 + 2 = 12 markers a row.
constexpr int kContentColumns = int(std::size(kContent));
// Must stay the position of SPSL in kContent, counted from 0; contentKey treats this one value as
// a number.
constexpr int kCount = 8; // SPSL
constexpr int kCodesPerStatement = 500;
// A full insert binds 500 x 12 = 6000 values.
constexpr int kRowsPerInsert = 500;

// Select and insert both take their column list from here, so a value's position means the same
// column in both and in kContent.
QString sqlColumns() {
    QStringList names;
    for (const char* c : kContent)
        names << QLatin1String(c);
    return names.join(QLatin1Char(','));
}

// A row's content as one text: what two windows compare a row by (the count to 4 places, as
// stored).
QString contentKey(const QVariantList& values) {
    // The separator keeps neighbouring fields apart: "ab","c" and "a","bc" give different keys.
    QString key;
    key.reserve(96);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (i > 0)
            key += QChar(0x1F);
        // The count is compared as a whole number of ten-thousandths: 2.5 and 2.50001 both give
        // 25000. A null count gives "-", which differs from a count of 0, while a null text and an
        // empty one give the same key.
        if (i != kCount)
            key += v.toString();
        else if (v.isNull() || !v.isValid())
            key += QLatin1Char('-');
        else
            key += QString::number(qint64(std::llround(v.toDouble() * 10000)));
    }
    return key;
}

// The columns of kContent in the rows.
QList<int> contentColumns(const Dataset& rows) {
    QList<int> columns;
    for (const char* c : kContent)
        columns << rows.fieldIndex(QLatin1String(c));
    return columns;
}

QVariantList contentAt(const Dataset& rows, const QList<int>& columns, int row) {
    QVariantList values;
    values.reserve(columns.size());
    for (int c : columns)
        values << rows.valueAt(row, c);
    return values;
}

} // namespace

// The store's own code from SP_HWBH wins over the product's. A missing or blank one falls back to
// productShelf.
QString ShelfCodeOf(Connection& conn, const QString& store, const QString& product,
                    const QString& productShelf) {
    const QString own = conn.scalar(QStringLiteral("select HWBH from SP_HWBH where BMBM=? and "
                                                   "SPBM=?"),
                                    {store, product})
                            .toString();
    return own.trimmed().isEmpty() ? productShelf : own;
}

// The batch form of ShelfCodeOf. A product without a code at this store is absent from the result,
// so the caller supplies the product's own code as the default.
QHash<QString, QString> StoreShelfCodes(Connection& conn, const QString& store,
                                        const QStringList& products) {
    QHash<QString, QString> out;
    ForEachBoundRun(
        products, kCodesPerStatement, [&](const QString& marks, const QVariantList& binds) {
            // The store is bound ahead of the codes because its marker comes first in the
            // statement.
            conn.query(QStringLiteral("select SPBM,HWBH from SP_HWBH where BMBM=? and "
                                      "SPBM in (") +
                           marks + QLatin1Char(')'),
                       QVariantList{store} + binds, [&out](QSqlQuery& q) {
                           while (q.next())
                               if (!q.value(1).toString().trimmed().isEmpty())
                                   out.insert(q.value(0).toString(), q.value(1).toString());
                       });
        });
    return out;
}

StocktakingSheet::StocktakingSheet(Connection& conn) : SQL_FB(&conn), conn_(conn) {}

QString StocktakingSheet::conflictText(const QString& product) {
    return QStringLiteral("盘点准备表中商品[") + product +
           QStringLiteral("]的行已被其他用户修改或删除，请重新打开盘点准备表！");
}

void StocktakingSheet::open(const QString& store) {
    store_ = store;
    SQL_FB.open(QStringLiteral("select * from PDD_FB where BMBM=? order by XH"), {store});
    rememberRows();
}

// Maps each row's bookmark to its content key. Save relies on this image to recognise edited and
// deleted rows, so it has to be taken right after loading, before anything changes.
void StocktakingSheet::rememberRows() {
    read_.clear();
    const int current = SQL_FB.recNo();
    const QList<int> columns = contentColumns(SQL_FB);
    {
        ControlsDisabled walk(SQL_FB);
        for (int r = 0; r < SQL_FB.recordCount(); ++r) {
            // The bookmark is read from the current row, so the walk moves the cursor. Record
            // numbers start at 1, the row index of contentAt at 0.
            SQL_FB.setRecNo(r + 1);
            read_.insert(SQL_FB.bookmark(), contentKey(contentAt(SQL_FB, columns, r)));
        }
        if (current > 0)
            SQL_FB.setRecNo(current);
    }
}

void StocktakingSheet::findProducts(Dataset& rows, const QString& text, InventoryBill::Match mode) {
    rows.setConnection(&conn_);
    ProductLookup::open(rows, text,
                        mode == InventoryBill::Match::Code ? ProductLookup::byCode
                                                           : ProductLookup::typed);
}

// A barcode scan adds one to the product's existing row or starts a new row at 1. The other modes
// put the product into the current row, replacing what it held, and leave its count as it is.
void StocktakingSheet::fillRow(const Dataset& product, InventoryBill::Match mode) {
    const QString code = product.asString(QStringLiteral("BM"));
    if (mode == InventoryBill::Match::Barcode) {
        // A pending edit is posted before the search moves to another row.
        if (SQL_FB.state() != Dataset::Browse)
            SQL_FB.post();
        if (SQL_FB.locate(QStringLiteral("SPBM"), code, Dataset::CaseInsensitive)) {
            SQL_FB.setValue(QStringLiteral("SPSL"), SQL_FB.asFloat(QStringLiteral("SPSL")) + 1);
            SQL_FB.post();
            return;
        }
        // A last row still without a product is filled instead of leaving a blank row in the
        // middle of the sheet.
        SQL_FB.last();
        if (SQL_FB.isEmpty() || !SQL_FB.asString(QStringLiteral("SPBM")).isEmpty())
            SQL_FB.append();
    } else if (SQL_FB.isEmpty()) {
        SQL_FB.append();
    }
    const std::pair<const char*, const char*> copied[] = {
        {"SPBM", "BM"},   {"SPMC", "MC"},   {"SX01", "SX01"}, {"SX02", "SX02"},
        {"SX03", "SX03"}, {"SX04", "SX04"}, {"JLDW", "JLDW"}};
    for (const auto& [to, from] : copied)
        SQL_FB.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    SQL_FB.setValue(QStringLiteral("HWBH"),
                    ShelfCodeOf(conn_, store_, code, product.asString(QStringLiteral("HWBH"))));
    if (mode == InventoryBill::Match::Barcode)
        SQL_FB.setValue(QStringLiteral("SPSL"), 1);
    SQL_FB.post();
}

// A pending edit is discarded, since its row goes too. Rows are removed from the last to the first
// so that a removal doesn't renumber those still to be visited.
void RemoveEveryRow(Dataset& rows) {
    if (rows.state() != Dataset::Browse)
        rows.cancel();
    ControlsDisabled walk(rows);
    for (int r = rows.recordCount(); r >= 1; --r) {
        rows.setRecNo(r);
        rows.remove();
    }
}

// read_ keeps its entries, so the next save sees every row read as deleted and checks each against
// the table.
void StocktakingSheet::clear() {
    RemoveEveryRow(SQL_FB);
}

// A spreadsheet may hold a barcode as a number. 6901234567890.0 becomes "6901234567890", without
// exponent or decimals; a text cell is only trimmed, so its leading zeros stay.
QString StocktakingSheet::barcodeText(const QVariant& cell) {
    if (!cell.isValid() || cell.isNull())
        return {};
    const int type = cell.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
        type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong) {
        const double v = cell.toDouble();
        // The bound keeps the value inside the range of qlonglong, where the conversion is
        // defined.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e18)
            return QString::number(qlonglong(v));
        return DecimalRounding::decimalText(v);
    }
    return cell.toString().trimmed();
}

// A line without a usable count stands for one piece: an empty cell, "abc" and "0" all give 1. A
// negative count is kept, so "-3" gives -3.
double StocktakingSheet::countOf(const QVariant& cell) {
    bool ok = false;
    const double v = cell.toString().trimmed().toDouble(&ok);
    return ok && v != 0 && std::isfinite(v) ? v : 1;
}

// Replaces the whole sheet with the file's lines: barcode in the first column, count in the
// second. Returns an empty text on success, or the first unknown barcode in file order, in which
// case the sheet is untouched.
QString StocktakingSheet::importTerminal(const Sheet& sheet) {
    struct Counted {
        QString barcode;
        double count;
    };
    QList<Counted> counted;
    QStringList barcodes;
    QSet<QString> seen;
    for (const QVariantList& row : sheet.rows) {
        // value() gives an invalid variant past the end of a short row, so a line without a second
        // cell counts as 1.
        const QString barcode = barcodeText(row.value(0));
        if (barcode.isEmpty())
            continue;
        // A barcode repeated in the file keeps a row for each line, with its own count; only the
        // lookup list is made unique.
        counted.append({barcode, countOf(row.value(1))});
        if (!seen.contains(barcode)) {
            seen.insert(barcode);
            barcodes << barcode;
        }
    }
    // Every barcode is looked up before a row changes: any product, enabled or not; of several
    // with one barcode the first by code.
    struct Product {
        QVariantList values; // BM, TM, MC, SX01..SX04, JLDW, HWBH
    };
    QHash<QString, Product> byBarcode;
    ForEachBoundRun(barcodes, kCodesPerStatement,
                    [&](const QString& marks, const QVariantList& binds) {
                        conn_.query(QStringLiteral("select BM,TM,MC,SX01,SX02,SX03,SX04,JLDW,HWBH "
                                                   "from BM_SP where TM in (") +
                                        marks + QStringLiteral(") order by BM"),
                                    binds, [&byBarcode](QSqlQuery& q) {
                                        while (q.next()) {
                                            const QString tm = q.value(1).toString();
                                            if (byBarcode.contains(tm))
                                                continue;
                                            Product p;
                                            for (int c = 0; c < 9; ++c)
                                                p.values << q.value(c);
                                            byBarcode.insert(tm, p);
                                        }
                                    });
                    });
    for (const QString& b : std::as_const(barcodes))
        if (!byBarcode.contains(b))
            return b;
    QStringList products;
    for (const Product& p : std::as_const(byBarcode))
        products << p.values.at(0).toString();
    const QHash<QString, QString> shelves = StoreShelfCodes(conn_, store_, products);

    RemoveEveryRow(SQL_FB);
    ControlsDisabled walk(SQL_FB);
    // In the order of the first eight columns selected above, since the loop below pairs them by
    // index. The ninth, HWBH, is only the fallback for the store's shelf code.
    const int columns[] = {
        SQL_FB.fieldIndex(QStringLiteral("SPBM")), SQL_FB.fieldIndex(QStringLiteral("SPTM")),
        SQL_FB.fieldIndex(QStringLiteral("SPMC")), SQL_FB.fieldIndex(QStringLiteral("SX01")),
        SQL_FB.fieldIndex(QStringLiteral("SX02")), SQL_FB.fieldIndex(QStringLiteral("SX03")),
        SQL_FB.fieldIndex(QStringLiteral("SX04")), SQL_FB.fieldIndex(QStringLiteral("JLDW"))};
    const int shelf = SQL_FB.fieldIndex(QStringLiteral("HWBH"));
    const int count = SQL_FB.fieldIndex(QStringLiteral("SPSL"));
    const int store = SQL_FB.fieldIndex(QStringLiteral("BMBM"));
    for (const Counted& c : std::as_const(counted)) {
        const Product& p = byBarcode[c.barcode];
        const QString code = p.values.at(0).toString();
        SQL_FB.append();
        for (int i = 0; i < 8; ++i)
            SQL_FB.setValue(columns[i], p.values.at(i));
        SQL_FB.setValue(shelf, shelves.value(code, p.values.at(8).toString()));
        SQL_FB.setValue(count, c.count);
        SQL_FB.setValue(store, store_);
        SQL_FB.post();
    }
    if (!SQL_FB.isEmpty())
        SQL_FB.first();
    return {};
}

// Merges this window's changes with what others stored since the sheet was read. A conflict throws
// before the delete, leaving the dataset's rows and read_ as they were, so the user's entries are
// still on screen.
void StocktakingSheet::save() {
    if (!SQL_FB.isOpen())
        throw DbError(QStringLiteral("盘点准备表没有打开"));
    if (SQL_FB.state() != Dataset::Browse)
        SQL_FB.post();
    // The rows shown, each as it stands and whether (and how) it was read.
    struct Shown {
        int bookmark;
        QVariantList values;
        QString key;
        bool read;
        bool edited;
    };
    QList<Shown> shown;
    QSet<int> present;
    const int current = SQL_FB.recNo();
    const QList<int> columns = contentColumns(SQL_FB);
    {
        ControlsDisabled walk(SQL_FB);
        for (int r = 0; r < SQL_FB.recordCount(); ++r) {
            SQL_FB.setRecNo(r + 1);
            Shown s{SQL_FB.bookmark(), contentAt(SQL_FB, columns, r), {}, false, false};
            s.key = contentKey(s.values);
            const auto it = read_.constFind(s.bookmark);
            s.read = it != read_.constEnd();
            // Judged by content, so a row changed and then changed back counts as unedited. A row
            // added since the last read has no entry in read_ and is neither read nor edited.
            s.edited = s.read && *it != s.key;
            present.insert(s.bookmark);
            shown << s;
        }
        if (current > 0)
            SQL_FB.setRecNo(current);
    }
    QList<QString> deleted; // the content of each row read and no longer shown
    for (auto it = read_.constBegin(); it != read_.constEnd(); ++it)
        if (!present.contains(it.key()))
            deleted << *it;

    QList<QVariantList> foreign; // rows another window stored, which this one never read
    QList<int> kept;             // positions in shown that are stored
    {
        TransactionScope scope(conn_);
        // One save of a store's sheet at a time: the store's row is the sheet's lock.
        conn_.lockRow(QStringLiteral("BM_BM"), QStringLiteral("BM"), store_);
        QList<QVariantList> stored;
        // Stored rows are matched by content, because XH is renumbered by every save and can't
        // identify a row. Identical rows share a key, so each key holds a list of positions.
        QHash<QString, QList<int>> byContent;
        conn_.query(QStringLiteral("select ") + sqlColumns() +
                        QStringLiteral(" from PDD_FB where BMBM=? order by XH"),
                    {store_}, [&](QSqlQuery& q) {
                        while (q.next()) {
                            QVariantList values;
                            for (int c = 0; c < kContentColumns; ++c)
                                values << q.value(c);
                            byContent[contentKey(values)] << int(stored.size());
                            stored << values;
                        }
                    });
        QVector<bool> taken(stored.size(), false);
        // Claims one stored row with this content, each at most once. With two identical rows
        // stored, a third claim fails.
        auto take = [&](const QString& key) {
            QList<int>& at = byContent[key];
            if (at.isEmpty())
                return false;
            taken[at.takeFirst()] = true;
            return true;
        };
        // An edit or a deletion needs its row as it was read.
        for (const Shown& s : std::as_const(shown))
            if (s.edited && !take(read_.value(s.bookmark)))
                throw DbError(conflictText(s.values.at(0).toString()));
        // SPBM is the first field of the key, so the message can name the product of a row that is
        // no longer shown.
        for (const QString& key : std::as_const(deleted))
            if (!take(key))
                throw DbError(conflictText(key.section(QChar(0x1F), 0, 0)));
        // A row shown as read stays where the other window left it alone; else its version
        // (or its deletion) stands.
        for (int i = 0; i < shown.size(); ++i) {
            const Shown& s = shown.at(i);
            if (s.values.at(0).toString().isEmpty()) {
                if (s.read && !s.edited)
                    take(s.key); // a row without product is never stored again
                continue;
            }
            // Only a row read and left unedited has to be claimed here; new rows need no match and
            // edited ones were claimed above. Say a and b were read, another window changed b to
            // b2, and this one added c: b finds no match and is dropped, a and c are kept, and b2
            // stays unclaimed and becomes foreign.
            if (!s.read || s.edited || take(s.key))
                kept << i;
        }
        for (int i = 0; i < stored.size(); ++i)
            if (!taken.at(i) && !stored.at(i).at(0).toString().isEmpty())
                foreign << stored.at(i);

        // Deleting and reinserting everything numbers XH from 1 without gaps, kept rows first and
        // foreign ones after them.
        conn_.run(QStringLiteral("delete from PDD_FB where BMBM=?"), {store_});
        const QString insert = QStringLiteral("insert into PDD_FB(BMBM,XH,") + sqlColumns() +
                               QStringLiteral(") values ");
        const QString tuple =
            QLatin1Char('(') +
            QStringList(kContentColumns + 2, QStringLiteral("?")).join(QLatin1Char(',')) +
            QLatin1Char(')');
        const int total = int(kept.size() + foreign.size());
        for (int from = 0; from < total; from += kRowsPerInsert) {
            // 1200 rows go out as 500, 500 and 200. With none left, the loop doesn't run and the
            // store's sheet is empty.
            const int rows = std::min(kRowsPerInsert, total - from);
            QVariantList binds;
            for (int n = from; n < from + rows; ++n) {
                binds << store_ << n + 1;
                // Appends the row's ten values one by one, not as a nested list. With 3 kept rows,
                // n = 3 takes the first foreign one.
                binds << (n < kept.size() ? shown.at(kept.at(n)).values
                                          : foreign.at(n - int(kept.size())));
            }
            conn_.write(insert + QStringList(rows, tuple).join(QLatin1Char(',')), binds);
        }
        // The dataset is changed only after the commit, so a failed write can't leave it showing
        // rows that were never stored.
        scope.commit();
    }

    // The rows shown become the rows stored: what was dropped goes, the other's rows follow.
    ControlsDisabled walk(SQL_FB);
    QSet<int> keep;
    for (int i : std::as_const(kept))
        keep.insert(shown.at(i).bookmark);
    int currentMark = 0;
    if (current > 0) {
        // The bookmark is taken before the removals below, which shift record numbers.
        SQL_FB.setRecNo(current);
        currentMark = SQL_FB.bookmark();
    }
    for (int r = SQL_FB.recordCount(); r >= 1; --r) {
        SQL_FB.setRecNo(r);
        if (!keep.contains(SQL_FB.bookmark()))
            SQL_FB.remove();
    }
    // What is shown now is what was stored: the image the next save compares with.
    read_.clear();
    for (int i : std::as_const(kept))
        read_.insert(shown.at(i).bookmark, shown.at(i).key);
    for (const QVariantList& values : std::as_const(foreign)) {
        SQL_FB.append();
        for (int c = 0; c < kContentColumns; ++c)
            SQL_FB.setValue(columns.at(c), values.at(c));
        SQL_FB.post();
        // The new row's bookmark is recorded too, otherwise the next save would take it for a row
        // added here and store it twice.
        read_.insert(SQL_FB.bookmark(), contentKey(values));
    }
    const int xh = SQL_FB.fieldIndex(QStringLiteral("XH"));
    const int bmbm = SQL_FB.fieldIndex(QStringLiteral("BMBM"));
    for (int r = 0; r < SQL_FB.recordCount(); ++r) {
        // Brings the shown rows in line with the numbers and store just written; the order is the
        // same, kept rows and then foreign ones.
        if (SQL_FB.valueAt(r, xh).toInt() != r + 1)
            SQL_FB.setValueAt(r, xh, r + 1);
        if (SQL_FB.valueAt(r, bmbm).toString() != store_)
            SQL_FB.setValueAt(r, bmbm, store_);
    }
    // The statements above have already written the table, so the dataset's own record of changes
    // is settled here.
    SQL_FB.acceptChanges();
    // Returns to the row the user was on. If the merge dropped it, the old number is limited to
    // the rows left: from row 7 with 5 remaining, the cursor goes to row 5.
    if (!SQL_FB.isEmpty() && !(currentMark && SQL_FB.gotoBookmark(currentMark)))
        SQL_FB.setRecNo(std::min(std::max(current, 1), SQL_FB.recordCount()));
}
