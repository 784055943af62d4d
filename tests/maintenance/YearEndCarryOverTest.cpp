/*
 * Drives the year-end carry-over and the clearing that follows it against a small, fully known
 * year, on both database engines. The fixture writes 2025 by plain SQL; the tests then call
 * CarryOver, which writes opening documents dated 1 January 2026 and moves the period, and Clear,
 * which deletes the old year and is refused until the carry-over has run. Results are read back as
 * text rows and compared with hand-worked amounts or with a snapshot taken before the call. Later
 * tests inject statement faults, race two connections, click through the dialog and kill a worker
 * process, expecting either the whole result or none of it.
 */
#include "maintenance/YearEndCarryOver.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/ZT_JZForm.h"
#include "reports/BillRegister.h"
#include "reports/PartnerLedger.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/HelperProcess.h"
#include "tests/support/ScriptedPrompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <thread>

// Row lists compared as their text, so a difference shows the rows.
#define EXPECT_ROWS(a, b)                                                                          \
    EXPECT_EQ(QStringList(a).join(QStringLiteral("\n")).toStdString(),                             \
              QStringList(b).join(QStringLiteral("\n")).toStdString())

namespace {

using YearEndCarryOver::CarryOver;
using YearEndCarryOver::Clear;

// Year 2025 of a small shop, carried into 2026.
class YearEndTest : public MaintenanceTest {
protected:
    // The SQL below spells its dates and the period out as literals, so changing this constant
    // alone would leave the fixture in the wrong year.
    static constexpr int kYear = 2025;

    // A skip or a fatal failure in the base SetUp returns only from that function, so it is tested
    // here before the database is touched.
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The period row is written first and LoadOptions called after it, because period() reads
        // the values held in memory and not the row.
        db().run(QStringLiteral("update GG_XTBL set QYBJ='T',QYND=2025,QYYF=1,DQYF=12"));
        TFormDM::LoadOptions();
    }

    void sql(const QString& text, const QVariantList& binds = {}) { db().run(text, binds); }

    // By default an enabled store; passing another lx, such as 科室, gives a department that the
    // stock carry-over must not treat as a store.
    void dept(const char* bm, const char* mc, const char* lx = "门店", const char* qy = "T") {
        sql(QStringLiteral("insert into BM_BM(BM,MC,CC,LX,QY_FLAG) values(?,?,0,?,?)"),
            {QString::fromUtf8(bm), QString::fromUtf8(mc), QString::fromUtf8(lx),
             QString::fromUtf8(qy)});
    }
    void product(const char* bm, const char* mc) {
        sql(QStringLiteral("insert into BM_SP(BM,MC,SX01,JLDW,QY_FLAG) values(?,?,'红','副','T')"),
            {QString::fromUtf8(bm), QString::fromUtf8(mc)});
    }
    // Quantity, value and unit cost are stored as given, with no check that they agree. That is
    // what lets fillYear build a row with a value but no quantity.
    void stock(const char* dept, const char* sp, double sl, double je, double cbjj) {
        sql(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values(?,?,?,?,?)"),
            {QString::fromUtf8(dept), QString::fromUtf8(sp), sl, je, cbjj});
    }
    // A chart account; id is the path, fl the parent.
    void account(const char* id, const char* bm, const char* mc, const char* fl, int cc,
                 const char* fx, const char* fzDw = "F") {
        // Only the partner flag FZ_DW can vary; the other three auxiliary flags are fixed to 'F'.
        // The short and the full name both receive mc, so a test cannot tell the two apart.
        sql(QStringLiteral("insert into BM_KM(ID,BM,MC,QC,FL,CC,FX,FZ_DW,FZ_CK,FZ_BM,FZ_YG,"
                           "QY_FLAG) values(?,?,?,?,?,?,?,?,'F','F','F','T')"),
            {QString::fromUtf8(id), QString::fromUtf8(bm), QString::fromUtf8(mc),
             QString::fromUtf8(mc), QString::fromUtf8(fl), cc, QString::fromUtf8(fx),
             QString::fromUtf8(fzDw)});
    }
    // Writes a voucher head and its lines; each tuple is first account, second account, partner,
    // debit, credit. The account booked in KMBM is the second one when given, so {"1122",
    // "1122C1", "C1", 60, 0} books 60 debit on 1122C1 with 1122 kept in KM1BM. The amounts are not
    // checked for balance, so a caller must make debit and credit agree.
    void
    voucher(const char* id, const char* rq, const char* sh,
            std::initializer_list<std::tuple<const char*, const char*, const char*, double, double>>
                lines) {
        sql(QStringLiteral("insert into JZPZ_ZB(ID,RQ,SH) values(?,?,?)"),
            {QString::fromUtf8(id), QString::fromUtf8(rq), QString::fromUtf8(sh)});
        int xh = 0;
        // An empty string for the second account or the partner is bound as null, not as empty
        // text. Lines are numbered from 1 in the order given.
        for (const auto& [km1, km2, dwbm, jf, df] : lines)
            sql(QStringLiteral("insert into JZPZ_MX(ID,XH,KM1BM,KM2BM,KMBM,KMQC,DWBM,JFJE,DFJE) "
                               "values(?,?,?,?,?,?,?,?,?)"),
                {QString::fromUtf8(id), ++xh, QString::fromUtf8(km1),
                 *km2 ? QVariant(QString::fromUtf8(km2)) : QVariant(),
                 QString::fromUtf8(*km2 ? km2 : km1), QStringLiteral("往来单位甲"),
                 *dwbm ? QVariant(QString::fromUtf8(dwbm)) : QVariant(), jf, df});
    }
    // An audited opening account document of the year with one line.
    void openingBalance(const char* id, const char* kmid, const char* fx, double jf, double df) {
        sql(QStringLiteral("insert into QCKMD_ZB(ID,RQ,SH,ZY) values(?,'2025-01-01','T','期初')"),
            {QString::fromUtf8(id)});
        // The same debit and credit go into both the NC_ and the YE_ columns, and kmid fills KMID
        // and KMBM alike. The class line above the account is not added, so a caller that needs it
        // inserts it itself.
        sql(QStringLiteral("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF,YE_JF,YE_DF) "
                           "values(?,?,?,?,?,?,?,?)"),
            {QString::fromUtf8(id), QString::fromUtf8(kmid), QString::fromUtf8(kmid),
             QString::fromUtf8(fx), jf, df, jf, df});
    }
    // A bill header of a settlement kind (RKD, XSD, SKD, ...).
    void bill(const char* table, const char* id, const char* rq, const char* sh, const char* dwbm,
              double wjs, const char* bj = nullptr, const char* due = nullptr) {
        // Nothing paid with the bill: the amount due is the open amount.
        const bool money = QLatin1String(table).startsWith(QLatin1String("SKD")) ||
                           QLatin1String(table).startsWith(QLatin1String("FKD"));
        // Thirteen common columns, then the amount column, which is ZJE for the SKD and FKD tables
        // and YJS for the others. The order must match the fourteen binds that follow.
        QString cols = QStringLiteral("ID,RQ,SH,DWBM,DWMC,BMBM,BMMC,JBRMC,ZDR,SHR,ZY,BZ,WJS,") +
                       (money ? QStringLiteral("ZJE") : QStringLiteral("YJS"));
        // wjs is bound twice, once as the open amount and once for the last column, so both are
        // equal. The partner name is the same 单位 whatever dwbm says, which is why the register
        // test sees that name for S1 and C1.
        QVariantList binds = {QString::fromUtf8(id),
                              QString::fromUtf8(rq),
                              QString::fromUtf8(sh),
                              QString::fromUtf8(dwbm),
                              QStringLiteral("单位"),
                              QStringLiteral("01"),
                              QStringLiteral("总店"),
                              QStringLiteral("张三"),
                              QStringLiteral("李四"),
                              QStringLiteral("王五"),
                              QStringLiteral("摘要"),
                              QStringLiteral("备注"),
                              wjs,
                              wjs};
        // An optional column is appended to the names and to the binds together, which keeps the
        // two lists in step.
        if (bj) {
            cols += QStringLiteral(",BJ");
            binds << QString::fromUtf8(bj);
        }
        // due is the name of the due-date column, not a date: the callers pass FKQZ for a purchase
        // and SKQZ for a sale. The date itself is fixed, and the main test expects it back in
        // JSQZ.
        if (due) {
            cols += QLatin1Char(',') + QLatin1String(due);
            binds << QStringLiteral("2026-02-15");
        }
        // One placeholder per bind, counted after the optional columns were added, so 14, 15 or 16
        // marks match the column list.
        QStringList marks;
        for (int i = 0; i < binds.size(); ++i)
            marks << QStringLiteral("?");
        // Table and column names cannot be bound as parameters, so they are put into the statement
        // text, while the values stay bound.
        sql(QStringLiteral("insert into %1(%2) values(%3)")
                .arg(QLatin1String(table), cols, marks.join(QLatin1Char(','))),
            binds);
    }
    // Inserts a partner row of type 3. The balances are not derived, so the caller keeps them
    // consistent: M2 has 300 charged less 100 spent for 200 on the card, and 80 points less 20 for
    // 60.
    void member(const char* bm, double ljxf, double cz, double xf, double ye, double ljjf,
                double dxjf, double syjf, const char* qy = "T") {
        sql(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,LJXF,CARD_CZ,CARD_XF,CARD_YE,"
                           "LJJF,DXJF,SYJF) values(?,?,3,?,?,?,?,?,?,?,?)"),
            {QString::fromUtf8(bm), QStringLiteral("会员") + QString::fromUtf8(bm),
             QString::fromUtf8(qy), ljxf, cz, xf, ye, ljjf, dxjf, syjf});
    }

    // The fixture year: two stores and a section, a chart with a partner account, the year's
    // vouchers, open bills, an opening item still open and three members.
    void fillYear() {
        dept("01", "总店");
        dept("02", "分店");
        dept("03", "验光室", "科室");
        dept("04", "空店");
        product("P1", "镜架");
        product("P2", "镜片");
        stock("01", "P1", 10, 250, 25);
        stock("01", "P2", 0, 5, 0); // value without quantity: carried
        stock("02", "P1", 3, 75, 25);
        stock("02", "P2", 0, 0, 0);   // nothing: not carried
        stock("03", "P1", 2, 50, 25); // a section: not a store of its own
        stock("04", "P1", 0, 0, 0);   // a store with only empty rows gets no document

        // Class accounts have the parent "*" and level -1; an account below them has a path that
        // starts with its class, such as "1,1001". Only 1122 is flagged for partners, so only it
        // is expected to get a partner row after the carry-over.
        account("1", "1", "资产", "*", -1, "借");
        account("2", "2", "负债", "*", -1, "贷");
        account("1,1001", "1001", "现金", "1", 0, "借");
        account("1,1122", "1122", "应收账款", "1", 0, "借", "T");
        account("2,2202", "2202", "应付账款", "2", 0, "贷");
        account("2,2241", "2241", "其他应付款", "2", 0, "贷");
        // Opening 100 credit on 2241, 100 debit cash (with their class lines); the year moves
        // 2241 by 30 debit and 50 credit.
        openingBalance("QCKMD-OLD", "2,2241", "贷", 0, 100);
        openingBalance("QCKMD-OLD2", "1,1001", "借", 100, 0);
        // openingBalance writes one line per document, so the class lines are added to the same
        // two documents here. Class 2 and account 2241 then both open at 100 credit, class 1 and
        // cash at 100 debit.
        sql(QStringLiteral("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF,YE_JF,YE_DF) values("
                           "'QCKMD-OLD','2','2','贷',0,100,0,100),('QCKMD-OLD2','1','1','借',100,0,"
                           "100,0)"));
        // Both audited vouchers balance: 60 against 50 + 10 here, and 40 + 30 against 70 in the
        // next. Cash therefore ends at 100 - 10 - 70 = 20 debit and 1122 at 60 + 40 = 100 debit.
        voucher(
            "V1", "2025-03-01", "T",
            {{"1122", "1122C1", "C1", 60, 0}, {"2241", "", "", 0, 50}, {"1001", "", "", 0, 10}});
        voucher(
            "V2", "2025-06-01", "T",
            {{"1122", "1122C1", "C1", 40, 0}, {"2241", "", "", 30, 0}, {"1001", "", "", 0, 70}});
        // An unaudited voucher and one of an earlier year. Their amounts are far larger than the
        // rest, so a missing filter shows up at once in the balances.
        voucher("V3", "2025-07-01", "F", {{"1001", "", "", 999, 0}, {"2241", "", "", 0, 999}});
        voucher("V4", "2024-07-01", "T", {{"1001", "", "", 888, 0}, {"2241", "", "", 0, 888}});

        bill("RKD_ZB", "RKD1", "2025-05-01", "T", "S1", 300, nullptr, "FKQZ");
        bill("RKD_ZB", "RKD2", "2025-05-02", "T", "S1", 0);  // settled
        bill("RKD_ZB", "RKD3", "2025-05-03", "F", "S1", 70); // not audited
        bill("RKD_ZB", "RKD4", "2024-05-03", "T", "S1", 80); // an earlier year
        bill("XSD_ZB", "XSD1", "2025-08-01 10:00:00", "T", "C1", 120, nullptr, "SKQZ");
        // BJ 'T' makes this receipt an advance, while the next one with 'F' must not appear among
        // the open items. Together with the order's 20 it gives the 70 that C1's YUSYE holds.
        bill("SKD_ZB", "SKD1", "2025-09-01", "T", "C1", 50, "T");
        bill("SKD_ZB", "SKD2", "2025-09-02", "T", "C1", 40, "F"); // a normal receipt
        bill("XDD_ZB", "XDD1", "2025-10-01", "T", "C1", 20);
        // An opening item of the year, partly settled, and a settled one.
        sql(QStringLiteral(
            "insert into QCWLD_ZB(ID,RQ,SH,ZY) values('QC1','2025-01-01','T','期初')"));
        // The first line is open at 100 - 30 = 70 and must be carried, the second is settled at 0
        // and must not. The third belongs to a member; its 5 is expected in none of the new
        // documents, as the member amounts there match the totals in BM_WLDW.
        sql(QStringLiteral("insert into QCWLD_MX(ID,XH,DJLX,DJID,DWBM,DWMC,KXLX,YJS,EJS,WJS,BZ) "
                           "values('QC1',1,'期初往来余额单','QC1','C2','客户乙','应收账款',100,"
                           "30,70,'旧'),('QC1',2,'期初往来余额单','QC1','C3','客户丙','应收账款',"
                           "10,10,0,''),('QC1',3,'','QC1','M1','会员','会员充值',5,0,5,'')"));

        // The partners' balances as the year's audits left them.
        sql(QStringLiteral(
            "insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE) values"
            "('S1','供货商甲',1,'T',0,0,300,0),('C1','客户甲',2,'T',120,70,0,0),"
            "('C2','客户乙',2,'T',70,0,0,0)"));
        // M1 should reach only the spending document and M2 only the card and points documents,
        // since a zero total gives no line. M3 has amounts in all three, so its absence shows that
        // the QY_FLAG filter works.
        member("M1", 500, 0, 0, 0, 0, 0, 0);        // spending only
        member("M2", 0, 300, 100, 200, 80, 20, 60); // card and points
        member("M3", 900, 10, 0, 10, 5, 0, 5, "F"); // disabled
    }

    // The snapshot that "nothing changed" is judged by. Each query is ordered, so two snapshots of
    // the same data are equal as text. The period row and the number counters in GG_LSH are
    // included, so a refused or failed run that used up a document number is noticed too.
    QStringList everything() {
        return rowsOf(
            db(), {"select ID,RQ,BMBM,BMMC,ZSL,ZJE,ZDR,SHR,ZY,SH from QCKCD_ZB order by ID",
                   "select ID,XH,SPBM,SL,DJ,JE from QCKCD_MX order by ID,XH",
                   "select ID,RQ,ZY,SH from QCKMD_ZB order by ID",
                   "select ID,KMID,NC_JF,NC_DF,YE_JF,YE_DF,DWBM from QCKMD_MX order by ID,KMID",
                   "select ID,RQ,ZY,SH from QCWLD_ZB order by ID",
                   "select ID,XH,DJID,KXLX,YJS,EJS,WJS from QCWLD_MX order by ID,XH",
                   "select QYBJ,QYND,QYYF,DQYF from GG_XTBL",
                   "select YGBM,DJLX,RQ,LSH from GG_LSH order by DJLX,RQ",
                   "select ID from RKD_ZB order by ID", "select ID,XH from FSD_MX order by ID,XH",
                   "select ID from FSD_ZB order by ID", "select ID from JZPZ_ZB order by ID"});
    }
    // Reads the period from the variables in memory. Tests compare it separately from GG_XTBL,
    // because the row can be rolled back while the variables keep a new value.
    QString period() {
        return QStringLiteral("%1/%2/%3").arg(StartYear).arg(StartMonth).arg(CurrentMonth);
    }
    QStringList rows(const char* query) { return rowsOf(db(), {query}); }
    // A null converts to 0 here, so a sum over no rows cannot be told from a true zero.
    double number(const QString& query, const QVariantList& binds = {}) {
        return db().scalar(query, binds).toDouble();
    }
};

// Follows a single carry-over through every kind of document it writes: stock, accounts, open
// items and member totals, then the period. Where member rows are read, null YJS and EJS are
// turned into -1, so that a spending line without these amounts is not mistaken for one with
// zeros.
TEST_P(YearEndTest, TheClosingPositionBecomesTheNextYearsOpeningDocuments) {
    fillYear();
    const auto written = CarryOver(db(), kYear, TFormDM::options);

    // Opening stock: one document per store holding stock (the section and the empty store
    // have none), each summing its stock rows.
    ASSERT_EQ(written.stockBills.size(), 2);
    EXPECT_ROWS(
        rows("select BMBM,BMMC,ZY,SH,ZDR,SHR from QCKCD_ZB order by BMBM"),
        (QStringList{"01|总店|年初结转|T|管理员|管理员", "02|分店|年初结转|T|管理员|管理员"}));
    EXPECT_EQ(number("select count(*) from QCKCD_ZB where RQ=?", {QDate(2026, 1, 1)}), 2);
    // The line without quantity keeps its value of 5 at price 0, so store 01 totals 10 pieces and
    // 255 in value.
    EXPECT_ROWS(rowsOf(db(), {"select M.XH,M.SPBM,M.SPMC,M.SX01,M.JLDW,M.SL,M.DJ,M.JE from "
                              "QCKCD_MX M join QCKCD_ZB Z on Z.ID=M.ID where Z.BMBM='01' order by "
                              "M.XH"}),
                (QStringList{"1|P1|镜架|红|副|10|25|250", "2|P2|镜片|红|副|0|0|5"}));
    // The head totals and the sum of the lines are each checked against the stock rows: 10 and 255
    // for store 01, 3 and 75 for store 02.
    for (const char* d : {"01", "02"}) {
        const QVariantList b = {QString::fromLatin1(d)};
        EXPECT_EQ(number("select ZSL from QCKCD_ZB where BMBM=?", b),
                  number("select sum(KCSL) from KC_KCDTB where BMBM=?", b));
        EXPECT_EQ(number("select ZJE from QCKCD_ZB where BMBM=?", b),
                  number("select sum(KCJE) from KC_KCDTB where BMBM=?", b));
        EXPECT_EQ(number("select sum(M.JE) from QCKCD_MX M join QCKCD_ZB Z on Z.ID=M.ID where "
                         "Z.BMBM=?",
                         b),
                  number("select sum(KCJE) from KC_KCDTB where BMBM=?", b));
    }

    // Opening account balances: the credit account 100 + 50 - 30 = 120 credit; the partner's
    // two vouchers add into one auxiliary row under the partner account; unaudited and earlier
    // vouchers stay out.
    ASSERT_FALSE(written.accountBill.isEmpty());
    // Cash is 100 - 10 - 70 = 20, and with 100 on 1122 class 1 comes to 120, equal to class 2. The
    // partner row hangs below 1122 with the path 1,1122,1122C1 and an indented name. Account 2202
    // did not move at all and still gets its row of zeros.
    EXPECT_ROWS(
        rowsOf(db(), {"select KMID,KMBM,KMMC,FX,FZHS,DWBM,NC_JF,NC_DF,YE_JF,YE_DF from QCKMD_MX "
                      "where ID in (select ID from QCKMD_ZB where RQ>='2026-01-01') order by "
                      "KMID"}),
        (QStringList{"1|1|资产|借|||120|0|120|0", "1,1001|1001|现金|借|||20|0|20|0",
                     "1,1122|1122|应收账款|借|DWBM||100|0|100|0",
                     "1,1122,1122C1|1122C1|  往来单位甲|借|DWBM|C1|100|0|100|0",
                     "2|2|负债|贷|||0|120|0|120", "2,2202|2202|应付账款|贷|||0|0|0|0",
                     "2,2241|2241|其他应付款|贷|||0|120|0|120"}));
    // The year balanced: the level-1 accounts' debit and credit agree.
    EXPECT_EQ(number("select sum(NC_JF) from QCKMD_MX where KMID like '_,%' and KMID not like "
                     "'_,%,%' and ID=?",
                     {written.accountBill}),
              120);
    // The first pattern takes paths of a one-character class plus a comma, the second drops deeper
    // ones. On the debit side this keeps 1,1122,1122C1 from being counted again beside 1,1122; on
    // this side 2202 gives 0 and 2241 gives 120.
    EXPECT_EQ(number("select sum(NC_DF) from QCKMD_MX where KMID like '_,%' and KMID not like "
                     "'_,%,%' and ID=?",
                     {written.accountBill}),
              120);

    // Open partner items: audited bills of the year with an open amount, the advance receipt,
    // the order's deposit and the opening item still open, numbered on across the kinds.
    const QString items = written.itemsBill;
    Dataset lines(&db());
    lines.open(QStringLiteral("select XH,DJLX,DJID,DWBM,KXLX,YJS,EJS,WJS,JSQZ,ZY,BZ from "
                              "QCWLD_MX where ID=? order by XH"),
               {items});
    // Amounts go through double, so 300 and 300.00 both print as 300 whatever the engine returns.
    // A null due date prints as empty text.
    QStringList got;
    for (lines.first(); !lines.eof(); lines.next())
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(lines.asString(QStringLiteral("XH")),
                        lines.asString(QStringLiteral("DJLX")),
                        lines.asString(QStringLiteral("DJID")),
                        lines.asString(QStringLiteral("DWBM")),
                        lines.asString(QStringLiteral("KXLX")),
                        QString::number(lines.value(QStringLiteral("YJS")).toDouble()),
                        QString::number(lines.value(QStringLiteral("EJS")).toDouble()),
                        QString::number(lines.value(QStringLiteral("WJS")).toDouble()),
                        lines.value(QStringLiteral("JSQZ")).toDate().toString(Qt::ISODate));
    // RKD2 is settled, RKD3 unaudited, RKD4 of an earlier year and SKD2 a normal receipt, so none
    // of them is listed. The opening item starts afresh: of 100 with 30 settled, the open 70
    // becomes the new amount due with nothing settled.
    EXPECT_ROWS(got, (QStringList{"1|采购入库单|RKD1|S1|应付账款|300|0|300|2026-02-15",
                                  "2|销售出库单|XSD1|C1|应收账款|120|0|120|2026-02-15",
                                  "3|收款单|SKD1|C1|预收账款|50|0|50|",
                                  "4|销售订货单|XDD1|C1|预收账款|20|0|20|",
                                  "5|期初往来余额单|QC1|C2|应收账款|70|0|70|"}));
    // The opening item copied by column name: its own remark and kind stay.
    EXPECT_ROWS(rows("select DJLX,BZ,DWMC from QCWLD_MX where DJID='QC1' and ID<>'QC1'"),
                QStringList{"期初往来余额单|旧|客户乙"});
    // Four heads, one for the open items and one for each member total. Sorting by ID also fixes
    // the order in which they were numbered.
    EXPECT_ROWS(
        rowsOf(db(), {"select ZY,SH,ZDR,SHR from QCWLD_ZB where RQ>='2026-01-01' order "
                      "by ID"}),
        (QStringList{"年初结转-应收应付|T|管理员|管理员", "年初结转-累计消费|T|管理员|管理员",
                     "年初结转-会员充值|T|管理员|管理员", "年初结转-会员积分|T|管理员|管理员"}));

    // Each partner's items add up to the balances of its row.
    for (const char* p : {"S1", "C1", "C2"}) {
        const QString partner = QString::fromLatin1(p);
        // Sums the carried open amounts of one kind for the partner; coalesce gives 0 where the
        // partner has no such item.
        const auto item = [&](const char* kind) {
            return number("select coalesce(sum(WJS),0) from QCWLD_MX where ID=? and DWBM=? and "
                          "KXLX=?",
                          {items, partner, QString::fromUtf8(kind)});
        };
        const auto balance = [&](const char* column) {
            return number(QStringLiteral("select ") + QLatin1String(column) +
                              QStringLiteral(" from BM_WLDW where BM=?"),
                          {partner});
        };
        // Each of the four kinds has its own balance column. C1 has 120 receivable and 50 + 20 =
        // 70 received in advance, S1 has 300 payable, C2 has 70 receivable, and the rest must be 0
        // on both sides.
        EXPECT_EQ(item("应收账款"), balance("YINSYE")) << p;
        EXPECT_EQ(item("预收账款"), balance("YUSYE")) << p;
        EXPECT_EQ(item("应付账款"), balance("YINFYE")) << p;
        EXPECT_EQ(item("预付账款"), balance("YUFYE")) << p;
    }

    // Members: enabled ones, each total on its own document; M1 has only spending.
    EXPECT_ROWS(rows("select Z.ZY,M.XH,M.DWBM,M.DWMC,M.KXLX,coalesce(M.YJS,-1),"
                     "coalesce(M.EJS,-1),M.WJS from QCWLD_MX M "
                     "join QCWLD_ZB Z on Z.ID=M.ID where Z.RQ>='2026-01-01' and "
                     "Z.ZY<>'年初结转-应收应付' order by Z.ID,M.XH"),
                (QStringList{"年初结转-累计消费|1|M1|会员M1|累计消费|-1|-1|500",
                             "年初结转-会员充值|1|M2|会员M2|会员充值|300|100|200",
                             "年初结转-会员积分|1|M2|会员M2|会员积分|80|20|60"}));

    // The period is January of the next year, in the row and in memory; enabling unchanged.
    EXPECT_ROWS(rows("select QYBJ,QYND,QYYF,DQYF from GG_XTBL"), QStringList{"T|2026|1|1"});
    // LoadOptions is not called after the carry-over, so these values show that CarryOver itself
    // brought the variables up to date.
    EXPECT_EQ(period(), QStringLiteral("2026/1/1"));
    // Partner rows are only read.
    EXPECT_ROWS(rows("select LJXF,CARD_YE,SYJF from BM_WLDW where BM='M2'"),
                QStringList{"0|200|60"});
}

TEST_P(YearEndTest, ASecondCarryOverOrOneWithAuditedNewYearDocumentsIsRefused) {
    fillYear();
    // The open amount is 0, so it is the audited state alone that blocks the carry-over, not an
    // amount still to be settled.
    bill("XSD_ZB", "XSD-NEW", "2026-01-03 09:00:00", "T", "C1", 0);
    const QStringList before = everything();
    // FAIL records the failure and returns from the test instead of throwing, so the catch below
    // sees only a real refusal. Any other exception type would also fail the test.
    try {
        CarryOver(db(), kYear, TFormDM::options);
        FAIL() << "carried over with an audited bill of the new year";
    } catch (const YearEndCarryOver::Refusal& e) {
        EXPECT_EQ(e.text(), QStringLiteral("[2026]年已有已审核的业务单据[销售出库单 XSD-NEW]，请先"
                                           "删除或取消审核后再结转！"));
    }
    EXPECT_ROWS(everything(), before);

    // Unaudited, it does not stop the carry-over; a second run is refused and changes nothing.
    sql(QStringLiteral("update XSD_ZB set SH='F' where ID='XSD-NEW'"));
    CarryOver(db(), kYear, TFormDM::options);
    EXPECT_TRUE(YearEndCarryOver::CarriedOver(db(), kYear));
    // The first round is refused with the period already at 2026. Before the second, the period
    // row is put back to 2025 and reloaded, so the new opening documents are what is left to
    // refuse on. The snapshot is taken anew in each round because that update changes it.
    for (int round = 0; round < 2; ++round) {
        const QStringList after = everything();
        try {
            CarryOver(db(), kYear, TFormDM::options);
            FAIL() << "carried over twice";
        } catch (const YearEndCarryOver::Refusal& e) {
            EXPECT_EQ(e.text(), QStringLiteral("[2025]年已经结转，不能重复结转！"));
        }
        EXPECT_ROWS(everything(), after);
        // The documents alone are enough to refuse, when the period was put back by hand.
        sql(QStringLiteral("update GG_XTBL set QYND=2025"));
        TFormDM::LoadOptions();
    }
}

// The unsettled-bills register shows the same open amounts at 31 December, from the year's
// bills, and on 1 January after the clearing, from the carried items alone.
TEST_P(YearEndTest, TheRegisterOpensTheNewYearWithTheOldYearsOpenAmounts) {
    fillYear();
    // Gives one text per kind of balance, in the order receivable, payable, advance received,
    // advance paid. Rows of the same partner name are added up, so one item may replace several
    // bills without changing the result.
    auto totals = [&](const QDate& cutOff) {
        QStringList out;
        for (const auto balance : {BillRegister::Receivable, BillRegister::Payable,
                                   BillRegister::AdvanceReceived, BillRegister::AdvancePaid}) {
            // today is set to the cut-off date as well, so the filter does not carry the date of
            // the machine running the test.
            BillRegister::Filter filter;
            filter.balance = balance;
            filter.cutOff = cutOff;
            filter.today = cutOff;
            // A QMap iterates in key order, which makes the joined text the same however the
            // register sorts its rows.
            QMap<QString, double> open;
            // The total row comes first.
            for (const BillRegister::Row& row : BillRegister::collect(db(), filter).mid(1))
                open[row.partnerName] += row.open.value_or(0);
            QStringList parts;
            for (auto it = open.cbegin(); it != open.cend(); ++it)
                parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
            out << parts.join(QLatin1Char(','));
        }
        return out;
    };
    const QStringList before = totals(QDate(2025, 12, 31));
    // Written out so that the comparison after the clearing cannot pass on two empty lists. The
    // two advance amounts of C1, 50 and 20, show as one 70, and nothing was paid in advance.
    EXPECT_ROWS(before, (QStringList{"单位=120,客户乙=70", "单位=300", "单位=70", ""}));
    CarryOver(db(), kYear, TFormDM::options);
    Clear(db(), kYear);
    EXPECT_ROWS(totals(QDate(2026, 1, 1)), before);
}

// The partner ledger on 1 January closes each partner at its closing balances of 31 December,
// the year's documents cleared.
TEST_P(YearEndTest, ThePartnerLedgerOpensTheNewYearAtTheOldClosingBalances) {
    fillYear();
    // Returns the closing amounts of the last ledger row, in the order YS, YF, US, UF. A ledger
    // without rows gives an empty list, which differs from four zeros.
    auto closing = [&](const QDate& start, const QDate& end, const char* partner) {
        const PartnerLedger::Result r =
            PartnerLedger::summarise(db(), start, end, QString::fromLatin1(partner));
        // An ASSERT macro returns without a value and would not compile in a lambda that returns a
        // list, so this is an EXPECT.
        EXPECT_TRUE(r.refusal.isEmpty());
        QStringList out;
        if (r.rows.isEmpty())
            return out;
        for (const auto g :
             {PartnerLedger::YS, PartnerLedger::YF, PartnerLedger::US, PartnerLedger::UF})
            out << QString::number(
                r.rows.last().amounts[size_t(PartnerLedger::at(g, PartnerLedger::YE))].value_or(0));
        return out;
    };
    // The new year is asked for on a single day, the date the carried documents bear.
    const QDate first(2025, 1, 1), last(2025, 12, 31), opening(2026, 1, 1);
    const QStringList s1 = closing(first, last, "S1"), c1 = closing(first, last, "C1");
    // The old closing figures are fixed first: 300 payable for S1, and for C1 120 receivable with
    // 70 received in advance. Otherwise two equally wrong ledgers would compare as equal.
    EXPECT_ROWS(s1, (QStringList{"0", "300", "0", "0"}));
    EXPECT_ROWS(c1, (QStringList{"120", "0", "70", "0"}));
    CarryOver(db(), kYear, TFormDM::options);
    Clear(db(), kYear);
    EXPECT_ROWS(closing(opening, opening, "S1"), s1);
    EXPECT_ROWS(closing(opening, opening, "C1"), c1);
}

// Two workstations carry the same year over at once: one writes, the other is refused, and no
// number is used twice.
TEST_P(YearEndTest, TwoCarryOversAtOnceWriteOneSetOfDocuments) {
    fillYear();
    const ConnectionParams params = set().params();
    // Each thread opens its own connection and works on its own copy of the login options, so the
    // two runs meet only in the database, as two workstations would.
    const QStringList errors = runConcurrently(2, [&](int) {
        Connection conn;
        conn.open(params);
        LoginOptions options = TFormDM::options;
        CarryOver(conn, kYear, options);
    });
    // Exactly one error is expected, whichever thread loses, and it must be the ordinary refusal
    // and not a lock or duplicate-key error.
    EXPECT_EQ(errors, QStringList{QStringLiteral("[2025]年已经结转，不能重复结转！")});
    EXPECT_EQ(number("select count(*) from QCKCD_ZB"), 2);
    EXPECT_EQ(number("select count(*) from QCWLD_ZB where RQ>='2026-01-01'"), 4);
    EXPECT_EQ(number("select count(*) from QCKMD_ZB where RQ>='2026-01-01'"), 1);
    // Each counter equals the number of documents of its kind counted above, so the refused run
    // left no gap in the numbers.
    EXPECT_ROWS(rows("select DJLX,LSH from GG_LSH order by DJLX"),
                (QStringList{"QCKCD|2", "QCKMD|1", "QCWLD|4"}));
}

TEST_P(YearEndTest, TheAccountDocumentIsWrittenUnlessEveryBalanceAndSumIsZero) {
    account("1", "1", "资产", "*", -1, "借");
    account("1,1001", "1001", "现金", "1", 0, "借");
    // There are no vouchers here, so the 40 can reach the new year only through the opening
    // balance.
    openingBalance("QCKMD-OLD", "1,1001", "借", 40, 0);
    auto written = CarryOver(db(), kYear, TFormDM::options);
    ASSERT_FALSE(written.accountBill.isEmpty()) << "a year without vouchers";
    EXPECT_EQ(
        number("select NC_JF from QCKMD_MX where KMID='1,1001' and ID=?", {written.accountBill}),
        40);
    // Nothing at all in the next year: no document, no number, but the period moves.
    sql(QStringLiteral("delete from QCKMD_MX"));
    // Removes the old opening document and the one just written for 2026, which would otherwise be
    // carried on into 2027. The accounts stay, so the next run does meet accounts, all with zero
    // balances.
    sql(QStringLiteral("delete from QCKMD_ZB"));
    // Possible without any setup because the run before moved the period to 2026.
    written = CarryOver(db(), kYear + 1, TFormDM::options);
    EXPECT_TRUE(written.accountBill.isEmpty());
    EXPECT_TRUE(written.stockBills.isEmpty());
    EXPECT_TRUE(written.itemsBill.isEmpty());
    EXPECT_TRUE(written.memberBills.isEmpty());
    EXPECT_EQ(number("select count(*) from QCKMD_ZB"), 0);
    EXPECT_EQ(period(), QStringLiteral("2027/1/1"));
}

TEST_P(YearEndTest, AFaultAtAnyStatementOfTheCarryOverLeavesEverythingAsBefore) {
    fillYear();
    // Adds the period in memory to the tables, so a failed run that rolled back the rows but kept
    // the new variables is caught. The lambda returns the list by value, so no reference to the
    // temporary escapes.
    auto snapshot = [&] { return everything() << period(); };
    const int k = failEachStatement(
        db(), [&] { CarryOver(db(), kYear, TFormDM::options); }, snapshot);
    // A lower bound to show that faults really struck inside the carry-over. The checks after it
    // confirm that the year ends up carried over once, with its four item documents.
    EXPECT_GT(k, 20);
    EXPECT_ROWS(rows("select QYND,QYYF,DQYF from GG_XTBL"), QStringList{"2026|1|1"});
    EXPECT_EQ(number("select count(*) from QCWLD_ZB where RQ>='2026-01-01'"), 4);
}

TEST_P(YearEndTest, ClearingDeletesTheYearKeepingDeferredExpensesAndTheNewYear) {
    fillYear();
    // RKD4 is from 2024: it and its line are expected to go as well, so the clearing takes earlier
    // years along with the one named.
    sql(QStringLiteral("insert into RKD_MX(ID,XH,SPBM,SL) values('RKD1',1,'P1',1),('RKD4',1,'P1',"
                       "1)"));
    sql(QStringLiteral("insert into RKD_JS(ID,XH,BM,JSJE) values('RKD1',1,'01',5)"));
    // A deferred expense with an amount still to amortise on one of its lines, and one done.
    sql(QStringLiteral("insert into FSD_ZB(ID,RQ,SH) values('FSD1','2025-02-01','T'),('FSD2',"
                       "'2025-02-02','T')"));
    // The second line of FSD1 has 20 - 10 = 10 left, which keeps the whole document, its finished
    // first line and its FSD_JS row included. FSD2 has nothing left and goes.
    sql(QStringLiteral("insert into FSD_MX(ID,XH,DTX,ETX,WTX) values('FSD1',1,10,10,0),('FSD1',2,"
                       "20,10,10),('FSD2',1,5,5,0)"));
    sql(QStringLiteral("insert into FSD_JS(ID,XH,BM,JSJE) values('FSD1',1,'01',30),('FSD2',1,'01'"
                       ",5)"));

    try {
        Clear(db(), kYear);
        FAIL() << "cleared before the carry-over";
    } catch (const YearEndCarryOver::Refusal& e) {
        EXPECT_EQ(e.text(), QStringLiteral("请先执行[第二步：帐套结转]！"));
    }
    // All four purchase bills are still there, so the refusal came before anything was deleted.
    EXPECT_EQ(number("select count(*) from RKD_ZB"), 4);

    CarryOver(db(), kYear, TFormDM::options);
    // The new year's first bill, with its line.
    bill("RKD_ZB", "RKD-NEW", "2026-01-02", "T", "S1", 10);
    sql(QStringLiteral("insert into RKD_MX(ID,XH,SPBM,SL) values('RKD-NEW',1,'P1',1)"));
    // Taken after the carry-over and before the clearing, so it lists just the opening documents
    // that must survive. Ordering by the first column makes the union comparable as text.
    const QStringList newOpening = rowsOf(db(), {"select ID from QCKCD_ZB where RQ>='2026-01-01' "
                                                 "union all select ID from QCWLD_ZB where "
                                                 "RQ>='2026-01-01' union all select ID from "
                                                 "QCKMD_ZB where RQ>='2026-01-01' order by 1"});
    EXPECT_GT(Clear(db(), kYear), 10);

    EXPECT_ROWS(rows("select ID from RKD_ZB"), QStringList{"RKD-NEW"});
    EXPECT_ROWS(rows("select ID from RKD_MX"), QStringList{"RKD-NEW"});
    EXPECT_EQ(number("select count(*) from RKD_JS"), 0);
    EXPECT_EQ(number("select count(*) from XSD_ZB"), 0);
    EXPECT_EQ(number("select count(*) from JZPZ_MX"), 0);
    EXPECT_ROWS(rows("select ID from FSD_ZB"), QStringList{"FSD1"});
    EXPECT_ROWS(rows("select ID,XH from FSD_MX order by XH"), (QStringList{"FSD1|1", "FSD1|2"}));
    EXPECT_ROWS(rows("select ID from FSD_JS"), QStringList{"FSD1"});
    // The old opening documents went; the new ones stay whole.
    EXPECT_ROWS(rowsOf(db(), {"select ID from QCKCD_ZB union all select ID from QCWLD_ZB union all "
                              "select ID from QCKMD_ZB order by 1"}),
                newOpening);
    // Lines are checked apart from their heads, since deleting a head alone would leave orphans
    // that the ID lists above do not show.
    EXPECT_EQ(number("select count(*) from QCWLD_MX where ID='QC1'"), 0);
    EXPECT_EQ(number("select count(*) from QCKMD_MX where ID like 'QCKMD-OLD%'"), 0);
    // Eight lines should remain, five open items and three member lines, so the new documents kept
    // their lines and not just their heads.
    EXPECT_GT(number("select count(*) from QCWLD_MX"), 5);

    // A second clearing finds nothing to delete.
    const QStringList after = everything();
    EXPECT_EQ(Clear(db(), kYear), 0);
    EXPECT_ROWS(everything(), after);
}

TEST_P(YearEndTest, AFaultAtAnyStatementOfTheClearingLeavesEverythingAsBefore) {
    fillYear();
    // A fully amortised expense gives the clearing a row to delete in the FSD tables too, so a
    // fault there has something to roll back.
    sql(QStringLiteral("insert into FSD_ZB(ID,RQ,SH) values('FSD2','2025-02-02','T')"));
    sql(QStringLiteral("insert into FSD_MX(ID,XH,DTX,ETX,WTX) values('FSD2',1,5,5,0)"));
    CarryOver(db(), kYear, TFormDM::options);
    // The carry-over above has to come first, as Clear would refuse without it and no fault would
    // reach the deletions.
    const int k = failEachStatement(
        db(), [&] { Clear(db(), kYear); }, [&] { return everything(); });
    EXPECT_GT(k, 50);
    EXPECT_EQ(number("select count(*) from RKD_ZB"), 0);
    EXPECT_EQ(number("select count(*) from FSD_ZB"), 0);
}

TEST_P(YearEndTest, TheDialogAsksChecksAndReports) {
    fillYear();
    RegisterMaintenanceForms();
    ASSERT_TRUE(FormRegistry::instance().contains(QStringLiteral("XT_JZ")));
    ScriptedPrompt prompt;
    // The dialog proposes the year before the server date, so 4 March 2026 gives 2025.
    ServerDate = QDate(2026, 3, 4);
    TFormZT_JZ form;
    EXPECT_EQ(form.Edit_ND->text(), QStringLiteral("2025"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("帐套年终结转"));

    // With no year entered the click must end at this message: the backup question is not asked.
    form.Edit_ND->clear();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("请先填写[结转数据所属年度]！")});

    // No to the backup question changes nothing.
    prompt.clear();
    const QStringList before = everything();
    QTest::keyClicks(form.Edit_ND, QStringLiteral("2025"));
    prompt.answer(ID::NO);
    form.BitBtn2Click();
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral(
                  "为确保数据安全，在结转前应先备份[2025]年帐套，您确信已经备份了吗？")});
    // The mask picks the bits that name the default button. The second one is No, so pressing
    // Enter by habit does not start the carry-over.
    EXPECT_EQ(prompt.last().flags & 0xF00, int(MB::DEFBUTTON2));
    EXPECT_ROWS(everything(), before);

    // A failure is reported with its reason and leaves nothing.
    prompt.clear();
    prompt.answer(ID::YES);
    // Arms a fault at the twelfth statement, well inside the carry-over. It is disarmed right
    // after the click, so the snapshot read through the same connection is not hit by it.
    db().failAtStatement(12);
    form.BitBtn2Click();
    db().failAtStatement(0);
    // The backup question and the failure message. This is an ASSERT because the next line reads
    // the last prompt.
    ASSERT_EQ(prompt.count(), 2);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("帐套结转失败！原因：")))
        << prompt.last().text.toStdString();
    EXPECT_ROWS(everything(), before);

    prompt.clear();
    prompt.answer(ID::YES);
    form.BitBtn2Click();
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("帐套结转成功！"));
    EXPECT_EQ(period(), QStringLiteral("2026/1/1"));
    EXPECT_TRUE(AccountSetEnabled);

    // The form still holds 2025, so the same click now runs into the refusal, which is shown as
    // its plain text without the failure prefix.
    prompt.clear();
    prompt.answer(ID::YES);
    form.BitBtn2Click();
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("[2025]年已经结转，不能重复结转！"));

    prompt.clear();
    prompt.answer(ID::YES);
    form.BitBtn3Click();
    EXPECT_EQ(
        prompt.texts(),
        (QStringList{
            QStringLiteral("为确保数据安全，在清理2025年数据前，请您确认已经结转成功，继续吗？"),
            QStringLiteral("帐套清理成功！")}));
    EXPECT_EQ(number("select count(*) from RKD_ZB"), 0);

    // Step 1 opens the backup dialog.
    prompt.clear();
    QString opened;
    // The callback stands in for the user at a modal dialog: it notes the class and returns at
    // once, so the test does not wait for input.
    prompt.answerModal([&](QDialog* d) {
        opened = d->metaObject()->className();
        return 0;
    });
    form.BitBtn1Click();
    EXPECT_EQ(opened, QStringLiteral("TFormZT_Backup"));
}

// Every test above runs once per engine, so an expected text has to hold for both; a value that
// the engines format differently would fail on one of them.
INSTANTIATE_TEST_SUITE_P(Engines, YearEndTest, ::testing::Values(Engine::Sqlite, Engine::Postgres));

#ifdef YEAR_END_WORKER
// Steps 2 and 3 run by a worker process (YearEndWorker.cc) killed by SIGKILL before each of their
// statements in turn, on a fresh copy of the fixture year each time.
class YearEndCrashTest : public YearEndTest {
protected:
    // The statements the worker ran, or -1 when it was killed.
    int runWorker(const char* steps, int kill) {
        // The worker's output goes to files, from which the statement count and any error text are
        // read once it has ended.
        const QString out = set().folder().file("year.out"), err = set().folder().file("year.err");
        QList<QByteArray> args =
            helper_process::connectionArguments(set().params(), set().folder().path());
        // steps is "2" for the carry-over, "3" for the clearing or "23" for both in one process. A
        // kill number of 0 means an undisturbed run.
        args << "year=2025" << QByteArray("steps=") + steps << "kill=" + QByteArray::number(kill);
        const pid_t pid = helper_process::start(YEAR_END_WORKER, args, out, err);
        // Returns 0 and not -1, so a caller that expects a kill does not take a failed start for
        // one. The other failure paths below do the same.
        if (pid == 0) {
            ADD_FAILURE() << "cannot start " << YEAR_END_WORKER;
            return 0;
        }
        int status = 0;
        // Polls without blocking, so that a worker that hangs can be given up instead of stalling
        // the whole test run.
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            // 60000 rounds of at least 1 ms each, so a minute or more. The call is written ::kill
            // because the parameter of that name hides the function, and the blocking waitpid
            // after it reaps the process.
            if (waited == 60000) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the worker hung at statement " << kill;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        waitAlone();
        // Only SIGKILL counts as the planned end; a crash by another signal falls through and is
        // reported as a failure.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the worker failed at kill point " << kill << ": "
                          << helper_process::fileText(err).toStdString();
            return 0;
        }
        // Takes what follows the first space as the count. Text that is not a number gives 0,
        // which the callers' lower bounds reject.
        return helper_process::fileText(out).section(QLatin1Char(' '), 1).trimmed().toInt();
    }
    // Lets go of the current set, then runs the whole SetUp again and refills the year, so no
    // trace of the last killed run is left.
    void freshYear() {
        set_.reset();
        YearEndTest::SetUp();
        fillYear();
    }
};

TEST_P(YearEndCrashTest, AKilledStepLeavesAllOrNothingAndTheNextRunCompletes) {
    fillYear();
    // The three states every later run is measured against: before, after the carry-over, and
    // after the clearing. The two steps run separately here to learn how many statements each
    // takes.
    const QStringList start = everything();
    const int carry = runWorker("2", 0);
    const QStringList carried = everything();
    const int clear = runWorker("3", 0);
    const QStringList cleared = everything();
    ASSERT_GT(carry, 20);
    ASSERT_GT(clear, 20);
    // If a step changed nothing in the snapshot, "all" and "nothing" would look alike and the loop
    // below would prove nothing.
    ASSERT_NE(carried, start);
    ASSERT_NE(cleared, carried);
    // Every statement; under the sanitizers, whose workers run several times slower, every
    // third and the two steps' first and last.
#if defined(__SANITIZE_ADDRESS__)
    const int stride = 3;
#else
    const int stride = 1;
#endif
    QList<int> kills;
    // Statements are counted on across both steps: with 41 and 60 of them, k runs to 101 and 42 is
    // the first of the clearing. A stride of 3 takes 1, 4, 7 and so on, and would miss 41, 42 and
    // 101, so these are added by name.
    for (int k = 1; k <= carry + clear; ++k)
        if ((k - 1) % stride == 0 || k == carry || k == carry + 1 || k == carry + clear)
            kills << k;
    for (int k : kills) {
        // EXPECT failures do not leave the loop by themselves; stopping at the first one saves
        // building a new set for every remaining statement.
        if (HasFailure())
            break;
        freshYear();
        // The worker must really die at statement k; otherwise the state checked next would be
        // that of a finished run.
        ASSERT_EQ(runWorker("23", k), -1) << "not killed at statement " << k;
        // Nothing of the step killed; the carry-over stays whole when the clearing was killed.
        EXPECT_ROWS(everything(), k <= carry ? start : carried) << "killed at statement " << k;
        // The next run completes, under the numbers an undisturbed run takes.
        EXPECT_GT(runWorker(k <= carry ? "23" : "3", 0), 0);
        // After a kill in the clearing, step 3 alone was rerun, because a second carry-over would
        // be refused. The snapshot includes the document numbers, so a killed run must not have
        // used any up.
        EXPECT_ROWS(everything(), cleared) << "rerun after statement " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, YearEndCrashTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres));
#endif

} // namespace
