#pragma once

#include "platform/db/Connection.h"
#include "shell/accountsets/DataDictionary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dialect;

// Brings an account set (and, while it is open, the registry's dictionary) to the schema of this
// program version: the engine's upgrade script, the built-in migrations of older versions, the
// version stamp GG_XTBL.SoftVersion and the navigator pages. No window; the upgrade window shows
// what run() reports.
//
// The script is one statement per line. "[ZT]" sends the lines that follow to the registry,
// "[DB]" (the start) to the account set; empty lines and "--" comment lines are skipped. Every
// statement is safe to repeat; "alter table T add C ..." is skipped while T already has C, so a
// current database runs the script without a single failure and every failure is a real one.
class DatabaseUpgrade {
public:
    // What failed: the statement (or step) and the database's error text.
    struct Failure {
        QString target; // "DB", "ZT" or the built-in step
        int line = 0;   // script line (1-based), 0 for a built-in step
        QString statement;
        QString error;
    };

    // db: the account set (normally FormDM->MainConnection); registry: the registry, used only
    // while it is open (after a login it is closed and the "[ZT]" lines are skipped).
    DatabaseUpgrade(Connection& db, Connection* registry);

    // The script shipped for the account set's engine: resources/upgrade/<engine>.sql.
    static QString scriptPath(const Dialect& dialect);
    // Its text. Throws DbError when it cannot be read.
    static QString loadScript(const Dialect& dialect);

    // The account set's version; "Ver01.0101" when it cannot be read.
    static QString readVersion(Connection& db);
    // The program folder the print-format folders and the navigator pages are written under
    // (ProgramFolder::path() by default, ending in "/").
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    // Told the position of long steps ("12/340"), for the window's caption.
    void setProgress(std::function<void(const QString&)> progress) {
        progress_ = std::move(progress);
    }

    // The whole upgrade with the given script text. True when nothing failed; failures() lists
    // every statement and step that did. A step that cannot go on (its query fails) ends the
    // upgrade; what ran before stays.
    bool run(const QString& script);
    const QList<Failure>& failures() const { return failures_; }
    // The failures as text for a message, one per line: the first most of them (0: all) and the
    // number of the others.
    QString failureText(int most = 0) const;
    // The lines of the script that ran on each target (skipped and comment lines not counted).
    int statementsRun() const { return statementsRun_; }

    // One statement on the account set: false instead of an error (the error is recorded).
    bool ExecIgnoringErrors(const QString& sql);
    // One statement on the account set; the error propagates (DbError).
    void ExecStatement(const QString& sql);

    // Parts of the upgrade, in their order (public for the tests).
    void runScript(const QString& script);
    void migrateLegacyPrescriptions();
    void normaliseSettings();
    void movePrintFormatFolders();
    void migrateWarehousesToDepartments();
    void keyPicturesByNumber();
    void stampVersion();
    void writeNavigatorPages();

    // "+1.50", "-2.25", "0.00": the sign of a positive value, two decimals.
    static QString signedText(double value);
    // Versions compare as text ("Ver15.1231" < "Ver16.0127").
    static bool versionBelow(const QString& version, const QString& than);

    // ---- the script's generated part ----------------------------------------------------------
    // The statements that bring a database to the dictionary: create every table that is
    // missing, add every missing column, add the dictionary rows to the registry ("[ZT]") and to
    // the account set's copy ("[DB]"), then the seed rows of the fixed tables that are missing.
    static QStringList generatedStatements(const DataDictionary& dictionary, const Dialect& dialect,
                                           const QString& seedFolder);
    // The seed tables whose missing rows the script adds.
    static const QStringList& seedTables();
    // Replaces the part between the "-- BEGIN generated" and "-- END generated" lines of a script
    // (or appends it) with the given statements.
    static QString withGeneratedPart(const QString& script, const QStringList& statements);
    // The statement if it is "alter table T add [column] C ..." (T and C returned), else false.
    static bool parseAddColumn(const QString& sql, QString* table, QString* column);

private:
    void fail(const QString& target, int line, const QString& statement, const QString& error);
    bool hasColumn(const QString& table, const QString& column);
    bool runGroup(const QString& step, const QStringList& statements);

    Connection& db_;
    Connection* registry_;
    QString programFolder_;
    std::function<void(const QString&)> progress_;
    QList<Failure> failures_;
    int statementsRun_ = 0;
};
