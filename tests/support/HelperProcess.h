#pragma once

// What a test and the separate program it drives (a till, a workstation) share: the key=value
// arguments naming the account set and the program folder, the start of the program with its
// output in files, and the program's login. Header only, so the programs need no test library.

#include "platform/core/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <vector>

extern char** environ;

namespace helper_process {

// ---- the test's side ----

// The arguments that name the account set of params and the program folder.
inline QList<QByteArray> connectionArguments(const ConnectionParams& p, const QString& folder) {
    return {"folder=" + folder.toUtf8(),
            "engine=" + QByteArray::number(p.dbType),
            "file=" + p.fileName.toUtf8(),
            "host=" + p.host.toUtf8(),
            "port=" + QByteArray::number(p.port),
            "db=" + p.database.toUtf8(),
            "user=" + p.user.toUtf8(),
            "password=" + p.password.toUtf8()};
}

// Starts program with args, its standard output and error written to the files out and err.
// Returns its process id, 0 when it could not start.
inline pid_t start(const char* program, QList<QByteArray> args, const QString& out,
                   const QString& err) {
    args.prepend(program);
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.toLocal8Bit().constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.toLocal8Bit().constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : 0;
}

inline QString fileText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ---- the program's side ----

// Ends the program with code 2 and the reason on its standard error: how it refuses.
[[noreturn]] inline void refuse(const QString& why) {
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(2);
}

// Refuses with the step's name when refusal is not empty.
inline void require(const QString& refusal, const char* step) {
    if (!refusal.isEmpty())
        refuse(QString::fromLatin1(step) + QStringLiteral(": ") + refusal);
}

inline QHash<QString, QString> arguments(const QStringList& args) {
    QHash<QString, QString> out;
    for (const QString& a : args.mid(1)) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        out.insert(a.left(eq), a.mid(eq + 1));
    }
    return out;
}

// The data module on the account set the arguments name, logged in as the administrator
// (operator 000, as the test's own login), with the account set's options read. Throws DbError.
inline Connection& loginAsAdministrator(const QHash<QString, QString>& arg) {
    ConnectionParams params;
    params.dbType = arg.value(QStringLiteral("engine")).toInt();
    params.fileName = arg.value(QStringLiteral("file"));
    params.host = arg.value(QStringLiteral("host"));
    params.port = arg.value(QStringLiteral("port")).toInt();
    params.database = arg.value(QStringLiteral("db"));
    params.user = arg.value(QStringLiteral("user"));
    params.password = arg.value(QStringLiteral("password"));
    ProgramFolder::setPath(arg.value(QStringLiteral("folder")));
    FormDM = new TFormDM;
    Connection& db = FormDM->MainConnection;
    db.open(params);
    DBType = params.dbType;
    LoginName = QStringLiteral("admin");
    UserCode = QStringLiteral("000");
    OperatorName = QStringLiteral("管理员");
    return db;
}

} // namespace helper_process
