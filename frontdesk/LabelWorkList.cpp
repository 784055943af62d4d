/*
 * Keeps an operator's list of products to print, as labels or as price tags, and turns it into a
 * print set. Rows reach the list through fillRow, whether typed, taken from stock or taken from a
 * receipt, and they stay in memory until save rewrites the operator's rows in the table.
 * generateBarcodes also changes the product master, in the same transaction as the list.
 * ReceiptLines holds a receipt's ticks in memory; extractFromReceipt reads them from the database,
 * so storeTicks has to run first, while extractReceiptLines takes the line numbers directly.
 */
#include "frontdesk/LabelWorkList.h"

#include "masterdata/ProductLookup.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <cmath>

namespace {

// Queries using these columns must give BM_SP the alias S. The names are the ones fillRow reads
// from its product row, so a column it needs has to be added here too.
const QString kProductColumns =
    QStringLiteral("S.BM,S.MC,S.TM,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,S.PFJ,S.LSJ,S.HYJ");

// Lines of products that no longer exist are not shown.
const QString kReceiptLines = QStringLiteral(
    "select M.XH,M.FLAG,M.SPBM,S.TM,S.MC as SPMC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,M.SL "
    "from RKD_MX M inner join BM_SP S on S.BM=M.SPBM where ");

// Only ASCII 0 to 9 pass, because the check digit is computed by subtracting '0' from each
// character. Empty text is not a number.
bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

} // namespace

QString ComputeEAN13CheckDigit(const QString& code12) {
    if (code12.size() != 12 || !allDigits(code12))
        return {};
    // Digits are weighted 1, 3, 1, 3 and so on from the left. For 201234500000 the sum is
    // 2+0+1+6+3+12+5 = 29, so the check digit is 1.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code12[i].unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return QString::number((10 - sum % 10) % 10);
}

QString InStoreBarcode(const QString& productCode) {
    // Zeros are added on the right: code 12345 becomes 201234500000, and with its check digit
    // 2012345000001.
    const QString code12 =
        QStringLiteral("20") + (productCode + QStringLiteral("0000000000")).left(10);
    const QString check = ComputeEAN13CheckDigit(code12);
    return check.isEmpty() ? productCode : code12 + check;
}

bool MayReplaceBarcode(const QString& barcode) {
    // A barcode of blanks counts as none.
    const QString b = barcode.trimmed();
    return b.isEmpty() || b.startsWith(QLatin1String("20"));
}

LabelWorkList::LabelWorkList(Connection& conn, bool labels)
    : list(&conn), conn_(conn), labels_(labels) {}

QString LabelWorkList::table() const {
    return labels_ ? QStringLiteral("SP_TMDY") : QStringLiteral("SP_JQDY");
}

void LabelWorkList::load(const QString& userCode) {
    list.open(QStringLiteral("select * from ") + table() +
                  QStringLiteral(" where ID=? order by XH"),
              {userCode});
}

void LabelWorkList::save(const QString& userCode) {
    // A row still being edited is posted first, so that its values are in the list when it is
    // renumbered and written.
    if (list.state() == Dataset::Edit || list.state() == Dataset::Insert)
        list.post();
    // The row order on the list decides XH; values that already fit are not set again.
    for (int r = 0; r < list.recordCount(); ++r) {
        if (list.valueAt(r, QStringLiteral("XH")).toInt() != r + 1)
            list.setValueAt(r, list.fieldIndex(QStringLiteral("XH")), r + 1);
        if (list.valueAt(r, QStringLiteral("ID")).toString() != userCode)
            list.setValueAt(r, list.fieldIndex(QStringLiteral("ID")), userCode);
    }
    list.post();
    TransactionScope scope(conn_);
    // Renumbering may swap keys: write the operator's rows afresh.
    conn_.exec(QStringLiteral("delete from ") + table() + QStringLiteral(" where ID=?"),
               {userCode});
    // The columns come from the loaded dataset, so each data column that load's "select *" brought
    // is written back. Fields that are not data fields are left out, as the table has no column to
    // take them.
    QStringList columns;
    for (const QString& f : list.fieldNames())
        if (list.isDataField(f))
            columns << f;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("insert into %1(%2) values(%3)")
            .arg(table(), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (int r = 0; r < list.recordCount(); ++r) {
        QVariantList binds;
        for (const QString& c : std::as_const(columns))
            binds << list.valueAt(r, c);
        conn_.exec(insert, binds);
    }
    scope.commit();
    // Changes are accepted only after the commit; if a statement throws, the list still holds them
    // as pending.
    list.acceptChanges();
}

void LabelWorkList::clear(const QString& userCode) {
    TransactionScope scope(conn_);
    conn_.exec(QStringLiteral("delete from ") + table() + QStringLiteral(" where ID=?"),
               {userCode});
    scope.commit();
    // Reloading leaves the list empty but open with its columns, ready for new rows.
    load(userCode);
}

int LabelWorkList::stockOf(const QString& dept, const QString& productCode) {
    const QVariant v =
        conn_.scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM=? and SPBM=?"),
                     {dept, productCode});
    // The fraction is cut off towards zero, so 2.9 gives 2. A product without stock rows has a
    // null sum, which becomes 0.
    return int(std::trunc(v.toDouble()));
}

void LabelWorkList::appendProduct(const Dataset& product, const QString& dept, int copies) {
    list.append();
    // This number is provisional: save renumbers the whole list.
    list.setValue(QStringLiteral("XH"), list.recordCount());
    fillRow(product, dept, copies);
}

void LabelWorkList::fillRow(const Dataset& product, const QString& dept, int copies) {
    if (list.state() != Dataset::Edit && list.state() != Dataset::Insert)
        list.edit();
    list.setValue(QStringLiteral("SPBM"), product.value(QStringLiteral("BM")));
    // The barcode is copied only for labels; the price-tag list gets no SPTM.
    if (labels_)
        list.setValue(QStringLiteral("SPTM"), product.value(QStringLiteral("TM")));
    list.setValue(QStringLiteral("SPMC"), product.value(QStringLiteral("MC")));
    for (const char* f : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
        list.setValue(QLatin1String(f), product.value(QLatin1String(f)));
    list.setValue(QStringLiteral("SL"), copies);
    Dataset price(&conn_);
    price.open(QStringLiteral("select PFJ,LSJ,HYJ from SP_Price where BMBM=? and SPBM=?"),
               {dept, product.value(QStringLiteral("BM"))});
    // One source supplies all three prices. If the department has a price row, an empty price in
    // it stays empty and is not filled from the product.
    const Dataset& from = price.isEmpty() ? product : price;
    for (const char* f : {"PFJ", "LSJ", "HYJ"})
        list.setValue(QLatin1String(f), from.value(QLatin1String(f)));
    list.post();
}

void LabelWorkList::appendFrom(const Dataset& rowsIn, const QString& dept,
                               const QString& copiesField, int fixed) {
    Dataset& rows = const_cast<Dataset&>(rowsIn);
    for (int r = 1; r <= rows.recordCount(); ++r) {
        // Record numbers start at 1, and appendProduct reads the current row, so the cursor must
        // move before each call. It ends on the last row.
        rows.setRecNo(r);
        // An empty field name means the fixed number of copies. Otherwise the quantity is cut to a
        // whole number, 3.7 to 3; rows at 0 or below still join the list, but fillPrintSet prints
        // none of them.
        const int copies =
            copiesField.isEmpty() ? fixed : int(std::trunc(rows.value(copiesField).toDouble()));
        appendProduct(rows, dept, copies);
    }
}

int LabelWorkList::extractFromStock(const QString& dept, const QString& category, bool limit) {
    // No category and "%" both match everything; another key is turned into a prefix pattern, so
    // its subcategories are included.
    const QString prefix = category.isEmpty() || category == QLatin1String("%")
                               ? QStringLiteral("%")
                               : Dialect::likeValue(category, Dialect::Match::Prefix);
    Dataset rows(&conn_);
    if (labels_) {
        // Stock is summed per product before the join, so a product with several stock rows
        // appears once. The inner join drops products without stock rows but keeps those whose sum
        // is 0.
        QString sql = QStringLiteral("select %1,K.KCSL as KCSL from BM_SP S inner join "
                                     "(select SPBM,sum(KCSL) as KCSL from KC_KCDTB where BMBM=? "
                                     "group by SPBM) K on K.SPBM=S.BM where S.QY_FLAG='T' and %2")
                          .arg(kProductColumns, Dialect::like(QStringLiteral("S.LB")));
        // The same rule as MayReplaceBarcode, in SQL: no barcode, or one starting with "20".
        if (limit)
            sql += QStringLiteral(" and (S.TM is null or S.TM='' or ") +
                   conn_.dialect().substring(QStringLiteral("S.TM"), 1, 2) +
                   QStringLiteral("='20')");
        // The department is bound first because its placeholder, in the subquery, precedes the
        // category's.
        rows.open(sql + QStringLiteral(" order by S.LB,S.BM"), {dept, prefix});
        appendFrom(rows, dept, QStringLiteral("KCSL"), 0);
    } else {
        QString sql = QStringLiteral("select %1 from BM_SP S where S.QY_FLAG='T' and %2")
                          .arg(kProductColumns, Dialect::like(QStringLiteral("S.LB")));
        QVariantList binds = {prefix};
        // A single stock row above 0 is enough here, whereas the label branch works with the sum.
        // The department's placeholder follows the category's, so it is bound second.
        if (limit) {
            sql += QStringLiteral(" and exists(select 1 from KC_KCDTB K where K.SPBM=S.BM and "
                                  "K.BMBM=? and K.KCSL>0)");
            binds << dept;
        }
        rows.open(sql + QStringLiteral(" order by S.LB,S.BM"), binds);
        appendFrom(rows, dept, QString(), 1);
    }
    return rows.recordCount();
}

int LabelWorkList::extractFromReceipt(const QString& receiptNo, const QString& dept) {
    Dataset ticked(&conn_);
    // The ticks are the stored ones; a tick made in ReceiptLines counts only once storeTicks has
    // written it.
    ticked.open(QStringLiteral("select XH from RKD_MX where ID=? and FLAG='T'"), {receiptNo});
    QList<int> lines;
    for (int r = 0; r < ticked.recordCount(); ++r)
        lines << ticked.valueAt(r, QStringLiteral("XH")).toInt();
    return extractReceiptLines(receiptNo, lines, dept);
}

int LabelWorkList::extractReceiptLines(const QString& receiptNo, const QList<int>& lines,
                                       const QString& dept) {
    // An empty "in ()" is not valid SQL in general, so no lines means no query.
    if (lines.isEmpty())
        return 0;
    QStringList marks;
    QVariantList binds = {receiptNo};
    for (const int xh : lines) {
        marks << QStringLiteral("?");
        binds << xh;
    }
    Dataset rows(&conn_);
    // Lines whose product no longer exists drop out in the join, and a line number given twice
    // matches once, so the result can be smaller than the number of lines asked for.
    rows.open(QStringLiteral("select %1,M.SL as SL from RKD_MX M inner join BM_SP S on S.BM=M.SPBM "
                             "where M.ID=? and M.XH in (%2) order by M.XH")
                  .arg(kProductColumns, marks.join(QLatin1Char(','))),
              binds);
    appendFrom(rows, dept, QStringLiteral("SL"), 0);
    return rows.recordCount();
}

void LabelWorkList::findProducts(const QString& text, Dataset& products) {
    products.setConnection(&conn_);
    ProductLookup::open(products, text, ProductLookup::typed);
}

int LabelWorkList::copiesFor(const QString& dept, const QString& productCode) {
    if (!labels_)
        return 1;
    const int stock = stockOf(dept, productCode);
    return stock > 0 ? stock : 1;
}

ReceiptLines::ReceiptLines(Connection& conn) : lines(&conn), conn_(conn) {}

bool ReceiptLines::load(const QString& receiptNo) {
    // The old receipt is forgotten first, so that after a failed load storeTicks has nothing to
    // write to.
    receiptNo_.clear();
    audited_ = false;
    Dataset head(&conn_);
    head.open(QStringLiteral("select ID,SH from RKD_ZB where ID=?") +
                  TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and")),
              {receiptNo});
    if (head.isEmpty()) {
        // The impossible condition opens an empty set with the usual columns, so tickAll and
        // ticked still find FLAG and simply see no rows.
        lines.open(kReceiptLines + QStringLiteral("1=2"));
        return false;
    }
    receiptNo_ = receiptNo;
    audited_ = head.asString(QStringLiteral("SH")) == QLatin1String("T");
    lines.open(kReceiptLines + QStringLiteral("M.ID=? order by M.XH"), {receiptNo});
    const int flag = lines.fieldIndex(QStringLiteral("FLAG"));
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.valueAt(r, flag).toString() != QLatin1String("T"))
            lines.setValueAt(r, flag, QStringLiteral("F"));
    // Filling in "F" is only for display, so it is accepted at once and does not count as the
    // operator's change.
    lines.acceptChanges();
    return true;
}

void ReceiptLines::tickAll(bool ticked) {
    const int flag = lines.fieldIndex(QStringLiteral("FLAG"));
    // Only the rows in memory change; storeTicks writes them.
    for (int r = 0; r < lines.recordCount(); ++r)
        lines.setValueAt(r, flag, ticked ? QStringLiteral("T") : QStringLiteral("F"));
}

QList<int> ReceiptLines::ticked() const {
    QList<int> out;
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.valueAt(r, QStringLiteral("FLAG")).toString() == QLatin1String("T"))
            out << lines.valueAt(r, QStringLiteral("XH")).toInt();
    return out;
}

void ReceiptLines::storeTicks() {
    if (receiptNo_.isEmpty() || audited_)
        return;
    if (lines.state() == Dataset::Edit || lines.state() == Dataset::Insert)
        lines.post();
    TransactionScope scope(conn_);
    // Every line is written, changed or not, found by receipt number and XH.
    for (int r = 0; r < lines.recordCount(); ++r)
        conn_.exec(QStringLiteral("update RKD_MX set FLAG=? where ID=? and XH=?"),
                   {lines.valueAt(r, QStringLiteral("FLAG")), receiptNo_,
                    lines.valueAt(r, QStringLiteral("XH"))});
    scope.commit();
    lines.acceptChanges();
}

int LabelWorkList::generateBarcodes(const QString& userCode) {
    if (!labels_)
        return 0;
    if (list.state() == Dataset::Edit || list.state() == Dataset::Insert)
        list.post();
    int changed = 0;
    // save opens its own scope inside this one, so the product updates and the list rows belong to
    // one transaction that the commit below ends.
    TransactionScope scope(conn_);
    for (int r = list.recordCount() - 1; r >= 0; --r) {
        const QString code = list.valueAt(r, QStringLiteral("SPBM")).toString();
        if (code.isEmpty())
            continue;
        // What the product master holds decides: the list may be older than a maker's barcode.
        const QString stored =
            conn_.scalar(QStringLiteral("select TM from BM_SP where BM=?"), {code}).toString();
        // Rows of products with a maker's barcode keep the SPTM they have and are not counted.
        if (!MayReplaceBarcode(stored))
            continue;
        // A code that is not all digits becomes its own barcode. Unless it starts with "20", a
        // later run then leaves it alone.
        const QString barcode = InStoreBarcode(code);
        list.setValueAt(r, list.fieldIndex(QStringLiteral("SPTM")), barcode);
        conn_.exec(QStringLiteral("update BM_SP set TM=? where BM=?"), {barcode, code});
        ++changed;
    }
    list.post();
    save(userCode);
    scope.commit();
    return changed;
}

void LabelWorkList::fillPrintSet(Dataset& printSet) const {
    // This opens an empty set with the list table's columns. The print set uses its own
    // connection, which the caller must have set.
    printSet.open(QStringLiteral("select * from ") + table() + QStringLiteral(" where 1=2"));
    const QStringList fields = list.fieldNames();
    for (int r = 0; r < list.recordCount(); ++r) {
        const int copies = list.valueAt(r, QStringLiteral("SL")).toInt();
        // SL 3 gives three equal rows; 0, a negative or an empty SL gives none.
        for (int c = 0; c < copies; ++c) {
            printSet.append();
            for (const QString& f : fields)
                if (list.isDataField(f) && printSet.hasField(f))
                    printSet.setValue(f, list.valueAt(r, f));
            printSet.post();
        }
    }
}
