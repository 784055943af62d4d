/*
 * Completes and checks the lines of an opening-stock bill against BM_SP and posts them to stock.
 * completeLines and firstUnknownProduct work on the lines held in SQL_MX and first post a pending
 * edit so that it counts. applyEffects checks the stored lines in QCKCD_MX instead, and does so
 * before any line is posted.
 */
#include "inventory/OpeningStockBill.h"

#include "platform/db/SqlQuote.h"

#include <QHash>
#include <QSet>

namespace {

// Limits the placeholders of one statement: 1200 different codes take three reads, of 500, 500 and
// 200.
constexpr int kCodesPerStatement = 500;
// The order must match the columns after MC in the select of completeLines, which pairs the two by
// position.
const char* const kCompleted[] = {"SX01", "SX02", "SX03", "SX04", "JLDW"};

// Returns one entry per line, blanks and repeats included, so an index in the list is also the row
// number. firstUnknownProduct relies on this.
QStringList lineCodes(const Dataset& lines) {
    QStringList codes;
    for (int r = 0; r < lines.recordCount(); ++r)
        codes << lines.valueAt(r, QStringLiteral("SPBM")).toString();
    return codes;
}

} // namespace

OpeningStockBill::OpeningStockBill(Connection& conn)
    : InventoryBill(QStringLiteral("QCKCD"), conn) {}

QString OpeningStockBill::unknownProductText(const QString& code) {
    return QStringLiteral("当前行的商品编码[") + code + QStringLiteral("]不存在！");
}

QString OpeningStockBill::summaryFor(const QString& productName) {
    return QStringLiteral("期初库存[") + productName + QLatin1Char(']');
}

QStringList OpeningStockBill::billNumbers() {
    QStringList out;
    connection().query(QStringLiteral("select ID from QCKCD_ZB order by ID"), {},
                       [&out](QSqlQuery& q) {
                           while (q.next())
                               out << q.value(0).toString();
                       });
    return out;
}

void OpeningStockBill::completeLines() {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    // Blank codes and repeats are dropped, so a product used on many lines is asked for once.
    QStringList codes;
    QSet<QString> seen;
    for (const QString& c : lineCodes(SQL_MX))
        if (!c.isEmpty() && !seen.contains(c)) {
            seen.insert(c);
            codes << c;
        }
    QHash<QString, QVariantList> products; // code -> MC, SX01..SX04, JLDW
    ForEachBoundRun(
        codes, kCodesPerStatement, [&](const QString& marks, const QVariantList& binds) {
            connection().query(
                QStringLiteral("select BM,MC,SX01,SX02,SX03,SX04,JLDW from BM_SP where BM in (") +
                    marks + QLatin1Char(')'),
                binds, [&products](QSqlQuery& q) {
                    while (q.next())
                        products.insert(q.value(0).toString(),
                                        {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5),
                                         q.value(6)});
                });
        });
    const int name = SQL_MX.fieldIndex(QStringLiteral("SPMC"));
    QList<int> columns;
    for (const char* f : kCompleted)
        columns << SQL_MX.fieldIndex(QLatin1String(f));
    ControlsDisabled walk(SQL_MX);
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        const auto it = products.constFind(SQL_MX.valueAt(r, QStringLiteral("SPBM")).toString());
        // A line with an unknown code is left as it is; firstUnknownProduct is what reports it.
        if (it == products.constEnd())
            continue;
        // Writes only into an empty cell, and only when the product has something to give, so text
        // already on the line survives.
        auto fill = [&](int column, const QVariant& value) {
            if (!value.toString().isEmpty() && SQL_MX.valueAt(r, column).toString().isEmpty())
                SQL_MX.setValueAt(r, column, value);
        };
        fill(name, it->at(0));
        // Position 0 of the product values is MC, hence i + 1: SX01 is at 1 and JLDW at 5.
        for (int i = 0; i < columns.size(); ++i)
            fill(columns.at(i), it->at(i + 1));
    }
    SQL_MX.post();
}

int OpeningStockBill::firstUnknownProduct() {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const QStringList codes = lineCodes(SQL_MX);
    const QStringList unknown = UnknownProducts(connection(), codes);
    if (unknown.isEmpty())
        return 0;
    const QSet<QString> missing(unknown.begin(), unknown.end());
    // Walking the lines rather than the unknown codes gives the first one in line order. Row 0 is
    // returned as 1, which leaves 0 free to mean that none was found.
    for (int r = 0; r < codes.size(); ++r)
        if (missing.contains(codes.at(r)))
            return r + 1;
    return 0;
}

void OpeningStockBill::applyEffects(PostContext& ctx) {
    // A line imported under an unknown code makes no stock row.
    const QVariant unknown = ctx.conn.scalar(
        ctx.conn.dialect().limit(QStringLiteral("select M.SPBM from QCKCD_MX M where M.ID=? and "
                                                "not exists (select 1 from BM_SP S where "
                                                "S.BM=M.SPBM) order by M.XH"),
                                 1),
        {ctx.header.asString(QStringLiteral("ID"))});
    // Thrown before postLines, so an unknown product stops the posting before any line has moved
    // stock. The message names the first such line by XH.
    if (unknown.isValid())
        throw DbError(unknownProductText(unknown.toString()));
    postLines(ctx, StockMove::In, QStringLiteral("JE"));
}
