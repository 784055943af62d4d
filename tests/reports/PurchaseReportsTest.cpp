/*
 * Checks the figures of the purchase order and receipt reports directly, without any window. SetUp
 * writes documents through order and purchase, which share header for the master row. The report
 * functions then return tables that filled loads into a dataset, sorts by code and turns into text
 * rows. Expected strings follow the column lists kept in the fixture. Besides fixed figures, the
 * tests compare summary totals with detail totals and check the order and department rights of the
 * price list.
 */
#include "reports/PurchaseReports.h"
#include "tests/reports/SalesFixture.h"

namespace {

using ReportSummary::Filter;
using ReportSummary::Table;

// Purchase orders, receipts and returns of March written as bare rows: suppliers G1 and G2,
// products P1 (category 01), P2 (02), P3 (0101, under 01) and P4 in a category that does not
// exist; an order line of a deleted product.
class PurchaseReportsTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('0101','树脂片',1,'T')");
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('G2','华东眼镜',1,'T')");
        product("P3", "非球面片", 20);
        product("P4", "清洁布", 5);
        // The categories are reassigned after the products are created. P3 moves to the
        // subcategory 0101, and P4 to 09, which has no category row.
        exec("update BM_SP set LB='0101' where BM='P3'");
        exec("update BM_SP set LB='09' where BM='P4'");

        // P1 is delivered in full, 10 of 10, and P2 only in part, 1 of 4. Together the order has
        // 14 pieces, 11 delivered and 3 outstanding.
        order("D1", "2026-03-02 10:00:00", "01", "G1",
              {{"P1", 10, 800, 136, 10}, {"P2", 4, 200, 34, 1}});
        // Placed in the evening of the period's last day, so it is lost if the upper bound stops
        // at midnight.
        order("D2", "2026-03-31 18:00:00", "02", "G2", {{"P3", 5, 100, 17, 0}}, true, "E2");
        // D3 is unaudited, D4 falls after the period and D5 orders P9, a product that does not
        // exist. None of the three may reach a total.
        order("D3", "2026-03-03", "01", "G1", {{"P1", 99, 9900, 1683, 0}}, false);
        order("D4", "2026-04-01", "01", "G1", {{"P1", 7, 700, 119, 0}});
        order("D5", "2026-03-04", "01", "G1", {{"P9", 3, 30, 5, 0}});

        purchase("RKD", "R1", "2026-03-05", "01", "G1", {{"P1", 10, 800, 136}});
        // Falls half an hour before the period ends and must still count.
        purchase("RKD", "R2", "2026-03-31 23:30:00", "01", "G1", {{"P2", 2, 100, 17}});
        purchase("RKD", "R3", "2026-03-06", "01", "G1", {{"P1", 50, 4000, 680}}, false);
        // A total with tax stored a cent off its amount and tax.
        purchase("RKD", "R4", "2026-03-07", "02", "G2", {{"P4", 1, 50, 8.5, 58.51}});
        // Returns exactly what R2 received of P2, so the net of that product is zero and its cells
        // come out blank.
        purchase("THD", "T1", "2026-03-08", "01", "G1", {{"P2", 2, 100, 17}});
        purchase("THD", "T2", "2026-03-09", "02", "G2", {{"P3", 1, 20, 3.4}});
        // Department 0101 has this return and no receipt, which gives a negative net of -80.
        purchase("THD", "T3", "2026-03-10", "0101", "G1", {{"P1", 1, 80, 13.6}}, true, "E2");
        purchase("THD", "T4", "2026-03-11", "01", "G1", {{"P1", 9, 720, 122.4}}, false);
    }

    struct OrderLine {
        QString product;
        double SL, JE, SE, YDSL;
    };
    void order(const QString& id, const QString& when, const QString& dept, const QString& supplier,
               const QList<OrderLine>& lines, bool audited = true,
               const QString& handler = QStringLiteral("E1")) {
        header("DHD", id, when, dept, supplier, audited, handler);
        int xh = 0;
        // The total and the outstanding quantity are derived, so they cannot disagree with the
        // line: 4 ordered and 1 delivered leaves 3. Line numbers start at 1.
        for (const OrderLine& l : lines)
            exec("insert into DHD_MX(ID,XH,SPBM,SL,JE,SE,HJ,YDSL,WDSL) values(?,?,?,?,?,?,?,?,?)",
                 {id, ++xh, l.product, l.SL, l.JE, l.SE, l.JE + l.SE, l.YDSL, l.SL - l.YDSL});
    }
    struct Line {
        QString product;
        double SL, JE, SE;
        // Because any negative value means "derive it", a line with a negative stored total cannot
        // be written this way.
        double HJ = -1; // -1: JE + SE
    };
    // Writes a receipt for RKD or a return for THD. The kind becomes part of the table name, which
    // cannot be a bound value, while the data are bound. The unit price is the amount divided by
    // the quantity, 800 / 10 = 80 for R1, so the quantity must not be zero.
    void purchase(const char* kind, const QString& id, const QString& when, const QString& dept,
                  const QString& supplier, const QList<Line>& lines, bool audited = true,
                  const QString& handler = QStringLiteral("E1")) {
        header(kind, id, when, dept, supplier, audited, handler);
        int xh = 0;
        for (const Line& l : lines)
            exec(QStringLiteral(
                     "insert into %1_MX(ID,XH,SPBM,SL,DJ,JE,SE,HJ) values(?,?,?,?,?,?,?,?)")
                     .arg(QLatin1String(kind)),
                 {id, ++xh, l.product, l.SL, l.JE / l.SL, l.JE, l.SE,
                  l.HJ < 0 ? l.JE + l.SE : l.HJ});
    }
    // The names stored on the document are built from the codes and differ from the master data on
    // purpose of the checks: G2 is 华东眼镜 in BM_WLDW, but the reports are expected to show the
    // document's 供货G2.
    void header(const char* kind, const QString& id, const QString& when, const QString& dept,
                const QString& supplier, bool audited, const QString& handler) {
        exec(QStringLiteral("insert into %1_ZB(ID,RQ,BMBM,BMMC,DWBM,DWMC,JBRBM,JBRMC,ZDR,SHR,SH) "
                            "values(?,?,?,?,?,?,?,?,'张三','李四',?)")
                 .arg(QLatin1String(kind)),
             {id, when, dept, QStringLiteral("门店") + dept, supplier,
              QStringLiteral("供货") + supplier, handler, QStringLiteral("经办") + handler,
              audited ? QStringLiteral("T") : QStringLiteral("F")});
    }

    // A table filled as the window fills it, in code order.
    QStringList filled(const QList<ReportSummary::Field>& fields, const Table& t,
                       const QStringList& shown) {
        Dataset d(&db());
        ReportSummary::OpenTable(d, fields);
        ReportSummary::Fill(d, t);
        // Sorting by the first field, the code, puts a total row with an empty code at the top.
        // When the total's label stands in the code column it sorts after the dates instead.
        d.setSort(QLatin1String(fields.first().name));
        return text(d, shown);
    }
    Filter category(const QString& code) {
        Filter f = period();
        f.category = code;
        return f;
    }

    // These lists fix the position of each cell in the expected strings, so reordering one means
    // rewriting the rows compared with it.
    const QStringList kOrder{"BM", "MC", "DHSL", "DHJE", "DHSE", "DHHJ", "YDSL", "WDSL"};
    const QStringList kOrderDetail{"SPBM", "SPMC", "DHSL", "DHJE", "DHSE", "DHHJ", "YDSL", "WDSL"};
    const QStringList kReceipt{"BM",   "MC",   "RKJE", "RKSE", "RKHJ", "THJE",
                               "THSE", "THHJ", "SRJE", "SRSE", "SRHJ"};
    const QStringList kReceiptDetail{"SPBM", "SPMC", "RKSL", "RKJE",
                                     "THSL", "THJE", "SRSL", "SRJE"};
};

TEST_P(PurchaseReportsTest, OrdersByGroupingWithDeliveredAndOutstandingQuantities) {
    auto summary = [&](const QString& name) {
        return filled(PurchaseReports::OrderSummaryFields(),
                      PurchaseReports::OrderSummary(db(), period(), grouping(name)), kOrder);
    };
    // Unaudited, later and deleted-product lines are left out; an order taken whole shows no
    // outstanding quantity.
    EXPECT_EQ(summary("部门"),
              (QStringList{"|合计|19|1100|187|1287|11|8", "01|门店01|14|1000|170|1170|11|3",
                           "02|门店02|5|100|17|117||5"}));
    // Dates: "合计" stands in the code column and sorts after them; the last day's evening
    // order is in.
    EXPECT_EQ(summary("日期"), (QStringList{"2026-03-02|2026-03-02|14|1000|170|1170|11|3",
                                            "2026-03-31|2026-03-31|5|100|17|117||5",
                                            "合计||19|1100|187|1287|11|8"}));
    EXPECT_EQ(summary("供货商"),
              (QStringList{"|合计|19|1100|187|1287|11|8", "G1|供货G1|14|1000|170|1170|11|3",
                           "G2|供货G2|5|100|17|117||5"}));
}

TEST_P(PurchaseReportsTest, OrderDetailPerProductAndAParentCategoryTakesItsSubCategories) {
    auto detail = [&](const Filter& f) {
        return filled(PurchaseReports::OrderDetailFields(), PurchaseReports::OrderDetail(db(), f),
                      kOrderDetail);
    };
    EXPECT_EQ(detail(period()),
              (QStringList{"|合  计|19|1100|187|1287|11|8", "P1|树脂镜片|10|800|136|936|10|",
                           "P2|镜架|4|200|34|234|1|3", "P3|非球面片|5|100|17|117||5"}));
    // Category 01 brings in P1 directly and P3 through 0101, giving 10 + 5 = 15 pieces. P2 in 02
    // drops out of the total as well.
    EXPECT_EQ(detail(category("01")),
              (QStringList{"|合  计|15|900|153|1053|10|5", "P1|树脂镜片|10|800|136|936|10|",
                           "P3|非球面片|5|100|17|117||5"}));
    // The reverse does not hold: choosing the subcategory leaves out P1 of its parent.
    EXPECT_EQ(detail(category("0101")),
              (QStringList{"|合  计|5|100|17|117||5", "P3|非球面片|5|100|17|117||5"}));
}

TEST_P(PurchaseReportsTest, ReceiptsNetOfReturnsByGrouping) {
    auto summary = [&](const QString& name) {
        return filled(PurchaseReports::ReceiptSummaryFields(),
                      PurchaseReports::ReceiptSummary(db(), period(), grouping(name)), kReceipt);
    };
    // 0101 only returned: negative net; the net total with tax is net amount plus net tax.
    EXPECT_EQ(summary("部门"), (QStringList{"|合计|950|161.5|1111.51|200|34|234|750|127.5|877.5",
                                            "01|门店01|900|153|1053|100|17|117|800|136|936",
                                            "0101|门店0101||||80|13.6|93.6|-80|-13.6|-93.6",
                                            "02|门店02|50|8.5|58.51|20|3.4|23.4|30|5.1|35.1"}));
    // The category grouping counts only products of an existing category; 02's receipt and
    // return cancel into blank net cells.
    EXPECT_EQ(summary("类别"), (QStringList{"|合计|900|153|1053|200|34|234|700|119|819",
                                            "01|镜片|800|136|936|80|13.6|93.6|720|122.4|842.4",
                                            "0101|树脂片||||20|3.4|23.4|-20|-3.4|-23.4",
                                            "02|镜架|100|17|117|100|17|117|||"}));
    EXPECT_EQ(summary("供货商"),
              (QStringList{"|合计|950|161.5|1111.51|200|34|234|750|127.5|877.5",
                           "G1|供货G1|900|153|1053|180|30.6|210.6|720|122.4|842.4",
                           "G2|供货G2|50|8.5|58.51|20|3.4|23.4|30|5.1|35.1"}));
}

TEST_P(PurchaseReportsTest, ReceiptDetailPerProduct) {
    auto detail = [&](const Filter& f) {
        return filled(PurchaseReports::ReceiptDetailFields(),
                      PurchaseReports::ReceiptDetail(db(), f), kReceiptDetail);
    };
    // Unlike the category grouping, the detail keeps P4, so its receipts add up to 800 + 100 + 50
    // = 950. P3 was only returned and shows a net quantity of -1.
    EXPECT_EQ(detail(period()),
              (QStringList{"|合  计|13|950|4|200|9|750", "P1|树脂镜片|10|800|1|80|9|720",
                           "P2|镜架|2|100|2|100||", "P3|非球面片|||1|20|-1|-20",
                           "P4|清洁布|1|50|||1|50"}));
    EXPECT_EQ(detail(category("01")),
              (QStringList{"|合  计|10|800|2|100|8|700", "P1|树脂镜片|10|800|1|80|9|720",
                           "P3|非球面片|||1|20|-1|-20"}));
}

// Pairs that must agree: each summary's totals under every grouping against its detail.
TEST_P(PurchaseReportsTest, SummariesAgreeWithTheirDetails) {
    const Table orders = PurchaseReports::OrderDetail(db(), period());
    const Table receipts = PurchaseReports::ReceiptDetail(db(), period());
    for (const QString& name : PurchaseReports::OrderSummaryGroupings()) {
        const Table t = PurchaseReports::OrderSummary(db(), period(), grouping(name));
        // Columns are looked up by name in each table, so the two tables need not share a layout.
        // The values are compared as cell text.
        for (const char* f : {"DHSL", "DHJE", "DHSE", "DHHJ", "YDSL", "WDSL"})
            EXPECT_EQ(cell(t.total()[t.column(f)]), cell(orders.total()[orders.column(f)]))
                << name.toStdString() << ' ' << f;
    }
    for (const QString& name : PurchaseReports::ReceiptSummaryGroupings()) {
        if (name == QStringLiteral("类别"))
            continue; // a product of a missing category is in the detail only
        const Table t = PurchaseReports::ReceiptSummary(db(), period(), grouping(name));
        for (const char* f : {"RKJE", "THJE", "SRJE"})
            EXPECT_EQ(cell(t.total()[t.column(f)]), cell(receipts.total()[receipts.column(f)]))
                << name.toStdString() << ' ' << f;
    }
}

TEST_P(PurchaseReportsTest, PriceListCheapestFirstThenByDateAndNumber) {
    // The numbers are inserted out of order, R6, R5, R0, so the expected order cannot come from
    // the order of insertion.
    purchase("RKD", "R6", "2026-03-12", "01", "G1", {{"P1", 1, 80, 13.6}});
    purchase("RKD", "R5", "2026-03-12", "02", "G2", {{"P1", 2, 150, 25.5}});
    purchase("RKD", "R0", "2026-03-12", "01", "G1", {{"P1", 1, 80, 13.6}});
    auto list = [&](const QString& product) {
        // PriceList returns a statement with its bind values instead of a filled table, so the
        // test opens it itself.
        const ReportSummary::Statement s =
            PurchaseReports::PriceList(product, QDate(2026, 3, 1), QDate(2026, 3, 31));
        Dataset d(&db());
        d.open(s.sql, s.binds);
        return text(d, {"ID", "DWMC", "SL", "DJ", "JE"});
    };
    // R5 leads at 150 / 2 = 75. The others cost 80: R1 has the earlier date, and R0 precedes R6 on
    // the same day by number. R3 would also cost 80 but is unaudited.
    EXPECT_EQ(list("P1"), (QStringList{"R5|供货G2|2|75|150", "R1|供货G1|10|80|800",
                                       "R0|供货G1|1|80|80", "R6|供货G1|1|80|80"}));
    // Without a product the list is empty and does not fall back to all products.
    EXPECT_TRUE(list(QString()).isEmpty());
    // Department rights: only the login's departments.
    nonAdministrator("'02'");
    EXPECT_EQ(list("P1"), (QStringList{"R5|供货G2|2|75|150"}));
}

TRADE_ENGINES(PurchaseReportsTest);

} // namespace
