// The other program of the file sharing test: opens the embedded file given as the first
// argument, adds a row to T with the tag given as the second, prints every tag of T on its own
// line and closes again, as a second program on the same shop file would.
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    QCoreApplication app(argc, argv);
    try {
        Connection db;
        ConnectionParams p;
        p.fileName = QString::fromLocal8Bit(argv[1]);
        db.open(p);
        db.exec(QStringLiteral("insert into T (TAG) values (?)"),
                {QString::fromLocal8Bit(argv[2])});
        QSqlQuery q = db.exec(QStringLiteral("select TAG from T order by ID"));
        while (q.next())
            std::printf("%s\n", q.value(0).toString().toUtf8().constData());
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
