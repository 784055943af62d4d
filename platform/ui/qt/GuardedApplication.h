#pragma once

#include <QApplication>

// The application object of both programs. Everything the event loop runs (handlers, queued
// lambdas, timers, model edits) passes through notify(): an error that escapes it is shown
// through Prompt, written to the log, and the program goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows and logs the exception being handled; call it only inside a catch block. where
    // names the step for the log ("start-up", an object's name...).
    static void reportCurrentError(const QString& where);
};
