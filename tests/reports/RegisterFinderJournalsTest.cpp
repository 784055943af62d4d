/*
 * Checks the bill register, the document finder and the sales and purchase journals against small
 * sets of rows whose results can be worked out by hand. A test writes headers straight into the
 * tables through doc, open and openingLine, or whole bills through the fixture's bill, then runs a
 * report and compares its rows, often as text joined with bars. Some figures are also held against
 * a second source: the open-item windows, a bare SQL sum, or the sales and purchase summaries. The
 * operator's rights sit in globals that outlive a call, so a test that narrows them puts LoginName
 * back before it needs all departments again.
 */
#include "platform/db/Dataset.h"
#include "reports/BillRegister.h"
#include "reports/DocumentFinder.h"
#include "reports/Journals.h"
#include "reports/PartnerLedger.h"
#include "reports/PurchaseReports.h"
#include "reports/SalesReports.h"
#include "tests/reports/SalesFixture.h"

#include <QStringList>

namespace {

// Twelve significant digits hide the rounding noise of summed doubles. An absent value becomes an
// empty cell, which keeps it apart from a real 0.
QString amount(const std::optional<double>& v) {
    return v ? QString::number(*v, 'g', 12) : QString();
}

// Documents written as bare rows over the sales fixture: customers C1, C2, supplier G1.
class RegisterTest : public SalesTest {
protected:
    // A header of table with the given columns (ID, RQ, SH added).
    void doc(const char* table, const QString& id, const QString& when,
             const QList<QPair<const char*, QVariant>>& values, bool audited = true) {
        // ID, RQ and SH lead both lists, and each value is appended together with its column, so
        // names and binds stay in step. Table and column names go into the SQL text because only
        // values can be bound.
        QStringList cols{QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("SH")};
        QVariantList binds{id, when, audited ? QStringLiteral("T") : QStringLiteral("F")};
        for (const auto& [c, v] : values) {
            cols << QLatin1String(c);
            binds << v;
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        exec(QStringLiteral("insert into %1(%2) values(%3)")
                 .arg(QLatin1String(table), cols.join(','), marks.join(',')),
             binds);
    }
    // An open sales-side document of C1 in store 01.
    void open(const char* table, const QString& id, const QString& when, double due, double open,
              const QVariant& dueDate = QVariant(), const char* dueColumn = "SKQZ",
              const QString& partner = QStringLiteral("C1"), const QString& dept = "01") {
        // The settled part is derived so that EJS + WJS gives the amount due: due 100 with open 40
        // stores EJS 60 and WJS 40. Callers pass just the two amounts and cannot make the three
        // disagree.
        QList<QPair<const char*, QVariant>> v{{"DWBM", partner},   {"DWMC", partner},
                                              {"BMBM", dept},      {"ZJE", due},
                                              {"EJS", due - open}, {"WJS", open}};
        // Money documents carry their amount in ZJE alone.
        if (!QStringList{"SRD_ZB", "ZCD_ZB", "SKD_ZB", "FKD_ZB"}.contains(QLatin1String(table)))
            v << qMakePair("YJS", QVariant(due));
        // An invalid QVariant leaves the due column out of the insert altogether. The receipt
        // tested as an overdue payable passes FKQZ here instead of the default SKQZ.
        if (dueDate.isValid())
            v << qMakePair(dueColumn, dueDate);
        doc(table, id, when, v);
    }
    // The total row gets the same five cells with only its label and open amount filled, as in 合
    // 计||||307.
    static QStringList text(const QList<BillRegister::Row>& rows) {
        QStringList out;
        for (const BillRegister::Row& r : rows)
            out << QStringList{r.kind, r.id, r.summary, amount(r.due), amount(r.open)}.join('|');
        return out;
    }
    // Cut-off and today are one fixed day, so results do not depend on the clock. Against 14 March
    // a due date of 10 March has passed and one of 20 March has not.
    BillRegister::Filter filter(BillRegister::Balance b, bool overdue = false) {
        BillRegister::Filter f;
        f.balance = b;
        f.cutOff = QDate(2026, 3, 14);
        f.today = QDate(2026, 3, 14);
        f.overdueOnly = overdue;
        return f;
    }
    void openingLine(const QString& bill, const QString& when, int xh, const QString& kind,
                     const QString& partner, double open, const QVariant& due,
                     const QString& summary, const QString& docKind = QStringLiteral("销售出库单"),
                     const QString& docId = QStringLiteral("OLD1")) {
        // Lines of one bill share a header, so it is written on the first call only; a later call
        // with another date keeps the first one.
        if (scalar("select count(*) from QCWLD_ZB where ID=?", {bill}).toInt() == 0)
            exec("insert into QCWLD_ZB(ID,RQ,SH) values(?,?,'T')", {bill, when});
        // Nothing is settled on an opening line: EJS is 0 and the open amount fills both YJS and
        // WJS. The line carries the kind and number of the old document, and the register shows
        // those (OLD1), not the number of the opening bill.
        exec("insert into QCWLD_MX(ID,XH,DJLX,DJID,DJRQ,DWBM,DWMC,KXLX,YJS,EJS,WJS,JSQZ,BMBM,ZY) "
             "values(?,?,?,?,'2025-11-02',?,?,?,?,0,?,?,'01',?)",
             {bill, xh, docKind, docId, partner, partner, kind, open, open, due, summary});
    }
};

// The rows follow the total with the opening lines first and the documents by date after them: 60
// + 7 + 100 + 50 + 30 + 20 + 40 = 307.
TEST_P(RegisterTest, ReceivablesAllAndOverdue) {
    using namespace BillRegister;
    openingLine("QC1", "2026-01-01", 1, "应收账款", "C1", 60, "2026-02-01", "");
    openingLine("QC1", "2026-01-01", 2, "应收账款", "C1", 7, "2026-04-01", "旧欠");
    open("XSD_ZB", "XS1", "2026-03-01", 100, 100, "2026-03-10");
    open("XSD_ZB", "XS2", "2026-03-02", 50, 50, "2026-03-20");
    open("XSD_ZB", "XS3", "2026-03-03", 30, 30);
    open("XSD_ZB", "XS9", "2026-03-03", 30, 0, "2026-03-01"); // settled
    open("THD_ZB", "TH1", "2026-03-04", 20, 20, "2026-03-05");
    open("SRD_ZB", "SR1", "2026-03-05", 40, 40);
    open("XSD_ZB", "XS4", "2026-03-20", 10, 10, "2026-03-01"); // after the cut-off
    open("XSD_ZB", "XS0", "2025-12-01", 9, 9, "2025-12-02");   // before the opening year
    // Not audited, so it stays out although it is open and past its due date.
    doc("XSD_ZB", "XS5", "2026-03-06", {{"WJS", 5}, {"SKQZ", "2026-03-01"}}, false);

    EXPECT_EQ(text(collect(db(), filter(Receivable))),
              (QStringList{"合  计||||307", "销售出库单|OLD1|期初往来余额|60|60",
                           "销售出库单|OLD1|期初往来余额-旧欠|7|7", "销售出库单|XS1||100|100",
                           "销售出库单|XS2||50|50", "销售出库单|XS3||30|30",
                           "采购退货单|TH1||20|20", "收入单|SR1||40|40"}));
    // The opening line due 1 February, XS1 due 10 March and TH1 due 5 March remain, 60 + 100 + 20
    // = 180. The 7 due 1 April and XS2 due 20 March are not late yet.
    EXPECT_EQ(text(collect(db(), filter(Receivable, true))),
              (QStringList{"合  计||||180", "销售出库单|OLD1|期初往来余额|60|60",
                           "销售出库单|XS1||100|100", "采购退货单|TH1||20|20"}))
        << "overdue only: no income, no document without a due date";
    // The advance balances never filter by due date.
    open("SKD_ZB", "SK1", "2026-03-02", 70, 70);
    // BJ marks the receipt as an advance. SK2 differs from it only in number and in this flag and
    // stays out, which leaves 70 + 15 = 85. Neither listed document has a due date, so an overdue
    // filter would have removed both.
    exec("update SKD_ZB set BJ='T' where ID='SK1'");
    open("SKD_ZB", "SK2", "2026-03-02", 70, 70); // not an advance
    open("XDD_ZB", "XD1", "2026-03-02", 15, 15);
    EXPECT_EQ(text(collect(db(), filter(AdvanceReceived, true))),
              (QStringList{"合  计||||85", "收款单|SK1||70|70", "销售订货单|XD1||15|15"}))
        << "both sort 1: by number on one day";

    // Without an opening bill this year the earlier years' documents come in.
    exec("delete from QCWLD_MX");
    exec("delete from QCWLD_ZB");
    // Row 0 is the total, so value(1) is the earliest document. While the opening bill existed it
    // stood for everything before 2026; now XS0 of December 2025 leads the list. value gives a
    // default row for an index out of range, so a short list fails the comparison instead of
    // stopping the program.
    EXPECT_EQ(collect(db(), filter(Receivable)).value(1).id, QStringLiteral("XS0"));
}

TEST_P(RegisterTest, PartnerAndDepartments) {
    using namespace BillRegister;
    // The three documents differ in partner, department and balance, so each filter below leaves
    // exactly one: C2 gives XS2, department 01 gives XS1 through its section 0101, and the payable
    // side gives RK1.
    open("XSD_ZB", "XS1", "2026-03-01", 100, 100, {}, "SKQZ", "C1", "0101");
    open("XSD_ZB", "XS2", "2026-03-01", 50, 50, {}, "SKQZ", "C2", "02");
    open("RKD_ZB", "RK1", "2026-03-01", 80, 80, "2026-03-01", "FKQZ", "G1", "01");
    Filter f = filter(Receivable);
    f.partner = "C2";
    EXPECT_EQ(text(collect(db(), f)), (QStringList{"合  计||||50", "销售出库单|XS2||50|50"}));
    f.partner.clear();
    f.department = "01";
    EXPECT_EQ(text(collect(db(), f)), (QStringList{"合  计||||100", "销售出库单|XS1||100|100"}))
        << "a department with its sections";
    EXPECT_EQ(text(collect(db(), filter(Payable, true))),
              (QStringList{"合  计||||80", "采购入库单|RK1||80|80"}));
    // An operator without departments still gets the total row, with 0, not an empty list. With
    // rights to 02 the two rows are the total and XS2.
    nonAdministrator("");
    EXPECT_EQ(text(collect(db(), filter(Receivable))), (QStringList{"合  计||||0"}));
    nonAdministrator("02");
    EXPECT_EQ(collect(db(), filter(Receivable)).size(), 2);
}

// The register's open totals per partner and balance are those of the open-item windows.
TEST_P(RegisterTest, AgreesWithTheOpenItems) {
    openingLine("QC1", "2026-01-01", 1, "应收账款", "C1", 60, QVariant(), "");
    openingLine("QC1", "2026-01-01", 2, "应付账款", "G1", 25, QVariant(), "");
    openingLine("QC1", "2026-01-01", 3, "预收账款", "C2", 12, QVariant(), "");
    // Part settled, 100 due and 40 open. All other entries here are wholly open, so this is the
    // one that shows up a side adding the amounts due instead of the open ones.
    open("XSD_ZB", "XS1", "2026-03-01", 100, 40);
    open("XSD_ZB", "XS2", "2026-03-01", 50, 50, {}, "SKQZ", "C2", "02");
    open("THD_ZB", "TH1", "2026-03-04", 20, 20, {}, "SKQZ", "G1");
    open("SRD_ZB", "SR1", "2026-03-05", 40, 40);
    open("RKD_ZB", "RK1", "2026-03-01", 80, 80, {}, "FKQZ", "G1");
    open("XTD_ZB", "XT1", "2026-03-01", 8, 8, {}, "FKQZ", "C1");
    open("ZCD_ZB", "ZC1", "2026-03-01", 9, 9, {}, "FKQZ", "G1");
    open("SKD_ZB", "SK1", "2026-03-02", 70, 70, {}, "SKQZ", "C2");
    // No condition is needed, as the table holds one receipt. Without the flag it would not count
    // as an advance and C2's advance balance would miss its 70.
    exec("update SKD_ZB set BJ='T'");
    open("XDD_ZB", "XD1", "2026-03-02", 15, 15);
    open("FKD_ZB", "FK1", "2026-03-02", 33, 33, {}, "SKQZ", "G1");
    exec("update FKD_ZB set BJ='T'");
    open("DHD_ZB", "DH1", "2026-03-02", 44, 44, {}, "SKQZ", "G1");
    const QDate today(2026, 3, 14);
    for (const char* code : {"C1", "C2", "G1"}) {
        const QString partner = QLatin1String(code);
        // The same number is cast to both enumerations, so they must list their four balances in
        // the same order; reordering one of them would set different balances against each other.
        for (int b = 0; b < 4; ++b) {
            BillRegister::Filter f = filter(BillRegister::Balance(b));
            f.partner = partner;
            const auto items =
                PartnerOpenItems::load(db(), PartnerOpenItems::Balance(b), partner, today);
            // The first row on each side carries the total. Both go through amount, so they are
            // compared as text of twelve digits and not bit by bit, and a partner with nothing
            // open must read the same on both sides.
            EXPECT_EQ(amount(BillRegister::collect(db(), f).first().open),
                      amount(items.first().open))
                << partner.toStdString() << " balance " << b;
        }
    }
}

using namespace DocumentFinder;

// From here on the bare names Filter, Search, Kind and State are the finder's; the journal tests
// further down spell out Journals::Filter.
TEST_P(RegisterTest, FinderOffersOnlyItsKindsAndEveryKindReads) {
    const QList<Offered> offered = OfferedKinds(db());
    QStringList tables;
    for (const Offered& o : offered)
        tables << o.table;
    // An empty list would pass the next check without proving anything.
    EXPECT_FALSE(tables.isEmpty());
    EXPECT_FALSE(tables.contains("QCKCD_ZB")) << "a dictionary kind without columns here";
    exec("insert into GG_TB_ZB(ID,TableName,DisplayName,BillName) "
         "values(99999,'BM_YG;drop','x','恶意')");
    // The new dictionary row names no table the finder knows, so the offer must keep its former
    // size: a dictionary entry alone does not add a kind.
    EXPECT_EQ(OfferedKinds(db()).size(), offered.size());
    // Every kind's columns exist and its search runs with every filter.
    Filter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.product = "P1";
    f.category = "01";
    f.partner = "C1";
    f.department = "01";
    f.receivingDepartment = "02";
    f.state = State::Audited;
    // Every filter is set even where it does not suit the kind, such as a product on a money
    // document, so Search has to cope with filters it cannot apply. A column that the schema lacks
    // would make open throw. The last check demands that each kind in Kinds() is also in the
    // offer, so adding one there needs a dictionary entry and its columns too.
    for (const Kind& k : Kinds()) {
        Dataset d(&db());
        EXPECT_NO_THROW(d.open(EmptyStatement(k))) << k.table;
        const auto s = Search(k, f);
        EXPECT_NO_THROW(d.open(s.sql, s.binds)) << k.table;
        EXPECT_TRUE(tables.contains(QLatin1String(k.table))) << k.table;
    }
}

TEST_P(RegisterTest, FinderCaptionsCostsAndFooters) {
    // FindKind's result is used without a check, so only tables of known kinds may be passed.
    const auto caption = [](const char* table, const char* column) {
        return FindKind(QLatin1String(table))->caption(QLatin1String(column));
    };
    // The same column changes its title with the kind: DWMC is the supplier on a receipt, the
    // customer on a sale and a neutral partner on a money document. ZJE goes by four titles in the
    // same way.
    EXPECT_EQ(caption("RKD_ZB", "DWMC"), "供货商");
    EXPECT_EQ(caption("XSD_ZB", "DWMC"), "客户");
    EXPECT_EQ(caption("CZD_ZB", "DWMC"), "客户");
    EXPECT_EQ(caption("SKD_ZB", "DWMC"), "往来单位");
    EXPECT_EQ(caption("FKD_ZB", "ZJE"), "实付金额");
    EXPECT_EQ(caption("SKD_ZB", "ZJE"), "实收金额");
    EXPECT_EQ(caption("TXD_ZB", "ZJE"), "金额");
    EXPECT_EQ(caption("XSD_ZB", "ZJE"), "总金额");
    EXPECT_EQ(caption("DHD_ZB", "WJS"), "预付款|未结算");
    EXPECT_EQ(caption("XDD_ZB", "YJS"), "预收款|应结算");
    EXPECT_EQ(caption("CZD_ZB", "JE"), "充值金额");
    EXPECT_EQ(caption("YGD_ZB", "LXDH"), "电话");
    EXPECT_EQ(caption("FKD_ZB", "BJMC"), "预付款");
    EXPECT_EQ(FindKind("XSD_ZB")->costColumns(), (QStringList{"ZCB", "ZML"}));
    // On a purchase receipt the amounts are themselves cost figures, settled and open parts
    // included, so nine columns count as cost. A sales bill has two, and a receipt of money has
    // none.
    EXPECT_EQ(FindKind("RKD_ZB")->costColumns(),
              (QStringList{"ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS", "ZZK"}));
    EXPECT_TRUE(FindKind("SKD_ZB")->costColumns().isEmpty());
    EXPECT_EQ(FindKind("JBD_ZB")->footerSums(), (QStringList{"XJ1", "XJ2", "XJ3", "YYJE"}));
    EXPECT_EQ(FindKind("CZD_ZB")->footerSums(), (QStringList{"ZS"}));
    // The raw LX is hidden for HXD_ZB, whose search supplies a readable name in LXMC; in YGD_ZB it
    // stays visible.
    EXPECT_TRUE(FindKind("HXD_ZB")->hidden("LX"));
    EXPECT_FALSE(FindKind("YGD_ZB")->hidden("LX"));
    // The numbers are the LX values stored in HXD_ZB. FinderFilters reads the same names from the
    // LXMC column of the search, so both sources have to agree.
    EXPECT_EQ(WriteOffName(3), "应收冲应收");
    EXPECT_EQ(WriteOffName(4), "应付冲应付");
    EXPECT_FALSE(FindKind("DBD_ZB")->partner());
    EXPECT_TRUE(FindKind("DBD_ZB")->departments());
    EXPECT_FALSE(FindKind("TZD_ZB")->partner());
}

TEST_P(RegisterTest, FinderFilters) {
    // P3 moves to 0101, whose code begins with 01, so a search for category 01 finds it only if
    // sub-categories are included.
    exec("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('0101','树脂',1,'T')");
    product("P3", "子类镜片", 10);
    exec("update BM_SP set LB='0101' where BM='P3'");
    // SHMC is appended only when the statement yields it, so one helper serves kinds with and
    // without that column.
    const auto search = [&](const char* table, const Filter& f) {
        const auto s = Search(*FindKind(QLatin1String(table)), f);
        Dataset d(&db());
        d.open(s.sql, s.binds);
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.valueAt(r, "ID").toString() +
                       (d.hasField("SHMC") ? "|" + d.valueAt(r, "SHMC").toString() : QString());
        return out;
    };
    Filter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    doc("RKD_ZB", "RK1", "2026-03-02", {{"BMBM", "01"}, {"DWBM", "G1"}});
    doc("RKD_ZB", "RK2", "2026-03-03", {{"BMBM", "02"}, {"DWBM", "G1"}}, false);
    // An evening time on the last day of the range; comparing with the bare end date would lose
    // this document.
    doc("RKD_ZB", "RK3", "2026-03-31 18:00:00", {{"BMBM", "0101"}});
    // RK1 has two lines and must still come out once, so lines may decide whether a header matches
    // but must not multiply it.
    exec("insert into RKD_MX(ID,XH,SPBM) values('RK1',1,'P2'),('RK1',2,'P1'),('RK2',1,'P2'),"
         "('RK3',1,'P3')");
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK1|已审核", "RK2|待审核", "RK3|已审核"}));
    f.product = "P1";
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK1|已审核"}));
    f.product.clear();
    f.category = "01";
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK1|已审核", "RK3|已审核"}))
        << "with sub-categories";
    // In the category and department fields % means no restriction, while product and partner are
    // switched off with an empty string.
    f.category = "%";
    f.state = State::Pending;
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK2|待审核"}));
    f.state = State::All;
    f.department = "01";
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK1|已审核", "RK3|已审核"}));
    f.department = "%";
    // condition is a piece of SQL that narrows the result together with the other filters.
    f.condition = "ID='RK3'";
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK3|已审核"}));
    f.condition.clear();
    // Apart from the dates all filters are off by now, so what is missing from the result is cut
    // by the operator's departments alone.
    nonAdministrator("02");
    EXPECT_EQ(search("RKD_ZB", f), (QStringList{"RK2|待审核"}));
    nonAdministrator("");
    EXPECT_TRUE(search("RKD_ZB", f).isEmpty());
    // Both globals go back to the administrator's state; otherwise the searches below would keep
    // running without departments and find nothing.
    LoginName = QStringLiteral("admin");
    RightsDept.clear();

    // Split bills compare the header's product.
    doc("CLD_ZB", "CL1", "2026-03-02", {{"SPBM", "P1"}});
    doc("CLD_ZB", "CL2", "2026-03-02", {{"SPBM", "P3"}});
    // CL2 has P1 on a line but P3 in its header, so a search through the lines would return it for
    // P1. CL1 has no lines at all and must still be found.
    exec("insert into CLD_MX(ID,XH,SPBM) values('CL2',1,'P1')");
    f.product = "P1";
    EXPECT_EQ(search("CLD_ZB", f), (QStringList{"CL1|已审核"}));
    f.product.clear();
    f.category = "0101";
    EXPECT_EQ(search("CLD_ZB", f), (QStringList{"CL2|已审核"}));

    // A money kind has no product filter.
    f.product = "P1";
    doc("SKD_ZB", "SK1", "2026-03-02", {{"BMBM", "01"}, {"DWBM", "C1"}, {"BJ", "T"}});
    doc("SKD_ZB", "SK2", "2026-03-02", {{"BMBM", "01"}, {"DWBM", "C2"}});
    // Product P1 and category 0101 are both still set. SK1 is found all the same, and SK2 drops
    // out through the partner.
    f.partner = "C1";
    Dataset d(&db());
    const auto s = Search(*FindKind("SKD_ZB"), f);
    d.open(s.sql, s.binds);
    ASSERT_EQ(d.recordCount(), 1);
    EXPECT_EQ(d.valueAt(0, "BJMC").toString(), "是");
    f.product.clear();
    f.category = "%";
    f.partner.clear();

    // Transfers by sending, receiving or both departments; rights on either side.
    doc("DBD_ZB", "DB1", "2026-03-02", {{"DCBMBM", "01"}, {"DRBMBM", "02"}, {"QR", "T"}});
    doc("DBD_ZB", "DB2", "2026-03-02", {{"DCBMBM", "02"}, {"DRBMBM", "0101"}});
    f.department = "01";
    // For transfers department looks at the sending side only: DB2 receives in 0101 and is not
    // listed.
    EXPECT_EQ(search("DBD_ZB", f), (QStringList{"DB1|已审核"}));
    f.department = "%";
    f.receivingDepartment = "01";
    EXPECT_EQ(search("DBD_ZB", f), (QStringList{"DB2|已审核"}));
    f.department = "02";
    EXPECT_EQ(search("DBD_ZB", f), (QStringList{"DB2|已审核"}));
    // Both fields must hold at once. DB1 sends from 01 but receives in 02, and DB2 receives in a
    // section of 01 but sends from 02, so neither fits.
    f.department = "01";
    EXPECT_TRUE(search("DBD_ZB", f).isEmpty());
    f.department = f.receivingDepartment = "%";
    // DB2 is visible through its receiving section alone, since its sending department 02 is not
    // among the rights.
    nonAdministrator("0101");
    EXPECT_EQ(search("DBD_ZB", f), (QStringList{"DB2|已审核"}));

    // Write-off kinds named, the five of them.
    LoginName = QStringLiteral("admin");
    // Values 0 to 4 have names. 5 lies one past them and must give an empty name while its row
    // stays in the list.
    for (int k = 0; k < 6; ++k)
        doc("HXD_ZB", QStringLiteral("HX%1").arg(k), "2026-03-02", {{"LX", QString::number(k)}});
    const auto w = Search(*FindKind("HXD_ZB"), f);
    d.open(w.sql, w.binds);
    QStringList names;
    for (int r = 0; r < d.recordCount(); ++r)
        names << d.valueAt(r, "LXMC").toString();
    EXPECT_EQ(names, (QStringList{"预收冲应收", "预付冲应付", "应收冲应付", "应收冲应收",
                                  "应付冲应付", ""}));
}

// The finder's count and amount of audited sales bills against a bare count and sum.
TEST_P(RegisterTest, FinderAgreesWithABareSum) {
    bill("XSD", "X1", "2026-03-02 10:00:00", "01", "C1", {{"P1", 1, 100, 0, 50}});
    bill("XSD", "X2", "2026-03-31 23:30:00", "02", "C2", {{"P2", 2, 60, 0, 20}});
    bill("XSD", "X3", "2026-03-05", "02", "C2", {{"P2", 2, 60, 0, 20}}, false);
    // The search returns the header's ZJE, so it is filled from the lines. The unaudited X3 gets
    // its 60 as well and would raise the sum from 160 to 220 if it got through.
    exec("update XSD_ZB set ZJE=(select sum(JE) from XSD_MX where XSD_MX.ID=XSD_ZB.ID)");
    Filter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    f.state = State::Audited;
    const auto s = Search(*FindKind("XSD_ZB"), f);
    Dataset d(&db());
    d.open(s.sql, s.binds);
    double sum = 0;
    for (int r = 0; r < d.recordCount(); ++r)
        sum += d.valueAt(r, "ZJE").toDouble();
    // The bare queries have no date range; they match because all these bills lie in March, X2
    // half an hour before its end. Whole amounts add exactly in doubles, so plain equality is
    // enough.
    EXPECT_EQ(d.recordCount(), scalar("select count(*) from XSD_ZB where SH='T'").toInt());
    EXPECT_EQ(sum, number("select sum(ZJE) from XSD_ZB where SH='T'"));
    EXPECT_EQ(sum, 160);
}

TEST_P(RegisterTest, JournalsNetReturnsAndFilter) {
    using Journals::conditionText;
    using Journals::Sales;
    using Journals::statement;
    // The journal shows the first number of a line as quantity, the second as amount and the last
    // as cost. T1 below has the same time as X1 and sorts before it by number, so the expected
    // order needs the kind to count before the number.
    bill("XSD", "X1", "2026-03-02 10:00:00", "01", "C1",
         {{"P1", 2, 200, 0, 80}, {"P2", 1, 50, 0, 20}});
    bill("XTD", "T1", "2026-03-02 10:00:00", "01", "C1", {{"P1", 1, 100, 0, 40}});
    bill("XSD", "X2", "2026-03-31 23:30:00", "02", "C2", {{"P2", 1, 60, 0, 25}});
    bill("XSD", "X3", "2026-03-05", "02", "C2", {{"P2", 5, 500, 0, 5}}, false);
    exec("update XSD_ZB set WJS=0 where ID='X1'");
    exec("update XSD_ZB set WJS=10 where ID='X2'");
    const auto lines = [&](Journals::Kind kind, const Journals::Filter& f) {
        const auto s = statement(db().dialect(), kind, f);
        Dataset d(&db());
        d.open(s.sql, s.binds);
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << QStringList{d.valueAt(r, "DJLX").toString(),
                               d.valueAt(r, "DJID").toString(),
                               d.valueAt(r, "SPBM").toString(),
                               QString::number(d.valueAt(r, "SL").toDouble()),
                               QString::number(d.valueAt(r, "JE").toDouble()),
                               QString::number(d.valueAt(r, "XSCB").toDouble())}
                       .join('|');
        return out;
    };
    Journals::Filter f;
    f.from = QDate(2026, 3, 2);
    f.to = QDate(2026, 3, 31);
    EXPECT_EQ(lines(Sales, f),
              (QStringList{"销售出库单|X1|P1|2|200|80", "销售出库单|X1|P2|1|50|20",
                           "销售退货单|T1|P1|-1|-100|-40", "销售出库单|X2|P2|1|60|25"}))
        << "the return after the bill of its day; 23:30 of the end day counts";
    f.unsettled = true;
    EXPECT_EQ(lines(Sales, f), (QStringList{"销售出库单|X2|P2|1|60|25"}));
    f.unsettled = false;
    f.settled = true;
    EXPECT_EQ(lines(Sales, f).size(), 3) << "the return has no open amount either";
    f.settled = false;
    f.partner = "C2";
    EXPECT_EQ(lines(Sales, f).size(), 1);
    f.partner.clear();
    // The pattern matches X1 and T1 but not X2. It contains %1, which QString::arg takes for a
    // place marker, so the condition must reach the SQL without a later arg call running over it.
    f.condition = conditionText("DJID like '%1%'");
    EXPECT_EQ(lines(Sales, f), (QStringList{"销售出库单|X1|P1|2|200|80", "销售出库单|X1|P2|1|50|20",
                                            "销售退货单|T1|P1|-1|-100|-40"}))
        << "on both halves";
    f.condition.clear();
    f.department = "02";
    EXPECT_EQ(lines(Sales, f), (QStringList{"销售出库单|X2|P2|1|60|25"}));
    f.department = "%";
    nonAdministrator("");
    EXPECT_TRUE(lines(Sales, f).isEmpty());
    LoginName = QStringLiteral("admin");

    // The footer nets the returns, as the sales summary does.
    const auto s = statement(db().dialect(), Sales, f);
    Dataset d(&db());
    d.open(s.sql, s.binds);
    // Returns arrive already negative, so plain addition nets them: the amount is 200 + 50 - 100 +
    // 60 = 210 and the cost 80 + 20 - 40 + 25 = 85.
    double JE = 0, XSCB = 0, XSML = 0;
    for (int r = 0; r < d.recordCount(); ++r) {
        JE += d.valueAt(r, "JE").toDouble();
        XSCB += d.valueAt(r, "XSCB").toDouble();
        XSML += d.valueAt(r, "XSML").toDouble();
    }
    // The summary takes its dates from the journal's filter, whose other restrictions are off
    // again, so both cover the same documents. Only the summary's total is read.
    ReportSummary::Filter rf = period(f.from, f.to);
    const ReportSummary::Table t =
        SalesReports::SalesSummary(db(), rf, ReportSummary::GroupingOf(db().dialect(), "部门"));
    EXPECT_EQ(JE, ReportSummary::n(t.total()[t.column("SXJE")]));
    EXPECT_EQ(XSCB, ReportSummary::n(t.total()[t.column("XSCB")]));
    EXPECT_EQ(XSML, ReportSummary::n(t.total()[t.column("XSML")]));
    EXPECT_EQ(JE, 210);
}

TEST_P(RegisterTest, PurchaseJournalBareDatesAndNet) {
    using Journals::costColumns;
    using Journals::Purchase;
    using Journals::statement;
    // R1 and H1 have a date without a time, R2 a time late on the last day, and both forms must
    // fall within the range. R3 is not audited and would add 5.
    exec("insert into RKD_ZB(ID,RQ,BMBM,DWBM,SH) values('R1','2026-03-02','01','G1','T'),"
         "('R2','2026-03-31 23:30:00','01','G1','T'),('R3','2026-03-03','01','G1','F')");
    exec("insert into THD_ZB(ID,RQ,BMBM,DWBM,SH) values('H1','2026-03-02','01','G1','T')");
    exec("insert into RKD_MX(ID,XH,SPBM,SL,DJ,JE) values('R1',1,'P1',10,8,80),"
         "('R2',1,'P2',1,5,5),('R3',1,'P2',1,5,5)");
    exec("insert into THD_MX(ID,XH,SPBM,SL,DJ,JE) values('H1',1,'P1',2,8,16)");
    Journals::Filter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    const auto s = statement(db().dialect(), Purchase, f);
    Dataset d(&db());
    d.open(s.sql, s.binds);
    QStringList out;
    double JE = 0;
    for (int r = 0; r < d.recordCount(); ++r) {
        out << d.valueAt(r, "DJID").toString() + "|" +
                   QString::number(d.valueAt(r, "SL").toDouble()) + "|" +
                   QString::number(d.valueAt(r, "DJ").toDouble());
        JE += d.valueAt(r, "JE").toDouble();
    }
    // A return negates the quantity but keeps its price positive, so H1 reads -2 at 8. It follows
    // R1 of the same day although it comes first by number.
    EXPECT_EQ(out, (QStringList{"R1|10|8", "H1|-2|8", "R2|1|5"}));
    // The bare sums give 80 + 5 = 85 received and 16 sent back, which leaves 69.
    EXPECT_EQ(JE, number("select sum(M.JE) from RKD_ZB Z,RKD_MX M where Z.ID=M.ID and "
                         "Z.SH='T'") -
                      number("select sum(M.JE) from THD_ZB Z,THD_MX M where Z.ID=M.ID and "
                             "Z.SH='T'"));
    // The footer is the purchase summary's net amount, under every grouping.
    for (const QString& g : PurchaseReports::ReceiptSummaryGroupings()) {
        const ReportSummary::Table t = PurchaseReports::ReceiptSummary(
            db(), period(f.from, f.to), ReportSummary::GroupingOf(db().dialect(), g));
        EXPECT_EQ(JE, ReportSummary::n(t.total()[t.column("SRJE")])) << g.toStdString();
    }
    EXPECT_EQ(JE, 69);
    EXPECT_EQ(costColumns(Purchase), (QStringList{"YJ", "DJ", "SE", "JE", "HJ"}));
}

// TEST_P tests run only for a suite instantiated with parameters; without this line none of the
// tests above would run.
TRADE_ENGINES(RegisterTest);

} // namespace
