#pragma once

// The products of the list benchmarks: the tables of an account set, BM_SP and KC_KCDTB filled by
// one statement each, then the account set's indexes (as the upgrade gives them to an existing
// set). The number of products is benchProducts() (BenchServer.h).
#include "bench/BenchServer.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"

#include <QElapsedTimer>
#include <cstdio>

// n products in 20 categories, short codes "SZJPFQMJ<i % 997>", and when departments is above
// 0 a stock row of every product in each department "D01".."Dnn", one in seven held at zero.
inline void benchFillProducts(Connection& c, int n, int departments) {
    QStringList errors;
    const DataDictionary dictionary =
        DataDictionary::loadFolder(DataDictionary::defaultFolder(), &errors);
    for (const DictionaryTable& t : dictionary.tables)
        c.exec(AccountSetSchema::GetSQL(t, c.dialect()));
    QElapsedTimer timer;
    timer.start();
    TransactionScope t(c);
    // Both engines take the recursive form; serials are padded by cutting a larger number.
    c.exec(QStringLiteral(
               "with recursive N(I) as (select 0 union all select I+1 from N where I<%1) "
               "insert into BM_SP(BM,TM,MC,SX01,SX02,SX03,JLDW,LSJ,PFJ,JP,LB,QY_FLAG) "
               "select substr(cast(101+I%20 as text),2)||substr(cast(1000001+I/20 as text),2),"
               "'69'||substr(cast(100000000000+I as text),2),"
               "'树脂镜片 1.56 非球面 '||cast(I as text),'品牌'||cast(I%40 as text),"
               "'膜层'||cast(I%7 as text),'-'||cast(I%8 as text)||'.00/-0.50/1.560','片',"
               "10+I%500,8+I%400,'SZJPFQMJ'||cast(I%997 as text),"
               "substr(cast(101+I%20 as text),2),'T' from N")
               .arg(n - 1));
    if (departments > 0) {
        QString list;
        for (int d = 1; d <= departments; ++d)
            list += (d > 1 ? QStringLiteral(" union all ") : QString()) +
                    QStringLiteral("select 'D%1' as D").arg(d, 2, 10, QLatin1Char('0'));
        c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL) select T.D,S.BM,"
                              "case when S.LSJ<80 then 0 else S.LSJ-10 end from BM_SP S,(") +
               list + QStringLiteral(") T"));
    }
    t.commit();
    const qint64 filled = timer.restart();
    for (const QString& sql : AccountSetSchema::fixedIndexes() +
                                  AccountSetSchema::dictionaryIndexes(
                                      DataDictionary::defaultFolder(), c.dialect(), &dictionary))
        c.exec(sql);
    const qint64 indexed = timer.restart();
    // Written out before the steps are timed, so none of them waits for the fill's writes.
    if (c.dialect().engineName() == QLatin1String("postgres")) {
        c.exec(QStringLiteral("vacuum analyze"));
        c.tryExec(QStringLiteral("checkpoint"));
    } else {
        c.exec(QStringLiteral("analyze"));
        c.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    }
    std::fprintf(stderr, "%s: %d products filled in %lld ms, indexed in %lld ms\n",
                 qPrintable(c.dialect().engineName()), n, filled, indexed);
}
