#include "platform/db/Connection.h"
#include "shell/accountsets/AccountSetCheck.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the other program on the file: it adds the tag and answers with every tag it sees.
QString otherProgram(const QString& file, const QString& tag) {
    QProcess p;
    p.start(QStringLiteral(SHARING_WRITER), {file, tag});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput())
        .trimmed()
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString tags(Connection& db) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("select TAG from T order by ID"));
    while (q.next())
        out << q.value(0).toString();
    return out.join(QLatin1Char(' '));
}

} // namespace

// The till keeps the shop file open while the back office opens it, writes and closes. The
// till's checks of the file at connect time must not give up its hold on the file: otherwise
// the closing program takes itself for the last one, removes the log, and the till's later
// writes go to a log nobody else can see.
TEST(SharedFile, TwoProgramsSeeEachOthersRowsWhileOneStaysOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    Connection till;
    ConnectionParams p;
    p.fileName = file;
    till.open(p);
    till.exec(QStringLiteral("create table GG_XTBL (ID integer)"));
    till.exec(QStringLiteral("insert into GG_XTBL (ID) values (1)"));
    till.exec(
        QStringLiteral("create table T (ID integer primary key autoincrement, TAG varchar(20))"));

    // What the login and the account-set list do with an open set.
    QString reason;
    ASSERT_TRUE(AccountSetCheck::isComplete(till, &reason)) << reason.toStdString();
    EXPECT_EQ(AccountSetCheck::fileProblem(file), QString());

    till.exec(QStringLiteral("insert into T (TAG) values (?)"), {QStringLiteral("前台1")});
    EXPECT_EQ(otherProgram(file, QStringLiteral("后台1")), QStringLiteral("前台1 后台1"));

    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
    till.exec(QStringLiteral("insert into T (TAG) values (?)"), {QStringLiteral("前台2")});
    EXPECT_EQ(tags(till), QStringLiteral("前台1 后台1 前台2"));
    EXPECT_EQ(otherProgram(file, QStringLiteral("后台2")),
              QStringLiteral("前台1 后台1 前台2 后台2"));
    EXPECT_EQ(tags(till), QStringLiteral("前台1 后台1 前台2 后台2"));
}
