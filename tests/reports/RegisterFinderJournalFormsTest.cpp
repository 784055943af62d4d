/*
 * Exercises three kinds of window: the register of unsettled documents, the document finder and
 * the purchase and sales journals. Each test inserts its own documents on top of the shared
 * fixture, creates the form and drives it through its controls. It then reads rows, column
 * visibility, footers and messages. HideCost, LoginName and RightsBill are shared state that the
 * finder and journal tests change and then restore. Messages are caught by a ScriptedPrompt, which
 * is created before the action that raises them.
 */
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/CX_FindDJForm.h"
#include "reports/ui/CX_LSZForm.h"
#include "reports/ui/JS108Form.h"
#include "tests/reports/SalesFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class RegisterFormsTest : public SalesTest {
protected:
    static void click(QWidget* form, const char* button) {
        auto* b = form->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static bool shown(DBGrid* grid, const char* field) {
        const int c = grid->indexOfField(QLatin1String(field));
        return c >= 0 && grid->column(c).visible;
    }
    // Returns a marker for a missing column, so that it cannot be mistaken for a column whose
    // footer is empty.
    static QString footer(DBGrid* grid, const char* field) {
        const int c = grid->indexOfField(QLatin1String(field));
        return c >= 0 ? grid->column(c).footerText : QStringLiteral("<none>");
    }
};

TEST_P(RegisterFormsTest, RegisterWindow) {
    // The sale has 100 due, nothing settled and 100 open, so it belongs in the receivables list.
    exec("insert into XSD_ZB(ID,RQ,BMBM,DWBM,DWMC,SH,YJS,EJS,WJS,SKQZ) values('X1','2026-03-01',"
         "'01','C1','顾客甲','T',100,0,100,'2026-03-05')");
    TFormJS108 f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), "未结清业务单据清册");
    EXPECT_EQ(f.DateTimePicker1->date(), ServerDate);
    // Ticked beforehand, so that the switch to the third balance kind has something to clear.
    f.CheckBox1->setChecked(true);
    // The click goes near the left edge at mid height, where the radio button's indicator is. The
    // default position is the widget's centre, which a wide button may not accept as a hit.
    QTest::mouseClick(f.balanceButtons->button(2), Qt::LeftButton, {},
                      QPoint(4, f.balanceButtons->button(2)->height() / 2));
    // isHidden reads the widget's own hide state, so the check does not depend on the window being
    // on screen.
    EXPECT_TRUE(f.CheckBox1->isHidden());
    EXPECT_FALSE(f.CheckBox1->isChecked()) << "预收帐款 clears the overdue box";
    QTest::mouseClick(f.balanceButtons->button(0), Qt::LeftButton, {},
                      QPoint(4, f.balanceButtons->button(0)->height() / 2));
    EXPECT_FALSE(f.CheckBox1->isHidden());
    click(&f, "tbHZ");
    // Two rows are the total, which comes first, and the document X1.
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 2);
    EXPECT_EQ(f.ClientDataSet1.valueAt(0, "LX").toString(), "合  计");
    EXPECT_EQ(f.ClientDataSet1.valueAt(1, "ID").toString(), "X1");
    EXPECT_EQ(f.printTitle(), "未结清业务单据清册-应收账款");
    ScriptedPrompt prompt;
    // Text that matches no partner raises the message and empties the box, while a known code
    // shows the partner's name beside it.
    f.Edit_WLDW->setText("nobody");
    f.Edit_WLDWExit(true);
    EXPECT_EQ(prompt.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_TRUE(f.Edit_WLDW->text().isEmpty());
    f.Edit_WLDW->setText("C1");
    f.Edit_WLDWExit(true);
    EXPECT_EQ(f.stWLDW->text(), "顾客甲");
}

TEST_P(RegisterFormsTest, FinderKindsFiltersRightsAndFooter) {
    exec("insert into RKD_ZB(ID,RQ,BMBM,DWBM,SH,ZSL,ZJE) values('R1','2026-03-14','01','G1','T',"
         "3,90)");
    // Two handovers on the same day give the cash footers more than one row to sum.
    exec("insert into JBD_ZB(ID,RQ,SJ,BMBM,XJ1,XJ2,XJ3,YYJE) values('J1','2026-03-14',"
         "'2026-03-14 18:00:00','01',100,-10,50,140),('J2','2026-03-14','2026-03-14 22:00:00',"
         "'01',1,2,3,6)");
    TFormCX_FindDJ f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), "业务单据查找");
    ASSERT_TRUE(f.kind());
    EXPECT_EQ(f.tableName(), "DHD_ZB") << "the first kind in dictionary order";

    // A money kind: no product or category filter.
    f.Edit_SPBM->setText("P1");
    f.DBLookupComboboxEh_LB->setCurrentIndex(f.DBLookupComboboxEh_LB->count() - 1);
    ASSERT_TRUE(f.chooseKind("SKD_ZB"));
    EXPECT_FALSE(f.Edit_SPBM->isEnabled());
    EXPECT_TRUE(f.Edit_SPBM->text().isEmpty());
    EXPECT_FALSE(f.DBLookupComboboxEh_LB->isEnabled());
    EXPECT_EQ(f.DBLookupComboboxEh_LB->currentText(), "全部");
    EXPECT_TRUE(f.DBLookupComboboxEh_BM2->isHidden());

    // The transfer's two departments.
    ASSERT_TRUE(f.chooseKind("DBD_ZB"));
    EXPECT_EQ(f.lbBM1->text(), "调出部门：");
    EXPECT_FALSE(f.DBLookupComboboxEh_BM2->isHidden());
    EXPECT_FALSE(f.Edit_WLDW->isEnabled()) << "a transfer has no partner";

    // Receipts without SEE_CB: the quantities stay, the amounts go.
    ASSERT_TRUE(f.chooseKind("RKD_ZB"));
    // R1 has an amount of 90 and passes the condition. The condition still works on ZJE in the run
    // below, although HideCost removes that column from the grid.
    f.setConditionText("ZJE>50");
    HideCost = true;
    click(&f, "tbHZ");
    EXPECT_EQ(f.SQL_ZB.recordCount(), 1);
    EXPECT_TRUE(shown(f.DBGridEh2, "ZSL"));
    EXPECT_FALSE(shown(f.DBGridEh2, "ZJE"));
    EXPECT_FALSE(shown(f.DBGridEh2, "WJS"));
    EXPECT_FALSE(shown(f.DBGridEh2, "SH")) << "the flag shows through its caption";
    EXPECT_TRUE(shown(f.DBGridEh2, "SHMC"));
    HideCost = false;
    // Another kind and back drops the condition.
    ASSERT_TRUE(f.chooseKind("XSD_ZB"));
    EXPECT_TRUE(f.conditionText().isEmpty());
    click(&f, "tbHZ");
    EXPECT_EQ(f.SQL_ZB.recordCount(), 0);
    EXPECT_EQ(footer(f.DBGridEh2, "ID"), "合计(记录:0)") << "an empty result keeps its columns";
    EXPECT_GE(f.DBGridEh2->indexOfField("ZCB"), 0);

    // The shift handover sums its cash columns.
    ASSERT_TRUE(f.chooseKind("JBD_ZB"));
    click(&f, "tbHZ");
    EXPECT_EQ(footer(f.DBGridEh2, "ID"), "合计(记录:2)");
    const int xj1 = f.DBGridEh2->indexOfField("XJ1");
    ASSERT_GE(xj1, 0);
    // Only certain columns are summed: the cash column XJ1 has a Sum footer and SL1 has none.
    EXPECT_EQ(f.DBGridEh2->column(xj1).footer, DBGridColumn::Footer::Sum);
    EXPECT_EQ(f.DBGridEh2->column(f.DBGridEh2->indexOfField("SL1")).footer,
              DBGridColumn::Footer::None);

    // A clerk without the See right of receipts is refused.
    ASSERT_TRUE(f.chooseKind("RKD_ZB"));
    // From here the user is no longer the administrator and holds a single bill right, which
    // covers neither viewing nor exporting receipts.
    LoginName = QStringLiteral("li");
    RightsBill = QStringLiteral("'RKD6'");
    ScriptedPrompt prompt;
    click(&f, "tbHZ");
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.contains("查看")) << prompt.last().text.toStdString();
    // The refused query leaves the grid empty, although receipt R1 exists and was listed earlier.
    EXPECT_EQ(f.SQL_ZB.recordCount(), 0);
    // The first refusal is dropped, so the count of 1 below belongs to the export alone.
    prompt.clear();
    click(&f, "tbDC");
    EXPECT_EQ(prompt.count(), 1) << "no Export right";
    LoginName = QStringLiteral("admin");
    RightsBill.clear();
}

TEST_P(RegisterFormsTest, JournalWindows) {
    exec("insert into RKD_ZB(ID,RQ,BMBM,DWBM,SH) values('R1','2026-03-14','01','G1','T')");
    exec("insert into RKD_MX(ID,XH,SPBM,SL,DJ,JE) values('R1',1,'P1',2,10,20)");
    TFormCX_LSZ_CG cg;
    cg.FormCreate();
    EXPECT_EQ(cg.windowTitle(), "商品采购流水帐");
    // click() acts as a user's click does, so the handler that keeps the two boxes exclusive gets
    // to run.
    cg.CheckBox1->click();
    cg.CheckBox2->click();
    EXPECT_FALSE(cg.CheckBox1->isChecked()) << "one settlement box unticks the other";
    EXPECT_TRUE(cg.CheckBox2->isChecked());
    // Unticks the second box too, so the summary below runs with neither settlement box set.
    cg.CheckBox2->click();
    HideCost = true;
    click(&cg, "tbHZ");
    EXPECT_EQ(cg.SQL_ZB.recordCount(), 1);
    EXPECT_EQ(footer(cg.DBGridEh1, "DJID"), "合计(记录:1)");
    EXPECT_TRUE(shown(cg.DBGridEh1, "SL"));
    // The column index is used unchecked, so the field passed in must exist in the grid.
    const auto sums = [&cg](const char* field) {
        return cg.DBGridEh1->column(cg.DBGridEh1->indexOfField(QLatin1String(field))).footer ==
               DBGridColumn::Footer::Sum;
    };
    EXPECT_TRUE(sums("ZKJE"));
    EXPECT_FALSE(sums("ZK")) << "the discount rate is not summed";
    for (const char* c : {"YJ", "DJ", "SE", "JE", "HJ"})
        EXPECT_FALSE(shown(cg.DBGridEh1, c)) << c;
    HideCost = false;
    // A second run on the same window brings the amounts back, so HideCost is applied with each
    // summary and not just at creation. YJ stays hidden whatever the flag says.
    click(&cg, "tbHZ");
    EXPECT_TRUE(shown(cg.DBGridEh1, "JE"));
    EXPECT_FALSE(shown(cg.DBGridEh1, "YJ")) << "hidden at design time";

    TFormCX_LSZ_XS xs;
    xs.FormCreate();
    EXPECT_EQ(xs.windowTitle(), "商品销售流水帐");
    EXPECT_FALSE(xs.summarised());
    ScriptedPrompt prompt;
    // Before a summary has run, print and export must return silently, without even a message.
    click(&xs, "tbPrint");
    click(&xs, "tbDC");
    EXPECT_EQ(prompt.count(), 0) << "nothing before the first summary";
    EXPECT_EQ(DatasetFields::of(xs.SQL_ZB).field("DWMC")->displayLabel, "客户");
}

TRADE_ENGINES(RegisterFormsTest);

} // namespace
