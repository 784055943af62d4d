/*
 * Turns condition items into SQL predicates and checks stored predicates against those items.
 * Items come from loadItems or itemsForFields, the lookup lists supply codes, and a builder such
 * as lookupCondition or dateConditions makes a Condition whose Z2 is the predicate. conditionText
 * joins these and bound splits the joined text into SQL with marks and values. On the way back,
 * loadSaved reads what save wrote and rebuildSaved keeps only conditions the items still build
 * identically. The builders must therefore give the same text for the same input, or saved
 * conditions drop out.
 */
#include "shell/business/QueryCondition.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Filled by position, so the order here must follow the declaration order of Item: all five
// members are strings and a swap would still compile.
QueryCondition::Item itemOf(const Dataset& row) {
    return {row.asString(QStringLiteral("XM")), row.asString(QStringLiteral("LX")),
            row.asString(QStringLiteral("Z1")), row.asString(QStringLiteral("Z2")),
            row.asString(QStringLiteral("ZD"))};
}

} // namespace

QString QueryCondition::reportKey(const QString& key) {
    return key.isEmpty() ? QStringLiteral("PUBLIC") : key;
}

QList<QueryCondition::Item> QueryCondition::loadItems(Connection& conn, const QString& key) {
    Dataset rows(&conn);
    rows.open(QStringLiteral("select * from GG_CXXM where BB=? order by XH"), {reportKey(key)});
    QList<Item> items;
    for (rows.first(); !rows.eof(); rows.next())
        items << itemOf(rows);
    return items;
}

// Runs one GG_CXXM query per field. Only one row is taken from each result, so among several items
// that mention the caption the XH order decides.
QList<QueryCondition::Item> QueryCondition::itemsForFields(Connection& conn, Dataset& query) {
    DatasetFields& fields = DatasetFields::of(query);
    QList<Item> items;
    Dataset rows(&conn);
    for (const QString& name : query.fieldNames()) {
        const QString caption = fields.caption(name);
        if (caption == QStringLiteral("单位"))
            continue;
        rows.open(QStringLiteral("select * from GG_CXXM where BB='PUBLIC' and ") +
                      Dialect::like(QStringLiteral("XM")) + QStringLiteral(" order by XH"),
                  {Dialect::likeValue(caption, Dialect::Match::Contains)});
        if (rows.isEmpty())
            continue;
        Item item = itemOf(rows);
        // The item's XM only has to contain the caption: a field captioned "部门" can use an item
        // "部门名称", yet is shown as "部门". An item without a ZD applies to the field itself.
        item.XM = caption;
        if (item.ZD.isEmpty())
            item.ZD = name;
        items << item;
    }
    return items;
}

QList<QueryCondition::Entry> QueryCondition::fixedEntries(const QString& z2) {
    QList<Entry> entries;
    QStringList parts = z2.split(QLatin1Char(';'));
    // split returns at least one part even for empty text, so there is always one to remove.
    // "1-A;2-B;" gives "1-A", "2-B" and an empty tail, which goes; "1-A;2-B" would lose "2-B".
    parts.removeLast(); // what follows the last ";"
    for (const QString& part : parts) {
        // Only the first dash separates: "1-A-B" becomes code "1" and name "A-B". Without a dash
        // the whole part is the code and the name stays empty.
        const int dash = part.indexOf(QLatin1Char('-'));
        if (dash < 0)
            entries << Entry{part, QString()};
        else
            entries << Entry{part.left(dash), part.mid(dash + 1)};
    }
    return entries;
}

QList<QueryCondition::Entry> QueryCondition::lookupEntries(Connection& conn, const Item& item) {
    if (item.LX == QStringLiteral("Lookup1"))
        return fixedEntries(item.Z2);
    const QString table = item.Z1.trimmed();
    // A table name cannot be a bound value and is joined into the statement, so anything but a
    // plain identifier ends here with an empty list.
    if (!isPlainIdentifier(table))
        return {};
    QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where QY_FLAG=") +
                  sqlQuote(QStringLiteral("T"));
    // The department code sits in a different column in each table: BM in BM_BM itself, BMBM in
    // BM_YG.
    if (table.compare(QStringLiteral("BM_BM"), Qt::CaseInsensitive) == 0)
        sql += TFormDM::DeptFilter(QStringLiteral("BM"), QStringLiteral("and"));
    else if (table.compare(QStringLiteral("BM_YG"), Qt::CaseInsensitive) == 0)
        sql += TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    sql += QStringLiteral(" order by BM");
    Dataset rows(&conn);
    rows.open(sql);
    const bool tree = item.LX == QStringLiteral("Lookup4");
    QList<Entry> entries;
    for (rows.first(); !rows.eof(); rows.next()) {
        QString name = rows.asString(QStringLiteral("MC"));
        // CC is the depth: 2 puts eight blanks before the name, and a negative value counts as 0.
        // Tables without CC are listed flat.
        if (tree && rows.hasField(QStringLiteral("CC")))
            name =
                QString(4 * std::max(0, rows.asInteger(QStringLiteral("CC"))), QLatin1Char(' ')) +
                name;
        entries << Entry{rows.asString(QStringLiteral("BM")), name};
    }
    return entries;
}

QueryCondition::Condition QueryCondition::lookupCondition(const Item& item, const QString& code,
                                                          const QString& shown) {
    // Removes the indentation lookupEntries gave the name. Trimming again changes nothing, so
    // rebuild gets the same Z1 from a stored value.
    const QString value = shown.trimmed();
    // Code "01" also finds "0101" and everything else that begins with it. likeValue makes the
    // pattern before sqlQuote wraps it, and prefixOf must be able to undo that pattern.
    if (item.LX == QStringLiteral("Lookup4"))
        return {item.XM, QStringLiteral("属于"), value,
                Dialect::like(item.ZD, sqlQuote(Dialect::likeValue(code, Dialect::Match::Prefix)))};
    // This kind compares the column with the shown name; the code is not used.
    if (item.LX == QStringLiteral("Lookup3"))
        return {item.XM, QStringLiteral("="), value,
                item.ZD + QStringLiteral(" = ") + sqlQuote(value)};
    return {item.XM, QStringLiteral("="), value, item.ZD + QStringLiteral(" = ") + sqlQuote(code)};
}

QueryCondition::Condition QueryCondition::codeCondition(const Item& item, const QString& code,
                                                        const QString& name) {
    return {item.XM, QStringLiteral("="), name, item.ZD + QStringLiteral(" = ") + sqlQuote(code)};
}

// The list shows the text as typed, while the predicate holds the parsed number written anew:
// "12.50" is shown, 12.5 is compared. Operators such as "<=" are refused.
std::optional<QueryCondition::Condition>
QueryCondition::numberCondition(const Item& item, const QString& op, const QString& text) {
    double number = 0;
    const bool ok = DecimalRounding::parseNumber(text.trimmed(), &number);
    const QString shownOp = op.trimmed();
    if (!ok || (shownOp != QStringLiteral("=") && shownOp != QStringLiteral("<") &&
                shownOp != QStringLiteral(">")))
        return std::nullopt;
    return Condition{item.XM, shownOp, text.trimmed(),
                     item.ZD + shownOp + QString::number(number, 'g', 15)};
}

QueryCondition::Condition QueryCondition::textCondition(const Item& item, const QString& text) {
    return {item.XM, QStringLiteral("包含"), text,
            Dialect::like(item.ZD, sqlQuote(Dialect::likeValue(text, Dialect::Match::Contains)))};
}

// Returns two conditions, one for each end. The same day given twice covers 00:00:00 to 23:59:59
// of that day; rebuild depends on the two having different FH values.
QList<QueryCondition::Condition> QueryCondition::dateConditions(Connection& conn, const Item& item,
                                                                const QDate& from,
                                                                const QDate& to) {
    const QDateTime start(from, QTime(0, 0, 0));
    const QDateTime end(to, QTime(23, 59, 59));
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const Dialect& dialect = conn.dialect();
    return {Condition{item.XM, QStringLiteral(">="), start.toString(format),
                      item.ZD + QStringLiteral(" >= ") + dialect.dateTimeLiteral(start)},
            Condition{item.XM, QStringLiteral("<="), end.toString(format),
                      item.ZD + QStringLiteral(" <= ") + dialect.dateTimeLiteral(end)}};
}

QString QueryCondition::conditionText(const QList<Condition>& conditions) {
    QStringList parts;
    for (const Condition& c : conditions)
        parts << c.Z2;
    return parts.join(QStringLiteral(" and "));
}

// Copies text outside quotes and replaces each literal by a mark: MC = 'a''b' becomes MC = ? with
// the value a'b. Marks and values come out in the same order. A literal within a ZD expression is
// taken out as well.
QueryCondition::Bound QueryCondition::bound(const QString& conditionText) {
    // The builders above (and the saved conditions they wrote) put every value in through the
    // quoting routine, so each literal is one value with its quotes doubled.
    static const QString typedDateTime = QStringLiteral("TIMESTAMP ");
    Bound out;
    const QChar quote = QLatin1Char('\'');
    for (qsizetype i = 0; i < conditionText.size(); ++i) {
        if (conditionText[i] != quote) {
            out.sql += conditionText[i];
            continue;
        }
        QString value;
        for (++i; i < conditionText.size(); ++i) {
            // A doubled quote stands for one quote in the value; a single one closes the literal.
            // The outer loop then steps past it.
            if (conditionText[i] == quote) {
                if (i + 1 >= conditionText.size() || conditionText[i + 1] != quote)
                    break;
                ++i;
            }
            value += conditionText[i];
        }
        // The TIMESTAMP keyword belongs to the literal and cannot stand before a mark, so it is
        // cut off the SQL already copied and the value is bound as a QDateTime.
        if (out.sql.endsWith(typedDateTime, Qt::CaseInsensitive)) {
            out.sql.chop(typedDateTime.size());
            out.binds << QVariant(
                QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        } else {
            out.binds << value;
        }
        out.sql += QLatin1Char('?');
    }
    return out;
}

QList<QueryCondition::Condition>
QueryCondition::loadSaved(Connection& conn, const QString& userCode, const QString& key) {
    Dataset rows(&conn);
    rows.open(QStringLiteral("select * from GG_CXTJ where CZYBM=? and BB=? order by XH"),
              {userCode, reportKey(key)});
    QList<Condition> saved;
    for (rows.first(); !rows.eof(); rows.next())
        saved << Condition{rows.asString(QStringLiteral("XM")), rows.asString(QStringLiteral("FH")),
                           rows.asString(QStringLiteral("Z1")),
                           rows.asString(QStringLiteral("Z2"))};
    return saved;
}

namespace {

// The text a prefix pattern was made of, or nothing when it is no such pattern.
std::optional<QString> prefixOf(const QString& pattern) {
    if (!pattern.endsWith(QLatin1Char('%')))
        return std::nullopt;
    QString out;
    // Leaves out the closing "%". So 01% gives 01, and a\_b% gives a_b, while a%b% has a bare
    // wildcard inside and gives nothing.
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == QLatin1Char('\\')) {
            // Here the backslash would escape the final "%", which makes that a literal character
            // and not a prefix wildcard.
            if (i + 2 >= pattern.size())
                return std::nullopt;
            c = pattern[++i];
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

} // namespace

std::optional<QueryCondition::Condition>
QueryCondition::rebuild(Connection& conn, const QList<Item>& items, const Condition& saved) {
    // The code is not stored in a column of its own, so it is read back from the first literal of
    // the predicate.
    const QVariantList values = bound(saved.Z2).binds;
    const QString first = values.isEmpty() ? QString() : values.first().toString();
    for (const Item& item : items) {
        if (item.XM != saved.XM)
            continue;
        std::optional<Condition> c;
        // Must come before the general "Lookup" test: this kind stores a pattern, from which the
        // code has to be recovered first.
        if (item.LX == QStringLiteral("Lookup4")) {
            if (const std::optional<QString> code = prefixOf(first))
                c = lookupCondition(item, *code, saved.Z1);
        } else if (item.LX.startsWith(QStringLiteral("Lookup"))) {
            c = lookupCondition(item, first, saved.Z1);
        } else if (item.LX == QStringLiteral("choice1") || item.LX == QStringLiteral("choice2")) {
            c = codeCondition(item, first, saved.Z1);
        } else if (item.LX == QStringLiteral("numeric")) {
            c = numberCondition(item, saved.FH, saved.Z1);
        } else if (item.LX == QStringLiteral("date")) {
            // The day goes in as both ends because only the condition with the saved operator is
            // kept. The time of day is made anew, so a stored Z1 with another time fails the
            // comparison below.
            const QDate day =
                QDateTime::fromString(saved.Z1, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date();
            if (day.isValid())
                for (const Condition& d : dateConditions(conn, item, day, day))
                    if (d.FH == saved.FH)
                        c = d;
        } else {
            // Takes "string" and every LX not named above.
            c = textCondition(item, saved.Z1);
        }
        // All three parts must match exactly. Otherwise the search goes on, since a later item may
        // have the same caption.
        if (c && c->FH == saved.FH && c->Z1 == saved.Z1 && c->Z2 == saved.Z2)
            return c;
    }
    return std::nullopt;
}

QList<QueryCondition::Condition> QueryCondition::rebuildSaved(Connection& conn,
                                                              const QList<Item>& items,
                                                              const QList<Condition>& saved) {
    QList<Condition> kept;
    // Conditions that cannot be rebuilt are left out without notice, so the result can be shorter
    // than saved; the order stays.
    for (const Condition& c : saved)
        if (const std::optional<Condition> r = rebuild(conn, items, c))
            kept << *r;
    return kept;
}

void QueryCondition::save(Connection& conn, const QString& userCode, const QString& key,
                          const QList<Condition>& conditions, bool autoSave) {
    const QString bb = reportKey(key);
    TransactionScope transaction(conn);
    // Runs even without autoSave, which is how switching it off clears the stored conditions.
    // Delete and inserts share the transaction, so a failing insert leaves the former rows in
    // place.
    conn.exec(QStringLiteral("delete from GG_CXTJ where CZYBM=? and BB=?"), {userCode, bb});
    if (autoSave) {
        int xh = 0;
        // XH counts from 1 in list order, the order in which loadSaved reads the rows back.
        for (const Condition& c : conditions)
            conn.exec(QStringLiteral("insert into GG_CXTJ(CZYBM,BB,XH,XM,FH,Z1,Z2) "
                                     "values(?,?,?,?,?,?,?)"),
                      {userCode, bb, ++xh, c.XM, c.FH, c.Z1, c.Z2});
    }
    transaction.commit();
}
