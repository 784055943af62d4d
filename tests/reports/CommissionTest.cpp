/*
 * Checks sales commission on a small fixed set of March bills, first as calculated tables and then
 * as the window shows them. Commission::Summary gives one row per handler and Commission::Lines
 * the bill lines behind a row, and both must come to the same commission. The basis decides
 * whether the rates are taken from the handler or from the product. The expected figures all
 * follow from the rates and bills in SetUp, so a change there shifts most of them.
 */
#include "reports/Commission.h"
#include "platform/core/IniFile.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/XS107Form.h"
#include "tests/reports/SalesFixture.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Commission::Basis;
using ReportSummary::Table;

// Handlers E1 and E2 with rates and E3 who only took a return back; P1 without a positive rate,
// P2 with a quantity rate; a gift line and an unaudited bill that earn nothing.
class CommissionTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // A skip or fatal failure in the base class returns only from its own SetUp, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("delete from BM_YG where BM in ('E1','E2','E3')");
        // The three rates are an amount per piece, a percentage of the sales amount and a
        // percentage of the profit. E3's null rates count as none.
        exec("insert into BM_YG(BM,MC,BMBM,TCL_SL,TCL_JE,TCL_LR) values('E1','经办E1','01',1,2,10),"
             "('E2','经办E2','01',0,5,0),('E3','经办E3','01',null,10,null)");
        exec("update BM_SP set TCL_SL=0,TCL_JE=0,TCL_LR=-1 where BM='P1'");
        exec("update BM_SP set TCL_SL=2,TCL_JE=0,TCL_LR=0 where BM='P2'");
        // In each line the second number is the quantity, the third the amount and the last the
        // cost. P1 thus earns 200 - 120 = 80 and P2 100 - 40 = 60, which makes E1's profit 140.
        bill("XSD", "S1", "2026-03-02 10:00:00", "01", "C1",
             {{"P1", 2, 200, 34, 120}, {"P2", 1, 100, 17, 40}});
        bill("XSD", "S2", "2026-03-05", "01", "C1", {{"P2", 3, 300, 51, 120}}, true, "E2");
        bill("XSD", "S3", "2026-03-06 11:00:00", "01", "C1", {{"P2", 1, 50, 0, 40}});
        // The gift mark is set afterwards. Without it S3 would add one piece and 50 to E1's
        // figures.
        exec("update XSD_MX set ZP='T' where ID='S3'");
        bill("XSD", "S4", "2026-03-08 11:00:00", "01", "C1", {{"P2", 9, 900, 0, 40}}, false);
        // A return in March of a February sale.
        bill("XTD", "T1", "2026-03-07 15:00:00", "01", "C1", {{"P2", 1, 100, 17, 40}}, true, "E3");
    }
    // The summary as the window orders it: the total first, then by rank.
    QStringList summary(Basis basis, const QString& own = QString()) {
        // The dataset needs its fields before Fill, and Rank comes last because it orders finished
        // rows and numbers them in IsMC. An empty own takes in all handlers.
        Dataset d(&db());
        ReportSummary::OpenTable(d, Commission::SummaryFields(false));
        ReportSummary::Fill(d, Commission::Summary(db(), period(), basis, own));
        ReportSummary::Rank(d, "TC_HJ", "BM");
        return text(d, {"BM", "SL", "JE", "LR", "TC_SL", "TC_JE", "TC_LR", "TC_HJ", "IsMC"});
    }
};

TEST_P(CommissionTest, OnEitherBasisGiftsLeftOutReturnsSubtracted) {
    // E1 gets 3 pieces at 1, 2% of 300 and 10% of 140, so 3 + 6 + 14 = 23. E2 gets 5% of 300 = 15,
    // and E3 loses 10% of the 100 taken back. The total is 23 + 15 - 10 = 28.
    EXPECT_EQ(summary(Basis::Employee),
              (QStringList{"||||3|11|14|28|", "E1|3|300|140|3|6|14|23|1", "E2|3|300|180||15||15|2",
                           "E3|-1|-100|-60||-10||-10|3"}));
    // P1's rates are none above 0: its line counts for nothing on the product basis.
    EXPECT_EQ(summary(Basis::Product),
              (QStringList{"||||6|||6|", "E2|3|300|180|6|||6|1", "E1|1|100|60|2|||2|2",
                           "E3|-1|-100|-60|-2|||-2|3"}));
    // Only one's own: one row and the total.
    EXPECT_EQ(summary(Basis::Employee, "E2"),
              (QStringList{"|||||15||15|", "E2|3|300|180||15||15|1"}));
    EXPECT_EQ(Commission::BasisOf(""), Basis::Employee);
    EXPECT_EQ(Commission::BasisOf("0"), Basis::Employee);
    EXPECT_EQ(Commission::BasisOf("1"), Basis::Product);
}

// Pairs that must agree: a handler's lines against his row, and the employee basis' sales
// against the bare sum of the non-gift lines per handler.
TEST_P(CommissionTest, CrossChecks) {
    for (Basis basis : {Basis::Employee, Basis::Product}) {
        Table sums = Commission::Summary(db(), period(), basis);
        for (const char* e : {"E1", "E2", "E3"}) {
            const Table lines = Commission::Lines(db(), period(), basis, e);
            const QVariantList* row = sums.find(e);
            ASSERT_TRUE(row) << e;
            EXPECT_EQ(cell(lines.total()[lines.column("TCE_HJ")]),
                      cell((*row)[sums.column("TC_HJ")]))
                << e;
        }
    }
    const Table sums = Commission::Summary(db(), period(), Basis::Employee);
    // The placeholder %1 takes the bill type, so one query serves sales and returns. The upper
    // bound carries a time because a bare date would cut off the bills of the last day.
    const QString bare = QStringLiteral(
        "select sum(M.JE) from %1_ZB Z,%1_MX M where Z.ID=M.ID and Z.SH='T' and M.ZP='F' and "
        "Z.JBRBM=? and Z.RQ between '2026-03-01' and '2026-03-31 23:59:59'");
    for (const char* e : {"E1", "E2", "E3"}) {
        // Returns are subtracted: E3 has no sales and one return of 100, so -100 is expected.
        const double expected = number(bare.arg("XSD"), {e}) - number(bare.arg("XTD"), {e});
        // The table is const and find is called on a copy that is not.
        Table copy = sums;
        EXPECT_DOUBLE_EQ(ReportSummary::n((*copy.find(e))[sums.column("JE")]), expected) << e;
    }
}

TEST_P(CommissionTest, LinesOfOneHandler) {
    const Table lines = Commission::Lines(db(), period(), Basis::Employee, "E1");
    QStringList shown = text(lines, {"SORT", "LX", "ID", "SPBM", "SL", "JE", "LR", "TCL_SL",
                                     "TCL_JE", "TCL_LR", "TCE_SL", "TCE_JE", "TCE_LR", "TCE_HJ"});
    // The order of the lines is not part of the check, so they are sorted. The total is kept out
    // of the sort to stay last.
    std::sort(shown.begin(), shown.end() - 1);
    // The first line gives 2 * 1 = 2, 2% of 200 = 4 and 10% of 80 = 8, together 14. With the 9 of
    // the second line that makes the 23 of the summary.
    EXPECT_EQ(shown, (QStringList{"1|销售出库单|S1|P1|2|200|80|1|2|10|2|4|8|14",
                                  "1|销售出库单|S1|P2|1|100|60|1|2|10|1|2|6|9",
                                  "=|合计|||||||||3|6|14|23"}));
    EXPECT_EQ(text(Commission::Lines(db(), period(), Basis::Employee, "E3"),
                   {"SORT", "LX", "SL", "JE", "LR", "TCL_JE", "TCE_JE", "TCE_HJ"}),
              (QStringList{"2|销售退货单|-1|-100|-60|10|-10|-10", "=|合计|||||-10|-10"}));
}

TEST_P(CommissionTest, WindowBasisOwnRowAndTheAnalysis) {
    // Each window takes its basis when it is made. The first one stays on the product basis
    // although the setting is changed right after it.
    IniDefault->writeString("Public", "TC", "1");
    TFormXS107 product;
    IniDefault->writeString("Public", "TC", "0");
    TFormXS107 f;
    EXPECT_EQ(product.basis(), Basis::Product);
    EXPECT_EQ(f.basis(), Basis::Employee);
    f.FormCreate();
    EXPECT_EQ(f.findChild<QPushButton*>("tbTJ"), nullptr);
    EXPECT_EQ(f.findChild<QPushButton*>("tbChart"), nullptr);
    EXPECT_EQ(f.BitBtn_FX->text(), "提成分析[&F]");
    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(text(f.ClientDataSet1, {"MC", "TC_HJ", "IsMC"}),
              (QStringList{"合计|28|", "经办E1|23|1", "经办E2|15|2", "经办E3|-10|3"}));

    // The total row opens nothing; a handler's row opens his lines.
    f.ClientDataSet1.first();
    const int shownBefore = prompt.count();
    f.DBGridEh1DblClick();
    EXPECT_EQ(prompt.count(), shownBefore);
    // The total comes first, so one step leads to E1, the highest rank.
    f.ClientDataSet1.next();
    QStringList lines;
    // Queued before the click, because the analysis is modal and the click returns only after it
    // has closed. The lines are copied while it is still open.
    prompt.answerModal([&](QDialog* d) {
        auto* fx = qobject_cast<TFormCX_TCFX*>(d);
        EXPECT_TRUE(fx);
        EXPECT_EQ(d->windowTitle(), "提成分析");
        EXPECT_FALSE(fx->form()->Panel1->isVisibleTo(fx));
        EXPECT_FALSE(fx->form()->tbHZ->isVisibleTo(fx));
        lines = text(fx->form()->ClientDataSet1, {"LX", "SPBM", "TCE_HJ"});
        return 0;
    });
    QTest::mouseClick(f.BitBtn_FX, Qt::LeftButton);
    EXPECT_EQ(lines, (QStringList{"合计||23", "销售出库单|P1|14", "销售出库单|P2|9"}));

    // Without SEE_ALL_TC: one's own row and the total.
    nonAdministrator("'01'");
    UserCode = "E2";
    // With no rights left, the user sees only the row of his own code. The total shrinks with it,
    // to 15 instead of 28.
    RightsOther.clear();
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(text(f.ClientDataSet1, {"MC", "TC_HJ"}), (QStringList{"合计|15", "经办E2|15"}));

    // Esc closes the analysis.
    TFormCX_TCFX* fx = TFormCX_TCFX::CreateForEmployee(nullptr, "E2", period(), Basis::Employee);
    fx->show();
    QTest::keyClick(fx->form()->DBGridEh1, Qt::Key_Escape);
    EXPECT_FALSE(fx->isVisible());
    // Esc only hides the window, which has no parent to delete it, so the test does so itself.
    delete fx;
}

} // namespace

TRADE_ENGINES(CommissionTest);
