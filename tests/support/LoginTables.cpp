/*
 * Puts a database into a known state for login tests. Tables and the password column are created
 * only where they are lacking, then the option row and the staff rows are reset, so a second call
 * on the same database ends with the same three employees.
 */
#include "tests/support/LoginTables.h"

#include <QStringList>

void prepareLoginTables(Connection& db) {
    if (!db.tableExists(QStringLiteral("BM_YG")))
        db.exec(QStringLiteral(
            "create table BM_YG(BM varchar(20) not null primary key, ID varchar(10), MC "
            "varchar(60), "
            "DLMC varchar(60), MM varchar(200), BMBM varchar(20), QY_FLAG varchar(1), "
            "QX_CD varchar(2000), QX_DJ varchar(2000), QX_BM varchar(2000), QX_QT varchar(2000), "
            "MRKH varchar(20))"));
    if (!db.tableExists(QStringLiteral("GG_XTBL")))
        db.exec(QStringLiteral("create table GG_XTBL(ID integer not null primary key, "
                               "AdminPassword varchar(200))"));
    // Matters for a GG_XTBL that was there before without the column; after the create above the
    // column is found and nothing is altered.
    if (!db.columns(QStringLiteral("GG_XTBL"))
             .contains(QStringLiteral("AdminPassword"), Qt::CaseInsensitive))
        db.exec(QStringLiteral("alter table GG_XTBL add AdminPassword varchar(200)"));
    // An existing option row is kept; the insert just gives the update below a row to work on.
    if (db.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt() == 0)
        db.exec(QStringLiteral("insert into GG_XTBL(ID) values(1)"));
    db.exec(QStringLiteral("update GG_XTBL set AdminPassword=NULL"));
    db.exec(QStringLiteral("delete from BM_YG"));
    // Inside an SQL literal two quotes stand for one, so '''ZL_SP''' is stored as 'ZL_SP' with its
    // quotes.
    db.exec(
        QStringLiteral("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG,QX_CD,QX_DJ,QX_BM,QX_QT) "
                       "values('001','7','张三','zhang','abc','0101','T','''ZL_SP''',"
                       "'''XSD6''','''0101''','''SEE_CB''')"));
    db.exec(QStringLiteral("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG) "
                           "values('002','8','李四','li','','0102','T')"));
    db.exec(QStringLiteral("insert into BM_YG(BM,ID,MC,DLMC,MM,BMBM,QY_FLAG) "
                           "values('003','9','王五','wang','x','0102','F')"));
}
