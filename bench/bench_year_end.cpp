// The year-end carry-over of a chain's set: 50 stores of 20,000 stock rows, 100,000 open sales
// bills with a line each, 200,000 members and 100,000 audited vouchers of two lines over 2025.
// The carry-over (step 2) and the clearing (step 3) each run once, beside bare SQL that writes
// and deletes the same rows (insert from select, delete by date) in a transaction rolled back,
// in the same run; prints both and the ratio (goal: within 2). On the embedded engine and (when
// OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. OPTICAL_BENCH_STORES, _PRODUCTS, _BILLS,
// _MEMBERS and _VOUCHERS set the sizes.
#include "bench/BenchAccountSet.h"
#include "maintenance/YearEndCarryOver.h"
#include "platform/db/Dialect.h"
#include "platform/db/TransactionScope.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// The year being closed. The SQL texts further down also hold 2025 and 2026 as plain numbers, so a
// change here must be made there too.
const int kYear = 2025;

int stores() {
    return benchSize("OPTICAL_BENCH_STORES", 50);
}
int products() {
    return benchSize("OPTICAL_BENCH_PRODUCTS", 20000);
}
int bills() {
    return benchSize("OPTICAL_BENCH_BILLS", 100000);
}
int members() {
    return benchSize("OPTICAL_BENCH_MEMBERS", 200000);
}
int vouchers() {
    return benchSize("OPTICAL_BENCH_VOUCHERS", 100000);
}

// Made on first use and kept until the process ends, when the folder and the database files in it
// are removed.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// "0 .. n-1" as the rows i of a from clause named alias.
QString series(int n, const char* alias = "G") {
    // The recursion starts at 0 and adds rows while i is below n-1, so n = 3 gives 0, 1, 2. The
    // first row has no condition: n = 0 still yields one row. Two series in one from clause need
    // different aliases.
    return QStringLiteral("(with recursive N(i) as (select 0 union all select i+1 from N where "
                          "i<%1) select i from N) %2")
        .arg(n - 1)
        .arg(QLatin1String(alias));
}

// A day of 2025 for row i, as a date expression.
QString dayOf(const Dialect& d, const QString& i) {
    // The remainder runs from 0 to 359, so the dates go from 2025-01-01 to 2025-12-26 and repeat.
    // Every bill and voucher thus falls before the opening day and is met by the deletes by date.
    return d.addDays(d.dateLiteral(QDate(kYear, 1, 1)), QStringLiteral("(%1 % 360)").arg(i));
}

// Loads all rows in one transaction. The offsets added to i keep codes of one kind equally long at
// the default sizes (S10 to S59, P100000 to P119999), so they sort as text in the order of i.
void fill(Connection& c) {
    const Dialect& d = c.dialect();
    TransactionScope t(c);
    c.exec(QStringLiteral("insert into BM_BM(BM,MC,FL,LX,CC,QY_FLAG) select 'S'||(G.i+10),'门店',"
                          "'','自营',0,'T' from ") +
           series(stores()));
    c.exec(QStringLiteral("insert into BM_SP(BM,MC,JLDW,QY_FLAG) select 'P'||(G.i+100000),'商品',"
                          "'片','T' from ") +
           series(products()));
    // The two series are crossed: 50 stores by 20,000 products give 1,000,000 stock rows. Quantity
    // and amount are non-zero on each, so the filter of the carry-over SQL drops none.
    c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) select "
                          "'S'||(G.i+10),'P'||(H.i+100000),5,300,60 from ") +
           series(stores()) + QLatin1Char(',') + series(products(), "H"));
    // Each member has a positive LJXF, CARD_YE and SYJF and so gives three opening item lines. The
    // balances agree with their parts: 300 - 100 = 200 and 80 - 20 = 60.
    c.exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,LJXF,CARD_CZ,CARD_XF,CARD_YE,"
                          "LJJF,DXJF,SYJF) select 'M'||(G.i+1000000),'会员',3,'T',500,300,100,200,"
                          "80,20,60 from ") +
           series(members()));
    // Each bill is audited and still open by 117 - 17 = 100, so it passes the test SH='T' and
    // WJS<>0 and is carried as one item line.
    c.exec(QStringLiteral("insert into XSD_ZB(ID,RQ,SH,BMBM,BMMC,DWBM,DWMC,JBRMC,ZDR,SHR,YJS,EJS,"
                          "WJS) select 'X'||G.i,%1,'T','S10','门店','C1','顾客','经办','张三',"
                          "'李四',117,17,100 from %2")
               .arg(dayOf(d, QStringLiteral("G.i")), series(bills())));
    c.exec(QStringLiteral("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,JE,HJ) select 'X'||G.i,1,"
                          "'P100001','商品',1,100,117 from ") +
           series(bills()));
    // Ten level-1 accounts of five children; every voucher debits a child of 1001.
    for (int a = 1; a <= 10; ++a) {
        // ID is the path from the class down: a = 6, j = 3 gives account 100603 under 1006 with
        // the ID "2,1006,100603". Accounts 1001 to 1005 are class 1 on the debit side, 1006 to
        // 1010 class 2 on the credit side.
        const QString l1 = QString::number(1000 + a);
        const QString cls = a <= 5 ? QStringLiteral("1") : QStringLiteral("2");
        const QString fx = a <= 5 ? QStringLiteral("借") : QStringLiteral("贷");
        c.run(QStringLiteral("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG,FZ_DW,FZ_CK,FZ_BM,"
                             "FZ_YG) values(?,?,?,?,0,?,?,'T','F','F','F','F')"),
              {cls + QLatin1Char(',') + l1, l1, l1, l1, cls, fx});
        for (int j = 1; j <= 5; ++j) {
            const QString l2 = l1 + QStringLiteral("0%1").arg(j);
            c.run(QStringLiteral("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG,FZ_DW,FZ_CK,"
                                 "FZ_BM,FZ_YG) values(?,?,?,?,1,?,?,'T','F','F','F','F')"),
                  {cls + QLatin1Char(',') + l1 + QLatin1Char(',') + l2, l2, l2, l2,
                   cls + QLatin1Char(',') + l1, fx});
        }
    }
    c.exec(QStringLiteral("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG) values('1','1','资产',"
                          "'资产',-1,'*','借','T'),('2','2','负债','负债',-1,'*','贷','T')"));
    c.exec(QStringLiteral("insert into JZPZ_ZB(ID,RQ,SH) select 'V'||G.i,%1,'T' from %2")
               .arg(dayOf(d, QStringLiteral("G.i")), series(vouchers())));
    c.exec(QStringLiteral("insert into JZPZ_MX(ID,XH,KM1BM,KM2BM,KMBM,KMQC,JFJE,DFJE) select "
                          "'V'||G.i,1,'1001','1001'||'0'||(G.i%5+1),'1001','现金',100,0 from ") +
           series(vouchers()));
    c.exec(QStringLiteral("insert into JZPZ_MX(ID,XH,KM1BM,KM2BM,KMBM,KMQC,JFJE,DFJE) select "
                          "'V'||G.i,2,'1006','1006'||'0'||(G.i%5+1),'1006','收入',0,100 from ") +
           series(vouchers()));
    c.exec(QStringLiteral("update GG_XTBL set QYBJ='T',QYND=2025,QYYF=1,DQYF=12"));
    t.commit();
    // Refreshes the planner's statistics after the bulk load, so that both sides of the comparison
    // are planned on the real row counts.
    c.exec(QStringLiteral("analyze"));
}

double seconds(const std::function<void()>& fn) {
    QElapsedTimer clock;
    clock.start();
    fn();
    return clock.nsecsElapsed() / 1e9;
}

// Bare SQL in a transaction that is rolled back, so the set stays as it was.
double bare(Connection& c, const QStringList& statements, const QVariantList& binds = {}) {
    TransactionScope t(c);
    // The clock covers the statements alone; starting the transaction and rolling it back are left
    // out.
    const double s = seconds([&] {
        // The same values go to each statement that has a mark, so such a statement must hold
        // exactly as many marks as binds has values. The others are run with none.
        for (const QString& sql : statements)
            c.run(sql, sql.contains(QLatin1Char('?')) ? binds : QVariantList{});
    });
    t.rollback();
    return s;
}

// The ratio is our time over the bare time: 3 s against 2 s prints 1.50. A bare time of zero
// prints 0 instead of dividing. The flush shows each result at once during a long run.
void report(const char* engine, const char* step, double ours, double plain) {
    std::printf("%-8s %-22s %8.3f s   bare SQL %8.3f s   ratio %.2f (goal 2)\n", engine, step, ours,
                plain, plain > 0 ? ours / plain : 0.0);
    std::fflush(stdout);
}

// Measures one engine on a fresh set. The order matters: each bare run comes before its real
// counterpart and is undone, so both start from the same rows, and the clearing follows the
// carry-over.
void measure(int dbType) {
    Connection c;
    const QString database =
        benchCreateAccountSet(c, dbType, folder().path(), QStringLiteral("yearend"));
    fill(c);
    const char* engine = dbType == 0 ? "Sqlite" : "Postgres";
    // The first day of the new year, 2026-01-01: the date of the opening stock documents and the
    // exclusive upper limit of the deletes.
    const QDate opening(kYear + 1, 1, 1);

    // One statement for each kind of opening row, with window functions numbering the lines. At
    // the default sizes it writes 50 stock headers, 1,000,000 stock lines, 10 account rows and
    // 700,000 item lines (100,000 bills plus three for each of 200,000 members).
    const double carryBare = bare(
        c,
        {QStringLiteral("insert into QCKCD_ZB(ID,RQ,BMBM,BMMC,ZSL,ZJE,ZDR,SHR,ZY,SH) select "
                        "'B'||K.BMBM,?,K.BMBM,'门店',sum(K.KCSL),sum(K.KCJE),'管理员','管理员',"
                        "'年初结转','T' from KC_KCDTB K where K.KCJE<>0 or K.KCSL<>0 group by "
                        "K.BMBM"),
         QStringLiteral("insert into QCKCD_MX(ID,XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,DJ,JE) "
                        "select 'B'||K.BMBM,row_number() over (partition by K.BMBM order by "
                        "K.SPBM),S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,K.KCSL,K.CBJJ,K.KCJE "
                        "from KC_KCDTB K join BM_SP S on K.SPBM=S.BM where K.KCJE<>0 or "
                        "K.KCSL<>0"),
         QStringLiteral("insert into QCKMD_MX(ID,KMID,KMBM,NC_JF,NC_DF) select 'BK',M.KM2BM,"
                        "M.KM2BM,sum(M.JFJE),sum(M.DFJE) from JZPZ_ZB Z join JZPZ_MX M on "
                        "Z.ID=M.ID where Z.SH='T' group by M.KM2BM"),
         QStringLiteral("insert into QCWLD_MX(ID,XH,DJLX,DJID,DJRQ,DWBM,DWMC,KXLX,YJS,EJS,WJS,"
                        "BMBM,BMMC,JBRMC,ZDR,SHR,ZY,BZ) select 'BW',row_number() over (order by "
                        "ID),'销售出库单',ID,RQ,DWBM,DWMC,'应收账款',WJS,0,WJS,BMBM,BMMC,JBRMC,"
                        "ZDR,SHR,ZY,BZ from XSD_ZB where SH='T' and WJS<>0"),
         QStringLiteral("insert into QCWLD_MX(ID,XH,DWBM,DWMC,KXLX,WJS) select 'B1',row_number() "
                        "over (order by BM),BM,MC,'累计消费',LJXF from BM_WLDW where LJXF>0"),
         QStringLiteral("insert into QCWLD_MX(ID,XH,DWBM,DWMC,KXLX,YJS,EJS,WJS) select 'B2',"
                        "row_number() over (order by BM),BM,MC,'会员充值',CARD_CZ,CARD_XF,"
                        "CARD_YE from BM_WLDW where CARD_YE>0"),
         QStringLiteral("insert into QCWLD_MX(ID,XH,DWBM,DWMC,KXLX,YJS,EJS,WJS) select 'B3',"
                        "row_number() over (order by BM),BM,MC,'会员积分',LJJF,DXJF,SYJF from "
                        "BM_WLDW where SYJF>0"),
         QStringLiteral("update GG_XTBL set QYND=2026,QYYF=1,DQYF=1")},
        {opening});
    LoginOptions options;
    YearEndCarryOver::Written written;
    const double carry = seconds([&] { written = YearEndCarryOver::CarryOver(c, kYear, options); });
    // The counts are read after the timing, so they don't add to it. They show that the timed call
    // really wrote rows.
    std::printf("%-8s carried: %lld opening stock documents, %lld stock lines, %lld item lines\n",
                engine, static_cast<long long>(written.stockBills.size()),
                c.scalar(QStringLiteral("select count(*) from QCKCD_MX")).toLongLong(),
                c.scalar(QStringLiteral("select count(*) from QCWLD_MX")).toLongLong());
    report(engine, "carry-over (step 2)", carry, carryBare);

    // Lines go before their headers, because the subquery finds them through the header's date;
    // with the headers gone first, no line would match.
    const double clearBare =
        bare(c,
             {QStringLiteral("delete from XSD_MX where ID in (select ID from XSD_ZB where RQ<?)"),
              QStringLiteral("delete from XSD_ZB where RQ<?"),
              QStringLiteral("delete from JZPZ_MX where ID in (select ID from JZPZ_ZB where RQ<?)"),
              QStringLiteral("delete from JZPZ_ZB where RQ<?")},
             {opening});
    const double clear = seconds([&] { YearEndCarryOver::Clear(c, kYear); });
    report(engine, "clearing (step 3)", clear, clearBare);
    // The connection is closed first because PostgreSQL refuses to drop a database that is still
    // in use.
    c.close();
    if (!database.isEmpty())
        benchServerDropDatabase(database);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    // The engines are measured one after the other, each with its own connection and its own
    // filled set.
    for (int engine : benchEngines())
        measure(engine);
    return 0;
}
