/*
 * Builds the SQL text that differs between the embedded SQLite engine and a PostgreSQL server;
 * nothing is executed here, and callers bind the question marks. Dialect::create picks one of the
 * two classes, and the Dialect methods at the end supply what both share. Expressions, table names
 * and column names are pasted in as given, so they must already be valid SQL. Text search rests on
 * two structures made by containsIndex: a trigram index for runs of three or more characters, and
 * a table of one- and two-character pieces. In that table an empty piece marks that the first fill
 * is complete, and piecesMissing draws no conclusion before it is there.
 */
#include "platform/db/Dialect.h"

#include "platform/db/SqlQuote.h"

#include <QStringList>

namespace {

const char* kDateFormat = "yyyy-MM-dd";
const char* kDateTimeFormat = "yyyy-MM-dd hh:mm:ss";

// On the server: the distinct pieces of one or two characters of value, lower-cased; from
// names the rows value comes from ("" one value), followed by ", ".
QString piecesOfValue(const QString& value, const QString& from) {
    // For 'Abc' this gives a, b, c, ab and bc. The length test drops the pair that would start at
    // the last character: I=3, N=2 ends at 4, past length 3.
    return QStringLiteral("SELECT DISTINCT lower(substr(%1, I, N)) AS G FROM %2"
                          "generate_series(1, length(%1)) I, (VALUES (1), (2)) L (N) WHERE "
                          "I + N - 1 <= length(%1)")
        .arg(value, from);
}

// Dates are plain text here, so the date methods cut or parse strings. Where a method returns an
// empty string or list, there is no statement to run for this engine.
class SqliteDialect final : public Dialect {
public:
    int rowsPerWrite() const override { return 1; }
    int dbType() const override { return Embedded; }
    QString qtDriver() const override { return QStringLiteral("QSQLITE"); }
    // Year first and zero-padded, so comparing these texts also orders them by date.
    QString dateLiteral(const QDate& d) const override {
        return sqlQuote(d.toString(QLatin1String(kDateFormat)));
    }
    QString dateTimeLiteral(const QDateTime& dt) const override {
        return sqlQuote(dt.toString(QLatin1String(kDateTimeFormat)));
    }
    // '2024-03-05 14:30:00' gives '2024-03-05'; a text that holds only a date is unchanged.
    QString dateText(const QString& e) const override {
        return QStringLiteral("substr(%1,1,10)").arg(e);
    }
    QString dateTimeText(const QString& e) const override {
        return QStringLiteral("substr(%1,1,19)").arg(e);
    }
    QString dateTimeColumnText(const QString& c) const override { return dateTimeText(c); }
    QString yearOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%Y',%1) AS INTEGER)").arg(e);
    }
    // strftime returns padded text; the cast turns '03' into 3, so it compares with numbers.
    QString monthOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%m',%1) AS INTEGER)").arg(e);
    }
    QString dayOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%d',%1) AS INTEGER)").arg(e);
    }
    // Counts from a to b, negative when b is earlier. The inner date() drops the time of day:
    // '2024-02-28 23:00:00' to '2024-03-01 01:00:00' gives 2, not the fraction over 1 that would
    // be cut to 1.
    QString daysBetween(const QString& a, const QString& b) const override {
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)")
            .arg(a, b);
    }
    // The parentheses around the count are needed because || binds tighter than arithmetic: 1+2
    // must become '3 days'. A negative count goes back in time.
    QString addDays(const QString& e, const QString& n) const override {
        return QStringLiteral("date(%1, (%2) || ' days')").arg(e, n);
    }
    QString toText(const QString& e) const override {
        return QStringLiteral("CAST(%1 AS TEXT)").arg(e);
    }
    QString toNumber(const QString& e) const override {
        return QStringLiteral("CAST(%1 AS REAL)").arg(e);
    }
    QString toInteger(const QString& e) const override {
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(e);
    }
    QString substring(const QString& e, int start, int len) const override {
        return QStringLiteral("substr(%1,%2,%3)").arg(e).arg(start).arg(len);
    }
    QString length(const QString& e) const override { return QStringLiteral("length(%1)").arg(e); }
    QString likeNoCase(const QString& e, const QString& p) const override {
        // SQLite's LIKE ignores ASCII letter case already.
        return like(e, p);
    }
    // Binds the raw text once for all expressions, with no wildcards or escapes, whereas the
    // shared version binds one pattern per expression. An empty list goes to the shared version,
    // since the function call would have nothing to search.
    QString containsAny(const QStringList& exprs, const QString& text,
                        QVariantList& binds) const override {
        if (exprs.isEmpty())
            return Dialect::containsAny(exprs, text, binds);
        // Registered on every embedded connection (Connection).
        binds << text;
        return QStringLiteral("optical_contains(?,") + exprs.join(QLatin1Char(',')) +
               QLatin1Char(')');
    }
    // The fts5 table holds no text of its own, so taking out an entry means handing it the old
    // text again, which is what the 'delete' insert does. An update therefore removes the old text
    // first and then adds the new one.
    QStringList containsIndex(const QString& name, const QString& table,
                              const QString& column) const override {
        // The table keeps only the trigrams; the text stays in the table it indexes, under that
        // table's rowid (kept by VACUUM for a table with a key, as every account-set table has).
        // The triggers come before the fill, which reads the whole table again: a row written
        // in between is indexed once.
        const QString oldRow = QStringLiteral("insert into %1(%1,rowid,%2) values('delete',"
                                              "old.rowid,old.%2)")
                                   .arg(name, column);
        const QString newRow =
            QStringLiteral("insert into %1(rowid,%2) values(new.rowid,new.%2)").arg(name, column);
        const QString pieces = containsPieces(name);
        // The numbers 1..n of a text's characters (the embedded engine has no series function).
        const auto numbers = [](const QString& n) {
            // The number 1 comes out even when the length is 0 or null; the length test in the
            // queries around it then drops that row.
            return QStringLiteral("(with recursive N(I) as (select 1 union all select I+1 from N "
                                  "where I<%1) select I from N)")
                .arg(n);
        };
        // Adds the pieces of value the table lacks.
        const auto addPieces = [&](const QString& value) {
            // With a and b already held, the value 'Abc' adds c, ab and bc. The not exists test
            // keeps the pieces distinct, since the index on G is not a unique one.
            return QStringLiteral("insert into %1(G) select G from (select distinct "
                                  "lower(substr(%2,N.I,L.N)) as G from %3 N,(select 1 as N union "
                                  "all select 2) L where N.I+L.N-1<=length(%2)) A where not "
                                  "exists(select 1 from %1 P where P.G=A.G)")
                .arg(pieces, value, numbers(QStringLiteral("length(%1)").arg(value)));
        };
        // One row while the table of pieces is to be filled.
        const QString unfilled =
            QStringLiteral("(select 1 as O where not exists(select 1 from %1 where G='') and "
                           "(select count(*) from sqlite_master where type='trigger' and name "
                           "in ('%1_AI','%1_AU'))=2)")
                .arg(pieces);
        // Tables come first, then triggers, then fills, and repeated runs are harmless. "is not"
        // compares nulls as values, so a change to or from null fires the update triggers. The
        // rebuild runs only when the counts differ, such as 0 indexed rows against 500. Pieces
        // have no delete trigger, so those of vanished text stay: a piece found proves nothing,
        // but a missing one proves that no row holds it. Because of the union with '', an empty
        // table is marked as filled too.
        return {
            QStringLiteral("create virtual table if not exists %1 using fts5(%3, content='%2', "
                           "content_rowid='rowid', tokenize='trigram')")
                .arg(name, table, column),
            QStringLiteral("create trigger if not exists %1_AI after insert on %2 begin %3; end")
                .arg(name, table, newRow),
            QStringLiteral("create trigger if not exists %1_AD after delete on %2 begin %3; end")
                .arg(name, table, oldRow),
            QStringLiteral("create trigger if not exists %1_AU after update of %3 on %2 when "
                           "old.%3 is not new.%3 begin %4; %5; end")
                .arg(name, table, column, oldRow, newRow),
            // Filled from the table when it does not index every row (a set made before it).
            QStringLiteral("insert into %1(%1) select 'rebuild' where (select count(*) from "
                           "%1_docsize)<>(select count(*) from %2)")
                .arg(name, table),
            QStringLiteral("create table if not exists %1(G text not null)").arg(pieces),
            QStringLiteral("create index if not exists %1_G on %1(G)").arg(pieces),
            QStringLiteral("create trigger if not exists %1_AI after insert on %2 begin %3; end")
                .arg(pieces, table, addPieces(QStringLiteral("new.") + column)),
            QStringLiteral("create trigger if not exists %1_AU after update of %3 on %2 when "
                           "old.%3 is not new.%3 begin %4; end")
                .arg(pieces, table, column, addPieces(QStringLiteral("new.") + column)),
            // Filled once, with the empty piece, from the distinct values (the first loop of the
            // joins: nothing is read when it was filled); only while its triggers are there.
            QStringLiteral(
                "insert into %1(G) select G from (select distinct lower(substr(T.V,N.I,L.N)) as "
                "G from %4 O cross join (select distinct %3 as V from %2) T cross join %5 N cross "
                "join (select 1 as N union all select 2) L where N.I+L.N-1<=length(T.V) union "
                "select '' from %4 O) A where not exists(select 1 from %1 P where P.G=A.G)")
                .arg(pieces, table, column, unfilled,
                     numbers(
                         QStringLiteral("(select max(length(%1)) from %2)").arg(column, table)))};
    }
    QString containsFilter(const QString& name, const QString& table, const QString& key,
                           const QString& rowAlias) const override {
        // By key, so a page in key order reads the keys found in their order and stops when
        // it is full, instead of sorting every row found.
        const QString keyExpr = rowAlias.isEmpty() ? key : rowAlias + QLatin1Char('.') + key;
        // With key ID and alias A this starts "A.ID in (select ID from ...". The inner select uses
        // the bare key because the alias belongs to the outer statement. The one bound value is
        // the text from containsMatch.
        return QStringLiteral("%3 in (select %4 from %2 where rowid in (select rowid from %1 "
                              "where %1 match ?))")
            .arg(name, table, keyExpr, key);
    }
    // Turns the text into quoted fts5 phrases, which a space joins as "and". For 'ab%cdef' the run
    // ab is too short for a trigram and is dropped, leaving "cdef" in quotes. An empty result
    // means that no run was long enough, so the index cannot narrow the search.
    QString containsMatch(const QString& text) const override {
        // Trigrams match case-folded text: never fewer rows than the like beside them.
        QStringList phrases;
        QString run;
        const auto take = [&] {
            // Counted by code point: a character outside the basic plane takes two QChars but is
            // one character to the tokenizer. Quotes inside a run are doubled, as fts5 strings
            // require.
            if (run.toUcs4().size() >= 3)
                phrases << QLatin1Char('"') +
                               QString(run).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                               QLatin1Char('"');
            run.clear();
        };
        for (const QChar c : text) {
            // The LIKE wildcards and the escape character end a run; the parts on either side are
            // looked up separately.
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                take();
            else
                run += c;
        }
        // The last run has no separator after it to close it.
        take();
        return phrases.join(QLatin1Char(' '));
    }
    // Yields one row of two numbers, the matches and the approximate table size, from which a
    // caller can judge how selective the text is. The inner limit stops the count early: with
    // limit 1000 a common text reports 1000, however many rows match. The second number is null
    // for an empty table.
    QString containsCandidates(const QString& name, const QString& table,
                               int limit) const override {
        // The largest rowid stands for the row count: read from the end of the table's b-tree.
        return QStringLiteral("select (select count(*) from (select rowid from %1 where %1 match "
                              "? limit %3) T),(select max(rowid) from %2)")
            .arg(name, table)
            .arg(limit);
    }
    QString forUpdate() const override { return QString(); }
    // SQLite has no row locks. Setting the key to itself changes no data but makes the transaction
    // take the database's write lock.
    QString lockRow(const QString& table, const QString& keyField) const override {
        return QStringLiteral("update %1 set %2=%2 where %2=?").arg(table, keyField);
    }
    QString identityColumnType() const override { return QStringLiteral("integer"); }
    // Nineteen is the length of 'yyyy-MM-dd hh:mm:ss', the form dateTimeLiteral writes.
    QString dateTimeType() const override { return QStringLiteral("varchar(19)"); }
    QString textType() const override { return QStringLiteral("text"); }
    QString blobType() const override { return QStringLiteral("blob"); }
    // The bytes 01 FF become X'01ff'; hex needs no quoting whatever the bytes are.
    QString blobLiteral(const QByteArray& bytes) const override {
        return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
    }
    // The outer parentheses are required: SQLite accepts a function call as a column default only
    // inside them.
    QString currentDateTimeDefault() const override {
        return QStringLiteral("(datetime('now','localtime'))");
    }
    QString createDatabase(const QString&) const override { return QString(); }
    QString dropDatabase(const QString&) const override { return QString(); }
    QString engineName() const override { return QStringLiteral("sqlite"); }
    // SQLite's ADD COLUMN refuses a default in parentheses, such as currentDateTimeDefault, on a
    // table that has rows.
    bool addColumnTakesExpressionDefault() const override { return false; }
    QString alterColumnType(const QString&, const QString&, const QString&) const override {
        return QString();
    }
    QString setNotNull(const QString&, const QString&) const override { return QString(); }
    QStringList replacePrimaryKey(const QString&, const QString&,
                                  const QStringList&) const override {
        return {};
    }

protected:
    QString nativeNow() const override { return QStringLiteral("datetime('now','localtime')"); }
    QString nativeToday() const override { return QStringLiteral("date('now','localtime')"); }
};

// Dates are native types here, so literals carry their type and text has to be asked for by
// to_char or a cast.
class PostgresDialect final : public Dialect {
public:
    int dbType() const override { return Server; }
    // PostgreSQL does not merge a subselect with an OFFSET into the query around it. The leading
    // space lets the text be appended directly.
    QString fence() const override { return QStringLiteral(" offset 0"); }
    QString qtDriver() const override { return QStringLiteral("QPSQL"); }
    QString dateLiteral(const QDate& d) const override {
        return QStringLiteral("DATE ") + sqlQuote(d.toString(QLatin1String(kDateFormat)));
    }
    QString dateTimeLiteral(const QDateTime& dt) const override {
        return QStringLiteral("TIMESTAMP ") + sqlQuote(dt.toString(QLatin1String(kDateTimeFormat)));
    }
    // The pattern yields the same text as kDateFormat, so code reading the result need not know
    // the engine.
    QString dateText(const QString& e) const override {
        return QStringLiteral("to_char(%1,'YYYY-MM-DD')").arg(e);
    }
    QString dateTimeText(const QString& e) const override {
        return QStringLiteral("to_char(%1,'YYYY-MM-DD HH24:MI:SS')").arg(e);
    }
    // The server's own output has this form only under the DateStyle that sessionSettings sets.
    // Columns of dateTimeType hold no fractions of a second, so nothing follows the seconds.
    QString dateTimeColumnText(const QString& c) const override {
        return QStringLiteral("cast(%1 as varchar)").arg(c);
    }
    QString yearOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(e);
    }
    QString monthOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(e);
    }
    QString dayOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(e);
    }
    // Subtracting two dates gives a whole number in PostgreSQL, while timestamps would give an
    // interval; hence both casts. 2024-02-28 to 2024-03-01 gives 2, as in the SQLite form.
    QString daysBetween(const QString& a, const QString& b) const override {
        return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(a, b);
    }
    // Adding an integer to a date moves it by days; the result is a date without a time of day.
    QString addDays(const QString& e, const QString& n) const override {
        return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(e, n);
    }
    QString toText(const QString& e) const override {
        return QStringLiteral("CAST(%1 AS VARCHAR)").arg(e);
    }
    QString toNumber(const QString& e) const override {
        return QStringLiteral("CAST(%1 AS NUMERIC)").arg(e);
    }
    QString toInteger(const QString& e) const override {
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(e);
    }
    QString substring(const QString& e, int start, int len) const override {
        return QStringLiteral("substr(%1,%2,%3)").arg(e).arg(start).arg(len);
    }
    QString length(const QString& e) const override { return QStringLiteral("length(%1)").arg(e); }
    // Plain LIKE heeds letter case on this server. The escape character is the one like uses, so
    // patterns from likeValue fit both.
    QString likeNoCase(const QString& e, const QString& p) const override {
        return QStringLiteral("%1 ilike %2 escape '\\'").arg(e, p);
    }
    QStringList containsIndex(const QString& name, const QString& table,
                              const QString& column) const override {
        // One statement that never fails: the block's own exception handler undoes a missing
        // extension or a refused CREATE EXTENSION without aborting the caller's transaction.
        // The table of pieces in one block too: made, kept by its trigger and filled, or none
        // of it.
        const QString pieces = containsPieces(name);
        // The cast lets the text functions work on a column that is not of a text type.
        const QString value = QStringLiteral("CAST(NEW.%1 AS text)").arg(column);
        // The differing dollar tags let the function body sit inside the DO block. Names are
        // lower-cased for the catalog lookups because unquoted identifiers are stored that way.
        // The trigger is made before the fill, and it may return NULL because the result of an
        // AFTER row trigger is ignored. As on SQLite, old pieces are never removed, and the '' row
        // marks a finished fill even when the table is empty.
        return {QStringLiteral("DO $$ BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm; "
                               "CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (%3 gin_trgm_ops); "
                               "EXCEPTION WHEN OTHERS THEN NULL; END $$")
                    .arg(name, table, column),
                QStringLiteral(
                    "DO $pieces$ BEGIN CREATE TABLE IF NOT EXISTS %1 (G text NOT NULL); "
                    "CREATE INDEX IF NOT EXISTS %1_G ON %1 (G); "
                    "CREATE OR REPLACE FUNCTION %1_ADD() RETURNS trigger LANGUAGE plpgsql AS $add$ "
                    "BEGIN IF TG_OP = 'UPDATE' AND NEW.%3 IS NOT DISTINCT FROM OLD.%3 THEN RETURN "
                    "NULL; END IF; INSERT INTO %1 (G) SELECT A.G FROM (%4) A WHERE NOT EXISTS "
                    "(SELECT 1 FROM %1 P WHERE P.G = A.G); RETURN NULL; END $add$; "
                    "IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = lower('%1_AIU') AND "
                    "tgrelid = CAST(lower('%2') AS regclass)) THEN CREATE TRIGGER %1_AIU AFTER "
                    "INSERT OR UPDATE OF %3 ON %2 FOR EACH ROW EXECUTE FUNCTION %1_ADD(); END IF; "
                    "IF NOT EXISTS (SELECT 1 FROM %1 WHERE G = '') THEN INSERT INTO %1 (G) SELECT "
                    "A.G FROM (%5 UNION SELECT '') A WHERE NOT EXISTS (SELECT 1 FROM %1 P WHERE "
                    "P.G = A.G); END IF; EXCEPTION WHEN OTHERS THEN NULL; END $pieces$")
                    .arg(pieces, table, column, piecesOfValue(value, QString()),
                         piecesOfValue(QStringLiteral("T.V"),
                                       QStringLiteral("(SELECT DISTINCT CAST(%1 AS text) AS V "
                                                      "FROM %2) T, ")
                                           .arg(column, table)))};
    }
    QString orderedRows(const QString& select) const override {
        // The offset keeps the planner from merging the rows into the statement around them;
        // it then reads them lazily in their order, or sorts the few an index finds.
        return QLatin1Char('(') + select + QStringLiteral(" offset 0)");
    }
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    // Returns the key as a row, unlike the SQLite update, and holds the lock until the transaction
    // ends. Without a matching row nothing is locked.
    QString lockRow(const QString& table, const QString& keyField) const override {
        return QStringLiteral("select %2 from %1 where %2=? FOR UPDATE").arg(table, keyField);
    }
    // Has to be run before the first query of a transaction; PostgreSQL refuses it later. From
    // then on all reads of the transaction see one snapshot.
    QString consistentRead() const override {
        return QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    }
    // BY DEFAULT lets an insert supply its own number, as a copy of existing rows needs. Such an
    // insert does not advance the sequence.
    QString identityColumnType() const override {
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    }
    QString dateTimeType() const override { return QStringLiteral("timestamp(0)"); }
    QString textType() const override { return QStringLiteral("text"); }
    QString blobType() const override { return QStringLiteral("bytea"); }
    QString blobLiteral(const QByteArray& bytes) const override {
        return QStringLiteral("decode('") + QString::fromLatin1(bytes.toHex()) +
               QStringLiteral("','hex')");
    }
    QString currentDateTimeDefault() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    // template0 allows an encoding other than that of the default template. PostgreSQL refuses
    // this statement inside a transaction block.
    QString createDatabase(const QString& name) const override {
        return QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
            .arg(sqlQuoteIdentifier(name));
    }
    // A missing database is no error, but one with open connections is.
    QString dropDatabase(const QString& name) const override {
        return QStringLiteral("DROP DATABASE IF EXISTS %1").arg(sqlQuoteIdentifier(name));
    }
    QString renameDatabase(const QString& from, const QString& to) const override {
        return QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
            .arg(sqlQuoteIdentifier(from), sqlQuoteIdentifier(to));
    }
    // The name is compared exactly as stored, letter case included, which agrees with the quoted
    // name in createDatabase.
    QString databaseExists() const override {
        return QStringLiteral("select 1 from pg_database where datname=?");
    }
    // The role comes first because the grants name it. Grants on all tables reach only those that
    // exist, so the default privileges cover later ones, and only those made by the user who runs
    // these statements. Schema public means that of the connected database, so the connection must
    // be to the database named here. The password goes in as given and must already be a quoted
    // SQL literal.
    QStringList createLogin(const QString& role, const QString& passwordLiteral,
                            const QString& database) const override {
        // The login works on the account set as its owner would: the database, its schema and
        // every table and sequence there now or created later by the administrator.
        const QString r = sqlQuoteIdentifier(role);
        const QString db = sqlQuoteIdentifier(database);
        return {
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(r, passwordLiteral),
            QStringLiteral("GRANT CONNECT, TEMPORARY, CREATE ON DATABASE %1 TO %2").arg(db, r),
            QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO %1").arg(r),
            QStringLiteral("GRANT ALL PRIVILEGES ON ALL TABLES IN SCHEMA public TO %1").arg(r),
            QStringLiteral("GRANT ALL PRIVILEGES ON ALL SEQUENCES IN SCHEMA public TO %1").arg(r),
            QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON TABLES TO %1")
                .arg(r),
            QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON SEQUENCES TO %1")
                .arg(r)};
    }
    // Like createLogin, takes the password as a finished SQL literal, while the role name is
    // quoted here.
    QStringList changeLoginPassword(const QString& role,
                                    const QString& passwordLiteral) const override {
        return {QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                    .arg(sqlQuoteIdentifier(role), passwordLiteral)};
    }
    // System columns have numbers below 1, and dropped columns keep their entry in the catalog, so
    // both are filtered out. The bound table name follows identifier rules: without quotes it is
    // folded to lower case, and an unknown table raises an error.
    QString columnTypes() const override {
        return QStringLiteral(
            "select attname, format_type(atttypid, atttypmod) from pg_attribute "
            "where attrelid = CAST(? AS regclass) and attnum > 0 and not attisdropped");
    }
    QStringList sessionSettings() const override {
        // Date-times read as the server's own text (dateTimeColumnText) come in ISO form
        // whatever the server's configured style.
        return {QStringLiteral("SET standard_conforming_strings TO on"),
                QStringLiteral("SET DateStyle TO 'ISO, YMD'")};
    }
    // The answer has to be "on" for the one-backslash escape literal in like and likeNoCase;
    // otherwise the backslash would swallow the closing quote.
    QString literalsAreStandard() const override {
        return QStringLiteral("show standard_conforming_strings");
    }
    QString engineName() const override { return QStringLiteral("postgres"); }
    // There is no USING clause, so the statement fails when the server has no assignment cast from
    // the old type to the new.
    QString alterColumnType(const QString& table, const QString& column,
                            const QString& type) const override {
        return QStringLiteral("alter table %1 alter column %2 type %3").arg(table, column, type);
    }
    // Fails while a row still holds null in the column, so such rows have to be filled first.
    QString setNotNull(const QString& table, const QString& column) const override {
        return QStringLiteral("alter table %1 alter column %2 set not null").arg(table, column);
    }
    // The old key goes first because a table can have only one primary key. A constraint that is
    // not there is skipped, but a key under another name would make the second statement fail.
    QStringList replacePrimaryKey(const QString& table, const QString& constraint,
                                  const QStringList& columns) const override {
        return {
            QStringLiteral("alter table %1 drop constraint if exists %2").arg(table, constraint),
            QStringLiteral("alter table %1 add constraint %2 primary key(%3)")
                .arg(table, constraint, columns.join(QLatin1Char(',')))};
    }

protected:
    // This is the start time of the transaction, so repeated calls within one transaction agree.
    QString nativeNow() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    QString nativeToday() const override { return QStringLiteral("CURRENT_DATE"); }
};

} // namespace

// A value other than Server yields the SQLite dialect, unknown numbers included.
std::unique_ptr<Dialect> Dialect::create(int dbType) {
    if (dbType == Server)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

// A valid fixed clock puts a literal in place of the engine's own time; today follows the same
// clock, so the two cannot disagree on the date.
QString Dialect::now() const {
    return fixedClock_.isValid() ? dateTimeLiteral(fixedClock_) : nativeNow();
}

QString Dialect::today() const {
    return fixedClock_.isValid() ? dateLiteral(fixedClock_.date()) : nativeToday();
}

// A condition that comes out as null takes the b branch.
QString Dialect::iif(const QString& condition, const QString& a, const QString& b) const {
    return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(condition, a, b);
}

QString Dialect::isNull(const QString& expr, const QString& fallback) const {
    return QStringLiteral("COALESCE(%1,%2)").arg(expr, fallback);
}

// A null part makes the whole result null on both engines, so parts that can be null need isNull
// around them first. The parentheses keep the result whole inside a larger expression.
QString Dialect::concat(const QStringList& parts) const {
    return QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

// Makes a value to bind, not an SQL literal. '50%' becomes '50\%%' for Prefix, '%50\%' for Suffix
// and '%50\%%' for Contains.
QString Dialect::likeValue(const QString& text, Match match) {
    QString out;
    out.reserve(text.size() + 4);
    if (match != Match::Prefix)
        out += QLatin1Char('%');
    for (QChar c : text) {
        // The backslash is escaped too; otherwise one typed by a user would change the meaning of
        // the character after it.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    if (match != Match::Suffix)
        out += QLatin1Char('%');
    return out;
}

QString Dialect::containsPieces(const QString& name) {
    return name + QStringLiteral("_PIECES");
}

// The query answers 1 only when the table is filled and at least one piece is absent, so the text
// can be nowhere in the column. With ab held and bc not, 'abc' gives 1. A 0 means only that the
// text may occur. The caller binds one value per piece.
QString Dialect::piecesMissing(const QString& name, int pieces) {
    const QString table = containsPieces(name);
    QStringList held;
    // lower runs in the engine, so the bound piece is folded by the same rules as the stored ones.
    for (int i = 0; i < pieces; ++i)
        held << QStringLiteral("exists(select 1 from %1 where G=lower(?))").arg(table);
    // Zero pieces become "not (1=1)", hence 0: nothing is ruled out.
    return QStringLiteral("select case when exists(select 1 from %1 where G='') and not (%2) then "
                          "1 else 0 end")
        .arg(table, held.isEmpty() ? QStringLiteral("1=1") : held.join(QStringLiteral(" and ")));
}

// 'abcab' gives ab, bc and ca, the second ab being skipped; a single character gives itself and an
// empty text gives nothing. Stopping at the limit merely makes the test in piecesMissing less
// sharp, never wrong.
QStringList Dialect::piecesOf(const QString& text, int limit) {
    // By code point, as the engines count characters.
    const QList<uint> chars = text.toUcs4();
    if (chars.size() == 1)
        return {text};
    QStringList out;
    for (qsizetype i = 0; i + 1 < chars.size() && out.size() < limit; ++i) {
        // Both types are 32 bits wide, so two neighbouring code points are read in place; the loop
        // condition ensures that the second exists.
        const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 2);
        if (!out.contains(piece))
            out << piece;
    }
    return out;
}

QString Dialect::like(const QString& expr, const QString& pattern) {
    // A backslash in a literal is itself on both engines (the server's strings are standard).
    return QStringLiteral("%1 like %2 escape '\\'").arg(expr, pattern);
}

// Appends the same pattern once per expression, in the order of the terms, so the terms must keep
// that order in the final statement. The result has no parentheses: beside an "and" the caller has
// to add them, as containsAny does.
QString Dialect::likeAny(const QStringList& exprs, const QString& text, QVariantList& binds) {
    QStringList terms;
    for (const QString& e : exprs) {
        terms << like(e);
        binds << likeValue(text, Match::Contains);
    }
    return terms.join(QStringLiteral(" or "));
}

QString Dialect::containsAny(const QStringList& exprs, const QString& text,
                             QVariantList& binds) const {
    // An empty list would leave "()", which is not valid SQL; with nothing to search, no row
    // matches.
    if (exprs.isEmpty())
        return QStringLiteral("1=0");
    return QLatin1Char('(') + likeAny(exprs, text, binds) + QLatin1Char(')');
}

// Page 3 of 20 rows is n 20 and offset 40, giving "LIMIT 20 OFFSET 40". An offset of zero or less
// is left out. The select needs its own order by, or pages may overlap.
QString Dialect::limit(const QString& selectSql, int n, int offset) const {
    QString sql = selectSql + QStringLiteral(" LIMIT %1").arg(n);
    if (offset > 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    return sql;
}
