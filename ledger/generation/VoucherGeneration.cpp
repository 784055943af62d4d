/*
 * Books audited documents without a voucher number as vouchers, and takes such vouchers back by
 * make date and kind. A run shares one number serial among its kinds and handles each in its own
 * transaction, so a database error ends that kind while the next ones go on. Within a kind the
 * accounts are checked first, then the documents and their rows are read, the vouchers are built
 * and balanced in memory, and the documents are marked before the vouchers are inserted. The
 * account codes of the roles arrive with the settings, and the chart entries behind them are
 * loaded once per object.
 */
#include "ledger/generation/VoucherGeneration.h"

#include "ledger/vouchers/VoucherNumber.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace PostingRules;

namespace {

// The order is that of Line::km and of the account columns in kLineColumns; the three have to
// change together.
const QStringList kAccountColumns = {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"};
// The values are appended by position in generateKind, so a column added or moved here needs the
// same change there; this holds for kLineColumns too.
const QStringList kHeaderColumns = {"ID",   "RQ",   "PZZ",  "FJS", "ZDR", "SHR",
                                    "DJLX", "DJMC", "DJID", "PZH", "SH"};
const QStringList kLineColumns = {"ID",   "XH",   "ZY",   "KM1BM", "KM2BM", "KM3BM",
                                  "KMBM", "KMQC", "JFJE", "DFJE",  "DWBM",  "BMBM"};
// The most values one statement carries.
constexpr int kMaxValues = 16000;

// Unused account levels and partner codes are thus stored as null, not as an empty text.
QVariant orNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The amounts are stored with four places; differences are kept so, free of binary noise.
double stored(double v) {
    // 1.1 - 1.0 comes out as 0.10000000000000009 and is kept as 0.1. Adding 0.0 turns a negative
    // zero from the rounding into a plain 0.
    return DecimalRounding::roundHalfAway(v, 4) + 0.0;
}

// Rows read with their column names.
struct Row {
    // Borrowed from the RowSet that holds the row, which has to outlive it.
    const QHash<QString, int>* names = nullptr;
    QVariantList values;
    QVariant value(const QString& column) const {
        // Names are looked up in upper case as readRows stores them; an unread column gives a null
        // value, not an error.
        const int i = names->value(column, -1);
        return i < 0 ? QVariant() : values.at(i);
    }
    QString text(const QString& column) const { return value(column).toString(); }
    double number(const QString& column) const {
        // The empty name is how a rule says that nothing is subtracted. A null column also counts
        // as 0.
        return column.isEmpty() ? 0 : value(column).toDouble();
    }
};

// The rows point to the names of this very object, so a copy of the set would still refer to the
// original. It is therefore filled in place and not returned.
struct RowSet {
    QHash<QString, int> names;
    QList<Row> rows;
};

// Appends the result of one query to set. Values are copied out of the query, so the rows stay
// usable after it ends.
void readRows(Connection& conn, const QString& sql, const QVariantList& binds, RowSet& set) {
    conn.query(sql, binds, [&](QSqlQuery& q) {
        bool first = true;
        int count = 0;
        while (q.next()) {
            if (first) {
                // The columns are the same for the whole result, so the names are taken from the
                // first row; without rows the map stays empty.
                const QSqlRecord rec = q.record();
                count = rec.count();
                // Both engines: the names as the statement spells them, in upper case.
                for (int i = 0; i < count; ++i)
                    set.names.insert(rec.fieldName(i).toUpper(), i);
                first = false;
            }
            Row r;
            r.names = &set.names;
            r.values.reserve(count);
            for (int i = 0; i < count; ++i)
                r.values.append(q.value(i));
            set.rows.append(std::move(r));
        }
    });
    for (Row& r : set.rows)
        r.names = &set.names;
}

// Rows of a table by document, in the order read.
QHash<QString, QList<const Row*>> byDocument(const RowSet& set) {
    // The map holds pointers into set.rows: the set must stay alive and unchanged as long as the
    // map is used, and its query has to select ID.
    QHash<QString, QList<const Row*>> map;
    for (const Row& r : set.rows)
        map[r.text(QStringLiteral("ID"))].append(&r);
    return map;
}

// km holds KM1BM, KM2BM, KM3BM, KMBM and KMQC in this order. The amount is kept once with its side
// and goes to JFJE or DFJE on writing, the other being null.
struct Line {
    QString km[5];
    QString dwbm;
    QVariant bmbm;
    double amount = 0;
    bool debit = true;
};
struct Voucher {
    QString suffix;
    QList<Line> lines;
};

// Inserts rows of columns into table, as many rows a statement as the engine takes well.
void insertRows(Connection& conn, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    // A statement with no rows after "values" would be invalid SQL.
    if (rows.isEmpty())
        return;
    // Two limits apply, rows and bound values: with 12 columns 16000 / 12 allows 1333 rows, with
    // 11 columns 1454, unless the engine's own row limit is lower. At least one row goes out, so
    // the loop moves on.
    const int per =
        std::max(1, std::min(conn.dialect().rowsPerWrite(), kMaxValues / int(columns.size())));
    const QString one = QStringLiteral("(") +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QStringLiteral(")");
    const QString head = QStringLiteral("insert into ") + table + QStringLiteral("(") +
                         columns.join(QLatin1Char(',')) + QStringLiteral(") values ");
    for (int at = 0; at < rows.size(); at += per) {
        // The last statement may hold fewer rows, so the placeholder groups are repeated n times
        // for each statement. The values follow row by row in column order.
        const int n = std::min(per, int(rows.size()) - at);
        QVariantList binds;
        binds.reserve(n * columns.size());
        for (int i = 0; i < n; ++i)
            binds += rows.at(at + i);
        conn.write(head + QStringList(n, one).join(QLatin1Char(',')), binds);
    }
}

// Writes each document's number into its PZH on condition that it is still audited and not
// booked: every row must change, else another run booked it or its window un-audited it.
void markDocuments(Connection& conn, const QString& table,
                   const QList<std::pair<QString, QString>>& marks) {
    const int per = std::max(1, conn.dialect().rowsPerWrite());
    const QString refusal = QStringLiteral("有单据已被其他操作员编制记帐凭证或已取消审核！");
    for (int at = 0; at < marks.size(); at += per) {
        const int n = std::min(per, int(marks.size()) - at);
        QVariantList binds;
        QString sql;
        // A single document needs no value list. Note the order of the binds: number then ID here,
        // ID then number in the joined form below.
        if (n == 1) {
            sql = QStringLiteral("update ") + table +
                  QStringLiteral(" set PZH=? where ID=? and PZH is null and SH='T'");
            binds = {marks.at(at).second, marks.at(at).first};
        } else {
            QStringList values;
            for (int i = 0; i < n; ++i) {
                // Bare placeholders carry no type, so the casts in the first row settle the types
                // of both columns for the list. IDs and numbers have to fit in 20 characters.
                values << (i == 0
                               ? QStringLiteral("(cast(? as varchar(20)),cast(? as varchar(20)))")
                               : QStringLiteral("(?,?)"));
                binds << marks.at(at + i).first << marks.at(at + i).second;
            }
            // PZH and SH are tested again in the update itself, as the documents may have changed
            // since they were read.
            sql = QStringLiteral("with v(I,P) as (values ") + values.join(QLatin1Char(',')) +
                  QStringLiteral(") update ") + table +
                  QStringLiteral(" set PZH=v.P from v where ") + table +
                  QStringLiteral(".ID=v.I and ") + table + QStringLiteral(".PZH is null and ") +
                  table + QStringLiteral(".SH='T'");
        }
        // With 50 marks and 49 changed rows one document was lost to someone else. The throw comes
        // before the caller's commit, so the vouchers of the whole kind stay unwritten.
        if (conn.run(sql, binds) != n)
            throw DbError(refusal);
    }
}

bool holds(const Condition& c, const Row& doc) {
    switch (c.when) {
    case When::NonZero:
        // Rounded first, so that binary noise in a difference of equal amounts does not pass for
        // an open rest.
        return stored(doc.number(c.column) - doc.number(c.minus)) != 0;
    case When::FlagT:
        return doc.text(c.column) == QLatin1String("T");
    case When::FlagNotT:
        return doc.text(c.column) != QLatin1String("T");
    case When::TypeIs:
        // Read as text, since the column may arrive as a number or as padded text: "2 " equals 2.
        return doc.value(c.column).toString().trimmed().toInt() == c.value;
    }
    return false;
}

// An empty list holds, which is what makes lines and vouchers without conditions unconditional.
bool allHold(const QList<Condition>& conditions, const Row& doc) {
    return std::all_of(conditions.begin(), conditions.end(),
                       [&](const Condition& c) { return holds(c, doc); });
}

} // namespace

// Without account sets, or with a year and month that form no date, limited keeps its default and
// the year and month are kept for the message alone.
GenerationPeriod GenerationPeriod::of(const LoginOptions& options) {
    GenerationPeriod p;
    if (!options.AccountSetEnabled)
        return p;
    p.year = options.StartYear;
    p.month = options.CurrentMonth;
    p.start = QDate(p.year, p.month, 1);
    if (!p.start.isValid())
        return p;
    p.limited = true;
    // The last day of the month through the first of the next: for February 2024 it is 1 March
    // less one day, 29 February.
    p.end = p.start.addMonths(1).addDays(-1);
    return p;
}

// Both end days belong to the period; without a limit any date is accepted.
bool GenerationPeriod::contains(const QDate& date) const {
    return !limited || (date >= start && date <= end);
}

QDate GenerationPeriod::clamp(const QDate& date) const {
    if (!limited)
        return date;
    // start is never after end, as std::clamp requires, because end is derived from start.
    return std::clamp(date, start, end);
}

QString GenerationPeriod::message(const QString& what) const {
    const QString f = QStringLiteral("yyyy-MM-dd");
    // The last three texts go in with one call, so a percent sign followed by a digit inside what
    // is not taken for a placeholder.
    return QStringLiteral("当前会计期间是%1年%2月。\n\n[%3]应该介于%4至%5之间。")
        .arg(year)
        .arg(month)
        .arg(what, start.toString(f), end.toString(f));
}

VoucherGeneration::VoucherGeneration(Connection& conn, Settings settings)
    : conn_(conn), s_(std::move(settings)) {}

// Each name gets an entry whatever the lookup finds. An empty code is no error yet; roleRefusal
// judges it for the kinds that need the role.
QHash<QString, QString> VoucherGeneration::ResolveRoles() {
    QHash<QString, QString> roles;
    for (const QString& name : roleNames())
        roles.insert(name, TFormDM::FindAccountCode(name));
    return roles;
}

QDate VoucherGeneration::LastMakeDate(Connection& conn) {
    // The maximum covers all voucher types but the four listed; when no voucher is left the result
    // is null and the caller gets an invalid date.
    const QVariant v = conn.scalar(
        QStringLiteral("select max(RQ) from JZPZ_ZB where DJLX not in ('SG','JZ','JTGZ','ZFGZ')"));
    if (v.isNull())
        return {};
    // The value may arrive as a date or as text. Of "2024-03-31 00:00:00" the first ten characters
    // are enough.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Loaded once per object, so later changes to the chart are not seen by it. The flag is set last:
// a query that throws leaves the load to be tried again.
void VoucherGeneration::loadChart() {
    if (chartLoaded_)
        return;
    QStringList codes;
    // Two roles may share an account, and roles without one have an empty code; neither adds a
    // placeholder.
    for (const QString& c : std::as_const(s_.roles))
        if (!c.isEmpty() && !codes.contains(c))
            codes << c;
    // An empty list would give "in ()", which is not valid SQL.
    if (!codes.isEmpty()) {
        QVariantList binds;
        for (const QString& c : codes)
            binds << c;
        conn_.query(QStringLiteral("select BM,ID,FL from BM_KM where BM in (") +
                        QStringList(codes.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QStringLiteral(")"),
                    binds, [&](QSqlQuery& q) {
                        while (q.next())
                            chart_.insert(q.value(0).toString(),
                                          {q.value(1).toString(), q.value(2).toString()});
                    });
    }
    chartLoaded_ = true;
}

// Returns the text of the first problem found, or an empty text when the kind can be generated.
// The roles the kind does not use are not looked at.
QString VoucherGeneration::roleRefusal(const KindRule& rule) {
    loadChart();
    for (const RoleUse& use : rolesOf(rule)) {
        const QString code = s_.roles.value(use.role);
        // Optional excuses a missing code alone: once a code is set, the account has to exist and
        // lie under its parent.
        if (code.isEmpty() && use.optional)
            continue;
        if (code.isEmpty() || !chart_.contains(code))
            return QStringLiteral("[") + use.role + QStringLiteral("]没有设置对应的会计科目！");
        if (use.parent.isEmpty())
            continue;
        const Account parent = chart_.value(s_.roles.value(use.parent));
        // The chart links a child to its parent by ID, not by code. The test for an empty ID keeps
        // a missing parent from matching an account that has no parent either.
        if (chart_.value(code).parent != parent.id || parent.id.isEmpty())
            return QStringLiteral("[") + use.role + QStringLiteral("]不是[") + use.parent +
                   QStringLiteral("]的下级科目！");
    }
    return {};
}

// Returns the number of documents booked, not of vouchers, and 0 for a code without rule. A
// refused account check is thrown as DbError, so that run reports it like a database failure.
int VoucherGeneration::generateKind(const GenerationKind& kind, VoucherSerial& serial,
                                    QStringList* unbalanced) {
    const KindRule* rule = find(kind.code);
    if (!rule)
        return 0;
    const QString refusal = roleRefusal(*rule);
    if (!refusal.isEmpty())
        throw DbError(refusal);

    const QString table = rule->code + QStringLiteral("_ZB");
    // The whole make date, whether RQ holds a time of day or not: below the next day.
    QString where = QStringLiteral("RQ<? and PZH is null and SH='T'");
    if (!rule->extra.isEmpty())
        where += QStringLiteral(" and ") + rule->extra;
    // The column is converted first, so that the comparison is numeric even if it is stored as
    // text.
    if (!rule->belowColumn.isEmpty())
        where += QStringLiteral(" and ") + conn_.dialect().toNumber(rule->belowColumn) +
                 QStringLiteral("<") + QString::number(rule->below);
    // One bind serves each of the reads below, since each contains the same where text once. A
    // condition added above must bring no placeholder of its own.
    const QVariantList binds = {s_.makeDate.addDays(1)};
    // Side rows are chosen by the same condition as the documents, which saves passing a list of
    // IDs.
    const QString ofDocuments = QStringLiteral(" where ID in (select ID from ") + table +
                                QStringLiteral(" where ") + where + QStringLiteral(")");

    // Covers reading, marking and inserting; an exception on the way leaves the function before
    // the commit.
    TransactionScope scope(conn_);
    RowSet docs;
    // The order also sets the numbering: the earliest date gets the first number, and within a
    // date the lowest ID.
    readRows(conn_,
             QStringLiteral("select ID,ZY,") + rule->columns.join(QLatin1Char(',')) +
                 QStringLiteral(" from ") + table + QStringLiteral(" where ") + where +
                 QStringLiteral(" order by RQ,ID"),
             binds, docs);
    if (docs.rows.isEmpty()) {
        scope.commit();
        return 0;
    }
    // Declared before the maps below, which point into these rows. A set the rule does not ask for
    // stays empty, and so does its map.
    RowSet settlementRows, detailRows, deptRows;
    const QString accounts = kAccountColumns.join(QLatin1Char(','));
    if (rule->settlement)
        readRows(conn_,
                 QStringLiteral("select ID,") + accounts + QStringLiteral(",JSJE from ") +
                     rule->code + QStringLiteral("_JS") + ofDocuments +
                     QStringLiteral(" and JSJE<>0 order by ID,XH"),
                 binds, settlementRows);
    // Unlike the settlement rows these are not filtered by amount, so a detail row of 0 becomes a
    // line of 0.
    if (!rule->detailAmount.isEmpty())
        readRows(conn_,
                 QStringLiteral("select ID,") + accounts + QStringLiteral(",") +
                     rule->detailAmount + QStringLiteral(" from ") + rule->code +
                     QStringLiteral("_MX") + ofDocuments + QStringLiteral(" order by ID,XH"),
                 binds, detailRows);
    if (rule->departmentSums)
        readRows(conn_,
                 QStringLiteral("select ID,BMBM,BMMC,sum(JE) as JE from ") + rule->code +
                     QStringLiteral("_MX") + ofDocuments +
                     QStringLiteral(" group by ID,BMBM,BMMC order by ID,BMBM"),
                 binds, deptRows);
    const auto settlementOf = byDocument(settlementRows);
    const auto detailOf = byDocument(detailRows);
    const auto deptOf = byDocument(deptRows);

    const QString stockCode = s_.roles.value(QStringLiteral("库存商品"));
    // Builds one voucher line from a rule. row is null for a line from the header; otherwise it
    // supplies the accounts or the department, while the partner and the default department still
    // come from doc.
    auto accountLine = [&](const LineRule& l, const Row& doc, const Row* row, double amount) {
        Line line;
        double a = amount;
        bool debit = l.side == Side::Debit;
        // A stock count of 0 takes the same way as a negative one. Elsewhere a negative amount
        // keeps its sign and its side.
        if (l.side == Side::DebitWhenPositive || l.side == Side::CreditWhenPositive) {
            debit = (l.side == Side::DebitWhenPositive) == (amount > 0);
            if (amount <= 0)
                a = stored(-amount);
        }
        line.amount = a;
        line.debit = debit;
        line.bmbm = doc.value(l.lineDept);
        const QString code = s_.roles.value(l.role);
        switch (l.pattern) {
        // With role code 1131 and DWBM 0005 the line gets KM1BM 1131, and 11310005 as both KM2BM
        // and KMBM. This joined code is not checked against the chart.
        case Pattern::Partner: {
            const QString dw = doc.text(QStringLiteral("DWBM"));
            line.km[0] = code;
            line.km[1] = line.km[3] = code + dw;
            line.km[4] = l.role + QStringLiteral(" - ") + doc.text(QStringLiteral("DWMC")) +
                         QStringLiteral("(") + dw + QStringLiteral(")");
            line.dwbm = dw;
            break;
        }
        case Pattern::Department: {
            const Row& src = row ? *row : doc;
            const QString d = src.text(row ? QStringLiteral("BMBM") : l.deptCode);
            const QString name = src.text(row ? QStringLiteral("BMMC") : l.deptName);
            line.km[0] = stockCode;
            line.km[1] = line.km[3] = stockCode + d;
            line.km[4] = QStringLiteral("库存商品 - ") + name + QStringLiteral("(") + d +
                         QStringLiteral(")");
            // The summed row belongs to its own department, so that one replaces the header's on
            // the line.
            if (row)
                line.bmbm = row->value(QStringLiteral("BMBM"));
            break;
        }
        case Pattern::OneLevel:
            line.km[0] = line.km[3] = code;
            line.km[4] = l.role;
            break;
        case Pattern::TwoLevel:
            line.km[0] = code;
            // KMBM carries the account actually booked, here the second level; the first level
            // stands in KM1BM alone.
            line.km[1] = line.km[3] = s_.roles.value(l.role2);
            line.km[4] = l.fullName;
            break;
        case Pattern::Vat: {
            const QString vat = s_.roles.value(QStringLiteral("增值税"));
            line.km[0] = s_.roles.value(QStringLiteral("应交税金"));
            line.km[1] = vat;
            line.km[2] = code;
            // Without a third level account KM3BM becomes null and the booking falls on 增值税, with
            // the full name shortened to match.
            line.km[3] = code.isEmpty() ? vat : code;
            line.km[4] = code.isEmpty() ? QStringLiteral("应交税金 - 增值税")
                                        : QStringLiteral("应交税金 - 增值税 - ") + l.role;
            break;
        }
        case Pattern::Copied: {
            const Row& src = row ? *row : doc;
            // Row queries select the plain column names, so the prefix applies to the header
            // alone.
            const QString prefix = row ? QString() : l.accountPrefix;
            for (int i = 0; i < 5; ++i)
                line.km[i] = src.text(prefix + kAccountColumns.at(i));
            break;
        }
        }
        return line;
    };

    // All documents of the kind are collected first, so that marking and inserting can go out in
    // batches.
    QList<std::pair<QString, QString>> marks;
    QList<QVariantList> headers, lines;
    int booked = 0;
    for (const Row& doc : std::as_const(docs.rows)) {
        const QString id = doc.text(QStringLiteral("ID"));
        QList<Voucher> vouchers;
        for (const VoucherRule& vr : rule->vouchers) {
            if (!allHold(vr.when, doc))
                continue;
            Voucher v{vr.suffix, {}};
            for (const LineRule& l : vr.lines) {
                if (!allHold(l.when, doc))
                    continue;
                switch (l.rows) {
                case Rows::One:
                    // The subtraction is rounded here with the same function that the nonZero
                    // condition uses, so a line that passed its condition does not end up as 0.
                    v.lines << accountLine(l, doc, nullptr,
                                           stored(doc.number(l.amount) - doc.number(l.minus)));
                    break;
                case Rows::Settlement:
                case Rows::Detail:
                case Rows::DepartmentSums: {
                    const auto& of = l.rows == Rows::Settlement ? settlementOf
                                     : l.rows == Rows::Detail   ? detailOf
                                                                : deptOf;
                    // A document without rows gets an empty list and thus no line.
                    for (const Row* r : of.value(id))
                        v.lines << accountLine(l, doc, l.rows == Rows::DepartmentSums ? r : r,
                                               stored(r->number(l.amount)));
                    break;
                }
                }
            }
            vouchers << v;
        }
        // Each voucher has to balance by itself; an excess in one does not make up for a gap in
        // the other. The difference is rounded before the test, so summing doubles does not cause
        // a false alarm.
        bool balanced = true;
        for (const Voucher& v : std::as_const(vouchers)) {
            double debit = 0, credit = 0;
            for (const Line& l : v.lines)
                (l.debit ? debit : credit) += l.amount;
            if (DecimalRounding::money(debit - credit) != 0)
                balanced = false;
        }
        // Decided before a number is drawn: the document uses none, keeps its PZH empty and can be
        // picked up by a later run.
        if (!balanced) {
            if (unbalanced)
                unbalanced->append(kind.fullName + QStringLiteral(" ") + id);
            continue;
        }
        // One number per document, shared by its vouchers. A sale with number N gets the voucher
        // IDs N-1 and N-2, while PZH holds plain N in the document and in both headers; undoKind
        // finds the documents by it.
        const QString number = serial.next();
        marks.append({id, number});
        const QVariant zy = doc.value(QStringLiteral("ZY"));
        for (const Voucher& v : std::as_const(vouchers)) {
            const QString vid = number + v.suffix;
            headers.append({vid, s_.makeDate, rule->word, 1, s_.operatorName, s_.operatorName,
                            rule->code, kind.fullName, id, number, QStringLiteral("T")});
            // Line numbers start at 1 in each voucher and follow the order of the rule's lines.
            int xh = 0;
            for (const Line& l : v.lines)
                lines.append({vid, ++xh, zy, orNull(l.km[0]), orNull(l.km[1]), orNull(l.km[2]),
                              orNull(l.km[3]), orNull(l.km[4]),
                              l.debit ? QVariant(l.amount) : QVariant(),
                              l.debit ? QVariant() : QVariant(l.amount), orNull(l.dwbm),
                              l.bmbm.isNull() ? QVariant() : QVariant(l.bmbm.toString())});
        }
        ++booked;
    }
    // Marking comes first: if a document was taken meanwhile, the refusal is thrown before any
    // voucher row is inserted.
    markDocuments(conn_, table, marks);
    insertRows(conn_, QStringLiteral("JZPZ_ZB"), kHeaderColumns, headers);
    insertRows(conn_, QStringLiteral("JZPZ_MX"), kLineColumns, lines);
    scope.commit();
    return booked;
}

// date is the make date stored in the vouchers' RQ, not the date of the documents. All vouchers of
// the kind with that date go, and an unknown code does nothing.
void VoucherGeneration::undoKind(const QString& code, const QDate& date) {
    // Only a known kind names a table here.
    const KindRule* rule = find(code.toUpper());
    if (!rule)
        return;
    const QVariantList binds = {date, rule->code};
    TransactionScope scope(conn_);
    // The headers are the key to the other two steps, so they are deleted last: first the
    // documents are released by PZH, then the lines go by voucher ID. With the headers gone
    // earlier, the subselects would find nothing.
    conn_.run(QStringLiteral("update ") + rule->code +
                  QStringLiteral("_ZB set PZH=null\nwhere PZH in (select PZH from JZPZ_ZB where "
                                 "RQ=? and DJLX=?)"),
              binds);
    conn_.run(QStringLiteral("delete from JZPZ_MX where\nID in (select ID from JZPZ_ZB where RQ=? "
                             "and DJLX=?)"),
              binds);
    conn_.run(QStringLiteral("delete from JZPZ_ZB where RQ=? and DJLX=?"), binds);
    scope.commit();
}

VoucherGeneration::Report VoucherGeneration::run(const QList<GenerationKind>& kinds) {
    Report report;
    // Created once for all kinds, so they draw their numbers from the same serial.
    VoucherSerial serial(conn_, s_.makeDate, 9, s_.userCode);
    for (const GenerationKind& kind : kinds) {
        if (onTip)
            onTip(QStringLiteral("正在编制") + kind.fullName + QStringLiteral("..."));
        // A DbError ends this kind alone: kinds already committed stay booked and the next one is
        // tried. Other exceptions leave the run.
        try {
            report.booked += generateKind(kind, serial, &report.unbalanced);
        } catch (const DbError& e) {
            const QString text = QStringLiteral("根据[") + kind.fullName +
                                 QStringLiteral("]编制记帐凭证失败！原因：") + e.text();
            report.failures << text;
            Prompt::instance().warn(text);
        }
    }
    // Failures are shown as they happen, but unbalanced documents are gathered over all kinds and
    // shown once at the end.
    if (!report.unbalanced.isEmpty())
        Prompt::instance().warn(QStringLiteral("以下单据的凭证借贷不平，未编制记帐凭证：\n") +
                                report.unbalanced.join(QLatin1Char('\n')));
    return report;
}

// Each kind is undone in its own transaction, so a failure leaves the others undone as asked. The
// report carries the failures; its count of booked documents is not touched.
VoucherGeneration::Report VoucherGeneration::undo(const QList<GenerationKind>& kinds,
                                                  const QDate& date) {
    Report report;
    for (const GenerationKind& kind : kinds) {
        if (onTip)
            onTip(QStringLiteral("正在反编制") + kind.fullName + QStringLiteral("..."));
        try {
            undoKind(kind.code, date);
        } catch (const DbError& e) {
            const QString text =
                kind.fullName + QStringLiteral("反制作记帐凭证失败！原因：") + e.text();
            report.failures << text;
            Prompt::instance().warn(text);
        }
    }
    return report;
}
