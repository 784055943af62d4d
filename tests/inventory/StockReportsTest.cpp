#include "inventory/CostDifferenceBill.h"
#include "inventory/OpeningStockBill.h"
#include "inventory/StockAlarm.h"
#include "inventory/StockAnalysis.h"
#include "inventory/StockBill.h"
#include "inventory/StockList.h"
#include "inventory/StockMovement.h"
#include "inventory/StockRounding.h"
#include "platform/db/Dataset.h"
#include "tests/inventory/StockLedgerFixture.h"
#include "trade/document/PurchaseReceipt.h"

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QDate kMarch1(2026, 3, 1);
const QDate kToday(2026, 3, 14);

class StockReportsTest : public StockLedgerTest {
protected:
    void SetUp() override {
        StockLedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        department("0102", "01", "自营");
    }

    // "BMBM/SPBM" of each listed row.
    QStringList list(const StockList::Request& r) {
        Dataset d(&db());
        StockList::Open(d, r);
        QStringList out;
        for (int i = 0; i < d.recordCount(); ++i)
            out << d.valueAt(i, "BMBM").toString() + "/" + d.valueAt(i, "SPBM").toString();
        return out;
    }
    StockList::Totals totals(const StockList::Request& r) {
        Dataset d(&db());
        StockList::Open(d, r);
        return StockList::Summarise(db(), d, r, PriceDecimals);
    }

    // "SPBM|MINSL|MAXSL|KCSL|CYSL" of each alarm row.
    QStringList alarm(const QString& dept, StockAlarm::Mode mode, const QString& category = "%") {
        QStringList out;
        for (const StockAlarm::Row& r : StockAlarm::Compute(db(), dept, category, mode))
            out << QStringList{r.SPBM, cell(r.MINSL), cell(r.MAXSL), cell(r.KCSL), cell(r.CYSL)}
                       .join('|');
        return out;
    }

    StockAnalysis::Report
    analysis(const QString& dept, const QDate& from, const QDate& to,
             StockAnalysis::Outcome expected = StockAnalysis::Outcome::Built) {
        StockAnalysis::Report r;
        StockAnalysis::Request q;
        q.from = from;
        q.to = to;
        q.department = dept;
        q.today = kToday;
        EXPECT_EQ(StockAnalysis::Compute(db(), q, r), expected);
        return r;
    }
    // "SPBM|QCSL|QCJE|RKSL|RKJE|CKSL|CKJE|JCSL|CBJJ|JCJE|KCSL|KCCY|BZ" of each row.
    static QStringList rows(const StockAnalysis::Report& r) {
        QStringList out;
        for (const StockAnalysis::Row& x : r.rows)
            out << QStringList{x.SPBM,       cell(x.QCSL), cell(x.QCJE), cell(x.RKSL), cell(x.RKJE),
                               cell(x.CKSL), cell(x.CKJE), cell(x.JCSL), cell(x.CBJJ), cell(x.JCJE),
                               cell(x.KCSL), cell(x.KCCY), x.BZ}
                       .join('|');
        return out;
    }
    static const StockAnalysis::Row* find(const StockAnalysis::Report& r, const QString& code) {
        for (const StockAnalysis::Row& x : r.rows)
            if (x.SPBM == code)
                return &x;
        return nullptr;
    }

    StockMovement::Report movement(const QString& dept, const QDate& from, const QDate& to,
                                   StockMovement::Mode mode = StockMovement::Mode::Quantity) {
        StockMovement::Report r;
        StockMovement::Request q;
        q.from = from;
        q.to = to;
        q.department = dept;
        q.mode = mode;
        EXPECT_EQ(StockMovement::Compute(db(), q, r), StockMovement::Outcome::Built);
        return r;
    }
    // "SPBM|QC|the fourteen|QM" of each row.
    static QStringList rows(const StockMovement::Report& r) {
        QStringList out;
        for (const StockMovement::Row& x : r.rows) {
            QStringList f{x.SPBM, cell(x.QC)};
            for (const QVariant& m : x.moves)
                f << cell(m);
            f << cell(x.QM);
            out << f.join('|');
        }
        return out;
    }
    static const StockMovement::Row* find(const StockMovement::Report& r, const QString& code) {
        for (const StockMovement::Row& x : r.rows)
            if (x.SPBM == code)
                return &x;
        return nullptr;
    }
    void nonAdministrator(const QString& depts) {
        LoginName = "li";
        RightsDept = depts;
    }
};

// ---- stock list --------------------------------------------------------------------------

// Each display type picks its rows; a department covers the codes below it; a category its
// sub-categories; the administrator on "全部" sees every row.
TEST_P(StockReportsTest, StockListDisplayTypesDepartmentsAndCategories) {
    exec("update BM_SP set LB='0102' where BM='P2'");
    stock("01", "P1", 0, 5, 0);     // zero, with a value
    stock("01", "P2", 3, 0, 0);     // value zero, quantity not
    stock("0101", "P1", 2, 20, 10); // ordinary
    stock("0102", "P2", 0, 0, 0);   // empty
    stock("02", "P1", -2, -20, 10); // negative
    using R = StockList::Request;
    const struct {
        R request;
        QStringList rows;
    } cases[] = {
        {{"%", "%", 0}, {"01/P1", "01/P2", "0101/P1", "0102/P2", "02/P1"}},
        {{"%", "%", 1}, {"01/P2", "0101/P1", "02/P1"}},
        {{"%", "%", 2}, {"01/P1", "0102/P2"}},
        {{"%", "%", 3}, {"02/P1"}},
        {{"%", "%", 4}, {"01/P1"}},
        {{"%", "%", 5}, {"01/P2"}},
        {{"01", "%", 0}, {"01/P1", "01/P2", "0101/P1", "0102/P2"}},
        {{"0101", "%", 0}, {"0101/P1"}},
        {{"%", "01", 0}, {"01/P1", "01/P2", "0101/P1", "0102/P2", "02/P1"}},
        {{"%", "0102", 0}, {"01/P2", "0102/P2"}},
        // A pattern character in a code is a plain character.
        {{"0_", "%", 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list(c.request), c.rows)
            << c.request.department.toStdString() << " " << c.request.category.toStdString() << " "
            << c.request.displayType;
    EXPECT_EQ(StockList::PrintTitle({"01", "%", 1}, " 门店01 "), "门店01库存商品明细表");
    EXPECT_EQ(StockList::PrintTitle({"%", "%", 1}, "全部"), "库存商品明细表");

    // An operator sees his departments on "全部"; without any, nothing.
    nonAdministrator("'0101','02'");
    EXPECT_EQ(list({"%", "%", 0}), (QStringList{"0101/P1", "02/P1"}));
    nonAdministrator("");
    EXPECT_EQ(list({"%", "%", 0}), QStringList{});
    EXPECT_EQ(totals({"%", "%", 0}).products, 0);
}

// The product count counts a product once however many stores hold it, and only where the
// quantity is above zero; the price worths are rounded per row before they are added.
TEST_P(StockReportsTest, StockListFooters) {
    exec("update BM_SP set LSJ=2.51,PFJ=1.25,HYJ=2.49 where BM='P1'");
    stock("01", "P1", 0.4, 4, 10);
    stock("0101", "P1", 0.4, 4, 10);
    stock("02", "P1", 3, 30, 10);
    stock("01", "P2", 0, 7, 0);
    stock("02", "P2", -1, -50, 50);
    const StockList::Totals t = totals({"%", "%", 0});
    EXPECT_EQ(t.products, 1);
    EXPECT_DOUBLE_EQ(t.quantity, 2.8);
    EXPECT_DOUBLE_EQ(t.value, -5);
    // 0.4 x 2.51 = 1.004 -> 1.00 twice, 3 x 2.51 = 7.53, -1 x 100 = -100.
    EXPECT_DOUBLE_EQ(t.retail, 2 + 7.53 - 100);
    EXPECT_DOUBLE_EQ(t.wholesale, 0.5 + 0.5 + 3.75 - 75); // 0.4 x 1.25 = 0.5
    EXPECT_DOUBLE_EQ(t.member, 1 + 1 + 7.47 - 90);        // 0.996 -> 1.00
    EXPECT_EQ(StockList::ProductCountText(t.products), "共[1]个品种");
    // The two rows of 0.4 alone.
    const StockList::Totals one = totals({"01", "%", 0});
    EXPECT_DOUBLE_EQ(one.retail, 2.00);
    EXPECT_EQ(one.products, 1);
    // The display type does not narrow the count.
    EXPECT_EQ(totals({"%", "%", 2}).products, 1);
}

// "删除" removes the empty rows of the departments the list covers, never a row with a value
// nor one of a department the operator does not see.
TEST_P(StockReportsTest, DeleteKeepsRowsWithAValueAndOtherOperatorsDepartments) {
    stock("01", "P1", 0, 0, 5);
    stock("01", "P2", 0, 3, 0);
    stock("0101", "P1", 0, 0, 0);
    stock("02", "P1", 0, 0, 0);
    stock("02", "P2", 1, 10, 10);
    nonAdministrator("'01','0101'");
    EXPECT_EQ(StockList::DeleteEmptyRows(db(), "%"), 2);
    EXPECT_EQ(rowsOf({"select BMBM,SPBM from KC_KCDTB order by BMBM,SPBM"}),
              (QStringList{"01|P2", "02|P1", "02|P2"}));
    LoginName = "admin";
    EXPECT_EQ(StockList::DeleteEmptyRows(db(), "01"), 0);
    EXPECT_EQ(StockList::DeleteEmptyRows(db(), "%"), 1);
    EXPECT_EQ(rowsOf({"select BMBM,SPBM from KC_KCDTB order by BMBM,SPBM"}),
              (QStringList{"01|P2", "02|P2"}));
}

// The correction writes the three values as given in one statement of its own transaction; the
// value proposed is cost x quantity to the cent; a row another workstation changed (or
// removed) since it was opened is refused and left as it is.
TEST_P(StockReportsTest, CorrectionWritesTheRowAndRefusesOneChangedElsewhere) {
    stock("01", "P1", 20, 1000, 50);
    EXPECT_DOUBLE_EQ(StockList::ProposedValue(4, 2.5), 10);
    EXPECT_DOUBLE_EQ(StockList::ProposedValue(3, 0.335), 1.01); // 1.005 half away
    StockList::RowValues opened = StockList::ReadRow(db(), "01", "P1");
    ASSERT_TRUE(opened.exists);
    StockList::RowValues corrected = opened;
    corrected.KCSL = 4;
    corrected.CBJJ = 2.5;
    corrected.KCJE = 11; // typed, not compared with the other two
    StockList::SaveCorrection(db(), "01", "P1", opened, corrected);
    EXPECT_EQ(rowsOf({"select KCSL,CBJJ,KCJE from KC_KCDTB"}), QStringList{"4|2.5|11"});
    EXPECT_EQ(number("select count(*) from GG_LOG"), 0);

    // Another workstation posts a loss of 1 in between.
    opened = StockList::ReadRow(db(), "01", "P1");
    Connection other;
    other.open(set->params());
    {
        StockBill loss(StockBill::Kind::Loss, other);
        fillStock(loss, "L1", "01", {{"P1", 1, 2.75}});
        loss.save();
        loss.audit();
    }
    const QStringList after = rowsOf({"select KCSL,CBJJ,KCJE from KC_KCDTB"});
    corrected.KCSL = 100;
    try {
        StockList::SaveCorrection(db(), "01", "P1", opened, corrected);
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), StockList::kChangedElsewhere);
    }
    EXPECT_EQ(rowsOf({"select KCSL,CBJJ,KCJE from KC_KCDTB"}), after);
    opened = StockList::ReadRow(db(), "01", "P1");
    other.exec("delete from KC_KCDTB");
    try {
        StockList::SaveCorrection(db(), "01", "P1", opened, corrected);
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), StockList::kRowGone);
    }
    EXPECT_EQ(number("select count(*) from KC_KCDTB"), 0);
}

// A failure at any statement of a correction leaves the row as it was.
TEST_P(StockReportsTest, CorrectionFailingAtEveryStatementChangesNothing) {
    stock("01", "P1", 20, 1000, 50);
    const StockList::RowValues opened = StockList::ReadRow(db(), "01", "P1");
    StockList::RowValues corrected = opened;
    corrected.KCSL = 4;
    corrected.KCJE = QVariant();
    const int runs = failEachStatement(
        db(), [&] { StockList::SaveCorrection(db(), "01", "P1", opened, corrected); },
        [&] { return rowsOf({"select BMBM,SPBM,KCSL,CBJJ,KCJE from KC_KCDTB"}); });
    EXPECT_GT(runs, 2);
    EXPECT_EQ(rowsOf({"select KCSL,CBJJ,case when KCJE is null then 'null' end from KC_KCDTB"}),
              QStringList{"4|50|null"});
}

// ---- stock alarm -------------------------------------------------------------------------

TEST_P(StockReportsTest, AlarmLimitsAndGaps) {
    using enum StockAlarm::Mode;
    for (const char* code : {"P3", "P4", "P5", "P6"})
        product(code, "镜片", 10);
    exec("update BM_SP set MIN_KC=5,MAX_KC=20");
    exec("update BM_SP set LB='09' where BM='P1'");  // category order is not row order
    exec("update BM_SP set MAX_KC=0 where BM='P2'"); // never examined
    exec("update BM_SP set QY_FLAG='F' where BM='P6'");
    exec("update BM_SP set GHSBM='G1' where BM='P3'");
    exec("update BM_WLDW set DH='0571-1',SJ='139' where BM='G1'");
    // P1 has no stock row; P3 equals the minimum; P4 is above the maximum; P5 equals it.
    stock("01", "P3", 3, 0, 0);
    stock("0101", "P3", 2, 0, 0);
    stock("01", "P4", 15, 0, 0);
    stock("02", "P4", 10, 0, 0);
    stock("01", "P5", 20, 0, 0);
    EXPECT_EQ(alarm("%", Lower), (QStringList{"P1|5|20|0|5"}));
    EXPECT_EQ(alarm("%", Upper), (QStringList{"P4|5|20|25|5"}));
    EXPECT_EQ(alarm("01", Lower), (QStringList{"P1|5|20|0|5"}));
    EXPECT_EQ(alarm("02", Lower), (QStringList{"P1|5|20|0|5", "P3|5|20|0|5", "P5|5|20|0|5"}));
    EXPECT_EQ(alarm("%", Lower, "09"), (QStringList{"P1|5|20|0|5"}));
    const QList<StockAlarm::Row> upper = StockAlarm::Compute(db(), "%", "%", Upper);
    ASSERT_EQ(upper.size(), 1);

    // A department's own limits replace both, found by its own code only.
    exec("insert into SP_KCYJ(BMBM,SPBM,MIN_KC,MAX_KC) values('01','P4',30,0)");
    exec("insert into SP_KCYJ(BMBM,SPBM,MIN_KC,MAX_KC) values('01','P2',9,0)");
    EXPECT_EQ(alarm("01", Lower), (QStringList{"P1|5|20|0|5", "P4|30|0|15|15"}));
    EXPECT_EQ(alarm("01", Upper), QStringList{});
    EXPECT_EQ(alarm("0101", Lower),
              (QStringList{"P1|5|20|0|5", "P3|5|20|2|3", "P4|5|20|0|5", "P5|5|20|0|5"}));
    exec("insert into SP_KCYJ(BMBM,SPBM,MIN_KC,MAX_KC) values('02','P3',2,0)");
    EXPECT_EQ(alarm("02", Lower), (QStringList{"P1|5|20|0|5", "P3|2|0|0|2", "P5|5|20|0|5"}));
    EXPECT_EQ(alarm("02", Upper), QStringList{});

    // The supplier and phones.
    const QList<StockAlarm::Row> rows = StockAlarm::Compute(db(), "02", "%", Lower);
    EXPECT_EQ(rows.at(1).DWMC, "明光镜片厂");
    EXPECT_EQ(rows.at(1).DH, "0571-1");
    EXPECT_EQ(rows.at(1).SJ, "139");
    EXPECT_EQ(rows.at(0).DWMC, "");

    // An operator without departments: every examined product counts stock 0.
    nonAdministrator("");
    EXPECT_EQ(alarm("%", Lower),
              (QStringList{"P1|5|20|0|5", "P3|5|20|0|5", "P4|5|20|0|5", "P5|5|20|0|5"}));
    EXPECT_EQ(StockAlarm::Title(Lower), "商品库存下限报警表");
    EXPECT_EQ(StockAlarm::Title(Upper), "商品库存上限报警表");
}

// ---- in/out summary and movement report --------------------------------------------------

// With an audited opening-stock bill this year a March period opens with the year's opening
// lines and January and February; a range across the year end is refused; without one the
// whole history counts and a range across years is accepted.
TEST_P(StockReportsTest, OpeningYearRule) {
    const Fields s01 = {{"BMBM", "01"}, {"BMMC", "门店01"}};
    bill("QCKCD", "O0", "2025-06-01 00:00:00", s01, {{{"SL", 7}, {"JE", 70}}});
    bill("RKD", "R0", "2025-12-30 10:00:00", s01, {{{"SL", 1}, {"JE", 10}}});
    bill("QCKCD", "O1", "2026-01-01 00:00:00", s01, {{{"SL", 10}, {"JE", 100}}});
    bill("QCKCD", "O2", "2026-03-20 00:00:00", s01, {{{"SL", 1}, {"JE", 10}}});
    bill("RKD", "R1", "2026-01-15 10:00:00", s01, {{{"SL", 2}, {"JE", 20}}});
    bill("XSD", "S1", "2026-02-28 23:59:59", s01, {{{"SL", 3}, {"XSCB", 30}}});
    bill("RKD", "R2", "2026-03-31 23:59:59", s01, {{{"SL", 4}, {"JE", 44}}});
    const QDate march31(2026, 3, 31);
    EXPECT_EQ(rows(analysis("01", kMarch1, march31)),
              (QStringList{"|10|100|4|44|||14||144|||", "P1|10|100|4|44|||14|10.29|144|||"}));
    const StockMovement::Report m = movement("01", kMarch1, march31);
    ASSERT_EQ(m.rows.size(), 2);
    EXPECT_EQ(cell(m.rows.at(1).QC), "10");
    EXPECT_EQ(cell(m.rows.at(1).moves[0]), "4");
    EXPECT_EQ(cell(m.rows.at(1).QM), "14");
    EXPECT_EQ(cell(movement("01", kMarch1, march31, StockMovement::Mode::Value).rows.at(1).QM),
              "144");
    // Across the year end.
    analysis("01", QDate(2025, 12, 1), QDate(2026, 1, 10), StockAnalysis::Outcome::CrossesYears);
    StockMovement::Report before = m;
    StockMovement::Request q{QDate(2025, 12, 1), QDate(2026, 1, 10)};
    EXPECT_EQ(StockMovement::Compute(db(), q, before), StockMovement::Outcome::CrossesYears);
    // Without this year's opening bills the whole history counts.
    exec("update QCKCD_ZB set SH='F' where RQ>='2026-01-01'");
    const StockAnalysis::Report all = analysis("01", QDate(2025, 12, 1), QDate(2026, 1, 10));
    EXPECT_EQ(all.period.baseStart, "1899-01-01 00:00:00");
    EXPECT_EQ(rows(all).at(1), "P1|7|70|1|10|||8|10|80|||");
    EXPECT_EQ(rows(movement("01", QDate(2025, 12, 1), QDate(2026, 1, 10))).at(1),
              "P1|7|1||||||||||||||8");
}

// A stock-taking loss is a decrease by its size; a gain an increase; the cost adjustment
// lowers the summary's decrease value only and is not read by the movement report.
TEST_P(StockReportsTest, StockTakingAndCostAdjustment) {
    const Fields s01 = {{"BMBM", "01"}, {"BMMC", "门店01"}};
    bill("PDD", "K1", "2026-03-05 10:00:00", s01,
         {{{"SL", -3}, {"JE", -30}}, {{"SL", 2}, {"JE", 20}}});
    bill("TZD", "A1", "2026-03-06 10:00:00", s01, {{{"JE", 12.5}}});
    const StockAnalysis::Report a = analysis("01", kMarch1, kToday);
    // No stock row: the difference is the closing quantity's opposite.
    EXPECT_EQ(rows(a).at(1), "P1|||2|20|3|42.5|-1||-22.5||1|");
    const StockMovement::Row* q = find(movement("01", kMarch1, kToday), "P1");
    ASSERT_TRUE(q);
    EXPECT_EQ(cell(q->moves[4]), "2");  // PY
    EXPECT_EQ(cell(q->moves[11]), "3"); // PK
    EXPECT_EQ(cell(q->QM), "-1");
    const StockMovement::Row* v =
        find(movement("01", kMarch1, kToday, StockMovement::Mode::Value), "P1");
    EXPECT_EQ(cell(v->moves[4]), "20");
    EXPECT_EQ(cell(v->moves[11]), "30");
    EXPECT_EQ(cell(v->QM), "-10");
    // A cost adjustment alone: the movement report has no row, the summary a value only.
    exec("delete from PDD_MX");
    EXPECT_EQ(rows(analysis("01", kMarch1, kToday)).at(1), "P1||||||12.5|0||-12.5|||");
    EXPECT_EQ(movement("01", kMarch1, kToday, StockMovement::Mode::Value).rows.size(), 1);
}

// A transfer 01 -> 02 counts in 02 only once confirmed, in 01 at audit at its transfer cost.
TEST_P(StockReportsTest, TransferSides) {
    bill("DBD", "T1", "2026-03-04 10:00:00",
         {{"DCBMBM", "01"},
          {"DCBMMC", "门店01"},
          {"DRBMBM", "02"},
          {"DRBMMC", "门店02"},
          {"QR", "F"}},
         {{{"SL", 5}, {"DJ", 9}, {"JE", 45}, {"CBJJ", 8}, {"DBCB", 40}}});
    EXPECT_EQ(analysis("02", kMarch1, kToday).rows.size(), 1);
    EXPECT_EQ(movement("02", kMarch1, kToday).rows.size(), 1);
    EXPECT_EQ(rows(analysis("01", kMarch1, kToday)).at(1), "P1|||||5|40|-5||-40||5|");
    EXPECT_EQ(
        cell(find(movement("01", kMarch1, kToday, StockMovement::Mode::Value), "P1")->moves[9]),
        "40");
    // All departments: only the sending side before the confirmation.
    EXPECT_EQ(rows(analysis("%", kMarch1, kToday)).at(1), "P1|||||5|40|-5||-40||5|");
    exec("update DBD_ZB set QR='T'");
    EXPECT_EQ(rows(analysis("02", kMarch1, kToday)).at(1), "P1|||5|45|||5|9|45||-5|");
    EXPECT_EQ(cell(find(movement("02", kMarch1, kToday), "P1")->moves[2]), "5");
    EXPECT_EQ(rows(analysis("%", kMarch1, kToday)).at(1), "P1|||5|45|5|40|0||5|||");
}

// Current stock only for a period ending today: a product with stock and no bill gets a row
// of its own with the note; a period ending yesterday leaves both cells empty.
TEST_P(StockReportsTest, CurrentStockAndDifference) {
    stock("01", "P2", 4, 40, 10);
    stock("01", "P1", 2, 16, 8);
    stock("02", "P1", 5, 40, 8); // another store
    bill("RKD", "R1", "2026-03-02 10:00:00", {{"BMBM", "01"}}, {{{"SL", 2}, {"JE", 16}}});
    const StockAnalysis::Report today = analysis("01", kMarch1, kToday);
    EXPECT_EQ(rows(today), (QStringList{"|||2|16|||2||16|6|4|", "P1|||2|16|||2|8|16|2||",
                                        "P2|||||||0||0|4|4|该编码在业务单据中不存在！"}));
    EXPECT_FALSE(StockAnalysis::Shown(today.rows.at(1), 2));
    EXPECT_TRUE(StockAnalysis::Shown(today.rows.at(2), 2));
    EXPECT_FALSE(StockAnalysis::Shown(today.rows.at(2), 1));
    const StockAnalysis::Report yesterday = analysis("01", kMarch1, kToday.addDays(-1));
    EXPECT_EQ(rows(yesterday), (QStringList{"|||2|16|||2||16|||", "P1|||2|16|||2|8|16|||"}));
    for (const StockAnalysis::Row& r : yesterday.rows)
        EXPECT_FALSE(StockAnalysis::Shown(r, 2));
}

// Value mode without the cost right is refused and leaves the report as it was.
TEST_P(StockReportsTest, MovementValueModeNeedsTheCostRight) {
    bill("RKD", "R1", "2026-03-02 10:00:00", {{"BMBM", "01"}}, {{{"SL", 2}, {"JE", 16}}});
    StockMovement::Report r = movement("01", kMarch1, kToday);
    const QStringList before = rows(r);
    StockMovement::Request q{kMarch1, kToday, "01", "%", StockMovement::Mode::Value, true};
    EXPECT_EQ(StockMovement::Compute(db(), q, r), StockMovement::Outcome::NoCostRight);
    EXPECT_EQ(rows(r), before);
    EXPECT_EQ(StockMovement::OpeningTitle(StockMovement::Mode::Value), "期初金额");
    EXPECT_EQ(StockMovement::ClosingTitle(StockMovement::Mode::Value), "期末余额");
    EXPECT_EQ(StockMovement::ClosingTitle(StockMovement::Mode::Quantity), "期末数量");
}

// A year of bills of every kind for three products in three stores: per product and store the
// summary's closing equals the ledger's balance, the movement report's closing quantity the
// summary's, and its closing value the summary's plus the cost adjustments.
TEST_P(StockReportsTest, CrossChecksWithTheLedger) {
    product("P3", "隐形眼镜", 30);
    const QStringList stores = {"01", "0101", "02"};
    const QStringList products = {"P1", "P2", "P3"};
    const char* kinds[] = {"RKD", "XSD", "XTD", "THD", "BSD", "BYD",
                           "PDD", "DBD", "CLD", "ASS", "TZD", "QCKCD"};
    int no = 0;
    for (int day = 0; day < 360; day += 3) {
        const QString kind = QLatin1String(kinds[no % std::size(kinds)]);
        const QString store = stores.at(no % 3);
        const QString rq = QDate(2026, 1, 1).addDays(day).toString("yyyy-MM-dd") +
                           QStringLiteral(" %1:00:00").arg(8 + no % 10, 2, 10, QLatin1Char('0'));
        Fields h;
        if (kind == "DBD") {
            h = {
                {"DCBMBM", store}, {"DRBMBM", stores.at((no + 1) % 3)}, {"QR", no % 4 ? "T" : "F"}};
        } else {
            h = {{"BMBM", store}};
            if (kind == "CLD" || kind == "ASS")
                h.insert("SPBM", products.at((no + 2) % 3)), h.insert("SL", 1 + no % 2),
                    h.insert("JE", 7.25 + no % 5);
        }
        if (kind == "QCKCD" && no % 2)
            h.insert("SH", "F");
        QList<Fields> lines;
        for (int l = 0; l < 3; ++l) {
            const double sl = (kind == "PDD" && l == 1) ? -(1 + no % 3) : 1 + (no + l) % 4;
            Fields f = {{"SPBM", products.at((no + l) % 3)}, {"SL", sl}, {"JE", sl * 3.3}};
            if (kind == "XSD" || kind == "XTD")
                f.insert("XSCB", sl * 3.1);
            if (kind == "DBD")
                f.insert("DBCB", sl * 2.9);
            if (kind == "TZD")
                f = {{"SPBM", products.at((no + l) % 3)}, {"JE", 0.35 * (l + 1)}};
            lines << f;
        }
        bill(kind, QStringLiteral("B%1").arg(no, 4, 10, QLatin1Char('0')), rq, h, lines);
        ++no;
    }
    for (const QString& dept : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("%")}) {
        for (const QDate& from : {kMarch1, QDate(2026, 1, 1), QDate(2026, 7, 15)}) {
            const QDate to(2026, 12, 31);
            const StockAnalysis::Report a = analysis(dept, from, to);
            const StockMovement::Report q = movement(dept, from, to);
            const StockMovement::Report v = movement(dept, from, to, StockMovement::Mode::Value);
            for (const QString& p : products) {
                SCOPED_TRACE((dept + " " + from.toString() + " " + p).toStdString());
                const StockAnalysis::Row* row = find(a, p);
                ASSERT_TRUE(row);
                if (dept != "%") { // the ledger counts every transfer in with all departments
                    const StockLedger::Ledger l = ledger(dept, from, to, p);
                    EXPECT_NEAR(row->JCSL.toDouble(), l.balanceQty, 1e-9);
                    EXPECT_NEAR(row->JCJE.toDouble(), l.balanceAmount, 1e-9);
                }
                EXPECT_NEAR(find(q, p)->QM.toDouble(), row->JCSL.toDouble(), 1e-9);
                QVariantList binds = {a.period.baseStart, a.period.periodEnd};
                QString sql = "select sum(M.JE) from TZD_ZB Z,TZD_MX M where Z.ID=M.ID and "
                              "Z.SH='T' and Z.RQ between ? and ? and M.SPBM=?";
                binds << p;
                if (dept != "%") {
                    sql += " and Z.BMBM like ?";
                    binds << dept + "%";
                }
                EXPECT_NEAR(find(v, p)->QM.toDouble(), row->JCJE.toDouble() + number(sql, binds),
                            1e-9);
            }
        }
    }
}

// Bills posted through their audits leave the stock rows equal to the summary's closing
// quantities: no product shows a difference.
TEST_P(StockReportsTest, BillsPostedThroughTheCycleShowNoDifference) {
    AllowNegativeStock = true;
    OpeningStockBill opening(db());
    fillStock(opening, "Q1", "01", {{"P1", 10, 100}, {"P2", 4, 80}});
    opening.save();
    audit(opening);
    PurchaseReceipt receipt(db());
    fill(receipt, "R1", "01", {{"P1", 5, 60}, {"P2", 1, 21}});
    receipt.save();
    audit(receipt);
    StockBill loss(StockBill::Kind::Loss, db());
    fillStock(loss, "L1", "01", {{"P1", 2, 21.33}});
    loss.save();
    audit(loss);
    StockBill overflow(StockBill::Kind::Overflow, db());
    fillStock(overflow, "Y1", "0101", {{"P2", 3, 45}});
    overflow.save();
    audit(overflow);
    CostDifferenceBill adjustment(db());
    fillStock(adjustment, "C1", "01", {{"P1", 0, 1.5}});
    adjustment.save();
    audit(adjustment);
    const StockAnalysis::Report a = analysis("01", kMarch1, kToday);
    ASSERT_EQ(a.rows.size(), 3);
    for (const StockAnalysis::Row& r : a.rows) {
        EXPECT_TRUE(r.KCCY.isNull()) << r.SPBM.toStdString();
        EXPECT_TRUE(r.BZ.isEmpty());
    }
    EXPECT_NEAR(find(a, "P1")->JCJE.toDouble(), stockRow("01", "P1").KCJE, 1e-9);
    EXPECT_NEAR(find(a, "P2")->JCJE.toDouble(), stockRow("01", "P2").KCJE, 1e-9);
}

INVENTORY_ENGINES(StockReportsTest);

// The reports' quick rounding gives what the decimal rounding gives, halves included.
TEST(StockRoundingTest, AgreesWithTheDecimalRounding) {
    const double values[] = {1.005,  2.345,   -1.005,     0.4 * 2.51, 0.996, 123456.78905,
                             -0.125, 1e-7,    -2.5e-5,    7.53,       0.0,   -90.47,
                             1.0049, 99.9951, 1234.56785, 3 * 0.335,  2e9,   -0.00005};
    for (double v : values)
        for (int places : {0, 2, 3, 4})
            EXPECT_EQ(StockRounding::round(v, places), DecimalRounding::roundHalfAway(v, places))
                << v << " " << places;
    for (int i = -30000; i <= 30000; ++i) {
        const double v = i * 0.00005;
        EXPECT_EQ(StockRounding::round(v, 4), DecimalRounding::roundHalfAway(v, 4)) << v;
    }
}

} // namespace
