/*
 * Finds statements that read a growing table from end to end. While logging is on, the connection
 * hands over its statements, which pile up in statements_ over several start/stop rounds.
 * fullReads then asks the database for the plan of each distinct one, and scannedTables picks out
 * the tables read whole. SQLite plans speak of aliases and need the names found in the statement,
 * while server plans name the table itself but need the catalog to judge an index scan.
 */
#include "tests/support/StatementPlans.h"

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Tables that hold what is done with the program: bills and their lines, stock, products,
// partners, cards, coupons, logs and serials. A look-up that reads one of them whole gets slower
// with every day of use.
bool growsWithUse(const QString& table) {
    // The pattern is anchored at both ends: XS_ZB and KC_A match, while BM_YG and XS_ZB2 don't.
    static const QRegularExpression kinds(
        QStringLiteral("^([A-Z]+_(ZB|MX|JS|FB)|KC_\\w+|SP_\\w+|BM_SP|BM_WLDW|HY_CARD|GG_LOG\\w*|"
                       "GG_LSH|SMS_\\w+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return kinds.match(table).hasMatch();
}

// Identifier tokens of a statement outside its string literals, lower case.
QStringList words(const QString& sql) {
    QStringList out;
    QString word;
    bool quoted = false;
    // The added space ends the last word, which would otherwise be lost.
    for (QChar c : sql + QLatin1Char(' ')) {
        // A doubled quote inside a literal flips the state twice, so the text after it still
        // counts as quoted.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            word += c.toLower();
            continue;
        }
        if (!word.isEmpty())
            out << word;
        word.clear();
    }
    return out;
}

// The tables a statement names, by the names it reads them under (aliases included).
QHash<QString, QString> tablesByName(const QString& sql, const QSet<QString>& tables) {
    // Words that can follow a table name without being its alias.
    static const QSet<QString> keywords = {
        "where", "on",     "set",   "join",    "left",      "right", "inner", "outer",  "order",
        "group", "limit",  "union", "select",  "from",      "and",   "or",    "values", "for",
        "using", "having", "cross", "natural", "returning", "as",    "with",  "default"};
    const QStringList w = words(sql);
    QHash<QString, QString> out;
    for (int i = 0; i < w.size(); ++i) {
        if (!tables.contains(w[i]))
            continue;
        // For "from XS_ZB a join KC_A as b" this maps xs_zb and a to xs_zb, and kc_a and b to
        // kc_a.
        out.insert(w[i], w[i]);
        int a = i + 1;
        if (a < w.size() && w[a] == QLatin1String("as"))
            ++a;
        // Commas are gone by now, so in "from XS_ZB, KC_A" the next word is a table and must not
        // become an alias.
        if (a < w.size() && !keywords.contains(w[a]) && !tables.contains(w[a]))
            out.insert(w[a], w[i]);
    }
    return out;
}

// The statement with its bound values written in as literals, for a plan of the server.
QString withLiterals(const Connection::LoggedStatement& s) {
    auto literal = [](const QVariant& raw) {
        const QVariant v = Connection::toDbValue(raw);
        if (v.isNull() || !v.isValid())
            return QStringLiteral("NULL");
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            // 17 significant digits are enough to write a double without loss.
            return QString::number(v.toDouble(), 'g', 17);
        default:
            return sqlQuote(v.toString());
        }
    };
    QString out;
    bool quoted = false;
    int next = 0;
    for (int i = 0; i < s.sql.size(); ++i) {
        const QChar c = s.sql.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // A question mark inside a string literal is text and uses up no value. Positions beyond
        // the bound values become NULL.
        if (!quoted && c == QLatin1Char('?')) {
            out += literal(s.binds.value(next++));
            continue;
        }
        // In a cast such as x::text the second colon is followed by a letter too, but no value is
        // bound under "text", so it is copied unchanged.
        if (!quoted && c == QLatin1Char(':') && i + 1 < s.sql.size() &&
            s.sql.at(i + 1).isLetter()) {
            int j = i + 1;
            while (j < s.sql.size() &&
                   (s.sql.at(j).isLetterOrNumber() || s.sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = s.sql.mid(i + 1, j - i - 1);
            const QVariant* value = nullptr;
            // The key may be stored with or without its colon.
            for (auto it = s.named.begin(); it != s.named.end() && !value; ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0 ||
                    it.key().compare(QLatin1Char(':') + name, Qt::CaseInsensitive) == 0)
                    value = &it.value();
            if (value) {
                out += literal(*value);
                // The loop's own step then moves on to the first character after the name.
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

StatementPlans::StatementPlans(Connection& conn, const QStringList& alsoGrowing) : conn_(conn) {
    for (const QString& t : alsoGrowing)
        alsoGrowing_ << t.toLower();
}

// The logging callback holds a pointer to this object, so it must be removed before the object
// goes.
StatementPlans::~StatementPlans() {
    stop();
}

void StatementPlans::start() {
    conn_.logStatements([this](const Connection::LoggedStatement& s) { statements_ << s; });
}

void StatementPlans::stop() {
    conn_.logStatements({});
}

// Logging is turned off even when path throws, and the exception goes on to the caller.
void StatementPlans::record(const std::function<void()>& path) {
    start();
    try {
        path();
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

// The plans are asked on the same connection that start() logs, so call this after stop().
QStringList StatementPlans::fullReads() {
    QSet<QString> tables;
    for (const QString& t : conn_.tables())
        tables << t.toLower();
    QStringList found;
    QSet<QString> seen;
    const bool server = conn_.dbType() == Dialect::Server;
    // On small test tables the planner prefers a sequential scan even where an index fits. With
    // such scans discouraged, one that is still in the plan points to a missing index.
    if (server)
        conn_.exec(QStringLiteral("set enable_seqscan = off"));
    // Other statements, such as create table or set, are passed over.
    static const QRegularExpression dml(
        QStringLiteral("^\\s*(select|insert|update|delete|with)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const Connection::LoggedStatement& s : std::as_const(statements_)) {
        // The same text is planned once, with the values of its first run.
        if (!dml.match(s.sql).hasMatch() || seen.contains(s.sql))
            continue;
        seen << s.sql;
        const QHash<QString, QString> names = tablesByName(s.sql, tables);
        QStringList lines;
        try {
            if (server) {
                QSqlQuery q = conn_.exec(QStringLiteral("explain ") + withLiterals(s));
                while (q.next())
                    lines << q.value(0).toString();
            } else {
                QSqlQuery q =
                    s.named.isEmpty()
                        ? conn_.exec(QStringLiteral("explain query plan ") + s.sql, s.binds)
                        : conn_.execNamed(QStringLiteral("explain query plan ") + s.sql, s.named);
                while (q.next())
                    lines << q.value(3).toString();
            }
        } catch (const DbError& e) {
            // A statement that can't be planned fails the test instead of passing unnoticed.
            ADD_FAILURE() << "no plan for " << s.sql.toStdString() << ": "
                          << e.text().toStdString();
            continue;
        }
        for (const QString& table : scannedTables(lines, names))
            if (growsWithUse(table) || alsoGrowing_.contains(table.toLower()))
                found << table.toUpper() + QStringLiteral(": ") + s.sql;
    }
    if (server)
        conn_.exec(QStringLiteral("reset enable_seqscan"));
    return found;
}

// The tables a plan reads whole: SQLite's "SCAN t" (an index scanned end to end included), the
// server's "Seq Scan on t" or an index scan whose condition leaves the index's first column open
// (it reads the whole index).
QStringList StatementPlans::scannedTables(const QStringList& plan,
                                          const QHash<QString, QString>& names) {
    // A "SEARCH t USING INDEX" line doesn't match, since it reads just part of the table.
    static const QRegularExpression sqliteScan(QStringLiteral("^SCAN (\\w+)"));
    static const QRegularExpression pgSeq(QStringLiteral("Seq Scan on (\\w+)"));
    static const QRegularExpression pgIndex(
        QStringLiteral("(?:Index Scan|Index Only Scan)(?: Backward)? using (\\w+) on (\\w+)|"
                       "Bitmap Index Scan on (\\w+)"));
    QStringList out;
    for (int i = 0; i < plan.size(); ++i) {
        if (const QRegularExpressionMatch m = sqliteScan.match(plan[i]); m.hasMatch()) {
            // SQLite prints the alias where there is one. A name not in the map, such as that of a
            // subquery, gives an empty string, which fullReads drops.
            out << names.value(m.captured(1).toLower());
            continue;
        }
        if (const QRegularExpressionMatch m = pgSeq.match(plan[i]); m.hasMatch()) {
            out << m.captured(1).toLower();
            continue;
        }
        const QRegularExpressionMatch m = pgIndex.match(plan[i]);
        if (!m.hasMatch())
            continue;
        // The index name is in the first group for a plain or index-only scan and in the third for
        // a bitmap scan.
        const QString index = (m.captured(1).isEmpty() ? m.captured(3) : m.captured(1)).toLower();
        const IndexInfo info = serverIndex(index);
        // The node's own lines follow it up to the next node.
        bool bounded = false;
        static const QRegularExpression word(QStringLiteral("\\w+"));
        // Child nodes start with "->", so the lines before the next arrow belong to this node.
        for (int j = i + 1; j < plan.size() && !plan[j].contains(QLatin1String("->")); ++j) {
            if (!plan[j].contains(QLatin1String("Index Cond:")))
                continue;
            // For an index on (djh, xh), "Index Cond: (xh = 3)" leaves djh open and the table is
            // reported, while "Index Cond: (djh = 'A1')" bounds the scan.
            for (auto w = word.globalMatch(plan[j]); w.hasNext() && !bounded;)
                bounded = w.next().captured().toLower() == info.firstColumn;
        }
        if (!bounded)
            out << info.table;
    }
    return out;
}

// Answers are kept by index name, so the catalog is asked once per index; one that isn't found is
// kept as an empty entry.
StatementPlans::IndexInfo StatementPlans::serverIndex(const QString& index) {
    if (!serverIndexes_.contains(index)) {
        // indkey[0] is the table column that leads the index.
        QSqlQuery q = conn_.exec(
            QStringLiteral("select t.relname, a.attname from pg_index i join pg_class c on "
                           "c.oid=i.indexrelid join pg_class t on t.oid=i.indrelid join "
                           "pg_attribute a on a.attrelid=i.indrelid and a.attnum=i.indkey[0] "
                           "where c.relname=?"),
            {index});
        IndexInfo info;
        if (q.next())
            info = {q.value(0).toString().toLower(), q.value(1).toString().toLower()};
        serverIndexes_.insert(index, info);
    }
    return serverIndexes_.value(index);
}
