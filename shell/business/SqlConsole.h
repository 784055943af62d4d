#pragma once

#include <QString>

class Connection;

// The mini analyser's console: runs one statement or evaluates one expression and says what to
// add to the output box or which message to show.
class SqlConsole {
public:
    enum Kind { Empty, Query, Modify, Expression };
    struct Result {
        QString message; // shown in a message box when not empty
        QString output;  // the new contents of the output box (unchanged when message is set)
    };

    explicit SqlConsole(Connection& conn) : conn_(conn) {}

    // Trimmed and in lower case: "select" begins a query; update, delete, insert, alter or drop a
    // modifying statement; anything else is an expression.
    static Kind classify(const QString& input);
    // Runs the input for the login; output is the output box as it stands.
    Result run(const QString& input, const QString& loginName, const QString& output);

    static QString notAdministratorMessage();
    static QString errorMessage();

private:
    Connection& conn_;
};
