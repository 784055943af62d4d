#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Every difference of SQL between the embedded engine (DBType 0, SQLite) and the server engine
// (DBType 1, PostgreSQL). No caller tests DBType to build SQL; it asks the dialect.
class Dialect {
public:
    enum Kind { Embedded = 0, Server = 1 };

    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> create(int dbType);

    virtual int dbType() const = 0;
    virtual QString qtDriver() const = 0;

    // Current date-time of the database, with seconds precision. A test may pin the clock.
    QString now() const;
    // Current date (no time part).
    QString today() const;
    void setFixedClock(const QDateTime& when) { fixedClock_ = when; }
    void clearFixedClock() { fixedClock_ = QDateTime(); }
    bool hasFixedClock() const { return fixedClock_.isValid(); }

    // Literals in the shared formats "yyyy-mm-dd" and "yyyy-mm-dd hh:nn:ss".
    virtual QString dateLiteral(const QDate& d) const = 0;
    virtual QString dateTimeLiteral(const QDateTime& dt) const = 0;
    // A date or date-time expression as text "yyyy-mm-dd" (dateText) or "yyyy-mm-dd hh:nn:ss".
    virtual QString dateText(const QString& expr) const = 0;
    virtual QString dateTimeText(const QString& expr) const = 0;
    // A column of dateTimeType() as that same text, read the cheapest way: the server writes its
    // own output form, the shared one on the driver's date style, where a formatting call per row
    // costs more than the rest of a wide read.
    virtual QString dateTimeColumnText(const QString& column) const = 0;
    virtual QString yearOf(const QString& expr) const = 0;
    virtual QString monthOf(const QString& expr) const = 0;
    virtual QString dayOf(const QString& expr) const = 0;
    // Whole days from a to b (b - a), both date or date-time expressions.
    virtual QString daysBetween(const QString& a, const QString& b) const = 0;
    // expr + n days (n an integer expression), as a date.
    virtual QString addDays(const QString& expr, const QString& n) const = 0;

    // CASE form; both engines take it, kept here so callers never spell it twice.
    QString iif(const QString& condition, const QString& a, const QString& b) const;
    QString isNull(const QString& expr, const QString& fallback) const;
    QString concat(const QStringList& parts) const;
    virtual QString toText(const QString& expr) const = 0;
    virtual QString toNumber(const QString& expr) const = 0;
    virtual QString toInteger(const QString& expr) const = 0;
    virtual QString substring(const QString& expr, int start, int length) const = 0;
    virtual QString length(const QString& expr) const = 0;
    // Searches by text. A value to be found (typed, or a code) becomes a pattern by likeValue,
    // which escapes its own %, _ and \ with \; like() and likeNoCase() write the one escape
    // clause both engines take, so "50%" and "a\b" find just what they say. pattern is the
    // placeholder "?" (the value bound) or a literal of the value made by sqlQuote.
    enum class Match { Prefix, Contains, Suffix };
    static QString likeValue(const QString& text, Match match);
    // "expr like pattern escape '\'": letter case as each engine compares it.
    static QString like(const QString& expr, const QString& pattern = QStringLiteral("?"));
    // The same ignoring letter case.
    virtual QString likeNoCase(const QString& expr,
                               const QString& pattern = QStringLiteral("?")) const = 0;
    // "e1 like ? escape '\' or e2 like ? …", binding text's contains pattern for each.
    static QString likeAny(const QStringList& exprs, const QString& text, QVariantList& binds);
    // Whether any of exprs contains text, letter case as like() compares it: SQL with a "?"
    // for each value it adds to binds; likeAny in brackets, but the embedded engine calls one
    // function of the connection's own for all of them, which reads each row once.
    virtual QString containsAny(const QStringList& exprs, const QString& text,
                                QVariantList& binds) const;
    // The statements that make an index named name serving "column like '%text%'" on table and
    // fill it with the rows already there; each is safe to run again. On the server a trigram
    // index, made together with its extension and skipped without an error where the server
    // lacks it (the search then reads the table, as without the index); on the embedded engine
    // a full-text table of the column's trigrams named name, kept in step with table by
    // triggers. Beside it on both engines the table containsPieces(name) of every piece of one
    // or two characters (lower-cased) that a value of the column has held, added by triggers,
    // with the empty piece once it was filled from the rows already there. It only grows: a
    // piece no row holds any more costs a read of the table, never a row missed. It has no
    // unique key, so two writers adding the same piece at once both add it and neither waits
    // or fails. Names are plain identifiers (checked by the caller).
    virtual QStringList containsIndex(const QString& name, const QString& table,
                                      const QString& column) const {
        Q_UNUSED(name);
        Q_UNUSED(table);
        Q_UNUSED(column);
        return {};
    }
    // Where a "like '%text%'" on an indexed column does not use the index by itself: a condition
    // on the rows of table (rowAlias: its alias, "" none; key: its unique key) with one bound
    // value, the value of containsMatch, that keeps the rows the index may find the text in (a
    // superset of the like, which stays beside it), read in key order. Empty where the like
    // itself uses the index.
    virtual QString containsFilter(const QString& name, const QString& table, const QString& key,
                                   const QString& rowAlias) const {
        Q_UNUSED(name);
        Q_UNUSED(table);
        Q_UNUSED(key);
        Q_UNUSED(rowAlias);
        return QString();
    }
    // The bound value of containsFilter for the text of a like pattern: its runs of three
    // characters or more between the wildcards and the escape character, all of which a row
    // must contain; empty when there is no such run (the index then narrows nothing).
    virtual QString containsMatch(const QString& text) const {
        Q_UNUSED(text);
        return QString();
    }
    // A query with the bound value of containsFilter giving how many rows the index keeps, read
    // no further than limit, and about how many rows table has, so a caller sees whether
    // narrowing by it pays.
    virtual QString containsCandidates(const QString& name, const QString& table, int limit) const {
        Q_UNUSED(name);
        Q_UNUSED(table);
        Q_UNUSED(limit);
        return QString();
    }
    // The table of pieces of the index named name (containsIndex).
    static QString containsPieces(const QString& name);
    // The pieces of text a row must hold to contain it: the text itself when it has one
    // character, else its distinct pairs of neighbouring characters, at most limit of them.
    static QStringList piecesOf(const QString& text, int limit = 8);
    // A query with one bound value per piece (piecesOf, pieces of them) giving 1 when the table
    // of pieces of the index named name was filled and lacks one of them, so that no row holds
    // the text; else 0. The same on both engines.
    static QString piecesMissing(const QString& name, int pieces);
    // The rows of select (which orders them) as a table of a from clause that the engine reads in
    // that order and only as far as the statement around it needs, so a join around it stops
    // looking up rows once its limit is met; empty where an engine would read all of them first
    // (the caller then joins the tables themselves).
    virtual QString orderedRows(const QString& select) const {
        Q_UNUSED(select);
        return QString();
    }

    // Rows a statement writes when many rows are written at once: the server takes them in few
    // round trips; the embedded engine, which has none, runs one prepared statement per row
    // faster than it parses and binds a long one.
    virtual int rowsPerWrite() const { return 500; }

    // Ends a subquery in FROM that the planner is to run as written, not merge into the
    // query around it (the server's " offset 0"); empty where the engine has no such fence.
    virtual QString fence() const { return QString(); }
    // "select ... limit n" for a top-n query; offset 0 means none.
    QString limit(const QString& selectSql, int n, int offset = 0) const;
    // Appended to a select that reads rows the caller will update in its transaction.
    virtual QString forUpdate() const = 0;
    // A statement with one bound value (the key) that locks that row of table for the rest of
    // the caller's transaction: a select ... FOR UPDATE on the server; on the embedded engine a
    // write that takes the database's write lock before anything is read.
    virtual QString lockRow(const QString& table, const QString& keyField) const = 0;
    // Run first in a transaction whose reads must all see the database at one moment (a bill's
    // header, lines and settlement lines); empty where every transaction already reads so.
    virtual QString consistentRead() const { return QString(); }

    // Column types of the data dictionary.
    virtual QString identityColumnType() const = 0;
    virtual QString dateTimeType() const = 0;
    virtual QString textType() const = 0;
    virtual QString blobType() const = 0;
    // A literal of the bytes for a blob column (seed rows of the upgrade script).
    virtual QString blobLiteral(const QByteArray& bytes) const = 0;
    virtual QString intType() const { return QStringLiteral("integer"); }
    // Column default that stamps the server's current date-time (never the pinned test clock).
    virtual QString currentDateTimeDefault() const = 0;

    // Database administration. name must be a plain identifier (checked by the caller); it is
    // written quoted, so the database keeps its letter case as the connection asks for it.
    virtual QString createDatabase(const QString& name) const = 0;
    virtual QString dropDatabase(const QString& name) const = 0;
    // Empty for the embedded engine, whose databases are files.
    virtual QString renameDatabase(const QString& from, const QString& to) const {
        Q_UNUSED(from);
        Q_UNUSED(to);
        return QString();
    }
    // A query with one bound value (the database name, letter case as given) that returns a row
    // when that database exists; empty for the embedded engine.
    virtual QString databaseExists() const { return QString(); }
    // Reclaims space: VACUUM on both engines.
    virtual QString compact() const { return QStringLiteral("VACUUM"); }

    // Server logins (none on the embedded engine: the lists are empty). role must be a plain
    // identifier (checked by the caller); it is written double-quoted so its letter case stays.
    // passwordLiteral is a literal made by sqlQuote: these statements take no bound values.
    virtual QStringList createLogin(const QString& role, const QString& passwordLiteral,
                                    const QString& database) const {
        Q_UNUSED(role);
        Q_UNUSED(passwordLiteral);
        Q_UNUSED(database);
        return {};
    }
    virtual QStringList changeLoginPassword(const QString& role,
                                            const QString& passwordLiteral) const {
        Q_UNUSED(role);
        Q_UNUSED(passwordLiteral);
        return {};
    }
    // A query with one bound value (a table name in lower case) listing its columns' names and
    // SQL types, for statements whose values carry no type of their own (a VALUES list); empty
    // where values need no type.
    virtual QString columnTypes() const { return QString(); }
    // Settings every connection makes when it opens; the connection fails when one is refused.
    // On the server string literals take backslashes as they stand whatever the database's
    // default, which the quoting routine relies on.
    virtual QStringList sessionSettings() const { return {}; }
    // A query (no bound values) answering "on" when string literals take backslashes as they
    // are, which the quoting routine relies on; empty where that always holds.
    virtual QString literalsAreStandard() const { return QString(); }

    // Schema changes of the database upgrade. The engine's name picks its upgrade script
    // ("sqlite", "postgres").
    virtual QString engineName() const = 0;
    // False where ALTER TABLE ... ADD takes constant defaults only (the current date-time is not).
    virtual bool addColumnTakesExpressionDefault() const { return true; }
    // Changing a column's type, making it not null and replacing a table's primary key in place;
    // empty where the engine cannot (the embedded engine does not enforce varchar widths).
    virtual QString alterColumnType(const QString& table, const QString& column,
                                    const QString& type) const = 0;
    virtual QString setNotNull(const QString& table, const QString& column) const = 0;
    virtual QStringList replacePrimaryKey(const QString& table, const QString& constraint,
                                          const QStringList& columns) const = 0;

protected:
    virtual QString nativeNow() const = 0;
    virtual QString nativeToday() const = 0;

private:
    QDateTime fixedClock_;
};
